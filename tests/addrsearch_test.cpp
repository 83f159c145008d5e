// The exported search by postal code and the output field converters.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "alloc_counter.h"  // a search call must allocate nothing
#include "ruvo.h"
#include "ruvo_convert.h"
#include "ruvo_lib.h"
#include "search_fixture.h"

namespace {

using qarn::Field;
using ruvo::copy_cpc;
using ruvo::copy_qar;
using ruvo::copy_qar_after;
using ruvo::copy_qar_prefix;
using ruvo::copy_qar_run_on;
using ruvo::copy_stnum;
using ruvo::map_diacritic;
using ruvo::Take;

std::string qar(std::string_view src, int n, int upper, int convert) {
    char dst[128];
    std::memset(dst, 'Z', sizeof dst);
    copy_qar(dst, src.data(), n, upper, convert);
    return dst;
}

TEST(CopyQar, TrailingBlanksWidthsAndNuls) {
    EXPECT_EQ(qar("SAINT-LAURENT" + std::string(17, ' '), 30, 1, 0), "SAINT-LAURENT");
    EXPECT_EQ(qar("ABCDEF", 6, 0, 0), "ABCDEF");
    EXPECT_EQ(qar("      ", 6, 0, 0), "");
    EXPECT_EQ(qar("ABC", 0, 0, 0), "");
    EXPECT_EQ(qar("ABC", -4, 0, 0), "");
    // A NUL among the bytes ends the text but stops no trailing-blank cut:
    // a final NUL keeps the blanks before it.
    EXPECT_EQ(qar(std::string_view("AB  \0", 5), 5, 1, 0), "AB  ");
    // Only the final run of blanks is cut; inner blanks stay.
    EXPECT_EQ(qar("A  B  ", 6, 0, 0), "A  B");
    // Exactly n bytes are written, then the NUL.
    char dst[8];
    std::memset(dst, 'Z', sizeof dst);
    copy_qar(dst, "ABCDEFGH", 5, 0, 0);
    EXPECT_EQ(std::string(dst, 7), std::string("ABCDE\0Z", 7));
}

TEST(CopyQar, AccentKeys) {
    // Mixed case: small letters, a capital only after a blank.
    EXPECT_EQ(qar("MONTR*AL", 8, 0, 1), "MONTR\xE9" "AL");
    EXPECT_EQ(qar("*COLE", 5, 0, 1), "\xE9" "COLE");
    EXPECT_EQ(qar("LA *COLE", 8, 0, 1), "LA \xC9" "COLE");
    // Keys found a word of eight bytes at a time: a blank just before the word
    // still makes a capital, and keys among digits and padding are found.
    EXPECT_EQ(qar("ABCDEFG *COLE", 13, 0, 1), "ABCDEFG \xC9" "COLE");
    EXPECT_EQ(qar("12345678 RUE DU LAC-$ 3" + std::string(9, ' '), 32, 0, 1),
              "12345678 RUE DU LAC-\xE2 3");
    // Without conversion the keys stay, whatever the case flag.
    EXPECT_EQ(qar("MONTR*AL", 8, 1, 0), "MONTR*AL");
    // Upper: every key its capital, 0xA2 included.
    const std::string keys = "$=<%*>!@?\xA2;#+";
    const std::string caps = "\xC2\xC0\xC7\xCA\xC9\xC8\xCB\xCE\xCF\xDB\xDC\xD4\xD9";
    const std::string smalls = "\xE2\xE0\xE7\xEA\xE9\xE8\xEB\xEE\xEF\xFB\xFC\xF4\xF9";
    EXPECT_EQ(qar(keys, 13, 1, 1), caps);
    EXPECT_EQ(qar(keys, 13, 0, 1), smalls);
}

TEST(MapDiacritic, KeysAndOtherBytes) {
    EXPECT_EQ(map_diacritic('*', 1), 0xC9);
    EXPECT_EQ(map_diacritic('*', 0), 0xE9);
    EXPECT_EQ(map_diacritic(0xA2, 1), 0xDB);
    EXPECT_EQ(map_diacritic(static_cast<signed char>(0xA2), 0), 0xFB);
    EXPECT_EQ(map_diacritic('E', 1), 'E');
    EXPECT_EQ(map_diacritic(0x1A2, 1), 0x1A2);
}

TEST(CopyCpc, CanadianFormOrPlainCopy) {
    struct Case {
        const char* src;
        int n;
        const char* want;
    } cases[] = {
        {"K1A0B1", 6, "K1A 0B1"},  {"k1a0b1", 6, "k1a 0b1"}, {"K1A0B1\0", 7, "K1A 0B1"},
        {"K1A 0B1", 7, "K1A 0B1"}, {"123456", 6, "123456"},   {"K1A0B", 5, "K1A0B"},
        {"\xC9" "1A0B1", 6, "\xC9" "1A 0B1"},  {"90210     ", 10, "90210"},
    };
    for (const Case& c : cases) {
        char dst[16];
        std::memset(dst, 'Z', sizeof dst);
        copy_cpc(dst, c.src, c.n, 1);
        EXPECT_STREQ(dst, c.want) << c.src;
    }
}

TEST(CopyStnum, LeadingZerosAndNulFill) {
    struct Case {
        const char* src;
        const char* want;
    } cases[] = {{"012", "12"}, {"000", ""}, {"000000", ""}, {"A12", "A12"}, {"000120", "120"}, {"", ""}};
    for (const Case& c : cases) {
        char dst[8];
        std::memset(dst, 'Z', sizeof dst);
        copy_stnum(dst, c.src, 7);
        EXPECT_STREQ(dst, c.want) << c.src;
        for (int i = static_cast<int>(std::strlen(c.want)); i < 7; ++i) EXPECT_EQ(dst[i], '\0');
        EXPECT_EQ(dst[7], 'Z');
    }
    // A text of n characters or more is cut to n and not terminated.
    char dst[4] = {'Z', 'Z', 'Z', 'Z'};
    copy_stnum(dst, "0123456", 3);
    EXPECT_EQ(std::string(dst, 4), "123Z");
}

// The word-wise forms against byte loops written the plain way, over every
// text of a small alphabet: the bytes written, and those left, must agree.
TEST(CopyQar, SameBytesAsAPlainLoop) {
    const char alphabet[] = {' ', '\0', 'A', '*'};
    for (int n = 1; n <= 9; ++n) {
        int combos = 1;
        for (int i = 0; i < n; ++i) combos *= 4;
        for (int c = 0; c < combos; ++c) {
            char src[9];
            for (int i = 0, v = c; i < n; ++i, v /= 4) src[i] = alphabet[v % 4];
            for (int convert = 0; convert < 2; ++convert) {
                char want[12], got[12];
                std::memset(want, 'Z', sizeof want);
                std::memset(got, 'Z', sizeof got);
                std::memcpy(want, src, static_cast<std::size_t>(n));
                int end = n;
                while (end > 0 && want[end - 1] == ' ') --end;
                for (int i = 0; convert && i < end; ++i)
                    if (want[i] == '*') want[i] = static_cast<char>(i > 0 && want[i - 1] == ' ' ? 0xC9 : 0xE9);
                want[end] = '\0';
                copy_qar(got, src, n, 0, convert);
                ASSERT_EQ(std::string(got, sizeof got), std::string(want, sizeof want)) << n << ' ' << c;
            }
        }
    }
}

TEST(CopyStnum, FieldFormSameBytesAsThePlainForm) {
    // Every seven bytes of '0', '1' and NUL, so texts of any length with
    // leading zeros and leftovers after their NUL; an unterminated field too.
    const char alphabet[] = {'0', '1', '\0'};
    for (int c = 0; c < 3 * 3 * 3 * 3 * 3 * 3 * 3; ++c) {
        Field<6> f;
        for (int i = 0, v = c; i < 7; ++i, v /= 3) f.b[i] = alphabet[v % 3];
        char want[10], got[10];
        std::memset(want, 'Z', sizeof want);
        std::memset(got, 'Z', sizeof got);
        char src[16] = {};
        std::memcpy(src, f.b, 7);  // room for the plain form to read past an unterminated field
        copy_stnum(want, src, 7);
        if (f.b[6] != '\0') continue;  // the field form reads only a terminated field past its width
        copy_stnum<7>(got, f);
        ASSERT_EQ(std::string(got, sizeof got), std::string(want, sizeof want)) << c;
    }
    struct {
        Field<6> number;
        char next[8];
    } unterminated;
    std::memcpy(unterminated.number.b, "0012345", 7);
    std::memcpy(unterminated.next, "6\0\0\0\0\0\0", 8);
    char got[8];
    std::memset(got, 'Z', sizeof got);
    copy_stnum<7>(got, unterminated.number);
    EXPECT_EQ(std::string(got, 8), std::string("123456\0Z", 8));
}

// The typed copies accept exactly the widths that fit the field and the
// caller's array: one byte less in the array, or one more taken, does not compile.
template <class D, class F>
concept Copies = requires(D& d, const F& f) { copy_qar(d, f, 0, 0); };
template <class D, class F>
concept CopiesWithNul = requires(D& d, const F& f) { copy_qar<Take::with_nul>(d, f, 0, 0); };
template <std::size_t Skip, class D, class F>
concept CopiesAfter = requires(D& d, const F& f) { copy_qar_after<Skip>(d, f, 0, 0); };
template <std::size_t Width, class D, class F>
concept CopiesPrefix = requires(D& d, const F& f) { copy_qar_prefix<Width>(d, f, 0, 0); };
template <std::size_t Width, class D, class F, class Next>
concept RunsOn = requires(D& d, const F& f, const Next& n) { copy_qar_run_on<Width>(d, f, n, 0, 0); };
template <class D, class F>
concept CopiesCode = requires(D& d, const F& f) { copy_cpc(d, f, 0); };
template <std::size_t Width, class D, class F>
concept CopiesNumber = requires(D& d, const F& f) { copy_stnum<Width>(d, f); };

static_assert(Copies<char[7], Field<6>> && !Copies<char[6], Field<6>>);
static_assert(CopiesWithNul<char[8], Field<6>> && !CopiesWithNul<char[7], Field<6>>);
static_assert(CopiesAfter<4, char[27], Field<30>> && !CopiesAfter<4, char[26], Field<30>>);
static_assert(!CopiesAfter<30, char[256], Field<30>>);
static_assert(CopiesPrefix<3, char[4], char[7]> && !CopiesPrefix<4, char[4], char[7]>);
static_assert(!CopiesPrefix<8, char[16], char[7]>);
static_assert(RunsOn<7, char[8], Field<2>, Field<4>> && !RunsOn<7, char[7], Field<2>, Field<4>>);
static_assert(!RunsOn<9, char[16], Field<2>, Field<4>> && !RunsOn<3, char[8], Field<2>, Field<4>>);
static_assert(CopiesCode<char[11], Field<10>> && !CopiesCode<char[10], Field<10>>);
static_assert(!CopiesCode<char[7], Field<6>>);
static_assert(CopiesNumber<7, char[8], Field<6>> && !CopiesNumber<7, char[8], Field<7>>);
static_assert(!CopiesNumber<7, char[6], Field<4>>);

TEST(TypedCopies, TakeTheFieldsBytes) {
    Field<6> type;
    type.lset("RUE");
    char dst[8];
    std::memset(dst, 'Z', sizeof dst);
    copy_qar(dst, type, 0, 0);
    EXPECT_EQ(std::string(dst, 8), std::string("RUE\0  ZZ", 8));
    std::memset(dst, 'Z', sizeof dst);
    copy_qar<Take::with_nul>(dst, type, 0, 0);
    EXPECT_EQ(std::string(dst, 8), std::string("RUE   \0\0", 8));

    Field<30> slot;
    slot.lset("0019Street name missing");
    char message[32];
    copy_qar_after<4>(message, slot, 0, 0);
    EXPECT_STREQ(message, "Street name missing");
}

// A copy that runs on takes the next member's bytes after the field's NUL,
// and a final run of blanks among them is cut there.
TEST(TypedCopies, RunOnIntoTheNextMember) {
    struct {
        Field<2> service;
        Field<4> route;
    } rep;
    static_assert(sizeof rep == sizeof rep.service + sizeof rep.route);
    rep.service.set("RR");
    struct Case {
        const char* route;
        std::string want;
    } cases[] = {
        {"0012", std::string("RR\0" "0012\0", 8)},
        {"1   ", std::string("RR\0" "1\0  Z", 8)},
        {"    ", std::string("RR\0\0   Z", 8)},
    };
    for (const Case& c : cases) {
        rep.route.lset(c.route);
        char dst[8];
        std::memset(dst, 'Z', sizeof dst);
        copy_qar_run_on<7>(dst, rep.service, rep.route, 1, 1);
        EXPECT_EQ(std::string(dst, 8), c.want) << c.route;
    }
}

// ---------------------------------------------------------------------------

std::string str(const char* field, std::size_t cap) { return std::string(field, ::strnlen(field, cap)); }
#define S(field) str(field, sizeof(field))

struct Block {
    kovo_ruvo_search_rec rec;
    Block() { std::memset(&rec, 'Z', sizeof rec); }
    bool untouched() const {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&rec);
        for (std::size_t i = 0; i < sizeof rec; ++i)
            if (p[i] != 'Z') return false;
        return true;
    }
};

