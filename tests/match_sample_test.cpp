// The address check end to end on the bundled sample data: valid addresses,
// corrections, refusals with their library codes, station addresses, the
// not-processable ZIP line, case and language of the output, the position of
// a running search, allocations per check and the statement's validity.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "alloc_counter.h"  // a check must allocate nothing
#include "ruvo.h"
#include "sample_library.h"

namespace {

using sample_library::geterr;

bool statement_valid() {
    return kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1) == 0;
}
void statement_reset() {
    kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
}

using MatchSample = sample_library::SampleLibrary;

// One address and what the caller gets back. Null expectations are not checked.
struct Case {
    const char* what;
    int flags;
    const char* line1;
    const char* last_line;
    int code;             // result and kovo_ruvo_geterr code
    const char* message;  // kovo_ruvo_geterr text
    const char* status;   // extension status letter
    const char* out_line1;
    const char* municipality;
    const char* province;
    const char* postal_code;
    const char* civic;
    const char* street_name;
    const char* street_type;
    const char* direction;
    const char* delivery;  // designator, "/", number
    const char* language;
    const char* lvr;
    const char* rural;
};

const Case kCases[] = {
    // Valid civic addresses.
    {"valid civic", 0, "151 PRINCESS ST", "KINGSTON ON K7L1A2", 0, "No error", "V",
     "151 Princess St", "Kingston", "ON", "K7L 1A2", "151", "Princess", "St", "", "/", "en", "N",
     "N"},
    {"capitals flag on small letters", KOVO_RUVO_MATCH_CAPITALS, "151 princess st",
     "kingston on k7l1a2", 0, "No error", "V", "151 PRINCESS ST", "KINGSTON", "ON", "K7L 1A2",
     "151", "PRINCESS", "ST", "", "/", "en", "N", "N"},
    {"mixed-case input, Quebec", 0, "150 rue Champlain", "Saint-Jean-sur-Richelieu QC J3B1C5", 0,
     "No error", "V", "150 Rue Champlain", "Saint-Jean-Sur-Richelieu", "QC", "J3B 1C5", "150",
     "Champlain", "Rue", "", "/", "fr", "N", "N"},
    {"old province abbreviation given back", 0, "151 PRINCESS ST", "KINGSTON ONT K7L1A2", 0,
     "No error", "V", "151 Princess St", "Kingston", "ONT", "K7L 1A2", "151", nullptr, nullptr,
     nullptr, nullptr, "en", "N", "N"},
    {"short name from the cross-reference kept", 0, "11 RUE FRECHETTE", "ST-JEAN QC J3B1G4", 0,
     "No error", "V", "11 Rue Frechette", "St-Jean", "QC", "J3B 1G4", "11", "Frechette", "Rue",
     "", "/", "fr", "N", "N"},
    // Corrections (result 0, state C).
    {"postal code written with its blank (80)", 0, "150 PRINCESS ST", "KINGSTON ON K7L 1A3", 0,
     "No error", "C", "150 Princess St", "Kingston", "ON", "K7L 1A3", "150", "Princess", "St", "",
     "/", "en", "N", "N"},
    {"same with the cosmetic rule: still corrected", KOVO_RUVO_MATCH_COSMETIC, "150 PRINCESS ST",
     "KINGSTON ON K7L 1A3", 0, "No error", "C", "150 Princess St", "Kingston", "ON", "K7L 1A3",
     "150", "Princess", "St", "", "/", "en", "N", "N"},
    {"corrected result keeps the old province abbreviation", 0, "150 RUE CHAMPLAIN",
     "SAINT-JEAN-SUR-RICHELIEU PQ J3B1C6", 0, "No error", "C", "150 Rue Champlain",
     "Saint-Jean-Sur-Richelieu", "PQ", "J3B 1C5", "150", "Champlain", "Rue", "", "/", "fr", "N",
     "N"},
    {"misspelt street (10, 81)", 0, "150 PRINSESS ST", "KINGSTON ON K7L1A3", 0, "No error", "C",
     "150 Princess St", "Kingston", "ON", "K7L 1A3", "150", "Princess", "St", "", "/", "en", "N",
     "N"},
    {"wrong street type (12)", 0, "150 PRINCESS AVE", "KINGSTON ON K7L1A3", 0, "No error", "C",
     "150 Princess St", "Kingston", "ON", "K7L 1A3", "150", "Princess", "St", "", "/", "en", "N",
     "N"},
    {"missing direction (15)", 0, "150 KING ST", "KINGSTON ON K7L1C7", 0, "No error", "C",
     "150 King St E", "Kingston", "ON", "K7L 1C7", "150", "King", "St", "E", "/", "en", "N", "N"},
    {"misspelt municipality (46, 81)", 0, "150 PRINCESS ST", "KINGSTN ON K7L1A3", 0, "No error",
     "C", "150 Princess St", "Kingston", "ON", "K7L 1A3", nullptr, nullptr, nullptr, nullptr,
     nullptr, "en", "N", "N"},
    {"municipality of another FSA through the cross-reference (46)", 0, "150 RUE CHAMPLAIN",
     "IBERVILLE QC J3B1C5", 0, "No error", "C", "150 Rue Champlain", "Saint-Jean-Sur-Richelieu",
     "QC", "J3B 1C5", "150", "Champlain", "Rue", "", "/", "fr", "N", "N"},
    {"postal code not in the data (50)", 0, "150 PRINCESS ST", "KINGSTON ON K7L9Z9", 0, "No error",
     "C", "150 Princess St", "Kingston", "ON", "K7L 1A3", "150", "Princess", "St", "", "/", "en",
     "N", "N"},
    {"accented street name (83)", KOVO_RUVO_MATCH_ACCENTS, "11 RUE FRECHETTE",
     "SAINT-JEAN-SUR-RICHELIEU QC J3B1G4", 0, "No error", "C", "11 Rue Fr\xe9" "chette",
     "Saint-Jean-Sur-Richelieu", "QC", "J3B 1G4", "11", "Fr\xe9" "chette", "Rue", "", "/", "fr",
     "N", "N"},
    {"accent key of U circumflex in mixed case (83)", KOVO_RUVO_MATCH_ACCENTS, "10 RUE DU MURIER",
     "SAINT-JEAN-SUR-RICHELIEU QC J2W1C1", 0, "No error", "C", "10 Rue Du M\xfbrier",
     "Saint-Jean-Sur-Richelieu", "QC", "J2W 1C1", "10", "Du M\xfbrier", "Rue", "", "/", "fr",
     "N", "N"},
    {"same in capitals", KOVO_RUVO_MATCH_ACCENTS | KOVO_RUVO_MATCH_CAPITALS, "10 RUE DU MURIER",
     "SAINT-JEAN-SUR-RICHELIEU QC J2W1C1", 0, "No error", "C", "10 RUE DU M\xdbRIER", nullptr,
     "QC", "J2W 1C1", "10", "DU M\xdbRIER", "RUE", "", "/", "fr", "N", "N"},
    {"same without accents", 0, "11 RUE FRECHETTE", "SAINT-JEAN-SUR-RICHELIEU QC J3B1G4", 0,
     "No error", "V", "11 Rue Frechette", "Saint-Jean-Sur-Richelieu", "QC", "J3B 1G4", "11",
     "Frechette", "Rue", "", "/", "fr", "N", "N"},
    {"English output of a French street (83)", KOVO_RUVO_MATCH_LANG_ENGLISH, "150 RUE CHAMPLAIN",
     "SAINT-JEAN-SUR-RICHELIEU QC J3B1C5", 0, "No error", "C", "150 Champlain St",
     "Saint-Jean-Sur-Richelieu", "QC", "J3B 1C5", "150", "Champlain", "St", "", "/", "en", "N",
     "N"},
    {"French output of an English street (83)", KOVO_RUVO_MATCH_LANG_FRENCH, "151 PRINCESS ST",
     "KINGSTON ON K7L1A2", 0, "No error", "C", "151 Rue Princess", "Kingston", "ON", "K7L 1A2",
     "151", "Princess", "Rue", "", "/", "fr", "N", "N"},
    {"suite in a building, moved after the street (90)", 0, "APT 105 1250 PRINCESS ST",
     "KINGSTON ON K7L1S0", 0, "No error", "C", "1250 Princess St Apt 105", "Kingston", "ON",
     "K7L 1S0", "1250", "Princess", "St", "", "/", "en", "N", "N"},
    {"same with the cosmetic rule: input returned", KOVO_RUVO_MATCH_COSMETIC,
     "APT 105 1250 PRINCESS ST", "KINGSTON ON K7L1S0", 0, "No error", "V",
     "APT 105 1250 PRINCESS ST", "KINGSTON", "ON", "K7L 1S0", "", "", "", "", "/", "en", "N", "N"},
    // Station addresses.
    {"PO box at a station", 0, "PO BOX 250 STN MAIN", "KINGSTON ON K7L4V1", 0, "No error", "V",
     "PO Box 250 Stn Main", "Kingston", "ON", "K7L 4V1", "", "", "", "", "PO Box/250", "en", "N",
     "N"},
    {"PO box, station added (43, 45)", 0, "PO BOX 250", "KINGSTON ON K7L4V1", 0, "No error", "C",
     "PO Box 250 Stn Main", "Kingston", "ON", "K7L 4V1", "", "", "", "", "PO Box/250", "en", "N",
     "N"},
    {"rural route at a rural code", 0, "RR 1", "HARROWSMITH ON K0H1V0", 0, "No error", "V", "RR 1",
     "Harrowsmith", "ON", "K0H 1V0", "", "", "", "", "RR/1", "en", "N", "Y"},
    {"general delivery of a large-volume receiver (43, 45)", 0, "GENERAL DELIVERY",
     "KINGSTON ON K7L4V0", 0, "No error", "C", "General Delivery Stn Main", "Kingston", "ON",
     "K7L 4V0", "", "", "", "", "GD/", "en", "Y", "N"},
    // Not valid: the input comes back, the components of the parameters (empty).
    {"no such street, no such code (1)", 0, "150 NOSUCH ST", "KINGSTON ON K7L9Z9", 1,
     "NO MATCH FOUND", "N", "150 NOSUCH ST", "KINGSTON", "ON", "K7L 9Z9", "", "", "", "", "/", "",
     "N", "N"},
    {"civic number out of range (6)", 0, "5000 PRINCESS ST", "KINGSTON ON K7L1A3", 1,
     "CIVIC NUMBER DIFFERS", "N", "5000 PRINCESS ST", "KINGSTON", "ON", "K7L 1A3", "", "", "",
     "", "/", "", "N", "N"},
    {"code of another block, two codes score alike (50, 6)", 0, "150 PRINCESS ST",
     "KINGSTON ON K7L1A5", 1, "CIVIC NUMBER DIFFERS", "N", "150 PRINCESS ST", "KINGSTON", "ON",
     "K7L 1A5", "", "", "", "", "/", "", "N", "N"},
    {"apartment excluded without its suite (18)", 0, "501 KING ST E", "KINGSTON ON K7L1S2", 1,
     "SUITE NUMBER DIFFERS", "N", "501 KING ST E", "KINGSTON", "ON", "K7L 1S2", "", "", "", "",
     "/", "", "N", "N"},
    {"US ZIP last line (99, not processable)", 0, "123 MAIN ST", "BUFFALO NY 14201", 12,
     "CANNOT PROCESS ADDRESS", "N", "123 MAIN ST", "BUFFALO", "NY", "14201", "", "", "", "", "/",
     "", "N", "N"},
    {"US ZIP+4 last line (99)", 0, "123 MAIN ST", "BUFFALO NY 14201-1234", 12,
     "CANNOT PROCESS ADDRESS", "N", "123 MAIN ST", "BUFFALO", "NY", "14201-1234", "", "", "", "",
     "/", "", "N", "N"},
};

