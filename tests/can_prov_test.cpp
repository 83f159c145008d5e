// Province settlement over a small postal database built for the test.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qarn/engine.h"
#include "sample_library.h"
#include "store_fixture.h"
#include "table_rows.h"

namespace {

using sv = std::string_view;

using fixture::postal;

// SPRINGFIELD exists in Ontario and Manitoba (OAK only in Manitoba); ORLEANS
// is served under the major community OTTAWA, the route-served STITTSVILLE
// under KANATA; K1A0G3 is a K code in Quebec; N0A1B1 is a large-volume
// receiver, N0A1C1 an apartment building; the WESTMOUNT boxes are found only through their installation
// area MONTREAL.
std::string postal_data() {
    // Each row is chosen so that a settlement has one answer. SPRINGFIELD with MAIN hits both ON
    // and MB, while SPRINGFIELD with OAK hits MB alone. ELM is the street of no row, so cases can
    // name it to stand for a street that does not exist. A row added here can turn a single hit
    // into two and change the outcome of cases that do not mention it.
    std::string d;
    for (const std::string& r : {
             postal("11", "ON", "SPRINGFIELD", "MAIN", "SPRINGFIELD", "N0A1A1"),
             postal("11", "ON", "SPRINGFIELD", "MAIN", "SPRINGFIELD", "N0A1B1", "B"),
             postal("11", "ON", "SPRINGFIELD", "MAIN", "SPRINGFIELD", "N0A1C1", "A"),
             postal("11", "MB", "SPRINGFIELD", "MAIN", "SPRINGFIELD", "R0E1A1"),
             postal("11", "MB", "SPRINGFIELD", "OAK", "SPRINGFIELD", "R0E1A2"),
             postal("21", "ON", "KANATA", "HAZELDEAN", "STITTSVILLE", "K2S1A1"),
             postal("32", "QC", "WESTMOUNT", "MONTREAL", "MONTREAL", "H3Z2A1"),
             postal("11", "ON", "OTTAWA", "INNES", "ORLEANS", "K1C1A1"),
             postal("11", "ON", "TORONTO", "YONGE", "TORONTO", "M5V1A1"),
             postal("11", "QC", "MONTREAL", "STE CATHERINE", "MONTREAL", "H3B1A1"),
             postal("32", "QC", "MONTREAL", "MONTREAL", "MONTREAL", "H3C3A1"),
             postal("11", "QC", "GATINEAU", "PORTAGE", "GATINEAU", "K1A0G3"),
             postal("11", "NS", "HALIFAX", "BARRINGTON", "HALIFAX", "B3H1A1"),
         })
        d += r + "\n";
    return d;
}

// The fixture reads two things from it: error, which must be empty for the build to count, and
// param, which opens the built library.
struct Data : fixture::BuiltDir {
    Data() : BuiltDir({.postal = postal_data()}) {}
};

// The text is the spelling a caller may write, the code is what the province settles to. Several
// texts may share one code, as QUEBEC and PROVINCE DE QUEBEC can.
void add_province(qarn::Engine& e, sv text, sv code) {
    table_rows::add_row(e.tables.VQPROVINCE, text, ' ', code);
}

// True for exactly six characters with letters at the even indexes and digits at the odd ones:
// M5V1A1 passes, M5V1A fails on its length. Whether the first letter belongs to a province is not
// asked, so D5V1A1 passes too and is left for Can_prov to refuse.
bool letter_digit_form(sv c) {
    if (c.size() != 6) return false;
    for (int i = 0; i < 6; ++i) {
        // The classification functions of cctype are undefined for negative values, which a plain
        // char can hold for bytes above 127.
        unsigned char ch = static_cast<unsigned char>(c[i]);
        if (i % 2 == 0 ? !std::isalpha(ch) : !std::isdigit(ch)) return false;
    }
    return true;
}

// One settlement: inputs as the check driver leaves them, and what the
// province step decides.
struct Settle {
    // Shown by SCOPED_TRACE when the case fails, so it should tell the rows of the table apart.
    sv label;
    sv province;
    sv muni;
    sv code;
    sv street = "";
    // What Can_prov2 returns. The cases with 1 are those where no province could be settled or the
    // municipality is lacking, yet province_code may still be filled then: MB with SPRINGFIELD,
    // MAIN and N0A1A1 returns 1 with MB in place.
    int ret = 0;
    // One blank is what prepare() puts into the field, so the default says that the step wrote no
    // province.
    sv prov = " ";          // BEFORE's province_code afterwards
    char state = ' ';
    // Compared as a sequence, so the order counts: {49, 51} and {51, 49} are different outcomes.
    std::vector<int> errs = {};
    // province_found afterwards. It can be 0 in a successful settlement, as when the code M5V1A1
    // alone gives ON for a blank province.
    int found = 1;
    // An empty text and one blank are different here: the ill-formed M5V1A ends as an empty field,
    // a code refused by its first letter ends as a single blank.
    sv code_after = "=";    // BEFORE's postal_code afterwards; "=" for unchanged
    sv lvr = "N";
    char rt = '1';          // BEFORE's type pair
    char at = '1';
    sv area = "";           // BEFORE's installation_area
};

// The built library is made once for the suite and shared, since the tests only read it. The
// engine belongs to one test, and its province table may be altered freely, as the PQ test does.
class CanProvTest : public ::testing::Test {
protected:
    static std::unique_ptr<Data> data;
    static void SetUpTestSuite() { data = std::make_unique<Data>(); }
    static void TearDownTestSuite() { data.reset(); }

    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    char state = ' ';

