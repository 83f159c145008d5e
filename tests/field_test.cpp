#include "qarn/field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qarn/blanks.h"

using qarn::Field;
using qarn::Text;

TEST(Field, LayoutIsWidthPlusOne) {
    static_assert(sizeof(Field<35>) == 36);
    static_assert(sizeof(Field<6>[50]) == 350);
}

TEST(Field, WritesAreBoundedByWidth) {
    Field<4> f{};
    f.set("ABCDEFGH");
    EXPECT_EQ(f.view(), "ABCD");
    f.lset("AB");
    EXPECT_EQ(f.view(), "AB  ");
    f.set("");
    EXPECT_TRUE(f.empty());
    f.lset(std::string(5000, 'x'));
    EXPECT_EQ(f.view(), "xxxx");
    EXPECT_EQ(f.b[4], '\0');
}

TEST(Text, AppendsAreCutAtCapacity) {
    Text<5> t("ABC");
    t.append("DEFG");
    EXPECT_EQ(t.view(), "ABCDE");
    t.push_back('Z');
    EXPECT_EQ(t.size(), 5u);
    t.truncate(2);
    EXPECT_EQ(t.view(), "AB");
    EXPECT_STREQ(t.c_str(), "AB");
}

// Every pair of six-byte fields over a small alphabet, bytes after a NUL
// included: the word comparison answers as the views do.
TEST(Field, SameTextAgreesWithTheViews) {
    const char alphabet[] = {'A', 'B', '\0'};
    constexpr int kFields = 3 * 3 * 3 * 3 * 3 * 3;
    std::vector<Field<6>> fields(kFields);
    for (int c = 0; c < kFields; ++c) {
        for (int i = 0, v = c; i < 6; ++i, v /= 3) fields[c].b[i] = alphabet[v % 3];
        fields[c].b[6] = '\0';
    }
    for (const Field<6>& a : fields)
        for (const Field<6>& b : fields) ASSERT_EQ(qarn::same_text(a, b), a.view() == b.view()) << a.view() << '|' << b.view();
    // The byte after the width is never read as text.
    Field<6> x, y;
    x.set("ABCDEF");
    y.set("ABCDEF");
    y.b[6] = 'Z';
    EXPECT_TRUE(qarn::same_text(x, y));
}

TEST(Field, SetOfTheFullWidthOrLess) {
    Field<6> f;
    f.set("ABCDEF");
    EXPECT_EQ(f.view(), "ABCDEF");
    EXPECT_EQ(f.b[6], '\0');
    f.set(f.view().substr(1));  // from its own bytes
    EXPECT_EQ(f.view(), "BCDEF");
    f.set("GHIJKLMN");
    EXPECT_EQ(f.view(), "GHIJKL");
    f.set(std::string_view(f.b, 6));  // its own text, whole
    EXPECT_EQ(f.view(), "GHIJKL");
}

// The blank tests skip whole words of spaces: every mix of spaces, tabs and a
// letter up to three words long answers as a plain byte loop does.
TEST(Blanks, TrimAndEmptinessAgreeWithAByteLoop) {
    std::uint64_t x = 12345;
    for (int round = 0; round < 200000; ++round) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        const std::size_t n = (x >> 33) % 41;
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            x = x * 6364136223846793005u + 1442695040888963407u;
            const unsigned r = (x >> 40) % 16;
            s += r < 11 ? ' ' : r < 13 ? '\t' : r < 14 ? '\x89' : r < 15 ? '\xa0' : 'A';
        }
        std::size_t end = s.size();
        while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
        EXPECT_EQ(qarn::blanks::rtrim(s), std::string_view(s).substr(0, end)) << '[' << s << ']';
        EXPECT_EQ(qarn::blanks::blank_free_empty(s), s.find_first_not_of(" \t") == std::string::npos) << '[' << s << ']';
    }
    static_assert(qarn::blanks::rtrim("AB         \t ") == "AB");
    static_assert(qarn::blanks::blank_free_empty("          \t"));
}
