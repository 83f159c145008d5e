// Candidate scoring: match patterns and scores per type code, the repairs that
// scoring makes in VALID, the civic street ladder and the station comparers.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/vqchek.h"
#include "store_fixture.h"
#include "table_rows.h"

namespace {

using At = std::initializer_list<std::pair<std::size_t, std::string_view>>;

using table_rows::add_row;
using table_rows::blank_table;

// VALID as the candidate search loads it: text fields blank-filled to their width.
void blank_valid(qarn::ParsedAddress& v) {
    // lset("") leaves a field at full width in blanks, while set(" ") stores just the one
    // character given. The distinction matters here because several tests compare view() exactly,
    // length included, so a blanked field and an emptied one are different expected results.
    v.record_type = ' ';
    v.address_type = ' ';
    v.name_line.lset("");
    v.suite_number.lset("");
    v.suite_designator.lset("");
    v.civic_number.lset("");
    v.civic_suffix = ' ';
    v.civic_parity = ' ';
    v.street_name.lset("");
    v.street_type.lset("");
    v.street_direction.lset("");
    v.municipality.lset("");
    v.province_code.set(" ");
    v.postal_code.lset("");
    v.box_number.lset("");
    v.box_type.lset("");
    v.installation_area.lset("");
    v.installation_type.lset("");
    v.installation_qualifier.lset("");
    v.general_delivery.lset("");
    v.service_type.lset("");
    v.route_number.lset("");
}

// Fixture for one candidate scored against one parsed address. A test fills V with civic_input or
// its own fields, loads a 160-character record with candidate or civic_candidate, calls score(),
// then reads the letters from pattern() and the total from c.NO_OF_MATCHES. Repairs are read back
// from V and from the error list.
class Score : public ::testing::Test {
protected:
    // V and c are references into this engine, so e has to stay declared before them: members are
    // initialised in declaration order, and moving it down would bind them through a null pointer.
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    qarn::ParsedAddress& V = e->parse.VALID;
    qarn::CheckerState& c = e->chek;
    // Filled by Chek_mat with the upper-cased, blank-padded municipality. SetUp does not clear it,
    // so in a table loop it still holds the key of the previous round until the next score().
    qarn::Field<30> muni_key{};
    qarn::check_param param{};
    std::string rec;

    // The framework runs this before each test, and table tests call it once more per row.
    // Whatever a row changes in the checker state, the error list, the four tables or VALID must
    // be put back here, or one row would decide the outcome of the next. Settings a row needs,
    // such as BEST_PATTERN or EXTRA_INFO, therefore have to be made after this call.
    void SetUp() override {
        // Tables loops call SetUp again: the checker state starts afresh.
        c = qarn::CheckerState{};
        e->err = qarn::ErrorList{};
        // The counter that the apartment-building test watches; it lives outside the checker
        // state, so resetting c does not clear it.
        e->start.VQSTAT_REC[201] = 0;
        e->err.count = 0;
        // The municipality repair has had its turn: it changes nothing now.
        c.ALTMUNI_SPELL = 'Y';
        // Under 'C' scoring may replace an input form by the candidate's, for example RD by CH.
        // Tests that want the input left as typed set 'O' after SetUp.
        param.language_choice = 'C';
        e->prov.LVRVALID.set("N");
        // Starts at "N" so that the general delivery tests can see it turn to "G" when scoring
        // supplies the word GD.
        e->parse.GD_FLAG.set("N");
        e->parse.EXTRA_INFO.set("");
        e->parse.EXTRA_SEQUENCE.set("");
        e->parse.Orig_language.set("E");
        auto& t = e->tables;
        // Rows are appended by add_row, so the tables are emptied first; without this, each
        // further SetUp call in a loop would add the same rows again.
        blank_table(t.VQSTREET);
        blank_table(t.VQDIRECT);
        blank_table(t.VQDELIVERY);
        blank_table(t.VQINSTALL);
        // The arguments are the full word, a code letter, field_a with the row's own abbreviation
        // and field_b with another form accepted for it. AVE with AV lets an input of AV match a
        // candidate of AVE, and RD in the row of CHEMIN lets RD match CH.
        add_row(t.VQSTREET, "AVENUE", 'B', "AVE", "AV");
        add_row(t.VQSTREET, "STREET", 'E', "ST", "RUE");
        add_row(t.VQSTREET, "RUE", 'F', "RUE", "ST");
        add_row(t.VQSTREET, "CHEMIN", 'F', "CH", "RD");
        add_row(t.VQSTREET, "ROAD", 'E', "RD", "CH");
        add_row(t.VQSTREET, "PLACE", 'B', "PL", "PLACE");
        add_row(t.VQSTREET, "HIGHWAY", 'E', "HWY", "HWY");
        add_row(t.VQDIRECT, "NORTH", 'E', "N", "N");
        add_row(t.VQDIRECT, "NORD", 'F', "N", "N");
        add_row(t.VQDIRECT, "EAST", 'E', "E", "E");
        add_row(t.VQDIRECT, "EST", 'F', "E", "E");
        // WEST and OUEST mirror each other: W pairs with O and O with W. The direction tests rely
        // on this when an input of O meets a candidate of W, or the reverse.
        add_row(t.VQDIRECT, "WEST", 'E', "W", "O");
        add_row(t.VQDIRECT, "OUEST", 'F', "O", "W");
        add_row(t.VQDIRECT, "SOUTH", 'E', "S", "S");
        add_row(t.VQDELIVERY, "RURAL ROUTE", 'E', "RR", "RR");
        add_row(t.VQDELIVERY, "SUBURBAN SERVICE", 'E', "SS", "SS");
        // The one delivery row whose two abbreviations differ. It is what lets a typed IM be
        // recognised as the candidate's MR and be replaced by it.
        add_row(t.VQDELIVERY, "MOBILE ROUTE", 'E', "MR", "IM");
        add_row(t.VQINSTALL, "STATION", 'E', "STN", "SUCC");
        add_row(t.VQINSTALL, "SUCCURSALE", 'F', "SUCC", "STN");
        add_row(t.VQINSTALL, "POST OFFICE", 'E', "PO", "BDP");
        add_row(t.VQINSTALL, "BUREAU DE POSTE", 'F', "BDP", "PO");
        blank_valid(V);
        // BEFORE is the copy of the input that some repairs restore from or write to, so it needs
        // the same clean start as VALID.
        blank_valid(e->parse.BEFORE);
    }

