// Civic number, suite and street name: Streetnum_suite.
#include "parse_fixture.h"

namespace {

using parse_test::ParserTest;
using Errs = std::vector<int>;

class Streetnum : public ParserTest {};

TEST_F(Streetnum, Cases) {
    struct Case {
        const char* text;
        int type_word;  // a word already taken as the street type
        const char* civic;
        const char* suite;
        const char* name;
        const char* type;
        const char* extra;
        int fraction;
        Errs errors;
    };
    const Case cases[] = {
        {"123 MAIN", 0, "123", "", "MAIN", " ", "", ' ', {}},
        {"12 345 MAIN", 0, "345", "12", "MAIN", " ", "", ' ', {}},
        {"123 1/2 MAIN", 0, "123", "", "MAIN", " ", "", '2', {}},
        {"123 5/8 MAIN", 0, "123", "", "MAIN", " ", "", ' ', {}},
        {"123 5TH", 0, "123", "", "5TH", " ", "", ' ', {}},
        {"XYZ 12 345 MAIN", 0, "345", "12", "MAIN", " ", "XYZ", ' ', {16, 81}},
        {"10 A 20 B", 0, "10", "", "A 20 B", " ", "", ' ', {}},
        {"ONE TWO 3 4 FIVE", 0, "4", "3", "FIVE", " ", "ONE TWO", ' ', {}},
        {"500 RGE RD 22", 3, "500", "", "RANGE ROAD 22", "", "", ' ', {80}},
        {"100 200 RANGE 5 RD", 5, "200", "100", "RANGE ROAD 5", "", "", ' ', {}},
        {"AB 12 CD EF", 0, " ", "", " ", " ", "AB 12 CD EF", ' ', {}},
        {"AB CD EF 12 MAIN", 0, "12", "", "MAIN", " ", "AB CD EF", ' ', {}},
        {"12 ABCDEFGHIJKLMN OPQRSTUVWXYZAB CDEFGHIJ KLMNOP", 0, "12", "",
         "ABCDEFGHIJKLMN OPQRSTUVWXYZAB", " ", "KLMNOP CDEFGHIJ", ' ', {}},
        {"1 2 3 MAIN 4", 0, "2", "1", "3 MAIN 4", " ", "", ' ', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        e = std::make_unique<qarn::Engine>();
        e->err.count = 0;
        SetUp();
        tokenize(c.text);
        if (c.type_word) {
            p().Street.word_used[c.type_word].set("Y");
            B().street_type.set("RD");
        }
        int work = 0, fraction = ' ';
        for (int i = 0; i < 20; ++i)
            if (qarn::Streetnum_suite(*e, &work, &fraction, "ON") != 0) break;
        EXPECT_EQ(B().civic_number.view(), c.civic);
        EXPECT_EQ(B().suite_number.view(), c.suite);
        EXPECT_EQ(B().street_name.view(), c.name);
        EXPECT_EQ(B().street_type.view(), c.type);
        {
            std::string x(p().EXTRA_INFO.view());
            x.erase(0, x.find_first_not_of(" "));
            EXPECT_EQ(x, c.extra);
        }
        EXPECT_EQ(fraction, c.fraction);
        EXPECT_EQ(errs(), c.errors);
    }
}

TEST_F(Streetnum, ProvinceFormsAndEmptyWords) {
    struct Case {
        const char* text;
        int type_word;  // a word already taken as the street type
        const char* province;
        const char* civic;
        const char* suite;
        const char* name;
        const char* extra;
        const char* chunks;
    };
    const Case cases[] = {
        // YYN at positions 124: Alberta's numbered streets keep the second number.
        {"10 17 ST BACKLANE", 3, "AB", "10", "", "17", " BACKLANE", "Y?YN"},
        {"10 17 ST BACKLANE", 3, "ABC", "10", "", "17", " BACKLANE", "Y?YN"},
        {"10 17 ST BACKLANE", 3, "ON", "17", "10", "BACKLANE", "", "YYY?"},
        // An empty word left by two commas is no candidate and no extra word.
        {"10,, 20 MAIN", 0, "ON", "20", "10", "MAIN", "", "YYY?"},
        {"123,, MAIN 5TH", 0, "ON", "123", "", "MAIN 5TH", "", "YY??"},
        // Words already moved as leading extra words do not count towards the
        // street name's length, and are never moved twice.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF XY 12 MAIN", 0, "ON", "12", "", "MAIN",
         " ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF XY", "NNY?"},
        // Only a word that begins with a digit is a fraction: a care-of word
        // is a word like any other and goes with its line.
        {"C/O JOHN JONES 123 MAIN", 0, "ON", "123", "", "MAIN", " C/O JOHN JONES", "NNNY?"},
        {"A/B 123 MAIN", 0, "ON", "123", "", "MAIN", " A/B", "NY?"},
        // A fraction does not break the run of street words, and after the
        // leading words have gone the rest is read afresh (unit before civic).
        {"ATTN JOHN JONES 10 123 1/2 MAIN", 0, "ON", "123", "10", "MAIN", " ATTN JOHN JONES",
         "NNNYYY?"},
        // Words after the street type, off the street name, are extra words.
        {"10 123 1/2 MAIN ST ATTN JOHN JONES", 5, "ON", "123", "10", "MAIN", " ATTN JOHN JONES",
         "YYY?YNNN"},
        {"1 2 3 MAIN ST 4", 5, "ON", "2", "1", "3 MAIN", " 4", "YY??YN"},
        // Street names that fill the 30-character field are kept whole.
        {"123456 LONGSTREETNAMEWITHTHIRTYLETTER BLVD", 3, "ON", "123456", "",
         "LONGSTREETNAMEWITHTHIRTYLETTER", "", "Y?Y"},
        {"123456 LONGSTREETNAMEWITHTHIRTYLETTERS BLVD", 3, "ON", "123456", "", " ",
         "LONGSTREETNAMEWITHTHIRTYLETTERS", "YNY"},
        {"5 ABCDEFGHIJKLMN OPQRSTUVWXYZABC", 0, "ON", "5", "", "ABCDEFGHIJKLMN OPQRSTUVWXYZABC", "",
         "Y??"},
        {"12 345 LONGSTREETNAMEWITHTWENTYNINEL XYZ", 0, "ON", "345", "12",
         "LONGSTREETNAMEWITHTWENTYNINEL", "", "YY?Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.province);
        e = std::make_unique<qarn::Engine>();
        e->err.count = 0;
        SetUp();
        tokenize(c.text);
        if (c.type_word) {
            p().Street.word_used[c.type_word].set("Y");
            B().street_type.set("ST");
        }
        int work = 0, fraction = ' ';
        for (int i = 0; i < 20; ++i)
            if (qarn::Streetnum_suite(*e, &work, &fraction, c.province) != 0) break;
        EXPECT_EQ(B().civic_number.view(), c.civic);
        EXPECT_EQ(B().suite_number.view(), c.suite);
        EXPECT_EQ(B().street_name.view(), c.name);
        EXPECT_EQ(p().EXTRA_INFO.view(), c.extra);
        EXPECT_EQ(chunks(), c.chunks);
    }
}

}  // namespace
