// Address forms as the postal guidelines and the French style guides print
// them, and as people type them, checked end to end on a small data
// directory whose invented records make every address deliverable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc_counter.h"  // the checks below must allocate nothing
#include "match_case.h"
#include "ruvo.h"
#include "store_fixture.h"

namespace {

using fixture::record;

std::string num(long v, std::size_t width) {
    std::string s = std::to_string(v);
    return std::string(width - s.size(), '0') + s;
}

// A civic block: both numbers with the number code (1 odd, 2 even), no suites.
std::string civic(const char* prov, const char* muni, const char* code, const char* name,
                  const char* type, const char* dir, char parity, long begin, long end) {
    const std::string b = num(begin, 6), en = num(end, 6);
    return record(160, {{0, "11"}, {2, prov}, {4, muni}, {34, name}, {64, type}, {70, dir},
                        {72, std::string(1, parity)}, {73, en}, {90, b}, {115, muni},
                        {145, code}});
}

// PO boxes low..high at a delivery installation.
std::string boxes(const char* prov, const char* muni, const char* code, const char* type,
                  const char* qualifier, long low, long high) {
    return record(160, {{0, "32"}, {2, prov}, {4, muni}, {34, muni}, {64, type}, {69, qualifier},
                        {84, num(high, 5)}, {110, num(low, 5)}, {115, muni}, {145, code}});
}

const std::vector<std::string> kPostal = {
    civic("QC", "MONTREAL", "H3H1G4", "SHERBROOKE", "RUE", "O", '2', 2000, 2098),
    civic("QC", "MONTREAL", "H3B1P5", "RENE-LEVESQUE", "BOUL", "O", '1', 601, 699),
    civic("QC", "MONTREAL", "H3Z2Y7", "MAIN", "ST", "NW", '1', 101, 199),
    civic("QC", "GATINEAU", "J8X3X7", "LAURIER", "RUE", "", '1', 1, 99),
    civic("NB", "MONCTON", "E1C1H1", "MAIN", "ST", "", '2', 2, 998),
    civic("ON", "MISSISSAUGA", "L4W5G1", "DIXIE", "RD", "", '2', 5000, 5198),
    civic("BC", "PORT COQUITLAM", "V3B8B2", "SHAUGHNESSY", "ST", "", '2', 2500, 2598),
    civic("ON", "OTTAWA", "K2P1L4", "LONGSTREETNAMEWITHTHIRTYLETTER", "BLVD", "", '2', 100000,
          199998),
    civic("ON", "OTTAWA", "K2P1L5", "LONGSTREETNAMEWITHTWENTYNINEL", "BLVD", "", '2', 100000,
          199998),
    boxes("QC", "QUEBEC", "G1K9K1", "SUCC", "CENTRE-VILLE", 1, 999),
};

std::string tables() {
    return fixture::read_all(std::string(RUVO_SOURCE_DIR) + "/data/postal/vqtabl.seq");
}

class MatchForms : public ::testing::Test {
protected:
    static inline fixture::BuiltDir* dir = nullptr;
    static void SetUpTestSuite() {
        dir = new fixture::BuiltDir({.postal = fixture::lines(kPostal), .tables = tables()});
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(dir->error, "");
        kovo_ruvo_clean();
        ASSERT_EQ(kovo_ruvo_init(dir->out.path.c_str()), 0);
    }
    void TearDown() override { kovo_ruvo_clean(); }
};

// Rows name what, flags, the three lines, state, line 1, municipality,
// province, postal code, unit number and extra information, in that order.
using match_case::Case;

constexpr int EN = KOVO_RUVO_MATCH_LANG_ENGLISH;
constexpr int FR = KOVO_RUVO_MATCH_LANG_FRENCH;

const Case kCases[] = {
    // Province in parentheses, as the French guides write it.
    {"province in parentheses", 0, "2000 RUE SHERBROOKE O", "", "MONTR\xc9" "AL (QU\xc9" "BEC) H3H 1G4",
     "C", "2000 Rue Sherbrooke O", "Montreal", "QC", "H3H 1G4", "", ""},
    {"the same with the province's code", 0, "2000 RUE SHERBROOKE O", "", "MONTREAL QC H3H 1G4",
     "C", "2000 Rue Sherbrooke O", "Montreal", "QC", "H3H 1G4", "", ""},
    {"hyphenated province in parentheses", 0, "100 MAIN ST", "",
     "Moncton (Nouveau-Brunswick) E1C 1H1", "C", "100 Main St", "Moncton", "NB", "E1C 1H1", "", ""},
    {"province in parentheses without a code", 0, "25 RUE LAURIER", "", "Gatineau (Qu\xe9" "bec)",
     "C", "25 Rue Laurier", "Gatineau", "QC", "J8X 3X7", "", ""},
    // A country after the postal code.
    {"CANADA after the code", 0, "5100 DIXIE RD", "", "MISSISSAUGA ON L4W 5G1 CANADA", "C",
     "5100 Dixie Rd", "Mississauga", "ON", "L4W 5G1", "", ""},
    {"CA after the code and a comma", 0, "2580 SHAUGHNESSY ST", "", "PORT COQUITLAM BC V3B 8B2, CA",
     "C", "2580 Shaughnessy St", "Port Coquitlam", "BC", "V3B 8B2", "", ""},
    // Box and station written with dots and a comma.
    {"box with dots and a comma", 0, "C. P. 240, succ. Centre-ville", "", "Qu\xe9" "bec QC G1K 9K1",
     "C", "CP 240 Succ Centre-Ville", "Quebec", "QC", "G1K 9K1", "", ""},
    // An English street type keeps the English direction.
    {"English type and direction on a French record", EN, "2000 SHERBROOKE ST W", "",
     "MONTREAL QC H3H1G4", "V", "2000 Sherbrooke St W", "Montreal", "QC", "H3H 1G4", "", ""},
    {"French output switches type and direction together", FR, "2000 SHERBROOKE ST W", "",
     "MONTREAL QC H3H1G4", "C", "2000 Rue Sherbrooke O", "Montreal", "QC", "H3H 1G4", "", ""},
    {"English type and direction, record's language", 0, "2000 SHERBROOKE ST W", "",
     "MONTREAL QC H3H1G4", "V", "2000 Sherbrooke St W", "Montreal", "QC", "H3H 1G4", "", ""},
    // In the record's language the French order puts the type first (90).
    {"hyphenated name, record's language", 0, "615 RENE-LEVESQUE BLVD W", "", "MONTREAL QC H3B1P5",
     "C", "615 Blvd Rene-Levesque W", "Montreal", "QC", "H3B 1P5", "", ""},
    // BLVD is English although its row serves both languages: English output
    // keeps it and W, French output switches both.
    {"hyphenated name, English output", EN, "615 RENE-LEVESQUE BLVD W", "", "MONTREAL QC H3B1P5",
     "V", "615 Rene-Levesque Blvd W", "Montreal", "QC", "H3B 1P5", "", ""},
    {"hyphenated name, French output", FR, "615 RENE-LEVESQUE BLVD W", "", "MONTREAL QC H3B1P5",
     "C", "615 Boul Rene-Levesque O", "Montreal", "QC", "H3B 1P5", "", ""},
    {"French type and direction, English output", EN, "615 BOUL RENE-LEVESQUE O", "",
     "MONTREAL QC H3B1P5", "C", "615 Rene-Levesque Blvd W", "Montreal", "QC", "H3B 1P5", "", ""},
    // A direction filled in from the record (15) or put for a wrong one (14) is
    // written in the language of the type kept beside it.
    {"no direction beside BLVD, record's language", 0, "615 RENE-LEVESQUE BLVD", "",
     "MONTREAL QC H3B1P5", "C", "615 Blvd Rene-Levesque W", "Montreal", "QC", "H3B 1P5", "", ""},
    {"no direction beside BLVD, English output", EN, "615 RENE-LEVESQUE BLVD", "",
     "MONTREAL QC H3B1P5", "C", "615 Rene-Levesque Blvd W", "Montreal", "QC", "H3B 1P5", "", ""},
    {"no direction beside BLVD, French output", FR, "615 RENE-LEVESQUE BLVD", "",
     "MONTREAL QC H3B1P5", "C", "615 Boul Rene-Levesque O", "Montreal", "QC", "H3B 1P5", "", ""},
    {"no direction beside ST, record's language", 0, "2000 SHERBROOKE ST", "",
     "MONTREAL QC H3H1G4", "C", "2000 Sherbrooke St W", "Montreal", "QC", "H3H 1G4", "", ""},
    {"no direction beside ST, English output", EN, "2000 SHERBROOKE ST", "", "MONTREAL QC H3H1G4",
     "C", "2000 Sherbrooke St W", "Montreal", "QC", "H3H 1G4", "", ""},
    {"no direction beside ST, French output", FR, "2000 SHERBROOKE ST", "", "MONTREAL QC H3H1G4",
     "C", "2000 Rue Sherbrooke O", "Montreal", "QC", "H3H 1G4", "", ""},
    {"wrong direction beside BLVD, English output", EN, "615 RENE-LEVESQUE BLVD E", "",
     "MONTREAL QC H3B1P5", "C", "615 Rene-Levesque Blvd W", "Montreal", "QC", "H3B 1P5", "", ""},
    {"wrong direction beside BLVD, French output", FR, "615 RENE-LEVESQUE BLVD E", "",
     "MONTREAL QC H3B1P5", "C", "615 Boul Rene-Levesque O", "Montreal", "QC", "H3B 1P5", "", ""},
    {"wrong direction beside ST, record's language", 0, "2000 SHERBROOKE ST NW", "",
     "MONTREAL QC H3H1G4", "C", "2000 Sherbrooke St W", "Montreal", "QC", "H3H 1G4", "", ""},
    {"no direction beside RUE on an English record", 0, "151 MAIN RUE", "", "MONTREAL QC H3Z2Y7",
     "C", "151 Rue Main NO", "Montreal", "QC", "H3Z 2Y7", "", ""},
    // Beside the record's own type, or none, the record's direction.
    {"no direction beside the record's type", EN, "615 BOUL RENE-LEVESQUE", "",
     "MONTREAL QC H3B1P5", "C", "615 Rene-Levesque Blvd W", "Montreal", "QC", "H3B 1P5", "", ""},
    {"no type and no direction", 0, "2000 SHERBROOKE", "", "MONTREAL QC H3H1G4", "C",
     "2000 Rue Sherbrooke O", "Montreal", "QC", "H3H 1G4", "", ""},
    // Kept: a corrected result keeps the old province abbreviation.
    {"old province abbreviation", 0, "2000 RUE SHERBROOKE OUEST", "", "MONTREAL PQ H3H1G4", "C",
     "2000 Rue Sherbrooke O", "Montreal", "PQ", "H3H 1G4", "", ""},
    // Care-of and attention lines.
    // Extra information makes the result corrected (86).
    {"care-of line above the civic line", 0, "C/O JOHN JONES", "123 MAIN ST NW",
     "MONTREAL QC H3Z2Y7", "C", "123 Main St NW", "Montreal", "QC", "H3Z 2Y7", "",
     "C/o John Jones"},
    {"care-of words before the civic number", 0, "C/O JOHN JONES 123 MAIN ST NW", "",
     "MONTREAL QC H3Z2Y7", "C", "123 Main St NW", "Montreal", "QC", "H3Z 2Y7", "",
     "C/o John Jones"},
    {"attention line above a unit and a fraction", 0, "ATTN JOHN JONES", "10-123 1/2 MAIN ST NW",
     "MONTREAL QC H3Z 2Y7", "C", "10-123 1/2 Main St NW", "Montreal", "QC", "H3Z 2Y7", "10",
     "Attn John Jones"},
    {"attention line below the civic line", 0, "10-123 1/2 MAIN ST NW", "ATTN JOHN JONES",
     "MONTREAL QC H3Z 2Y7", "C", "10-123 1/2 Main St NW", "Montreal", "QC", "H3Z 2Y7", "10",
     "Attn John Jones"},
    // Street names that fill the name field.
    {"street name of 30 characters", 0, "123456 LONGSTREETNAMEWITHTHIRTYLETTER BLVD", "",
     "OTTAWA ON K2P1L4", "V", "123456 Longstreetnamewiththirtyletter Blvd", "Ottawa", "ON",
     "K2P 1L4", "", ""},
    {"street name of 29 characters", 0, "123456 LONGSTREETNAMEWITHTWENTYNINEL BLVD", "",
     "OTTAWA ON K2P1L5", "V", "123456 Longstreetnamewithtwentyninel Blvd", "Ottawa", "ON",
     "K2P 1L5", "", ""},
};

TEST_F(MatchForms, AddressTable) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        // Every row is deliverable: valid or corrected.
        EXPECT_EQ(match_case::check(k).result, 0);
    }
}

// The splitter's new forms and the parser's take nothing from the heap.
TEST_F(MatchForms, NoHeapAllocation) {
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext x;
    for (const Case& k : kCases) kovo_ruvo_match3(k.flags, k.line1, k.line2, k.last_line, &addr, &x);
    const std::size_t before = alloc_counter::count();
    for (int round = 0; round < 4; ++round)
        for (const Case& k : kCases) kovo_ruvo_match3(k.flags, k.line1, k.line2, k.last_line, &addr, &x);
    EXPECT_EQ(alloc_counter::count() - before, 0u);
}

}  // namespace