    // The library must have been built before it can be opened, and the table is blanked before
    // its rows go in, so that it holds just the rows listed here. A test that needs another
    // spelling adds it afterwards.
    void SetUp() override {
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->error, "");
        ASSERT_EQ(e->isam.kit.OPNISAM(data->param), 0);
        ASSERT_EQ(e->isam.kit.ALCSET(21), 0);
        table_rows::blank_table(e->tables.VQPROVINCE);
        // English and French names lead to the same code. The cases that state a full name, such
        // as NOUVELLE-ECOSSE for NS, expect error 92, while the bare two-letter code passes
        // without one.
        for (auto [text, code] : std::initializer_list<std::pair<sv, sv>>{
                 {"NEWFOUNDLAND", "NL"}, {"TERRE-NEUVE", "NL"}, {"NOVA SCOTIA", "NS"},
                 {"NOUVELLE-ECOSSE", "NS"}, {"QUEBEC", "QC"}, {"ONTARIO", "ON"},
                 {"MANITOBA", "MB"}, {"BRITISH COLUMBIA", "BC"},
                 {"COLOMBIE-BRITANNIQUE", "BC"}, {"NUNAVUT", "NU"}})
            add_province(*e, text, code);
    }
    // The guard allows for an engine that was never made. It closes what SetUp() opened, so
    // check() has to call it before it replaces the engine.
    void TearDown() override {
        if (e) e->isam.kit.CLISAM();
    }

