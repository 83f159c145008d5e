/*
 * Compares the string routines of qarn/vmbasic.h with exact expected texts, positions and numbers,
 * mostly through small tables. Editing, slicing and conversion return bounded texts that are cut
 * at their capacity, while LSet and str_unlim_join write into an array or Field the caller
 * supplies. Right, Seg, Pos and the substring search count positions from 1, but Mid2 counts from
 * 0. The tests share nothing but the process locale, which one of them changes and puts back.
 */
#include "qarn/vmbasic.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cstring>
#include <string>

using namespace qarn;
using namespace std::string_literals;

namespace {

struct EditCase {
    std::string in;
    // A sum of flags: 2 removes blanks and tabs, 4 drops unprintable bytes, 8 trims the front, 16
    // squeezes runs, 32 and 64 give upper and lower case, 128 trims the end. So 152 is 128 + 16 +
    // 8. Flag 1 turns a non-empty text into one blank, even together with 2.
    int code;
    std::string out;
};

}  // namespace

TEST(Edit, FlagStepsInOrder) {
    // For "AB \x01" with 132, the end trim stops at \x01, and flag 4 then drops that byte, so the
    // blank before it survives. Code 0 and the negative code leave the text as it was.
    const EditCase cases[] = {
        {"", 152, ""},
        {"", 1, ""},
        {"  MAIN   ST  ", 152, "MAIN ST"},
        {"a \t b", 16, "a b"},
        {"a\t  b", 16, "a\tb"},  // a run keeps its first character
        {"  x  ", 16, " x "},    // end runs are squeezed, not cut
        {"\tX", 8, "X"},
        {"Ab", 96, "AB"},        // lower then upper
        {"Ab", 64, "ab"},
        {"ab9z", 32, "AB9Z"},
        {"RUE DES \xC9RABLES", 4, "RUE DES RABLES"},
        {"A\x01\x7f\tB", 4, "A\tB"},
        {" A B ", 2, "AB"},
        {"\tA \tB", 2, "AB"},
        {"ANYTHING", 1, " "},
        {"ANYTHING", 3, " "},
        {"   ", 129, " "},
        {"MAIN \t ", 128, "MAIN"},
        // Long blank padding, with a tab inside it or a character just before it.
        {"AB       \t                ", 128, "AB"},
        {"X        ", 128, "X"},
        {"        ", 128, ""},
        {"Y\t               Z       ", 128, "Y\t               Z"},
        {"   ", 152, ""},
        // Trims and squeeze see the text before the printable filter drops bytes.
        {"AB \x01", 132, "AB "},
        {"A \x80 B", 20, "A  B"},
        {"\x80 A", 12, " A"},
        {"  a  b  ", 184, "A B"},
        {" a b ", 162, "AB"},
        {"x", 0, "x"},
        {"x y", -5, "x y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(Edit(c.in, c.code).view()), c.out) << "code " << c.code << " on '" << c.in << "'";
}

TEST(Edit, CaseIsAsciiWhateverTheLocale) {
    // Under a Latin-1 locale toupper maps 0xE9 to 0xC9; the engine must not,
    // whichever locale the host has set.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Where a locale is not installed, setlocale changes nothing and the checks run under the one
    // already in force.
    for (const char* loc : {"en_US.ISO-8859-1", "fr_CA.ISO-8859-1", "C.UTF-8"}) {
        std::setlocale(LC_ALL, loc);
        EXPECT_EQ(std::string(Edit("\xE9t\xE9", 32).view()), "\xE9T\xE9");
        EXPECT_EQ(std::string(Edit("\xC9T", 64).view()), "\xC9t");
    }
    // The name was copied into a string because later setlocale calls may overwrite the returned
    // one. EXPECT, unlike ASSERT, lets a failing loop still reach this line.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Edit, OverlongTextIsCutAtCapacity) {
    const std::string big = std::string(3000, 'a') + "   ";
    // 160 is 128 + 32, an end trim and capitals; the terminator checked below sits just past the
    // capacity.
    auto r = Edit(big, 160);
    EXPECT_EQ(r.size(), EditText::capacity);
    EXPECT_EQ(r[0], 'A');
    EXPECT_EQ(r.c_str()[r.size()], '\0');
    // Blank removal of a long text keeps what fits.
    EXPECT_EQ(Edit(std::string(5000, ' ') + "Z", 2).view(), "Z");
}

TEST(Slices, LeftRightSegClampPositions) {
    EXPECT_EQ(Left("ABC", 5).view(), "ABC");
    EXPECT_EQ(Left("ABC", 2).view(), "AB");
    EXPECT_EQ(Left("ABC", 0).view(), "");
    EXPECT_EQ(Left("ABC", -3).view(), "");
    EXPECT_EQ(Left(std::string(900, 'x'), 800).size(), LeftText::capacity);

    // The number is a start position, not a length: 3 gives the text from the third character on,
    // and 4 is already past the end.
    EXPECT_EQ(Right("ABX", 3).view(), "X");
    EXPECT_EQ(Right("ABX", 4).view(), "");
    EXPECT_EQ(Right("ABX", 0).view(), "ABX");
    EXPECT_EQ(Right("ABX", INT_MIN).view(), "ABX");
    EXPECT_EQ(Right("ABX", INT_MAX).view(), "");
    EXPECT_EQ(Right(std::string(900, 'x'), 1).size(), RightText::capacity);

    // Both ends are included, so 2 to 4 gives three characters. A start below 1 counts as 1, and
    // an end before the start gives an empty text.
    EXPECT_EQ(Seg("ABCDE", 2, 4).view(), "BCD");
    EXPECT_EQ(Seg("ABC", 3, 2).view(), "");
    EXPECT_EQ(Seg("ABC", 2, 9).view(), "BC");
    EXPECT_EQ(Seg("ABC", -7, 2).view(), "AB");
    EXPECT_EQ(Seg("ABC", 4, 9).view(), "");
    EXPECT_EQ(Seg("ABC", 1, INT_MAX).view(), "ABC");
    EXPECT_EQ(Seg(std::string(900, 'x'), 1, 900).size(), SegText::capacity);
}

TEST(Mid2, CutsFixedRecordsExactly) {
    std::string rec(160, 'R');
    // The s suffix keeps the embedded NULs; a plain literal would end at the first one and insert
    // two blanks.
    rec.replace(145, 6, "  \0 \0 "s);
    auto six = Mid2(rec, 145, 6);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(std::memcmp(six.data(), "  \0 \0 ", 6), 0);
    EXPECT_EQ(six.c_str()[6], '\0');
    // Of the bytes 145 to 150 asked for, a 150-byte view has only 145 to 149.
    EXPECT_EQ(Mid2(std::string_view(rec.data(), 150), 145, 6).size(), 5u);
    EXPECT_EQ(Mid2(rec, 160, 3).size(), 0u);
    EXPECT_EQ(Mid2(rec, 10, 0).size(), 0u);
    EXPECT_EQ(Mid2(rec, 10, -4).size(), 0u);
    EXPECT_EQ(Mid2(rec, -5, 8).view(), "RRR");  // bytes before 0 do not exist
    // Adding offset and length as int would overflow here.
    EXPECT_EQ(Mid2(rec, INT_MAX, INT_MAX).size(), 0u);
    EXPECT_EQ(Mid2(std::string(900, 'x'), 0, 900).size(), Mid2Text::capacity);
}

TEST(Pos, FindsFromStart) {
    // The result counts from the beginning of the text, not from start, and 0 means not found. An
    // empty sought text is found at start itself as long as start lies within the text.
    struct { std::string s, sought; int start, want; } cases[] = {
        {"ABXABX", "X", 4, 6},
        {"ABXABX", "X", 1, 3},
        {"ABC", "D", 1, 0},
        {"ABC", "", 2, 2},
        {"ABC", "", 3, 3},
        {"ABC", "", 4, 0},
        {"", "", 1, 0},
        {"ABC", "BC", 0, 2},
        {"ABC", "BC", -9, 2},
        {"ABC", "ABCD", 1, 0},
        {"ABC", "A", INT_MAX, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pos(c.s, c.sought, c.start), c.want) << c.s << " / " << c.sought << " @" << c.start;
}

TEST(LSet, PadsAndBounds) {
    char t[8];
    // The filler shows which bytes LSet writes: width 3 fills slots 0 to 2 and puts the terminator
    // in slot 3, so slot 4 must still hold '#'.
    std::memset(t, '#', sizeof t);
    EXPECT_EQ(LSet(t, "ABCDEF", 3), t);
    EXPECT_STREQ(t, "ABC");
    EXPECT_EQ(t[4], '#');
    LSet(t, "A", 3);
    EXPECT_STREQ(t, "A  ");
    std::memset(t, '#', sizeof t);
    LSet(t, "A", 0);
    EXPECT_EQ(t[0], '\0');
    EXPECT_EQ(t[1], '#');
    LSet(t, "A", -2);
    EXPECT_EQ(t[0], '\0');
    // A width past the target is clamped to it.
    LSet(t, "ABCDEFGHIJKL", 50);
    EXPECT_STREQ(t, "ABCDEFG");
    // A Field<4> takes four characters, whereas the plain char[8] above keeps one byte for the
    // terminator and takes seven.
    Field<4> f;
    LSet(f, "XY", 4);
    EXPECT_EQ(f.view(), "XY  ");
    // An empty view without storage blanks the target.
    LSet(f, std::string_view{}, 4);
    EXPECT_EQ(f.view(), "    ");
}

TEST(Numbers, StrValSpace) {
    EXPECT_EQ(Str(-5).view(), "-5");
    EXPECT_EQ(Str(0).view(), "0");
    EXPECT_EQ(Str(INT_MIN).view(), "-2147483648");
    EXPECT_EQ(Space(0).view(), "");
    EXPECT_EQ(Space(-1).view(), "");
    EXPECT_EQ(Space(3).view(), "   ");
    EXPECT_EQ(Space(100000).size(), SpaceText::capacity);

    // The sign must touch the digits, so "- 7" gives 0. Results stop at the limits of long:
    // 922337203685477580 followed by 7 is exactly LONG_MAX, while followed by 8 it would overflow
    // and gives LONG_MAX too. The expected values need a 64-bit long.
    struct { std::string s; long want; } vals[] = {
        {"12AB", 12}, {"", 0}, {"AB", 0}, {"  \t-42 ", -42}, {"+7", 7}, {"- 7", 0},
        {"007", 7}, {"\n\v\f\r9", 9}, {"99999999999999999999", LONG_MAX}, {"-99999999999999999999", LONG_MIN},
        {"-9223372036854775808", LONG_MIN}, {"9223372036854775807", LONG_MAX},
        {"9223372036854775808", LONG_MAX}, {"-9223372036854775809", LONG_MIN},
        {"9223372036854775806", LONG_MAX - 1}, {"922337203685477579", 922337203685477579L},
        {"922337203685477580", 922337203685477580L}, {"92233720368547758070", LONG_MAX},
    };
    for (const auto& v : vals) EXPECT_EQ(Val(v.s), v.want) << v.s;
}

TEST(Xlate, DropsEveryCharacterOfTheSet) {
    EXPECT_EQ(xlate("SAINT JEAN", "AEIOU .").view(), "SNTJN");
    EXPECT_EQ(xlate("ABC", "").view(), "ABC");
    EXPECT_EQ(xlate("", "A").view(), "");
    EXPECT_EQ(xlate("\xC9t\xE9", "\xE9").view(), "\xC9t");
    EXPECT_EQ(xlate(std::string(2000, 'x') + "y", "y").size(), XlateText::capacity);
}

TEST(FindFirst, EarliestThenFirstListed) {
    int pos = -1, num = -1;
    // The place in the text decides before the order of the list: RUE at 1 beats ST at 5 and num
    // is 2. At equal places the first listed wins, whatever its length.
    EXPECT_EQ(str_FIND_FIRST_SUBSTRING("RUE ST JEAN", pos, num, {"ST", "RUE", ""}), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(num, 2);
    EXPECT_EQ(str_FIND_FIRST_SUBSTRING("XAB", pos, num, {"AB", "A"}), 1);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(str_FIND_FIRST_SUBSTRING("XAB", pos, num, {"A", "AB"}), 1);
    EXPECT_EQ(num, 1);
    // An empty first candidate is skipped; a later empty one ends the list.
    EXPECT_EQ(str_FIND_FIRST_SUBSTRING("AB", pos, num, {"", "B"}), 1);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(num, 2);
    // A failed search sets both outputs to 0 instead of leaving the earlier values.
    EXPECT_EQ(str_FIND_FIRST_SUBSTRING("AB", pos, num, {"Q", "", "B"}), 0);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(str_FIND_FIRST_SUBSTRING("A. B", pos, num, {". ", ",", " ", "."}), 1);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(str_FIND_FIRST_SUBSTRING("", pos, num, {"A"}), 0);
}

TEST(FindFirst, OnlyThirtyOneCandidatesCount) {
    int pos = 0, num = 0;
    // Z is the 32nd candidate, so it is not tried even though it is the whole text; Q, the 31st,
    // still is.
    EXPECT_EQ(str_FIND_FIRST_SUBSTRING("Z", pos, num,
                                       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                                        "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25",
                                        "26", "27", "28", "29", "30", "Q", "Z"}),
              0);
    EXPECT_EQ(str_FIND_FIRST_SUBSTRING("Q", pos, num,
                                       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                                        "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25",
                                        "26", "27", "28", "29", "30", "Q", "Z"}),
              1);
    EXPECT_EQ(num, 31);
}

TEST(Join, BoundedAndTerminated) {
    char t[6];
    EXPECT_EQ(str_unlim_join(t, {"AB", "C", "", "D"}), 4u);
    EXPECT_STREQ(t, "ABCD");
    EXPECT_EQ(str_unlim_join(t, {}), 0u);
    EXPECT_STREQ(t, "");
    // The return value is the length stored, not the length wanted: ten characters are offered and
    // five fit beside the terminator.
    EXPECT_EQ(str_unlim_join(t, {"ABC", "DEFGH", "IJ"}), 5u);
    EXPECT_STREQ(t, "ABCDE");
    Field<3> f;
    str_unlim_join(f, {"XY", "Z", "W"});
    EXPECT_EQ(f.view(), "XYZ");
    // A default string_view has a null data pointer; it adds nothing and does not end the list.
    EXPECT_EQ(str_unlim_join(t, {std::string_view{}, "A", std::string_view{}}), 1u);
    EXPECT_STREQ(t, "A");
}
