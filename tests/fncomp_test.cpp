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
    // Both names are held to their first 151 characters: equal there (1).
    const std::string a(5000, 'A');
    std::string b(5000, 'A');
    b[3000] = 'B';  // differs only past the work area
    EXPECT_EQ(COMPARE(a, b), 'Y');
    const std::string seps(400, '-');
    EXPECT_EQ(COMPARE(seps, seps + "X"), 'Y');
    // 60 one-letter words, the reference one word longer: 119 of its 121
    // characters follow the given name, score 98 (3).
    std::string words;
    for (int i = 0; i < 60; ++i) words += "B ";
    EXPECT_EQ(COMPARE(words, words + "C"), 'Y');
    // The tab run squeezes to one tab: 3 characters against 1 (2).
    EXPECT_EQ(COMPARE("\xC9" + std::string(300, '\t') + "Z", "Z"), 'N');
}

TEST(Compare, ManyWordsStayWithinTheWordTest) {
    // 30 vowel-free words against the same words joined by hyphens: the
    // reference's letters are all used up by the given name (9).
    std::string a, b;
    for (int i = 0; i < 30; ++i) {
        a += "BC" + std::to_string(i % 10) + " ";
        b += "BC" + std::to_string(i % 10) + "-";
    }
    EXPECT_EQ(COMPARE(a, b), 'Y');
    // Twenty empty words before the two that match the reference's two: the
    // word test keeps the first twenty words of a name and counts the rest,
    // so it finds no match, and the order test gives 24 of 45 (12).
    const std::string x = "KLMNPRSTVWXZ", y = "BCDFGHJKLMNP";
    EXPECT_EQ(COMPARE(std::string(20, '-') + x + "-" + y, x + " " + y), 'N');
}