    // Loads a record given as pairs of offset and text. An ASSERT in a helper ends only the
    // helper, so after a failed load the calling test still goes on to score, and its later
    // failures follow from this one.
    void candidate(At at) {
        rec = fixture::record(160, at);
        ASSERT_EQ(qarn::Load_Memory(*e, qarn::KIND_POSTAL, rec), 0);
    }
    // A civic range of BANK ST in Ottawa; extra texts override the defaults.
    void civic_candidate(At extra = {}) {
        // Layout used by the civic tests: 0 and 1 hold the two type digits, 2 the province, 4 and
        // 115 the municipality names, 34 the street name, 64 its type, 70 its direction, 72 the
        // parity code, 73 the end number with its suffix at 79, 80 the end suite, 90 the begin
        // number with its suffix at 96, 97 the begin suite, 145 the postal code and 156 the flags.
        // The default is thus even numbers 100 to 198.
        rec = fixture::record(160, {{0, "11ON"}, {4, "OTTAWA"}, {34, "BANK"}, {64, "ST"},
                                    {72, "2000198"}, {90, "000100"}, {115, "OTTAWA"},
                                    {145, "K1A0B1"}, {156, "NNNN"}});
        // An override replaces just as many characters as it has. A shorter word leaves the tail
        // of the default behind it, so callers pad: "AVE" must be written as six characters to
        // clear a longer type.
        for (const auto& [off, text] : extra) rec.replace(off, text.size(), text);
        // A text that runs past the end would make the record longer; this cuts it back to the
        // fixed length.
        rec.resize(160);
        ASSERT_EQ(qarn::Load_Memory(*e, qarn::KIND_POSTAL, rec), 0);
    }
    // The defaults agree with civic_candidate field by field, with 120 inside 100 to 198 and even.
    // Each test then spoils one field, so a changed letter can be traced to that field alone.
    void civic_input(const char* number = "120", const char* name = "BANK",
                     const char* type = "ST") {
        V.record_type = '1';
        V.address_type = '1';
        V.civic_number.lset(number);
        V.street_name.lset(name);
        V.street_type.lset(type);
        V.municipality.lset("OTTAWA");
        V.province_code.set("ON");
        V.postal_code.lset("K1A0B1");
    }
    // Starts the running total and the pattern from nothing, so score() can be called twice in a
    // test. The rest of the checker state, such as BEST_PATTERN, BEST_MATCHES and APTQ, is kept
    // between the calls, and some tests depend on that. number_value is the box number in the
    // tests of streets served by a route and 0 elsewhere.
    void score(long number_value = 0) {
        c.NO_OF_MATCHES = 0;
        c.THIS_PATTERN.set("");
        qarn::Chek_mat(*e, number_value, muni_key, param);
    }
    std::string pattern() const { return std::string(c.THIS_PATTERN.view()); }
    // Looks at the first count entries only. Setting err.count to 0 is therefore enough to forget
    // earlier errors, even though their numbers may still stand in the array.
    bool has_err(int n) const {
        for (int i = 0; i < e->err.count; ++i)
            if (e->err.PARAM_ERR[i] == n) return true;
        return false;
    }
    // Cuts blanks at both ends and keeps those inside. For "  ROOM 5 " b is 2 and l is 7, giving 7
    // - 2 + 1 = 6 characters, "ROOM 5". A text of blanks alone, or an empty one, gives "". Use
    // view() directly where the padding itself is under test.
    static std::string trimmed(std::string_view s) {
        std::size_t b = s.find_first_not_of(' ');
        if (b == std::string_view::npos) return "";
        std::size_t l = s.find_last_not_of(' ');
        return std::string(s.substr(b, l - b + 1));
    }
};

// Totals are sums of parts like 1.1 and 0.1, which binary doubles do not hold exactly, so they are
// compared with a tolerance. It is a macro so that a failure reports the line of the test; it
// needs the fixture's c in scope.
#define EXPECT_SCORE(x) EXPECT_NEAR(c.NO_OF_MATCHES, (x), 1e-9)

// ---------------------------------------------------------------------------
// Chek_mat: the shape of the pattern per type code.

TEST_F(Score, DifferingAddressTypesGiveNAndLeaveTheScore) {
    // The input's address type is '1' and the candidate's, at offset 1, is '2'. The comparison
    // stops there with one letter, although the municipality and the postal code would agree.
    civic_input();
    candidate({{0, "32ON"}, {4, "OTTAWA"}, {115, "OTTAWA"}, {145, "K1A0B1"}});
    score();
    EXPECT_EQ(pattern(), "N");
    EXPECT_SCORE(0.0);
}

// The reference case for a civic address. The nine letters stand, in order, for postal code,
// municipality, street name, street type, direction, parity, number range, suffix and suite. Each
// adds 1.0 here, hence 9.0; the other tests show which position loses or gains against this.
TEST_F(Score, CivicAllMatched) {
    civic_input();
    civic_candidate();
    score();
    EXPECT_EQ(pattern(), "YYYYYYYYY");
    EXPECT_SCORE(9.0);
    // Scoring fills in the parity of the input itself: '2' for the even number 120, where
    // civic_input left a blank.
    EXPECT_EQ(V.civic_parity, '2');
    EXPECT_EQ(muni_key.view(), "OTTAWA                        ");
    EXPECT_EQ(c.TRANSLATED, 'N');
    EXPECT_EQ(e->err.count, 0);
}

// Offset 115 still says OTTAWA, so NEPEAN can match only through the name at offset 4. The empty
// postal code costs the first letter, and the total is 1.1 for the municipality plus seven times
// 1.0.
TEST_F(Score, MajorCommunityMatchesAndWithoutPostalCodeAddsMore) {
    civic_input();
    V.municipality.lset("Nepean");  // upper-cased before the comparison
    V.postal_code.lset("");
    civic_candidate({{4, "NEPEAN    "}});
    score();
    EXPECT_EQ(pattern(), "NYYYYYYYY");
    // 1.1 for the municipality; Rule I does not apply to a range of numbers.
    EXPECT_SCORE(8.1);
    EXPECT_EQ(muni_key.view().substr(0, 7), "NEPEAN ");
}

// A municipality held shorter than its width (a NUL inside) reads as padded,
// beside one that fills the width.
TEST_F(Score, MunicipalityHeldShortReadsAsPadded) {
    // set keeps just the six characters of Ottawa, while lset fills the field up to 30. Both must
    // give the same letters and the same 30-character muni_key, since a difference in length alone
    // must not count as a different municipality.
    for (bool short_input : {false, true}) {
        SCOPED_TRACE(short_input);
        SetUp();
        civic_input();
        if (short_input) V.municipality.set("Ottawa");
        else V.municipality.lset("Ottawa");
        // The view taken of this temporary string stays valid because a temporary lives until the
        // end of the full call expression. Storing the list in a variable first would leave the
        // view dangling.
        civic_candidate({{4, std::string("OTTAWA") + std::string(24, ' ')}});
        score();
        EXPECT_EQ(pattern(), "YYYYYYYYY");
        EXPECT_EQ(muni_key.view(), "OTTAWA                        ");
    }
}

// KANATA equals neither name of the candidate. One N costs just its own 1.0, and the later
// positions are still compared: nine letters, eight of them Y.
TEST_F(Score, UnknownMunicipalityScoresN) {
    civic_input();
    V.municipality.lset("KANATA");
    civic_candidate();
    score();
    EXPECT_EQ(pattern(), "YNYYYYYYY");
    EXPECT_SCORE(8.0);
}

TEST_F(Score, LargeVolumeReceiverBoxTakesTheInputBack) {
    V.record_type = '3';
    V.address_type = '2';
    V.municipality.lset("OTTAWA");
    V.postal_code.lset("K1A0B1");
    // Set without padding and with an extra word, so the later check of V.municipality proves that
    // the text came from BEFORE and not from the candidate's OTTAWA.
    e->parse.BEFORE.municipality.set("OTTAWA CITY");
    e->parse.BEFORE.postal_code.set("K1A0B1");
    e->parse.BEFORE.province_code.set("ON");
    e->prov.LVRVALID.set("Y");
    // The errors are raised before scoring so that there is something to withdraw. The checks
    // afterwards look at the two slots as well as at the count, since a count of 0 alone would not
    // show that the numbers were wiped.
    qarn::Unique_err(*e, 50);
    qarn::Unique_err(*e, 12);
    candidate({{0, "32ON"}, {4, "OTTAWA"}, {115, "OTTAWA"}, {145, "K1A0B1"}});
    score();
    EXPECT_EQ(pattern(), "YYYYYYY");
    // Seven letters, yet 8.0: this path gives one point more than the letters account for.
    EXPECT_SCORE(8.0);
    EXPECT_EQ(V.municipality.view(), "OTTAWA CITY");
    EXPECT_EQ(V.province_code.view(), "ON");
    EXPECT_EQ(e->err.count, 0);
    EXPECT_EQ(e->err.PARAM_ERR[0], 0);
    EXPECT_EQ(e->err.PARAM_ERR[1], 0);
}

// ---------------------------------------------------------------------------
// Street type and direction.

struct TypeCase {
    // best3 is the letter placed at position 3 of the best pattern so far, letter4 the expected
    // letter for the street type, and valid_after the type that VALID should hold afterwards,
    // trimmed. err83 tells whether the replacement of the type must be reported.
    const char* input;
    const char* cand;
    char best3;
    char language;
    char letter4;
    const char* valid_after;
    bool err83;
    double total;
};

// One street-type case scored against a candidate of that type.
class ScoreType : public Score {
protected:
    // Call it after SetUp and after any change to the tables: it fills the input and the record
    // itself but resets only the error count.
    void expect_type(const TypeCase& k) {
        e->err.count = 0;
        civic_input("120", "BANK", k.input);
        std::string t(k.cand);
        t.resize(6, ' ');
        civic_candidate({{64, t}});
        // Blanks first, so that position 3 is the sole letter of the best pattern and no other
        // position can influence the outcome.
        c.BEST_PATTERN.set("            ");
        qarn::set_letter(c.BEST_PATTERN, 3, k.best3);
        param.language_choice = k.language;
        score();
        EXPECT_EQ(qarn::letter(c.THIS_PATTERN, 4), k.letter4);
        EXPECT_EQ(trimmed(V.street_type.view()), k.valid_after);
        EXPECT_EQ(has_err(83), k.err83);
        EXPECT_SCORE(k.total);
    }
};

// Position 4 can be Y with or without a change to the input. AV against AVE becomes AVE with error
// 83 when the best pattern has Y at position 3 and the choice is 'C'; with N there, or with 'O',
// AV stays and no error is raised. A match is worth 1.0 either way, so the total is 9.0 for Y and
// 8.0 for N.
TEST_F(ScoreType, StreetTypeForms) {
    const TypeCase cases[] = {
        {"AV", "AVE", 'Y', 'C', 'Y', "AVE", true, 9.0},
        {"AV", "AVE", 'Y', 'O', 'Y', "AV", false, 9.0},
        {"AV", "AVE", 'N', 'C', 'Y', "AV", false, 9.0},   // row of AVE, common form kept
        {"PL", "PLACE", 'Y', 'E', 'Y', "PLACE", true, 9.0},
        {"ST", "RUE", 'N', 'C', 'Y', "ST", false, 9.0},   // field_b ST: kept
        {"RD", "CH", 'N', 'C', 'Y', "CH", true, 9.0},     // other language taken
        {"", "", 'N', 'C', 'Y', "", false, 9.0},          // name matched: scores
        {"", "ST", 'N', 'C', 'N', "", false, 8.0},
        {"XX", "ST", 'N', 'C', 'N', "XX", false, 8.0},
        {"BLVD", "ST", 'N', 'C', 'N', "BLVD", false, 8.0},
        {"st", "st", 'N', 'C', 'N', "st", false, 8.0},    // the same text, but ST in capitals is no st
    };
    for (const TypeCase& k : cases) {
        SCOPED_TRACE(std::string(k.input) + "/" + k.cand);
        SetUp();
        expect_type(k);
    }
}

// The type rows found through the first bytes packed at load time, past the
// first sixteen rows, from a row whose abbreviation begins with a blank and is
// stored in small letters; the same answers as the row-by-row scan.
TEST_F(ScoreType, StreetTypeRowsThroughTheFirstByteIndex) {
    const TypeCase cases[] = {
        {"AV", "AVE", 'N', 'C', 'Y', "AV", false, 9.0},
        {"RD", "CH", 'N', 'C', 'Y', "CH", true, 9.0},
        {"TSSE", "TERR", 'N', 'C', 'Y', "TERR", true, 9.0},
        {"XX", "ST", 'N', 'C', 'N', "XX", false, 8.0},
    };
    // Each case runs twice, by scan and by index, against the same expected values, so the two
    // ways of finding a row cannot drift apart unnoticed.
    for (bool indexed : {false, true}) {
        for (const TypeCase& k : cases) {
            SCOPED_TRACE(std::string(indexed ? "indexed " : "scanned ") + k.input + "/" + k.cand);
            SetUp();
            auto& st = e->tables.VQSTREET;
            // This has to be a copy: st refers to the live table, which the next line empties
            // before the rows are put back behind the fillers.
            const auto rows = st;
            blank_table(st);
            // Twenty fillers push the seven real rows to indexes 20 to 26 and TERRASSE to 27, so a
            // lookup that covered only a first block of sixteen would miss them. Their
            // abbreviations begin with a blank and small letters, like that of TERRASSE, but must
            // match nothing.
            for (int i = 0; i < 20; ++i) add_row(st, "FILLER", 'E', " zz" + std::to_string(i), "QQ");
            for (int i = 0; i < rows.count; ++i)
                add_row(st, rows.text[i].view(), rows.code[i], rows.field_a[i].view(), rows.field_b[i].view());
            add_row(st, "TERRASSE", 'F', " terr", "TSSE");
            // The index is packed from the rows, so it is built after the last add_row. In the
            // other round the flag is cleared, which makes the lookup go through the rows one by
            // one.
            if (indexed) qarn::index_tables(e->tables);
            else e->tables.street_type_firsts.built = false;
            expect_type(k);
        }
    }
}

// ELGIN against BANK gives N at position 3. The two empty types still get Y, but without the point
// they earn beside a matched name in StreetTypeForms, so eight Y letters total only 7.0.
TEST_F(Score, TwoEmptyTypesScoreOnlyBesideAMatchedName) {
    civic_input("120", "ELGIN", "");
    civic_candidate({{64, "      "}});
    score();
    // Street name N; empty types Y without score.
    EXPECT_EQ(pattern(), "YYNYYYYYY");
    EXPECT_SCORE(7.0);
}

// The input has the direction E and no type, while the candidate has the type EST and no
// direction. Scoring takes the E as that type: EST goes into street_type and the direction is
// emptied to length zero, not to blanks.
TEST_F(Score, EstTypeTakesTheDirectionLetter) {
    civic_input("120", "BANK", "");
    V.street_direction.lset("E");
    civic_candidate({{64, "EST   "}});
    score();
    EXPECT_EQ(qarn::letter(c.THIS_PATTERN, 4), 'Y');
    EXPECT_EQ(trimmed(V.street_type.view()), "EST");
    EXPECT_EQ(V.street_direction.view(), "");
    // The emptied direction then differs from none: position 5 stays Y.
    EXPECT_EQ(pattern(), "YYYYYYYYY");
}

// An empty direction matches only an empty one. O against W is accepted through the row of WEST
// and rewritten to W, without error 83, unlike a replaced street type. S against N fails and is
// left as typed.
TEST_F(Score, Directions) {
    struct D {
        const char* input;
        const char* cand;
        char letter5;
        const char* after;
    } cases[] = {
        {"", "", 'Y', ""}, {"N", "N", 'Y', "N"}, {"", "N", 'N', ""},
        {"O", "W", 'Y', "W"},  // French abbreviation of the candidate's
        {"S", "N", 'N', "S"},
    };
    for (const D& k : cases) {
        SCOPED_TRACE(std::string(k.input) + "/" + k.cand);
        SetUp();
        e->err.count = 0;
        civic_input();
        V.street_direction.lset(k.input);
        std::string d(k.cand);
        d.resize(2, ' ');
        civic_candidate({{70, d}});
        score();
        EXPECT_EQ(qarn::letter(c.THIS_PATTERN, 5), k.letter5);
        EXPECT_EQ(trimmed(V.street_direction.view()), k.after);
        EXPECT_FALSE(has_err(83));
    }
}

// The type at position 4 is settled before the direction at position 5, and the copy looks at the
// type as it then stands. RD has by then become CH, the record's own type, so W turns into O; ST
// was kept against RUE, so W stays. Position 5 is Y in every row, whichever text remains.
TEST_F(Score, DirectionCopiedOnlyBesideTheRecordsOwnType) {
    struct D {
        const char* type;
        const char* input;
        const char* cand_type;
        const char* cand;
        const char* type_after;
        const char* after;
    } cases[] = {
        {"ST", "W", "RUE", "O", "ST", "W"},    // the English type keeps the English direction
        {"RUE", "W", "RUE", "O", "RUE", "O"},  // the record's own type: its direction
        {"", "W", "RUE", "O", "", "O"},        // no type kept
        {"RD", "W", "CH", "O", "CH", "O"},     // type taken from the record first
        {"ST", "W", "ST", "W", "ST", "W"},
    };
    for (const D& k : cases) {
        SCOPED_TRACE(std::string(k.type) + " " + k.input + " / " + k.cand_type + " " + k.cand);
        SetUp();
        e->err.count = 0;
        civic_input("120", "BANK", k.type);
        V.street_direction.lset(k.input);
        std::string t(k.cand_type), d(k.cand);
        t.resize(6, ' ');
        d.resize(2, ' ');
        civic_candidate({{64, t}, {70, d}});
        score();
        EXPECT_EQ(qarn::letter(c.THIS_PATTERN, 5), 'Y');
        EXPECT_EQ(trimmed(V.street_type.view()), k.type_after);
        EXPECT_EQ(trimmed(V.street_direction.view()), k.after);
    }
}

// ---------------------------------------------------------------------------
// Parity, range and suffix.

TEST_F(Score, Parity) {
    // Code '1' accepts odd and '2' even numbers; 121 also passes under '3' and '4'. civic_parity
    // receives the parity of the number even when the letter is N, as for 121 under code '2'.
    struct P {
        const char* number;
        char code;
        char letter6;
        char parity;
    } cases[] = {{"121", '2', 'N', '1'}, {"121", '3', 'Y', '1'}, {"121", '4', 'Y', '1'},
                 {"121", '1', 'Y', '1'}, {"120", '2', 'Y', '2'}, {"120", '1', 'N', '2'}};
    for (const P& k : cases) {
        SCOPED_TRACE(std::string(k.number) + k.code);
        SetUp();
        civic_input(k.number);
        civic_candidate({{72, std::string(1, k.code)}});
        score();
        EXPECT_EQ(qarn::letter(c.THIS_PATTERN, 6), k.letter6);
        EXPECT_EQ(V.civic_parity, k.parity);
    }
}

TEST_F(Score, RangeAndSuffix) {
    struct R {
        const char* number;
        char suffix;
        const char* begin;  // 7 characters: number and suffix
        const char* end;
        const char* letters78;
        double total;
    } cases[] = {
        {"100", ' ', "000100 ", "000100 ", "YY", 9.1},  // one address beside a matched name
        {"99", ' ', "000090 ", "000198 ", "YY", 8.0},   // odd number: parity N
        {"98", ' ', "000100 ", "000198 ", "NY", 8.0},
        {"200", ' ', "000100 ", "000198 ", "NY", 8.0},
        {"198", 'B', "000100 ", "000198A", "YN", 8.0},
        {"198", '2', "000100 ", "000198 ", "YN", 8.0},
        {"198", '1', "000100 ", "0001982", "YY", 9.0},
        {"198", '3', "000100 ", "0001982", "YN", 8.0},
        {"100", '2', "000100 ", "000198 ", "YY", 9.0},
        {"100", ' ', "000100A", "000198 ", "YN", 8.0},
        {"100", '1', "0001002", "000198 ", "YN", 8.0},
        {"100", '3', "0001002", "000198 ", "YY", 9.0},
    };
    for (const R& k : cases) {
        SCOPED_TRACE(std::string(k.number) + "/" + k.begin + "/" + k.end);
        SetUp();
        civic_input(k.number);
        V.civic_suffix = k.suffix;
        // The record stores the end of the range before its begin, the reverse of the order in the
        // table. Both texts are seven characters long, so the suffix is always overwritten too.
        civic_candidate({{73, k.end}, {90, k.begin}});
        score();
        std::string p = pattern();
        // Checked with ASSERT because substr throws when its start lies beyond the end of a
        // pattern that came out too short.
        ASSERT_EQ(p.size(), 9u);
        EXPECT_EQ(p.substr(6, 2), k.letters78);
        EXPECT_SCORE(k.total);
    }
}

// ---------------------------------------------------------------------------
// Suites.

TEST_F(Score, Suites) {
    // For a range of one number the suite must lie between bs and es, and a match there is worth
    // 1.1: 7 + 1.1 + 1.1 = 9.2. Over 100 to 198 the begin suite binds only at 100 and the end
    // suite only at 198, so suite 25 fails at 198 but passes at 150. 12A counts as lying within 10
    // to 20, #12 does not, and a range with letters accepts suite 5. A designator without a suite
    // is N.
    struct S {
        const char* suite;
        const char* designator;
        const char* begin;  // number range
        const char* end;
        const char* bs;     // suite range
        const char* es;
        const char* number;
        char letter9;
        double total;
    } cases[] = {
        {"12", "APT", "000100", "000198", "", "", "120", 'Y', 9.0},
        {"", "APT", "000100", "000198", "", "", "120", 'N', 8.0},
        {"", "", "000100", "000198", "", "", "120", 'Y', 9.0},
        {"12", "", "000120", "000120", "10", "20", "120", 'Y', 9.2},   // 1.1 + 1.1
        {"#12", "", "000120", "000120", "10", "20", "120", 'N', 8.1},
        {"12A", "", "000120", "000120", "10", "20", "120", 'Y', 9.2},
        {"25", "", "000120", "000120", "10", "20", "120", 'N', 8.1},
        {"10", "", "000120", "000120", "10", "10", "120", 'Y', 9.2},
        {"5", "", "000100", "000198", "A1", "A9", "120", 'Y', 9.0},     // lettered range
        {"5", "", "000100", "000198", "10", "20", "100", 'N', 8.0},     // at the first number
        {"25", "", "000100", "000198", "10", "20", "198", 'N', 8.0},    // at the last number
        {"25", "", "000100", "000198", "10", "20", "150", 'Y', 9.0},
    };
    for (const S& k : cases) {
        SCOPED_TRACE(std::string(k.suite) + "/" + k.bs + "-" + k.es + " @" + k.number);
        SetUp();
        civic_input(k.number);
        V.suite_number.lset(k.suite);
        V.suite_designator.lset(k.designator);
        std::string bs(k.bs), es(k.es);
        // Short suites are padded to six characters so that they overwrite the whole field of the
        // record.
        bs.resize(6, ' ');
        es.resize(6, ' ');
        // Parity code 4 keeps position 6 at Y for every number in the table, so the totals differ
        // only through the range and the suite.
        civic_candidate({{72, "4"}, {73, k.end}, {80, es}, {90, k.begin}, {97, bs}});
        score();
        std::string p = pattern();
        ASSERT_EQ(p.size(), 9u);
        EXPECT_EQ(p[8], k.letter9);
        EXPECT_SCORE(k.total);
    }
}

// The letters stay all Y although the building has apartments and no suite was given; the event is
// recorded in APTQ and the counter instead. The second score() leaves the counter at 1, since APTQ
// is still 'Y' from the first.
TEST_F(Score, ApartmentBuildingWithoutSuiteCountsOncePerCheck) {
    civic_input();
    civic_candidate({{157, "A"}});
    score();
    EXPECT_EQ(pattern(), "YYYYYYYYY");
    EXPECT_EQ(c.APTQ, 'Y');
    EXPECT_EQ(e->start.VQSTAT_REC[201], 1);
    score();
    EXPECT_EQ(e->start.VQSTAT_REC[201], 1);

    // With a suite given, or another postal code, nothing is counted.
    for (int k = 0; k < 2; ++k) {
        // SetUp clears both APTQ and the counter, so each round starts uncounted. Either the suite
        // or the differing postal code is enough to prevent the count.
        SetUp();
        civic_input();
        if (k == 0) V.suite_number.lset("5");
        else V.postal_code.lset("K1A0B2");
        civic_candidate({{157, "A"}});
        score();
        EXPECT_EQ(c.APTQ, 'N');
        EXPECT_EQ(e->start.VQSTAT_REC[201], 0);
    }
}

// ---------------------------------------------------------------------------
// Streets served by a route.

class Served : public Score {
protected:
    // BANK ST, odd numbers 1..99, boxes 1..99 on RR 12, rural-looking code K0A.
    void served_candidate(At extra = {}) {
        // Where a plain civic record has suites, this one has boxes: the end box 00099 at 80 and
        // the begin box 00001 at 97, followed by the service type at 102 and the route number at
        // 104. Overrides in the tests below use these offsets.
        rec = fixture::record(160, {{0, "21ON"}, {4, "OTTAWA"}, {34, "BANK"}, {64, "ST"},
                                    {72, "1000099 00099Y"}, {90, "000001 00001RR0012"},
                                    {115, "OTTAWA"}, {145, "K1A0B1"}, {156, "NNNN"}});
        for (const auto& [off, text] : extra) rec.replace(off, text.size(), text);
        rec.resize(160);
        ASSERT_EQ(qarn::Load_Memory(*e, qarn::KIND_POSTAL, rec), 0);
    }
    // 21 is odd and inside 1 to 99, so it fits the candidate. The input starts as a plain civic
    // address with record type '1', which the tests either leave to be converted or set to '2'
    // themselves.
    void served_input(const char* service = "RR", const char* route = "12") {
        civic_input("21");
        V.service_type.lset(service);
        V.route_number.lset(route);
    }
};

// Because the input fits and names a route, scoring changes its record type from '1' to '2'. The
// pattern then has eleven letters: the first eight as for a civic address, then box number,
// service type and route number.
TEST_F(Served, CivicAddressBecomesStreetServed) {
    served_input();
    served_candidate();
    score(5);
    EXPECT_EQ(V.record_type, '2');
    EXPECT_EQ(pattern(), "YYYYYYYYYYY");
    EXPECT_SCORE(11.0);
}

// Box 150 is above 99 and loses position 9. The route is compared as four digits: 12 and 0012 are
// equal, and 00123 is cut to 0012. With SKIPRURAL at 'Y' a missing route or service type gets Y
// but no point, so YYY totals 10.0; with 'N' the same gap is N.
TEST_F(Served, Positions9To11) {
    struct C {
        const char* service;
        const char* route;
        long box;
        char skiprural;
        const char* tail;  // letters 9 to 11
        double total;
        const char* service_after;
    } cases[] = {
        {"RR", "12", 5, 'N', "YYY", 11.0, "RR"},
        {"RR", "12", 150, 'N', "NYY", 10.0, "RR"},
        {"RR", "0012", 5, 'N', "YYY", 11.0, "RR"},
        {"RR", "00123", 5, 'N', "YYY", 11.0, "RR"},  // five digits: first four
        {"RR", "13", 5, 'N', "YYN", 10.0, "RR"},
        {"RR", "", 5, 'Y', "YYY", 10.0, "RR"},       // blank-filled: 0000, Y without score
        {"RR", "", 5, 'N', "YYN", 10.0, "RR"},
        {"", "12", 5, 'Y', "YYY", 10.0, ""},         // no service type: Y without score
        {"", "12", 5, 'N', "YNY", 10.0, ""},
        {"SS", "12", 5, 'N', "YNY", 10.0, "SS"},
    };
    for (const C& k : cases) {
        SCOPED_TRACE(std::string(k.service) + "/" + k.route + "/" + std::to_string(k.box));
        SetUp();
        served_input(k.service, k.route);
        // Set in advance so that the test looks at positions 9 to 11 alone and does not depend on
        // the conversion from '1'.
        V.record_type = '2';
        c.SKIPRURAL = k.skiprural;
        served_candidate();
        score(k.box);
        std::string p = pattern();
        ASSERT_EQ(p.size(), 11u) << p;
        EXPECT_EQ(p.substr(8), k.tail);
        EXPECT_SCORE(k.total);
        EXPECT_EQ(trimmed(V.service_type.view()), k.service_after);
    }
}

TEST_F(Served, ZeroRouteUnderRuralCodeAndOtherLanguageService) {
    // Under a rural postal code a zero route against another route is Y without
    // score; a service type in the other language takes the candidate's.
    served_input("RR", "0");
    V.record_type = '2';
    c.SKIPRURAL = 'Y';
    served_candidate({{104, "0007"}});
    score(5);
    EXPECT_EQ(pattern(), "YYYYYYYYYYY");
    EXPECT_SCORE(10.0);

    // Returns SKIPRURAL to its initial value along with the rest of the checker state, so the
    // second half is scored without the rural exception.
    SetUp();
    e->err.count = 0;
    served_input("IM", "12");
    V.record_type = '2';
    served_candidate({{102, "MR"}});
    score(5);
    EXPECT_EQ(pattern(), "YYYYYYYYYYY");
    // IM is found as the second abbreviation in the row of MOBILE ROUTE, so the candidate's MR
    // replaces it and error 83 reports the change. The match counts in full.
    EXPECT_EQ(V.service_type.view(), "MR");
    EXPECT_TRUE(has_err(83));
}

// A letter in the end box, A0099, stops the comparison after position 9: the box is accepted with
// Y, and the letters for service type and route are not added. Code that reads position 10 or 11
// has to allow for this shorter form.
TEST_F(Served, LetteredBoxRangeEndsTheShortPattern) {
    served_input();
    V.record_type = '2';
    served_candidate({{80, "A0099"}});
    score(5);
    EXPECT_EQ(pattern(), "YYYYYYYYY");
    EXPECT_SCORE(9.0);
}

// 151 is odd and agrees in everything but the range. The record type stays '1', so the pattern has
// the nine letters of a civic address with N at position 7, not the eleven of a street served by a
// route.
TEST_F(Served, UnconvertedCivicAgainstServedGetsNineLetters) {
    served_input();
    V.civic_number.lset("151");  // outside 1..99: no conversion
    V.civic_parity = ' ';
    served_candidate();
    score(5);
    EXPECT_EQ(V.record_type, '1');
    EXPECT_EQ(pattern(), "YYYYYYNYY");
}

TEST_F(Served, WholeStreetOnTheRouteWithoutCivicNumber) {
    served_input();
    V.civic_number.lset("");
    // An end number of 999999 marks the whole street as lying on the route, which lets an input
    // without a civic number match. The total is the same 11.0 as when every position is compared
    // singly.
    served_candidate({{73, "999999"}});
    score(5);
    // Positions 6 and 7 together for 2.0; then the street-served positions.
    EXPECT_EQ(V.record_type, '2');
    EXPECT_EQ(pattern(), "YYYYYYYYYYY");
    EXPECT_SCORE(11.0);

    SetUp();
    served_input();
    V.civic_number.lset("");
    // Changed in the input and in the record alike, so position 1 still agrees and the rural form
    // of the code is what withholds the shortcut.
    V.postal_code.lset("K0A1B1");
    served_candidate({{73, "999999"}, {145, "K0A1B1"}});  // rural code: no shortcut
    score(5);
    EXPECT_EQ(qarn::letter(c.THIS_PATTERN, 6), 'N');
}

// ---------------------------------------------------------------------------
// Rules.

TEST_F(Score, RuleIOneAddressWithoutSuites) {
    // The postal code differs and the range is one number, so the plain sum is 7 + 1.1 = 8.1. Flag
    // N brings it to 9.1, one point more, while flag B ends at 7.0, which is 1.1 less. The letters
    // are the same in both cases; only the total shows the rule.
    for (auto [lvr, total] : {std::pair{"B", 7.0}, std::pair{"N", 9.1}}) {
        SCOPED_TRACE(lvr);
        SetUp();
        civic_input("120");
        V.postal_code.lset("K1A0B9");
        civic_candidate({{73, "000120"}, {90, "000120"}, {157, lvr}});
        score();
        EXPECT_EQ(pattern(), "NYYYYYYYY");
        EXPECT_SCORE(total);
    }
}

// The building holds the single suite 5 and the input names none, so position 9 is N. The plain
// sum is 7 + 1.1 = 8.1, and the rule adds 2.0 for flag D.
TEST_F(Score, RuleIILargeVolumeReceiverOfOneSuite) {
    civic_input("120");
    civic_candidate({{73, "000120"}, {80, "5     "}, {90, "000120"}, {97, "5     "}, {157, "D"}});
    score();
    EXPECT_EQ(pattern(), "YYYYYYYYN");
    EXPECT_SCORE(10.1);
}

// Eight letters Y make 8.0, and flag A adds 2.0 only while the best pattern so far is all Y. The
// second call changes nothing but the last letter of that pattern, and the addition is gone.
TEST_F(Score, RuleVBuildingBesideAFullBest) {
    civic_input("120");
    V.postal_code.lset("K1A0B9");
    civic_candidate({{157, "A"}});
    c.BEST_PATTERN.set("YYYYYYYYY");
    score();
    EXPECT_EQ(pattern(), "NYYYYYYYY");
    EXPECT_SCORE(10.0);
    c.BEST_PATTERN.set("YYYYYYYYN");
    score();
    EXPECT_SCORE(8.0);
}

// One number and a suite within 10 to 20 give 6 + 1.1 + 1.1 = 8.2. Flag A adds 3.0 and flag B 2.0.
// The rule is open only while the postal code differs and no strong best score stands against it.
TEST_F(Score, RuleIVSuiteOfOneAddress) {
    for (auto [lvr, total] : {std::pair{"A", 11.2}, std::pair{"B", 10.2}}) {
        SCOPED_TRACE(lvr);
        SetUp();
        civic_input("120");
        V.postal_code.lset("K1A0B9");
        V.suite_number.lset("12");
        civic_candidate(
            {{73, "000120"}, {80, "20    "}, {90, "000120"}, {97, "10    "}, {157, lvr}});
        score();
        EXPECT_EQ(pattern(), "NYYYYYYYY");
        EXPECT_SCORE(total);
    }
    // Input and candidate are still those of the last round, flag B. With a best score of 9.5
    // already held, the same pair falls back from 10.2 to its plain 8.2.
    c.BEST_MATCHES = 9.5;
    score();
    EXPECT_SCORE(8.2);

    // No suite range, or a lettered one: the suite scores Y and the one-address
    // range found at position 7 still counts for the rule.
    for (auto [suites, lvr, total] : {std::tuple{"      ", "N", 10.1}, std::tuple{"      ", "A", 11.1},
                                      std::tuple{"A1    ", "N", 10.1}}) {
        // Without a numeric suite range the suite is worth 1.0 and not 1.1, so the plain sum is 6
        // + 1.1 + 1.0 = 8.1. Flag N adds 2.0 and flag A 3.0.
        SCOPED_TRACE(std::string(suites) + lvr);
        SetUp();
        civic_input("120");
        V.postal_code.lset("K1A0B9");
        V.suite_number.lset("12");
        civic_candidate(
            {{73, "000120"}, {80, suites}, {90, "000120"}, {97, suites}, {157, lvr}});
        score();
        EXPECT_EQ(pattern(), "NYYYYYYYY");
        EXPECT_SCORE(total);
    }
}

// ---------------------------------------------------------------------------
// Station addresses through Chek_mat.

class Station : public Score {
protected:
    // PO boxes 100..300 at STN LEVIS in Montreal.
    void box_candidate(At extra = {}) {
        // In a station record offset 34 holds the area, 64 the installation type in five
        // characters, 69 the qualifier in fifteen, 84 the end box and 110 the begin box. The area
        // equals the municipality by default, which counts as no area of its own.
        rec = fixture::record(160, {{0, "32QC"}, {4, "MONTREAL"}, {34, "MONTREAL"}, {64, "STN"},
                                    {69, "LEVIS"}, {84, "00300"}, {110, "00100"},
                                    {115, "MONTREAL"}, {145, "H1A1A1"}, {156, "NNNN"}});
        for (const auto& [off, text] : extra) rec.replace(off, text.size(), text);
        rec.resize(160);
        ASSERT_EQ(qarn::Load_Memory(*e, qarn::KIND_POSTAL, rec), 0);
    }
    // type is the record type: '3' for a box, '4' for a rural route and '5' for general delivery.
    // The rest agrees with box_candidate, so a test adds only its own delivery fields.
    void station_input(char type, const char* inst = "STN", const char* qual = "LEVIS") {
        V.record_type = type;
        V.address_type = '2';
        V.municipality.lset("MONTREAL");
        V.province_code.set("QC");
        V.postal_code.lset("H1A1A1");
        V.installation_type.lset(inst);
        V.installation_qualifier.lset(qual);
    }
};

// The seven letters stand for postal code, municipality, area, installation type, qualifier, box
// type and box number. The first five are common to all station addresses; what follows depends on
// the record type.
TEST_F(Station, PoBoxAllMatched) {
    station_input('3');
    V.box_type.lset("CP");
    V.box_number.lset("150");
    box_candidate();
    score();
    EXPECT_EQ(pattern(), "YYYYYYY");
    EXPECT_SCORE(7.0);
}

// The same 0.1 for a single box appears in the LockBox table, where Lock_box is called alone. The
// 2.0 does not, since it belongs to the rules that run after the positions are compared.
TEST_F(Station, BoxRuleIISingleBoxOnlyWithoutPostalMatch) {
    station_input('3');
    V.postal_code.lset("H1A1A2");
    V.box_type.lset("CP");
    V.box_number.lset("150");
    box_candidate({{84, "00150"}, {110, "00150"}});
    score();
    // 6.0 after the box, 0.1 for the single box, 2.0 by the rule.
    EXPECT_EQ(pattern(), "NYYYYYY");
    EXPECT_SCORE(8.1);
}

TEST_F(Station, RuralRouteAndGeneralDeliveryShapes) {
    station_input('4', "STN", "MAIN");
    V.service_type.lset("RR");
    V.route_number.lset("3");
    candidate({{0, "42QC"}, {4, "MONTREAL"}, {34, "MONTREAL"}, {64, "STN"}, {69, "MAIN"},
               {84, "RR0003"}, {115, "MONTREAL"}, {145, "H1A1A1"}, {156, "NNNN"}});
    score();
    EXPECT_EQ(pattern(), "YYYYYYY");
    EXPECT_SCORE(7.0);

    // General delivery has one letter after the common five, so six in all. The input leaves its
    // word out; scoring fills in GD, sets GD_FLAG to "G" and reports error 37, but still gives the
    // full point.
    SetUp();
    station_input('5', "PO", "CENTRE");
    candidate({{0, "52QC"}, {4, "MONTREAL"}, {34, "MONTREAL"}, {64, "PO"}, {69, "CENTRE"},
               {115, "MONTREAL"}, {145, "H1A1A1"}, {156, "NNNN"}});
    score();
    EXPECT_EQ(pattern(), "YYYYYY");
    EXPECT_SCORE(6.0);
    EXPECT_EQ(trimmed(V.general_delivery.view()), "GD");
    EXPECT_EQ(e->parse.GD_FLAG.view(), "G");
    EXPECT_TRUE(has_err(37));
}

TEST_F(Station, AreaWordThatIsTheQualifier) {
    // Candidate area equal to its municipality: the word moves, position 3 Y.
    station_input('3', "STN", "");
    V.installation_area.lset("MAIN");
    V.box_type.lset("CP");
    V.box_number.lset("150");
    // The blank after MAIN is needed: four letters alone would leave the S of LEVIS and make the
    // qualifier MAINS.
    box_candidate({{69, "MAIN "}});
    score();
    EXPECT_EQ(trimmed(V.installation_qualifier.view()), "MAIN");
    EXPECT_EQ(V.installation_area.view(), " ");
    EXPECT_EQ(pattern(), "YYYYYYY");
    EXPECT_EQ(e->err.count, 0);

    // An area of its own: the word moves as well, position 3 N.
    SetUp();
    station_input('3', "STN", "");
    V.installation_area.lset("MAIN");
    V.box_type.lset("CP");
    V.box_number.lset("150");
    // LAVAL is padded to eight characters to cover MONTREAL. The area is then a real one, and
    // since MAIN has moved out of the input's area nothing is left to match it.
    box_candidate({{34, "LAVAL   "}, {69, "MAIN "}});
    score();
    EXPECT_EQ(trimmed(V.installation_qualifier.view()), "MAIN");
    EXPECT_EQ(V.installation_area.view(), " ");
    EXPECT_EQ(pattern(), "YYNYYYY");
}

// The letter and the score can part ways: in the first row position 4 is N, yet five points are
// counted after position 5. SUCC against STN is accepted with error 83 while the typed SUCC stays
// in VALID. A missing type is accepted when the candidate has no qualifier or its delivery flag is
// 'Y', and is N otherwise.
TEST_F(Station, AreaAndTypeCases) {
    struct A {
        const char* area;       // input area
        const char* cand_area;
        const char* type;       // input type
        const char* cand_type;
        const char* cand_qual;
        char deliv;             // candidate delivery_info_flag
        const char* letters345;
        bool err83;
        double after5;          // score after position 5
    } cases[] = {
        {"", "MONTREAL", "STN", "STN", "", 'N', "YNY", false, 5.0},   // equal types, no qualifier
        {"", "MONTREAL", "", "STN", "", 'N', "YYY", false, 5.0},
        {"", "MONTREAL", "SUCC", "STN", "LEVIS", 'N', "YYY", true, 5.0},
        {"", "MONTREAL", "BDP", "STN", "LEVIS", 'N', "YNY", false, 4.0},
        {"", "MONTREAL", "", "STN", "LEVIS", 'Y', "YYY", false, 5.0},
        {"", "MONTREAL", "", "STN", "LEVIS", 'N', "YNY", false, 4.0},
        {"VERDUN", "VERDUN", "STN", "STN", "LEVIS", 'N', "YYY", false, 5.0},
        {"LASALLE", "VERDUN", "STN", "STN", "LEVIS", 'N', "NYY", false, 4.0},
        {"LASALLE", "MONTREAL", "STN", "STN", "LEVIS", 'N', "NYY", false, 4.0},
    };
    for (const A& k : cases) {
        SCOPED_TRACE(std::string(k.area) + "/" + k.cand_area + " " + k.type + "/" + k.cand_type +
                     " " + k.cand_qual);
        SetUp();
        e->err.count = 0;
        // The input takes the candidate's qualifier, so position 5 is Y in every row and only area
        // and type can vary.
        station_input('5', k.type, k.cand_qual);
        V.installation_area.lset(k.area);
        // With the word already present, position 6 adds exactly 1.0 and raises no error 37. That
        // is the 1.0 added to after5 below.
        V.general_delivery.lset("GD");
        std::string ca(k.cand_area), ct(k.cand_type), cq(k.cand_qual);
        ca.resize(30, ' ');
        ct.resize(5, ' ');
        cq.resize(15, ' ');
        candidate({{0, "52QC"}, {4, "MONTREAL"}, {34, ca}, {64, ct}, {69, cq}, {115, "MONTREAL"},
                   {145, "H1A1A1"}, {156, "NN"}, {158, std::string(1, k.deliv)}});
        score();
        std::string p = pattern();
        ASSERT_EQ(p.size(), 6u) << p;
        EXPECT_EQ(p.substr(2, 3), k.letters345);
        EXPECT_EQ(has_err(83), k.err83);
        EXPECT_SCORE(k.after5 + 1.0);
        EXPECT_EQ(V.installation_type.view().substr(0, std::string_view(k.type).size()), k.type);
    }
}

// A misspelt qualifier is repaired only when the best pattern has N at position 5 and the best
// score is low enough: LEVISS becomes LEVIS at 5.0 and stays at 6.0. The repair raises errors 44
// and 81. Extra text gives up a qualifier only as a whole word, so LEVISTON yields nothing. In the
// last row the leftover keeps seven blanks, six from the 15-character field and one as separator.
TEST_F(Station, QualifierCases) {
    struct Q {
        const char* qual;
        const char* extra;
        const char* cand_qual;
        const char* best;
        double best_matches;
        char letter5;
        const char* qual_after;
        const char* extra_after;
        bool err44;
    } cases[] = {
        {"LEVIS", "", "LEVIS", "", 0, 'Y', "LEVIS", "", false},
        {"ST", "LAURENT", "ST LAURENT", "", 0, 'Y', "ST LAURENT", "", false},
        {"BUREAU-CHEF", "", "MAIN", "", 0, 'Y', "BUREAU-CHEF", "", false},
        {"MAIN", "", "BUREAU-CHEF", "", 0, 'Y', "MAIN", "", false},
        {"LEVIS", "", "LAVAL", "", 0, 'N', "LEVIS", "", false},
        {"", "LEVIS", "LEVIS", "", 0, 'Y', "LEVIS", "", false},
        {"", "C/O  LEVIS ROOM 5", "LEVIS", "", 0, 'Y', "LEVIS", "C/O ROOM 5", false},
        {"", "C/O LEVISTON", "LEVIS", "", 0, 'N', "", "C/O LEVISTON", false},
        {"", "  ROOM 5 ", "", "", 0, 'Y', "", "ROOM 5", false},  // two empty qualifiers
        {"LEVISS", "", "LEVIS", "YYYYNYY", 5.0, 'Y', "LEVIS", "", true},
        {"LEVISS", "", "LEVIS", "YYYYYYY", 5.0, 'N', "LEVISS", "", false},
        {"LEVISS", "", "LEVIS", "YYYYNYY", 6.0, 'N', "LEVISS", "", false},
        // The qualifier field goes in front as held, blank-filled to 15.
        {"LEVIS SUD", "ROOM", "LEVIS SUD EST", "YYYYNYY", 5.0, 'Y', "LEVIS SUD EST",
         "LEVIS SUD       ROOM", true},
    };
    for (const Q& k : cases) {
        SCOPED_TRACE(std::string(k.qual) + "|" + k.extra + "|" + k.cand_qual);
        SetUp();
        e->err.count = 0;
        station_input('5', "STN", k.qual);
        V.general_delivery.lset("GD");
        // These settings, like the best pattern below, come after SetUp, which would otherwise
        // clear them again.
        e->parse.EXTRA_INFO.set(k.extra);
        e->parse.EXTRA_SEQUENCE.set("YYNN");
        c.BEST_PATTERN.set(k.best);
        c.BEST_MATCHES = k.best_matches;
        std::string cq(k.cand_qual);
        cq.resize(15, ' ');
        candidate({{0, "52QC"}, {4, "MONTREAL"}, {34, "MONTREAL"}, {64, "STN"}, {69, cq},
                   {115, "MONTREAL"}, {145, "H1A1A1"}, {156, "NNNN"}});
        score();
        EXPECT_EQ(qarn::letter(c.THIS_PATTERN, 5), k.letter5);
        EXPECT_EQ(trimmed(V.installation_qualifier.view()), k.qual_after);
        EXPECT_EQ(trimmed(e->parse.EXTRA_INFO.view()), k.extra_after);
        EXPECT_EQ(has_err(44), k.err44);
        EXPECT_EQ(has_err(81), k.err44);
        EXPECT_FALSE(has_err(83));
    }
}

TEST_F(Station, QualifierTakenFromTheExtraInformation) {
    station_input('5', "STN", "");
    V.general_delivery.lset("GD");
    e->parse.EXTRA_INFO.set("C/O LEVIS ROOM 5");
    e->parse.EXTRA_SEQUENCE.set("YYNN");
    // Turns the box record into a general delivery one by its type digits; municipality, station
    // and postal code are kept.
    box_candidate({{0, "52"}});
    score();
    EXPECT_EQ(qarn::letter(c.THIS_PATTERN, 5), 'Y');
    EXPECT_EQ(e->parse.EXTRA_INFO.view(), "C/O ROOM 5");
    // Removing words from EXTRA_INFO also has to be recorded in its sequence letters: the fourth
    // goes from N to Y. The word found is written to BEFORE too, as if it had been typed as the
    // qualifier.
    EXPECT_EQ(e->parse.EXTRA_SEQUENCE.view(), "YYNY");
    EXPECT_EQ(trimmed(e->parse.BEFORE.installation_qualifier.view()), "LEVIS");
}

// BUREAU-CHEF and MAIN match each other without a table row, and under 'O' as well. No text is
// replaced, so TRANSLATED stays 'N'.
TEST_F(Station, BureauChefStaysUnderKeepTheInput) {
    station_input('5', "STN", "BUREAU-CHEF");
    V.general_delivery.lset("GD");
    param.language_choice = 'O';
    box_candidate({{0, "52"}, {69, "MAIN "}});
    score();
    EXPECT_EQ(qarn::letter(c.THIS_PATTERN, 5), 'Y');
    EXPECT_EQ(trimmed(V.installation_qualifier.view()), "BUREAU-CHEF");
    EXPECT_EQ(c.TRANSLATED, 'N');
}

// ---------------------------------------------------------------------------
// The delivery-mode comparers alone.

TEST_F(Station, LockBox) {
    // Lock_box appends two letters, box type and box number, to a pattern that already has five,
    // and adds to the running score. A missing type is N with error 31, but the number is still
    // compared. The extra 0.1 for a single box needs the total to reach 6.0: 4.0 + 2 gives 6.1,
    // while 3.9 + 2 stays at 5.9.
    struct L {
        const char* type;
        const char* number;
        const char* begin;
        const char* end;
        double start;
        const char* letters;
        double total;
        bool err31;
    } cases[] = {
        {"CP", "150", "00100", "00300", 4.0, "YY", 6.0, false},
        {"", "150", "00100", "00300", 4.0, "NY", 5.0, true},
        {"CP", "12A", "00100", "00300", 4.0, "YN", 5.0, false},   // before the range
        {"CP", "12A", "A0100", "00300", 4.0, "YN", 5.0, false},
        {"CP", "150", "A0100", "00300", 4.0, "YY", 6.0, false},   // lettered range
        {"CP", "99", "00100", "00300", 4.0, "YN", 5.0, false},
        {"CP", "301", "00100", "00300", 4.0, "YN", 5.0, false},
        {"CP", "150", "00150", "00150", 4.0, "YY", 6.1, false},   // single box at 6.0
        {"CP", "150", "00150", "00150", 3.9, "YY", 5.9, false},
        {"CP", "", "00000", "00300", 4.0, "YY", 6.0, false},      // no number counts as 0
    };
    for (const L& k : cases) {
        SCOPED_TRACE(std::string(k.type) + "/" + k.number + "/" + k.begin + "-" + k.end);
        SetUp();
        e->err.count = 0;
        station_input('3');
        V.box_type.lset(k.type);
        V.box_number.lset(k.number);
        box_candidate({{84, k.end}, {110, k.begin}});
        // Stands in for the five positions that are normally compared first; the score is set
        // apart from it so that the limit at 6.0 can be approached from below.
        c.THIS_PATTERN.set("YYYYY");
        c.NO_OF_MATCHES = k.start;
        qarn::Lock_box(*e, c.THIS_PATTERN);
        EXPECT_EQ(pattern().substr(5), k.letters);
        EXPECT_SCORE(k.total);
        EXPECT_EQ(has_err(31), k.err31);
    }
}

TEST_F(Station, RuralRoute) {
    // The route is compared as four digits: 3 becomes 0003, 12345 is cut to 1234 and a missing
    // number counts as 0000. A missing or different service type costs only its own letter. IM
    // against MR matches, is rewritten to MR and sets TRANSLATED to 'Y'.
    struct R {
        const char* service;
        const char* route;
        const char* cand;  // service type and route number, 6 characters
        const char* letters;
        const char* service_after;
        char translated;
    } cases[] = {
        {"RR", "3", "RR0003", "YY", "RR", 'N'},
        {"RR", "0003", "RR0003", "YY", "RR", 'N'},
        {"RR", "12345", "RR1234", "YY", "RR", 'N'},
        {"RR", "3", "RR0004", "YN", "RR", 'N'},
        {"RR", "", "RR0000", "YY", "RR", 'N'},
        {"", "3", "RR0003", "NY", "", 'N'},
        {"SS", "3", "RR0003", "NY", "SS", 'N'},
        {"IM", "3", "MR0003", "YY", "MR", 'Y'},
    };
    for (const R& k : cases) {
        SCOPED_TRACE(std::string(k.service) + "/" + k.route + "/" + k.cand);
        SetUp();
        station_input('4');
        V.service_type.lset(k.service);
        V.route_number.lset(k.route);
        candidate({{0, "42QC"}, {34, "MONTREAL"}, {64, "STN"}, {84, k.cand}, {115, "MONTREAL"}});
        c.THIS_PATTERN.set("YYYYY");
        c.NO_OF_MATCHES = 0;
        c.TRANSLATED = 'N';
        qarn::Rural_route(*e, c.THIS_PATTERN);
        // The preset pattern has five letters, so the part from index 5 on is exactly what
        // Rural_route added.
        EXPECT_EQ(pattern().substr(5), k.letters);
        EXPECT_EQ(trimmed(V.service_type.view()), k.service_after);
        EXPECT_EQ(c.TRANSLATED, k.translated);
    }
}

TEST_F(Station, GeneralDeliveryWord) {
    // The word is chosen by the candidate's installation type: PR for SUCC, CSP and CC, GD for PO,
    // STN and RPO. GD_FLAG becomes "G" only when GD is supplied. A word that is already there is
    // kept without an error, and an unknown type supplies none, but position 6 is Y with its point
    // in every row.
    struct G {
        const char* cand_type;
        const char* word;
        const char* after;
        const char* flag;
        bool err37;
    } cases[] = {
        {"SUCC", "", "PR", "N", true}, {"CSP", "", "PR", "N", true}, {"CC", "", "PR", "N", true},
        {"PO", "", "GD", "G", true},   {"STN", "", "GD", "G", true}, {"RPO", "", "GD", "G", true},
        {"STN", "GD", "GD", "N", false}, {"SUCC", "PR", "PR", "N", false},
        {"XYZ", "", "", "N", false},
    };
    for (const G& k : cases) {
        SCOPED_TRACE(std::string(k.cand_type) + "/" + k.word);
        SetUp();
        e->err.count = 0;
        station_input('5');
        V.general_delivery.lset(k.word);
        std::string t(k.cand_type);
        t.resize(5, ' ');
        candidate({{0, "52QC"}, {34, "MONTREAL"}, {64, t}, {115, "MONTREAL"}});
        c.THIS_PATTERN.set("YYYYY");
        c.NO_OF_MATCHES = 5.0;
        qarn::Gen_del(*e, c.THIS_PATTERN);
        EXPECT_EQ(pattern(), "YYYYYY");
        EXPECT_SCORE(6.0);
        EXPECT_EQ(trimmed(V.general_delivery.view()), k.after);
        EXPECT_EQ(e->parse.GD_FLAG.view(), k.flag);
        EXPECT_EQ(has_err(37), k.err37);
    }
}

// ---------------------------------------------------------------------------
// Civic_street: the ladder of readings of position 3.

struct Street {
    // Input.
    const char* name;
    // Fields from here to extra are put into VALID and EXTRA_INFO before the call; the ones marked
    // as candidate go into the record, padded to their widths.
    const char* type;
    const char* dir;
    const char* civic;
    char suffix;
    const char* suite;
    const char* extra;
    // Candidate.
    const char* cand_name;
    const char* cand_type;
    const char* cand_dir;
    // Expected.
    char letter;
    // The expected texts are compared trimmed, so this table does not notice differences in
    // padding. The exact contents are tested separately further down.
    const char* name_after;
    const char* type_after;
    const char* dir_after;
    const char* civic_after;
    const char* suite_after;
    const char* extra_after;
    int err;  // an error expected in the list (0: none at all)
};

// Adds nothing to the fixture; it gives the tests that call Civic_street directly a suite name of
// their own.
class CivicStreet : public Score {};

// Each row is aimed at one reading, and its number in the row comments names the step of the
// ladder. A reading may move text between fields: for 5 AVE with civic number 12 against AVENUE,
// the 5 becomes the civic number and the 12 the suite. For MAIN NORTH against MAIN, NORTH becomes
// the direction if the candidate has N, and goes to the extra text if it has S.
TEST_F(CivicStreet, Ladder) {
    const Street cases[] = {
        // 1. Same name.
        {"BANK", "ST", "", "120", ' ', "", "", "BANK", "ST", "", 'Y', "BANK", "ST", "", "120", "",
         "", 0},
        // 2. The initial letter read as the direction.
        {"MAIN", "ST", "N", "120", ' ', "", "", "N MAIN", "ST", "", 'Y', "N MAIN", "ST", "", "120",
         "", "", 0},
        // 3. The direction left in the name.
        {"MAIN NORTH", "ST", "", "120", ' ', "", "", "MAIN", "ST", "N", 'Y', "MAIN", "ST", "N",
         "120", "", "", 14},
        {"MAIN NORTH", "ST", "", "120", ' ', "", "", "MAIN", "ST", "S", 'Y', "MAIN", "ST", "",
         "120", "", "NORTH", 0},
        // Only a whole word of the name: MAINLAND is not MAIN with LAND left over.
        {"MAINLAND", "ST", "", "950", ' ', "", "", "MAIN", "ST", "N", 'N', "MAINLAND", "ST", "",
         "950", "", "", 0},
        // 4.1 The road number typed as suite.
        {"HIGHWAY", "", "", "120", ' ', "7", "", "HIGHWAY 7", "", "", 'Y', "HIGHWAY 7", "", "",
         "120", "", "", 0},
        // 4.2 needs a suite to be the civic number: without one the civic
        // number stays and the bare road number names the highway (8).
        {"15", "", "", "15", ' ', "", "", "HIGHWAY 15", "", "", 'Y', "HIGHWAY 15", "", "", "15",
         "", "", 0},
        // 5. Highway and route abbreviations.
        {"7", "HWY", "", "250", ' ', "", "", "HWY 7", "", "", 'Y', "HWY 7", "", "", "250", "", "",
         0},
        {"11", "RTE", "", "250", ' ', "", "", "ROUTE 11", "", "", 'Y', "ROUTE 11", "", "", "250",
         "", "", 0},
        // 6. The street type's word inside the candidate name.
        {"PARK", "AVE", "", "120", ' ', "", "", "PARK AVENUE", "", "", 'Y', "PARK AVENUE", "", "",
         "120", "", "", 0},
        {"5", "AVE", "", "12", ' ', "", "", "AVENUE", "", "", 'Y', "AVENUE", "", "", "5", "12",
         "", 0},
        // With a road number in the candidate name only the exact join counts.
        {"7", "AVE", "", "120", ' ', "", "", "7 AVENUE", "", "", 'Y', "7 AVENUE", "", "", "120",
         "", "", 0},
        // 7. The direction's word inside the candidate name.
        {"RIVER", "", "N", "120", ' ', "", "", "NORTH RIVER", "", "", 'Y', "NORTH RIVER", "", "",
         "120", "", "", 0},
        {"MAIN", "", "E", "950", ' ', "", "", "WEST MAIN", "", "", 'N', "MAIN", "", "E", "950",
         "", "", 0},
        // 8. Highway names: the suite is the road's number only when equal to it.
        {"HIGHWAY", "", "", "120", ' ', "7 A", "", "HIGHWAY 7 A", "", "", 'Y', "HIGHWAY 7 A", "",
         "", "120", "", "", 13},
        {"HIGHWAY", "", "", "950", ' ', "7A", "", "HIGHWAY 7", "", "", 'N', "HIGHWAY", "", "",
         "950", "7A", "", 0},
        {"HIGHWAY", "", "", "950", ' ', "17", "", "HIGHWAY 1", "", "", 'N', "HIGHWAY", "", "",
         "950", "17", "", 0},
        {"7", "", "", "250", ' ', "", "", "HIGHWAY 7", "HWY", "", 'Y', "HIGHWAY 7", "HWY", "",
         "250", "", "", 0},
        // The suite is trimmed at both ends only, not squeezed.
        {"HIGHWAY", "", "", "950", ' ', "7  A", "", "HIGHWAY 7 A", "", "", 'N', "HIGHWAY", "", "",
         "950", "7  A", "", 0},
        // 11. Extra words belonging to the name.
        {"CANADA", "ST", "", "950", ' ', "", "UPPER", "UPPER CANADA", "ST", "", 'Y',
         "UPPER CANADA", "ST", "", "950", "", "UPPER", 0},
        {"BAY", "ST", "", "950", ' ', "", "NORTHWEST", "BAY NORTHWEST", "ST", "", 'Y',
         "BAY NORTHWEST", "ST", "", "950", "", "NORTHWEST", 0},
        // 4.3 The ordinal road number with its suffix as civic number.
        {"RANG", "", "", "5", 'A', "120", "", "RANG 5A", "", "", 'Y', "RANG 5A", "", "", "120", "",
         "", 0},
        // 12. Road number as civic number with the civic number as suite.
        {"X", "", "", "5", 'A', "120", "", "RANG 5A", "", "", 'Y', "RANG 5A", "", "", "120", "",
         "X", 0},
        {"9", "", "", "5", 'A', "120", "", "RANG 5A", "", "", 'Y', "RANG 5A", "", "", "120", "9",
         "", 0},
        // 9. An unknown street type gives no type word: a candidate without a name
        // does not take the input's name into the street type.
        {"ELGIN", "XX", "", "950", ' ', "", "", "", "", "", 'N', "ELGIN", "XX", "", "950", "", "",
         0},
        // 13. Nothing fits; no road number without digits in the candidate name.
        {"ELGIN", "ST", "", "950", ' ', "", "", "MAPLE", "ST", "", 'N', "ELGIN", "ST", "", "950",
         "", "", 0},
    };
    for (const Street& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " -> " + k.cand_name);
        SetUp();
        e->err.count = 0;
        // The candidate's range is always 100 to 198. Every row that expects N uses 950, outside
        // that range, so that a repair of the name cannot turn a failed reading into a match.
        civic_input(k.civic, k.name, k.type);
        V.street_direction.lset(k.dir);
        V.civic_suffix = k.suffix;
        V.suite_number.lset(k.suite);
        e->parse.EXTRA_INFO.set(k.extra);
        e->parse.BEFORE.street_name.set(k.name);
        std::string n(k.cand_name), t(k.cand_type), d(k.cand_dir);
        n.resize(30, ' ');
        t.resize(6, ' ');
        d.resize(2, ' ');
        civic_candidate({{34, n}, {64, t}, {70, d}});
        // Stands for positions 1 and 2 already matched, worth 2.0. Civic_street adds one letter,
        // and one point only for Y, hence 3.0 or 2.0.
        c.THIS_PATTERN.set("YY");
        c.NO_OF_MATCHES = 2.0;
        // The return value is 1 for a found street and for a failed one alike; the outcome is in
        // the letter, not in the result.
        ASSERT_EQ(qarn::Civic_street(*e, c.THIS_PATTERN, muni_key), 1);
        EXPECT_EQ(pattern(), std::string("YY") + k.letter);
        EXPECT_SCORE(k.letter == 'Y' ? 3.0 : 2.0);
        EXPECT_EQ(trimmed(V.street_name.view()), k.name_after);
        EXPECT_EQ(trimmed(V.street_type.view()), k.type_after);
        EXPECT_EQ(trimmed(V.street_direction.view()), k.dir_after);
        EXPECT_EQ(trimmed(V.civic_number.view()), k.civic_after);
        EXPECT_EQ(trimmed(V.suite_number.view()), k.suite_after);
        EXPECT_EQ(trimmed(e->parse.EXTRA_INFO.view()), k.extra_after);
        // A row with an error number asks only that this error is present and lets others stand
        // beside it. A row with 0 demands an empty list.
        if (k.err) EXPECT_TRUE(has_err(k.err));
        else EXPECT_EQ(e->err.count, 0);
    }
}

