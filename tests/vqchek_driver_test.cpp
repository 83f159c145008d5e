// The check driver's own decisions: resets, address text, record type, the
// paths that end a check early, the untyped-address path and the post-checks.
// Every case here stops before result building.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qarn/engine.h"
#include "qarn/vqchek_driver.h"
#include "store_fixture.h"
#include "table_rows.h"

namespace {

using sv = std::string_view;
using Errs = std::vector<int>;

using fixture::postal;

// K0A codes are rural: K0A1A0 has one record, K0A2A0 two civic ones, K0A3A0 a
// civic and a rural-route one. K1A1A1 has one record, K2A1A1 a civic and a
// PO-box one.
struct Data : fixture::BuiltDir {
    // UntypedAddress depends on how these codes follow one another: its walk stops on the record
    // of the next code, so a new code in between changes the expected next_code. K2A1A1 has to
    // stay the highest code, because its case needs the index to run out.
    Data()
        : BuiltDir({.postal = fixture::lines({
                        postal("11", "ON", "MANOTICK", "MAIN", "MANOTICK", "K0A1A0"),
                        postal("11", "ON", "MANOTICK", "BRIDGE", "MANOTICK", "K0A2A0"),
                        postal("11", "ON", "MANOTICK", "CHURCH", "MANOTICK", "K0A2A0"),
                        postal("11", "ON", "GREELY", "BANK", "GREELY", "K0A3A0"),
                        postal("42", "ON", "GREELY", "GREELY", "GREELY", "K0A3A0"),
                        postal("11", "ON", "OTTAWA", "WELLINGTON", "OTTAWA", "K1A1A1"),
                        postal("11", "ON", "OTTAWA", "RIDEAU", "OTTAWA", "K2A1A1"),
                        postal("32", "ON", "OTTAWA", "OTTAWA", "OTTAWA", "K2A1A1"),
                    })}) {}
};

// The defaults form a request with a known province and a usable urban code but no address text,
// so a test names just the fields it varies. Left as it is, it takes the untyped path and ends in
// state N with error 1.
struct Input {
    sv line1 = "", line2 = "", muni = "OTTAWA", prov = "ON", code = "K1A1A1",
       country = "CANADA", name = "ZED QUIM";
};

class Driver : public ::testing::Test {
protected:
    static std::unique_ptr<Data> data;
    // The store is built once and shared by the tests in this class, while each test opens it
    // through an Engine of its own and closes it again in TearDown.
    static void SetUpTestSuite() { data = std::make_unique<Data>(); }
    static void TearDownTestSuite() { data.reset(); }

    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    qarn::check_param param{};
    qarn::address_rec in{}, out{};
    qarn::check_result result{};
    qarn::CheckRun run;

    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so a store that could not be
        // built shows up as its own error text and not as a string of wrong results.
        ASSERT_EQ(data->error, "");
        ASSERT_EQ(e->isam.kit.OPNISAM(data->param), 0);
        ASSERT_EQ(e->isam.kit.ALCSET(21), 0);
        auto& t = e->tables.VQPROVINCE;
        // The province table holds just these two names, which is what makes XYZ unknown in
        // ProvinceStepDecides.
        t.count = 0;
        table_rows::add_row(t, "ONTARIO", ' ', "ON");
        table_rows::add_row(t, "QUEBEC", ' ', "QC");
        fresh_param();
    }
    void TearDown() override { e->isam.kit.CLISAM(); }

