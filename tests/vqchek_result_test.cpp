// Result building: output lines within the limits, municipality and street
// limits, language, accents and case, the final state, the message slots and
// the statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qarn/engine.h"
#include "store_fixture.h"
#include "table_rows.h"

namespace {

using table_rows::add_row;

using sv = std::string_view;

// The province goes into the key behind the M and again into column 68. The area columns are left
// blank, since these entries serve to find a shorter name for an official one, not to place a
// postal code.
std::string muni_xref(sv prov, sv alternate, sv official) {
    return fixture::record(71, {{0, "M"}, {1, prov}, {3, alternate}, {33, official}, {64, "1"},
                                {68, prov}});
}
// The plain name is the key and the accented one lies at column 60. An accent is written as a
// slash before its letter, as in MONTR/EAL.
std::string accent(sv plain, sv accented) {
    return fixture::record(120, {{0, plain}, {60, accented}});
}

// Cross-references of a long Quebec name (a too-long alternate listed before a
// short one) and accent records; LEVISTON is there to show that LEVIS has none.
struct Data : fixture::BuiltDir {
    // The entry ZZZ belongs to a name one letter longer than SAINT-GEORGES-OUEST-BEAUCE. It is
    // short enough for a limit of 10, so a search that accepted a mere prefix would wrongly return
    // it.
    Data()
        : BuiltDir({.muni_xref = fixture::lines(
                        {muni_xref("QC", "ST-JEAN-SUR-RICHELIEU", "SAINT-JEAN-SUR-RICHELIEU"),
                         muni_xref("QC", "ST-JEAN", "SAINT-JEAN-SUR-RICHELIEU"),
                         muni_xref("QC", "ST-GEORGES-OUEST-BEAUCE", "SAINT-GEORGES-OUEST-BEAUCE"),
                         muni_xref("QC", "ZZZ", "SAINT-GEORGES-OUEST-BEAUCEZ")}),
                    .accent = fixture::lines({accent("MONTREAL", "MONTR/EAL"),
                                              accent("DES ERABLES", "DES /ERABLES"),
                                              accent("LEVISTON", "L/EVISTON")})}) {}
};

// The state and the error list after one run. Tests read the rest, such as lines and components,
// from the fixture's out and result.
struct Outcome {
    char state;
    std::vector<int> errs;
};

// The store is built once for the suite, but each case calls fresh() for a new engine, because
// Finish_up changes the address, the errors and the counters it works on. The limits and records
// live in the fixture, so a case can adjust them between fresh() and finish().
class FinishUpTest : public ::testing::Test {
protected:
    static std::unique_ptr<Data> data;
    static void SetUpTestSuite() { data = std::make_unique<Data>(); }
    static void TearDownTestSuite() { data.reset(); }

    std::unique_ptr<qarn::Engine> e;
    qarn::check_param param{};
    qarn::address_rec in{}, out{};
    qarn::check_result result{};
    int line1 = 50, line2 = 50;

    void SetUp() override { fresh(); }
    void TearDown() override {
        // The engine is closed through its own kit before it is destroyed. The pointer is tested
        // first because it is empty until fresh() has created an engine.
        if (e) e->isam.kit.CLISAM();
    }

    // A fresh engine holding a matched civic address 345 MAIN ST, SPRINGFIELD ON,
    // as the check driver hands it to result building.
    void fresh() {
        // A loop over cases comes through here many times. The old engine has to let go of its
        // files before the next one opens the same store.
        if (e) e->isam.kit.CLISAM();
        e = std::make_unique<qarn::Engine>();
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->error, "");
        // The store is opened directly rather than through the start routine, so the tables for
        // street types, directions and messages are still empty and are filled by hand below.
        ASSERT_EQ(e->isam.kit.OPNISAM(data->param), 0);
        ASSERT_EQ(e->isam.kit.ALCSET(21), 0);
        auto& t = e->tables;
        // A row holds the word, its language, its abbreviation and the abbreviation in the other
        // language. AVENUE needs two rows because AVE and AV belong to different languages, while
        // BOUL is marked B and takes its language from the province.
        add_row(t.VQSTREET, "AVENUE", 'E', "AVE", "AV");
        add_row(t.VQSTREET, "AVENUE", 'F', "AV", "AVE");
        add_row(t.VQSTREET, "BOULEVARD", 'B', "BOUL", "BLVD");
        add_row(t.VQSTREET, "STREET", 'E', "ST", "RUE");
        add_row(t.VQSTREET, "RUE", 'F', "RUE", "ST");
        add_row(t.VQDIRECT, "NORTH", 'E', "N", "N");
        add_row(t.VQDIRECT, "NORTH WEST", 'E', "NW", "NO");
        for (int i = 0; i < 100; ++i) {
            char m[40];
            // The row number comes first so a test can see which row a slot was filled from. The
            // text is longer than the 30 characters shown in a slot, so tests expect it to end in
            // PADD. Row 0 stays blank and stands for no error.
            std::snprintf(m, sizeof m, "%02d MESSAGE TEXT NUMBER %02d PADDING", i, i);
            t.PARAM_MSG[i].lset(i == 0 ? sv() : sv(m));
        }

        param = {};
        param.line1_limit.set("50");
        param.line2_limit.set("50");
        param.mixed_case = 'N';
        param.language_choice = 'C';
        param.leftover_rule = 'N';
        param.municipality_limit.set("30");
        param.street_limit.set("30");
        param.cosmetic_rule = 'N';
        param.accent_names = 'N';
        // A marker: when this name turns up in the result's components, the address came back as
        // entered instead of as built.
        param.comp.street_name.set("CALLER STREET");
        // The limits exist twice, as text in the parameters and as numbers here. finish() passes
        // the numbers to Finish_up, so a test that wants shorter lines changes these.
        line1 = line2 = 50;

        in = {};
        in.identifier.set("");
        in.extra_information.set("");
        in.name_line.set("ZED QUIM");
        in.address_line_1.set("345 MAIN ST");
        in.address_line_2.set("");
        in.municipality.set("SPRINGFIELD");
        in.province.set("ON");
        in.country.set("CANADA");
        in.postal_code.set("N0A1A1");

