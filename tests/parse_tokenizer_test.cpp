// Tokenizer: split_up, remove_empties, Lonesome_char, Suite_hyphen.
#include "parse_fixture.h"

namespace {

using parse_test::ParserTest;
using Words = std::vector<std::string>;

// Runs the word-splitting steps in sequence on one text and keeps the last step's result, so a
// test can look at the words, the errors and the hyphen outcome together.
class Tokenizer : public ParserTest {
protected:
    int hyphen = 0;
    // The order matters: Lonesome_char sees the words before hyphens are split, so the halves of
    // "12-345" are never candidates for its lone-letter rules.
    void run(std::string_view text) {
        tokenize(text);
        qarn::Lonesome_char(*e, 'A');
        hyphen = qarn::Suite_hyphen(*e);
    }
};

TEST_F(Tokenizer, Cases) {
    struct Case {
        const char* text;
        Words words;
        std::vector<int> errors;
        const char* suite_number;
        const char* suite_designator;
        int hyphen;
    };
    // Only a number at the front splits at its hyphens: "12-345 MAIN ST" yields two words, the
    // designator HYPHEN and a return of 1, with the suite number still empty. "MAIN ST 12-345" and
    // "A-1 MAIN ST" stay whole and return 0.
    const Case cases[] = {
        {"123 MAIN ST, APT 5", {"123", "MAIN", "ST", "APT", "5"}, {}, "", " ", 0},
        {"ST. JOHN", {"ST", "JOHN"}, {}, "", " ", 0},
        {"12 ST-JEAN. RD", {"12", "ST-JEAN.", "RD"}, {}, "", " ", 0},
        {"5 RUE L'\xC3\x89GLISE", {"5", "RUE", "L'GLISE"}, {}, "", " ", 0},
        {"5 RUE STE-\xC3\x89LIE", {"5", "RUE", "STE-\xC3\x89LIE"}, {}, "", " ", 0},
        {"MAIN ST,, APT", {"MAIN", "ST", "", "APT"}, {}, "", " ", 0},
        {"1 - 2 MAIN", {"1", "2", "MAIN"}, {}, "", " ", 0},
        // A word moved into the slot of an empty word is cleaned like any other.
        {"C. P. 240, SUCC. CENTRE-VILLE", {"C", "P", "240", "SUCC", "CENTRE-VILLE"}, {}, "", " ", 0},
        {"MAIN ST, A.P.T. 5", {"MAIN", "ST", "APT", "5"}, {}, "", " ", 0},
        {"MAIN ST,, A.P.T. 5", {"MAIN", "ST", "", "APT", "5"}, {}, "", " ", 0},
        {"MAIN ST, L'\xC3\x89GLISE", {"MAIN", "ST", "L'GLISE"}, {}, "", " ", 0},
        {"APT#5 MAIN", {"APT#", "5", "MAIN"}, {}, "", " ", 0},
        {"A 5 10 MAIN ST", {"APT", "5", "10", "MAIN", "ST"}, {89}, "", " ", 0},
        {"A 5 MAIN ST", {"A", "5", "MAIN", "ST"}, {}, "A", " ", 0},
        {"A MAIN ST", {"A", "MAIN", "ST"}, {}, "", " ", 0},
        {"123 A MAIN ST", {"123A", "MAIN", "ST"}, {8}, "", " ", 0},
        {"10 MAIN ST A 5", {"10", "MAIN", "ST", "APT", "5"}, {89}, "", " ", 0},
        {"SUITE A 100 MAIN ST", {"SUITE", "A", "100", "MAIN", "ST"}, {}, "", " ", 0},
        {"MAIN ST A", {"MAIN", "ST", "A"}, {}, "", " ", 0},
        {"12-345 MAIN ST", {"12", "345", "MAIN", "ST"}, {}, "", "HYPHEN", 1},
        {"1-2-3 MAIN ST", {"1", "2", "3", "MAIN", "ST"}, {}, "", "HYPHEN", 1},
        {"MAIN ST 12-345", {"MAIN", "ST", "12-345"}, {}, "", " ", 0},
        {"A-1 MAIN ST", {"A-1", "MAIN", "ST"}, {}, "", " ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Words, errors and suite fields all live in the engine, so each row needs a new one. The
        // single-space designator expected in most rows is the value blank_before leaves.
        e = std::make_unique<qarn::Engine>();
        e->err.count = 0;
        blank_before();
        run(c.text);
        EXPECT_EQ(words(), c.words);
        EXPECT_EQ(errs(), c.errors);
        EXPECT_EQ(B().suite_number.view(), c.suite_number);
        EXPECT_EQ(B().suite_designator.view(), c.suite_designator);
        EXPECT_EQ(hyphen, c.hyphen);
    }
}

TEST_F(Tokenizer, LoneLetterAsSuiteMarksFirstWordUsed) {
    run("A 5 MAIN ST");
    // The letter was taken as the suite number but stays in its slot, so the used mark is what
    // keeps later steps from taking it again.
    EXPECT_EQ(used(), "YNNN");
}

TEST_F(Tokenizer, SlotAfterLastWordIsAnEmptyFreeWord) {
    run("MAIN ST, RR");
    // Words are numbered from 1, so with three words slot 4 is the first one past the end. It
    // reads as free, marked N, while slot 0 has no mark at all.
    ASSERT_EQ(p().word_count, 3);
    EXPECT_EQ(p().Street.word_slot[4].view(), "");
    EXPECT_EQ(p().Street.word_used[4].view(), "N");
    EXPECT_EQ(p().Street.word_slot[0].view(), "");
    EXPECT_EQ(p().Street.word_used[0].view(), "");
}

TEST_F(Tokenizer, WithoutEndMarkSplitUpReturnsZero) {
    // Calls split_up directly, because the result depends on the closing ^, which this text lacks.
    // The last call of the test shows the same engine accepting a text that has it.
    EXPECT_EQ(qarn::split_up(*e, "12 MAIN ST"), 0);
    EXPECT_EQ(p().word_count, 3);  // "12" and "MAIN" stored, "ST" never cut
    EXPECT_EQ(p().Street.word_slot[1].view(), "12");
    EXPECT_EQ(p().Street.word_slot[2].view(), "MAIN");
    EXPECT_EQ(qarn::split_up(*e, "12 MAIN ^"), 1);
}

TEST_F(Tokenizer, MoreThanNineteenWordsKeepsTheFirstNineteen) {
    std::string text;
    for (int i = 1; i <= 25; ++i) text.append("W").append(std::to_string(i)).append(" ");
    tokenize(text);
    ASSERT_EQ(p().word_count, 19);
    // W19 in the last slot shows that the surplus words W20 to W25 were dropped, and did not
    // overwrite earlier ones.
    EXPECT_EQ(p().Street.word_slot[19].view(), "W19");
}

TEST_F(Tokenizer, LongWordIsCutToTheSlotWidth) {
    std::string w(70, 'X');
    tokenize("12 " + w);
    ASSERT_EQ(p().word_count, 2);
    EXPECT_EQ(p().Street.word_slot[2].view(), std::string(50, 'X'));
}

TEST_F(Tokenizer, LoneLetterJoinStaysWithinTheWordWidth) {
    // Exactly 50 characters, the full slot width, so joining the A would need 51. The word stays
    // as it was, yet the A is still used up: three words become two and error 8 is reported.
    std::string w = "1" + std::string(49, '2');
    run(w + " A MAIN");
    ASSERT_EQ(p().word_count, 2);
    EXPECT_EQ(p().Street.word_slot[1].view(), w);
    EXPECT_EQ(errs(), std::vector<int>{8});
}

TEST_F(Tokenizer, HyphenSplitNeverGrowsAFullArray) {
    // The text has 19 words, the most the array keeps. Splitting "1-2" would make 20, so the word
    // is left whole and 0 is returned.
    std::string text = "1-2";
    for (int i = 2; i <= 19; ++i) text.append(" W").append(std::to_string(i));
    run(text);
    EXPECT_EQ(p().word_count, 19);
    EXPECT_EQ(p().Street.word_slot[1].view(), "1-2");
    EXPECT_EQ(hyphen, 0);
}

}  // namespace