    // The check driver's per-check start and its province step up to Can_prov2.
    void prepare(sv province, sv muni, sv code, char rt = '1', char at = '1', sv street = "",
                 sv area = "") {
        // All fields that the settlement reads or reports are written on each call, so a test may
        // prepare several cases on one engine. The error list and the fixture's state are not
        // touched here; a loop has to reset the errors itself.
        auto& b = e->parse.BEFORE;
        b.record_type = rt;
        b.address_type = at;
        // An absent street or area is stored as one blank and not as an empty text. The
        // municipality is passed on as given, even when empty.
        b.street_name.set(street.empty() ? sv(" ") : street);
        b.installation_area.set(area.empty() ? sv(" ") : area);
        b.municipality.set(muni);
        b.province_code.set(" ");
        b.postal_code.set(code.substr(0, 6));
        // Judged on the whole text, although the field above takes six characters at most: a
        // longer code would be stored cut, but still count as ill-formed.
        e->prov.postal_code_ok = letter_digit_form(code) ? 1 : 0;
        e->prov.code_province.set("  ");
        e->prov.province_found = 0;
        e->prov.LVRVALID.set("N");
        // Run for well-formed codes only. It either fills code_province or, for a letter of no
        // province, clears postal_code_ok, blanks the code and records error 50. An ill-formed
        // code skips it and reaches the settlement with code_province still at two blanks.
        if (e->prov.postal_code_ok == 1) qarn::Can_prov(*e);
        // Leaves the cleaned text in province_text, which must be there before Can_prov2 runs. The
        // settlement is given the raw text as well.
        qarn::Chek_prov(*e, province);
    }
    int settle(sv province) { return qarn::Can_prov2(*e, province, state); }
    // Copies the first count entries of the engine's list; entries beyond count may be left from
    // an earlier case and are not looked at.
    std::vector<int> errs() const { return {e->err.PARAM_ERR, e->err.PARAM_ERR + e->err.count}; }

    // One settlement on a fresh engine.
    void check(const Settle& c) {
        SCOPED_TRACE(c.label);
        // The test framework has already run SetUp() for this test, so the first engine is open
        // and must be closed before it is dropped. The calls are virtual: a derived fixture gets
        // its own way of opening and closing. The framework's final TearDown() then closes the
        // engine of the last case.
        TearDown();
        e = std::make_unique<qarn::Engine>();
        SetUp();
        // Counts only the errors of this case, whatever opening the library has left.
        e->err.count = 0;
        state = ' ';
        prepare(c.province, c.muni, c.code, c.rt, c.at, c.street, c.area);
        // Copied, because the settlement may overwrite the field that the view looks into. It is
        // taken after prepare(), so "=" means unchanged by Can_prov2; a code that Can_prov
        // blanked, such as D5V1A1, is already one blank here.
        const std::string before_code(e->parse.BEFORE.postal_code.view());
        EXPECT_EQ(settle(c.province), c.ret);
        EXPECT_EQ(e->parse.BEFORE.province_code.view(), c.prov);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(errs(), c.errs);
        EXPECT_EQ(e->prov.province_found, c.found);
        EXPECT_EQ(e->parse.BEFORE.postal_code.view(),
                  c.code_after == "=" ? sv(before_code) : c.code_after);
        EXPECT_EQ(e->prov.LVRVALID.view(), c.lvr);
    }
};

std::unique_ptr<Data> CanProvTest::data;

// The first letter alone does not decide for K and X. K1A0G3 and K1A1L4 belong to QC but K1A0G5 to
// ON, and X0A to X0C give NU where X0D and X1A give NT.
TEST_F(CanProvTest, ProvinceOfThePostalCode) {
    struct Case { sv code; sv prov; };
    for (const Case& c : {Case{"A1A1A1", "NL"}, {"B3H1A1", "NS"}, {"C1A1A1", "PE"},
                          {"E1A1A1", "NB"}, {"G1A1A1", "QC"}, {"H3B1A1", "QC"},
                          {"J1A1A1", "QC"}, {"K1A0G3", "QC"}, {"K1A1L4", "QC"},
                          {"K1A0G5", "ON"}, {"P1A1A1", "ON"}, {"R0E1A1", "MB"},
                          {"S1A1A1", "SK"}, {"T1A1A1", "AB"}, {"V1A1A1", "BC"},
                          {"X0A1A1", "NU"}, {"X0B1A1", "NU"}, {"X0C1A1", "NU"},
                          {"X0D1A1", "NT"}, {"X1A1A1", "NT"}, {"Y1A1A1", "YT"}}) {
        SCOPED_TRACE(c.code);
        // Can_prov is called directly, without prepare(), so the loop sets its inputs itself and
        // clears the error count for each code.
        e->parse.BEFORE.postal_code.set(c.code);
        e->prov.postal_code_ok = 1;
        e->err.count = 0;
        qarn::Can_prov(*e);
        EXPECT_EQ(e->prov.code_province.view(), c.prov);
        EXPECT_EQ(e->prov.postal_code_ok, 1);
        EXPECT_EQ(e->err.count, 0);
        EXPECT_EQ(e->parse.BEFORE.postal_code.view(), c.code);
    }
}

