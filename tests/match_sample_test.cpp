// The address check end to end on the bundled sample data: valid addresses,
// corrections, refusals with their library codes, station addresses, the
// not-processable ZIP line, case and language of the output, the position of
// a running search, allocations per check and the statement's validity.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "alloc_counter.h"  // a check must allocate nothing
#include "match_case.h"
#include "ruvo.h"
#include "sample_library.h"

namespace {

// Reads the state from the return value alone: all seven pointers are null, and with 1 as the last
// argument a result of 0 counts as valid and anything else as not valid. The validity test calls
// this several times without a reset in between, so it relies on asking not to change the state.
bool statement_valid() {
    return kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1) == 0;
}
// The same call with 0 as the last argument makes the statement valid again. The return value is
// dropped, so a reset that did not work shows only when statement_valid() is called afterwards.
void statement_reset() {
    kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
}

using MatchSample = sample_library::SampleLibrary;

using match_case::Case;

const Case kCases[] = {
    // Valid civic addresses.
    {.what = "valid civic", .line1 = "151 PRINCESS ST", .last_line = "KINGSTON ON K7L1A2",
     .status = "V", .out_line1 = "151 Princess St", .municipality = "Kingston", .province = "ON",
     .postal_code = "K7L 1A2", .code = 0, .message = "No error", .civic_number = "151",
     .street_name = "Princess", .street_type = "St", .direction = "", .delivery = "/",
     .language = "en", .lvr = "N", .rural = "N"},
    {.what = "capitals flag on small letters", .flags = KOVO_RUVO_MATCH_CAPITALS,
     .line1 = "151 princess st", .last_line = "kingston on k7l1a2", .status = "V",
     .out_line1 = "151 PRINCESS ST", .municipality = "KINGSTON", .province = "ON",
     .postal_code = "K7L 1A2", .code = 0, .message = "No error", .civic_number = "151",
     .street_name = "PRINCESS", .street_type = "ST", .direction = "", .delivery = "/",
     .language = "en", .lvr = "N", .rural = "N"},
    {.what = "mixed-case input, Quebec", .line1 = "150 rue Champlain",
     .last_line = "Saint-Jean-sur-Richelieu QC J3B1C5", .status = "V",
     .out_line1 = "150 Rue Champlain", .municipality = "Saint-Jean-Sur-Richelieu", .province = "QC",
     .postal_code = "J3B 1C5", .code = 0, .message = "No error", .civic_number = "150",
     .street_name = "Champlain", .street_type = "Rue", .direction = "", .delivery = "/",
     .language = "fr", .lvr = "N", .rural = "N"},
    {.what = "old province abbreviation given back", .line1 = "151 PRINCESS ST",
     .last_line = "KINGSTON ONT K7L1A2", .status = "V", .out_line1 = "151 Princess St",
     .municipality = "Kingston", .province = "ONT", .postal_code = "K7L 1A2", .code = 0,
     .message = "No error", .civic_number = "151", .language = "en", .lvr = "N", .rural = "N"},
    {.what = "short name from the cross-reference kept", .line1 = "11 RUE FRECHETTE",
     .last_line = "ST-JEAN QC J3B1G4", .status = "V", .out_line1 = "11 Rue Frechette",
     .municipality = "St-Jean", .province = "QC", .postal_code = "J3B 1G4", .code = 0,
     .message = "No error", .civic_number = "11", .street_name = "Frechette", .street_type = "Rue",
     .direction = "", .delivery = "/", .language = "fr", .lvr = "N", .rural = "N"},
    // Corrections (result 0, state C).
    {.what = "postal code written with its blank (80)", .line1 = "150 PRINCESS ST",
     .last_line = "KINGSTON ON K7L 1A3", .status = "C", .out_line1 = "150 Princess St",
     .municipality = "Kingston", .province = "ON", .postal_code = "K7L 1A3", .code = 0,
     .message = "No error", .civic_number = "150", .street_name = "Princess", .street_type = "St",
     .direction = "", .delivery = "/", .language = "en", .lvr = "N", .rural = "N"},
    {.what = "same with the cosmetic rule: still corrected", .flags = KOVO_RUVO_MATCH_COSMETIC,
     .line1 = "150 PRINCESS ST", .last_line = "KINGSTON ON K7L 1A3", .status = "C",
     .out_line1 = "150 Princess St", .municipality = "Kingston", .province = "ON",
     .postal_code = "K7L 1A3", .code = 0, .message = "No error", .civic_number = "150",
     .street_name = "Princess", .street_type = "St", .direction = "", .delivery = "/",
     .language = "en", .lvr = "N", .rural = "N"},
    {.what = "corrected result keeps the old province abbreviation", .line1 = "150 RUE CHAMPLAIN",
     .last_line = "SAINT-JEAN-SUR-RICHELIEU PQ J3B1C6", .status = "C",
     .out_line1 = "150 Rue Champlain", .municipality = "Saint-Jean-Sur-Richelieu", .province = "PQ",
     .postal_code = "J3B 1C5", .code = 0, .message = "No error", .civic_number = "150",
     .street_name = "Champlain", .street_type = "Rue", .direction = "", .delivery = "/",
     .language = "fr", .lvr = "N", .rural = "N"},
    {.what = "misspelt street (10, 81)", .line1 = "150 PRINSESS ST",
     .last_line = "KINGSTON ON K7L1A3", .status = "C", .out_line1 = "150 Princess St",
     .municipality = "Kingston", .province = "ON", .postal_code = "K7L 1A3", .code = 0,
     .message = "No error", .civic_number = "150", .street_name = "Princess", .street_type = "St",
     .direction = "", .delivery = "/", .language = "en", .lvr = "N", .rural = "N"},
    {.what = "wrong street type (12)", .line1 = "150 PRINCESS AVE",
     .last_line = "KINGSTON ON K7L1A3", .status = "C", .out_line1 = "150 Princess St",
     .municipality = "Kingston", .province = "ON", .postal_code = "K7L 1A3", .code = 0,
     .message = "No error", .civic_number = "150", .street_name = "Princess", .street_type = "St",
     .direction = "", .delivery = "/", .language = "en", .lvr = "N", .rural = "N"},
    {.what = "missing direction (15)", .line1 = "150 KING ST", .last_line = "KINGSTON ON K7L1C7",
     .status = "C", .out_line1 = "150 King St E", .municipality = "Kingston", .province = "ON",
     .postal_code = "K7L 1C7", .code = 0, .message = "No error", .civic_number = "150",
     .street_name = "King", .street_type = "St", .direction = "E", .delivery = "/",
     .language = "en", .lvr = "N", .rural = "N"},
    {.what = "misspelt municipality (46, 81)", .line1 = "150 PRINCESS ST",
     .last_line = "KINGSTN ON K7L1A3", .status = "C", .out_line1 = "150 Princess St",
     .municipality = "Kingston", .province = "ON", .postal_code = "K7L 1A3", .code = 0,
     .message = "No error", .language = "en", .lvr = "N", .rural = "N"},
    {.what = "municipality of another FSA through the cross-reference (46)",
     .line1 = "150 RUE CHAMPLAIN", .last_line = "IBERVILLE QC J3B1C5", .status = "C",
     .out_line1 = "150 Rue Champlain", .municipality = "Saint-Jean-Sur-Richelieu", .province = "QC",
     .postal_code = "J3B 1C5", .code = 0, .message = "No error", .civic_number = "150",
     .street_name = "Champlain", .street_type = "Rue", .direction = "", .delivery = "/",
     .language = "fr", .lvr = "N", .rural = "N"},
    {.what = "postal code not in the data (50)", .line1 = "150 PRINCESS ST",
     .last_line = "KINGSTON ON K7L9Z9", .status = "C", .out_line1 = "150 Princess St",
     .municipality = "Kingston", .province = "ON", .postal_code = "K7L 1A3", .code = 0,
     .message = "No error", .civic_number = "150", .street_name = "Princess", .street_type = "St",
     .direction = "", .delivery = "/", .language = "en", .lvr = "N", .rural = "N"},
    {.what = "accented street name (83)", .flags = KOVO_RUVO_MATCH_ACCENTS,
     .line1 = "11 RUE FRECHETTE", .last_line = "SAINT-JEAN-SUR-RICHELIEU QC J3B1G4", .status = "C",
     .out_line1 = "11 Rue Fr\xe9" "chette", .municipality = "Saint-Jean-Sur-Richelieu",
     .province = "QC", .postal_code = "J3B 1G4", .code = 0, .message = "No error",
     .civic_number = "11", .street_name = "Fr\xe9" "chette", .street_type = "Rue", .direction = "",
     .delivery = "/", .language = "fr", .lvr = "N", .rural = "N"},
    {.what = "accent key of U circumflex in mixed case (83)", .flags = KOVO_RUVO_MATCH_ACCENTS,
     .line1 = "10 RUE DU MURIER", .last_line = "SAINT-JEAN-SUR-RICHELIEU QC J2W1C1", .status = "C",
     .out_line1 = "10 Rue Du M\xfbrier", .municipality = "Saint-Jean-Sur-Richelieu",
     .province = "QC", .postal_code = "J2W 1C1", .code = 0, .message = "No error",
     .civic_number = "10", .street_name = "Du M\xfbrier", .street_type = "Rue", .direction = "",
     .delivery = "/", .language = "fr", .lvr = "N", .rural = "N"},
    {.what = "same in capitals", .flags = KOVO_RUVO_MATCH_ACCENTS | KOVO_RUVO_MATCH_CAPITALS,
     .line1 = "10 RUE DU MURIER", .last_line = "SAINT-JEAN-SUR-RICHELIEU QC J2W1C1", .status = "C",
     .out_line1 = "10 RUE DU M\xdbRIER", .province = "QC", .postal_code = "J2W 1C1", .code = 0,
     .message = "No error", .civic_number = "10", .street_name = "DU M\xdbRIER",
     .street_type = "RUE", .direction = "", .delivery = "/", .language = "fr", .lvr = "N",
     .rural = "N"},
    {.what = "same without accents", .line1 = "11 RUE FRECHETTE",
     .last_line = "SAINT-JEAN-SUR-RICHELIEU QC J3B1G4", .status = "V",
     .out_line1 = "11 Rue Frechette", .municipality = "Saint-Jean-Sur-Richelieu", .province = "QC",
     .postal_code = "J3B 1G4", .code = 0, .message = "No error", .civic_number = "11",
     .street_name = "Frechette", .street_type = "Rue", .direction = "", .delivery = "/",
     .language = "fr", .lvr = "N", .rural = "N"},
    {.what = "English output of a French street (83)", .flags = KOVO_RUVO_MATCH_LANG_ENGLISH,
     .line1 = "150 RUE CHAMPLAIN", .last_line = "SAINT-JEAN-SUR-RICHELIEU QC J3B1C5", .status = "C",
     .out_line1 = "150 Champlain St", .municipality = "Saint-Jean-Sur-Richelieu", .province = "QC",
     .postal_code = "J3B 1C5", .code = 0, .message = "No error", .civic_number = "150",
     .street_name = "Champlain", .street_type = "St", .direction = "", .delivery = "/",
     .language = "en", .lvr = "N", .rural = "N"},
    {.what = "French output of an English street (83)", .flags = KOVO_RUVO_MATCH_LANG_FRENCH,
     .line1 = "151 PRINCESS ST", .last_line = "KINGSTON ON K7L1A2", .status = "C",
     .out_line1 = "151 Rue Princess", .municipality = "Kingston", .province = "ON",
     .postal_code = "K7L 1A2", .code = 0, .message = "No error", .civic_number = "151",
     .street_name = "Princess", .street_type = "Rue", .direction = "", .delivery = "/",
     .language = "fr", .lvr = "N", .rural = "N"},
    {.what = "suite in a building, moved after the street (90)",
     .line1 = "APT 105 1250 PRINCESS ST", .last_line = "KINGSTON ON K7L1S0", .status = "C",
     .out_line1 = "1250 Princess St Apt 105", .municipality = "Kingston", .province = "ON",
     .postal_code = "K7L 1S0", .code = 0, .message = "No error", .civic_number = "1250",
     .street_name = "Princess", .street_type = "St", .direction = "", .delivery = "/",
     .language = "en", .lvr = "N", .rural = "N"},
    {.what = "same with the cosmetic rule: input returned", .flags = KOVO_RUVO_MATCH_COSMETIC,
     .line1 = "APT 105 1250 PRINCESS ST", .last_line = "KINGSTON ON K7L1S0", .status = "V",
     .out_line1 = "APT 105 1250 PRINCESS ST", .municipality = "KINGSTON", .province = "ON",
     .postal_code = "K7L 1S0", .code = 0, .message = "No error", .civic_number = "",
     .street_name = "", .street_type = "", .direction = "", .delivery = "/", .language = "en",
     .lvr = "N", .rural = "N"},
    // Station addresses.
    {.what = "PO box at a station", .line1 = "PO BOX 250 STN MAIN",
     .last_line = "KINGSTON ON K7L4V1", .status = "V", .out_line1 = "PO Box 250 Stn Main",
     .municipality = "Kingston", .province = "ON", .postal_code = "K7L 4V1", .code = 0,
     .message = "No error", .civic_number = "", .street_name = "", .street_type = "",
     .direction = "", .delivery = "PO Box/250", .language = "en", .lvr = "N", .rural = "N"},
    {.what = "PO box, station added (43, 45)", .line1 = "PO BOX 250",
     .last_line = "KINGSTON ON K7L4V1", .status = "C", .out_line1 = "PO Box 250 Stn Main",
     .municipality = "Kingston", .province = "ON", .postal_code = "K7L 4V1", .code = 0,
     .message = "No error", .civic_number = "", .street_name = "", .street_type = "",
     .direction = "", .delivery = "PO Box/250", .language = "en", .lvr = "N", .rural = "N"},
    {.what = "rural route at a rural code", .line1 = "RR 1", .last_line = "HARROWSMITH ON K0H1V0",
     .status = "V", .out_line1 = "RR 1", .municipality = "Harrowsmith", .province = "ON",
     .postal_code = "K0H 1V0", .code = 0, .message = "No error", .civic_number = "",
     .street_name = "", .street_type = "", .direction = "", .delivery = "RR/1", .language = "en",
     .lvr = "N", .rural = "Y"},
    {.what = "general delivery of a large-volume receiver (43, 45)", .line1 = "GENERAL DELIVERY",
     .last_line = "KINGSTON ON K7L4V0", .status = "C", .out_line1 = "General Delivery Stn Main",
     .municipality = "Kingston", .province = "ON", .postal_code = "K7L 4V0", .code = 0,
     .message = "No error", .civic_number = "", .street_name = "", .street_type = "",
     .direction = "", .delivery = "GD/", .language = "en", .lvr = "Y", .rural = "N"},
    // Not valid: the input comes back, the components of the parameters (empty).
    {.what = "no such street, no such code (1)", .line1 = "150 NOSUCH ST",
     .last_line = "KINGSTON ON K7L9Z9", .status = "N", .out_line1 = "150 NOSUCH ST",
     .municipality = "KINGSTON", .province = "ON", .postal_code = "K7L 9Z9", .code = 1,
     .message = "NO MATCH FOUND", .civic_number = "", .street_name = "", .street_type = "",
     .direction = "", .delivery = "/", .language = "", .lvr = "N", .rural = "N"},
    {.what = "civic number out of range (6)", .line1 = "5000 PRINCESS ST",
     .last_line = "KINGSTON ON K7L1A3", .status = "N", .out_line1 = "5000 PRINCESS ST",
     .municipality = "KINGSTON", .province = "ON", .postal_code = "K7L 1A3", .code = 1,
     .message = "CIVIC NUMBER DIFFERS", .civic_number = "", .street_name = "", .street_type = "",
     .direction = "", .delivery = "/", .language = "", .lvr = "N", .rural = "N"},
    {.what = "code of another block, two codes score alike (50, 6)", .line1 = "150 PRINCESS ST",
     .last_line = "KINGSTON ON K7L1A5", .status = "N", .out_line1 = "150 PRINCESS ST",
     .municipality = "KINGSTON", .province = "ON", .postal_code = "K7L 1A5", .code = 1,
     .message = "CIVIC NUMBER DIFFERS", .civic_number = "", .street_name = "", .street_type = "",
     .direction = "", .delivery = "/", .language = "", .lvr = "N", .rural = "N"},
    {.what = "apartment excluded without its suite (18)", .line1 = "501 KING ST E",
     .last_line = "KINGSTON ON K7L1S2", .status = "N", .out_line1 = "501 KING ST E",
     .municipality = "KINGSTON", .province = "ON", .postal_code = "K7L 1S2", .code = 1,
     .message = "SUITE NUMBER DIFFERS", .civic_number = "", .street_name = "", .street_type = "",
     .direction = "", .delivery = "/", .language = "", .lvr = "N", .rural = "N"},
    {.what = "US ZIP last line (99, not processable)", .line1 = "123 MAIN ST",
     .last_line = "BUFFALO NY 14201", .status = "N", .out_line1 = "123 MAIN ST",
     .municipality = "BUFFALO", .province = "NY", .postal_code = "14201", .code = 12,
     .message = "CANNOT PROCESS ADDRESS", .civic_number = "", .street_name = "", .street_type = "",
     .direction = "", .delivery = "/", .language = "", .lvr = "N", .rural = "N"},
    {.what = "US ZIP+4 last line (99)", .line1 = "123 MAIN ST",
     .last_line = "BUFFALO NY 14201-1234", .status = "N", .out_line1 = "123 MAIN ST",
     .municipality = "BUFFALO", .province = "NY", .postal_code = "14201-1234", .code = 12,
     .message = "CANNOT PROCESS ADDRESS", .civic_number = "", .street_name = "", .street_type = "",
     .direction = "", .delivery = "/", .language = "", .lvr = "N", .rural = "N"},
};