        out = {};
        // One loop can hold only fields of the same type, because the list of pointers needs a
        // single element type. Fields of another width are set one by one.
        for (auto* f : {&out.identifier, &out.postal_code}) f->set(" ");
        out.name_line.set(" ");
        out.address_line_1.set(" ");
        out.address_line_2.set(" ");
        out.municipality.set(" ");
        out.province.set(" ");
        out.country.set(" ");
        out.extra_information.set("");

        result = {};
        result.result_state = ' ';
        result.output_language = ' ';
        result.lvr_address = 'N';

        auto& c = e->chek;
        c.UNCORRECT1.set("345 MAIN ST");
        c.UNCORRECT2.set("");
        // Written in mixed case on purpose: out.municipality shows Springfield when the original
        // was returned and SPRINGFIELD when the built address was kept.
        c.UNCORRCITY.set("Springfield");
        c.SKIPRURAL = 'N';
        c.ALT_PROV.set("    ");
        e->prov.LVRVALID.set("N");
        e->parse.GD_FLAG.set("N");
        e->parse.Orig_language.set("E");
        e->parse.EXTRA_INFO.set("");
        e->parse.EXTRA_SEQUENCE.set("YYY");
        e->parse.ADDR_LINES_123.set("345 MAIN ST ^");
        e->isam.VQPOST0.lvr_flag = ' ';

        qarn::ParsedAddress& v = e->parse.VALID;
        v.record_type = '1';
        v.address_type = '1';
        v.civic_suffix = ' ';
        v.civic_parity = ' ';
        // These fields are filled with lset, which pads them to full width as the parser leaves
        // them. They are blanked before the wanted values are set, so a case starts with no suite,
        // box, route or installation.
        for (auto* f : {&v.suite_number, &v.suite_designator, &v.civic_number, &v.street_type,
                        &v.box_number, &v.box_type, &v.installation_type, &v.general_delivery,
                        &v.route_number, &v.postal_code})
            f->lset("");
        for (auto* f : {&v.street_name, &v.municipality, &v.installation_area}) f->lset("");
        v.name_line.lset("ZED QUIM");
        v.street_direction.lset("");
        v.province_code.lset("ON");
        v.installation_qualifier.lset("");
        v.service_type.lset("");
        v.civic_number.lset("345");
        v.street_name.lset("MAIN");
        v.street_type.lset("ST");
        v.municipality.lset("SPRINGFIELD");
        v.postal_code.lset("N0A1A1");
        // Taken after the last field is set, so the address counts as not yet repaired. A case
        // that changes the address copies it here again unless the difference is what it wants to
        // test.
        e->parse.BEFORE = v;
        e->err.count = 0;
    }

    void errs(std::initializer_list<int> list) {
        // Only the slots of the listed errors are written and the count is set to match. Slots
        // behind them keep what they held, which some tests use to plant stale entries.
        e->err.count = 0;
        for (int n : list) e->err.PARAM_ERR[e->err.count++] = n;
    }
    // The listed errors (slot 0 holding 0 is the empty list, whatever the count).
    std::vector<int> errs() const {
        // Clearing the list may leave the count as it was, so slot 0 decides whether there are any
        // errors. The count is trusted only after that test.
        if (e->err.PARAM_ERR[0] == 0) return {};
        return {e->err.PARAM_ERR, e->err.PARAM_ERR + e->err.count};
    }

    // One Finish_up; checks that exactly one state counter moved.
    Outcome finish() {
        // The counters are compared as differences, so the check also holds when the engine has
        // already finished an address. The even places 200, 202, 204 and 206 belong to the states
        // V, C, N and F, and one run may raise exactly one of them.
        std::int64_t before[207];
        for (int i = 0; i < 207; ++i) before[i] = e->start.VQSTAT_REC[i];
        qarn::Finish_up(*e, line1, line2, in, out, param, result);
        const auto* s = e->start.VQSTAT_REC;
        int moved = 0;
        for (int i : {200, 202, 204, 206}) moved += static_cast<int>(s[i] - before[i]);
        EXPECT_EQ(moved, 1);
        return {result.result_state, errs()};
    }
    static std::string trimmed(sv s) {
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return std::string(s);
    }
    std::string line_1() const { return trimmed(out.address_line_1.view()); }
    std::string line_2() const { return trimmed(out.address_line_2.view()); }
};

std::unique_ptr<Data> FinishUpTest::data;

// ---------------------------------------------------------------------------
// Address lines.

