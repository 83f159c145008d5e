// The engine's postal-code search: first and next, the fields of each record
// type, accents, and where a next call continues.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/vqsrch.h"
#include "search_fixture.h"

namespace {

using qarn::search_report;
using qarn::VQSRCH;

search_report fresh_report(int accents = 0) {
    search_report r;
    std::memset(&r, 0, sizeof r);
    r.number_code = -1;
    r.accent_request = accents;
    return r;
}

std::string suffix(const char (&t)[7]) { return std::string(t, ::strnlen(t, 7)); }

class Vqsrch : public ::testing::Test {
protected:
    static search_fixture::Dir* dir;
    static void SetUpTestSuite() { dir = new search_fixture::Dir; }
    static void TearDownTestSuite() { delete dir; }
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    void SetUp() override {
        ASSERT_EQ(dir->error, "");
        ASSERT_EQ(e->isam.kit.OPNISAM(dir->out / "mail.p"), 0);
        ASSERT_EQ(e->isam.kit.ALCSET(21), 0);
    }
    int search(const char* code, int mode, search_report& r) { return VQSRCH(*e, code, mode, r); }
};
search_fixture::Dir* Vqsrch::dir = nullptr;

TEST_F(Vqsrch, FirstThenNextUntilTheCodeEnds) {
    const char types[] = "12345";
    for (int i = 0; i < 5; ++i) {
        search_report r = fresh_report();
        ASSERT_EQ(search("K1A0B1", i == 0 ? 1 : 0, r), 1) << i;
        EXPECT_EQ(r.record_type, types[i]);
        EXPECT_EQ(r.postal_code.view(), "K1A0B1");
        EXPECT_EQ(e->srch.SEARCH_POSTCODE.view(), "K1A0B1");
    }
    search_report end = fresh_report();
    EXPECT_EQ(search("K1A0B1", 0, end), 0);
    EXPECT_EQ(end.record_type, '\0');
    EXPECT_EQ(end.postal_code.view(), "K1A0B1");  // the searched code, written first
    EXPECT_EQ(end.number_code, -1);
    // Past the end, other modes report "not found".
    search_report r = fresh_report();
    ASSERT_EQ(search("K1A0B2", 1, r), 1);
    EXPECT_EQ(search("K1A0B2", 7, r), 2);
    EXPECT_EQ(search("K1A0B2", -1, r), 2);
}

TEST_F(Vqsrch, UnknownCodesAndAClosedStore) {
    search_report r = fresh_report();
    EXPECT_EQ(search("K1A0B0", 1, r), 2);
    EXPECT_EQ(search("k1a0b1", 1, r), 2);  // searched as written
    EXPECT_EQ(r.record_type, '\0');
    auto closed = std::make_unique<qarn::Engine>();
    EXPECT_EQ(VQSRCH(*closed, "K1A0B1", 1, r), 2);
    EXPECT_EQ(VQSRCH(*closed, "K1A0B1", 0, r), 0);
}

TEST_F(Vqsrch, NextContinuesAfterThePostalFilesCurrentRecord) {
    search_report r = fresh_report();
    // Without a first call nothing has been read: no current record.
    EXPECT_EQ(search("K1A0B1", 0, r), 0);
    // A read of the last K1A0A9 record moves the file; its successor is the
    // first K1A0B1 record.
    ASSERT_EQ(qarn::IGET(*e, "K1A0A9", 0, qarn::KIND_POSTAL, 1, -1, 1), 0);
    r = fresh_report();
    EXPECT_EQ(search("K1A0B1", 0, r), 1);
    EXPECT_EQ(r.record_type, '1');
    // A probe elsewhere in the file between two calls moves the next call.
    r = fresh_report();
    ASSERT_EQ(search("K1A0B1", 0, r), 1);
    EXPECT_EQ(r.record_type, '2');
    // A read of the code as an address check makes it: back to the first record.
    ASSERT_EQ(qarn::IGET(*e, "K1A0B1", 0, qarn::KIND_POSTAL, 1, -1, 1), 0);
    r = fresh_report();
    EXPECT_EQ(search("K1A0B1", 0, r), 1);
    EXPECT_EQ(r.record_type, '2');
    // The accent reads of a search do not move the postal file.
    r = fresh_report(1);
    ASSERT_EQ(search("K1A0B1", 0, r), 1);
    EXPECT_EQ(r.record_type, '3');
    r = fresh_report(1);
    ASSERT_EQ(search("K1A0B1", 0, r), 1);
    EXPECT_EQ(r.record_type, '4');
}

TEST_F(Vqsrch, FieldsOfEachRecordType) {
    search_report r[5];
    for (int i = 0; i < 5; ++i) {
        r[i] = fresh_report();
        ASSERT_EQ(search("K1A0B1", i == 0 ? 1 : 0, r[i]), 1);
        EXPECT_EQ(r[i].province_code.view(), "QC");
        EXPECT_EQ(r[i].municipality.view(), "MONTREAL                      ");
    }
    // Civic: street, numbers with suffix texts, suites, even numbers.
    const search_report& c = r[0];
    EXPECT_EQ(c.street_name.view(), "ECOLE" + std::string(25, ' '));
    EXPECT_EQ(c.street_type.view(), "RUE   ");
    EXPECT_EQ(c.street_direction.view(), "E ");
    EXPECT_EQ(c.begin_number.view(), "000002");
    EXPECT_EQ(suffix(c.begin_suffix_text), "A ");
    EXPECT_EQ(c.end_number.view(), "000098");
    EXPECT_EQ(suffix(c.end_suffix_text), "1/2");
    EXPECT_EQ(c.begin_suite.view(), "101   ");
    EXPECT_EQ(c.end_suite.view(), "1999  ");
    EXPECT_EQ(c.number_code, 2);
    EXPECT_EQ(c.service.view(), "");
    EXPECT_EQ(c.begin_box.view(), "");
    // Served: street, numbers, boxes, route; odd numbers; blank suffixes.
    const search_report& s = r[1];
    EXPECT_EQ(s.street_name.view(), "SAINT" + std::string(25, ' '));
    EXPECT_EQ(s.street_type.view(), "CH    ");
    EXPECT_EQ(s.begin_number.view(), "000001");
    EXPECT_EQ(s.end_number.view(), "000099");
    EXPECT_EQ(suffix(s.begin_suffix_text), "  ");
    EXPECT_EQ(s.begin_box.view(), "00001");
    EXPECT_EQ(s.end_box.view(), "00099");
    EXPECT_EQ(s.service.view(), "RR");
    EXPECT_EQ(s.route_number.view(), "0012");
    EXPECT_EQ(s.number_code, 1);
    EXPECT_EQ(s.begin_suite.view(), "");
    // PO box: installation, boxes, "PO", unique; no street fields.
    const search_report& p = r[2];
    EXPECT_EQ(p.installation_area.view(), "MONTREAL" + std::string(22, ' '));
    EXPECT_EQ(p.installation_type.view(), "STN  ");
    EXPECT_EQ(p.installation_qualifier.view(), "LEVIS" + std::string(10, ' '));
    EXPECT_EQ(p.begin_box.view(), "00100");
    EXPECT_EQ(p.end_box.view(), "00300");
    EXPECT_EQ(p.service.view(), "PO");
    EXPECT_EQ(p.unique, 1);
    EXPECT_EQ(p.street_name.view(), "");
    EXPECT_EQ(p.number_code, -1);
    // Rural route: installation, service and route, address type.
    const search_report& q = r[3];
    EXPECT_EQ(q.installation_qualifier.view(), "MAIN" + std::string(11, ' '));
    EXPECT_EQ(q.service.view(), "RR");
    EXPECT_EQ(q.route_number.view(), "0003");
    EXPECT_EQ(q.address_type, '2');
    EXPECT_EQ(q.begin_box.view(), "");
    EXPECT_EQ(q.unique, 0);
    // General delivery.
    const search_report& g = r[4];
    EXPECT_EQ(g.installation_type.view(), "PO   ");
    EXPECT_EQ(g.service.view(), "GD");
    EXPECT_EQ(g.route_number.view(), "");
    EXPECT_EQ(g.address_type, '\0');
}

TEST_F(Vqsrch, AccentsOnRequestByTheRecordsFlags) {
    search_report r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = fresh_report(1);
        ASSERT_EQ(search("K1A0B1", i == 0 ? 1 : 0, r[i]), 1);
    }
    // Civic: municipality flag "A", street flag "Y".
    EXPECT_EQ(r[0].municipality.view(), "MONTR*AL");
    EXPECT_EQ(r[0].street_name.view(), "*COLE");
    // Served: municipality flag "M" is not looked up; SAINT has no accent
    // record, and SAINT-LAURENT, which begins with it, is another street.
    EXPECT_EQ(r[1].municipality.view(), "MONTREAL                      ");
    EXPECT_EQ(r[1].street_name.view(), "SAINT" + std::string(25, ' '));
    // PO box: municipality flag "B", qualifier flag "Y".
    EXPECT_EQ(r[2].municipality.view(), "MONTR*AL");
    EXPECT_EQ(r[2].installation_qualifier.view(), "L*VIS");
    // Rural: no flags.
    EXPECT_EQ(r[3].municipality.view(), "MONTREAL                      ");
    // Without the request the plain names stay.
    search_report plain = fresh_report();
    ASSERT_EQ(search("K1A0B1", 1, plain), 1);
    EXPECT_EQ(plain.street_name.view(), "ECOLE" + std::string(25, ' '));
}

