// Street, municipality, installation and route repairs against a candidate,
// the number of box texts, and the next-candidate walk's reading and stops.
#include <gtest/gtest.h>
#include <climits>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/vqchek.h"
#include "qarn/vmbasic.h"
#include "qarn/vqinit.h"
#include "store_fixture.h"

namespace {

using fixture::record;
using sv = std::string_view;

// A civic range (record type pair rt) of a street.
std::string civic(sv major, sv street, sv begin, sv end, sv code, sv muni = "", sv rt = "11",
                  sv type = "ST", sv number_code = "0") {
    // An empty muni falls back to the major community, so column 115 is filled either way. In the
    // record the range end (column 73) lies ahead of its begin (column 90), while the parameters
    // take begin first.
    return record(160, {{0, rt}, {2, "ON"}, {4, major}, {34, street}, {64, type}, {72, number_code},
                        {73, end}, {90, begin}, {115, muni.empty() ? major : muni},
                        {145, code}, {156, "NNNN"}});
}
// A PO-box range at STN MAIN.
std::string pobox(sv major, sv begin, sv end, sv code) {
    // The pair 32 and the province share the first four columns. The major community also serves
    // as installation area and municipality, so a VANIER box differs from an OTTAWA one in all
    // three places. Box ranges sit at columns 110 and 84, apart from the civic columns 90 and 73.
    return record(160, {{0, "32ON"}, {4, major}, {34, major}, {64, "STN"}, {69, "MAIN"},
                        {84, end}, {110, begin}, {115, major}, {145, code}, {156, "NNNN"}});
}
// The old municipality is fixed at OTTAWA while the new one is a parameter, so a rename can also
// move the address to another municipality, as the KING EDWARD entry does.
std::string street_xref(sv old_name, sv old_type, sv new_name, sv new_type, sv new_muni) {
    return record(139, {{0, "SON"}, {3, "OTTAWA"}, {33, old_name}, {63, old_type},
                        {71, new_name}, {101, new_type}, {109, new_muni}});
}
// An empty fsa leaves its three columns blank. The BYTOWN entry relies on this: it fits postal
// code K1A0A1 without naming an area, while the OVERBROOK entry fits K1K2B2 but not K2K2B2.
std::string muni_xref(sv alternate, sv official, sv kind, sv fsa, sv prov) {
    return record(71, {{0, "MON"}, {3, alternate}, {33, official}, {64, kind}, {65, fsa},
                       {68, prov}});
}

// The walk tests pick rows 1 and 9 by index and list the records they expect one by one, so a row
// added or moved here can change several of them. Reading order comes from the store's key, not
// from this list: boxes 00030 to 00040 are read before A0010 to A0020.
const std::vector<std::string> kPostal = {
    civic("OTTAWA", "MAIN", "000001", "000009", "K1A0M1"),
    civic("OTTAWA", "MAIN", "000011", "000019", "K1A0M2"),
    civic("OTTAWA", "MAIN", "000021", "000099", "K1A0M3"),
    civic("OTTAWA", "MAINWAY", "000001", "000099", "K1A0M4"),
    civic("OTTAWA", "MAPLE", "000001", "000099", "K1A0M5"),
    civic("OTTAWA", "BANK", "000001", "000099", "K1A0B1", "NEPEAN"),
    civic("OTTAWA", "MAIN STREET", "000001", "000099", "K1A0M6", "", "21"),
    civic("VANIER", "MAIN", "000001", "000099", "K1L0M1"),
    // ELM takes every number (code 3); two ranges under other codes hold 15.
    civic("OTTAWA", "ELM", "000001", "000009", "K1A0E1", "", "11", "ST", "3"),
    civic("OTTAWA", "ELM", "000011", "000017", "K1A0E2", "", "11", "ST", "3"),
    civic("OTTAWA", "ELM", "000011", "000019", "K1A0E3", "", "11", "ST", "3"),
    civic("OTTAWA", "ELM", "000021", "000099", "K1A0E4", "", "11", "ST", "3"),
    pobox("OTTAWA", "A0010", "A0020", "K1A0P1"),
    pobox("OTTAWA", "00030", "00040", "K1A0P2"),
    pobox("VANIER", "00001", "00099", "K1L0P1"),
};
// KING has two entries of type ST, one of which must be skipped because old and new agree.
// KINGSWAY is there for the prefix trap: a key of KINGS reaches it, although the names differ.
const std::vector<std::string> kStreetXref = {
    street_xref("KING", "AVE", "QUEEN", "AVE", "OTTAWA"),
    street_xref("KING", "ST", "KING", "ST", "OTTAWA"),  // renames nothing
    street_xref("KING", "ST", "KING EDWARD", "AVE", "VANIER"),
    street_xref("KINGSWAY", "ST", "ROYAL", "ST", "OTTAWA"),
};
// HULL appears twice under different areas, so a lookup has to read past the first entry to find
// J8Y. Its province differs from the ON that reset() puts into the address, which shows whether
// the province was taken over.
const std::vector<std::string> kMuniXref = {
    muni_xref("BYTOWN", "OTTAWA", "1", "", "ON"),
    muni_xref("HULL", "GATINEAU", "1", "J8X", "QC"),
    muni_xref("HULL", "GATINEAU", "1", "J8Y", "QC"),
    muni_xref("OVERBROOK", "OTTAWA", "1", "K1K", "ON"),
};

// Builds the three files once into a directory of their own. A failed build shows up in the error
// member, which SetUp checks before an engine is pointed at the directory.
struct Data : fixture::BuiltDir {
    Data()
        : BuiltDir({.postal = fixture::lines(kPostal),
                    .street_xref = fixture::lines(kStreetXref),
                    .muni_xref = fixture::lines(kMuniXref)}) {}
};

// The built store is shared by the whole suite, while every test gets its own engine. Cases inside
// one test share that engine, so they call reset() between rounds instead of opening the store
// again.
class Repair : public ::testing::Test {
protected:
    // A raw pointer that lives from SetUpTestSuite to TearDownTestSuite. Tests read the store
    // through it and must not change it, since later tests use the same one.
    static Data* data;
    static void SetUpTestSuite() { data = new Data; }
    static void TearDownTestSuite() { delete data; }
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    // This refers into the engine, so e has to be declared first, because members are initialized
    // in declaration order. Replacing e within a test would leave V dangling; reset() therefore
    // assigns new values into the same engine.
    qarn::ParsedAddress& V = e->parse.VALID;
    qarn::Field<30> muni_key{};