TEST_F(FinishUpTest, CivicLines) {
    // designator_after is the component afterwards, not the printed text. HYPHEN is a marker for
    // the form 12-345 and must not come out as a designator: it becomes blank, or SUITE when the
    // line is split.
    struct Case {
        sv label;
        sv suite, designator;
        char suffix;
        int l1, l2;
        sv line1, line2;
        char state;
        std::vector<int> errs;
        sv designator_after;
    };
    for (const Case& c : {
             Case{"fits exactly", "", "", ' ', 11, 50, "345 MAIN ST", "", 'C', {80}, ""},
             Case{"hyphen suite", "12", "HYPHEN", ' ', 50, 50, "12-345 MAIN ST", "", 'C', {80}, ""},
             Case{"designator after", "12", "APT", ' ', 50, 50, "345 MAIN ST APT 12", "", 'C',
                  {80}, "APT"},
             Case{"suite without designator", "12", "", ' ', 50, 50, "12-345 MAIN ST", "", 'C',
                  {16}, ""},
             Case{"split with designator", "12", "APT", ' ', 12, 50, "APT 12", "345 MAIN ST", 'C',
                  {80}, "APT"},
             Case{"split with hyphen", "12", "HYPHEN", ' ', 12, 50, "SUITE 12", "345 MAIN ST", 'C',
                  {80}, "SUITE"},
             Case{"split, line 2 too long", "12", "APT", ' ', 12, 11, "SOMEWHERE", "", 'N', {70},
                  "APT"},
             // The full line less "SUITE 12" is 6, but the second part is 11.
             Case{"split, second part too long", "12", "HYPHEN", ' ', 13, 10, "SOMEWHERE", "", 'N',
                  {70}, "SUITE"},
             // A hyphen marker whose suite matching took away.
             Case{"hyphen marker without suite", "", "HYPHEN", ' ', 50, 50, "345 MAIN ST", "", 'C',
                  {80}, ""},
             Case{"no suite, line 2 wider", "", "", ' ', 10, 20, "", "345 MAIN ST", 'C', {80}, ""},
             Case{"no suite, equal limits", "", "", ' ', 10, 10, "SOMEWHERE", "", 'N', {70}, ""},
             Case{"half", "", "", '2', 50, 50, "345 1/2 MAIN ST", "", 'C', {80}, ""},
             Case{"quarter", "", "", '1', 50, 50, "345 1/4 MAIN ST", "", 'C', {80}, ""},
             Case{"letter", "", "", 'a', 50, 50, "345a MAIN ST", "", 'C', {80}, ""},
             Case{"no suffix at all", "", "", '\0', 50, 50, "345 MAIN ST", "", 'C', {80}, ""},
         }) {
        SCOPED_TRACE(c.label);
        fresh();
        e->chek.UNCORRECT1.set("SOMEWHERE");
        auto& v = e->parse.VALID;
        v.suite_number.lset(c.suite);
        v.suite_designator.lset(c.designator);
        v.civic_suffix = c.suffix;
        line1 = c.l1;
        line2 = c.l2;
        Outcome o = finish();
        EXPECT_EQ(o.state, c.state);
        EXPECT_EQ(o.errs, c.errs);
        EXPECT_EQ(line_1(), c.line1);
        EXPECT_EQ(line_2(), c.line2);
        EXPECT_EQ(trimmed(result.comp.suite_designator.view()), c.designator_after);
        EXPECT_EQ(result.comp.suite_designator.size(), 6u);
        // A line that does not fit is returned as entered, but this is not the full return: the
        // municipality stays in capitals and the components are the built ones, not the caller's.
        if (c.state == 'N') {  // the input lines and municipality, components as built
            EXPECT_EQ(trimmed(out.municipality.view()), "SPRINGFIELD");
            EXPECT_EQ(trimmed(result.comp.street_name.view()), "MAIN");
        }
        // The printed line keeps the suffix as it came, 345a, while the component is a capital A.
        // A null suffix prints nothing and becomes a blank in the component.
        const char expect_suffix = c.suffix == 'a' ? 'A' : c.suffix == '\0' ? ' ' : c.suffix;
        EXPECT_EQ(result.comp.civic_suffix, expect_suffix);
    }
}

TEST_F(FinishUpTest, StationAndRouteLines) {
    // The last three members have defaults, so only the general delivery cases give them. A flag
    // of P or G prints the short word, while a flag of N leaves the choice to the word in the
    // address, which is then written out in full.
    struct Case {
        sv label;
        char rt, at;
        int l1;
        sv line1, line2;
        sv gd_flag = "N";
        sv general_delivery = "";
        char mixed = 'N';
    };
    for (const Case& c : {
             // The suffix letter is glued to the number in a fitting line, apart
             // from it in the first part of a split one.
             Case{"route served, fits", '2', '1', 50, "345A MAIN ST RR 2", ""},
             Case{"route served, split", '2', '1', 14, "345 A MAIN ST", "RR 2"},
             Case{"PO box", '3', '2', 50, "PO BOX 45 SPRINGFIELD STN A", ""},
             Case{"PO box, split", '3', '2', 12, "PO BOX 45", "SPRINGFIELD STN A"},
             Case{"rural route", '4', '2', 50, "RR 2 SPRINGFIELD STN A", ""},
             Case{"rural route, split", '4', '2', 10, "RR 2", "SPRINGFIELD STN A"},
             Case{"GD flag P", '5', '2', 50, "PR SPRINGFIELD STN A", "", "P"},
             Case{"GD flag G", '5', '2', 50, "GD SPRINGFIELD STN A", "", "G"},
             Case{"GD word", '5', '2', 50, "GENERAL DELIVERY SPRINGFIELD STN A", "", "N", "GD"},
             Case{"GD word, mixed case", '5', '2', 50, "General Delivery Springfield Stn A", "",
                  "N", "GD", 'Y'},
             Case{"PR word", '5', '2', 50, "POSTE RESTANTE SPRINGFIELD STN A", "", "N", "PR"},
             Case{"GD word, split", '5', '2', 20, "GENERAL DELIVERY", "SPRINGFIELD STN A", "N",
                  "GD"},
         }) {
        SCOPED_TRACE(c.label);
        fresh();
        e->chek.UNCORRECT1.set("SOMEWHERE");
        auto& v = e->parse.VALID;
        v.record_type = c.rt;
        v.address_type = c.at;
        // A route served address keeps its street and gains a route. The other kinds have no
        // street, so the civic values from fresh() must be blanked, or they would be printed as
        // well.
        if (c.rt == '2') {
            v.civic_suffix = 'A';
            v.service_type.lset("RR");
            v.route_number.lset("2");
        } else {
            v.street_name.lset("");
            v.street_type.lset("");
            v.civic_number.lset("");
            v.installation_area.lset("SPRINGFIELD");
            v.installation_type.lset("STN");
            v.installation_qualifier.lset("A");
            if (c.rt == '3') {
                v.box_type.lset("PO BOX");
                v.box_number.lset("45");
            }
            if (c.rt == '4') {
                v.service_type.lset("RR");
                v.route_number.lset("2");
            }
        }
        e->parse.GD_FLAG.set(c.gd_flag);
        v.general_delivery.lset(c.general_delivery);
        param.mixed_case = c.mixed;
        line1 = c.l1;
        Outcome o = finish();
        EXPECT_EQ(o.state, 'C');
        EXPECT_EQ(line_1(), c.line1);
        EXPECT_EQ(line_2(), c.line2);
    }
}

