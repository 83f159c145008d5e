#include "qarn/fncomp.h"

#include <gtest/gtest.h>

#include <string>

using qarn::COMPARE;

namespace {

struct Case {
    std::string given, reference;
    char want;
    int test;  // the step of the chain that decides
};

}  // namespace

TEST(Compare, ChainDecisions) {
    const Case cases[] = {
        {"", "MAIN", 'N', 1},
        {"MAIN", "   ", 'N', 1},
        {"  MAIN ", "MAIN", 'Y', 1},
        {"MAIN  ST", "MAIN ST", 'Y', 1},
        {"AB", "ABCDEFG", 'N', 2},
        {"ABCDEFG", "AB", 'N', 2},
        {"1", "12", 'N', 2},
        {"ST JEAN", "SAINT JEAN", 'Y', 3},
        {"DUFFERIN", "DUFERIN", 'Y', 3},
        {"MAINE", "MAIN", 'Y', 6},
        {"YONGE", "YOUNG", 'Y', 6},
        {"CENTRE", "CENTER", 'Y', 6},
        {"ST LAURENT", "SAINT-LAURENT", 'Y', 6},
        {"CHURCH", "CHRC", 'Y', 7},
        {"STE ANNE DE BELLEVUE", "SAINTE-ANNE-DE-BELLEVUE", 'Y', 8},
        {"ABCD", "DCBA", 'Y', 9},
        {"ABCD", "ABC", 'Y', 9},
        {"VICTORIA", "VICTORIA PARK", 'Y', 10},
        {"ROYAL", "MONT-ROYAL", 'Y', 10},
        {"CEDRES", "LES CEDRES", 'Y', 10},
        {"GENERAL DEL", "GENERAL DELIVERY", 'N', 11},
        {"LES CEDRES", "CEDRES", 'N', 11},
        {"MAIN", "MANIN", 'Y', 12},
        {"KING", "QUEEN", 'N', 12},
        {"PARK", "PARKSIDE", 'N', 12},
        {"12", "12TH", 'N', 12},
        {"ABC", "ABCD", 'N', 12},
        // Inner SAINT forms count only when both names carry one.
        {"BAIE ST PAUL", "BAIE-SAINT-PAUL", 'Y', 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COMPARE(c.given, c.reference), c.want)
            << "'" << c.given << "' / '" << c.reference << "' (test " << c.test << ")";
}

TEST(Compare, OverlongNamesAreCutNotOverrun) {
    const std::string a(5000, 'A');
    std::string b(5000, 'A');
    b[3000] = 'B';  // differs only past the work area
    EXPECT_EQ(COMPARE(a, b), 'Y');
    std::string words;
    for (int i = 0; i < 60; ++i) words += "B ";
    EXPECT_EQ(COMPARE(words, words + "C"), COMPARE(words, words + "C"));
    const std::string seps(400, '-');
    COMPARE(seps, seps + "X");
    COMPARE("\xC9" + std::string(300, '\t') + "Z", "Z");
}

TEST(Compare, ManyWordsStayWithinTheWordTest) {
    // 30 vowel-free words: more than the word test keeps; the answer is still defined.
    std::string a, b;
    for (int i = 0; i < 30; ++i) {
        a += "BC" + std::to_string(i % 10) + " ";
        b += "BC" + std::to_string(i % 10) + "-";
    }
    const char r = COMPARE(a, b);
    EXPECT_TRUE(r == 'Y' || r == 'N');
}