    void SetUp() override {
        ASSERT_EQ(data->error, "");
        // The directory has to be known before VQINIT runs, and VQINIT answers 1 for success. If
        // it does not, the message it left is printed and the test stops before using an engine
        // that is not ready.
        qarn::VQENV(*e, 0, data->out.path + "/");
        qarn::StartMessage msg{};
        ASSERT_EQ(qarn::VQINIT(*e, msg, 0), 1) << msg.view();
        reset();
    }
    // Per-case start values of the address and the checker.
    void reset() {
        // Both the count and the slots are cleared, since the count alone would leave old numbers
        // behind it. The record views are not touched here, so a case that needs a candidate loads
        // it after this call.
        e->err.count = 0;
        for (auto& slot : e->err.PARAM_ERR) slot = 0;
        e->chek = qarn::CheckerState{};
        V = qarn::ParsedAddress{};
        V.record_type = '1';
        V.address_type = '1';
        V.province_code.set("ON");
        V.municipality.set("OTTAWA");
        V.civic_suffix = ' ';
        // The key is padded to its full 30 columns with lset. The walk keys are built by joining
        // it to other parts, and a shorter key would shift the street out of its column.
        muni_key.lset("OTTAWA");
        // Letter 2 stands for the municipality: it is N in the cases where the municipality
        // failed, and a repair that fills the municipality turns it to Y.
        e->chek.THIS_PATTERN.set("YY");
        e->chek.BEST_PATTERN.set("            ");
        e->parse.EXTRA_INFO.set("");
    }
    // Puts a candidate record into the views.
    void candidate(const std::string& rec) {
        // The record goes into the views straight from memory, without a read of the store, so a
        // candidate need not be among the built records. A failed assertion leaves only this
        // helper; the calling test runs on.
        ASSERT_EQ(qarn::Load_Memory(*e, qarn::KIND_POSTAL, rec), 0);
    }
    // Reads just the slots below the count. That is why a test can set the count to 0 between two
    // steps without clearing the slots, and then compare only what the second step reported.
    std::vector<int> errors() const {
        return std::vector<int>(e->err.PARAM_ERR, e->err.PARAM_ERR + e->err.count);
    }
    // Edit with 128 drops trailing blanks, so a name copied from a padded record field compares
    // equal to the plain text.
    std::string street() const { return std::string(qarn::Edit(V.street_name.view(), 128).view()); }
};
Data* Repair::data = nullptr;

using Errs = std::vector<int>;

// Num_prob answers 1 when it changed the street name. Here the two names are the same ordinal in
// different spellings, and the address must end up with the candidate's spelling, whichever of the
// two forms that is. FORTY NINTH against 49TH becomes 49TH, and 49TH would not be turned into
// words.
TEST_F(Repair, OrdinalsTakeTheCandidatesForm) {
    struct Case {
        sv cand, input;
        int result;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"1ST", "FIRST", 1}, {"1", "FIRST", 1}, {"FIRST", "1ST", 1}, {"FIRST", "1", 1},
             {"21ST", "21", 1}, {"TWENTY FIRST", "21ST", 1}, {"49TH", "FORTY NINTH", 1},
             // Ordinal endings beyond the number words.
             {"55", "55TH", 1}, {"121ST", "121", 1},
             // Nothing to do with ordinals, no civic range holds the number.
             {"1ST", "1ST", 0}, {"2ND", "FIRST", 0}}) {
        reset();
        candidate(civic("OTTAWA", c.cand, "000001", "000009", "K1A0Z1"));
        V.street_name.set(c.input);
        // 500 lies outside the candidate's range 1 to 9, which rules out the repair by similar
        // name. Whatever changes in these cases is therefore due to the ordinal comparison alone.
        V.civic_number.set("500");
        EXPECT_EQ(qarn::Num_prob(*e, muni_key, 0), c.result) << c.cand << "/" << c.input;
        // With an answer of 0 the input must be left exactly as it was and nothing may be
        // reported. The pair 1ST and 1ST checks that an equal spelling does not count as a repair.
        EXPECT_EQ(street(), c.result ? c.cand : c.input) << c.cand << "/" << c.input;
        EXPECT_EQ(errors(), c.result ? Errs{82} : Errs{}) << c.cand << "/" << c.input;
    }
}

// With a last argument of 0 a similar name is accepted only on the evidence of the number. 15 lies
// in 1 to 99, so DUFERIN becomes DUFFERIN; 150 does not, so the same misspelling stays. The order
// of the two error numbers is checked as well.
TEST_F(Repair, SimilarNameInTheCivicRangeIsTaken) {
    candidate(civic("OTTAWA", "DUFFERIN", "000001", "000099", "K1A0D1"));
    V.street_name.set("DUFERIN");
    V.civic_number.set("15");
    EXPECT_EQ(qarn::Num_prob(*e, muni_key, 0), 1);
    EXPECT_EQ(street(), "DUFFERIN");
    EXPECT_EQ(errors(), (Errs{10, 81}));
    // Outside the range nothing changes.
    e->err.count = 0;
    V.street_name.set("DUFERIN");
    V.civic_number.set("150");
    EXPECT_EQ(qarn::Num_prob(*e, muni_key, 0), 0);
    EXPECT_EQ(street(), "DUFERIN");
}