void expect_field(const char* want, const char* got, const char* name) {
    if (want) {
        EXPECT_STREQ(got, want) << name;
    }
}

TEST_F(MatchSample, AddressTable) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        kovo_ruvo_addr addr;
        kovo_ruvo_detail_ext x;
        std::memset(&addr, 'Z', sizeof addr);
        std::memset(&x, 'Z', sizeof x);
        int code = -9;
        EXPECT_EQ(kovo_ruvo_match3(k.flags, k.line1, "", k.last_line, &addr, &x), k.code);
        EXPECT_EQ(geterr(&code), k.message);
        EXPECT_EQ(code, k.code);
        expect_field(k.status, x.status, "status");
        expect_field(k.out_line1, addr.address_line_1, "line 1");
        EXPECT_STREQ(addr.address_line_2, "");
        expect_field(k.municipality, addr.municipality, "municipality");
        expect_field(k.province, addr.province, "province");
        expect_field(k.postal_code, addr.postal_code, "postal code");
        expect_field(k.civic, x.detail.civic_number, "civic number");
        expect_field(k.street_name, x.detail.street_name, "street name");
        expect_field(k.street_type, x.detail.street_type, "street type");
        expect_field(k.direction, x.detail.street_direction, "direction");
        if (k.delivery) {
            std::string d = std::string(x.detail.delivery_designator) + "/" +
                            x.detail.delivery_number;
            EXPECT_EQ(d, k.delivery);
        }
        expect_field(k.language, x.language, "language");
        expect_field(k.lvr, x.lvr, "lvr");
        expect_field(k.rural, x.rural, "rural");

        // match2 fills the same address and component block.
        kovo_ruvo_addr addr2;
        kovo_ruvo_detail d2;
        EXPECT_EQ(kovo_ruvo_match2(k.flags, k.line1, "", k.last_line, &addr2, &d2), k.code);
        EXPECT_STREQ(addr2.address_line_1, addr.address_line_1);
        EXPECT_STREQ(addr2.municipality, addr.municipality);
        EXPECT_STREQ(d2.street_name, x.detail.street_name);
        EXPECT_STREQ(d2.delivery_number, x.detail.delivery_number);
    }
}