// The name becomes RANG 5A in every row, which uses up the civic number 5 and its suffix A. If the
// extra text is no usable number, the civic number is left empty and the text stays where it was.
// Six characters, as in 123456, still fit; seven do not.
TEST_F(CivicStreet, OrdinalRoadNumberTakesOnlyANumberFromTheExtraText) {
    // 5A is the road's number; with a suite designator the civic number is
    // looked for in the extra text, which must read as one.
    struct X {
        const char* extra;
        const char* civic_after;
        const char* extra_after;
    } cases[] = {
        {"12", "12", ""},
        {" 12B ", "12B", ""},
        {"123456", "123456", ""},
        {"1234567", "", "1234567"},  // longer than a civic number
        {"12 B", "", "12 B"},        // two words
        {"UPPER", "", "UPPER"},      // no digit first
        {"", "", ""},
    };
    for (const X& k : cases) {
        SCOPED_TRACE(std::string("extra '") + k.extra + "'");
        SetUp();
        e->err.count = 0;
        civic_input("5", "RANG", "");
        V.civic_suffix = 'A';
        V.suite_number.lset("");
        // A designator with an empty suite is what sends the search to the extra text; in the
        // ladder, where no designator is set, the suite supplies the number.
        V.suite_designator.lset("APT");
        e->parse.EXTRA_INFO.set(k.extra);
        std::string n("RANG 5A");
        n.resize(30, ' ');
        civic_candidate({{34, n}, {64, "      "}});
        c.THIS_PATTERN.set("YY");
        ASSERT_EQ(qarn::Civic_street(*e, c.THIS_PATTERN, muni_key), 1);
        EXPECT_EQ(pattern(), "YYY");
        EXPECT_EQ(trimmed(V.street_name.view()), "RANG 5A");
        EXPECT_EQ(trimmed(V.civic_number.view()), k.civic_after);
        EXPECT_EQ(trimmed(e->parse.EXTRA_INFO.view()), k.extra_after);
    }
}

