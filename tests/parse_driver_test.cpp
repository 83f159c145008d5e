// The parse driver end to end over hand-filled tables.
#include "parse_fixture.h"

namespace {

using parse_test::add_row;
using parse_test::ParserTest;
using Errs = std::vector<int>;

// Every test here needs all five tables filled, because parse_st runs the direction, installation,
// delivery, suite and street steps over the same words and one step's claim changes what is left
// for the next.
class Driver : public ParserTest {
protected:
    // Call this only after SetUp has blanked the tables. Rows go in by table order, so further
    // rows, such as the one ProvinceAndMunicipality adds, land behind these.
    void fill_all() {
        fill_direct();
        fill_install();
        fill_delivery();
        auto& su = e->tables.VQSUITE;
        add_row(su, "#", 'B', "#");
        add_row(su, "APT", 'E', "APT");
        add_row(su, "SUITE", 'E', "SUITE");
        add_row(su, "UNIT", 'E', "Unit");
        add_row(su, "UNITE", 'F', "Unit");
        add_row(su, "APP", 'F', "APP");
        add_row(su, "APARTMENT", 'E', "APT");
        auto& st = e->tables.VQSTREET;
        add_row(st, "STREET", 'E', "ST");
        add_row(st, "ROAD", 'E', "RD");
        add_row(st, "AVENUE", 'B', "AVE");
        add_row(st, "RUE", 'F', "RUE");
        add_row(st, "TERRACE", 'E', "TERR");
    }
};

// Each row states the full result for one address, including the fields that must stay untouched,
// so a step that claims a word too many shows up as a wrong blank.
TEST_F(Driver, Cases) {
    struct Case {
        const char* text;
        const char* civic;
        // An address without a suite leaves this as the empty string, not one blank, since
        // blank_before starts suite_number differently from its neighbours.
        const char* suite;
        const char* designator;
        const char* name;
        const char* type;
        const char* dir;
        const char* box_type;
        const char* box_number;
        const char* inst_type;
        const char* qualifier;
        const char* service;
        const char* route;
        const char* extra;
        // One mark per word, counted after splitting. In "100 MAIN ST APT 5" the street name word
        // gives the ? in Y?YYY; N marks words moved to the extra text, as in NNY?Y for "3RD FLOOR
        // 100 MAIN ST".
        const char* sequence;
        // Letters pile up as steps recognise words: ST and APT together give EE, while "12-345
        // MAIN ST" has only ST and gives E.
        const char* lang;
        Errs errors;
    };
    // An unset route number reads as six blanks, because blank_before pads that field instead of
    // storing a single blank.
    const char* R0 = "      ";
    // The hyphen in "12-345 MAIN ST" splits the first word in two, so the sequence YY?Y has four
    // marks; 12 becomes the suite, 345 the civic number and HYPHEN the designator. The double
    // comma in "123 MAIN ST,, APT 5" keeps an empty word, which gives six marks.
    const Case cases[] = {
        {"100 MAIN ST APT 5", "100", "5", "APT   ", "MAIN", "ST", " ", " ", " ", " ", " ", " ", R0,
         "", "Y?YYY", "EE", {}},
        {"123 MAIN STREET W", "123", "", " ", "MAIN", "ST", "W ", " ", " ", " ", " ", " ", R0,
         "", "Y?YY", "EE", {92}},
        {"12-345 MAIN ST", "345", "12", "HYPHEN", "MAIN", "ST", " ", " ", " ", " ", " ", " ", R0,
         "", "YY?Y", "E", {}},
        {"123 MAIN ST RR 2", "123", "", " ", "MAIN", "ST", " ", " ", " ", " ", " ", "RR", "2",
         "", "Y?YYY", "EE", {}},
        // STATION is an installation row here, so the installation step takes it.
        {"PO BOX 12 STATION A", " ", "", " ", " ", " ", " ", "PO Box", "12", "STN   ", "A", " ",
         R0, "", "YYYYY", "E", {92}},
        {"3RD FLOOR 100 MAIN ST", "100", "", " ", "MAIN", "ST", " ", " ", " ", " ", " ", " ", R0,
         "3RD FLOOR", "NNY?Y", "E", {}},
        {"123 MAIN ST,, APT 5", "123", "5", "APT   ", "MAIN", "ST", " ", " ", " ", " ", " ", " ",
         R0, "", "Y?YYYY", "EE", {}},
        {"12B MAIN ST", "12", "", " ", "MAIN", "ST", " ", " ", " ", " ", " ", " ", R0, "", "Y?Y",
         "E", {}},
        {"1 2 3 4 5 6 7 8 9 10", " ", "", " ", " ", " ", " ", " ", " ", " ", " ", " ", R0, "",
         "YYYYYYYYYY", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new engine per row keeps words, flags and errors of one address out of the next. The
        // test framework ran SetUp only on the first engine, so it has to be called again by hand,
        // before the tables are filled.
        e = std::make_unique<qarn::Engine>();
        e->err.count = 0;
        SetUp();
        fill_all();
        parse(c.text);
        const auto& b = B();
        EXPECT_EQ(b.civic_number.view(), c.civic);
        EXPECT_EQ(b.suite_number.view(), c.suite);
        EXPECT_EQ(b.suite_designator.view(), c.designator);
        EXPECT_EQ(b.street_name.view(), c.name);
        EXPECT_EQ(b.street_type.view(), c.type);
        EXPECT_EQ(b.street_direction.view(), c.dir);
        EXPECT_EQ(b.box_type.view(), c.box_type);
        EXPECT_EQ(b.box_number.view(), c.box_number);
        EXPECT_EQ(b.installation_type.view(), c.inst_type);
        EXPECT_EQ(b.installation_qualifier.view(), c.qualifier);
        EXPECT_EQ(b.service_type.view(), c.service);
        EXPECT_EQ(b.route_number.view(), c.route);
        EXPECT_EQ(p().EXTRA_INFO.view(), c.extra);
        EXPECT_EQ(p().EXTRA_SEQUENCE.view(), c.sequence);
        EXPECT_EQ(p().Orig_language.view(), c.lang);
        // The whole list is compared, so an additional error or a different order fails the row.
        EXPECT_EQ(errs(), c.errors);
    }
}

// Rows whose result hangs on the province or municipality text.
TEST_F(Driver, ProvinceAndMunicipality) {
    struct Case {
        const char* text;
        const char* province;
        const char* municipality;
        const char* civic;
        const char* name;
        const char* type;
        const char* dir;
        const char* lang;
        Errs errors;
    };
    // The two "810 NO 3 RD" rows show that the municipality must match as a whole: RICHMOND makes
    // NO part of the name "NO. 3", while RICHMOND HILL, which merely starts the same way, leaves
    // NO as the direction and 3 as the name.
    const Case cases[] = {
        {"810 NO 3 RD", "BC", "RICHMOND", "810", "NO. 3", "RD", " ", "EB", {}},
        {"810 NO 3 RD", "BC", "RICHMOND HILL", "810", "3", "RD", "NO", "EB", {}},
        // Only a bilingual AVENUE row: Quebec holds it back and, with no row
        // taken for any word, ends with the French form.
        {"100 AVENUE DES PINS", "QC", "MONTREAL", "100", "DES PINS", "AV", " ", "F", {92}},
        {"100 AVENUE DES PINS", "ON", "OTTAWA", "100", "DES PINS", "AVE", " ", "E", {92}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.province + " / " + c.municipality);
        e = std::make_unique<qarn::Engine>();
        e->err.count = 0;
        SetUp();
        fill_all();
        // Without this row no entry in the direction table has NO as its abbreviation.
        add_row(e->tables.VQDIRECT, "NORD-OUEST", 'F', "NO");
        // This has to follow SetUp, which blanks the municipality, and precede parse, which
        // depends on it.
        B().municipality.set(c.municipality);
        parse(c.text, c.province);
        EXPECT_EQ(B().civic_number.view(), c.civic);
        EXPECT_EQ(B().street_name.view(), c.name);
        EXPECT_EQ(B().street_type.view(), c.type);
        EXPECT_EQ(B().street_direction.view(), c.dir);
        EXPECT_EQ(p().Orig_language.view(), c.lang);
        EXPECT_EQ(errs(), c.errors);
    }
}

// General delivery written out so that no delivery-mode row knows it, beside
// an installation: the real name comparison recognises it.
TEST_F(Driver, GeneralDeliveryWrittenOut) {
    struct Case {
        const char* text;
        const char* gd;
        const char* gd_flag;
        const char* area;
        Errs errors;
    };
    // GENRAL and RESTANT match no table row exactly, yet are accepted with error 36. GRAND DUKE
    // also starts with G and D but is refused: the flag keeps its start value N and the words go
    // to the installation area, padded with blanks.
    const Case cases[] = {
        {"GENRAL DELIVRY STN A", "GD", "G", " ", {36}},
        {"POSTES RESTANT STN A", "PR", "P", " ", {36}},
        {"GRAND DUKE STN A", " ", "N", "GRAND DUKE                    ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        e = std::make_unique<qarn::Engine>();
        e->err.count = 0;
        SetUp();
        fill_all();
        parse(c.text);
        EXPECT_EQ(B().general_delivery.view(), c.gd);
        EXPECT_EQ(p().GD_FLAG.view(), c.gd_flag);
        EXPECT_EQ(B().installation_type.view(), "STN   ");
        EXPECT_EQ(B().installation_qualifier.view(), "A");
        EXPECT_EQ(B().installation_area.view(), c.area);
        // All four words are accounted for in each row, whether they ended up as general delivery
        // or as area text.
        EXPECT_EQ(p().EXTRA_SEQUENCE.view(), "YYYY");
        EXPECT_EQ(errs(), c.errors);
    }
}

}  // namespace