// Both runs hold the same box and route and differ in the original text alone. With PO BOX written
// out the route is moved to the extra information; with a bare BOX the address is refused with 20
// and comes back complete.
TEST_F(FinishUpTest, PoBoxWithRouteWords) {
    auto po_box = [&] {
        auto& v = e->parse.VALID;
        v.record_type = '3';
        v.address_type = '2';
        v.street_name.lset("");
        v.street_type.lset("");
        v.civic_number.lset("");
        v.box_type.lset("PO BOX");
        v.box_number.lset("45");
        v.service_type.lset("RR");
        v.route_number.lset("2");
    };
    po_box();
    e->parse.ADDR_LINES_123.set("PO BOX 45 RR 2 ^");
    Outcome o = finish();
    EXPECT_EQ(o.state, 'C');
    EXPECT_EQ(o.errs, std::vector<int>{86});
    EXPECT_EQ(line_1(), "PO BOX 45");
    EXPECT_EQ(trimmed(out.extra_information.view()), "RR 2");
    // The route words went to the extra information, so the component must be blank too. Otherwise
    // the route would be reported twice.
    EXPECT_EQ(result.comp.service_type.view(), "  ");

    fresh();
    po_box();
    e->parse.ADDR_LINES_123.set("BOX 45 RR 2 ^");
    o = finish();
    EXPECT_EQ(o.state, 'N');
    EXPECT_EQ(o.errs, std::vector<int>{20});
    EXPECT_EQ(trimmed(result.comp.street_name.view()), "CALLER STREET");  // full return
    EXPECT_EQ(trimmed(out.municipality.view()), "Springfield");
}

// ---------------------------------------------------------------------------
// Limits and the extra information.

TEST_F(FinishUpTest, StreetAndMunicipalityLimits) {
    struct Case {
        sv label;
        sv muni, muni_limit, street_limit;
        char state;
        std::vector<int> errs;
        sv muni_after;
    };
    for (const Case& c : {
             Case{"short alternate after a long one", "SAINT-JEAN-SUR-RICHELIEU", "10", "30", 'C',
                  {73}, "ST-JEAN"},
             Case{"alternate too long", "SAINT-GEORGES-OUEST-BEAUCE", "10", "30", 'N', {73},
                  "Springfield"},
             Case{"no cross-reference", "SAINT-LOUIS-DU-HAUT-DU-FLEUVE", "10", "30", 'N', {73},
                  "Springfield"},
             Case{"within the limit", "SPRINGFIELD", "11", "30", 'V', {}, "SPRINGFIELD"},
             Case{"no limit given", "SAINT-LOUIS-DU-HAUT-DU-FLEUVE", "  ", "30", 'V', {},
                  "SAINT-LOUIS-DU-HAUT-DU-FLEUVE"},
             Case{"street too long", "SAINT-LOUIS-DU-HAUT-DU-FLEUVE", "10", "3", 'N', {72},
                  "Springfield"},
             Case{"street at its limit", "SPRINGFIELD", "30", "4", 'V', {}, "SPRINGFIELD"},
             Case{"no street limit", "SPRINGFIELD", "30", "", 'V', {}, "SPRINGFIELD"},
         }) {
        SCOPED_TRACE(c.label);
        fresh();
        e->parse.VALID.municipality.lset(c.muni);
        e->parse.VALID.province_code.lset("QC");
        in.province.set("QC");
        // The input gets the same municipality and province as the address. Cases within the
        // limits therefore find no difference and end in V, and any C or N is due to a limit.
        in.municipality.set(c.muni);
        param.municipality_limit.set(c.muni_limit);
        param.street_limit.set(c.street_limit);
        Outcome o = finish();
        EXPECT_EQ(o.state, c.state);
        EXPECT_EQ(o.errs, c.errs);
        EXPECT_EQ(trimmed(out.municipality.view()), c.muni_after);
    }
}

// Leftover text is compared with the caller's own, ignoring case and repeated blanks: back  door
// equals BACK DOOR, so it gives 80 instead of 86. With the leftover rule on, remaining text makes
// the address N either way and the input's note is returned.
TEST_F(FinishUpTest, ExtraInformation) {
    struct Case {
        sv label;
        sv extra, callers, sequence;
        char leftover;
        char state;
        std::vector<int> errs;
        sv out_extra;
    };
    for (const Case& c : {
             Case{"text left", "BACK DOOR", "", "YYYN", 'N', 'C', {86}, "BACK DOOR"},
             Case{"text left, leftover rule", "BACK DOOR", "", "YYYN", 'Y', 'N', {86},
                  "SOME NOTE"},
             Case{"caller's own text kept", "BACK DOOR", "back  door", "YYYN", 'Y', 'N', {86},
                  "SOME NOTE"},
             Case{"caller's own text", "BACK DOOR", "back  door", "YYYN", 'N', 'C', {80},
                  "BACK DOOR"},
             Case{"bounded: dropped", "BACK DOOR", "", "YNY", 'Y', 'C', {80}, ""},
             Case{"caller's text dropped", "MAIN", "MAIN", "YYYN", 'N', 'C', {86}, ""},
         }) {
        SCOPED_TRACE(c.label);
        fresh();
        e->chek.UNCORRECT1.set("SOMEWHERE");
        e->parse.EXTRA_INFO.set(c.extra);
        e->parse.EXTRA_SEQUENCE.set(c.sequence);
        out.extra_information.set(c.callers);
        // A marker for the return of the input: SOME NOTE appears in the output only if the
        // caller's own field was copied back.
        in.extra_information.set("SOME NOTE");
        param.leftover_rule = c.leftover;
        Outcome o = finish();
        EXPECT_EQ(o.state, c.state);
        EXPECT_EQ(o.errs, c.errs);
        EXPECT_EQ(trimmed(out.extra_information.view()), c.out_extra);
        EXPECT_EQ(out.extra_information.size(), 50u);
    }
}

