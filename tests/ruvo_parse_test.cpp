// Last-line splitter: outputs and result for typical and awkward last lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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
    // Parentheses around the province separate words like blanks.
    {"MONTR\xC9" "AL (QU\xC9" "BEC) H3H 1G4", 64, 64, 64, "MONTREAL", "QUEBEC", "H3H 1G4", 0},
    {"Moncton (Nouveau-Brunswick) E1C 1H1", 64, 64, 64, "Moncton", "Nouveau-Brunswick", "E1C 1H1",
     0},
    {"Gatineau (Qu\xE9" "bec)", 64, 64, 64, "Gatineau", "Quebec", "", 0},
    {"OTTAWA (ON)K1A0B1", 64, 64, 64, "OTTAWA", "ON", "K1A0B1", 0},
    // The country after a Canadian code is no part of the code or the province.
    {"MISSISSAUGA ON L4W 5G1 CANADA", 64, 64, 64, "MISSISSAUGA", "ON", "L4W 5G1", 0},
    {"PORT COQUITLAM BC V3B 8B2, CA", 64, 64, 64, "PORT COQUITLAM", "BC", "V3B 8B2", 0},
    {"Mississauga ON L4W5G1, Canada.", 64, 64, 64, "Mississauga", "ON", "L4W5G1", 0},
    // Only as the last word after a Canadian code; CA elsewhere is California.
    {"MISSISSAUGA ON L4W 5G1 CANADA POST", 64, 64, 64, "MISSISSAUGA", "ON", "L4W 5G1 CANADA POST",
     0},
    {"SACRAMENTO CA 95814", 64, 64, 64, "SACRAMENTO", "CA", "95814", 1},
    {"SACRAMENTO 95814 CA", 64, 64, 64, "SACRAMENTO 95814", "", "95814 CA", 1},
    {"L4W 5G1 CANADIAN", 64, 64, 64, "", "", "L4W 5G1 CANADIAN", 0},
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
    // The longest word with its three errors, and one letter beyond.
    EXPECT_EQ(ruvo::kovo_ruvo_lex("MASSACHUSETTSXXX 02134", &kind), 16);
    EXPECT_EQ(kind, ruvo::STATE);
    EXPECT_EQ(ruvo::kovo_ruvo_lex("MASSACHUSETTSXXXX 02134", &kind), 18);
    EXPECT_EQ(kind, ruvo::WORD);
    // Exact only for the exception list: one letter more is a province.
    EXPECT_EQ(ruvo::kovo_ruvo_lex("ALBERTS", &kind), 7);
    EXPECT_EQ(kind, ruvo::PROV);
    EXPECT_EQ(ruvo::kovo_ruvo_lex("MOUNT", &kind), 5);
    EXPECT_EQ(kind, ruvo::WORD);
    EXPECT_EQ(ruvo::kovo_ruvo_lex("MOUNTS", &kind), 6);  // MONT with two errors in four
    EXPECT_EQ(kind, ruvo::WORD);
    EXPECT_EQ(ruvo::kovo_ruvo_lex("MOUT", &kind), 4);  // MONT with one
    EXPECT_EQ(kind, ruvo::STATE);
}

// The tables byte by byte, written out independently of how the library
// builds them: class, upper case and folded form of each byte.
TEST(RuvoParse, CharacterTablesByteByByte) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        bool ascii_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool letter = ascii_letter || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
        bool digit = c >= '0' && c <= '9';
        bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0;
        EXPECT_EQ(ruvo::kovo_ruvo_charmap[c], letter ? 1 : digit ? 2 : space ? 4 : 0);
        bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
        EXPECT_EQ(ruvo::kovo_ruvo_uppmap[c], lower ? c - 0x20 : c);
        EXPECT_EQ(ruvo::sep_chars[c], c == '\'' || c == '-' || c == '.' || c == '_');
    }
    // 0xC0-0xFF folded; '*' marks the bytes that become a blank.
    const char high[] = "AAAAAA\xC6" "CEEEEIIIIDNOOOOO*OUUUUY\xDE\xDF"
                        "aaaaaa\xE6" "ceeeeiiiidnooooo*ouuuuy\xFEy";
    ASSERT_EQ(sizeof high - 1, 64u);
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        int want = ' ';
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) want = c;
        if (c >= 0xC0) want = high[c - 0xC0] == '*' ? ' ' : static_cast<unsigned char>(high[c - 0xC0]);
        EXPECT_EQ(ruvo::kovo_ruvo_normap[c], want);
    }
}