// An empty municipality is filled before the street is repaired, so 47 comes ahead of 10 and 81.
// The address, the key and letter 2 of the pattern must change together, otherwise the next read
// would still search with a blank key.
TEST_F(Repair, MissingMunicipalityComesFromTheCandidate) {
    candidate(civic("OTTAWA", "DUFFERIN", "000001", "000099", "K1A0D1"));
    V.street_name.set("DUFERIN");
    V.civic_number.set("15");
    V.municipality.set("");
    muni_key.lset("");
    e->chek.THIS_PATTERN.set("YN");
    EXPECT_EQ(qarn::Num_prob(*e, muni_key, 0), 1);
    EXPECT_EQ(qarn::Edit(V.municipality.view(), 128).view(), "OTTAWA");
    // The whole view is compared, blanks included: the repaired key must again be 30 columns wide
    // to serve as a prefix of a longer key.
    EXPECT_EQ(muni_key.view(), "OTTAWA                        ");
    EXPECT_EQ(e->chek.THIS_PATTERN.view(), "YY");
    EXPECT_EQ(errors(), (Errs{47, 10, 81}));
    // A municipality of the input's own that failed stays: no repair.
    e->err.count = 0;
    V.municipality.set("OTAWA");
    e->chek.THIS_PATTERN.set("YN");
    EXPECT_EQ(qarn::Num_prob(*e, muni_key, 0), 0);
}

// With a last argument of 1 the name is looked up in the store first. The lookup reads other
// records into the same buffer and views, so the candidate has to be put back afterwards, or the
// caller would go on with the record that was looked up.
TEST_F(Repair, StreetThatExistsIsNotRenamedAndTheCandidateComesBack) {
    const std::string cand = civic("OTTAWA", "MAPLE", "000001", "000099", "K1A0M5");
    for (sv name : {"MAIN", "MAIN STREET"}) {  // MAIN STREET exists as street served
        candidate(cand);
        V.street_name.set(name);
        EXPECT_EQ(qarn::Num_prob(*e, muni_key, 1), 0) << name;
        EXPECT_EQ(street(), name);
        // Three places are checked because the raw buffer and the separate views are filled from
        // one record. Restoring the buffer alone would leave the street and the postal code of the
        // looked-up record in the views.
        EXPECT_EQ(e->isam.VQWHOLE_BUFFER.view(), cand);
        EXPECT_EQ(e->isam.VQPOST1.street_name.view().substr(0, 6), "MAPLE ");
        EXPECT_EQ(e->isam.VQPOST0.postal_code.view(), "K1A0M5");
    }
    // A match already good on its street leaves the name alone.
    candidate(cand);
    V.street_name.set("MAI");  // finds MAIN by prefix: another name
    // Letter 3 of the best pattern stands for the street. With Y the input's name has already
    // matched and MAI is kept; with N two lines further down the same input becomes MAPLE.
    e->chek.BEST_PATTERN.set("YYYNN");
    EXPECT_EQ(qarn::Num_prob(*e, muni_key, 1), 0);
    e->chek.BEST_PATTERN.set("YYNNN");
    EXPECT_EQ(qarn::Num_prob(*e, muni_key, 1), 1);
    EXPECT_EQ(street(), "MAPLE");
    EXPECT_EQ(e->isam.VQWHOLE_BUFFER.view(), cand);
}

// The entries for KING are tried in turn: the AVE entry has the wrong type, KING ST to KING ST
// renames nothing, and the third gives KING EDWARD AVE in VANIER. The type is compared without
// regard to case, so st finds ST.
TEST_F(Repair, StreetCrossReferenceRenames) {
    candidate(civic("OTTAWA", "MAPLE", "000001", "000099", "K1A0M5"));
    V.street_name.set("KING");
    V.street_type.set("st");
    V.street_direction.set("");
    EXPECT_EQ(qarn::Num_prob(*e, muni_key, 1), 1);
    EXPECT_EQ(street(), "KING EDWARD");
    EXPECT_EQ(qarn::Edit(V.street_type.view(), 128).view(), "AVE");
    EXPECT_EQ(qarn::Edit(V.municipality.view(), 128).view(), "VANIER");
    // The old name, type and direction are kept as the input wrote them, with st still in small
    // letters. Result building can then print the old form in place of the official one.
    EXPECT_EQ(e->chek.SAVE_OLD_STRNAME.view(), "KING");
    EXPECT_EQ(e->chek.SAVE_OLD_STRTYPE.view(), "st");
    EXPECT_EQ(e->chek.SAVE_OLD_STRDIR.view(), "");
    EXPECT_EQ(errors(), (Errs{10, 84}));

    // No entry of that type: the candidate's name is taken instead.
    e->err.count = 0;
    // The rename above moved the address to VANIER, so the municipality has to be put back before
    // the next step can search under OTTAWA again.
    V.municipality.set("OTTAWA");
    V.street_name.set("KING");
    V.street_type.set("RD");
    EXPECT_EQ(qarn::Num_prob(*e, muni_key, 1), 1);
    EXPECT_EQ(street(), "MAPLE");
    EXPECT_EQ(errors(), (Errs{10, 81}));
}

// Shows which entry the search settles on when the type is missing or the key only fits as a
// prefix. Error 84 marks a name taken from a cross-reference entry, 81 a name taken from the
// candidate.
TEST_F(Repair, StreetCrossReferenceWalk) {
    struct Case {
        sv name, type, street_after, type_after;
        Errs errs;
    };
    for (const Case& c : std::initializer_list<Case>{
             // An emptied type fits the first entry whatever its old type.
             {"KING", "", "QUEEN", "AVE", {10, 84}},
             // A blank type, as the field holds it, fits only a blank old type.
             {"KING", "      ", "MAPLE", "", {10, 81}},
             // An entry of a longer old name, found by the key prefix, renames
             // nothing: the name is fixed as for a name without entries.
             {"KINGS", "ST", "MAPLE", "ST", {10, 81}},
             {"KINGS", "AVE", "MAPLE", "AVE", {10, 81}},
         }) {
        reset();
        candidate(civic("OTTAWA", "MAPLE", "000001", "000099", "K1A0M5"));
        V.street_name.set(c.name);
        V.street_type.set(c.type);
        V.street_direction.set("");
        EXPECT_EQ(qarn::Num_prob(*e, muni_key, 1), 1) << c.name << "/" << c.type;
        EXPECT_EQ(street(), c.street_after) << c.name << "/" << c.type;
        // Edit removes the padding, so the six blanks of the second case compare equal to the
        // empty text expected for it.
        EXPECT_EQ(qarn::Edit(V.street_type.view(), 128).view(), c.type_after) << c.name;
        EXPECT_EQ(errors(), c.errs) << c.name << "/" << c.type;
    }
}

