// Recognisers of the first parse steps: Search_direct, Post_install, Find_delmode.
#include "parse_fixture.h"

namespace {

using parse_test::add_row;
using parse_test::ParserTest;
using Errs = std::vector<int>;

// ---------------------------------------------------------------- direction

class Direction : public ParserTest {
protected:
    // Only the direction step runs after the split, so words such as ST stay unclaimed and the
    // used flags show this step's work alone.
    void run(std::string_view text) {
        tokenize(text);
        qarn::Search_direct(*e);
    }
};

TEST_F(Direction, Cases) {
    struct Case {
        const char* text;
        const char* direction;
        const char* used;
        // Position, counted from 1, of the last word taken as a direction, or 0 if there was none.
        // "123 MAIN ST NORTH WEST" claims words 4 and 5 and gives 5.
        int dir_chunk;
        const char* lang;
        Errs errors;
    };
    // Neighbouring words join if they make a compound: N E becomes NE. E and W do not, so in "123
    // MAIN ST E W" the last one wins and word 4 stays unclaimed. Error 92 appears when the text is
    // not already in its short form, as with EAST, but not for a plain W or NE.
    const Case cases[] = {
        {"123 MAIN ST W", "W ", "NNNY", 4, "E", {}},
        {"123 MAIN ST NORTH WEST", "NW", "NNNYY", 5, "E", {92}},
        {"123 MAIN ST N E", "NE", "NNNYY", 5, "B", {92}},
        {"123 MAIN ST E W", "W ", "NNNNY", 5, "E", {92}},
        {"123 EAST ST", "E ", "NYN", 2, "E", {92}},
        {"123 RUE MAIN OUEST", "O ", "NNNY", 4, "F", {92}},
        {"123 RUE MAIN SUD OUEST", "SO", "NNNYY", 5, "F", {92}},
        {"W MAIN", "W ", "YN", 1, "E", {}},
        {"123 MAIN ST", " ", "NNN", 0, "", {}},
        {"123 MAIN NE", "NE", "NNY", 3, "B", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        e = std::make_unique<qarn::Engine>();
        e->err.count = 0;
        SetUp();
        fill_direct();
        run(c.text);
        EXPECT_EQ(B().street_direction.view(), c.direction);
        EXPECT_EQ(used(), c.used);
        EXPECT_EQ(p().DIR_CHUNK, c.dir_chunk);
        EXPECT_EQ(p().Orig_language.view(), c.lang);
        EXPECT_EQ(errs(), c.errors);
    }
}

// The row's position in the table decides the additional error: EASTWARD in row 20 raises 14 ahead
// of the usual 92, while the ten rows of fill_direct never raise it.
TEST_F(Direction, LateRowsRaiseFourteen) {
    auto& t = e->tables.VQDIRECT;
    add_row(t, "NORTH", 'E', "N");
    // Nineteen fillers take rows 1 to 19. Their numbered abbreviations X1 to X19 match no word of
    // the address, so they only push EASTWARD down to row 20.
    for (int i = 1; i < 20; ++i) {
        std::string n = std::to_string(i);
        add_row(t, std::string("FILLER").append(n), 'E', std::string("X").append(n));
    }
    add_row(t, "EASTWARD", 'E', "E");  // row 20
    run("12 MAIN NORTH EASTWARD");
    EXPECT_EQ(B().street_direction.view(), "NE");
    EXPECT_EQ(errs(), (Errs{14, 92}));
}

// The word W is the abbreviation of row 0 and the full text of row 1. Rows are tried in order on
// both, so row 0 answers with W; if full texts were tried first, the result would be Q.
TEST_F(Direction, EarlierAbbreviationWinsOverLaterText) {
    auto& t = e->tables.VQDIRECT;
    add_row(t, "X", 'F', "W");
    add_row(t, "W", 'E', "Q");
    run("12 MAIN W");
    EXPECT_EQ(B().street_direction.view(), "W ");
    EXPECT_EQ(errs(), Errs{});
}

// The double comma leaves an empty word, which equals the blank abbreviation of CENTRE character
// for character. It must still not count as a direction, so all four words, the empty one
// included, stay N.
TEST_F(Direction, EmptyWordNeverMatchesABlankAbbreviation) {
    add_row(e->tables.VQDIRECT, "CENTRE", 'B', "");
    run("12 MAIN,, ST");
    EXPECT_EQ(B().street_direction.view(), " ");
    EXPECT_EQ(p().DIR_CHUNK, 0);
    EXPECT_EQ(used(), "NNNN");
}

// ---------------------------------------------------------------- installation and box

class Install : public ParserTest {
protected:
    // Runs the installation step without the direction step before it or the delivery step after
    // it, so words meant for those stay unclaimed.
    void run(std::string_view text) {
        tokenize(text);
        qarn::Post_install(*e);
    }
};

TEST_F(Install, Cases) {
    struct Case {
        const char* text;
        const char* box_type;
        const char* box_number;
        const char* inst_type;
        const char* qualifier;
        // Shows claimed words, including those that went to the extra text; read it together with
        // chunks. "STN A 123 MAIN ST" has YYYYY here but YYNNN there, because its last three words
        // were claimed only to be moved to the extra text.
        const char* used;
        const char* chunks;
        const char* extra;
        const char* lang;
        Errs errors;
    };
    // "CP 123" takes the number but leaves CP unclaimed and the box type blank, and the delivery
    // step completes it. In "RPO X STN Y" the later STN sets the type and X is appended to its
    // qualifier, giving "Y X". BX and BAG are both accepted for BOX, with errors 28 and 81. In the
    // RPO row with three names only the first is kept as qualifier, and the other two become extra
    // text.
    const Case cases[] = {
        {"PO BOX 123", "PO Box", "123", " ", " ", "YYY", "YYY", "", "", {}},
        {"POST OFFICE BOX 5", "PO Box", "5", " ", " ", "YYYY", "YYYY", "", "", {92}},
        {"BOX 12 MAIN ST", "PO Box", "12", " ", " ", "YYNN", "YYYY", "", "", {30}},
        {"PO BOX # 45", "PO Box", "45", " ", " ", "YYYY", "YYYY", "", "", {30}},
        {"PO BOX", "PO Box", " ", " ", " ", "YY", "YY", "", "", {}},
        {"POSTAL BOX CTR", " ", " ", " ", "POSTAL BOX CTR", "YYY", "YYY", "", "", {}},
        {"PO BX 7", "PO Box", "7", " ", " ", "YYY", "YYY", "", "", {28, 81}},
        {"PO BAG 7", "PO Box", "7", " ", " ", "YYY", "YYY", "", "", {28, 81}},
        {"PO MAIN", " ", " ", "PO    ", "MAIN", "YY", "YY", "", "", {}},
        {"CP 123", " ", "123", " ", " ", "NY", "YY", "", "", {}},
        {"CP # 123", " ", "123", " ", " ", "NYY", "YYY", "", "", {}},
        {"CP ST-LAURENT", " ", " ", "CP    ", "ST-LAURENT", "YY", "YY", "", "", {}},
        {"LETTER CARRIER DEPOT A", " ", " ", "LCD   ", "A", "YYYY", "YYYY", "", "E", {92}},
        {"LETTER CARRIER ZED", " ", " ", "LCD   ", "ZED", "YYY", "YYY", "", "", {}},
        {"STN A 123 MAIN ST", " ", " ", "STN   ", "A", "YYYYY", "YYNNN", "123 MAIN ST", "E", {}},
        {"RPO X STN Y", " ", " ", "STN   ", "Y X", "NYYY", "YYYY", "", "E", {}},
        {"SUCC A", " ", " ", "STN   ", "A", "YY", "YY", "", "F", {42, 81, 92}},
        {"RPO ABCDEFGH IJKLMNOP QRS", " ", " ", "RPO   ", "ABCDEFGH", "YYYY", "YYNN",
         "IJKLMNOP QRS", "", {}},
        {"123 MAIN ST,, APT 5", " ", " ", " ", " ", "NNNNNN", "YYYYYY", "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        e = std::make_unique<qarn::Engine>();
        e->err.count = 0;
        // Must come after the new engine is in place and before fill_install, because it blanks
        // the table that call fills.
        SetUp();
        fill_install();
        run(c.text);
        EXPECT_EQ(B().box_type.view(), c.box_type);
        EXPECT_EQ(B().box_number.view(), c.box_number);
        EXPECT_EQ(B().installation_type.view(), c.inst_type);
        EXPECT_EQ(B().installation_qualifier.view(), c.qualifier);
        EXPECT_EQ(used(), c.used);
        EXPECT_EQ(chunks(), c.chunks);
        EXPECT_EQ(p().EXTRA_INFO.view(), c.extra);
        EXPECT_EQ(p().Orig_language.view(), c.lang);
        EXPECT_EQ(errs(), c.errors);
    }
}

// Two commas leave an empty word; a blank row in the table must not claim it
// as an installation (which would file "APT 5" as its name and lose the suite).
TEST_F(Install, EmptyWordNeverMatchesABlankRow) {
    fill_install();
    // Follows SUCC at 14, so the blank entry is row 15, inside the filled part of the table.
    add_row(e->tables.VQINSTALL, "", ' ', "");
    run("123 MAIN ST,, APT 5");
    // Confirms that the empty word survives the split as word 4; without it the checks below would
    // pass without touching the case.
    EXPECT_EQ(words(), (std::vector<std::string>{"123", "MAIN", "ST", "", "APT", "5"}));
    EXPECT_EQ(used(), "NNNNNN");
    EXPECT_EQ(B().installation_type.view(), " ");
    EXPECT_EQ(B().installation_qualifier.view(), " ");
}

// Eight digits go in and the first six are kept, with no failure and no spill into a neighbouring
// field.
TEST_F(Install, LongBoxWordIsCutToTheField) {
    fill_install();
    run("PO BOX 12345678");
    EXPECT_EQ(B().box_number.view(), "123456");
}

// ---------------------------------------------------------------- delivery mode

class Delivery : public ParserTest {
protected:
    // pre_used is the position, counted from 1, of a word that an earlier step has already
    // claimed; 0 means none.
    void run(std::string_view text, int pre_used = 0) {
        tokenize(text);
        // Set after the split, because the split builds the word array anew, and before
        // Find_delmode, which reads the flags.
        if (pre_used) p().Street.word_used[pre_used].set("Y");
        qarn::Find_delmode(*e);
    }
};

TEST_F(Delivery, Cases) {
    struct Case {
        const char* text;
        // Used by "CP 123" alone: word 2 is marked as taken, the state Post_install leaves behind,
        // and the delivery step must still file 123 under CP.
        int pre_used;
        const char* box_type;
        const char* box_number;
        const char* gd;
        const char* service;
        const char* route;
        const char* used;
        // A letter can be recorded even when the word is then refused: "MR SMITH" and "ROUTE 9"
        // claim nothing but still give E.
        const char* lang;
        // Not a copy of gd. "GENERAL DELIVERY" files GD and keeps the flag at N, while the short
        // form GD and the misspelt "GENERAL DELIVRY" both set it to G.
        const char* gd_flag;
        Errs errors;
    };
    const char* R0 = "      ";
    // A number joined to its word is split off for RTE12, giving route 12, but RR3 is left
    // unclaimed though it raises the same errors 20 and 81. For "RTE123456 7" the separate 7 is
    // the route. Some words need a partner: CASE counts only with POSTALE or a near spelling of
    // it, and MR only with a number, so MR SMITH stays free for a name. A GD after other words, as
    // in "A B C GD", goes to the service type and leaves the route empty, not blank.
    const Case cases[] = {
        {"123 MAIN ST RR 2", 0, " ", " ", " ", "RR", "2", "NNNYY", "E", "N", {}},
        {"RR3", 0, " ", " ", " ", " ", R0, "N", "E", "N", {20, 81}},
        {"RTE12", 0, " ", " ", " ", "RR", "12", "Y", "E", "N", {20, 81}},
        {"RTE1", 0, " ", " ", " ", "RR", "1", "Y", "E", "N", {20, 81}},
        {"RTE123456 7", 0, " ", " ", " ", "RR", "7", "YY", "E", "N", {20, 81}},
        {"RR # 4", 0, " ", " ", " ", "RR", "4", "YYY", "E", "N", {24}},
        {"RURAL ROUTE 5", 0, " ", " ", " ", "RR", "5", "YYY", "E", "N", {92}},
        {"ROUTE RURALE 5", 0, " ", " ", " ", "RR", "5", "YYY", "E", "N", {92}},
        {"RURALEMENT 5", 0, " ", " ", " ", " ", R0, "NN", "E", "N", {20, 81}},
        {"SUBURBAN SERVICE 5", 0, " ", " ", " ", "SS", "5", "YYY", "FE", "N", {92}},
        {"SS 7", 0, " ", " ", " ", "SS", "7", "YY", "E", "N", {}},
        {"MR 4", 0, " ", " ", " ", "MR", "4", "YY", "E", "N", {}},
        {"MR SMITH", 0, " ", " ", " ", " ", R0, "NN", "E", "N", {}},
        {"MOBILE ROUTE 3", 0, " ", " ", " ", "MR", "3", "YYY", "EE", "N", {92}},
        {"PO BOX # 7", 0, "PO Box", "7", " ", " ", R0, "YYYY", "E", "N", {30}},
        {"CASE POSTALE 12", 0, "CP", "12", " ", " ", R0, "YYY", "F", "N", {92}},
        {"CASE POSTL 12", 0, "CP", "12", " ", " ", R0, "YYY", "F", "N", {30, 81}},
        {"CP 123", 2, "CP", "123", " ", " ", R0, "YY", "F", "N", {}},
        {"GENERAL DELIVERY", 0, " ", " ", "GD", " ", R0, "YY", "E", "N", {}},
        {"GENERAL DELIVRY", 0, " ", " ", "GD", " ", R0, "YY", "E", "G", {36, 81}},
        {"GD", 0, " ", " ", "GD", " ", R0, "Y", "B", "G", {}},
        {"POSTE RESTANTE", 0, " ", " ", "PR", " ", R0, "YY", "F", "N", {92}},
        {"POSTE RESTNTE", 0, " ", " ", "PR", " ", R0, "YY", "F", "P", {36, 81}},
        {"PR", 0, " ", " ", "PR", " ", R0, "Y", "F", "P", {}},
        {"GEN", 0, " ", " ", "GD", " ", R0, "Y", "E", "N", {36, 81}},
        {"GEN ST", 0, " ", " ", " ", " ", R0, "NN", "E", "N", {36, 81}},
        {"A B C GD", 0, " ", " ", " ", "GD", "", "NNNY", "B", "N", {}},
        {"123 MAIN ST", 0, " ", " ", " ", " ", R0, "NNN", "", "N", {}},
        {"POST OFFICE BOX 12", 0, "PO Box", "12", " ", " ", R0, "YYYY", "E", "N", {}},
        {"CASE 12", 0, " ", " ", " ", " ", R0, "NN", "", "N", {}},
        {"ROUTE 9", 0, " ", " ", " ", " ", R0, "NN", "E", "N", {}},
        {"ROUTE RURAL 6", 0, " ", " ", " ", "RR", "6", "YYY", "E", "N", {92}},
        {"SS SERVICE 4", 0, " ", " ", " ", "SS", "4", "YYY", "FE", "N", {92}},
        {"SERVICE SUBURBAIN 3", 0, " ", " ", " ", " ", R0, "NNN", "F", "N", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        e = std::make_unique<qarn::Engine>();
        e->err.count = 0;
        SetUp();
        fill_delivery();
        run(c.text, c.pre_used);
        EXPECT_EQ(B().box_type.view(), c.box_type);
        EXPECT_EQ(B().box_number.view(), c.box_number);
        EXPECT_EQ(B().general_delivery.view(), c.gd);
        EXPECT_EQ(B().service_type.view(), c.service);
        EXPECT_EQ(B().route_number.view(), c.route);
        EXPECT_EQ(used(), c.used);
        EXPECT_EQ(p().Orig_language.view(), c.lang);
        EXPECT_EQ(p().GD_FLAG.view(), c.gd_flag);
        EXPECT_EQ(errs(), c.errors);
    }
}

// The case table shows that this word is refused and stays unclaimed; even so the step overwrites
// its slot with the table's RURALE, so later steps see the changed text.
TEST_F(Delivery, RuralWordIsRewritten) {
    fill_delivery();
    run("RURALEMENT 5");
    EXPECT_EQ(p().Street.word_slot[1].view(), "RURALE");
}

// A blank row marks the end of the table. RR stands in row 2, behind the blank row 1, so it is not
// found and neither word is claimed.
TEST_F(Delivery, SearchCoversOnlyRowsBeforeABlankRow) {
    auto& t = e->tables.VQDELIVERY;
    add_row(t, "BOX", 'E', "PO Box");
    add_row(t, "", ' ', "");
    add_row(t, "RR", 'E', "RR");
    run("RR 5");
    EXPECT_EQ(B().service_type.view(), " ");
    EXPECT_EQ(used(), "NN");
}

// As with the box number, the first six characters are kept: 12345678 becomes 123456.
TEST_F(Delivery, RouteWordIsCutToTheField) {
    fill_delivery();
    run("RR 12345678");
    EXPECT_EQ(B().route_number.view(), "123456");
}

}  // namespace