// Here the padding itself is the result. The name field is 30 wide, so MAIN NORTH from its blank
// on is 26 characters: a blank, NORTH and 20 more blanks. With the separating blank in front that
// makes two blanks before NORTH. For X the whole field follows the separator, 31 characters in
// all.
TEST_F(CivicStreet, ExtraInformationTakesTheNameAsHeld) {
    struct X {
        const char* name;
        const char* civic;
        char suffix;
        const char* suite;
        const char* cand_name;
        const char* cand_dir;
        char letter;
        std::string extra;  // EXTRA_INFO exactly
    } cases[] = {
        // 3. A blank and the rest of the 30-character name from the blank on.
        {"MAIN NORTH", "120", ' ', "", "MAIN", "S", 'Y', "  NORTH" + std::string(20, ' ')},
        // 4.2 A blank and the whole name field; no later reading fits.
        {"X", "5", ' ', "950", "RANG 5", "", 'N', " X" + std::string(29, ' ')},
        // 12. The same.
        {"X", "5", 'A', "120", "RANG 5A", "", 'Y', " X" + std::string(29, ' ')},
    };
    for (const X& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " -> " + k.cand_name);
        SetUp();
        e->err.count = 0;
        civic_input(k.civic, k.name, "ST");
        V.civic_suffix = k.suffix;
        V.suite_number.lset(k.suite);
        std::string n(k.cand_name), d(k.cand_dir);
        n.resize(30, ' ');
        d.resize(2, ' ');
        civic_candidate({{34, n}, {64, "ST    "}, {70, d}});
        c.THIS_PATTERN.set("YY");
        ASSERT_EQ(qarn::Civic_street(*e, c.THIS_PATTERN, muni_key), 1);
        EXPECT_EQ(pattern(), std::string("YY") + k.letter);
        // Compared through view() and not trimmed(), since trimming would hide the very blanks
        // this test is about.
        EXPECT_EQ(std::string(e->parse.EXTRA_INFO.view()), k.extra);
    }
}