// Runs each case twice, first through match_case::check and then through match2. Expected postal
// codes carry a blank even where the input has none, refusals included: K7L1A2 comes back as K7L
// 1A2 and the refused K7L9Z9 as K7L 9Z9. A blank already in the input, as in K7L 1A3, makes the
// case a correction, with or without the cosmetic flag.
TEST_F(MatchSample, AddressTable) {
    for (const Case& k : kCases) {
        // All cases share the same source lines, so a failure message would not tell them apart.
        // The trace adds the case's text to each failure up to the end of this round of the loop,
        // including those raised inside check().
        SCOPED_TRACE(k.what);
        // The outcome is kept because it is the reference for match2 below. Comparing with it
        // instead of with the case also covers fields the case leaves out: the misspelt
        // municipality case names no street, yet both calls must still agree on one.
        const match_case::Outcome got = match_case::check(k);

        // match2 fills the same address and component block.
        kovo_ruvo_addr addr2;
        // Separate from the blocks in got and given no value here, so the texts compared below
        // have to be written by match2 itself. That goes for refused addresses too, where the
        // input is expected back and the components are empty.
        kovo_ruvo_detail d2;
        // Expectations that do not stop the test, so one bad case does not hide the ones after it.
        // The second address line is empty for the whole table; a case has only a first line and a
        // last line.
        EXPECT_EQ(kovo_ruvo_match2(k.flags, k.line1, "", k.last_line, &addr2, &d2), got.result);
        EXPECT_STREQ(addr2.address_line_1, got.addr.address_line_1);
        EXPECT_STREQ(addr2.municipality, got.addr.municipality);
        // These two fields cover both kinds of address. Station cases expect an empty street name,
        // while civic cases, where they state a delivery at all, expect nothing around its slash.
        // Checking one field alone would compare empty texts for the other kind.
        EXPECT_STREQ(d2.street_name, got.x.detail.street_name);
        EXPECT_STREQ(d2.delivery_number, got.x.detail.delivery_number);
    }
}

