// Last-line splitter: outputs and result for typical and awkward last lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ruvo.h"
#include "ruvo_lex.h"

namespace {

struct Split {
    std::string municipality, province, code;
    int result;
};

Split split(const char* line, int msize = 64, int psize = 64, int csize = 64) {
    char m[128], p[128], c[128];
    std::memset(m, '#', sizeof m);
    std::memset(p, '#', sizeof p);
    std::memset(c, '#', sizeof c);
    m[127] = p[127] = c[127] = '\0';  // an untouched output reads as the fill
    int r = kovo_ruvo_parse(line, m, msize, p, psize, c, csize);
    return {m, p, c, r};
}

struct Case {
    const char* line;
    int msize, psize, csize;
    const char* municipality;
    const char* province;
    const char* code;
    int result;
};

const Case kCases[] = {
    // Canadian codes with and without the blank.
    {"OTTAWA ON K1A 0B1", 64, 64, 64, "OTTAWA", "ON", "K1A 0B1", 0},
    {"OTTAWA ON K1A0B1", 64, 64, 64, "OTTAWA", "ON", "K1A0B1", 0},
    {"L\xE9vis qu\xE9" "bec g6v 6n2", 64, 64, 64, "Levis", "quebec", "g6v 6n2", 0},
    // ZIP, ZIP+4 with a hyphen or a blank, nine digits.
    {"BUFFALO NY 14202", 64, 64, 64, "BUFFALO", "NY", "14202", 1},
    {"BUFFALO NY 14202-1234", 64, 64, 64, "BUFFALO", "NY", "14202-1234", 1},
    {"BUFFALO NY 14202 1234", 64, 64, 64, "BUFFALO", "NY", "14202 1234", 1},
    {"BUFFALO NY 142021234", 64, 64, 64, "BUFFALO", "NY", "142021234", 1},
    {"WASHINGTON D.C. 20500", 64, 64, 64, "WASHINGTON", "D.C.", "20500", 1},
    // The last province/state or code token decides the result.
    {"DETROIT MI N9A 1A1", 64, 64, 64, "DETROIT", "MI", "N9A 1A1", 0},
    {"WINDSOR ON 48226", 64, 64, 64, "WINDSOR", "ON", "48226", 1},
    // Misspelt provinces: one error per four letters; short words exact.
    {"TORONTO ONTARO M5V 1J2", 64, 64, 64, "TORONTO", "ONTARO", "M5V 1J2", 0},
    {"TORONTO ONTAIRO M5V 1J2", 64, 64, 64, "TORONTO ONTAIRO", "", "M5V 1J2", 0},
    {"OTTAWA OT K1A 0B1", 64, 64, 64, "OTTAWA OT", "", "K1A 0B1", 0},
    // Exception-list words are never a province or state.
    {"ST ALBERT ALTA T8N 1A1", 64, 64, 64, "ST ALBERT", "ALTA", "T8N 1A1", 0},
    {"MOUNT PEARL NL A1N 1A1", 64, 64, 64, "MOUNT PEARL", "NL", "A1N 1A1", 0},
    // Separators: compounds are no province, dotted abbreviations are.
    {"MONT-ROYAL QC H3P 1A1", 64, 64, 64, "MONT-ROYAL", "QC", "H3P 1A1", 0},
    {"YELLOWKNIFE N.W.T. X1A 2L9", 64, 64, 64, "YELLOWKNIFE", "N.W.T.", "X1A 2L9", 0},
    {"ST JOHN'S NEWFOUNDLAND AND LABRADOR A1C 5M2", 64, 64, 64, "ST JOHN'S",
     "NEWFOUNDLAND AND LABRADOR", "A1C 5M2", 0},
    // Commas become blanks; the gap before a token stays in its output.
    {"MONTREAL, QC H3Z 2Y7", 64, 64, 64, "MONTREAL ", "QC", "H3Z 2Y7", 0},
    {"OTTAWA, ONTARIO, K1A 0B1", 64, 64, 64, "OTTAWA ", "ONTARIO", "  K1A 0B1", 0},
    // A province after a comma that follows another list word.
    {"ST ALBERT, AB T8N 1A1", 64, 64, 64, "ST ALBERT", "  AB", "T8N 1A1", 0},
    {"QUEBEC, QC G1R 4S9", 64, 64, 64, "QUEBEC", "  QC", "G1R 4S9", 0},
    // A code before the province.
    {"K1A 0B1 ON OTTAWA", 64, 64, 11, "K1A 0B1", "", "K1A 0B1 ON", 0},
    // Neither province nor code; empty and blank lines.
    {"TORONTO", 64, 64, 64, "TORONTO", "", "", 0},
    {"", 64, 64, 64, "", "", "", 0},
    {" \t ", 64, 64, 64, "", "", "", 0},
    {nullptr, 64, 64, 64, "", "", "", 0},
    // White space of every kind becomes one blank; accents are folded.
    {"  SAINT\t\tJEAN\xA0QC  J3B 1A1  ", 64, 64, 64, "SAINT JEAN", "QC", "J3B 1A1", 0},
    {"TROIS-RIVI\xC8RES QU\xC9" "BEC G9A 5H7", 64, 64, 64, "TROIS-RIVIERES", "QUEBEC", "G9A 5H7", 0},
    // Output sizes that cut: size - 1 source characters at most.
    {"MONTREAL QC H3Z 2Y7", 5, 2, 4, "MONT", "Q", "H3Z", 0},
    {"ST ALBERT AB T8N 1A1", 4, 1, 1, "ST", "", "", 0},
    {"ABCDEFGHIJ KLMNOPQRST UVWXYZABCD EFGHIJ", 31, 64, 64, "ABCDEFGHIJ KLMNOPQRST UVWXYZAB", "", "",
     0},
};

TEST(RuvoParse, LastLineTable) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.line ? k.line : "(null)");
        Split s = split(k.line, k.msize, k.psize, k.csize);
        EXPECT_EQ(s.municipality, k.municipality);
        EXPECT_EQ(s.province, k.province);
        EXPECT_EQ(s.code, k.code);
        EXPECT_EQ(s.result, k.result);
    }
}