    // The parameters the library passes.
    void fresh_param() {
        // The three flags start as Y so that their reset to N can be seen. A check writes to
        // param, so tests that changed it or need known values call this again before the next
        // start.
        std::memset(&param, 0, sizeof param);
        param.line1_limit.set("50");
        param.line2_limit.set("50");
        param.t_delay_text.set("99");
        param.municipality_limit.set("30");
        param.street_limit.set("30");
        param.flag_6 = param.flag_10 = param.flag_11 = 'Y';
        param.mixed_case = 'Y';
        param.language_choice = 'C';
    }
    void fill(const Input& i) {
        // Zeroing the three records first keeps the tail of a longer earlier text, or the state of
        // an earlier check, out of the next case. param, run and the engine are left alone here.
        std::memset(&in, 0, sizeof in);
        std::memset(&out, 0, sizeof out);
        std::memset(&result, 0, sizeof result);
        in.address_line_1.set(i.line1);
        in.address_line_2.set(i.line2);
        in.municipality.set(i.muni);
        in.province.set(i.prov);
        in.postal_code.set(i.code);
        in.country.set(i.country);
        in.name_line.set(i.name);
    }
    void check(const Input& i) {
        fill(i);
        qarn::run_check(*e, param, in, result, out, run);
    }
    // The steps before the parse.
    int start(const Input& i) {
        fill(i);
        // The order matters: reset_check derives run.line2_limit from param, and initialize takes
        // it two lines below. Between them assemble_lines may fill the address lines from the
        // components, so initialize must come after it to see them.
        qarn::reset_check(*e, param, in, result, run);
        qarn::assemble_lines(*e, param, in);
        return qarn::initialize(*e, run.line2_limit, in, out, result);
    }
    Errs errs() const { return {e->err.PARAM_ERR, e->err.PARAM_ERR + e->err.count}; }
};

std::unique_ptr<Data> Driver::data;

TEST_F(Driver, ResetsAndLimits) {
    // Fields are made dirty first, so that a value left over from construction cannot pass for a
    // reset.
    param.flag_6 = param.flag_10 = param.flag_11 = 'Y';
    e->chek.VQWHOLE_SAVE.set(std::string(160, 'X'));
    e->chek.SKIPRURAL = 'S';
    e->chek.ALT_PROV.set("PEI");
    e->parse.GD_FLAG.set("G");
    // An empty delay text gives 99, the same number as the text "99" that fresh_param sets, while
    // "5" further down is taken as it stands.
    param.t_delay_text.set("");
    param.line1_limit.set("99");
    param.line2_limit.set("0");
    start({.line1 = "12 Main St", .line2 = "Apt 3"});
    EXPECT_EQ(param.flag_6, 'N');
    EXPECT_EQ(param.flag_10, 'N');
    EXPECT_EQ(param.flag_11, 'N');
    for (char c : e->chek.VQWHOLE_SAVE.b) ASSERT_EQ(c, '\0');
    // The resets differ by field: VQWHOLE_SAVE becomes NUL bytes, BEST_PATTERN blanks and
    // THIS_PATTERN an empty text. The blank form has a meaning of its own, since
    // best_pattern_check answers it with error 1.
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "            ");
    EXPECT_EQ(e->chek.THIS_PATTERN.view(), "");
    EXPECT_EQ(e->chek.ALT_PROV.view(), "    ");
    EXPECT_EQ(e->parse.GD_FLAG.view(), "N");
    EXPECT_EQ(e->chek.T_DELAY, 99);
    // The limit 99 is turned into 100, whereas 40 below stays 40.
    EXPECT_EQ(run.line1_limit, 100);
    EXPECT_EQ(run.line2_limit, 0);
    EXPECT_EQ(result.result_state, ' ');
    EXPECT_EQ(result.lvr_address, 'N');
    EXPECT_EQ(out.address_line_1.view(), " ");
    // Line 2 takes no part in the text when its limit is 0.
    EXPECT_EQ(e->parse.ADDR_LINES_123.view(), "12 MAIN ST ^");

    fresh_param();
    param.t_delay_text.set("5");
    param.line1_limit.set("40");
    start({.line1 = "  12 Main St  ", .line2 = " Apt 3 "});
    EXPECT_EQ(e->chek.T_DELAY, 5);
    EXPECT_EQ(run.line1_limit, 40);
    EXPECT_EQ(e->parse.ADDR_LINES_123.view(), "12 MAIN ST APT 3 ^");
    // The length includes the closing blank and the ^ mark: 10 for "12 MAIN ST", 1 for a blank, 5
    // for "APT 3" and 2 for the ending make 18.
    EXPECT_EQ(e->parse.ADDR_LEN, 18);
    // The UNCORRECT texts keep the input as typed, with its small letters and leading blanks; just
    // the trailing blanks are cut.
    EXPECT_EQ(e->chek.UNCORRECT1.view(), "  12 Main St");
    EXPECT_EQ(e->chek.UNCORRECT2.view(), " Apt 3");
}