// Checks texts that only match3 returns. Its block contains the plain detail block as a member,
// which is the part match2 can fill, and adds ready-made texts such as the street line and the
// civic number. Both calls are asserted to return 0 first, because a failed assertion leaves the
// test before texts of an unmatched address are read.
TEST_F(MatchSample, ExtensionTexts) {
    kovo_ruvo_addr addr;
    // One block serves both calls. After the second call the street line must read King St E, so
    // the text of the first address has to be fully replaced.
    kovo_ruvo_detail_ext x;
    // French order puts the type first; English the name first.
    ASSERT_EQ(kovo_ruvo_match3(0, "150 RUE CHAMPLAIN", "", "SAINT-JEAN-SUR-RICHELIEU QC J3B1C5",
                               &addr, &x),
              0);
    EXPECT_STREQ(x.street_line, "Rue Champlain");
    EXPECT_STREQ(x.civic_text, "150");
    ASSERT_EQ(kovo_ruvo_match3(0, "150 KING ST", "", "KINGSTON ON K7L1C7", &addr, &x), 0);
    // The input has no direction; the E comes from the correction, as in the table's
    // missing-direction case. The street line is therefore built from the matched address and not
    // copied from the input. The call still returns 0, because a corrected address counts as a
    // success.
    EXPECT_STREQ(x.street_line, "King St E");
    EXPECT_STREQ(x.extra_information, "");
}

