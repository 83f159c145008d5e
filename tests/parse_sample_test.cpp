// The parse driver end to end on the reference tables of the bundled sample
// data, loaded by engine start-up: proves the rows are in the order the
// recognisers need as well as the parse itself.
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "alloc_counter.h"  // a parse must allocate nothing
#include "parse_fixture.h"
#include "qarn/vqinit.h"
#include "sample_library.h"

namespace {

namespace fs = std::filesystem;
using Errs = std::vector<int>;

// Shares one loaded copy of the reference tables across the suite: SetUpTestSuite starts an engine
// on the sample data once, and fresh() copies its tables into a new engine for each address. No
// parse runs on the loaded engine itself, so one case cannot leave state behind for the next.
class SampleParse : public parse_test::ParserTest {
protected:
    // Null until start-up has succeeded, and set back to null when it fails. SetUp reads that as
    // the sign that there is nothing to test with.
    static std::unique_ptr<qarn::Engine> loaded;

    static void SetUpTestSuite() {
        const fs::path dir = sample_library::sample_dir();
        // The build always makes the sample data: missing, they fail every test.
        if (!fs::exists(dir / "mail.p")) {
            // A failure recorded here does not stop the suite, so the early return matters: it
            // leaves loaded null, and SetUp then fails each test with its own message.
            ADD_FAILURE() << dir << " has no mail.p";
            return;
        }
        loaded = std::make_unique<qarn::Engine>();
        // VQENV names the data directory and has to run before VQINIT, which starts the engine on
        // it. The path is handed over with its closing slash.
        qarn::VQENV(*loaded, 0, dir.string() + "/");
        qarn::StartMessage msg = {};
        // Only a return value of 1 means the start succeeded. After any other value the reason is
        // the text in msg.
        if (qarn::VQINIT(*loaded, msg, 0) != 1) {
            ADD_FAILURE() << "start-up on the sample data failed: " << msg.c_str();
            // Drops the engine that failed to start, so that SetUp finds null rather than an
            // engine with incomplete tables.
            loaded.reset();
            return;
        }
        // Only the tables are needed; the store can close at once.
        auto tables = std::make_unique<qarn::Tables>(loaded->tables);
        // The copy above must be taken before this call and put back after it. That way the tables
        // the tests use do not depend on what closing the store does to those in the engine.
        qarn::VQCLEAN(*loaded);
        loaded->tables = *tables;
    }
    static void TearDownTestSuite() { loaded.reset(); }

    // Does not call the base class version, so a test must call fresh() before it uses the engine.
    // A fatal failure here makes GoogleTest skip the test body, which keeps fresh() from reading
    // through a null pointer.
    void SetUp() override {
        ASSERT_TRUE(loaded != nullptr) << "the sample data did not load";
    }