// State F is set before the call and must stay, whatever else is wrong. The leftover text with its
// rule switched on would give N for another address; here it must not matter.
TEST_F(FinishUpTest, NotProcessableComesBackWithNinetyNineAlone) {
    result.result_state = 'F';
    errs({99});
    e->err.PARAM_ERR[1] = 12;  // stale entries do not survive
    e->parse.EXTRA_INFO.set("BACK DOOR");
    param.leftover_rule = 'Y';
    Outcome o = finish();
    EXPECT_EQ(o.state, 'F');
    EXPECT_EQ(o.errs, std::vector<int>{99});
    // The list is emptied behind 99, not merely cut by the count, since the message slots read
    // entries beyond the count.
    EXPECT_EQ(e->err.PARAM_ERR[1], 0);
    EXPECT_EQ(e->start.VQSTAT_REC[206], 1);
    // Place 199 would be the counter of error 99 for an address that is not valid. It stays at 0,
    // because a state of F is counted only as a state.
    EXPECT_EQ(e->start.VQSTAT_REC[199], 0);
    EXPECT_EQ(trimmed(result.message_slot[0].view()), "99 MESSAGE TEXT NUMBER 99 PADD");
    EXPECT_EQ(result.message_slot[1].view(), " ");
    EXPECT_EQ(trimmed(result.comp.street_name.view()), "CALLER STREET");
    EXPECT_EQ(result.comp.street_name.size(), 30u);
    EXPECT_EQ(trimmed(out.municipality.view()), "Springfield");
    EXPECT_EQ(line_1(), "345 MAIN ST");
    EXPECT_EQ(result.output_language, ' ');
}

// ---------------------------------------------------------------------------
// Language, accents and case.

TEST_F(FinishUpTest, OutputLanguage) {
    struct Case {
        sv label;
        char choice;
        sv type, dir, street, prov, orig;
        char lang;
        sv line;
        std::vector<int> errs;
    };
    for (const Case& c : {
             Case{"record's: AVE", 'C', "AVE", "", "MAIN", "ON", "E", 'E', "345 MAIN AVE", {80}},
             Case{"record's: AV", 'C', "AV", "", "MAIN", "ON", "E", 'F', "345 AV MAIN", {80}},
             Case{"both-language type in Quebec", 'C', "BOUL", "", "MAIN", "QC", "E", 'F',
                  "345 BOUL MAIN", {80}},
             Case{"both-language type elsewhere", 'C', "BOUL", "", "MAIN", "ON", "E", 'E',
                  "345 MAIN BOUL", {80}},
             Case{"French asked of an English address", 'F', "ST", "NW", "MAIN", "ON", "E", 'F',
                  "345 RUE MAIN NO", {83}},
             Case{"French asked, numbered street", 'F', "ST", "", "1ST", "ON", "", 'E',
                  "345 1ST RUE", {80}},
             Case{"English asked of French words", 'E', "ST", "", "MAIN", "ON", "FE", 'E',
                  "345 MAIN ST", {83}},
             Case{"English asked of a French address", 'E', "RUE", "", "MAIN", "ON", "F", 'E',
                  "345 MAIN ST", {83}},
             Case{"input's: both letters", 'O', "AV", "", "MAIN", "ON", "B B", 'E',
                  "345 MAIN AV", {80}},
             Case{"input's: French", 'O', "AV", "", "MAIN", "ON", "F", 'F', "345 AV MAIN", {80}},
         }) {
        SCOPED_TRACE(c.label);
        fresh();
        auto& v = e->parse.VALID;
        v.street_type.lset(c.type);
        v.street_direction.lset(c.dir);
        v.street_name.lset(c.street);
        v.province_code.lset(c.prov);
        // The copy follows the change of type, direction and name, so those do not count as
        // repairs. Error 83 in a case then comes from the switch of language and not from the
        // setup.
        e->parse.BEFORE = v;
        in.province.set(c.prov);
        e->chek.UNCORRECT1.set("SOMEWHERE");
        e->parse.Orig_language.set(c.orig);
        param.language_choice = c.choice;
        Outcome o = finish();
        EXPECT_EQ(result.output_language, c.lang);
        EXPECT_EQ(line_1(), c.line);
        EXPECT_EQ(o.errs, c.errs);
    }
}

// A word of both languages whose abbreviations differ (BLVD English, BOUL
// French): asked for one language, the type as written decides the switch;
// left to the record's language, the province decides the order.
TEST_F(FinishUpTest, SharedWordWithAnAbbreviationPerLanguage) {
    struct Case {
        sv label;
        char choice;
        sv type, dir, prov, orig;
        char lang;
        sv line;
        std::vector<int> errs;
    };
    for (const Case& c : {
             Case{"record's, Quebec", 'C', "BLVD", "W", "QC", "E", 'F', "345 BLVD MAIN W", {80}},
             Case{"English asked, Quebec", 'E', "BLVD", "W", "QC", "E", 'E', "345 MAIN BLVD W", {80}},
             Case{"French asked, Quebec", 'F', "BLVD", "W", "QC", "E", 'F', "345 BOUL MAIN O", {83}},
             Case{"French asked, elsewhere", 'F', "BLVD", "W", "ON", "E", 'F', "345 BOUL MAIN O",
                  {83}},
             Case{"English asked of the French form", 'E', "BOUL", "O", "QC", "F", 'E',
                  "345 MAIN BLVD W", {83}},
             Case{"French asked of the French form", 'F', "BOUL", "O", "QC", "F", 'F',
                  "345 BOUL MAIN O", {80}},
             // One form for both languages: the province still decides.
             Case{"English asked, same form, Quebec", 'E', "CTR", "O", "QC", "F", 'E',
                  "345 MAIN CTR W", {83}},
             Case{"English asked, same form, elsewhere", 'E', "CTR", "O", "ON", "F", 'E',
                  "345 MAIN CTR O", {83}},
         }) {
        SCOPED_TRACE(c.label);
        fresh();
        auto& t = e->tables;
        // The rows from fresh() must go first. They hold BOUL as the form used by both languages,
        // and left in place they would be found along with the BLVD row these cases need.
        table_rows::blank_table(t.VQSTREET);
        add_row(t.VQSTREET, "BOULEVARD", 'B', "BLVD", "BOUL");
        add_row(t.VQSTREET, "BOULEVARD", 'F', "BOUL", "BLVD");
        // Both abbreviations are CTR, so the type itself cannot show a change of language. The
        // direction shows it: in Quebec O becomes W when English is asked for, while in Ontario
        // CTR already counts as English and O stays.
        add_row(t.VQSTREET, "CENTRE", 'B', "CTR", "CTR");
        add_row(t.VQDIRECT, "WEST", 'E', "W", "O");
        add_row(t.VQDIRECT, "OUEST", 'F', "O", "W");
        auto& v = e->parse.VALID;
        v.street_type.lset(c.type);
        v.street_direction.lset(c.dir);
        v.province_code.lset(c.prov);
        e->parse.BEFORE = v;
        in.province.set(c.prov);
        e->chek.UNCORRECT1.set("SOMEWHERE");
        e->parse.Orig_language.set(c.orig);
        param.language_choice = c.choice;
        Outcome o = finish();
        EXPECT_EQ(result.output_language, c.lang);
        EXPECT_EQ(line_1(), c.line);
        EXPECT_EQ(o.errs, c.errs);
    }
}