class AddrSearch : public ::testing::Test {
protected:
    static search_fixture::Dir* dir;
    static void SetUpTestSuite() { dir = new search_fixture::Dir; }
    static void TearDownTestSuite() {
        kovo_ruvo_clean();
        delete dir;
    }
    void SetUp() override {
        ASSERT_EQ(dir->error, "");
        kovo_ruvo_clean();
        ASSERT_EQ(kovo_ruvo_init(dir->out.path.c_str()), 0);
    }
};
search_fixture::Dir* AddrSearch::dir = nullptr;

TEST_F(AddrSearch, FirstNextUntilFourteen) {
    const char types[] = "12345";
    for (int i = 0; i < 5; ++i) {
        Block b;
        ASSERT_EQ(kovo_ruvo_addrsearch(0, "K1A 0B1", i == 0 ? KOVO_RUVO_SEARCH_FIRST : KOVO_RUVO_SEARCH_NEXT,
                                       &b.rec),
                  0)
            << i;
        EXPECT_EQ(b.rec.record_type, types[i]);
        EXPECT_EQ(S(b.rec.postal_code), "K1A 0B1");
    }
    Block end;
    EXPECT_EQ(kovo_ruvo_addrsearch(0, "K1A 0B1", KOVO_RUVO_SEARCH_NEXT, &end.rec), KOVO_RUVO_SEARCH_END);
    EXPECT_EQ(S(end.rec.postal_code), "K1A 0B1");
    EXPECT_EQ(end.rec.number_code, -1);
    EXPECT_EQ(end.rec.record_type, '\0');
    EXPECT_EQ(S(end.rec.municipality), "");
    EXPECT_EQ(S(end.rec.street_name), "");
    EXPECT_EQ(S(end.rec.route_number), "");
    // At the end a mode other than 0 and 1 reports "not found", record untouched.
    Block b;
    ASSERT_EQ(kovo_ruvo_addrsearch(0, "K1A0B2", KOVO_RUVO_SEARCH_FIRST, &b.rec), 0);
    Block other;
    EXPECT_EQ(kovo_ruvo_addrsearch(0, "K1A0B2", 2, &other.rec), KOVO_RUVO_SEARCH_INVALID);
    EXPECT_TRUE(other.untouched());
}

