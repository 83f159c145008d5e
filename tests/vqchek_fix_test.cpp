// The fix decision: which best candidates may correct the address, the
// forced acceptances of rural addresses and the refusals.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qarn/engine.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek.h"
#include "store_fixture.h"

namespace {

using sv = std::string_view;
using Errs = std::vector<int>;

// A saved best record of type pair rt: a civic range, or a single address
// (its range ends where it begins).
std::string saved(sv rt, bool single = false) {
    // Text is placed by offset. The number at 90 opens the range and the one at 73 closes it, so
    // the default covers 12 to 99 and the single form 12 to 12.
    return fixture::record(160, {{0, rt}, {2, "ON"}, {4, "OTTAWA"}, {34, "MAIN"}, {72, "0"},
                                 {73, single ? "000012" : "000099"}, {90, "000012"},
                                 {115, "OTTAWA"}, {145, "K1A0B1"}});
}

// Each test shapes the input address, the candidate and the saved record, then calls decide() and
// checks the result, the state, the patterns and the error list. GoogleTest builds a new fixture,
// and so a new engine, for each TEST_F.
class Fix : public ::testing::Test {
protected:
    // Must stay declared before V and c, whose initializers dereference it.
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    qarn::ParsedAddress& V = e->parse.VALID;
    qarn::CheckerState& c = e->chek;
    char amb = 'N';
    char state = ' ';