// The suite receives the civic number followed by its suffix, even if that suffix is a blank: "12"
// and ' ' give the three characters "12 ". The field is not filled up to its width, so code that
// compares it by length will see 3.
TEST_F(CivicStreet, BlankSuffixStaysBehindTheCivicNumberInTheSuite) {
    // The street type's word and the direction's word as the whole candidate name.
    for (const char* cand : {"AVENUE", "NORTH"}) {
        SCOPED_TRACE(cand);
        SetUp();
        bool avenue = cand[0] == 'A';
        civic_input("12", "5", avenue ? "AVE" : "");
        V.street_direction.lset(avenue ? "" : "N");
        V.civic_suffix = ' ';
        std::string n(cand);
        n.resize(30, ' ');
        civic_candidate({{34, n}, {64, "      "}});
        c.THIS_PATTERN.set("YY");
        ASSERT_EQ(qarn::Civic_street(*e, c.THIS_PATTERN, muni_key), 1);
        EXPECT_EQ(pattern(), "YYY");
        EXPECT_EQ(V.suite_number.view(), "12 ");
    }
}

// The typed name is HIGHWAY but the record abbreviates it, so the name is replaced by HWY 7 as a
// whole and the suite 7, now part of the name, is emptied to length zero. Errors 10 and 81 report
// the change.
TEST_F(CivicStreet, HighwayWordWithTheNumberAsSuite) {
    civic_input("120", "HIGHWAY", "");
    V.suite_number.lset("7");
    civic_candidate({{34, "HWY 7                         "}, {64, "      "}});
    c.THIS_PATTERN.set("YY");
    ASSERT_EQ(qarn::Civic_street(*e, c.THIS_PATTERN, muni_key), 1);
    EXPECT_EQ(pattern(), "YYY");
    EXPECT_EQ(trimmed(V.street_name.view()), "HWY 7");
    EXPECT_EQ(V.suite_number.view(), "");
    EXPECT_TRUE(has_err(10));
    EXPECT_TRUE(has_err(81));
}