// A search keeps no position of its own: a check between a first and a next
// call moves the store's current record, and the next call reads on from there.
TEST_F(MatchSample, SearchNextAfterACheckContinuesAtTheStoresRecord) {
    // Every search call below writes to this one record, but its content is never looked at. The
    // test judges the position by the return codes alone.
    kovo_ruvo_search_rec rec;
    // The control run: with nothing in between, the next call after the first one finds another
    // record and returns 0. Without this proof the end reported at the bottom could simply mean
    // that the code has a single record.
    ASSERT_EQ(kovo_ruvo_addrsearch(0, "K0H1V0", KOVO_RUVO_SEARCH_FIRST, &rec), 0);
    ASSERT_EQ(kovo_ruvo_addrsearch(0, "K0H1V0", KOVO_RUVO_SEARCH_NEXT, &rec), 0)
        << "the code has several records";

    // Starts the search again, since the control run has already moved past the first record. From
    // here a next call would return 0 as before, so only the check that follows can change its
    // answer.
    ASSERT_EQ(kovo_ruvo_addrsearch(0, "K0H1V0", KOVO_RUVO_SEARCH_FIRST, &rec), 0);
    // The check ends on the one record of K7L1A2; the record after it in
    // postal-code order is of another code, so the search has ended.
    ASSERT_EQ(kovo_ruvo_match2(0, "151 PRINCESS ST", "", "KINGSTON ON K7L1A2", nullptr, nullptr),
              0);
    // The same call returned 0 in the control run. Code that mixes searches and checks must
    // therefore finish the search first or start it again with a first call; otherwise it loses
    // the remaining records and sees an ordinary end, not an error.
    EXPECT_EQ(kovo_ruvo_addrsearch(0, "K0H1V0", KOVO_RUVO_SEARCH_NEXT, &rec), KOVO_RUVO_SEARCH_END);
}