// XYZ is not in the table, so no translation is found for it. The RUE still lying in the checker
// must not be printed in its place, neither in the line nor in the component.
TEST_F(FinishUpTest, StaleOtherLanguageTypeIsNotWritten) {
    e->chek.Trans_type.set("RUE");  // left by an earlier check
    e->parse.VALID.street_type.lset("XYZ");
    e->parse.VALID.record_type = '1';
    param.language_choice = 'F';
    e->chek.Result_language = 'F';
    e->chek.UNCORRECT1.set("345 XYZ MAIN");
    finish();
    EXPECT_EQ(line_1(), "345 XYZ MAIN");
    EXPECT_EQ(trimmed(result.comp.street_type.view()), "XYZ");
}

// The flags in the record tell whether a lookup is worth doing; a flag of A concerns the major
// community and leaves the municipality as it is. LEVIS must not pick up the accents of LEVISTON,
// the next key in the file that begins with it.
TEST_F(FinishUpTest, Accents) {
    struct Case {
        sv label;
        char muni_accent, name_accent;
        sv muni, street;
        sv muni_after, street_after;
        std::vector<int> errs;
    };
    // The outcomes differ when no accent record is found. LEVIS stays plain and gives the general
    // 80, while MAIN stays plain and still gives 83, because the street's flag alone leads to that
    // number.
    for (const Case& c : {
             Case{"municipality with record", 'M', 'N', "MONTREAL", "MAIN", "MONTR/EAL", "MAIN",
                  {83}},
             Case{"municipality without record", 'M', 'N', "LEVIS", "MAIN", "LEVIS", "MAIN", {80}},
             Case{"major community only", 'A', 'N', "MONTREAL", "MAIN", "MONTREAL", "MAIN", {80}},
             Case{"street with record", 'N', 'Y', "SPRINGFIELD", "DES ERABLES", "SPRINGFIELD",
                  "DES /ERABLES", {83}},
             Case{"street without record", 'N', 'Y', "SPRINGFIELD", "MAIN", "SPRINGFIELD", "MAIN",
                  {83}},
         }) {
        SCOPED_TRACE(c.label);
        fresh();
        auto& v = e->parse.VALID;
        v.municipality.lset(c.muni);
        v.street_name.lset(c.street);
        in.municipality.set(c.muni);
        e->chek.UNCORRECT1.set("SOMEWHERE");
        e->parse.BEFORE = v;
        // The record view has to hold the same municipality as the address. The major community is
        // deliberately different, so the flags M and A lead to different results.
        e->isam.VQPOST0.municipality.lset(c.muni);
        e->isam.VQPOST0.major_community.lset("GREATER");
        e->isam.VQPOST0.municipality_accent = c.muni_accent;
        e->isam.VQPOST1.name_accent = c.name_accent;
        param.accent_names = 'Y';
        Outcome o = finish();
        EXPECT_EQ(trimmed(out.municipality.view()), c.muni_after);
        EXPECT_EQ(trimmed(result.comp.street_name.view()), c.street_after);
        EXPECT_EQ(o.errs, c.errs);
    }
}

// Words get a capital first letter, but codes stay in capitals: NW, ON and the 12B of the suite.
// The direction was entered as nw, so it is raised and not merely left alone. Blanks in front of
// the extra text are removed as well.
TEST_F(FinishUpTest, MixedCase) {
    auto& v = e->parse.VALID;
    v.street_direction.lset("nw");
    v.suite_number.lset("12b");
    v.suite_designator.lset("APT");
    v.civic_number.lset("345");
    e->parse.EXTRA_INFO.set("  BACK DOOR");
    param.mixed_case = 'Y';
    Outcome o = finish();
    EXPECT_EQ(o.errs, (std::vector<int>{86}));
    EXPECT_EQ(line_1(), "345 Main St NW Apt 12B");
    EXPECT_EQ(trimmed(out.municipality.view()), "Springfield");
    EXPECT_EQ(trimmed(out.province.view()), "ON");
    EXPECT_EQ(trimmed(out.name_line.view()), "Zed Quim");
    EXPECT_EQ(trimmed(out.extra_information.view()), "Back Door");
    EXPECT_EQ(trimmed(result.comp.street_direction.view()), "NW");
    EXPECT_EQ(trimmed(result.comp.suite_number.view()), "12B");

    // A split line keeps the designator apart from its number.
    fresh();
    e->parse.VALID.suite_number.lset("12");
    e->parse.VALID.suite_designator.lset("APT");
    param.mixed_case = 'Y';
    // 345 MAIN ST APT 12 does not fit 10 characters, so the line is split and the mixed case has
    // to be right in both parts.
    line1 = 10;
    finish();
    EXPECT_EQ(line_1(), "Apt 12");
    EXPECT_EQ(line_2(), "345 Main St");
}