// Covers what becomes of the rest of the input when the candidate's name replaces it. HIGHWAY7
// with civic number 7 and suite 1234 shows the swap: 7 belongs to the road, so 1234 moves up to be
// the civic number and the suite turns into one blank.
TEST_F(Repair, NameFixKeepsLeftoversAndNumbers) {
    // The upper four members are the candidate's street and the input; the others hold the state
    // expected afterwards. An expected suite of one blank differs from an empty one, because the
    // views are compared as they stand.
    struct Case {
        sv cand, input, civic, suite;
        sv street, civic_after, suite_after, extra;
        char suffix;
    };
    for (const Case& c : std::initializer_list<Case>{
             // A lone letter before the name is the civic suffix.
             {"MAPLE", "A MAPLE", "12", "", "MAPLE", "12", "", "", 'A'},
             // Other extra words go to the extra information.
             {"MAPLE", "OLD MAPLE", "12", "", "MAPLE", "12", "", "X OLD MAPLE", ' '},
             // The civic number was the highway's number: the suite is the civic number.
             {"HIGHWAY 7", "HIGHWAY7", "7", "1234", "HIGHWAY 7", "1234", " ", "X", ' '},
             {"HIGHWAY 7", "HIGHWAY7", "12", "7B", "HIGHWAY 7", "12", "", "X", ' '},
             // Without a suite the civic number is no road number: it stays.
             {"HIGHWAY 7", "HIGHWAY7", "7", "", "HIGHWAY 7", "7", "", "X", ' '},
         }) {
        reset();
        candidate(civic("OTTAWA", c.cand, "000001", "000099", "K1A0Z1"));
        // The X is there beforehand only where extra text is expected at the end. It shows that
        // leftovers are added behind existing text, giving X OLD MAPLE, and that the lone letter A
        // leaves an empty field empty.
        e->parse.EXTRA_INFO.set(c.extra.empty() ? "" : "X");
        V.street_name.set(c.input);
        V.civic_number.set(c.civic);
        V.suite_number.set(c.suite);
        EXPECT_EQ(qarn::Num_prob(*e, muni_key, 1), 1) << c.input;
        EXPECT_EQ(street(), c.street) << c.input;
        EXPECT_EQ(V.civic_number.view(), c.civic_after) << c.input;
        EXPECT_EQ(V.suite_number.view(), c.suite_after) << c.input;
        EXPECT_EQ(e->parse.EXTRA_INFO.view(), c.extra) << c.input;
        EXPECT_EQ(V.civic_suffix, c.suffix) << c.input;
    }
}

// With 151 letters in the field there is no room for OLD MAPLE. The leftover is lost without harm
// to the text already there, and the name repair still answers 1.
TEST_F(Repair, LeftoverIntoAFullExtraInfoIsCut) {
    candidate(civic("OTTAWA", "MAPLE", "000001", "000099", "K1A0Z1"));
    const std::string full(151, 'E');
    e->parse.EXTRA_INFO.set(full);
    V.street_name.set("OLD MAPLE");
    EXPECT_EQ(qarn::Num_prob(*e, muni_key, 1), 1);
    EXPECT_EQ(e->parse.EXTRA_INFO.view(), full);
}

// Bad_muni answers 0 when it repaired the municipality and 1 when it did not, the reverse of
// Num_prob. The area in the postal code picks the entry: HULL with J8Y fits the second entry and
// keeps the written name aside, while HULL with K1A fits neither and also takes over QC.
TEST_F(Repair, MunicipalityCrossReference) {
    struct Case {
        sv input, postal;
        sv muni, prov, shortname;
        Errs errs;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"BYTOWN", "K1A0A1", "OTTAWA", "ON", "BYTOWN", {84}},
             // Every entry names another area: official name and province.
             {"HULL", "K1A0A1", "GATINEAU", "QC", "", {46}},
             {"HULL", "J8Y1A1", "GATINEAU", "ON", "HULL", {84}},
             {"OVERBROOK", "K1K2B2", "OTTAWA", "ON", "OVERBROOK", {84}},
             {"OVERBROOK", "K2K2B2", "OTTAWA", "ON", "", {46}},
         }) {
        reset();
        candidate(civic("OTTAWA", "MAPLE", "000001", "000099", "K1A0M5"));
        V.municipality.set(c.input);
        V.postal_code.set(c.postal);
        EXPECT_EQ(qarn::Bad_muni(*e), 0) << c.input << c.postal;
        EXPECT_EQ(qarn::Edit(V.municipality.view(), 128).view(), c.muni) << c.input << c.postal;
        EXPECT_EQ(V.province_code.view(), c.prov) << c.input << c.postal;
        EXPECT_EQ(e->chek.SAVE_SHORTNAME.view(), c.shortname) << c.input << c.postal;
        EXPECT_EQ(errors(), c.errs) << c.input << c.postal;
        // The first entry of the key is what the record holds afterwards.
        EXPECT_EQ(qarn::Edit(e->isam.VQXREF_M.alternate_name.view(), 128).view(), c.input);
        // Once per check.
        V.municipality.set(c.input);
        EXPECT_EQ(qarn::Bad_muni(*e), 1);
        EXPECT_EQ(V.municipality.view(), c.input);
    }
}