TEST_F(MatchSample, ExtensionTexts) {
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext x;
    // French order puts the type first; English the name first.
    ASSERT_EQ(kovo_ruvo_match3(0, "150 RUE CHAMPLAIN", "", "SAINT-JEAN-SUR-RICHELIEU QC J3B1C5",
                               &addr, &x),
              0);
    EXPECT_STREQ(x.street_line, "Rue Champlain");
    EXPECT_STREQ(x.civic_text, "150");
    ASSERT_EQ(kovo_ruvo_match3(0, "150 KING ST", "", "KINGSTON ON K7L1C7", &addr, &x), 0);
    EXPECT_STREQ(x.street_line, "King St E");
    EXPECT_STREQ(x.extra_information, "");
}

// A search keeps no position of its own: a check between a first and a next
// call moves the store's current record, and the next call reads on from there.
TEST_F(MatchSample, SearchNextAfterACheckContinuesAtTheStoresRecord) {
    kovo_ruvo_search_rec rec;
    ASSERT_EQ(kovo_ruvo_addrsearch(0, "K0H1V0", KOVO_RUVO_SEARCH_FIRST, &rec), 0);
    ASSERT_EQ(kovo_ruvo_addrsearch(0, "K0H1V0", KOVO_RUVO_SEARCH_NEXT, &rec), 0)
        << "the code has several records";

    ASSERT_EQ(kovo_ruvo_addrsearch(0, "K0H1V0", KOVO_RUVO_SEARCH_FIRST, &rec), 0);
    // The check ends on the one record of K7L1A2; the record after it in
    // postal-code order is of another code, so the search has ended.
    ASSERT_EQ(kovo_ruvo_match2(0, "151 PRINCESS ST", "", "KINGSTON ON K7L1A2", nullptr, nullptr),
              0);
    EXPECT_EQ(kovo_ruvo_addrsearch(0, "K0H1V0", KOVO_RUVO_SEARCH_NEXT, &rec), KOVO_RUVO_SEARCH_END);
}