// Counts allocations over repeated checks of the whole table, so that valid, corrected, station
// and refused addresses are all measured, under every flag combination the table uses.
TEST_F(MatchSample, NoHeapAllocationPerCheck) {
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext x;
    // An unmeasured pass over the same inputs. Whatever is allocated once on first use falls
    // before the starting count, and the test then measures only what a repeated check costs. The
    // results are ignored here, as the loop below compares them.
    for (const Case& k : kCases) kovo_ruvo_match3(k.flags, k.line1, "", k.last_line, &addr, &x);
    const std::size_t before = alloc_counter::count();
    int wrong = 0;  // counted, not asserted, inside the measured loop
    // With the table's 32 cases, 12 rounds make 384 measured calls, so even one allocation in a
    // single case would show up as at least 12.
    for (int round = 0; round < 12; ++round) {
        for (const Case& k : kCases) {
            // Passes the detail part of the larger block, which is all that match2 takes. The
            // comparison also keeps the measurement honest: calls that gave up early might
            // allocate nothing and would look fine if only the count were checked.
            if (kovo_ruvo_match2(k.flags, k.line1, "", k.last_line, &addr, &x.detail) != k.code) ++wrong;
        }
    }
    // This has to come before the expectation on wrong. If that one failed first, building its
    // message could allocate and be counted as if the checks had done it.
    EXPECT_EQ(alloc_counter::count() - before, 0u);
    EXPECT_EQ(wrong, 0) << "a repeated check gave another result than its case";
}