// Goes through the outcomes without a cross-reference: a name that exists is kept, one that
// resembles the candidate's is replaced, and one that does neither is kept. The lookup for NEPEAN
// must leave the candidate in place, as in Num_prob.
TEST_F(Repair, MunicipalityThatExistsOrResembles) {
    const std::string cand = civic("OTTAWA", "MAPLE", "000001", "000099", "K1A0M5");
    candidate(cand);
    V.municipality.set("NEPEAN");  // a municipality under OTTAWA (index 2)
    EXPECT_EQ(qarn::Bad_muni(*e), 1);
    EXPECT_EQ(V.municipality.view(), "NEPEAN");
    EXPECT_EQ(e->isam.VQWHOLE_BUFFER.view(), cand);
    // The flag goes up even though nothing was repaired, since the attempt itself counts. The
    // later steps set it back to N by hand; otherwise they would answer 1 without looking at the
    // name.
    EXPECT_EQ(e->chek.ALTMUNI_SPELL, 'Y');

    e->chek.ALTMUNI_SPELL = 'N';
    V.municipality.set("OTAWA");
    EXPECT_EQ(qarn::Bad_muni(*e), 0);
    EXPECT_EQ(qarn::Edit(V.municipality.view(), 128).view(), "OTTAWA");
    EXPECT_EQ(errors(), (Errs{46, 81}));

    e->err.count = 0;
    e->chek.ALTMUNI_SPELL = 'N';
    V.municipality.set("TORONTO");
    EXPECT_EQ(qarn::Bad_muni(*e), 1);
    EXPECT_EQ(V.municipality.view(), "TORONTO");

    // A blank municipality is no attempt: the once-per-check flag stays.
    e->chek.ALTMUNI_SPELL = 'N';
    V.municipality.set("   ");
    EXPECT_EQ(qarn::Bad_muni(*e), 1);
    EXPECT_EQ(e->chek.ALTMUNI_SPELL, 'N');
    EXPECT_EQ(errors(), Errs{});
}

// For a station address the candidate's installation area is compared too. The area is overwritten
// after loading, so that it differs from the candidate's municipality and only the area can
// explain the change from ORLEAN to ORLEANS.
TEST_F(Repair, SimilarInstallationAreaForStations) {
    candidate(pobox("OTTAWA", "00001", "00099", "K1A0P3"));
    e->isam.VQPOST3.installation_area.lset("ORLEANS");
    V.record_type = '3';
    V.address_type = '2';
    V.municipality.set("ORLEAN");
    EXPECT_EQ(qarn::Bad_muni(*e), 0);
    EXPECT_EQ(qarn::Edit(V.municipality.view(), 128).view(), "ORLEANS");
}

// A station candidate in the views: area, type, qualifier, delivery_info_flag.
std::string station(sv area, sv type, sv qual, sv flag) {
    // Unlike pobox, no box range is written and the installation area is independent of the
    // municipality. The flag in column 158 decides how far Delmode_cor may go; it ends up in
    // DELMODE_SINGLE.
    return record(160, {{0, "32ON"}, {4, "OTTAWA"}, {34, area}, {64, type}, {69, qual},
                        {115, "OTTAWA"}, {145, "K1A0P9"}, {156, "NN"}, {158, flag}});
}

// Letters 2 to 5 of the pattern stand for municipality, area, type and qualifier. A repaired
// position turns to Y, so later steps see a matched candidate, and the last case shows that an N
// at the municipality blocks the area repair.
TEST_F(Repair, DeliveryModeAreaRepairs) {
    struct Case {
        sv pattern, cand_area, area, qual, muni;
        sv area_after, qual_after, pattern_after, extra;
        Errs errs;
    };
    // An area that is dropped does not always survive: OTTAWA SOUTH STATION is put ahead of the X
    // in the extra information, while LOWER disappears. An input area that was replaced or dropped
    // gives 40, an area that was missing gives 41, and MAIN recognized as the qualifier gives no
    // error.
    for (const Case& c : std::initializer_list<Case>{
             // The candidate's area is the municipality: the input's area goes.
             {"YYNYYYY", "OTTAWA", "OTTAWA SOUTH STATION", "MAIN", "OTTAWA", " ", "MAIN", "YYYYYYY",
              "OTTAWA SOUTH STATION X", {40}},
             {"YYNYYYY", "OTTAWA", "LOWER", "MAIN", "OTTAWA", " ", "MAIN", "YYYYYYY", "X", {40}},
             // The area held the qualifier.
             {"YYNYNYY", "OTTAWA", "MAIN", "", "OTTAWA", " ", "MAIN           ", "YYYYYYY", "X", {}},
             // Another area: taken from the candidate.
             {"YYNYYYY", "VANIER", "", "MAIN", "OTTAWA", "VANIER", "MAIN", "YYYYYYY", "X", {41}},
             {"YYNYYYY", "VANIER", "EASTVIEW", "MAIN", "OTTAWA", "VANIER", "MAIN", "YYYYYYY", "X",
              {40}},
             // Municipality not matched: no area repair.
             {"YNNYYYY", "VANIER", "", "MAIN", "OTTAWA", "", "MAIN", "YNNYYYY", "X", {}},
         }) {
        reset();
        candidate(station(c.cand_area, "STN", "MAIN", "N"));
        e->parse.EXTRA_INFO.set("X");
        V.record_type = '3';
        V.address_type = '2';
        V.installation_area.set(c.area);
        V.installation_type.set("STN");
        V.installation_qualifier.set(c.qual);
        V.municipality.set(c.muni);
        e->chek.THIS_PATTERN.set(c.pattern);
        qarn::Delmode_cor(*e, 'N');
        EXPECT_EQ(qarn::Edit(V.installation_area.view(), 128).view(),
                  qarn::Edit(c.area_after, 128).view())
            << c.area;
        // After Edit a single blank and an empty field look the same, so this check tells them
        // apart: a cleared area holds one blank, while an untouched one stays empty.
        EXPECT_EQ(V.installation_area.view().empty(), c.area_after.empty()) << c.area;
        EXPECT_EQ(V.installation_qualifier.view(), c.qual_after) << c.area;
        EXPECT_EQ(e->chek.THIS_PATTERN.view(), c.pattern_after) << c.area;
        // The best pattern follows only when something was repaired. In the other case it still
        // holds the blanks from reset(), so there is nothing to compare.
        if (c.pattern != c.pattern_after) {
            EXPECT_EQ(e->chek.BEST_PATTERN.view(), c.pattern_after);
        }
        EXPECT_EQ(e->parse.EXTRA_INFO.view(), c.extra) << c.area;
        EXPECT_EQ(errors(), c.errs) << c.area;
        EXPECT_EQ(e->chek.DELMODE_SINGLE, 'N');
    }
}