TEST_F(MatchSample, NoHeapAllocationPerCheck) {
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext x;
    for (const Case& k : kCases) kovo_ruvo_match3(k.flags, k.line1, "", k.last_line, &addr, &x);
    const std::size_t before = alloc_counter::count();
    int wrong = 0;  // counted, not asserted, inside the measured loop
    for (int round = 0; round < 12; ++round) {
        for (const Case& k : kCases) {
            if (kovo_ruvo_match2(k.flags, k.line1, "", k.last_line, &addr, &x.detail) != k.code) ++wrong;
        }
    }
    EXPECT_EQ(alloc_counter::count() - before, 0u);
    EXPECT_EQ(wrong, 0) << "a repeated check gave another result than its case";
}

TEST_F(MatchSample, StatementValidityAfterChecks) {
    // Valid from the initialisation; checks with the statement's settings keep it.
    EXPECT_TRUE(statement_valid());
    for (const Case& k : kCases) {
        kovo_ruvo_match2(KOVO_RUVO_MATCH_COSMETIC, k.line1, "", k.last_line, nullptr, nullptr);
        kovo_ruvo_match2(KOVO_RUVO_MATCH_COSMETIC | KOVO_RUVO_MATCH_CAPITALS, k.line1, "",
                         k.last_line, nullptr, nullptr);
    }
    EXPECT_TRUE(statement_valid());
    // A refused language leaves it alone; accents or another language end it.
    EXPECT_EQ(kovo_ruvo_match2(3, "151 PRINCESS ST", "", "KINGSTON ON K7L1A2", nullptr, nullptr),
              -1);
    EXPECT_TRUE(statement_valid());
    kovo_ruvo_match2(KOVO_RUVO_MATCH_COSMETIC | KOVO_RUVO_MATCH_ACCENTS, "151 PRINCESS ST", "",
                     "KINGSTON ON K7L1A2", nullptr, nullptr);
    EXPECT_FALSE(statement_valid());
    // Later checks with the right settings do not make it valid again; a reset does.
    kovo_ruvo_match2(KOVO_RUVO_MATCH_COSMETIC, "151 PRINCESS ST", "", "KINGSTON ON K7L1A2",
                     nullptr, nullptr);
    EXPECT_FALSE(statement_valid());
    statement_reset();
    EXPECT_TRUE(statement_valid());
    kovo_ruvo_match("151 PRINCESS ST", "", "KINGSTON ON K7L1A2", nullptr, nullptr);
    EXPECT_FALSE(statement_valid());
    statement_reset();
    kovo_ruvo_match2(KOVO_RUVO_MATCH_COSMETIC | KOVO_RUVO_MATCH_LANG_FRENCH, "151 PRINCESS ST", "",
                     "KINGSTON ON K7L1A2", nullptr, nullptr);
    EXPECT_FALSE(statement_valid());
}

}  // namespace