// The steps build on each other, since each one starts from the state the previous one left. The
// state belongs to the library and not to a call, so moving or removing a step changes what the
// later expectations prove.
TEST_F(MatchSample, StatementValidityAfterChecks) {
    // Valid from the initialisation; checks with the statement's settings keep it.
    EXPECT_TRUE(statement_valid());
    // Uses the inputs of the table but not its flags, because the accent and language cases would
    // end the validity. Refused addresses are included: the settings of a check count here, not
    // its outcome. Both output blocks are null, as only the state matters.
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
    // The cosmetic flag is kept and accents are added, so the accents alone must be what ends the
    // validity. One such check is enough, however many good ones came before it.
    kovo_ruvo_match2(KOVO_RUVO_MATCH_COSMETIC | KOVO_RUVO_MATCH_ACCENTS, "151 PRINCESS ST", "",
                     "KINGSTON ON K7L1A2", nullptr, nullptr);
    EXPECT_FALSE(statement_valid());
    // Later checks with the right settings do not make it valid again; a reset does.
    kovo_ruvo_match2(KOVO_RUVO_MATCH_COSMETIC, "151 PRINCESS ST", "", "KINGSTON ON K7L1A2",
                     nullptr, nullptr);
    EXPECT_FALSE(statement_valid());
    statement_reset();
    // Confirms that the reset alone restores the validity, without a new initialisation. It also
    // gives the next step a known start: the false after it can then only come from the plain
    // match call.
    EXPECT_TRUE(statement_valid());
    // This entry point takes no flags, so a caller cannot ask for the statement's settings through
    // it. A single call ends the validity, even for an address that is valid.
    kovo_ruvo_match("151 PRINCESS ST", "", "KINGSTON ON K7L1A2", nullptr, nullptr);
    EXPECT_FALSE(statement_valid());
    // Needed because the plain match call has just ended the validity. Without this reset the last
    // expectation would pass whatever the French flag did.
    statement_reset();
    // As with the accents, the cosmetic flag stays set and only the language is added, so the
    // language is shown to end the validity by itself. The test leaves the statement not valid,
    // and anything run later in the same process has to reset or initialise first if it needs it.
    kovo_ruvo_match2(KOVO_RUVO_MATCH_COSMETIC | KOVO_RUVO_MATCH_LANG_FRENCH, "151 PRINCESS ST", "",
                     "KINGSTON ON K7L1A2", nullptr, nullptr);
    EXPECT_FALSE(statement_valid());
}

}  // namespace