// The candidate's qualifier as its 15-character field holds it, in line 1.
const std::string kLine1 = "PO BOX 5 STN MAIN" + std::string(11, ' ');

// With the flag Y the record overrides both type and qualifier at once. With N a repair needs
// exactly one failed position, and that position must lie before the sixth: YYYNYYY is repaired,
// YYYNNYY and YYYNYNY are left alone.
TEST_F(Repair, DeliveryModeTypeAndQualifier) {
    struct Case {
        sv flag, pattern, cand_type, cand_qual, type, qual, line1;
        sv type_after, qual_after, pattern_after, extra;
        Errs errs;
    };
    for (const Case& c : std::initializer_list<Case>{
             // The record decides type and qualifier.
             {"Y", "YYYNNYY", "STN", "MAIN", "RPO", "CENTRE", "", "STN  ", "MAIN           ",
              "YYYYYYY", "X", {42, 44}},
             {"Y", "YYYNNYY", "STN", "MAIN", "RPO", "CENTRE", kLine1,
              "STN  ", "MAIN           ", "YYYYYYY", "X", {42}},
             {"Y", "YYYNNYY", "STN", "MAIN", "STN", "LOWER TOWN EAST", "", "STN", "MAIN           ",
              "YYYYYYY", "LOWER TOWN EAST X", {44}},
             {"Y", "YYYYNYY", "STN", "MAIN", "STN", "", "", "STN", "MAIN           ", "YYYYYYY", "X",
              {45}},
             {"Y", "YYYNYYY", "STN", "", "STN", "", "", " ", "", "YYYYYYY", "X", {43}},
             {"Y", "YYYNYYY", "STN", "MAIN", "", "MAIN", "", "STN  ", "MAIN", "YYYYYYY", "X", {43}},
             // One position left to repair.
             {"N", "YYYNYYY", "STN", "MAIN", "", "MAIN", "", "STN  ", "MAIN", "YYYYYYY", "X", {43}},
             {"N", "YYYNYYY", "STN", "MAIN", "RPO", "MAIN", "", "STN  ", "MAIN", "YYYYYYY", "X", {42}},
             {"N", "YYYYNYY", "STN", "MAIN", "STN", "", "", "STN", "MAIN           ", "YYYYYYY", "X",
              {45}},
             {"N", "YYYYNYY", "STN", "MAIN", "STN", "CENTRE", "", "STN", "MAIN           ", "YYYYYYY",
              "X", {44}},
             // A failed position from 6 on, or two failed: nothing.
             {"N", "YYYNYNY", "STN", "MAIN", "RPO", "MAIN", "", "RPO", "MAIN", "YYYNYNY", "X", {}},
             {"N", "YYYNNYY", "STN", "MAIN", "RPO", "X", "", "RPO", "X", "YYYNNYY", "X", {}},
         }) {
        reset();
        candidate(station("OTTAWA", c.cand_type, c.cand_qual, c.flag));
        e->parse.EXTRA_INFO.set("X");
        e->chek.UNCORRECT1.set(c.line1);
        V.record_type = '3';
        V.address_type = '2';
        V.installation_type.set(c.type);
        V.installation_qualifier.set(c.qual);
        e->chek.THIS_PATTERN.set(c.pattern);
        qarn::Delmode_cor(*e, 'N');
        const std::string where = std::string(c.flag) + std::string(c.pattern) + std::string(c.type) + "/" + std::string(c.qual);
        EXPECT_EQ(V.installation_type.view(), c.type_after) << where;
        EXPECT_EQ(V.installation_qualifier.view(), c.qual_after) << where;
        EXPECT_EQ(e->chek.THIS_PATTERN.view(), c.pattern_after) << where;
        EXPECT_EQ(e->parse.EXTRA_INFO.view(), c.extra) << where;
        EXPECT_EQ(errors(), c.errs) << where;
        // The flag is noted even in the cases where no repair follows, so it cannot be read as a
        // sign that something was changed.
        EXPECT_EQ(e->chek.DELMODE_SINGLE, c.flag[0]);
        if (c.pattern != c.pattern_after) {
            EXPECT_EQ(e->chek.BEST_PATTERN.view(), c.pattern_after) << where;
            // A repair also takes over the candidate's postal code as the one to remember,
            // together with the best pattern.
            EXPECT_EQ(e->chek.Save_PC.view(), "K1A0P9") << where;
        }
    }
}

// The second argument tells whether the best candidate is ambiguous. With Y the routine leaves
// before doing anything: even the flag is not noted, although the record carries Y and three
// positions are open to repair.
TEST_F(Repair, AmbiguousCandidateLeavesTheInstallation) {
    candidate(station("VANIER", "STN", "MAIN", "Y"));
    V.installation_area.set("EASTVIEW");
    V.installation_type.set("RPO");
    e->chek.THIS_PATTERN.set("YYNNNYY");
    e->chek.DELMODE_SINGLE = ' ';
    qarn::Delmode_cor(*e, 'Y');
    EXPECT_EQ(V.installation_area.view(), "EASTVIEW");
    EXPECT_EQ(V.installation_type.view(), "RPO");
    EXPECT_EQ(e->chek.THIS_PATTERN.view(), "YYNNNYY");
    EXPECT_EQ(e->chek.DELMODE_SINGLE, ' ');
    EXPECT_EQ(errors(), Errs{});
}