TEST_F(AddrSearch, CodeCleaningAndRefusals) {
    struct Case {
        const char* code;
        int want;
    } cases[] = {
        {"K1A 0B1", 0},     {"K1A-0B1", 0},        {" \tK1A\n0B1 ", 0}, {"K1A0B1XYZ", 0},
        {"K1A0B1x", 0},     {"k1a0b1x", 11},       {"K1A 0B", 11},      {"", 11},
        {"K1A0B0", 11},     {"- - - - - -", 11},
    };
    for (const Case& c : cases) {
        Block b;
        EXPECT_EQ(kovo_ruvo_addrsearch(0, c.code, KOVO_RUVO_SEARCH_FIRST, &b.rec), c.want) << c.code;
        if (c.want != 0) {
            EXPECT_TRUE(b.untouched()) << c.code;
        }
    }
    Block b;
    EXPECT_EQ(kovo_ruvo_addrsearch(0, nullptr, KOVO_RUVO_SEARCH_FIRST, &b.rec), 11);
    EXPECT_EQ(kovo_ruvo_addrsearch2(0, nullptr, KOVO_RUVO_SEARCH_NEXT, &b.rec), 11);
    EXPECT_TRUE(b.untouched());
    EXPECT_EQ(kovo_ruvo_addrsearch(0, "K1A0B1", KOVO_RUVO_SEARCH_FIRST, nullptr), 11);
    EXPECT_EQ(kovo_ruvo_addrsearch2(0, "K1A0B1", KOVO_RUVO_SEARCH_FIRST, nullptr), 11);
    // Not initialised: refused, record untouched.
    kovo_ruvo_clean();
    EXPECT_EQ(kovo_ruvo_addrsearch(0, "K1A0B1", KOVO_RUVO_SEARCH_FIRST, &b.rec), 11);
    EXPECT_EQ(kovo_ruvo_addrsearch2(0, "K1A0B1", KOVO_RUVO_SEARCH_NEXT, &b.rec), 11);
    EXPECT_TRUE(b.untouched());
}

