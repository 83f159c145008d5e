// The address check end to end on small data directories built for each case
// (the sample's reference tables, postal records of the case's own): what a
// caller gets back where one record shape or one input form decides.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "match_case.h"
#include "ruvo.h"
#include "sample_library.h"
#include "store_fixture.h"

namespace {

using fixture::record;
using sv = std::string_view;

// A civic record of Kingston ON: street, type, range, suite range, code.
std::string civic(sv street, sv type, sv begin, sv end, sv code, sv begin_suite = "",
                  sv end_suite = "", sv lvr = " ") {
    // Each pair gives a column and the text placed there in a 160-character record. The end of a
    // range comes before its beginning: civic("HIGHWAY 15", "", "000001", "002999", "K7K1H4") puts
    // 002999 at column 73 and 000001 at column 90. The street starts at 34 and the type at 64,
    // which leaves 30 characters for the name. Callers pass civic numbers already padded to six
    // digits, and suites left out stay blank.
    return record(160, {{0, "11ON"}, {4, "KINGSTON"}, {34, street}, {64, type}, {72, "3"},
                        {73, end}, {80, end_suite}, {90, begin}, {97, begin_suite},
                        {115, "KINGSTON"}, {145, code}, {157, lvr}});
}
// A street served by a route: street, type, civic range, box range, service, route.
std::string served(sv street, sv type, sv begin, sv end, sv begin_box, sv end_box, sv service,
                   sv route, sv code) {
    // The box range uses columns 80 and 97, the same ones that hold the suite range in a civic
    // record, so the matcher has to tell the two apart by the kind of record. The BIRCH case
    // depends on this: its box range is 00005 to 00005, the input has APT 7, and the expected
    // answer is N with the line returned as typed.
    return record(160, {{0, "21ON"}, {4, "KINGSTON"}, {34, street}, {64, type}, {72, "3"},
                        {73, end}, {80, end_box}, {90, begin}, {97, begin_box},
                        {102, service}, {104, route}, {115, "KINGSTON"}, {145, code}});
}
// A PO-box record of Kingston's station A with its box range.
std::string box(sv begin_box, sv end_box, sv code) {
    // Here the box range sits at columns 84 and 110, not at 80 and 97 as in a street-served
    // record. Passing the same value twice makes a single box: with A10 to A10 at K7K5E2, a typed
    // B10 is corrected to A10, while the A12 record belongs to the other code K7K5E3 and must not
    // be chosen.
    return record(160, {{0, "32ON"}, {4, "KINGSTON"}, {34, "KINGSTON"}, {64, "STN"},
                        {69, "A"}, {84, end_box}, {110, begin_box}, {115, "KINGSTON"},
                        {145, code}});
}
// A rural-route record of Kingston's post office.
std::string route(sv service, sv number, sv code) {
    // The service starts at column 84, where a box record keeps the end of its range, so these
    // columns can only be read once the record kind is known. The number is padded to four
    // characters: 002A comes back as 2A and 0002 as 2.
    return record(160, {{0, "42ON"}, {4, "KINGSTON"}, {34, "KINGSTON"}, {64, "PO"},
                        {84, service}, {86, number}, {115, "KINGSTON"}, {145, code}});
}
std::string street_xref(sv old_name, sv old_type, sv new_name, sv new_type) {
    // The old name and type come first, then the new ones. In the case that uses it, the typed BAY
    // is only the beginning of the old name BAYVIEW, so the entry must not apply. The answer is
    // still 10 Side St with status C, the same as for FOO with no entry at all, because it comes
    // from the postal code's only street.
    return record(139, {{0, "SON"}, {3, "KINGSTON"}, {33, old_name}, {63, old_type},
                        {71, new_name}, {101, new_type}, {109, "KINGSTON"}});
}

// One check on a data directory of its own postal records and street
// cross-reference.
struct BuiltCase {
    match_case::Case check;
    // Some cases include a second record so that a wrong choice would show. The two Sydenham cases
    // put the D at column 157 first on the neighbouring code K0H2T1, where N is expected, and then
    // on the typed code K0H2T0, where Y is expected. The flag therefore has to come from the typed
    // code's own record.
    std::vector<std::string> postal;
    // Empty by default, so a case that needs no cross-reference lists only its postal records.
    std::vector<std::string> xref{};
};

// It has to stand above kCases, which copies it into a record during start-up: objects in one
// source file are initialised in the order they are defined. With MONTEE NE after it the second
// address line has 30 + 1 + 6 + 1 + 2 = 40 characters, and the case expects N with both lines
// returned as typed.
const std::string kLong = "LONGSTREETNAMEWITHTHIRTYLETTER";  // fills the 30-character field

// Unit and delivery are written as designator/number: "Apt/17" is a named unit, "/17" a bare one
// and "/" none. V marks input accepted, C an address that was changed or completed, and N one
// returned as entered. In the first row "RR 5" meets only route 002A at its code, so it becomes RR
// 2A with status C. The records decide as much as the input: "100 HIGHWAY 17" is N beside HIGHWAY
// 1 alone, but V once a HIGHWAY 17 record is present, whichever of the two comes first.
const BuiltCase kCases[] = {
    {{.what = "route number keeps its letter", .line1 = "RR 5", .last_line = "KINGSTON ON K7L4W3",
      .status = "C", .out_line1 = "RR 2A", .civic_text = "", .unit = "/", .delivery = "RR/2A"},
     {route("RR", "002A", "K7L4W3")}},
    {{.what = "lettered route typed exactly", .line1 = "RR 2A", .last_line = "KINGSTON ON K7L4W3",
      .status = "V", .out_line1 = "RR 2A", .civic_text = "", .unit = "/", .delivery = "RR/2A"},
     {route("RR", "002A", "K7L4W3")}},
    {{.what = "route number without letter", .line1 = "RR 5", .last_line = "KINGSTON ON K7L4W3",
      .status = "C", .out_line1 = "RR 2", .civic_text = "", .unit = "/", .delivery = "RR/2"},
     {route("RR", "0002", "K7L4W3")}},
    {{.what = "lettered single box corrected", .line1 = "PO BOX B10 STN A",
      .last_line = "KINGSTON ON K7K5E2", .status = "C", .out_line1 = "PO Box A10 Stn A",
      .civic_text = "", .unit = "/", .delivery = "PO Box/A10"},
     {box("A10", "A10", "K7K5E2"), box("A12", "A12", "K7K5E3")}},
    {{.what = "lettered single box typed exactly", .line1 = "PO BOX A10 STN A",
      .last_line = "KINGSTON ON K7K5E2", .status = "V", .out_line1 = "PO Box A10 Stn A",
      .civic_text = "", .unit = "/", .delivery = "PO Box/A10"},
     {box("A10", "A10", "K7K5E2"), box("A12", "A12", "K7K5E3")}},
    {{.what = "civic number equal to the highway number, no suite", .line1 = "15 HWY 15",
      .last_line = "KINGSTON ON K7K1H4", .status = "C", .out_line1 = "15 Highway 15",
      .civic_text = "15", .unit = "/", .delivery = "/"},
     {civic("HIGHWAY 15", "", "000001", "002999", "K7K1H4")}},
    {{.what = "civic number equal to a one-digit highway number, no suite", .line1 = "7 HWY 7",
      .last_line = "KINGSTON ON K7K1H4", .status = "C", .out_line1 = "7 Highway 7",
      .civic_text = "7", .unit = "/", .delivery = "/"},
     {civic("HIGHWAY 7", "", "000001", "002999", "K7K1H4")}},
    // The number after HIGHWAY reads as a suite; it names the road only when
    // it is the road's number. Typed bare after HIGHWAY it is the road's number:
    // a highway of another number is another road, and the number is no unit.
    {{.what = "highway 17 is not highway 1", .line1 = "100 HIGHWAY 17",
      .last_line = "KINGSTON ON K7K1H4", .status = "N", .out_line1 = "100 HIGHWAY 17"},
     {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}},
    {{.what = "highway 7 is not highway 17", .line1 = "100 HIGHWAY 7",
      .last_line = "KINGSTON ON K7K1H4", .status = "N", .out_line1 = "100 HIGHWAY 7"},
     {civic("HIGHWAY 17", "", "000001", "002999", "K7K1H4")}},
    // At a rural code an address that cannot be settled is accepted as entered.
    {{.what = "highway 17 is not highway 1 at a rural code", .line1 = "100 HIGHWAY 17",
      .last_line = "KINGSTN ON K0K1H4", .status = "V", .out_line1 = "100 HIGHWAY 17", .unit = "/"},
     {civic("HIGHWAY 1", "", "000001", "002999", "K0K1H4")}},
    {{.what = "highway 17 found beside highway 1", .line1 = "100 HIGHWAY 17",
      .last_line = "KINGSTON ON K7K1H4", .status = "V", .out_line1 = "100 Highway 17",
      .civic_text = "100", .unit = "/"},
     {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4"),
      civic("HIGHWAY 17", "", "000001", "002999", "K7K1H4")}},
    {{.what = "highway 17 found before highway 1", .line1 = "100 HIGHWAY 17",
      .last_line = "KINGSTON ON K7K1H4", .status = "V", .out_line1 = "100 Highway 17",
      .civic_text = "100", .unit = "/"},
     {civic("HIGHWAY 17", "", "000001", "002999", "K7K1H4"),
      civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}},
    // A number before the civic number is a unit, also without designator.
    {{.what = "unit before the civic number on the highway", .line1 = "17 100 HIGHWAY",
      .last_line = "KINGSTON ON K7K1H4", .status = "C", .out_line1 = "17-100 Highway 1",
      .civic_text = "100", .unit = "/17"},
     {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}},
    {{.what = "hyphened unit on the highway", .line1 = "17-100 HIGHWAY",
      .last_line = "KINGSTON ON K7K1H4", .status = "C", .out_line1 = "17-100 Highway 1",
      .civic_text = "100", .unit = "/17"},
     {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}},
    {{.what = "highway 1 is highway 1", .line1 = "100 HIGHWAY 1", .last_line = "KINGSTON ON K7K1H4",
      .status = "V", .out_line1 = "100 Highway 1", .civic_text = "100", .unit = "/"},
     {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}},
    {{.what = "suite 17 on the highway kept", .line1 = "100 HIGHWAY APT 17",
      .last_line = "KINGSTON ON K7K1H4", .status = "C", .out_line1 = "100 Highway 1 Apt 17",
      .civic_text = "100", .unit = "Apt/17"},
     {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}},
    {{.what = "suite 2 on the highway kept", .line1 = "100 HIGHWAY APT 2",
      .last_line = "KINGSTON ON K7K1H4", .status = "C", .out_line1 = "100 Highway 1 Apt 2",
      .civic_text = "100", .unit = "Apt/2"},
     {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}},
    {{.what = "box range of a street-served record is no suite", .line1 = "100 BIRCH RD APT 7 RR 3",
      .last_line = "KINGSTON ON K7K1B1", .status = "N", .out_line1 = "100 BIRCH RD APT 7 RR 3"},
     {served("BIRCH", "RD", "000001", "000999", "00005", "00005", "", "0003", "K7K1B1")}},
    {{.what = "hyphen marker of a suite the highway took", .line1 = "2-150 HIGHWAY RR 3",
      .last_line = "KINGSTN ON K0K1H4", .status = "C", .out_line1 = "150 Highway 2 RR 3",
      .civic_text = "150", .unit = "/", .delivery = "RR/3"},
     {served("HIGHWAY 2", "", "000001", "002999", "", "", "RR", "0003", "K0K1H4")}},
    {{.what = "split line whose second part is too long", .line1 = "12-123456 1/2",
      .line2 = "LONGSTREETNAMEWITHTHIRTYLETTER MONTEE NE", .last_line = "KINGSTON ON K7K1L1",
      .status = "N", .out_line1 = "12-123456 1/2",
      .out_line2 = "LONGSTREETNAMEWITHTHIRTYLETTER MONTEE NE"},
     {record(160, {{0, "11ON"}, {4, "KINGSTON"}, {34, kLong}, {64, "MONTEE"}, {70, "NE"},
                   {72, "3"}, {73, "999999"}, {90, "000001"}, {115, "KINGSTON"},
                   {145, "K7K1L1"}})}},
    {{.what = "cross-reference of a longer old name not applied", .line1 = "10 BAY AVE",
      .last_line = "KINGSTON ON K7K1S1", .status = "C", .out_line1 = "10 Side St",
      .civic_text = "10"},
     {civic("SIDE", "ST", "000001", "000999", "K7K1S1")},
     {street_xref("BAYVIEW", "AVE", "SIDE", "ST")}},
    {{.what = "no cross-reference entry", .line1 = "10 FOO AVE", .last_line = "KINGSTON ON K7K1S1",
      .status = "C", .out_line1 = "10 Side St", .civic_text = "10"},
     {civic("SIDE", "ST", "000001", "000999", "K7K1S1")}},
    {{.what = "untyped address at a rural code: flags of its own code", .line1 = "",
      .last_line = "SYDENHAM ON K0H2T0", .status = "V", .out_line1 = "", .lvr = "N"},
     {record(160, {{0, "42ON"}, {4, "SYDENHAM"}, {34, "SYDENHAM"}, {64, "PO"}, {84, "RR"},
                   {86, "0001"}, {115, "SYDENHAM"}, {145, "K0H2T0"}}),
      record(160, {{0, "32ON"}, {4, "SYDENHAM"}, {34, "SYDENHAM"}, {64, "PO"}, {84, "00099"},
                   {110, "00001"}, {115, "SYDENHAM"}, {145, "K0H2T1"}, {157, "D"}})}},
    {{.what = "untyped address at a rural code of a large-volume receiver", .line1 = "",
      .last_line = "SYDENHAM ON K0H2T0", .status = "V", .out_line1 = "", .lvr = "Y"},
     {record(160, {{0, "32ON"}, {4, "SYDENHAM"}, {34, "SYDENHAM"}, {64, "PO"}, {84, "00099"},
                   {110, "00001"}, {115, "SYDENHAM"}, {145, "K0H2T0"}, {157, "D"}}),
      record(160, {{0, "42ON"}, {4, "SYDENHAM"}, {34, "SYDENHAM"}, {64, "PO"}, {84, "RR"},
                   {86, "0001"}, {115, "SYDENHAM"}, {145, "K0H2T1"}})}},
};

class MatchBuilt : public ::testing::Test {
protected:
    // The loop cleans only before each init, so this closes the last case's directory, or the
    // current one when an ASSERT ends the test early.
    void TearDown() override { kovo_ruvo_clean(); }
};

TEST_F(MatchBuilt, CaseTable) {
    // Read once and shared by all the cases: only the postal and cross-reference records differ
    // from one directory to the next.
    const std::string tables = fixture::read_all(RUVO_SOURCE_DIR "/data/postal/vqtabl.seq");
    ASSERT_FALSE(tables.empty());
    for (const BuiltCase& c : kCases) {
        SCOPED_TRACE(c.check.what);
        // The directory has to stay in scope until the check is done, because the library is
        // opened on its path.
        fixture::BuiltDir dir({.postal = fixture::lines(c.postal),
                               .street_xref = fixture::lines(c.xref),
                               .tables = tables});
        ASSERT_EQ(dir.error, "");
        // Closes the directory of the previous case. Without it the second case would fail at
        // init, which refuses to start while a file set is already open.
        kovo_ruvo_clean();
        // ASSERT leaves the whole loop, so one directory that does not start also stops the cases
        // after it. The library's own error text is added to the message.
        ASSERT_EQ(kovo_ruvo_init(dir.out.path.c_str()), 0) << sample_library::geterr();
        match_case::check(c.check);
    }
}

}  // namespace