// The two routines differ in their results. Cor_route writes to its own output, turns A1 into 1
// and keeps 0000; GOSUB17500 writes into the address, turns A1 into 0A1 and 0000 into a single 0.
// Trailing blanks are part of the comparison.
TEST_F(Repair, RouteNumbersInNormalForm) {
    struct Case {
        sv route, cor, gosub;
    };
    for (const Case& c : std::initializer_list<Case>{{"0004", "4  ", "4"},
                                                      {"012A", "12A   ", "12A"},
                                                      {"0000", "0000  ", "0"},
                                                      {"A1  ", "1   ", "0A1  "},
                                                      {"1200", "1200  ", "1200"},
                                                      {"    ", "      ", "0"}}) {
        for (char type : {'2', '4'}) {
            reset();
            // Only the view of the address's record type counts.
            e->isam.VQPOST2.route_number.set(type == '2' ? c.route : "0099");
            e->isam.VQPOST4.route_number.set(type == '4' ? c.route : "0099");
            V.record_type = type;
            qarn::Field<6> out{};
            qarn::Cor_route(*e, std::string{type, type == '2' ? '1' : '2'}, out);
            EXPECT_EQ(out.view(), c.cor) << c.route << type;
            qarn::GOSUB17500(*e);
            EXPECT_EQ(V.route_number.view(), c.gosub) << c.route << type;
        }
    }
}

// The first capital letter is dropped and the digits on both sides are joined, so 12A34 gives
// 1234. A second capital or a small letter ends the number: A10B20 gives 10 and 12a34 gives 12. A
// dash is passed over, and a number too large for a long stops at LONG_MAX.
TEST(MakeTstVal, NumberOfABoxText) {
    struct Case {
        sv text;
        long value;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"123", 123}, {"12A", 12}, {"A12", 12}, {"12A34", 1234}, {"12B-4", 124}, {"A", 0},
             {"12a34", 12}, {"", 0}, {"   ", 0}, {"A0010", 10}, {" 15", 15}, {"-5", 5},
             {"A10B20", 10}, {"AB", 0}, {"00120", 120}, {"0", 0}, {"999999999999999999", 999999999999999999},
             {"9999999999999999999", LONG_MAX}, {"12 ", 12}}) {
        EXPECT_EQ(qarn::MAKE_Tst_VAL(c.text), c.value) << c.text;
    }
}

// The walk with the scoring stand-in (no score): reading on, passing over
// ranges that cannot hold the number, and where the walk stops.
class Walk : public Repair {
protected:
    // Walk state lives in the fixture because Read_next takes it by reference and carries it from
    // call to call. A test that walks twice has to set pos back to -1 itself, which starts the
    // reading from the front.
    qarn::check_param param{};
    int full = 0;
    std::int64_t pos = -1;
    void SetUp() override {
        Repair::SetUp();
        V.street_name.set("MAIN");
        // Every letter is Y, including letter 7 for the number. As a result ranges that cannot
        // hold the wanted number are passed over; a test that wants every range scored changes
        // that letter to N.
        e->chek.BEST_PATTERN.set("YYYYYYYYY");
        e->chek.BEST_MATCHES = 100;  // no candidate becomes the best
        e->chek.T_DELAY = 99;
    }
    // Answers and the postal codes of the records scored, until the walk stops.
    std::vector<std::string> walk(sv key, long number) {
        // Each entry joins the answer and the postal code, so 1:K1A0M2 means go on after that
        // record. At the end of the set the views still hold the last record read, which is why
        // the final entry often repeats its postal code. The limit of 20 calls keeps a walk that
        // does not stop from hanging the test.
        std::vector<std::string> seen;
        char amb = 'N';
        for (int i = 0; i < 20; ++i) {
            int r = qarn::Read_next(*e, amb, muni_key, key, full, pos, number, param);
            seen.push_back(std::to_string(r) + ":" + std::string(e->isam.VQPOST0.postal_code.view()));
            if (r != 1) break;
        }
        return seen;
    }
    std::string street_key(sv street) {
        // The parts line up with the record: four columns of type and province, then the 30 of the
        // municipality, then the street. MA reaches MAIN, MAINWAY and MAPLE, while MAIN with a
        // blank behind it leaves out MAINWAY.
        std::string k = "11ON" + std::string(muni_key.view()) + std::string(street);
        return k;
    }
};

using Seen = std::vector<std::string>;

// The wanted street is MAIN, so MAINWAY still shares MAI and is scored, and MAPLE ends the walk
// with 0. With T_DELAY at 5 the walk is stricter and already ends at MAINWAY.
TEST_F(Walk, CivicWalkFollowsTheFirstThreeLetters) {
    EXPECT_EQ(walk(street_key("MA"), -1),
              (Seen{"1:K1A0M1", "1:K1A0M2", "1:K1A0M3", "1:K1A0M4", "0:K1A0M5"}));
    pos = -1;
    e->chek.T_DELAY = 5;
    EXPECT_EQ(walk(street_key("MA"), -1), (Seen{"1:K1A0M1", "1:K1A0M2", "1:K1A0M3", "0:K1A0M4"}));
}

TEST_F(Walk, CivicWalkStopsAtAnotherMunicipality) {
    // Under the province key VANIER's MAIN follows OTTAWA's MAPLE.
    pos = qarn::IGET(*e, "11ON", 0, qarn::KIND_POSTAL, 0, -1, 0);
    while (pos != -1 && e->isam.VQPOST0.postal_code.view() != "K1A0M5")
        pos = qarn::IGET(*e, "11ON", 1, qarn::KIND_POSTAL, 0, pos, 0);
    // If MAPLE were not found, pos would be -1 and the walk would begin at the first record,
    // giving a result that has nothing to do with the case.
    ASSERT_NE(pos, -1);
    EXPECT_EQ(walk("11ON", -1), (Seen{"0:K1L0M1"}));
    // The end of the set ends the walk too.
    pos = -1;
    V.street_name.set("MAIN");
    e->chek.T_DELAY = 5;
    EXPECT_EQ(walk(street_key("MAIN "), -1), (Seen{"1:K1A0M1", "1:K1A0M2", "1:K1A0M3", "0:K1A0M3"}));
}