std::string words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "X ";
    return s;
}

TEST(RuvoParse, OnlyTheFirst80TokensCount) {
    std::string line = words(79) + "ON K1A 0B1";
    Split s = split(line.c_str(), 0, 64, 64);
    EXPECT_EQ(s.province, "ON");
    EXPECT_EQ(s.code, "K1A 0B1");  // the code is the 81st token: the rest of the line

    line = words(80) + "ON K1A 0B1";
    char m[256];
    EXPECT_EQ(kovo_ruvo_parse(line.c_str(), m, sizeof m, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(std::string(m), words(80) + "ON K1A 0B1");
}

TEST(RuvoParse, SizeZeroLeavesBufferAlone) {
    char m[8] = "#######", p[8] = "#######", c[8];
    EXPECT_EQ(kovo_ruvo_parse("OTTAWA ON K1A 0B1", m, 0, p, 0, c, sizeof c), 0);
    EXPECT_STREQ(m, "#######");
    EXPECT_STREQ(p, "#######");
    EXPECT_STREQ(c, "K1A 0B1");
    EXPECT_EQ(kovo_ruvo_parse("BUFFALO NY 14202", nullptr, 0, nullptr, 0, nullptr, 0), 1);
}

TEST(RuvoParse, BadOutputsRefusedWithoutWriting) {
    char m[8] = "#######", p[8] = "#######", c[8] = "#######";
    EXPECT_EQ(kovo_ruvo_parse("OTTAWA ON K1A 0B1", m, sizeof m, p, -1, c, sizeof c), -1);
    EXPECT_EQ(kovo_ruvo_parse("OTTAWA ON K1A 0B1", m, sizeof m, p, sizeof p, nullptr, 5), -1);
    EXPECT_EQ(kovo_ruvo_parse(nullptr, nullptr, 1, p, sizeof p, c, sizeof c), -1);
    EXPECT_STREQ(m, "#######");
    EXPECT_STREQ(p, "#######");
    EXPECT_STREQ(c, "#######");
}

TEST(RuvoParse, WordListsSortedWithTheirCounts) {
    auto joined = [](const ruvo::WordRow& r) {
        std::string s;
        for (int i = 0; i < r.count; ++i) {
            if (i) s += ' ';
            s += r.words[i];
        }
        return s;
    };
    auto check = [&](const ruvo::WordRow* list, int rows, const char* first, const char* last) {
        EXPECT_EQ(joined(list[0]), first);
        EXPECT_EQ(joined(list[rows - 1]), last);
        for (int i = 1; i < rows; ++i) EXPECT_LT(joined(list[i - 1]), joined(list[i]));
    };
    check(ruvo::kovo_ruvo_exc_list, ruvo::EXC_LIST_ROWS, "ALBERT", "MOUNT");
    check(ruvo::kovo_ruvo_prov_list, ruvo::PROV_LIST_ROWS, "AB", "YUKON TERRITORY");
    check(ruvo::kovo_ruvo_state_list, ruvo::STATE_LIST_ROWS, "AA", "WYOMING");
    EXPECT_EQ(ruvo::PROV_LIST_ROWS, 73);
    EXPECT_EQ(ruvo::STATE_LIST_ROWS, 204);
}

TEST(RuvoParse, CaseAndAccentMaps) {
    char text[] = "abc\xE9\xF7\xFE\xFF\xDF";
    ruvo::kovo_ruvo_ucstr(text);
    EXPECT_STREQ(text, "ABC\xC9\xF7\xDE\xFF\xDF");  // 0xF7, 0xFF, 0xDF have no capital here

    char out[16];
    ruvo::kovo_ruvo_ncopy(out, "  \xC0\xE7\xC6\xFF\xD7 x  ", sizeof out);
    EXPECT_STREQ(out, "Ac\xC6y\xD7 x");  // 0xD7 is no letter: kept as it is
    EXPECT_EQ(ruvo::kovo_ruvo_normap[0xD7], ' ');
    EXPECT_EQ(ruvo::kovo_ruvo_charmap[0xA0], ruvo::CH_SPACE);
}

TEST(RuvoParse, LexerTokens) {
    int kind = -1;
    EXPECT_EQ(ruvo::kovo_ruvo_lex(nullptr, &kind), 0);
    EXPECT_EQ(kind, ruvo::EOL);
    EXPECT_EQ(ruvo::kovo_ruvo_lex("K1A 0B1 X", &kind), 8);
    EXPECT_EQ(kind, ruvo::CPC);
    EXPECT_EQ(ruvo::kovo_ruvo_lex("K1A X", &kind), 4);
    EXPECT_EQ(kind, ruvo::WORD);
    EXPECT_EQ(ruvo::kovo_ruvo_lex("1234567890123 X", &kind), 14);
    EXPECT_EQ(kind, ruvo::ZIP);
    EXPECT_EQ(ruvo::kovo_ruvo_lex("P.E.I., C1A", &kind), 6);  // the row ends at the separators
    EXPECT_EQ(kind, ruvo::PROV);
    EXPECT_EQ(ruvo::kovo_ruvo_lex("ALBERTA", &kind), 7);
    EXPECT_EQ(kind, ruvo::PROV);
}

}  // namespace