// word_matches rule by rule: one row against a text, exact or fuzzy.
TEST(RuvoParse, WordMatchSteps) {
    struct M {
        const char* row;  // the row's words joined with blanks
        const char* text;
        int fuzzy, matched, length;
    } cases[] = {
        {"ONTARIO", "ONTARIO K1A", 0, 1, 7},
        {"ONTARIO", "  ontario", 0, 1, 9},         // gap skipped, case and accents folded
        {"QUEBEC", "QU\xC9" "BEC", 0, 1, 6},
        {"ONTARIO", "ONTARO", 1, 1, 6},            // a letter missing from the text
        {"ONTARIO", "ONTTARIO", 1, 1, 8},          // a letter too many in the text
        {"ONTARIO", "ONTXRIO", 1, 1, 7},           // one substitution
        {"ONTARIO", "ONTARIOS", 1, 1, 8},          // one trailing letter
        {"ONTARIO", "ONTAIRO", 1, 0, 0},           // a swap is two errors
        {"ONTARIO", "ONTARO", 0, 0, 0},            // exact mode takes no error
        {"ONTARIO", "ONTARIOSS", 1, 0, 0},         // two trailing letters in seven
        {"ONTARIO", "ONTAR", 1, 0, 0},             // two letters missing
        {"ONT", "ONX", 1, 0, 0},                   // three letters: exact only
        {"SASKATCHEWAN", "SASKACHEWN", 1, 1, 10},  // two errors in twelve letters
        {"SASKATCHEWAN", "SASKACHEWNN", 1, 1, 11},
        {"SASKATCHEWAN", "SSKACHEWN", 1, 1, 9},    // three errors in twelve
        {"SASKATCHEWAN", "SSKACHEWNX", 1, 0, 0},   // four errors in twelve
        {"MASSACHUSETTS", "MASSACHUSETTSXXX", 1, 1, 16},
        {"MASSACHUSETTS", "MASSACHUSETTSXXXX", 1, 0, 0},
        {"N W T", "N.W.T.", 0, 1, 6},              // separators between words and after the last
        {"N W T", "N-W_T'. X1A", 0, 1, 7},
        {"N W T", "N.W.T.X1A", 0, 0, 0},           // a compound after the separators
        {"MONT", "MONT-ROYAL", 1, 0, 0},
        {"N W T", "N, W, T", 0, 1, 7},             // commas skipped before each word
        {"QC", ", QC H3Z", 0, 1, 4},
        {"QC", "(QC)", 0, 0, 0},                   // other punctuation is no gap
        {"QC", "QC,", 0, 1, 2},                    // a comma after the last word is left out
        {"NEW BRUNSWICK", "NEW", 1, 0, 0},
        {"NEW BRUNSWICK", "NEWBRUNSWICK", 1, 0, 0},
    };
    for (const M& k : cases) {
        SCOPED_TRACE(std::string(k.row) + " / " + k.text);
        ruvo::WordRow row{};
        std::string words(k.row);
        for (std::size_t at = 0; at <= words.size();) {
            std::size_t end = words.find(' ', at);
            if (end == std::string::npos) end = words.size();
            words.copy(row.words[row.count++], end - at, at);
            at = end + 1;
        }
        int length = -1;
        EXPECT_EQ(ruvo::word_matches(row, k.text, k.fuzzy, &length), k.matched);
        EXPECT_EQ(length, k.length);
    }
}

// The indexed search gives what trying every row from the last would give,
// over each row's text with every single edit and a few neighbours.
TEST(RuvoParse, WordSearchAsEveryRowTried) {
    struct L {
        const ruvo::WordRow* list;
        int rows;
    } lists[] = {{ruvo::kovo_ruvo_exc_list, ruvo::EXC_LIST_ROWS},
                 {ruvo::kovo_ruvo_prov_list, ruvo::PROV_LIST_ROWS},
                 {ruvo::kovo_ruvo_state_list, ruvo::STATE_LIST_ROWS}};
    auto joined = [](const ruvo::WordRow& r, char gap) {
        std::string s;
        for (int i = 0; i < r.count; ++i) {
            if (i) s += gap;
            s += r.words[i];
        }
        return s;
    };
    std::vector<std::string> texts = {"", " ", ",", "(ON)", "X", "1", std::string(40, 'A')};
    const char inserts[] = {'A', 'E', 'S', 'X', '1', '\xE9', '-', ' ', ','};
    const char* const prefixes[] = {"", " ", ", ", ".", " \t"};
    const char* const suffixes[] = {"", " K1A 0B1", "-X", ". ", "S", ","};
    for (const L& l : lists)
        for (int r = 0; r < l.rows; ++r)
            for (char gap : {' ', '.'}) {
                std::string w = joined(l.list[r], gap);
                std::vector<std::string> v = {w};
                for (std::size_t i = 0; i < w.size(); ++i) {
                    v.push_back(w.substr(0, i) + w.substr(i + 1));
                    v.push_back(w.substr(0, i) + 'X' + w.substr(i + 1));
                    if (i + 1 < w.size()) v.push_back(w.substr(0, i) + w[i + 1] + w[i] + w.substr(i + 2));
                }
                for (std::size_t i = 0; i <= w.size(); ++i)
                    for (char c : inserts) v.push_back(w.substr(0, i) + c + w.substr(i));
                for (std::size_t i = 0; i < v.size(); ++i)
                    texts.push_back(prefixes[i % 5] + v[i] + suffixes[i % 6]);
            }
    int matched = 0;
    for (const std::string& text : texts)
        for (const L& l : lists)
            for (int fuzzy = 0; fuzzy < 2; ++fuzzy) {
                int want_length = 0, want = -1;
                for (int i = l.rows - 1; i >= 0; --i)
                    if (ruvo::word_matches(l.list[i], text.c_str(), fuzzy, &want_length)) {
                        want = i;
                        break;
                    }
                int length = -1;
                int got = ruvo::kovo_ruvo_word_search(l.list, l.rows, text.c_str(), fuzzy, &length);
                ASSERT_EQ(got, want) << text << " fuzzy " << fuzzy;
                ASSERT_EQ(length, want_length) << text << " fuzzy " << fuzzy;
                matched += got >= 0;
            }
    EXPECT_GT(matched, 10000);  // the edits hit rows, not only misses
}

}  // namespace
