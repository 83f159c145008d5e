// The best candidate: saving its key, reloading it after other reads, and
// blanking the work records.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/vqchek.h"
#include "search_fixture.h"

namespace {

using fixture::record;

// One civic range under three postal codes (one index-0 key), and a neighbour.
std::string bank(std::string_view code) {
    return record(160, {{0, "11ON"}, {4, "OTTAWA"}, {34, "BANK"}, {64, "ST"}, {72, "1000099"},
                        {90, "000001"}, {115, "OTTAWA"}, {145, code}, {156, "NNNN"}});
}
const std::vector<std::string> kPostal = {
    bank("K1A0A7"), bank("K1A0A8"), bank("K1A0A9"),
    record(160, {{0, "11ON"}, {4, "OTTAWA"}, {34, "ELGIN"}, {64, "ST"}, {72, "3000010"},
                 {90, "000001"}, {115, "OTTAWA"}, {145, "K1A0B2"}, {156, "NNNN"}}),
};

class VqchekBest : public ::testing::Test {
protected:
    static search_fixture::Dir* dir;
    static void SetUpTestSuite() { dir = new search_fixture::Dir(kPostal); }
    static void TearDownTestSuite() { delete dir; }
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    void SetUp() override {
        ASSERT_EQ(dir->error, "");
        ASSERT_EQ(e->isam.kit.OPNISAM(dir->out / "mail.p"), 0);
        ASSERT_EQ(e->isam.kit.ALCSET(21), 0);
    }
    // Reads the first record of a postal code into the views.
    void read_code(const char* code) {
        ASSERT_EQ(qarn::IGET(*e, code, 0, qarn::KIND_POSTAL, 1, -1, 1), 0) << code;
    }
    std::string code_in_views() const { return std::string(e->isam.VQPOST0.postal_code.view()); }
};
search_fixture::Dir* VqchekBest::dir = nullptr;

TEST_F(VqchekBest, SavedCandidateComesBackAfterOtherReads) {
    for (const char* code : {"K1A0A7", "K1A0A8", "K1A0A9"}) {
        read_code(code);
        e->parse.VALID.suite_designator.lset("APT");
        e->parse.VALID.suite_number.lset("12");
        qarn::VQP_2_WRK(*e);
        EXPECT_EQ(e->chek.Save_PC.view(), code);
        EXPECT_EQ(e->chek.Save_key.view(), e->isam.VQPOST0.key_area.view());
        EXPECT_EQ(e->chek.PSTWRK.suite_designator.view(), "APT   ");
        EXPECT_EQ(e->chek.PSTWRK.suite_number.view(), "12    ");

        read_code("K1A0B2");
        qarn::WRK_2_VQP(*e);
        // Records sharing the key are read on until the saved postal code.
        EXPECT_EQ(code_in_views(), code);
        EXPECT_EQ(e->isam.VQPOST1.street_name.view().substr(0, 4), "BANK");
        EXPECT_EQ(e->isam.VQWHOLE_BUFFER.view().substr(145, 6), code);
    }
}

// A reload repeated with no read between comes back from the record already
// found: views changed meanwhile are restored, the store's position is the
// reload's (a next read of set 0 continues after it), and a changed postal
// code or any read between makes it read again.
TEST_F(VqchekBest, RepeatedReloadRestoresTheViewsAndTheScanPosition) {
    read_code("K1A0A8");
    qarn::VQP_2_WRK(*e);
    read_code("K1A0B2");
    qarn::WRK_2_VQP(*e);
    const std::uint64_t reads = e->isam.postal_reads;
    qarn::LSET_Vqp(*e);
    e->isam.VQPOST1.street_name.set("CHANGED");
    qarn::WRK_2_VQP(*e);
    EXPECT_EQ(e->isam.postal_reads, reads);  // nothing read
    EXPECT_EQ(code_in_views(), "K1A0A8");
    EXPECT_EQ(e->isam.VQPOST1.street_name.view().substr(0, 4), "BANK");
    EXPECT_EQ(e->isam.VQPOST0.record_type, '1');
    // The key set stands on K1A0A8 under the saved key: the next is K1A0A9.
    EXPECT_EQ(qarn::IGET(*e, e->chek.Save_key.view(), 1, qarn::KIND_POSTAL, 0, 1, 0), 2);
    EXPECT_EQ(code_in_views(), "K1A0A9");
    // A read between: reloaded by reading again.
    qarn::WRK_2_VQP(*e);
    EXPECT_GT(e->isam.postal_reads, reads + 1);
    EXPECT_EQ(code_in_views(), "K1A0A8");
    // Another saved postal code: read again too.
    e->chek.Save_PC.set("K1A0A7");
    const std::uint64_t before = e->isam.postal_reads;
    qarn::WRK_2_VQP(*e);
    EXPECT_GT(e->isam.postal_reads, before);
    EXPECT_EQ(code_in_views(), "K1A0A7");
}

TEST_F(VqchekBest, BlankSaveKeyLeavesTheViews) {
    read_code("K1A0B2");
    for (const char* key : {"", "   "}) {
        e->chek.Save_key.set(key);
        qarn::WRK_2_VQP(*e);
        EXPECT_EQ(code_in_views(), "K1A0B2");
        EXPECT_EQ(e->isam.VQPOST1.street_name.view().substr(0, 5), "ELGIN");
    }
}

TEST_F(VqchekBest, KeyNoLongerFoundTakesOnlyTheInputPostalCode) {
    read_code("K1A0B2");
    e->chek.Save_key.set("11ONTORONTO");
    e->chek.Save_PC.set("M5V1A1");
    e->parse.BEFORE.postal_code.set("K0K1A0");
    qarn::WRK_2_VQP(*e);
    EXPECT_EQ(code_in_views(), "K0K1A0");
    EXPECT_EQ(e->isam.VQPOST1.street_name.view().substr(0, 5), "ELGIN");
}

TEST_F(VqchekBest, BlankSavedPostalCodeTakesTheFirstRecordOfTheKey) {
    read_code("K1A0A9");
    qarn::VQP_2_WRK(*e);
    e->chek.Save_PC.set(" ");
    read_code("K1A0B2");
    qarn::WRK_2_VQP(*e);
    EXPECT_EQ(e->isam.VQPOST1.street_name.view().substr(0, 4), "BANK");
    EXPECT_EQ(code_in_views().substr(0, 5), "K1A0A");
}

TEST_F(VqchekBest, BlankingTheWorkRecords) {
    read_code("K1A0A9");
    qarn::LSET_Vqp(*e);
    EXPECT_EQ(e->isam.VQPOST0.record_type, ' ');
    EXPECT_EQ(e->isam.VQPOST0.address_type, ' ');
    EXPECT_EQ(e->isam.VQPOST0.province_code.view(), " ");
    EXPECT_EQ(e->isam.VQPOST0.major_community.view(), " ");
    EXPECT_EQ(e->isam.VQPOST0.postal_code.view(), " ");
    EXPECT_EQ(e->isam.VQPOST1.municipality.view(), " ");
    EXPECT_EQ(e->isam.VQPOST3.installation_area.view(), " ");

    qarn::LSET_Wrk(*e);
    const qarn::WorkRecord& w = e->chek.PSTWRK;
    EXPECT_EQ(w.record_type, ' ');
    EXPECT_EQ(w.flag, ' ');
    EXPECT_EQ(w.postal_code.view(), "      ");
    EXPECT_EQ(w.major_community.view(), std::string(30, ' '));
    EXPECT_EQ(w.suite_number.view(), "      ");
}

TEST(VqchekRecords, PatternLettersPastTheEndAreUnmatched) {
    qarn::Pattern p{};
    p.set("YYYYYYYYY");
    p.set("N");
    EXPECT_EQ(p.view(), "N");
    EXPECT_EQ(qarn::letter(p, 3), 'N');  // a stale 'Y' behind the NUL is not read
    EXPECT_EQ(qarn::letter(p, 16), 'N');
    qarn::append_letter(p, 'Y');
    EXPECT_EQ(p.view(), "NY");
    qarn::set_letter(p, 2, 'N');
    EXPECT_EQ(p.view(), "NN");
    // A write past the end keeps the pattern a text that reads as written.
    p.set("YY");
    qarn::set_letter(p, 5, 'Y');
    EXPECT_EQ(p.view(), "YYNNY");
    EXPECT_EQ(qarn::letter(p, 5), 'Y');
    qarn::set_letter(p, 3, 'Y');
    EXPECT_EQ(p.view(), "YYYNY");
    qarn::Pattern nul{};
    nul.clear();
    qarn::set_letter(nul, 1, 'Y');
    EXPECT_EQ(nul.view(), "Y");
    p.set("YYYYYYYYYYYYYYY");
    qarn::append_letter(p, 'N');  // full: refused
    EXPECT_EQ(p.size(), 15u);
    qarn::set_letter(p, 16, 'N');  // no 16th letter
    EXPECT_EQ(p.view(), "YYYYYYYYYYYYYYY");
    qarn::set_letter(p, 2, 'N');
    EXPECT_EQ(p.view(), "YNYYYYYYYYYYYYY");
}

// The pattern's length read in one load is the field's length: a NUL at any
// place, none in the first fifteen bytes, letters behind the NUL.
TEST(VqchekRecords, PatternLengthIsTheFieldsLength) {
    for (int nul = 0; nul <= 16; ++nul) {
        SCOPED_TRACE(nul);
        qarn::Pattern p;
        std::memset(p.b, 'Y', sizeof p.b);
        if (nul < 16) p.b[nul] = '\0';
        EXPECT_EQ(qarn::pattern_size(p), p.size());
        EXPECT_EQ(qarn::pattern_view(p), p.view());
        EXPECT_EQ(qarn::letter(p, 15), nul >= 15 ? 'Y' : 'N');
    }
}

// Six digits read eight at a time give Val's number; any other byte in any
// place leaves the text to the byte-by-byte reading.
TEST(VqchekRecords, SixDigitsReadAtOnce) {
    for (long n = 0; n < 1000000; n += 7) {
        char b[8];
        std::snprintf(b, sizeof b, "%06ld", n);
        long v = -1;
        ASSERT_TRUE(qarn::six_digits(b, v)) << b;
        ASSERT_EQ(v, n) << b;
    }
    long v = 0;
    ASSERT_TRUE(qarn::six_digits("999999", v));
    EXPECT_EQ(v, 999999);
    for (int place = 0; place < 6; ++place) {
        for (int c = 0; c < 256; ++c) {
            char b[8] = "123456";
            b[place] = static_cast<char>(c);
            EXPECT_EQ(qarn::six_digits(b, v), c >= '0' && c <= '9') << place << " " << c;
        }
    }
}

}  // namespace

