// The address check end to end on small data directories built for each case
// (the sample's reference tables, postal records of the case's own): what a
// caller gets back where one record shape or one input form decides.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ruvo.h"
#include "sample_library.h"
#include "store_fixture.h"

namespace {

using fixture::record;
using sv = std::string_view;

// A civic record of Kingston ON: street, type, range, suite range, code.
std::string civic(sv street, sv type, sv begin, sv end, sv code, sv begin_suite = "",
                  sv end_suite = "", sv lvr = " ") {
    return record(160, {{0, "11ON"}, {4, "KINGSTON"}, {34, street}, {64, type}, {72, "3"},
                        {73, end}, {80, end_suite}, {90, begin}, {97, begin_suite},
                        {115, "KINGSTON"}, {145, code}, {157, lvr}});
}
// A street served by a route: street, type, civic range, box range, service, route.
std::string served(sv street, sv type, sv begin, sv end, sv begin_box, sv end_box, sv service,
                   sv route, sv code) {
    return record(160, {{0, "21ON"}, {4, "KINGSTON"}, {34, street}, {64, type}, {72, "3"},
                        {73, end}, {80, end_box}, {90, begin}, {97, begin_box},
                        {102, service}, {104, route}, {115, "KINGSTON"}, {145, code}});
}
// A PO-box record of Kingston's station A with its box range.
std::string box(sv begin_box, sv end_box, sv code) {
    return record(160, {{0, "32ON"}, {4, "KINGSTON"}, {34, "KINGSTON"}, {64, "STN"},
                        {69, "A"}, {84, end_box}, {110, begin_box}, {115, "KINGSTON"},
                        {145, code}});
}
// A rural-route record of Kingston's post office.
std::string route(sv service, sv number, sv code) {
    return record(160, {{0, "42ON"}, {4, "KINGSTON"}, {34, "KINGSTON"}, {64, "PO"},
                        {84, service}, {86, number}, {115, "KINGSTON"}, {145, code}});
}
std::string street_xref(sv old_name, sv old_type, sv new_name, sv new_type) {
    return record(139, {{0, "SON"}, {3, "KINGSTON"}, {33, old_name}, {63, old_type},
                        {71, new_name}, {101, new_type}, {109, "KINGSTON"}});
}

// One check and what the caller gets back; null expectations are not checked.
struct Case {
    const char* what;
    std::vector<std::string> postal;
    std::vector<std::string> xref;
    const char* line1;
    const char* line2;
    const char* last_line;
    const char* status;
    const char* out_line1;
    const char* out_line2;
    const char* civic = nullptr;     // civic number and suffix text
    const char* unit = nullptr;      // designator, "/", number
    const char* delivery = nullptr;  // designator, "/", number
    const char* lvr = nullptr;
};

const std::string kLong = "LONGSTREETNAMEWITHTHIRTYLETTER";  // fills the 30-character field

const Case kCases[] = {
    {"route number keeps its letter", {route("RR", "002A", "K7L4W3")}, {}, "RR 5", "",
     "KINGSTON ON K7L4W3", "C", "RR 2A", "", "", "/", "RR/2A"},
    {"lettered route typed exactly", {route("RR", "002A", "K7L4W3")}, {}, "RR 2A", "",
     "KINGSTON ON K7L4W3", "V", "RR 2A", "", "", "/", "RR/2A"},
    {"route number without letter", {route("RR", "0002", "K7L4W3")}, {}, "RR 5", "",
     "KINGSTON ON K7L4W3", "C", "RR 2", "", "", "/", "RR/2"},
    {"lettered single box corrected", {box("A10", "A10", "K7K5E2"), box("A12", "A12", "K7K5E3")},
     {}, "PO BOX B10 STN A", "", "KINGSTON ON K7K5E2", "C", "PO Box A10 Stn A", "", "", "/",
     "PO Box/A10"},
    {"lettered single box typed exactly", {box("A10", "A10", "K7K5E2"), box("A12", "A12", "K7K5E3")},
     {}, "PO BOX A10 STN A", "", "KINGSTON ON K7K5E2", "V", "PO Box A10 Stn A", "", "", "/",
     "PO Box/A10"},
    {"civic number equal to the highway number, no suite",
     {civic("HIGHWAY 15", "", "000001", "002999", "K7K1H4")}, {}, "15 HWY 15", "",
     "KINGSTON ON K7K1H4", "C", "15 Highway 15", "", "15", "/", "/"},
    {"civic number equal to a one-digit highway number, no suite",
     {civic("HIGHWAY 7", "", "000001", "002999", "K7K1H4")}, {}, "7 HWY 7", "",
     "KINGSTON ON K7K1H4", "C", "7 Highway 7", "", "7", "/", "/"},
    // The number after HIGHWAY reads as a suite; it names the road only when
    // it is the road's number.
    {"highway 17 is not highway 1", {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}, {},
     "100 HIGHWAY 17", "", "KINGSTON ON K7K1H4", "C", "17-100 Highway 1", "", "100", "/17"},
    {"highway 1 is highway 1", {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}, {},
     "100 HIGHWAY 1", "", "KINGSTON ON K7K1H4", "V", "100 Highway 1", "", "100", "/"},
    {"suite 17 on the highway kept", {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}, {},
     "100 HIGHWAY APT 17", "", "KINGSTON ON K7K1H4", "C", "100 Highway 1 Apt 17", "", "100",
     "Apt/17"},
    {"suite 2 on the highway kept", {civic("HIGHWAY 1", "", "000001", "002999", "K7K1H4")}, {},
     "100 HIGHWAY APT 2", "", "KINGSTON ON K7K1H4", "C", "100 Highway 1 Apt 2", "", "100",
     "Apt/2"},
    {"box range of a street-served record is no suite",
     {served("BIRCH", "RD", "000001", "000999", "00005", "00005", "", "0003", "K7K1B1")}, {},
     "100 BIRCH RD APT 7 RR 3", "", "KINGSTON ON K7K1B1", "N", "100 BIRCH RD APT 7 RR 3", ""},
    {"hyphen marker of a suite the highway took",
     {served("HIGHWAY 2", "", "000001", "002999", "", "", "RR", "0003", "K0K1H4")}, {},
     "2-150 HIGHWAY RR 3", "", "KINGSTN ON K0K1H4", "C", "150 Highway 2 RR 3", "", "150", "/", "RR/3"},
    {"split line whose second part is too long",
     {record(160, {{0, "11ON"}, {4, "KINGSTON"}, {34, kLong}, {64, "MONTEE"}, {70, "NE"},
                   {72, "3"}, {73, "999999"}, {90, "000001"}, {115, "KINGSTON"},
                   {145, "K7K1L1"}})},
     {}, "12-123456 1/2", "LONGSTREETNAMEWITHTHIRTYLETTER MONTEE NE", "KINGSTON ON K7K1L1", "N",
     "12-123456 1/2", "LONGSTREETNAMEWITHTHIRTYLETTER MONTEE NE"},
    {"cross-reference of a longer old name not applied",
     {civic("SIDE", "ST", "000001", "000999", "K7K1S1")}, {street_xref("BAYVIEW", "AVE", "SIDE", "ST")},
     "10 BAY AVE", "", "KINGSTON ON K7K1S1", "C", "10 Side St", "", "10"},
    {"no cross-reference entry", {civic("SIDE", "ST", "000001", "000999", "K7K1S1")}, {},
     "10 FOO AVE", "", "KINGSTON ON K7K1S1", "C", "10 Side St", "", "10"},
    {"untyped address at a rural code: flags of its own code",
     {record(160, {{0, "42ON"}, {4, "SYDENHAM"}, {34, "SYDENHAM"}, {64, "PO"}, {84, "RR"},
                   {86, "0001"}, {115, "SYDENHAM"}, {145, "K0H2T0"}}),
      record(160, {{0, "32ON"}, {4, "SYDENHAM"}, {34, "SYDENHAM"}, {64, "PO"}, {84, "00099"},
                   {110, "00001"}, {115, "SYDENHAM"}, {145, "K0H2T1"}, {157, "D"}})},
     {}, "", "", "SYDENHAM ON K0H2T0", "V", "", "", nullptr, nullptr, nullptr, "N"},
    {"untyped address at a rural code of a large-volume receiver",
     {record(160, {{0, "32ON"}, {4, "SYDENHAM"}, {34, "SYDENHAM"}, {64, "PO"}, {84, "00099"},
                   {110, "00001"}, {115, "SYDENHAM"}, {145, "K0H2T0"}, {157, "D"}}),
      record(160, {{0, "42ON"}, {4, "SYDENHAM"}, {34, "SYDENHAM"}, {64, "PO"}, {84, "RR"},
                   {86, "0001"}, {115, "SYDENHAM"}, {145, "K0H2T1"}})},
     {}, "", "", "SYDENHAM ON K0H2T0", "V", "", "", nullptr, nullptr, nullptr, "Y"},
};

class MatchBuilt : public ::testing::Test {
protected:
    void TearDown() override { kovo_ruvo_clean(); }
};

TEST_F(MatchBuilt, CaseTable) {
    const std::string tables = fixture::read_all(RUVO_SOURCE_DIR "/data/postal/vqtabl.seq");
    ASSERT_FALSE(tables.empty());
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        fixture::BuiltDir dir({.postal = fixture::lines(k.postal),
                               .street_xref = fixture::lines(k.xref),
                               .tables = tables});
        ASSERT_EQ(dir.error, "");
        kovo_ruvo_clean();
        ASSERT_EQ(kovo_ruvo_init(dir.out.path.c_str()), 0) << sample_library::geterr();
        kovo_ruvo_addr addr;
        kovo_ruvo_detail_ext x;
        std::memset(&addr, 'Z', sizeof addr);
        std::memset(&x, 'Z', sizeof x);
        kovo_ruvo_match3(0, k.line1, k.line2, k.last_line, &addr, &x);
        EXPECT_STREQ(x.status, k.status);
        EXPECT_STREQ(addr.address_line_1, k.out_line1);
        EXPECT_STREQ(addr.address_line_2, k.out_line2);
        if (k.civic) {
            EXPECT_STREQ(x.civic_text, k.civic);
        }
        if (k.unit) {
            EXPECT_EQ(std::string(x.detail.unit_designator) + "/" + x.detail.unit_number, k.unit);
        }
        if (k.delivery) {
            EXPECT_EQ(std::string(x.detail.delivery_designator) + "/" + x.detail.delivery_number,
                      k.delivery);
        }
        if (k.lvr) {
            EXPECT_STREQ(x.lvr, k.lvr);
        }
    }
}

}  // namespace