TEST_F(AddrSearch, LeavesTheLastErrorAlone) {
    kovo_ruvo_init(dir->out.path.c_str());  // already initialised: fails with 2
    char before[256], after[256];
    int code = kovo_ruvo_geterr(before, sizeof before);
    ASSERT_EQ(code, 2);
    kovo_ruvo_clean();
    ASSERT_EQ(kovo_ruvo_init(dir->out.path.c_str()), 0);
    code = kovo_ruvo_geterr(before, sizeof before);
    for (int valid : {1, 0}) {
        ruvo::lib().kovo_ruvo_soa_valid = valid;
        Block b;
        kovo_ruvo_addrsearch(0, "K1A0B1", KOVO_RUVO_SEARCH_FIRST, &b.rec);
        kovo_ruvo_addrsearch2(0, "K1A0B1", KOVO_RUVO_SEARCH_NEXT, &b.rec);
        kovo_ruvo_addrsearch(0, "K1A0B", KOVO_RUVO_SEARCH_FIRST, &b.rec);
        EXPECT_EQ(kovo_ruvo_geterr(after, sizeof after), code);
        EXPECT_STREQ(after, before);
        EXPECT_EQ(ruvo::lib().kovo_ruvo_soa_valid, valid);  // the statement's validity too
    }
}

