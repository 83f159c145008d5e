/*
 * Checks how upper-case address text is turned into mixed case. SHIFT_CASE has two results: it
 * returns the mixed-case form and rewrites the caller's text in lower case with surplus blanks
 * removed, so the tests look at both after each call. CHECK_WORD is tried alone on lower-case
 * words, where it flags an abbreviation and appends its capitals to the output.
 */
#include "qarn/fncomp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using qarn::CaseText;
using qarn::CHECK_WORD;
using qarn::SHIFT_CASE;

namespace {

struct Case {
    std::string in;
    std::string out;   // the mixed-case result
    std::string left;  // what stays in the caller's text
};

}  // namespace

// Rules that are easy to break: MC opens a word as in McDonald, but not after a hyphen
// (D'Arcy-Mcgee). An S after an apostrophe stays small only at the end of its word, so O'Brien's
// differs from L'Sa'Sx. Bytes such as 0x01 and 0xC9 vanish from the result but remain in the
// caller's text.
TEST(ShiftCase, Examples) {
    const Case cases[] = {
        {"  RUE   ST-JEAN  ", "Rue St-Jean", "rue st-jean"},
        {"PO BOX 123", "PO Box 123", "po box 123"},
        {"RR 2", "RR 2", "rr 2"},
        {"RPO WESTDALE", "RPO Westdale", "rpo westdale"},
        {"CP 45 SUCC CENTRE-VILLE", "CP 45 Succ Centre-Ville", "cp 45 succ centre-ville"},
        {"123 1ST AVE NW", "123 1st Ave NW", "123 1st ave nw"},
        {"12A", "12A", "12a"},
        {"5E AVENUE", "5E Avenue", "5e avenue"},
        {"22ND ST", "22nd St", "22nd st"},
        {"MCDONALD BLVD", "McDonald Blvd", "mcdonald blvd"},
        {"MC", "MC", "mc"},
        {"D'ARCY-MCGEE", "D'Arcy-Mcgee", "d'arcy-mcgee"},
        {"STN A", "Stn A", "stn a"},
        {"MR", "Mr", "mr"},
        {"OF", "of", "of"},
        {"B&B", "B&B", "b&b"},
        {"O'BRIEN'S LANE", "O'Brien's Lane", "o'brien's lane"},
        {"L'SA'SX", "L'Sa'Sx", "l'sa'sx"},
        {"ST. JOHN'S", "St. John's", "st. john's"},
        {"FMO TORONTO", "FMO Toronto", "fmo toronto"},
        {"LCD GD", "LCD GD", "lcd gd"},
        {"A&W", "A&w", "a&w"},        // the last character goes with the one before it
        {"O'", "O'", "o'"},           // nothing after the apostrophe
        {"MAIN^ ST", "Main", "main^ st"},  // a caret ends the words
        {"RUE\x01 \xC9T\xC9", "Rue T", "rue\x01 \xC9t\xC9"},
        // The accent key 0xA2 is a letter of the text, not a byte to drop.
        {"DU M\xA2RIER", "Du M\xA2rier", "du m\xA2rier"},
        {"\xA2LE M\xA2R", "\xA2le M\xA2r", "\xA2le m\xA2r"},
    };
    for (const auto& c : cases) {
        char buf[80];
        // Copied anew before each call, since SHIFT_CASE changes its argument.
        std::strcpy(buf, c.in.c_str());
        const CaseText r = SHIFT_CASE(buf);
        EXPECT_EQ(std::string(r.view()), c.out) << c.in;
        EXPECT_EQ(std::string(buf), c.left) << c.in;
        // The form written into a caller's buffer is the same.
        std::strcpy(buf, c.in.c_str());
        // Starts with other text to show that the result replaces it and is not appended.
        CaseText form("stale");
        EXPECT_EQ(std::string(SHIFT_CASE(buf, sizeof buf, form)), c.out) << c.in;
        EXPECT_EQ(std::string(buf), c.left) << c.in;
    }
}

// Blank or empty input gives one blank, not an empty text, and the caller's spaces and tab are not
// trimmed.
TEST(ShiftCase, BlankTextStaysAndGivesOneBlank) {
    char buf[8] = "  \t  ";
    EXPECT_EQ(SHIFT_CASE(buf).view(), " ");
    EXPECT_STREQ(buf, "  \t  ");
    char empty[4] = "";
    EXPECT_EQ(SHIFT_CASE(empty).view(), " ");
}

TEST(ShiftCase, BoundedByTextAndResult) {
    qarn::Field<5> f;
    std::memcpy(f.b, "ABCDEF", 6);  // no terminator within the field's bytes
    // All six letters reach the result, but only five fit back into the field beside the
    // terminator.
    EXPECT_EQ(SHIFT_CASE(f).view(), "Abcdef");
    EXPECT_STREQ(f.b, "abcde");     // written back terminated within the field

    std::string big;
    // Makes 400 characters, which fit the buffer.
    for (int i = 0; i < 80; ++i) big += "MAIN ";
    char buf[512];
    std::strcpy(buf, big.c_str());
    const CaseText r = SHIFT_CASE(buf);
    EXPECT_LE(r.size(), CaseText::capacity);
    EXPECT_EQ(r.view().substr(0, 10), "Main Main ");
}

// Lack of vowels is not enough: st, blvd and ltd are refused. The empty word counts as an
// abbreviation and adds nothing.
TEST(CheckWord, AbbreviationsOnly) {
    struct { const char* word; bool abbrev; const char* out; } cases[] = {
        {"rr", true, "RR"}, {"nw", true, "NW"}, {"b&b", true, "B&B"}, {"", true, ""},
        {"st", false, ""}, {"stn", false, ""}, {"blvd", false, ""}, {"mtn", false, ""},
        {"mr&mrs", false, ""}, {"ng,", false, ""}, {"ltd", false, ""},
        {"by", false, ""}, {"rue", false, ""}, {"n.w", false, ""}, {"c\x80p", false, ""},
    };
    for (const auto& c : cases) {
        // The leading X shows that CHECK_WORD appends, and that a refused word leaves the output
        // alone.
        CaseText out("X");
        int flag = 0;
        CHECK_WORD(c.word, &flag, out);
        EXPECT_EQ(flag, c.abbrev ? 1 : 0) << c.word;
        EXPECT_EQ(std::string(out.view()), std::string("X") + c.out) << c.word;
    }
}