// Num_prob and Bad_muni keep the input's names in these fields when a cross-reference replaced
// them. Result building prints them instead of the official ones, so the caller sees the names as
// he wrote them.
TEST_F(FinishUpTest, NamesHeldBack) {
    e->chek.SAVE_SHORTNAME.set("SPRINGVILLE");
    e->chek.SAVE_OLD_STRNAME.set("OLD MAIN");
    e->chek.SAVE_OLD_STRTYPE.set("RD");
    e->chek.SAVE_OLD_STRDIR.set("N");
    finish();
    EXPECT_EQ(line_1(), "345 OLD MAIN RD N");
    EXPECT_EQ(trimmed(out.municipality.view()), "SPRINGVILLE");
}

// Error 82 reports a changed spelling of an ordinal. If the final street name equals the one
// before the repairs, nothing was changed after all, so 82 is taken out and 12 moves up to the
// first place.
TEST_F(FinishUpTest, OrdinalRepairWithdrawnWhenTheStreetNameIsTheInput) {
    e->chek.UNCORRECT1.set("SOMEWHERE");
    errs({82, 12});
    Outcome o = finish();
    EXPECT_EQ(o.errs, std::vector<int>{12});

    fresh();
    e->chek.UNCORRECT1.set("SOMEWHERE");
    // Only the copy from before the repairs is changed. Now it differs from MAIN, so the repair
    // counts as real and 82 stays in front.
    e->parse.BEFORE.street_name.set("MAINE");
    errs({82, 12});
    o = finish();
    EXPECT_EQ(o.errs, (std::vector<int>{82, 12}));
}

// ---------------------------------------------------------------------------
// Final state, rules, message slots and statistics.

TEST_F(FinishUpTest, ComparisonWithTheInput) {
    struct Case {
        sv label;
        sv uncorrect1, name;
        std::vector<int> errs_in;
        char cosmetic;
        char state;
        std::vector<int> errs;
        sv line;  // output line 1 afterwards
    };
    // When just the name differs, only the first error is kept, so the order matters under the
    // cosmetic rule: 75 then 46 is accepted, 46 then 75 is not. The rule C accepts the address too
    // but leaves the list in place.
    for (const Case& c : {
             Case{"equal, errors listed", "345  main st", "ZED QUIM", {12, 46}, 'N', 'V', {},
                  "345 MAIN ST"},
             Case{"letters only", "345 MAIN SX", "ZED QUIM", {}, 'N', 'C', {90}, "345 MAIN ST"},
             Case{"length", "345 MAIN STREET", "ZED QUIM", {}, 'N', 'C', {80}, "345 MAIN ST"},
             Case{"cosmetic: abbreviation", "345 MAIN SX", "ZED QUIM", {}, 'Y', 'V', {},
                  "345 MAIN SX"},
             Case{"cosmetic: lone 83", "345 MAIN SX", "ZED QUIM", {83}, 'Y', 'V', {},
                  "345 MAIN SX"},
             Case{"cosmetic: lone 12 stays", "345 MAIN SX", "ZED QUIM", {12}, 'Y', 'C', {12},
                  "345 MAIN ST"},
             Case{"cosmetic: two errors", "345 MAIN SX", "ZED QUIM", {83, 12}, 'Y', 'C', {83, 12},
                  "345 MAIN ST"},
             Case{"lines equal: first error only", "345 MAIN ST", "OTHER NAME", {12, 46}, 'N', 'C',
                  {12}, "345 MAIN ST"},
             Case{"lines equal, cosmetic 75", "345 MAIN ST", "OTHER NAME", {75, 46}, 'Y', 'V', {},
                  "345 MAIN ST"},
             Case{"lines equal, cosmetic 46", "345 MAIN ST", "OTHER NAME", {46, 75}, 'Y', 'C', {46},
                  "345 MAIN ST"},
             Case{"accept variant keeps the list", "345 MAIN ST", "OTHER NAME", {86}, 'C', 'V',
                  {86}, "345 MAIN ST"},
         }) {
        SCOPED_TRACE(c.label);
        fresh();
        e->chek.UNCORRECT1.set(c.uncorrect1);
        in.name_line.set(c.name);
        for (int n : c.errs_in) e->err.PARAM_ERR[e->err.count++] = n;
        param.cosmetic_rule = c.cosmetic;
        Outcome o = finish();
        EXPECT_EQ(o.state, c.state);
        EXPECT_EQ(o.errs, c.errs);
        EXPECT_EQ(line_1(), c.line);
        // The input line was returned, so the components must come from the caller as well. Built
        // components beside an unbuilt line would contradict each other.
        if (c.line != "345 MAIN ST") {  // returned: the caller's components
            EXPECT_EQ(trimmed(result.comp.street_name.view()), "CALLER STREET");
        }
        if (o.errs.empty()) {
            // An empty list still fills the slot, with the blank text of row 0 at the full 30
            // characters.
            EXPECT_EQ(result.message_slot[0].view(), std::string(30, ' '));
        }
    }
}

// The checker works with QC and keeps the caller's PQ aside. On the way out PQ is put back into
// the output and into the input record too, so the two still compare as equal.
TEST_F(FinishUpTest, OldProvinceAbbreviationPutBack) {
    e->chek.ALT_PROV.set("PQ  ");
    e->parse.VALID.province_code.lset("QC");
    in.province.set("QC");
    finish();
    EXPECT_EQ(trimmed(out.province.view()), "PQ");
    EXPECT_EQ(trimmed(in.province.view()), "PQ");

    // Not when the province was an error of the address.
    fresh();
    e->chek.ALT_PROV.set("PQ  ");
    e->parse.VALID.province_code.lset("QC");
    in.province.set("ON");
    errs({48});
    Outcome o = finish();
    EXPECT_EQ(o.state, 'C');
    EXPECT_EQ(trimmed(out.province.view()), "QC");
}