TEST_F(CivicStreet, DirectionWordAsTheWholeNameRaisesTheLanguageError) {
    for (const char* lang : {"E", "F"}) {
        SCOPED_TRACE(lang);
        SetUp();
        e->err.count = 0;
        civic_input("12", "5", "");
        V.street_direction.lset("N");
        // Set after SetUp, which puts "E" back. The fields are rearranged in the same way for both
        // languages; only error 10 depends on this value and is raised for "F" alone.
        e->parse.Orig_language.set(lang);
        civic_candidate({{34, "NORTH                         "}, {64, "      "}});
        c.THIS_PATTERN.set("YY");
        ASSERT_EQ(qarn::Civic_street(*e, c.THIS_PATTERN, muni_key), 1);
        EXPECT_EQ(pattern(), "YYY");
        EXPECT_EQ(trimmed(V.street_name.view()), "NORTH");
        // Two blanks, the full width of the field, and not the empty text that is left behind when
        // the direction goes into the type EST.
        EXPECT_EQ(V.street_direction.view(), "  ");
        EXPECT_EQ(trimmed(V.suite_number.view()), "12");
        EXPECT_EQ(trimmed(V.civic_number.view()), "5");
        EXPECT_EQ(has_err(10), lang[0] == 'F');
    }
}

TEST_F(CivicStreet, BestCandidateWithTheStreetStopsTheTableReadings) {
    // A civic number off the candidate's range keeps the name repair out of it.
    civic_input("250", "PARK", "AVE");
    civic_candidate({{34, "PARK AVENUE                   "}, {64, "      "}});
    // Y at position 3 says that a better candidate with the right street is already held. The
    // reading of PARK AVE as PARK AVENUE, which succeeds in the ladder with a fresh best pattern,
    // is then not tried, and the input's name must be left untouched.
    c.BEST_PATTERN.set("YYY");
    c.THIS_PATTERN.set("YY");
    ASSERT_EQ(qarn::Civic_street(*e, c.THIS_PATTERN, muni_key), 1);
    EXPECT_EQ(pattern(), "YYN");
    EXPECT_EQ(trimmed(V.street_name.view()), "PARK");
}

}  // namespace