    // A fresh engine with the sample tables and the per-check start values.
    void fresh() {
        // The new engine comes first, because the lines after it fill in that engine. The tables
        // are copied by assignment, so whatever a parse does to its engine leaves the loaded
        // tables as they were.
        e = std::make_unique<qarn::Engine>();
        e->tables = loaded->tables;
        e->err.count = 0;
        blank_before();
    }
};
std::unique_ptr<qarn::Engine> SampleParse::loaded;

// The parser's fields of BEFORE that differ from the per-check blank state,
// each as name=[bytes], so empty, single-blank and padded values differ.
std::string changed(const qarn::ParsedAddress& b) {
    std::string s;
    // Compares the whole view with the blank, length included. In "100 MAIN ST APT E" the
    // direction ends up empty while its blank is a single space, so it is reported as dir=[]
    // although it holds no text.
    auto add = [&](const char* name, std::string_view v, std::string_view blank) {
        if (v == blank) return;
        // The separator goes in front of every entry but the first, so the result has no blank at
        // either end and can be compared directly with a row's text.
        if (!s.empty()) s += ' ';
        s.append(name).append("=[").append(v).append("]");
    };
    // The blanks passed here have to agree with the state that blank_before sets. If they drift
    // apart, untouched fields show up in every row. The suite number starts out empty, where most
    // of the others start as one space.
    add("suite", b.suite_number.view(), "");
    add("desig", b.suite_designator.view(), " ");
    add("civic", b.civic_number.view(), " ");
    // The suffix is a single character without a terminator, so it is viewed by address with a
    // length of one.
    add("suffix", std::string_view(&b.civic_suffix, 1), " ");
    add("name", b.street_name.view(), " ");
    add("type", b.street_type.view(), " ");
    add("dir", b.street_direction.view(), " ");
    add("box", b.box_number.view(), " ");
    add("boxtype", b.box_type.view(), " ");
    add("area", b.installation_area.view(), " ");
    add("inst", b.installation_type.view(), " ");
    add("qual", b.installation_qualifier.view(), " ");
    add("gd", b.general_delivery.view(), " ");
    add("svc", b.service_type.view(), " ");
    // The blank route is six spaces, but a route that has been found is expected without padding,
    // as in route=[2].
    add("route", b.route_number.view(), "      ");
    return s;
}

// One address and all that is expected of it. The first four members are input, and the rest are
// compared in full with what the parse leaves behind.
struct Case {
    // Written without the " ^" end mark. NoHeapAllocation adds the mark itself.
    const char* text;
    const char* province;
    const char* municipality;
    // May be empty, and it can change the result. "100 MAIN TERRACE" with K7L3N6 keeps TERRACE in
    // the street name, but without a postal code TERRACE becomes the type TERR and error 92 is
    // expected.
    const char* postal;
    // The output of changed(), where padding counts: desig=[APT   ] and desig=[APT] are different
    // results.
    const char* fields;
    const char* extra;
    // One character per word, after splitting. In these rows N marks a word that went to the extra
    // text and ? a word that went into the street name, so "3RD FLOOR 100 MAIN ST" gives NNY?Y. An
    // empty word between two commas has its own place: "123 MAIN ST,, APT 5" gives six characters.
    const char* sequence;
    const char* lang;
    // The complete list in the order reported, so {20, 81} does not match {81, 20}. An empty list
    // demands that no error was reported.
    Errs errors;
    // Independent of the gd field: "GENERAL DELIVERY" fills gd and still expects N, while "GD" and
    // the misspelt "GENRAL DELIVRY STN A" expect G.
    const char* gd_flag;
};
// Both tests below run over this table, so a row added for its parse result is also checked for
// heap use. Some rows come in pairs that differ only in the place: "810 NO 3 RD" is the street
// name NO. 3 in Richmond, but the name 3 with the direction NO in Vancouver.
const Case cases[] = {
    // Civic addresses with suites.
    {"100 MAIN ST APT 5", "ON", "KINGSTON", "K7L3N6",
     "suite=[5] desig=[APT   ] civic=[100] name=[MAIN] type=[ST]", "", "Y?YYY", "EE", {},
     "N"},
    {"100 MAIN ST APT E", "ON", "KINGSTON", "K7L3N6",
     "suite=[E] desig=[APT   ] civic=[100] name=[MAIN] type=[ST] dir=[]", "", "Y?YYY",
     "EBE", {}, "N"},
    {"10 MAIN ST PENTHOUSE 4", "ON", "KINGSTON", "K7L3N6",
     "suite=[4] desig=[PH] civic=[10] name=[MAIN] type=[ST]", "", "Y?YYY", "E", {92}, "N"},
    {"100 MAIN ST SUITE 1405", "ON", "KINGSTON", "K7L3N6",
     "suite=[1405] desig=[SUITE ] civic=[100] name=[MAIN] type=[ST]", "", "Y?YYY", "EE", {},
     "N"},
    {"100 MAIN ST APPARTEMENT 3", "QC", "MONTREAL", "H2X1Y4",
     "suite=[3] desig=[APP   ] civic=[100] name=[MAIN] type=[ST]", "", "Y?YYY", "EF", {92},
     "N"},
    {"100 MAIN ST # 7", "ON", "KINGSTON", "K7L3N6",
     "suite=[7] desig=[APT   ] civic=[100] name=[MAIN] type=[ST]", "", "Y?YYY", "EB", {16},
     "N"},
    {"12-345 MAIN ST", "ON", "KINGSTON", "K7L3N6",
     "suite=[12] desig=[HYPHEN] civic=[345] name=[MAIN] type=[ST]", "", "YY?Y", "E", {}, "N"},
    {"123 A MAIN ST", "ON", "KINGSTON", "K7L3N6",
     "civic=[123] suffix=[A] name=[MAIN] type=[ST]", "", "Y?Y", "E", {8}, "N"},
    {"A 5 10 MAIN ST", "ON", "KINGSTON", "K7L3N6",
     "suite=[5] desig=[APT   ] civic=[10] name=[MAIN] type=[ST]", "", "YYY?Y", "EE", {89},
     "N"},
    {"123 1/2 MAIN ST", "ON", "KINGSTON", "K7L3N6",
     "civic=[123] suffix=[2] name=[MAIN] type=[ST]", "", "YY?Y", "E", {}, "N"},
    // Directions.
    {"123 MAIN ST N E", "ON", "KINGSTON", "K7L3N6",
     "civic=[123] name=[MAIN] type=[ST] dir=[NE]", "", "Y?YYY", "EB", {92}, "N"},
    {"123 MAIN STREET WEST", "ON", "KINGSTON", "K7L3N6",
     "civic=[123] name=[MAIN] type=[ST] dir=[W ]", "", "Y?YY", "EE", {92}, "N"},
    {"123 RUE PRINCIPALE O", "QC", "MONTREAL", "H2X1Y4",
     "civic=[123] name=[PRINCIPALE] type=[RUE] dir=[O ]", "", "YY?Y", "FF", {}, "N"},
    {"123 EAST ST", "ON", "KINGSTON", "K7L3N6", "civic=[123] type=[ST] dir=[E ]", "", "YYY",
     "EE", {92}, "N"},
    // Boxes, stations and installations.
    {"PO BOX 123", "ON", "KINGSTON", "K7L3N6", "box=[123] boxtype=[PO Box]", "", "YYY", "",
     {}, "N"},
    {"PO BOX 12 STATION A", "ON", "KINGSTON", "K7L3N6",
     "box=[12] boxtype=[PO Box] inst=[STN] qual=[A]", "", "YYYYY", "", {92}, "N"},
    {"POST OFFICE BOX 5", "ON", "KINGSTON", "K7L3N6", "box=[5] boxtype=[PO Box]", "", "YYYY",
     "", {92}, "N"},
    {"CP 123 SUCC BUREAU-CHEF", "QC", "SAINT-JEAN-SUR-RICHELIEU", "J3B6Y8",
     "box=[123] boxtype=[CP] inst=[SUCC  ] qual=[BUREAU-CHEF]", "", "YYYY", "FF", {}, "N"},
    {"CASE POSTALE 12", "QC", "SAINT-JEAN-SUR-RICHELIEU", "J3B6Y8",
     "box=[12] boxtype=[CP]", "", "YYY", "F", {92}, "N"},
    {"RPO PRINCESS", "ON", "KINGSTON", "K7L3N6", "inst=[RPO   ] qual=[PRINCESS]", "", "YY",
     "", {}, "N"},
    {"LETTER CARRIER DEPOT CATARAQUI", "ON", "KINGSTON", "K7L3N6",
     "inst=[LCD   ] qual=[CATARAQUI]", "", "YYYY", "E", {92}, "N"},
    {"C/O SMITH PO BOX 5", "ON", "KINGSTON", "K7L3N6", "box=[5] boxtype=[PO Box]",
     "C/O SMITH", "NNYYY", "", {}, "N"},
    // Routes.
    {"RR 2", "ON", "HARROWSMITH", "K0H1V0", "svc=[RR] route=[2]", "", "YY", "B", {}, "N"},
    {"123 MAIN ST RR 2", "ON", "HARROWSMITH", "K0H1V0",
     "civic=[123] name=[MAIN] type=[ST] svc=[RR] route=[2]", "", "Y?YYY", "EB", {}, "N"},
    {"RURAL ROUTE 5", "ON", "HARROWSMITH", "K0H1V0", "svc=[RR] route=[5]", "", "YYY", "B",
     {92}, "N"},
    {"ROUTE RURALE 5", "QC", "LACOLLE", "J0J1J0", "svc=[RR] route=[5]", "", "YYY", "F", {92},
     "N"},
    {"SUBURBAN SERVICE 5", "ON", "KINGSTON", "K7L3N6", "svc=[SS] route=[5]", "", "YYY", "BE",
     {92}, "N"},
    {"MOBILE ROUTE 3", "ON", "KINGSTON", "K7L3N6", "svc=[MR] route=[3]", "", "YYY", "BE",
     {92}, "N"},
    {"RTE12", "ON", "HARROWSMITH", "K0H1V0", "svc=[RR] route=[12]", "", "Y", "B", {20, 81},
     "N"},
    // General delivery, as words and written out.
    {"GENERAL DELIVERY", "ON", "HARROWSMITH", "K0H1V0", "gd=[GD]", "", "YY", "E", {}, "N"},
    {"GD", "ON", "HARROWSMITH", "K0H1V0", "gd=[GD]", "", "Y", "E", {}, "G"},
    {"POSTE RESTANTE", "QC", "SAINT-JEAN-SUR-RICHELIEU", "J3B6Y8", "gd=[PR]", "", "YY", "F",
     {92}, "N"},
    {"GENRAL DELIVRY STN A", "ON", "KINGSTON", "K7L3N6",
     "inst=[STN   ] qual=[A] gd=[GD]", "", "YYYY", "E", {36}, "G"},
    // Extra words in front.
    {"3RD FLOOR 100 MAIN ST", "ON", "KINGSTON", "K7L3N6",
     "civic=[100] name=[MAIN] type=[ST]", "3RD FLOOR", "NNY?Y", "E", {}, "N"},
    {"BLDG B 100 MAIN ST", "ON", "KINGSTON", "K7L3N6", "civic=[100] name=[MAIN] type=[ST]",
     "BLDG B", "NNY?Y", "E", {}, "N"},
    {"XYZ 12 345 MAIN ST", "ON", "KINGSTON", "K7L3N6",
     "suite=[12] civic=[345] name=[MAIN] type=[ST]", "XYZ", "NYY?Y", "E", {16, 81}, "N"},
    // Street types, English and French.
    {"100 AVENUE ROAD", "ON", "KINGSTON", "K7L3N6", "civic=[100] name=[AVENUE] type=[RD]", "",
     "Y?Y", "E", {92}, "N"},
    {"100 PRINCESS AVENUE", "ON", "KINGSTON", "K7L3N6",
     "civic=[100] name=[PRINCESS] type=[AVE]", "", "Y?Y", "E", {92}, "N"},
    {"100 AVENUE DES PINS", "QC", "SAINT-JEAN-SUR-RICHELIEU", "J3B6Y8",
     "civic=[100] name=[DES PINS] type=[AV]", "", "YY??", "F", {92}, "N"},
    {"100 BOULEVARD DU SEMINAIRE", "QC", "SAINT-JEAN-SUR-RICHELIEU", "J3B6Y8",
     "civic=[100] name=[DU SEMINAIRE] type=[BOUL]", "", "YY??", "F", {92}, "N"},
    {"100 PLACE DU MARCHE", "QC", "SAINT-JEAN-SUR-RICHELIEU", "J3B6Y8",
     "civic=[100] name=[DU MARCHE] type=[PLACE]", "", "YY??", "F", {92}, "N"},
    {"100 MAIN AUE", "ON", "KINGSTON", "K7L3N6", "civic=[100] name=[MAIN] type=[AVE]", "",
     "Y?Y", "E", {12}, "N"},
    {"100 MAIN PLAC", "QC", "MONTREAL", "H2X1Y4", "civic=[100] name=[MAIN] type=[PLACE]", "",
     "Y?Y", "FE", {12}, "N"},
    {"1RE RUE", "QC", "SAINT-JEAN-SUR-RICHELIEU", "J3B6Y8",
     "civic=[1] suffix=[E] type=[RUE]", "", "YY", "F", {}, "N"},
    // Descriptor, literal-designator, street-type and fix-up forms.
    {"100 TOWER RD", "ON", "KINGSTON", "K7L3N6", "civic=[100] name=[TOWER] type=[RD]", "", "Y?Y",
     "E", {}, "N"},
    {"TOWER B 100 MAIN ST", "ON", "KINGSTON", "K7L3N6", "civic=[100] name=[MAIN] type=[ST]",
     "TOWER B", "NNY?Y", "E", {}, "N"},
    {"100 MAIN ST 2ND FL", "ON", "KINGSTON", "K7L3N6", "civic=[100] name=[MAIN] type=[ST]",
     "2ND FL", "Y?YNN", "E", {}, "N"},
    {"10 MAIN ST RM 4", "ON", "KINGSTON", "K7L3N6",
     "suite=[4] desig=[RM] civic=[10] name=[MAIN] type=[ST]", "", "Y?YYY", "E", {}, "N"},
    {"100 MAIN TERRACE", "ON", "KINGSTON", "K7L3N6", "civic=[100] name=[MAIN TERRACE]", "",
     "Y??", "", {}, "N"},
    {"100 MAIN TERRACE", "ON", "KINGSTON", "", "civic=[100] name=[MAIN] type=[TERR]", "", "Y?Y",
     "E", {92}, "N"},
    {"100 MAIN CT", "ON", "KINGSTON", "K7L3N6", "civic=[100] name=[MAIN] type=[CRT]", "", "Y?Y",
     "E", {12}, "N"},
    {"100 PLACE DU MARCHE", "ON", "KINGSTON", "K7L3N6",
     "civic=[100] name=[DU MARCHE] type=[PLACE]", "", "YY??", "E", {92}, "N"},
    {"100 PL DU MARCHE", "QC", "MONTREAL", "H2X1Y4", "civic=[100] name=[DU MARCHE] type=[PL]",
     "", "YY??", "E", {}, "N"},
    {"100 AV DU PARC", "QC", "MONTREAL", "H2X1Y4", "civic=[100] name=[DU PARC] type=[AV]", "",
     "YY??", "F", {}, "N"},
    {"12BC MAIN ST", "ON", "KINGSTON", "K7L3N6", "civic=[12BC] name=[MAIN] type=[ST]", "",
     "Y?Y", "E", {}, "N"},
    {"UNIT 5", "ON", "KINGSTON", "K7L3N6", "desig=[] civic=[5]", "", "YY", "E", {}, "N"},
    {"123 XYZ ST QQ 5", "ON", "KINGSTON", "K7L3N6",
     "suite=[5] civic=[123] name=[XYZ] type=[ST]", "QQ", "YYYNY", "E", {16}, "N"},
    // Range roads and numbered roads.
    {"500 RGE RD 22", "AB", "EDMONTON", "T5J0N3", "civic=[500] name=[RANGE ROAD 22] type=[]",
     "", "Y?Y?", "E", {80}, "N"},
    {"810 NO 3 RD", "BC", "RICHMOND", "V6X2B2", "civic=[810] name=[NO. 3] type=[RD]", "",
     "YY?Y", "EB", {}, "N"},
    {"810 NO 3 RD", "BC", "VANCOUVER", "V6X2B2", "civic=[810] name=[3] type=[RD] dir=[NO]",
     "", "YY?Y", "EB", {}, "N"},
    // Text the parser leaves alone.
    {"1 2 3 4 5 6 7 8 9 10", "ON", "KINGSTON", "K7L3N6", "", "", "YYYYYYYYYY", "", {}, "N"},
    {"100 MAIN ST,, FLOOR", "ON", "KINGSTON", "K7L3N6", "civic=[100] name=[MAIN] type=[ST]",
     "FLOOR", "Y?YYN", "E", {}, "N"},
    // Text beyond 60 characters is parsed to its end.
    {"BUILDING ABCDEFGHIJKLMNOPQRSTUVWXYZ 1234 LONGSTREETNAME ST APT 5", "ON", "KINGSTON",
     "K7L3N6", "suite=[5] desig=[APT   ] civic=[1234] name=[LONGSTREETNAME] type=[ST]",
     "BUILDING ABCDEFGHIJKLMNOPQRSTUVWXYZ", "NNY?YYY", "EE", {}, "N"},
    {"123 MAIN ST,, APT 5", "ON", "KINGSTON", "K7L3N6",
     "suite=[5] desig=[APT   ] civic=[123] name=[MAIN] type=[ST]", "", "Y?YYYY", "EE", {},
     "N"},
};

TEST_F(SampleParse, Addresses) {
    for (const auto& c : cases) {
        // The postal code is not part of the trace, so the two rows for "100 MAIN TERRACE" print
        // the same line and are told apart by the values in the failure.
        SCOPED_TRACE(std::string(c.text) + " / " + c.province + " / " + c.municipality);
        fresh();
        // Must follow fresh(), which blanks these fields, and come before the parse, whose result
        // can depend on both.
        B().municipality.set(c.municipality);
        B().postal_code.lset(c.postal);
        parse(c.text, c.province);
        // Non-fatal checks throughout, so a failing row shows all its differences at once and the
        // remaining rows still run.
        EXPECT_EQ(changed(B()), c.fields);
        EXPECT_EQ(p().EXTRA_INFO.view(), c.extra);
        EXPECT_EQ(p().EXTRA_SEQUENCE.view(), c.sequence);
        EXPECT_EQ(p().Orig_language.view(), c.lang);
        EXPECT_EQ(errs(), c.errors);
        EXPECT_EQ(p().GD_FLAG.view(), c.gd_flag);
    }
}

// The per-address path makes no heap allocation, whatever the address.
TEST_F(SampleParse, NoHeapAllocation) {
    // Summed over all the rows and checked once at the end. A failure therefore gives the total
    // but not the address that caused it.
    unsigned long allocated = 0;
    for (const auto& c : cases) {
        fresh();
        B().postal_code.lset(c.postal);
        // Does by hand what has to be in place before the driver is called, so that nothing but
        // parse_st runs between the two counter readings.
        std::string t(c.text);
        t += " ^";
        p().ADDR_LINES_123.set(t);
        // The length includes the end mark: "GD" is stored as "GD ^" and gives 4.
        p().ADDR_LEN = static_cast<int>(t.size());
        // Read only after the string and the engine have been built, because both of those
        // allocate. Any work added between this line and the second reading would be charged to
        // the parser.
        const unsigned long before = alloc_counter::count();
        qarn::parse_st(*e, c.province);
        allocated += alloc_counter::count() - before;
    }
    EXPECT_EQ(allocated, 0u);
}

}  // namespace