TEST_F(AddrSearch, FieldsOfEachRecordType) {
    Block r[5];
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(kovo_ruvo_addrsearch2(0, "K1A0B1", i == 0 ? KOVO_RUVO_SEARCH_FIRST : KOVO_RUVO_SEARCH_NEXT,
                                        &r[i].rec),
                  0);
    const std::string montreal = "MONTREAL" + std::string(22, ' ');
    for (const Block& b : r) {
        EXPECT_EQ(S(b.rec.municipality), montreal);
        EXPECT_EQ(S(b.rec.province), "QC");
        EXPECT_EQ(S(b.rec.postal_code), "K1A 0B1");
    }
    // Civic: fixed-width values keep their trailing blanks; numbers lose
    // their leading zeros; suffix texts; suites with addrsearch2.
    const kovo_ruvo_search_rec& c = r[0].rec;
    EXPECT_EQ(S(c.street_name), "ECOLE" + std::string(25, ' '));
    EXPECT_EQ(S(c.street_type), "RUE   ");
    EXPECT_EQ(S(c.street_direction), "E ");
    EXPECT_EQ(S(c.begin_number), "2");
    EXPECT_EQ(S(c.begin_suffix), "A ");
    EXPECT_EQ(S(c.end_number), "98");
    EXPECT_EQ(S(c.end_suffix), "1/2");
    EXPECT_EQ(c.number_code, 2);
    EXPECT_EQ(S(c.begin_suite), "101   ");
    EXPECT_EQ(S(c.end_suite), "1999  ");
    EXPECT_EQ(S(c.service), "");
    EXPECT_EQ(S(c.begin_box), "");
    EXPECT_EQ(S(c.installation_area), "");
    // Served by a route: boxes, service type and route number; blank
    // suffixes come out as two blanks.
    const kovo_ruvo_search_rec& s = r[1].rec;
    EXPECT_EQ(S(s.street_name), "SAINT" + std::string(25, ' '));
    EXPECT_EQ(S(s.begin_number), "1");
    EXPECT_EQ(S(s.end_number), "99");
    EXPECT_EQ(S(s.begin_suffix), "  ");
    EXPECT_EQ(S(s.begin_box), "00001");
    EXPECT_EQ(S(s.end_box), "00099");
    EXPECT_EQ(S(s.service), "RR");
    EXPECT_EQ(S(s.route_number), "12");
    EXPECT_EQ(s.number_code, 1);
    EXPECT_EQ(S(s.begin_suite), "");
    // PO box: installation (qualifier loses its blanks), boxes, PO, no street.
    const kovo_ruvo_search_rec& p = r[2].rec;
    EXPECT_EQ(S(p.installation_area), montreal);
    EXPECT_EQ(S(p.installation_type), "STN  ");
    EXPECT_EQ(S(p.installation_qualifier), "LEVIS");
    EXPECT_EQ(S(p.begin_box), "00100");
    EXPECT_EQ(S(p.end_box), "00300");
    EXPECT_EQ(S(p.service), "PO");
    EXPECT_EQ(S(p.street_name), "");
    EXPECT_EQ(S(p.begin_number), "");
    EXPECT_EQ(p.number_code, -1);
    // Rural route and general delivery.
    EXPECT_EQ(S(r[3].rec.service), "RR");
    EXPECT_EQ(S(r[3].rec.route_number), "3");
    EXPECT_EQ(S(r[3].rec.installation_qualifier), "MAIN");
    EXPECT_EQ(r[3].rec.number_code, -1);
    EXPECT_EQ(S(r[4].rec.service), "GD");
    EXPECT_EQ(S(r[4].rec.installation_qualifier), "CENTRE");
    EXPECT_EQ(S(r[4].rec.route_number), "");
}