// With this flag at Y, leftover text does not count against the address. It is valid, has no
// errors, and everything comes back as entered, the differing name included; the leftover itself
// is not handed out.
TEST_F(FinishUpTest, RuralPostalCodeWithLeftoverText) {
    e->chek.SKIPRURAL = 'Y';
    e->parse.EXTRA_INFO.set("BACK DOOR");
    in.name_line.set("OTHER NAME");
    in.extra_information.set("");
    Outcome o = finish();
    EXPECT_EQ(o.state, 'V');
    EXPECT_EQ(o.errs, std::vector<int>{});
    EXPECT_EQ(trimmed(out.name_line.view()), "OTHER NAME");  // the input returned
    EXPECT_EQ(trimmed(out.extra_information.view()), "");
    EXPECT_EQ(e->start.VQSTAT_REC[200], 1);
}

// An error is counted under its own number when the address was corrected and 100 higher when it
// was not valid: 50 and 46 go to 150 and 146 for N. An excluded apartment is N only if 18 is the
// sole error, and it also raises 205.
TEST_F(FinishUpTest, StateCountersAndErrorCounters) {
    struct Case {
        sv label;
        char state_in;
        std::vector<int> errs_in;
        char lvr;
        char state;
        std::vector<int> raised;
    };
    for (const Case& c : {
             Case{"corrected", ' ', {50, 46}, ' ', 'C', {50, 46, 202}},
             Case{"not valid", 'N', {50, 46}, ' ', 'N', {150, 146, 204}},
             Case{"no error, form changed", ' ', {}, ' ', 'C', {80, 202}},
             Case{"excluded apartment", ' ', {18}, 'X', 'N', {205, 204, 118}},
             Case{"excluded apartment, two errors", ' ', {18, 12}, 'X', 'C', {18, 12, 202}},
             Case{"not valid, error 1", 'N', {1}, ' ', 'N', {101, 204}},
         }) {
        SCOPED_TRACE(c.label);
        fresh();
        e->chek.UNCORRECT1.set("SOMEWHERE");
        result.result_state = c.state_in;
        for (int n : c.errs_in) e->err.PARAM_ERR[e->err.count++] = n;
        e->isam.VQPOST0.lvr_flag = c.lvr;
        Outcome o = finish();
        EXPECT_EQ(o.state, c.state);
        std::vector<int> raised;
        for (int i = 0; i < 207; ++i) {
            // Each counter may move by one at most. The engine is new for each case, so a value
            // above 1 means that something was counted twice in a single run.
            EXPECT_LE(e->start.VQSTAT_REC[i], 1);
            if (e->start.VQSTAT_REC[i]) raised.push_back(i);
        }
        std::vector<int> want = c.raised;
        // The raised places are collected in ascending order, so the expected ones, which are
        // written in the order they are easiest to read, are sorted before the comparison.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(raised, want);
    }
}

// The slots are filled from the error slots directly, without regard to the count. The numbers 99
// and 1 close the list: their own text is still shown, and the slots behind hold a single blank.
TEST_F(FinishUpTest, MessageSlots) {
    // No error: every slot shows row 0.
    e->tables.PARAM_MSG[0].lset("00 NO ERROR");
    finish();
    for (const auto& slot : result.message_slot) EXPECT_EQ(trimmed(slot.view()), "00 NO ERROR");

    // Entries beyond the count show, up to the first 99 or 1.
    fresh();
    e->chek.UNCORRECT1.set("SOMEWHERE");
    errs({12});
    // Fills the places behind the one counted error: 46, then 150, which has no row, then 1, then
    // 46 again. The last group must not be shown, since the 1 ends the list before it.
    for (int i = 1; i < 16; ++i) e->err.PARAM_ERR[i] = i == 3 ? 1 : (i == 2 ? 150 : 46);
    finish();
    EXPECT_EQ(trimmed(result.message_slot[0].view()), "12 MESSAGE TEXT NUMBER 12 PADD");
    EXPECT_EQ(trimmed(result.message_slot[1].view()), "46 MESSAGE TEXT NUMBER 46 PADD");
    EXPECT_EQ(trimmed(result.message_slot[2].view()), "");  // outside 0..99: row 0
    EXPECT_EQ(trimmed(result.message_slot[3].view()), "01 MESSAGE TEXT NUMBER 01 PADD");
    EXPECT_EQ(result.message_slot[4].view(), " ");
    EXPECT_EQ(result.message_slot[15].view(), " ");
}

// Three ways to return early, told apart by what comes back. The first two hand back the input in
// full with the caller's components; the third leaves the output lines as they are and blanks the
// components.
TEST_F(FinishUpTest, ReturnsWithoutBuilding) {
    // Large-volume receiver accepted as valid: full return, language as last set.
    e->prov.LVRVALID.set("Y");
    e->isam.VQPOST0.lvr_flag = 'D';
    result.result_state = 'V';
    e->chek.Result_language = 'F';
    Outcome o = finish();
    EXPECT_EQ(o.state, 'V');
    EXPECT_EQ(result.output_language, 'F');
    EXPECT_EQ(result.lvr_address, 'Y');
    EXPECT_EQ(trimmed(result.comp.street_name.view()), "CALLER STREET");
    EXPECT_EQ(trimmed(out.municipality.view()), "Springfield");

    // Never set in this process: a blank.
    fresh();
    // The language is the one the checker last worked out. This engine is new and has none, so the
    // result is blank, unlike the F of the step before.
    e->chek.SKIPRURAL = 'Y';
    result.result_state = 'V';
    finish();
    EXPECT_EQ(result.output_language, ' ');
    EXPECT_EQ(result.lvr_address, 'N');

    // The check driver's rural acceptance: output untouched but blank-filled.
    fresh();
    e->chek.SKIPRURAL = 'S';
    result.result_state = 'V';
    out.address_line_1.set("AS ENTERED");
    in.address_line_1.set("CAPITALS");
    e->chek.UNCORRECT1.set("as entered");
    o = finish();
    EXPECT_EQ(o.state, 'V');
    EXPECT_EQ(line_1(), "AS ENTERED");
    EXPECT_EQ(out.address_line_1.size(), 50u);
    EXPECT_EQ(result.comp.street_name.view(), std::string(30, ' '));
    // The input record gets the line as first entered in place of the capitals the check worked
    // with, so the caller finds his own text there again.
    EXPECT_EQ(in.address_line_1.view(), "as entered");
}

}  // namespace