TEST_F(Driver, LinesFromComponentsWhenBothLinesAreEmpty) {
    param.comp.civic_number.set("12");
    param.comp.civic_suffix = 'A';
    param.comp.street_name.set("MAIN");
    param.comp.street_type.set("ST");
    param.comp.route_number.set("3");
    param.comp.service_type.set("RR");
    param.comp.installation_qualifier.set("STN A");
    // The first line is built from civic number, street name and street type, the second from
    // route number and service type. The suffix A and the qualifier STN A appear in neither.
    start({});
    EXPECT_EQ(e->chek.UNCORRECT1.view(), "12 MAIN ST");
    EXPECT_EQ(e->chek.UNCORRECT2.view(), "3 RR");
    EXPECT_EQ(e->parse.ADDR_LINES_123.view(), "12 MAIN ST 3 RR ^");

    fresh_param();
    start({});
    EXPECT_EQ(in.address_line_1.view(), "");
    EXPECT_EQ(in.address_line_2.view(), "");
    // Each empty line still contributes its separating blank, hence two blanks before the mark.
    EXPECT_EQ(e->parse.ADDR_LINES_123.view(), "  ^");
}

TEST_F(Driver, PostalCodeForms) {
    struct Case {
        sv code;
        int ret;
        int ok;
        Errs errs;
        char skiprural = 'N';
    };
    // A usable code (ok 1) still gets error 80 when it is not already six plain characters, as
    // with a blank before it or a seventh character behind it. An unusable code need not be an
    // error: "1234" gives ok 0 and an empty list, and just the two ZIP forms make initialize
    // return 1.
    for (const Case& c : {
             Case{"12345", 1, 0, {99}},
             {"12345-6789", 1, 0, {99}},
             {"12345 6789", 0, 0, {}},  // nine characters once the blank is gone
             {"123456789", 0, 0, {}},  // no ZIP code without its hyphen
             {"1234", 0, 0, {}},
             {"k1a 1a1", 0, 1, {80}},
             {"K1A1A1", 0, 1, {}},
             {" K1A1A1", 0, 1, {80}},
             {"K1A1A1X", 0, 1, {80}},
             {"K0A1A0", 0, 1, {}, 'Y'},
             {"", 0, 0, {51}},
         }) {
        SCOPED_TRACE(std::string(c.code));
        run = {};
        EXPECT_EQ(start({.code = c.code}), c.ret);
        EXPECT_EQ(e->prov.postal_code_ok, c.ok);
        EXPECT_EQ(errs(), c.errs);
        EXPECT_EQ(result.result_state, c.ret ? 'F' : ' ');
        // Y marks a rural code, here the one with 0 as its second character.
        EXPECT_EQ(e->chek.SKIPRURAL, c.skiprural);
    }
    // The code is used in capitals once the input is upper-cased.
    run = {};
    check({.code = "k1a 1a1"});
    // The parser's copy loses the blank as well, while the caller's record is put in capitals but
    // keeps it.
    EXPECT_EQ(e->parse.BEFORE.postal_code.view(), "K1A1A1");
    EXPECT_EQ(in.postal_code.view(), "K1A 1A1");
}

TEST_F(Driver, ProvinceAliases) {
    struct Case {
        sv prov, now, alt;
    };
    // Blanks inside an alias are ignored and small letters accepted, so "Q U E" becomes QC with
    // QUE kept in ALT_PROV. Full stops are not removed, so P.E.I. matches no alias and stays as
    // typed, with ALT_PROV blank.
    for (const Case& c : {Case{"PEI", "PE", "PEI"}, {"pei", "PE", "PEI"}, {"NFLD", "NL", "NFLD"},
                          {"PQ", "QC", "PQ"}, {"QUE", "QC", "QUE"}, {"Q U E", "QC", "QUE"},
                          {"ALTA", "AB", "ALTA"}, {"P.E.I.", "P.E.I.", "    "},
                          {"ONTARIO", "ONTARIO", "    "}}) {
        SCOPED_TRACE(std::string(c.prov));
        start({.prov = c.prov});
        EXPECT_EQ(in.province.view(), c.now);
        EXPECT_EQ(e->chek.ALT_PROV.view(), c.alt);
    }
}