TEST_F(CanProvTest, PostalCodeOfNoProvinceIsBlanked) {
    for (sv code : {"D1A1A1", "Z1A1A1", "I1A1A1"}) {
        SCOPED_TRACE(code);
        e->parse.BEFORE.postal_code.set(code);
        e->prov.postal_code_ok = 1;
        // Starts from a real province, so the check below proves that the refusal blanks it and
        // does not merely leave it blank.
        e->prov.code_province.set("ON");
        e->err.PARAM_ERR[0] = 0;
        e->err.count = 0;
        qarn::Can_prov(*e);
        EXPECT_EQ(e->prov.postal_code_ok, 0);
        EXPECT_EQ(e->prov.code_province.view(), "  ");
        EXPECT_EQ(e->parse.BEFORE.postal_code.view(), " ");
        EXPECT_EQ(errs(), std::vector<int>{50});
    }
}

// Removed periods shorten the text (Q.C. becomes two characters), but removed words leave their
// width as trailing blanks: PROVINCE OF QUEBEC has 18 characters and gives QUEBEC with 12 blanks.
// The cut to 25 comes before the removal: PROVINCE followed by the alphabet keeps A to Q, 17
// letters, and 8 blanks. OF is dropped only together with PROVINCE.
TEST_F(CanProvTest, ProvinceTextLosesPeriodsAndProvinceWords) {
    struct Case { sv in; sv out; };
    for (const Case& c : {Case{"Q.C.", "QC"}, {"P.E.I.", "PEI"},
                          {"PROVINCE OF QUEBEC", "QUEBEC            "},
                          {"QUEBEC PROVINCE", "QUEBEC         "},
                          {"ONTARIO", "ONTARIO"},
                          {"OF ONTARIO", "OF ONTARIO"},
                          {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
                          {"PROVINCEABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQ        "}}) {
        SCOPED_TRACE(c.in);
        qarn::Chek_prov(*e, c.in);
        EXPECT_EQ(e->prov.province_text.view(), c.out);
    }
}

// Many cases come in pairs that differ in one input. With ON stated and the Quebec code H3B1A1,
// MONTREAL settles to QC with error 48, while TORONTO keeps ON with error 50: the municipality
// decides which of the two was wrong. ELM fails for ORLEANS as a civic address but passes for
// STITTSVILLE with record type 2, where the street need not be found.
TEST_F(CanProvTest, SettlesTheProvince) {
    // A field left out expects its default from Settle, so a row without ret, errs or state
    // asserts success, no errors and a blank state.
    const Settle cases[] = {
        {.label = "K code of Quebec stated QC", .province = "QC", .muni = "GATINEAU",
         .code = "K1A0G3", .prov = "QC"},
        {.label = "K code of Quebec stated ON", .province = "ON", .muni = "GATINEAU",
         .code = "K1A0G3", .prov = "QC", .errs = {48}},
        {.label = "code province agrees", .province = "ON", .muni = "TORONTO", .code = "M5V1A1",
         .prov = "ON"},
        {.label = "periods between the letters", .province = "O.N.", .muni = "TORONTO",
         .code = "M5V1A1", .prov = "ON"},
        {.label = "no province, code decides", .province = "", .muni = "TORONTO",
         .code = "M5V1A1", .prov = "ON", .errs = {49}, .found = 0},
        {.label = "PROVINCE OF form", .province = "PROVINCE OF QUEBEC", .muni = "MONTREAL",
         .code = "H3B1A1", .prov = "QC", .errs = {92}},
        {.label = "trailing PROVINCE", .province = "QUEBEC PROVINCE", .muni = "MONTREAL",
         .code = "H3B1A1", .prov = "QC", .errs = {92}},
        {.label = "French name", .province = "NOUVELLE-ECOSSE", .muni = "HALIFAX",
         .code = "B3H1A1", .prov = "NS", .errs = {92}},
        {.label = "French name cut short", .province = "NOUVELLE", .muni = "HALIFAX",
         .code = "B3H1A1", .prov = "NS", .errs = {48, 81}},
        {.label = "misspelt, skeleton begins a row's", .province = "QUEBC", .muni = "MONTREAL",
         .code = "H3B1A1", .prov = "QC", .errs = {48, 81}},
        {.label = "misspelt, skeleton differs", .province = "QUEPEC", .muni = "MONTREAL",
         .code = "H3B1A1", .prov = "QC", .errs = {48}, .found = 0},
        {.label = "code of another province, municipality of the code's", .province = "ON",
         .muni = "MONTREAL", .code = "H3B1A1", .prov = "QC", .errs = {48}},
        {.label = "code of another province, municipality of the stated", .province = "ON",
         .muni = "TORONTO", .code = "H3B1A1", .prov = "ON", .errs = {50}},
        {.label = "same municipality in two provinces", .province = "", .muni = "SPRINGFIELD",
         .code = "", .street = "MAIN", .ret = 1, .prov = " ", .state = 'N', .errs = {49, 51}},
        {.label = "two provinces, code and text disagree", .province = "MB",
         .muni = "SPRINGFIELD", .code = "N0A1A1", .street = "MAIN", .ret = 1, .prov = "MB",
         .state = 'N', .errs = {48, 50}},
        {.label = "two provinces, large-volume receiver", .province = "MB",
         .muni = "SPRINGFIELD", .code = "N0A1B1", .street = "MAIN", .prov = "MB",
         .state = 'V', .lvr = "Y"},
        {.label = "two provinces, apartment building is no large-volume receiver",
         .province = "MB", .muni = "SPRINGFIELD", .code = "N0A1C1", .street = "MAIN", .ret = 1,
         .prov = "MB", .state = 'N', .errs = {48, 50}},
        {.label = "municipality compared on its whole field", .province = "ON",
         .muni = "TORONT", .code = "H3B1A1", .prov = "QC", .errs = {48}},
        {.label = "major community differs from the municipality", .province = "",
         .muni = "ORLEANS", .code = "", .street = "INNES", .prov = "ON", .errs = {51, 49}},
        {.label = "route-served street found through the municipality's major community",
         .province = "", .muni = "STITTSVILLE", .code = "", .street = "ELM", .prov = "ON",
         .errs = {51, 49}, .rt = '2'},
        {.label = "civic street must exist in the municipality's major community",
         .province = "", .muni = "ORLEANS", .code = "", .street = "ELM", .ret = 1,
         .state = 'N', .errs = {1}, .found = 0},
        {.label = "station found through its installation area", .province = "",
         .muni = "WESTMOUNT", .code = "", .prov = "QC", .errs = {51, 49}, .rt = '3',
         .at = '2', .area = "MONTREAL"},
        {.label = "one hit in the stated province is no change", .province = "MB",
         .muni = "SPRINGFIELD", .code = "N0A1A1", .street = "OAK", .prov = "MB"},
        {.label = "one hit in another province than the stated", .province = "ON",
         .muni = "SPRINGFIELD", .code = "R0E1A1", .street = "OAK", .prov = "MB",
         .errs = {48}},
        {.label = "unknown municipality, area of the code", .province = "QC",
         .muni = "NOWHERE", .code = "K1C1A1", .street = "INNES", .prov = "ON",
         .errs = {48}},
        {.label = "unknown municipality and street", .province = "QC", .muni = "NOWHERE",
         .code = "M5V1A1", .street = "ELM", .ret = 1, .prov = " ", .state = 'N',
         .errs = {48, 50}, .code_after = " "},
        {.label = "no province and no code", .province = "", .muni = "NOWHERE", .code = "",
         .ret = 1, .state = 'N', .errs = {1}, .found = 0},
        {.label = "only the word PROVINCE and no code", .province = "PROVINCE",
         .muni = "NOWHERE", .code = "", .ret = 1, .state = 'F', .errs = {99}, .found = 0},
        {.label = "unknown province and no code", .province = "XX", .muni = "TORONTO",
         .code = "", .ret = 1, .found = 0},
        {.label = "found province, no code", .province = "ON", .muni = "TORONTO", .code = "",
         .prov = "ON"},
        {.label = "found province, ill-formed code", .province = "ON", .muni = "TORONTO",
         .code = "M5V1A", .prov = "ON", .errs = {50}, .code_after = ""},
        {.label = "first letter of no province", .province = "ON", .muni = "TORONTO",
         .code = "D5V1A1", .prov = "ON", .errs = {50}, .code_after = " "},
        {.label = "no municipality, no code", .province = "ON", .muni = "", .code = "",
         .ret = 1, .prov = "ON", .state = 'N', .errs = {47}},
        {.label = "no municipality, code of the same province", .province = "ON", .muni = "",
         .code = "M5V1A1", .prov = "ON"},
        {.label = "no municipality, code of another province", .province = "QC", .muni = "",
         .code = "M5V1A1", .ret = 1, .prov = "ON", .state = 'N', .errs = {47, 48}},
    };
    // Each case gets a fresh engine, so the rows do not depend on their order.
    for (const Settle& c : cases) check(c);
}

// The blank goes in only when the name has none yet, which leaves ST.JEAN SUR RICHELIEU alone. The
// last name already fills all 30 characters: the inserted blank pushes the final D out, and the
// terminator at index 30 must survive.
TEST_F(CanProvTest, MunicipalityPeriodGetsABlank) {
    struct Case { sv muni; sv after; std::vector<int> errs; };
    for (const Case& c : {Case{"ST.JEAN", "ST. JEAN", {46}},
                          {"ST.JEAN SUR RICHELIEU", "ST.JEAN SUR RICHELIEU", {}},
                          {"ST. JEAN", "ST. JEAN", {}},
                          {"ABCDEFGHIJKLMNOPQRSTUVWXYZAB.D", "ABCDEFGHIJKLMNOPQRSTUVWXYZAB. ", {46}}}) {
        SCOPED_TRACE(c.muni);
        e->err.count = 0;
        e->err.PARAM_ERR[0] = 0;
        // ON agrees with the code M5V1A1, which settles the province without the municipality
        // being in the postal data.
        prepare("ON", c.muni, "M5V1A1");
        EXPECT_EQ(settle("ON"), 0);
        EXPECT_EQ(e->parse.BEFORE.municipality.view(), c.after);
        EXPECT_EQ(e->parse.BEFORE.municipality.b[30], '\0');
        EXPECT_EQ(errs(), c.errs);
    }
}

TEST_F(CanProvTest, StationAddressIsFoundByItsInstallationArea) {
    // The installation area stays blank here, so MONTREAL is all there is to search by. The box
    // rows that carry the name lie in QC, hence one province and no ambiguity.
    prepare("", "MONTREAL", "", '3', '2');
    EXPECT_EQ(settle(""), 0);
    EXPECT_EQ(e->parse.BEFORE.province_code.view(), "QC");
    EXPECT_EQ(errs(), (std::vector<int>{51, 49}));
    EXPECT_EQ(e->prov.province_found, 1);
}

// H3B1A1 gives QC, yet the stated PQ is accepted without error and stays as it is. NOWHERE is in
// no row, so the agreement cannot come from the postal data.
TEST_F(CanProvTest, OldQuebecCodeAgreesWithAQuebecPostalCode) {
    add_province(*e, "PROVINCE DE QUEBEC", "PQ");
    prepare("PQ", "NOWHERE", "H3B1A1");
    EXPECT_EQ(settle("PQ"), 0);
    EXPECT_EQ(e->parse.BEFORE.province_code.view(), "PQ");
    EXPECT_EQ(e->err.count, 0);
    EXPECT_EQ(state, ' ');
}

TEST_F(CanProvTest, OverlongTextsAreCutToTheirFields) {
    // Far longer than the fields of 25 and 30 characters, so a copy without a bound would run past
    // them. The text matches no province and there is no code, so the settlement returns 1 but
    // leaves state blank.
    const std::string longtext(300, 'Q');
    prepare(longtext, longtext, "");
    EXPECT_EQ(e->prov.province_text.size(), 25u);
    EXPECT_EQ(e->parse.BEFORE.municipality.size(), 30u);
    EXPECT_EQ(settle(longtext), 1);
    EXPECT_EQ(state, ' ');
    EXPECT_EQ(e->parse.BEFORE.municipality.b[30], '\0');
    EXPECT_EQ(e->prov.province_text.b[25], '\0');
}

// The same settlements on the bundled sample data, with its own province table.
class CanProvSampleTest : public CanProvTest {
protected:
    // Does not call the base version: the small library and its short province table stay out, and
    // check() runs against the sample data. VQENV has to name the directory before VQINIT opens
    // it, and here 1 means success, where the calls of the base fixture return 0.
    void SetUp() override {
        const std::string dir = sample_library::sample_dir() + "/";
        qarn::VQENV(*e, 0, dir);
        qarn::StartMessage msg = {};
        ASSERT_EQ(qarn::VQINIT(*e, msg, 0), 1) << msg.view();
    }
    // Pairs with VQINIT, in place of the CLISAM that closes an engine opened by the base fixture.
    void TearDown() override {
        if (e) qarn::VQCLEAN(*e);
    }
};

TEST_F(CanProvSampleTest, SettlesTheProvince) {
    // RICHMOND needs more than its name. Alone it is ambiguous and returns 1; with PERTH and
    // K0A2Z0 it settles to ON against the stated Quebec. That case expects 92 before 48: first the
    // full name is recognised, then it is overruled.
    const Settle cases[] = {
        {.label = "RICHMOND of Quebec and Ontario", .province = "", .muni = "RICHMOND",
         .code = "", .ret = 1, .state = 'N', .errs = {49, 51}},
        {.label = "French name agrees with the code", .province = "COLOMBIE-BRITANNIQUE",
         .muni = "RICHMOND", .code = "V6X1A0", .street = "NO. 3", .prov = "BC",
         .errs = {92}},
        {.label = "street decides between the provinces of the name",
         .province = "PROVINCE OF QUEBEC", .muni = "RICHMOND", .code = "K0A2Z0",
         .street = "PERTH", .prov = "ON", .errs = {92, 48}},
        {.label = "misspelt province, no code", .province = "QUEBC", .muni = "SAINT-LAURENT",
         .code = "", .street = "DECARIE", .prov = "QC", .errs = {48, 81}},
        {.label = "municipality under another major community", .province = "",
         .muni = "SAINT-LAURENT", .code = "", .street = "DECARIE", .prov = "QC",
         .errs = {51, 49}},
        {.label = "code with periods agrees", .province = "Q.C.", .muni = "SAINT-LAURENT",
         .code = "H4L1A0", .prov = "QC"},
    };
    for (const Settle& c : cases) check(c);
}

}  // namespace