// 15 lies in 11 to 19. The range 1 to 9 is passed over inside the first call, so K1A0M2 is the
// first answer; the second call passes over 21 to 99 and reaches the end of the set.
TEST_F(Walk, CivicRangesThatCannotHoldTheNumberArePassedOver) {
    EXPECT_EQ(walk(street_key("MAIN "), 15), (Seen{"1:K1A0M2", "0:K1A0M3"}));
    // Without a matched number (letter 7) every range is scored.
    pos = -1;
    e->chek.BEST_PATTERN.set("YYYYYYNYY");
    EXPECT_EQ(walk(street_key("MAIN "), 15), (Seen{"1:K1A0M1", "1:K1A0M2", "1:K1A0M3", "0:K1A0M3"}));
}

TEST_F(Walk, NoNumberAndAMatchedStreetPassesEveryCivicRecord) {
    e->chek.BEST_PATTERN.set("YYYYYYYYN");
    EXPECT_EQ(walk(street_key("MAIN "), 0), (Seen{"0:K1A0M3"}));
    // The record that no longer fits the key ends the reading and is examined.
    pos = -1;
    const std::string& rec = kPostal[1];
    // The first 89 columns include the range end 000019, so a single record fits this key and the
    // walk has no second one to go on to.
    EXPECT_EQ(walk(rec.substr(0, 89), 0), (Seen{"1:K1A0M2", "0:K1A0M2"}));
}

// Box numbers are compared without their letter, so A0010 to A0020 counts as 10 to 20. A station
// walk ends with 5, not with the 0 of a civic walk, which lets the caller tell the two apart.
TEST_F(Walk, StationWalkHoldsLetteredBoxesAndStopsAtAnotherMunicipality) {
    V.record_type = '3';
    V.address_type = '2';
    V.box_number.set("15");
    // 30-40 is passed over; A10-A20 holds 15; VANIER ends the walk.
    EXPECT_EQ(walk("32ON", 15), (Seen{"1:K1A0P1", "5:K1L0P1"}));
    pos = -1;
    EXPECT_EQ(walk("32ON", 35), (Seen{"1:K1A0P2", "5:K1L0P1"}));
    // A negative number passes every record.
    pos = -1;
    EXPECT_EQ(walk("32ON", -1), (Seen{"1:K1A0P2", "1:K1A0P1", "5:K1L0P1"}));
}

// The address type is blank where a station address would hold 2. The walk must still end with 5;
// the key and the store are the same as in StationWalkEndsWithTheSet, where one record is scored
// before the end.
TEST_F(Walk, AnUndeterminedAddressTypeWalksAsAStation) {
    // Otherwise an exhausted walk would answer 1 and start over at the first record.
    V.record_type = '3';
    V.address_type = ' ';
    muni_key.lset("VANIER");
    EXPECT_EQ(walk("32ONVANIER", -1), (Seen{"5:K1L0P1"}));
}

// The walk with the real scoring: counting, ambiguity and the best candidate.
TEST_F(Walk, ScoredCandidatesCountAndTheBestIsKept) {
    V.street_name.lset("ELM");
    V.street_type.lset("ST");
    V.street_direction.lset("");
    V.municipality.lset("OTTAWA");
    V.postal_code.lset("");
    V.suite_number.lset("");
    V.suite_designator.lset("");
    V.civic_number.set("15");
    // The copy is taken after the last field is set, so the scoring starts from an address that
    // looks unrepaired. The next lines undo the values from SetUp that kept any candidate from
    // becoming the best.
    e->parse.BEFORE = V;
    e->chek.BEST_PATTERN.clear();
    e->chek.BEST_MATCHES = 0;
    e->chek.VQWHOLE_SAVE.set("");
    char amb = 'N';
    std::vector<std::string> seen;
    int r = 1;
    while (r == 1 && seen.size() < 10) {
        r = qarn::Read_next(*e, amb, muni_key, street_key("ELM "), full, pos, 15, param);
        seen.push_back(std::to_string(r) + ":" + std::string(e->isam.VQPOST0.postal_code.view()) +
                       ":" + std::string(e->chek.THIS_PATTERN.view()) + ":" + amb);
    }
    // 1-9 is scored while no best holds the number; 21-99 is passed over once one
    // does, and the end of the set ends the walk. An equal score under another
    // postal code makes the best ambiguous.
    EXPECT_EQ(seen, (Seen{"1:K1A0E1:NYYYYYNYY:N", "1:K1A0E2:NYYYYYYYY:N",
                          "1:K1A0E3:NYYYYYYYY:Y", "0:K1A0E4:NYYYYYYYY:Y"}));
    // Two candidates matched in everything but letter 1, E2 and E3, while three were scored on the
    // street ELM. E4 was passed over and adds to neither count.
    EXPECT_EQ(full, 2);
    EXPECT_EQ(e->chek.STREET_MATCH, 3);
    // The first of the two equal scores stays the best.
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "NYYYYYYYY");
    EXPECT_EQ(e->chek.VQWHOLE_SAVE.view(), kPostal[9]);
    EXPECT_EQ(e->chek.Save_PC.view(), "K1A0E2");
    // The score is a sum with fractions, and 8.1 has no exact binary form, so it is compared
    // within a small tolerance.
    EXPECT_NEAR(e->chek.BEST_MATCHES, 8.1, 1e-9);
}

// Just one record fits the key. The second call finds nothing more, answers 5 with that record
// still in the views, and leaves pos at -1, the same value a new walk starts from.
TEST_F(Walk, StationWalkEndsWithTheSet) {
    V.record_type = '3';
    V.address_type = '2';
    muni_key.lset("VANIER");
    EXPECT_EQ(walk("32ONVANIER", -1), (Seen{"1:K1L0P1", "5:K1L0P1"}));
    EXPECT_EQ(pos, -1);
}

}  // namespace