TEST_F(Driver, EarlyEnds) {
    // A country that is not Canada ends the check before the input is touched.
    for (sv country : {"USA", "Canada", "CA"}) {
        SCOPED_TRACE(std::string(country));
        run = {};
        // The comparison is exact: "Canada" in mixed case and "CA" are refused just like USA. The
        // line still being in small letters afterwards shows that the refusal comes before
        // initialize puts the input in capitals.
        check({.line1 = "12 main st", .country = country});
        EXPECT_EQ(result.result_state, 'F');
        EXPECT_EQ(errs(), (Errs{99}));
        EXPECT_EQ(in.address_line_1.view(), "12 main st");
        EXPECT_EQ(e->parse.ADDR_LINES_123.view(), "");
    }
    // A ZIP code ends it before the parse.
    run = {};
    check({.line1 = "12 main st", .code = "90210"});
    EXPECT_EQ(result.result_state, 'F');
    EXPECT_EQ(errs(), (Errs{99}));
    EXPECT_EQ(e->parse.ADDR_LINES_123.view(), "");
    EXPECT_EQ(e->parse.BEFORE.record_type, ' ');

    // An empty country is Canada.
    run = {};
    // Error 1 instead of 99 shows that the check got past the country and ended on the untyped
    // path, where the urban code K1A1A1 is not accepted.
    check({.country = ""});
    EXPECT_EQ(result.result_state, 'N');
    EXPECT_EQ(errs(), (Errs{1}));
}

TEST_F(Driver, ProvinceStepDecides) {
    // A province other than the code's, without a municipality.
    check({.muni = "", .prov = "QC"});
    EXPECT_EQ(result.result_state, 'N');
    EXPECT_EQ(errs(), (Errs{47, 48}));
    // The postal code outweighs the typed province: K1A1A1 lies in ON, so ON replaces QC.
    EXPECT_EQ(e->parse.BEFORE.province_code.view(), "ON");

    // Neither a usable postal code nor a known province: not processable.
    run = {};
    // Both have to fail for state F; with a good postal code, the wrong province above ended in N.
    check({.prov = "XYZ", .code = "123"});
    EXPECT_EQ(result.result_state, 'F');
    EXPECT_EQ(errs(), (Errs{99}));
}

TEST_F(Driver, RecordTypeDecision) {
    struct Case {
        sv label;
        sv box_type = "", street = "", type = "", dir = "", civic = "", service = "",
           route = "", gd = "";
        sv code;
        // "=" stands for a street name that must come out unchanged; an empty text here means that
        // it must be emptied.
        sv street_after = "=";
        sv extra = "X";
    };
    // A box type decides first, even beside a street name. Street and route together give 21 if a
    // civic number or a street type supports the street. A bare name beside a route does not count
    // as a street: MAIN moves to the end of EXTRA_INFO and the type is 42.
    for (const Case& c : {
             Case{.label = "box", .box_type = "PO", .street = "MAIN", .code = "32"},
             {.label = "street and route with a civic number", .street = "MAIN", .civic = "12",
              .route = "3", .code = "21"},
             {.label = "street type and service", .type = "RD", .service = "RR", .code = "21"},
             {.label = "bare name and route", .street = "MAIN", .service = "RR", .code = "42",
              .street_after = "", .extra = "X MAIN"},
             {.label = "street", .street = "MAIN", .code = "11"},
             {.label = "direction only", .dir = "E", .code = "11"},
             {.label = "route only", .route = "3", .code = "42"},
             {.label = "general delivery", .gd = "GD", .code = "52"},
             {.label = "nothing", .civic = "12", .code = "  "},
         }) {
        SCOPED_TRACE(std::string(c.label));
        start({});
        auto& b = e->parse.BEFORE;
        e->parse.EXTRA_INFO.set("X");
        // Fields the case does not name keep the value start gave them, which need not be the same
        // as an empty text.
        if (!c.box_type.empty()) b.box_type.set(c.box_type);
        if (!c.street.empty()) b.street_name.set(c.street);
        if (!c.type.empty()) b.street_type.set(c.type);
        if (!c.dir.empty()) b.street_direction.set(c.dir);
        if (!c.civic.empty()) b.civic_number.set(c.civic);
        if (!c.service.empty()) b.service_type.set(c.service);
        if (!c.route.empty()) b.route_number.set(c.route);
        if (!c.gd.empty()) b.general_delivery.set(c.gd);
        // Copied, because decide_record_type may empty the field that the view looks into.
        const std::string street_before(b.street_name.view());
        qarn::decide_record_type(*e);
        EXPECT_EQ(std::string({b.record_type, b.address_type}), c.code);
        EXPECT_EQ(b.street_name.view(), c.street_after == "=" ? sv(street_before) : c.street_after);
        EXPECT_EQ(e->parse.EXTRA_INFO.view(), c.extra);
    }
}