namespace {

// The closeness of two scores as first defined: the difference written with
// one decimal and read back as a whole number.
bool formatted_close(double a, double b) {
    char t[64];
    std::snprintf(t, sizeof t, "%2.1f", a > b ? a - b : b - a);
    return std::atol(t) < 1;
}

// The arithmetic comparison answers as the formatted one over ten million
// pairs: sums of tenths as scoring builds them, differences within a few
// thousand steps of 0.95 either way, and differences spread over wide ranges.
TEST(VqchekRecords, ScoreClosenessEqualsTheFormattedComparison) {
    std::uint64_t x = 0x9e3779b97f4a7c15u;
    auto next = [&x] {
        std::uint64_t z = (x += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    };
    const double tenths[] = {0.1, 0.2, 0.5, 0.9, 1.0, 1.1, 2.0, 0.0};
    long mismatches = 0, pairs = 0;
    auto check = [&](double a, double b) {
        ++pairs;
        if (qarn::scores_close(a, b) != formatted_close(a, b) && ++mismatches <= 5)
            ADD_FAILURE() << std::hexfloat << a << " " << b;
    };
    for (int i = 0; i < 4'000'000; ++i) {
        double a = 0, b = 0;
        for (int k = 0, n = static_cast<int>(next() % 14); k < n; ++k) a += tenths[next() % 8];
        for (int k = 0, n = static_cast<int>(next() % 14); k < n; ++k) b += tenths[next() % 8];
        check(a, b);
    }
    for (double base : {0.0, 5.0, 6.0, 7.1, 12.3}) {
        double d = 0.95;
        for (int i = 0; i < 4000; ++i) d = std::nextafter(d, 0.0);
        for (int i = 0; i < 8000; ++i, d = std::nextafter(d, 2.0)) {
            check(base + d, base);
            check(base, base + d);
            check(d, 0.0);
        }
    }
    while (pairs < 10'000'000) {
        const double u = static_cast<double>(next() >> 11) * 0x1.0p-53;
        const double scale = (next() & 1) ? 3.0 : std::ldexp(1.0, static_cast<int>(next() % 80) - 40);
        check(u * scale, static_cast<double>(next() % 40) * 0.1);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GE(pairs, 10'000'000);
}

TEST(VqchekRecords, ScoreClosenessAndPatternTests) {
    EXPECT_TRUE(qarn::scores_close(5.0, 5.5));
    EXPECT_TRUE(qarn::scores_close(6.0, 5.06));   // 0.94 rounds to 0.9
    EXPECT_FALSE(qarn::scores_close(6.0, 5.04));  // 0.96 rounds to 1.0
    EXPECT_FALSE(qarn::scores_close(5.0, 6.0));
    qarn::Pattern p{};
    for (auto [text, yes, no] : {std::tuple{"NYYY", true, false}, {"YYYN", false, true},
                                 {"Y", false, false}, {"NNN", false, true}, {"", false, false}}) {
        p.set(text);
        EXPECT_EQ(qarn::yes_and_no_no_from_2(p), yes) << text;
        EXPECT_EQ(qarn::no_from_2(p), no) << text;
    }
}

}  // namespace