    void SetUp() override { reset(); }
    // Restores the baseline between cases of one test: a civic address that agrees with its
    // candidate in province and postal code. Engine fields not listed here keep what an earlier
    // case wrote, so a case that sets another one must restore it itself if later cases depend on
    // it.
    void reset() {
        e->err.count = 0;
        amb = 'N';
        state = ' ';
        // Every slot is cleared, not only those below the count, because the forced acceptance
        // test also reads slots past the count.
        for (auto& slot : e->err.PARAM_ERR) slot = 0;
        e->start.VQSTAT_REC[203] = 0;
        c = qarn::CheckerState{};
        V = qarn::ParsedAddress{};
        e->parse.BEFORE = qarn::ParsedAddress{};
        address("11");
        V.province_code.set("ON");
        V.postal_code.set("K1A0B1");
        V.civic_number.set("15");
        V.municipality.set("OTTAWA");
        e->isam.VQPOST0.province_code.set("ON");
        e->isam.VQPOST0.postal_code.set("K1A0B1");
        // With "N" the candidate's province replaces a different one in the input. The default
        // provinces are equal, so this adds no error to the other tests.
        e->prov.LVRVALID.set("N");
        c.VQWHOLE_SAVE.set(saved("11"));
    }
    void address(sv type) {
        V.record_type = type[0];
        V.address_type = type[1];
    }
    // Returns 0 when the candidate may correct the address. A result of 1 has several meanings,
    // told apart by state: 'N' for a refusal, 'V' for a forced acceptance, and blank where state
    // is left alone, as when there is nothing to correct.
    int decide(sv pattern, int a, int n, double score) {
        c.BEST_PATTERN.set(pattern);
        // Starts empty, so that a filled pattern after the call proves the decision wrote it.
        c.THIS_PATTERN.set("");
        // Both totals get the same score because a conversion has to raise both of them.
        c.BEST_MATCHES = score;
        c.NO_OF_MATCHES = score;
        return qarn::To_fix_or_not(*e, c.THIS_PATTERN, c.BEST_PATTERN, amb, state, a, n);
    }
    // Only the first count entries are current errors; slots beyond it can hold leftovers.
    Errs errors() const { return Errs(e->err.PARAM_ERR, e->err.PARAM_ERR + e->err.count); }
};

TEST_F(Fix, Decisions) {
    struct Case {
        const char* what;
        sv type, pattern;
        int a, n;
        double score;
        char ambiguity;
        sv postal;
        // The type pair of the saved record. A third character, as in "11s", asks for a single
        // address instead of a range.
        sv saved_type;
        int result;
        char state_after;
        sv pattern_after;
    };
    // Adding these decimals in binary gives a sum slightly under 7.1. The case that uses it must
    // be accepted like 7.1 itself, so the threshold has to tolerate rounding, while 7.0 is still
    // refused.
    const double just_short_of_7_1 = 1.0 + 1.1 + 2.0 + 1.1 + 1.1 + 0.1 + 0.7;
    // If the sum ever reached 7.1, the rounding case would no longer test anything.
    ASSERT_LT(just_short_of_7_1, 7.1);
    // Neighbouring rows differ in as little as possible to pin one condition. A PO box with the
    // same pattern is refused at 4.0 and accepted at 5.0, and a street-served candidate is
    // accepted at K1A0B1 but refused at K0A1B0, where the 0 in second place marks a rural code.
    for (const Case& k : std::initializer_list<Case>{
             {"ambiguous, no postal code", "11", "NYYYYYYYY", 1, 0, 8, 'Y', "", "11", 0, ' ',
              "NYYYYYYYY"},
             {"ambiguous with a postal code", "11", "NYYYYYYYY", 1, 0, 8, 'Y', "K1A0B1", "11", 1,
              ' ', "NYYYYYYYY"},
             {"ambiguous other pattern", "11", "NYYYYYYYN", 1, 0, 8, 'Y', "", "11", 1, ' ',
              "NYYYYYYYN"},
             {"ambiguous rural route", "42", "NYYYYYY", 1, 0, 8, 'Y', "", "11", 0, ' ', "NYYYYYY"},
             {"ambiguous general delivery", "52", "NYYYYY", 1, 0, 8, 'Y', "", "11", 0, ' ',
              "NYYYYY"},
             {"nothing to correct", "11", "YYYYYYYYY", 1, 0, 9, 'N', "K1A0B1", "11", 1, ' ',
              "YYYYYYYYY"},
             {"urban street served", "11", "YYYYYNNYN", 1, 0, 6, 'N', "K1A0B1", "21", 0, ' ',
              "YYYYYYYYYNN"},
             {"rural street served", "11", "YYYYYNNYN", 1, 0, 6.5, 'N', "K0A1B0", "21", 1, 'N',
              "YYYYYNNYN"},
             {"street served, street not matched", "11", "YNYYYNNYN", 1, 0, 6, 'N', "K1A0B1", "21",
              1, 'N', "YNYYYNNYN"},
             {"full match on street served", "11", "YYYYYYYYY", 1, 0, 9, 'N', "K1A0B1", "21", 0, ' ',
              "YYYYYYYYYYY"},
             {"route not required", "11", "NYYYYYYYYNN", 1, 0, 5, 'N', "K1A0B1", "11", 1, 'N',
              "NYYYYYYYYYY"},
             {"route required", "11", "NYYYYYYYYNN", 1, 0, 5, 'N', "K0A1B0", "11", 1, 'N',
              "NYYYYYYYYNN"},
             {"parity on 7.1", "11", "YNNYYYYYY", 2, 0, 7.1, 'N', "K1A0B1", "11", 0, ' ',
              "YNNYYYYYY"},
             {"parity on a sum of 7.1", "11", "YNNYYYYYY", 2, 0, just_short_of_7_1, 'N', "K1A0B1",
              "11", 0, ' ', "YNNYYYYYY"},
             {"parity on 7.0", "11", "YNNYYYYYY", 2, 0, 7.0, 'N', "K1A0B1", "11", 1, 'N',
              "YNNYYYYYY"},
             {"no full match, no other postal candidate", "11", "YYNYYYYYY", 0, 0, 7, 'N', "K1A0B1",
              "11", 0, ' ', "YYNYYYYYY"},
             {"no full match, two postal candidates", "11", "YYNYYYYYY", 0, 2, 7, 'N', "K1A0B1",
              "11", 1, ' ', "YYNYYYYYY"},
             {"single address", "11", "YYYNNNNNN", 0, 0, 3, 'N', "K1A0B1", "11s", 0, ' ',
              "YYYNNNNNN"},
             {"range, not a single address", "11", "YYYNNNNNN", 0, 0, 3, 'N', "K1A0B1", "11", 1,
              'N', "YYYNNNNNN"},
             {"one candidate, station", "32", "YYYNNNN", 1, 0, 2, 'N', "K1A0B1", "11", 0, ' ',
              "YYYNNNN"},
             {"one candidate, no street nor number", "11", "YYNYYYNYY", 1, 0, 6, 'N', "K1A0B1", "11",
              1, 'N', "YYNYYYNYY"},
             {"one candidate, parity refused", "11", "YYYYYNYYY", 1, 0, 6, 'N', "K1A0B1", "11", 1,
              'N', "YYYYYNYYY"},
             {"one candidate, civic", "11", "YYYYYYNYY", 1, 0, 6, 'N', "K1A0B1", "11", 0, ' ',
              "YYYYYYNYY"},
             {"several postal candidates", "11", "NYYYYNNYY", 1, 2, 6.1, 'N', "K1A0B1", "11", 0, ' ',
              "NYYYYNNYY"},
             {"general delivery on 3.0", "52", "NYYYNN", 0, 1, 3, 'N', "K1A0B1", "11", 0, ' ',
              "NYYYNN"},
             {"rural route on 5.0", "42", "NYYYYYY", 1, 1, 5, 'N', "K1A0B1", "11", 0, ' ',
              "NYYYYYY"},
             {"PO box on 4.0", "32", "NYYYYYY", 1, 1, 4, 'N', "K1A0B1", "11", 1, 'N', "NYYYYYY"},
             {"PO box on 5.0", "32", "NYYYYYY", 1, 1, 5, 'N', "K1A0B1", "11", 0, ' ', "NYYYYYY"},
         }) {
        reset();
        address(k.type);
        amb = k.ambiguity;
        V.postal_code.set(k.postal);
        // With an empty input code the candidate keeps K1A0B1, so only the input lacks one.
        if (!k.postal.empty()) e->isam.VQPOST0.postal_code.set(k.postal);
        c.VQWHOLE_SAVE.set(saved(k.saved_type.substr(0, 2), k.saved_type.size() > 2));
        EXPECT_EQ(decide(k.pattern, k.a, k.n, k.score), k.result) << k.what;
        EXPECT_EQ(state, k.state_after) << k.what;
        EXPECT_EQ(c.THIS_PATTERN.view(), k.pattern_after) << k.what;
        // The decision must leave both patterns equal, whether it rewrote the pattern or not.
        EXPECT_EQ(c.BEST_PATTERN.view(), k.pattern_after) << k.what;
        // This counter moves only on a forced acceptance, and no row here sets SKIPRURAL.
        EXPECT_EQ(e->start.VQSTAT_REC[203], 0) << k.what;
    }
}

TEST_F(Fix, StreetServedConversions) {
    // A civic input against a street-served range at an urban code gains 2.0.
    c.VQWHOLE_SAVE.set(saved("21"));
    // The three N positions turn to Y and two route positions are appended as NN, giving
    // YYYYYYYYYNN. The score goes from 6.2 to 8.2.
    EXPECT_EQ(decide("YYYYYNNYN", 1, 0, 6.2), 0);
    EXPECT_EQ(V.record_type, '2');
    EXPECT_DOUBLE_EQ(c.NO_OF_MATCHES, 8.2);
    EXPECT_DOUBLE_EQ(c.BEST_MATCHES, 8.2);
    // With route information of its own it is refused.
    reset();
    c.VQWHOLE_SAVE.set(saved("21"));
    // The only difference from the accepted case above.
    V.service_type.set("RR");
    EXPECT_EQ(decide("YYYYYNNYN", 1, 0, 6.2), 1);
    EXPECT_EQ(V.record_type, '1');

    // A full match on a street-served record: route fields from the candidate.
    reset();
    c.VQWHOLE_SAVE.set(saved("21"));
    V.civic_number.set("");
    V.service_type.set("RR");
    V.route_number.set("3");
    EXPECT_EQ(decide("YYYYYYYYY", 1, 0, 9), 0);
    EXPECT_EQ(V.record_type, '2');
    // The candidate has no route in this test, so its blanks replace RR and 3 at the full width of
    // the fields.
    EXPECT_EQ(V.service_type.view(), "  ");
    EXPECT_EQ(V.route_number.view(), "      ");
    // The appended positions are NN because the input's route differed from the candidate's. The
    // same full match without a route in the input ends in YY in the Decisions table.
    EXPECT_EQ(c.BEST_PATTERN.view(), "YYYYYYYYYNN");

    // General delivery needs no route even at a rural code.
    reset();
    V.postal_code.set("K0A1B0");
    e->isam.VQPOST0.postal_code.set("K0A1B0");
    // Without this the same pattern at the same rural code keeps its final NN, as in the "route
    // required" row.
    e->isam.VQPOST2.service_type.set("GD");
    decide("NYYYYYYYYNN", 1, 0, 5);
    EXPECT_EQ(c.BEST_PATTERN.view(), "NYYYYYYYYYY");
}

TEST_F(Fix, ForcedAcceptancesOfRuralAddresses) {
    struct Case {
        const char* what;
        sv type, pattern;
        int a, n;
        char ambiguity;
    };
    for (const Case& k : std::initializer_list<Case>{
             {"ambiguous", "11", "NYYYYYYYY", 1, 0, 'Y'},
             {"found by its postal code alone", "42", "YYYYYYN", 0, 1, 'N'},
         }) {
        reset();
        address(k.type);
        amb = k.ambiguity;
        // Turns the forced acceptance on; the last block repeats the second case without it.
        c.SKIPRURAL = 'Y';
        // Seven known values, 10 to 16, show exactly which slots are wiped.
        for (int i = 0; i < 7; ++i) e->err.PARAM_ERR[i] = 10 + i;
        e->err.count = 7;
        EXPECT_EQ(decide(k.pattern, k.a, k.n, 5), 1) << k.what;
        EXPECT_EQ(state, 'V') << k.what;
        EXPECT_EQ(amb, 'N') << k.what;
        // Nine Y whatever the length of the incoming pattern, which has only seven positions in
        // the second case.
        EXPECT_EQ(c.THIS_PATTERN.view(), "YYYYYYYYY") << k.what;
        EXPECT_EQ(c.BEST_PATTERN.view(), "YYYYYYYYY") << k.what;
        EXPECT_EQ(e->err.count, 0) << k.what;
        // Read from the array directly, since errors() would be empty at count 0. The first five
        // slots are zeroed and the last two keep 15 and 16.
        EXPECT_EQ(Errs(e->err.PARAM_ERR, e->err.PARAM_ERR + 7), (Errs{0, 0, 0, 0, 0, 15, 16}))
            << k.what;
        EXPECT_EQ(e->start.VQSTAT_REC[203], 1) << k.what;
    }
    // Without a rural code the same rural-route case goes on to the thresholds.
    reset();
    address("42");
    EXPECT_EQ(decide("YYYYYYN", 0, 1, 5), 0);
    EXPECT_EQ(e->start.VQSTAT_REC[203], 0);
}

TEST_F(Fix, ProvinceFromTheCandidate) {
    struct Case {
        sv prov, lvr, after;
        Errs errs;
    };
    // A replaced province reports 48 if the input had another one and 49 if it was blank. LVRVALID
    // "Y" keeps QC and reports nothing.
    for (const Case& k : std::initializer_list<Case>{
             {"QC", "N", "ON", {48}}, {"", "N", "ON", {49}}, {"  ", "N", "ON", {49}},
             {"QC", "Y", "QC", {}}, {"ON", "N", "ON", {}}}) {
        reset();
        V.province_code.set(k.prov);
        e->prov.LVRVALID.set(k.lvr);
        // A full match has nothing to correct, yet the province is still replaced.
        decide("YYYYYYYYY", 1, 0, 9);
        EXPECT_EQ(V.province_code.view(), k.after) << k.prov << k.lvr;
        EXPECT_EQ(errors(), k.errs) << k.prov << k.lvr;
    }
}

TEST_F(Fix, CivicNumberOutsideEveryRangeIsRefused) {
    // Two street matches are needed for this refusal; the last block shows that one is not enough.
    c.STREET_MATCH = 2;
    V.province_code.set("QC");
    e->prov.LVRVALID.set("Y");  // the province stays until the refusal
    e->isam.VQPOST0.province_code.set("ON");
    EXPECT_EQ(decide("YNNYYYNYY", 0, 0, 6.5), 1);
    EXPECT_EQ(state, 'N');
    // Error 6 goes with a civic number in the input, error 7 with none.
    EXPECT_EQ(errors(), Errs{6});
    // The refusal takes over the candidate's province even though LVRVALID is "Y".
    EXPECT_EQ(V.province_code.view(), "ON");
    reset();
    c.STREET_MATCH = 2;
    V.civic_number.set("");
    EXPECT_EQ(decide("YNNYYYNYY", 0, 0, 6.5), 1);
    EXPECT_EQ(errors(), Errs{7});
    // One street match only: the later tests decide.
    reset();
    c.STREET_MATCH = 1;
    decide("YNNYYYNYY", 0, 0, 6.5);
    EXPECT_EQ(errors(), Errs{});
}

TEST_F(Fix, InstallationAreaThatRepeatsTheMunicipality) {
    struct Case {
        sv area, before_area, shortname, after;
    };
    // The area is erased if it equals the short name, or the municipality when the short name is
    // blank. Spaces inside are ignored, so "O TTAWA" equals OTTAWA. With short name BYTOWN, OTTAWA
    // no longer counts as a repeat.
    for (const Case& k : std::initializer_list<Case>{
             {"OTTAWA", "", "", ""},
             {"O TTAWA", "", " ", ""},
             {"BYTOWN", "", "BYTOWN", ""},
             {"OTTAWA", "", "BYTOWN", "OTTAWA"},
             {"OTTAWA", "OTTAWA", "", "OTTAWA"},  // the input gave it
             {"VANIER", "", "", "VANIER"}}) {
        reset();
        address("32");
        V.installation_area.set(k.area);
        e->parse.BEFORE.installation_area.set(k.before_area);
        c.SAVE_SHORTNAME.set(k.shortname);
        decide("YYYYYYY", 1, 0, 7);
        // Edit removes the padding of the fixed-width field, so it can be compared with the plain
        // text.
        EXPECT_EQ(qarn::Edit(V.installation_area.view(), 128).view(), k.after) << k.area;
    }
    // Civic addresses keep theirs.
    reset();
    V.installation_area.set("OTTAWA");
    decide("YYYYYYYYY", 1, 0, 9);
    EXPECT_EQ(V.installation_area.view(), "OTTAWA");
}

}  // namespace