TEST_F(Driver, UntypedAddress) {
    struct Case {
        sv code;
        char state;
        Errs errs;
        long rural_count;
        sv next_code;  // the record the views hold after the check
    };
    // The walk ends on the next code's record; an accepted address reads its
    // own code's first record again, whose flags the result takes.
    for (const Case& c : {
             // K0A3A0 is accepted with two records, one civic and one rural-route, where the two
             // civic ones of K0A2A0 are refused. K1A1A1 has a single record but is urban, so it is
             // refused as well.
             Case{"K0A1A0", 'V', {}, 1, "K0A1A0"},
             {"K0A2A0", 'N', {1}, 0, "K0A3A0"},  // two records of a type the parser knows
             {"K0A3A0", 'V', {}, 1, "K0A3A0"},
             {"K1A1A1", 'N', {1}, 0, "K2A1A1"},
             {"K2A1A1", 'N', {1}, 0, "K2A1A1"},  // the index ends: the code's last record
             {"K0A9Z9", 'N', {1}, 0, ""},        // no record of the code
         }) {
        SCOPED_TRACE(std::string(c.code));
        // The counter adds up over checks on the same engine, so it is set to 0 before each case.
        e->start.VQSTAT_REC[203] = 0;
        run = {};
        check({.muni = "MANOTICK", .code = c.code, .name = "ZED QUIM"});
        EXPECT_EQ(result.result_state, c.state);
        EXPECT_EQ(errs(), c.errs);
        EXPECT_EQ(e->start.VQSTAT_REC[203], c.rural_count);
        if (!c.next_code.empty()) {
            EXPECT_EQ(e->isam.VQPOST0.postal_code.view(), c.next_code);
        }
        if (c.state == 'V') {
            // An accepted address turns the Y of a rural code into S.
            EXPECT_EQ(e->chek.SKIPRURAL, 'S');
            EXPECT_EQ(out.name_line.view(), "ZED QUIM");
            // The municipality comes from the input, not from the store: the K0A3A0 records say
            // GREELY, yet the result is MANOTICK here too.
            EXPECT_EQ(out.municipality.view(), "MANOTICK");
            EXPECT_EQ(out.province.view(), "ON");
            EXPECT_EQ(out.country.view(), "CANADA");
            EXPECT_EQ(out.postal_code.view(), c.code);
            EXPECT_EQ(out.address_line_1.view(), "");
        }
    }
}

TEST_F(Driver, SuiteAndAmbiguityPostChecks) {
    start({});
    auto& v = e->parse.VALID;
    // A suite designator without a suite number is what brings error 19 and state N.
    v.suite_designator.lset("APT");
    EXPECT_EQ(qarn::post_checks(*e, run, result), 0);
    EXPECT_EQ(errs(), (Errs{19}));
    EXPECT_EQ(result.result_state, 'N');

    start({.code = "K0A1A0"});  // a rural code needs no suite number
    e->parse.VALID.suite_designator.lset("APT");
    qarn::post_checks(*e, run, result);
    EXPECT_EQ(errs(), Errs{});

    start({});
    run.ambiguity_flag = 'Y';
    // The ambiguity flag counts only with a suitable best pattern: here all letters are Y and
    // errors 50 and 93 follow, while an N in third place, as in the next block, brings none.
    e->chek.BEST_PATTERN.set("YYYYYYYYY");
    qarn::post_checks(*e, run, result);
    EXPECT_EQ(errs(), (Errs{50, 93}));
    EXPECT_EQ(result.result_state, 'N');

    start({});
    run.ambiguity_flag = 'Y';
    e->chek.BEST_PATTERN.set("YYNYYYYYY");
    qarn::post_checks(*e, run, result);
    EXPECT_EQ(errs(), Errs{});
}