// Suffix texts and number codes not in the shared fixture, and the
// qualifier accents of rural-route and general-delivery records.
TEST(VqsrchMore, SuffixTextsNumberCodesAndStationAccents) {
    using fixture::record;
    search_fixture::Dir dir({
        record(160, {{0, "11QC"}, {4, "MONTREAL"}, {34, "ECOLE"}, {64, "RUE"}, {72, "30000103"},
                     {90, "0000011"}, {115, "MONTREAL"}, {145, "K1A0C1"}, {156, "NNNN"}}),
        record(160, {{0, "11QC"}, {4, "MONTREAL"}, {34, "ECOLE"}, {64, "RUE"}, {72, " 000010"},
                     {90, "000001"}, {115, "MONTREAL"}, {145, "K1A0C1"}, {156, "NNNN"}}),
        record(160, {{0, "42QC"}, {4, "MONTREAL"}, {34, "MONTREAL"}, {64, "STN"}, {69, "LEVIS"},
                     {84, "RR0003Y"}, {115, "MONTREAL"}, {145, "K1A0C1"}, {156, "BNNN"}}),
        record(160, {{0, "52QC"}, {4, "MONTREAL"}, {34, "MONTREAL"}, {64, "STN"}, {69, "LEVIS"},
                     {90, "Y"}, {115, "MONTREAL"}, {145, "K1A0C1"}, {156, "ANNN"}}),
    });
    ASSERT_EQ(dir.error, "");
    auto e = std::make_unique<qarn::Engine>();
    ASSERT_EQ(e->isam.kit.OPNISAM(dir.out / "mail.p"), 0);
    ASSERT_EQ(e->isam.kit.ALCSET(21), 0);
    search_report r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = fresh_report(1);
        ASSERT_EQ(VQSRCH(*e, "K1A0C1", i == 0 ? 1 : 0, r[i]), 1) << i;
    }
    EXPECT_EQ(suffix(r[0].begin_suffix_text), "1/4");
    EXPECT_EQ(suffix(r[0].end_suffix_text), "3/4");
    EXPECT_EQ(r[0].number_code, 3);
    EXPECT_EQ(r[1].number_code, 3);  // a blank code: consecutive
    EXPECT_EQ(suffix(r[1].end_suffix_text), "  ");
    // Rural route: qualifier flag at the station byte, municipality flag "B".
    EXPECT_EQ(r[2].record_type, '4');
    EXPECT_EQ(r[2].installation_qualifier.view(), "L*VIS");
    EXPECT_EQ(r[2].municipality.view(), "MONTR*AL");
    EXPECT_EQ(r[2].street_name.view(), "");
    // General delivery likewise, municipality flag "A".
    EXPECT_EQ(r[3].record_type, '5');
    EXPECT_EQ(r[3].installation_qualifier.view(), "L*VIS");
    EXPECT_EQ(r[3].municipality.view(), "MONTR*AL");
}

}  // namespace