// Only the documented fields are written: the reserved bytes stay, and
// addrsearch stops at byte 796.
TEST_F(AddrSearch, WritesOnlyItsFields) {
    Block b;
    ASSERT_EQ(kovo_ruvo_addrsearch(0, "K1A0B1", KOVO_RUVO_SEARCH_FIRST, &b.rec), 0);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&b.rec);
    struct Range {
        std::size_t from, to;
    } reserved[] = {{0, 160}, {240, 252}, {296, 312}, {384, 467}, {468, 752}, {796, 812}};
    for (const Range& r : reserved)
        for (std::size_t i = r.from; i < r.to; ++i) EXPECT_EQ(p[i], 'Z') << i;
    // Numbers take 7 bytes of their 8.
    EXPECT_EQ(b.rec.begin_number[7], 'Z');
    EXPECT_EQ(b.rec.route_number[7], 'Z');
    Block s;
    ASSERT_EQ(kovo_ruvo_addrsearch2(0, "K1A0B1", KOVO_RUVO_SEARCH_FIRST, &s.rec), 0);
    EXPECT_EQ(S(s.rec.begin_suite), "101   ");
}

TEST_F(AddrSearch, AccentedNamesOnRequest) {
    Block r[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(kovo_ruvo_addrsearch(KOVO_RUVO_SEARCH_ACCENTS | 0x3F, "K1A0B1",
                                       i == 0 ? KOVO_RUVO_SEARCH_FIRST : KOVO_RUVO_SEARCH_NEXT, &r[i].rec),
                  0);
    EXPECT_EQ(S(r[0].rec.municipality), "MONTR\xC9" "AL");
    EXPECT_EQ(S(r[0].rec.street_name), "\xC9" "COLE");
    EXPECT_EQ(S(r[1].rec.street_name), "SAINT" + std::string(25, ' '));
    EXPECT_EQ(S(r[2].rec.installation_qualifier), "L\xC9VIS");
    // Other flag bits ask for nothing.
    Block plain;
    ASSERT_EQ(kovo_ruvo_addrsearch(0x3F, "K1A0B1", KOVO_RUVO_SEARCH_FIRST, &plain.rec), 0);
    EXPECT_EQ(S(plain.rec.municipality), "MONTREAL" + std::string(22, ' '));
    EXPECT_EQ(S(plain.rec.street_name), "ECOLE" + std::string(25, ' '));
}

// The search keeps no position of its own: an address check reads the
// postal file too, and a next call continues after the record it read last.
TEST_F(AddrSearch, NextAfterAnAddressCheckContinuesWhereTheCheckRead) {
    struct Case {
        const char *line1, *last_line;
        int want;
        char type;
    } cases[] = {
        // The check reads the K1A0A9 record, whose successor is the first of K1A0B1.
        {"1 BANK ST", "OTTAWA ON K1A 0A9", 0, '1'},
        // The check reads the K1A0B2 record: nothing of K1A0B1 follows it.
        {"1 ELGIN ST", "OTTAWA ON K1A 0B2", KOVO_RUVO_SEARCH_END, '\0'},
    };
    for (const Case& c : cases) {
        Block b;
        ASSERT_EQ(kovo_ruvo_addrsearch(0, "K1A0B1", KOVO_RUVO_SEARCH_FIRST, &b.rec), 0);
        ASSERT_EQ(b.rec.record_type, '1');
        kovo_ruvo_addr addr;
        kovo_ruvo_detail detail;
        ASSERT_EQ(kovo_ruvo_match(c.line1, "", c.last_line, &addr, &detail), 0) << c.line1;
        Block n;
        EXPECT_EQ(kovo_ruvo_addrsearch(0, "K1A0B1", KOVO_RUVO_SEARCH_NEXT, &n.rec), c.want) << c.line1;
        EXPECT_EQ(n.rec.record_type, c.type) << c.line1;
    }
}

__attribute__((noinline)) void allocation_probe() {
    auto* p = new std::string(100, 'x');
    delete p;
}

TEST_F(AddrSearch, NoHeapAllocationPerCall) {
    Block b;
    std::size_t before = alloc_counter::count();
    allocation_probe();
    ASSERT_GT(alloc_counter::count() - before, 0u) << "the counter sees no allocation";
    before = alloc_counter::count();
    int calls = 0;
    for (int flags : {0, KOVO_RUVO_SEARCH_ACCENTS}) {
        int mode = KOVO_RUVO_SEARCH_FIRST;
        while (kovo_ruvo_addrsearch2(flags, "K1A0B1", mode, &b.rec) == 0) {
            mode = KOVO_RUVO_SEARCH_NEXT;
            ++calls;
        }
    }
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(alloc_counter::count() - before, 0u);
}

}  // namespace