TEST_F(Driver, StreetServedAddressBecomesRuralRoute) {
    struct Case {
        sv label, civic, type, name, suite;
        sv extra;              // EXTRA_INFO afterwards ("" : unchanged "X")
        sv inst_type = "", qualifier = " ";
    };
    // The street parts go to the end of EXTRA_INFO in an order that depends on the type: CONC
    // gives number, type, name, but RANG puts the type first. With neither type nor suite the
    // number goes between the words, so LAC VERT with 12 reads LAC 12 VERT. Without a civic number
    // EXTRA_INFO is untouched, and the first word of the name becomes the installation type and
    // the rest its qualifier.
    for (const Case& c : {
             Case{"concession", "12", "CONC", "5", "", "X 12 CONC 5"},
             {"rang", "12", "RANG", "5", "", "X RANG 12 5"},
             {"other type", "12", "RD", "LAC VERT", "4", "X 12 LAC VERT RD 4"},
             {"no type, no suite", "12", "", "LAC VERT", "", "X LAC 12 VERT"},
             {"no type, a suite", "12", "", "LAC VERT", "4", "X LAC VERT 12"},
             {"no civic number", "", "", "CHEMIN DU LAC", "", "X", "CHEMIN", "DU LAC"},
             {"no civic number, one word", "", "", "GREELY", "", "X", "GREELY", " "},
         }) {
        SCOPED_TRACE(std::string(c.label));
        start({});
        auto& v = e->parse.VALID;
        v.record_type = '2';
        v.address_type = '1';
        v.civic_number.lset(c.civic);
        v.street_type.lset(c.type);
        v.street_name.lset(c.name);
        v.suite_number.lset(c.suite);
        e->parse.EXTRA_INFO.set("X");
        e->chek.THIS_PATTERN.set("YYNYYYYYYYY");
        e->chek.ALTMUNI_SPELL = 'Y';
        // The list must not start empty, or the check that it is cleared would prove nothing.
        for (int code : {50, 93, 10}) qarn::Unique_err(*e, code);
        // A return of 1 means the address was turned into a rural route; without that the checks
        // below have no meaning, so a failure ends the test.
        ASSERT_EQ(qarn::post_checks(*e, run, result), 1);
        EXPECT_EQ(e->parse.EXTRA_INFO.view(), c.extra);
        if (!c.civic.empty()) {
            EXPECT_EQ(e->parse.EXTRA_SEQUENCE.view(), "YYYYY");
        }
        if (!c.inst_type.empty()) {
            EXPECT_EQ(e->parse.BEFORE.installation_type.view(), c.inst_type);
            EXPECT_EQ(e->parse.BEFORE.installation_qualifier.view(), c.qualifier);
        }
        EXPECT_EQ(e->err.count, 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(e->err.PARAM_ERR[i], 0);
        EXPECT_EQ(result.result_state, 'C');
        EXPECT_EQ(e->chek.ALTMUNI_SPELL, 'N');
        // Both records must change together to type 42 and lose their street parts.
        for (const qarn::ParsedAddress* r : {&e->parse.BEFORE, &e->parse.VALID}) {
            EXPECT_EQ(r->record_type, '4');
            EXPECT_EQ(r->address_type, '2');
            EXPECT_EQ(r->street_name.view(), " ");
            EXPECT_EQ(r->civic_number.view(), " ");
            EXPECT_EQ(r->suite_number.view(), "");
        }
    }
    // Route and municipality matched but also the street, or a rural route: no rule.
    for (sv pattern : {"YYYYYYYYYYY", "YYNYYYYYYNY", "YYN"}) {
        start({});
        e->parse.VALID.record_type = '2';
        e->parse.VALID.address_type = '1';
        e->chek.THIS_PATTERN.set(pattern);
        // The rule needs N in place 3 and Y in place 10. The first pattern fails the former, the
        // second the latter, and "YYN" is too short to have a tenth letter, which counts as
        // unmatched.
        EXPECT_EQ(qarn::post_checks(*e, run, result), 0) << pattern;
    }
}

TEST_F(Driver, BestPatternErrors) {
    struct Case {
        sv type;
        sv pattern;
        Errs errs;
        char state = 'N';
        char skiprural = 'N';
    };
    // Each N maps to error codes by its place and the record type, and they are listed in order of
    // place: for type 11, N in places 4, 5, 8 and 9 gives 12, 14, 8 and 18. A pattern of nothing
    // but N gives error 1 alone. In the last row SKIPRURAL Y excuses the N in place 2.
    for (const Case& c : {
             Case{"11", "NNYYYYYYY", {50, 46, 6}},  // position 1 fails position 7 too
             {"11", "YNNYYYYYY", {50, 46, 10}},
             {"11", "YYYNNYYNN", {12, 14, 8, 18}},
             {"11", "YYYYYNYYY", {93}},
             {"11", "YYYYYYYYY", {}, ' '},
             {"11", "            ", {1}},
             {"11", "NNNNNNNNN", {1}},
             {"32", "YYNNNNN", {40, 42, 44, 31, 32}},
             {"42", "YYYYYNN", {24, 26}},
             {"52", "NYYYYY", {50, 36}},
             {"21", "YYYYYYYYYNN", {24, 36}},
             {"21", "YYYYYYYYY", {24, 36}},  // a shorter pattern fails the last positions
             {"11", "YNYYYYYYY", {}, ' ', 'Y'},
         }) {
        SCOPED_TRACE(std::string(c.type) + " " + std::string(c.pattern));
        start({});
        e->err.count = 0;
        e->parse.VALID.record_type = c.type[0];
        e->parse.VALID.address_type = c.type[1];
        // set ends the text but can leave old letters behind it, so the field is cleared first.
        e->chek.BEST_PATTERN.clear();
        e->chek.BEST_PATTERN.set(c.pattern);
        // This has to follow start, which resets SKIPRURAL.
        e->chek.SKIPRURAL = c.skiprural;
        qarn::best_pattern_check(*e, result);
        EXPECT_EQ(errs(), c.errs);
        EXPECT_EQ(result.result_state, c.state);
    }
}

TEST_F(Driver, LoneOrdinalRepairIsNoError) {
    start({});
    e->err.count = 0;
    qarn::Unique_err(*e, 82);
    qarn::lone_ordinal_cleanup(*e);
    // The entry is overwritten with 0 but count stays 1, so a reader of the list must expect a
    // zero entry. This happens when 82 stands alone and there is no street name; the two blocks
    // below break one condition each and 82 stays.
    EXPECT_EQ(e->err.count, 1);
    EXPECT_EQ(e->err.PARAM_ERR[0], 0);

    start({});
    e->err.count = 0;
    qarn::Unique_err(*e, 82);
    e->parse.VALID.street_name.lset("MAIN");
    qarn::lone_ordinal_cleanup(*e);
    EXPECT_EQ(e->err.PARAM_ERR[0], 82);

    start({});
    e->err.count = 0;
    qarn::Unique_err(*e, 82);
    qarn::Unique_err(*e, 46);
    qarn::lone_ordinal_cleanup(*e);
    EXPECT_EQ(e->err.PARAM_ERR[0], 82);
}

TEST(DriverShutdown, CleanZeroesTheCheckerState) {
    auto e = std::make_unique<qarn::Engine>();
    e->chek.VQWHOLE_SAVE.set(std::string(160, 'X'));
    e->chek.SKIPRURAL = 'S';
    e->chek.BEST_PATTERN.set("YYY");
    qarn::VQCLEAN(*e);
    for (char c : e->chek.VQWHOLE_SAVE.b) ASSERT_EQ(c, '\0');
    // The idle value of this field is the letter N, not a zero byte.
    EXPECT_EQ(e->chek.SKIPRURAL, 'N');
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "");
}

}  // namespace
