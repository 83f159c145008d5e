// The candidate search: which keys it reads through which sets, its forced
// acceptances, the ambiguity and best-candidate rules of the postal-code
// phase, the street phase's numbered forms, cross-reference and name
// variants, and the correction's component writes with their error numbers.
// The scorer, the walk, the fix decision and the repairs are replaced by
// scripted stand-ins so that only the search's own decisions are under test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/vqchek.h"
#include "qarn/vqchek_search.h"
#include "store_fixture.h"

namespace {

using fixture::record;
using qarn::search::Search;

std::string civic(std::string_view code, std::string_view street, std::string_view type,
                  std::string_view numbers, std::string_view begin,
                  std::string_view muni = "OTTAWA", std::string_view major = "OTTAWA",
                  std::string_view flags = "NNNN") {
    return record(160, {{0, "11ON"}, {4, major}, {34, street}, {64, type}, {72, numbers},
                        {90, begin}, {115, muni}, {145, code}, {156, flags}});
}
std::string station(std::string_view head, std::string_view code, std::string_view area,
                    std::string_view type, std::string_view qual, std::string_view at84,
                    std::string_view flags = "NNNN") {
    return record(160, {{0, head}, {4, "MONTREAL"}, {34, area}, {64, type}, {69, qual},
                        {84, at84}, {115, "MONTREAL"}, {145, code}, {156, flags}});
}

const std::vector<std::string> kPostal = {
    civic("K1A0A1", "BANK", "ST", "1000099", "000001"),
    // MAIN EST exists only as a street served by a route.
    "2" + civic("K1A0A2", "MAIN EST", "", "1000099", "000001").substr(1),
    civic("K1A0A3", "NEW MILL", "ST", "1000099", "000001"),
    civic("K1L1A1", "MONTREAL", "RD", "1000099", "000001", "VANIER"),
    // A large-volume receiver whose first record is a PO box.
    record(160, {{0, "32ON"}, {4, "OTTAWA"}, {34, "OTTAWA"}, {64, "STN"}, {69, "B"},
                 {84, "00100"}, {110, "00001"}, {115, "OTTAWA"}, {145, "K1P0A1"}, {156, "NDNN"}}),
    civic("K1P0A1", "WELLINGTON", "ST", "1000099", "000001"),
    // Only rural routes, at an urban and at a rural code.
    station("42QC", "H2X1A1", "MONTREAL", "STN", "MAIN", "RR0003"),
    station("42QC", "J0K1A0", "MONTREAL", "STN", "MAIN", "RR0004"),
    // Three civic candidates of one code.
    civic("K2B1A1", "CARLING", "AVE", "1000099", "000001"),
    civic("K2B1A1", "RICHMOND", "RD", "1000099", "000001"),
    civic("K2B1A1", "WOODROFFE", "AVE", "1000099", "000001"),
    // A single address at 120.
    civic("K2C1A1", "BASELINE", "RD", "0000120", "000120"),
    // Station candidates of the street phase.
    station("52QC", "H3A0A1", "MONTREAL", "PO", "CENTRE", ""),
    station("42QC", "H3A0A2", "MONTREAL", "STN", "MAIN", "RR0012"),
    // A saint's street written both ways.
    civic("K1A0B1", "ST JOHN", "RD", "1000099", "000001"),
    civic("K1A0B2", "ST. JOHN", "ST", "1000099", "000001"),
};

const std::vector<std::string> kStreetXref = {
    record(139, {{0, "SON"}, {3, "OTTAWA"}, {33, "OLD MILL"}, {63, "RD"}, {71, "NEW MILL"},
                 {101, "ST"}, {109, "OTTAWA"}}),
    // A renamed street whose name begins like another (BAY).
    record(139, {{0, "SON"}, {3, "OTTAWA"}, {33, "BAYVIEW"}, {71, "NEW MILL"}, {101, "ST"},
                 {109, "OTTAWA"}}),
};

// An alternate spelling that begins like another (OTAWA).
const std::vector<std::string> kMuniXref = {
    record(71, {{0, "MON"}, {3, "OTAWA SOUTH"}, {33, "OTTAWA"}, {64, "1"}, {68, "ON"}}),
};

struct Dir : fixture::BuiltDir {
    Dir()
        : BuiltDir({.postal = fixture::lines(kPostal),
                    .street_xref = fixture::lines(kStreetXref),
                    .muni_xref = fixture::lines(kMuniXref)}) {}
};

struct Read {
    std::string key;
    int mode, kind, keyno, set;
    bool found;
};

// What the stand-ins do and what they saw.
struct Script {
    std::vector<std::pair<std::string, double>> scores;  // per scored candidate
    std::size_t scored = 0;
    std::vector<std::string> scored_streets;
    std::vector<Read> reads;
    std::vector<std::string> walks;  // search_key at each walk
    std::string walk_best;           // pattern the walk leaves as the best, when set
    int fix_answer = 1;
    int fix_calls = 0;
    int pc_at_fix = -1;
    double best_at_fix = -1;
    std::string best_pattern_at_fix;
    int muni_answer = 1;
    // Written into VALID by every scored candidate, as scoring may.
    const char* score_sets_type = nullptr;
    const char* score_sets_dir = nullptr;
};

Script& script(Search& s) { return *static_cast<Script*>(s.calls.ctx); }

void scripted_score(Search& s) {
    Script& sc = script(s);
    sc.scored_streets.emplace_back(s.e.isam.VQPOST1.street_name.view());
    if (sc.scored < sc.scores.size()) {
        s.e.chek.THIS_PATTERN.set(sc.scores[sc.scored].first);
        s.e.chek.NO_OF_MATCHES = sc.scores[sc.scored].second;
    }
    if (sc.score_sets_type) s.e.parse.VALID.street_type.set(sc.score_sets_type);
    if (sc.score_sets_dir) s.e.parse.VALID.street_direction.set(sc.score_sets_dir);
    ++sc.scored;
}
int scripted_walk(Search& s, std::int64_t&) {
    Script& sc = script(s);
    sc.walks.emplace_back(s.search_key.view());
    if (!sc.walk_best.empty()) {
        // The walk's first candidate (the one the lookup read) becomes the best.
        qarn::VQP_2_WRK(s.e);
        s.e.chek.VQWHOLE_SAVE.set(s.e.isam.VQWHOLE_BUFFER.view());
        s.e.chek.BEST_PATTERN.set(sc.walk_best);
    }
    return 0;
}
int scripted_fix(Search& s) {
    Script& sc = script(s);
    ++sc.fix_calls;
    sc.pc_at_fix = s.pc_candidate_count;
    sc.best_at_fix = s.e.chek.BEST_MATCHES;
    sc.best_pattern_at_fix = std::string(s.e.chek.BEST_PATTERN.view());
    return sc.fix_answer;
}
int scripted_muni(Search& s) { return script(s).muni_answer; }
void no_station_repair(Search&) {}
void log_read(void* ctx, std::string_view key, int mode, int kind, int keyno, std::int16_t set,
              std::int64_t answer) {
    static_cast<Script*>(ctx)->reads.push_back(
        {std::string(key), mode, kind, keyno, set, answer != -1});
}

std::string pad(std::string_view s, std::size_t n) {
    std::string t(s);
    t.resize(n, ' ');
    return t;
}
// Type pair, province and a 30-character municipality: the head of an index-0 key.
std::string head(std::string_view type, std::string_view muni = "OTTAWA",
                 std::string_view prov = "ON") {
    return std::string(type) + std::string(prov) + pad(muni, 30);
}

class VqchekSearch : public ::testing::Test {
protected:
    static Dir* dir;
    static void SetUpTestSuite() { dir = new Dir; }
    static void TearDownTestSuite() { delete dir; }

    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    char ambiguity = ' ';
    int full_match_count = 0;
    qarn::address_rec in{};
    char state = ' ';
    qarn::check_param param{};
    Script sc;

    void SetUp() override {
        ASSERT_EQ(dir->error, "");
        ASSERT_EQ(e->isam.kit.OPNISAM(dir->out / "mail.p"), 0);
        ASSERT_EQ(e->isam.kit.ALCSET(21), 0);
        // The number words as start-up fills them.
        const char* words[] = {"",        "FIRST",  "SECOND", "THIRD", "FOURTH", "FIFTH",
                               "SIXTH",   "SEVENTH", "EIGHTH", "NINTH", "TENTH"};
        for (int i = 0; i <= 10; ++i) e->tables.NUMS.ordinal_words[i].lset(words[i]);
        e->tables.NUMS.ordinal_words[0].clear();
        e->tables.NUMS.ordinal_words[11].lset("ELEVENTH");
        e->tables.NUMS.ordinal_words[23].lset("TWENTY THIRD");
        param.keep_civic_number = 'N';
        in.postal_code.set("");
    }

    // BEFORE as the parser leaves it for a check.
    void before(char rt, char at, std::string_view muni, std::string_view prov,
                std::string_view code) {
        qarn::ParsedAddress& b = e->parse.BEFORE;
        b = qarn::ParsedAddress{};
        b.record_type = rt;
        b.address_type = at;
        b.civic_suffix = ' ';
        b.civic_parity = ' ';
        b.municipality.set(muni);
        b.province_code.set(prov);
        b.postal_code.set(code);
        in.postal_code.set(code);
        if (code.size() > 1 && code[1] == '0') e->chek.SKIPRURAL = 'Y';
    }

    Search make() {
        qarn::search::Calls c;
        c.score = scripted_score;
        c.walk_step = scripted_walk;
        c.fix = scripted_fix;
        c.muni_repair = scripted_muni;
        c.station_repair = no_station_repair;
        c.on_read = log_read;
        c.ctx = &sc;
        return Search{*e, ambiguity, full_match_count, in, state, param, c};
    }
    int run() {
        Search s = make();
        return qarn::search::run(s);
    }
    std::vector<int> errors() const {
        return std::vector<int>(e->err.PARAM_ERR, e->err.PARAM_ERR + e->err.count);
    }
    // Keys of the first reads on index 0 that ask for a street (ending in one blank).
    std::vector<std::string> street_lookups() const {
        std::vector<std::string> out;
        for (const Read& r : sc.reads)
            if (r.keyno == 0 && r.mode == 0 && r.key.size() > 34 && r.key.back() == ' ')
                out.push_back(r.key.substr(34, r.key.size() - 35));
        return out;
    }
};
Dir* VqchekSearch::dir = nullptr;

// ---------------------------------------------------------------------------
// Postal-code phase.

TEST_F(VqchekSearch, UnknownPostalCodeBlanksItAndRunsTheStreetPhase) {
    before('1', '1', "OTTAWA", "ON", "K9Z9Z9");
    e->parse.BEFORE.street_name.set("BANK");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(errors(), std::vector<int>{50});
    EXPECT_EQ(e->parse.VALID.postal_code.view(), " ");
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "N");
    EXPECT_EQ(e->chek.THIS_PATTERN.view(), "N");
    ASSERT_GE(sc.reads.size(), 3u);
    EXPECT_EQ(sc.reads[0].key, "K9Z9Z9");
    EXPECT_EQ(sc.reads[0].keyno, 1);
    EXPECT_EQ(sc.reads[0].set, 1);
    EXPECT_FALSE(sc.reads[0].found);
    // Municipality, then street, both on index 0 in set 0.
    EXPECT_EQ(sc.reads[1].key, head("11"));
    EXPECT_EQ(sc.reads[1].set, 0);
    EXPECT_TRUE(sc.reads[1].found);
    EXPECT_EQ(sc.reads[2].key, head("11") + "BANK ");
    EXPECT_EQ(sc.walks, std::vector<std::string>{head("11") + "BANK "});
    EXPECT_EQ(sc.scored, 0u);
    EXPECT_EQ(sc.fix_calls, 1);
    EXPECT_EQ(sc.pc_at_fix, 0);
}

TEST_F(VqchekSearch, LargeVolumeReceiverAtAnotherModeIsTakenAsEntered) {
    for (char rt : {'1', '2'}) {
        SCOPED_TRACE(rt);
        e = std::make_unique<qarn::Engine>();
        SetUp();
        sc = Script{};
        before(rt, '1', "OTTAWA", "ON", "K1P0A1");
        e->parse.BEFORE.street_name.set("WELLINGTON");
        qarn::Unique_err(*e, 12);
        EXPECT_EQ(run(), 1);
        const char* full = rt == '2' ? "YYYYYYYYYYY" : "YYYYYYYYY";
        EXPECT_EQ(state, 'V');
        EXPECT_EQ(e->chek.BEST_PATTERN.view(), full);
        EXPECT_EQ(e->chek.THIS_PATTERN.view(), full);
        EXPECT_EQ(e->err.count, 0);
        EXPECT_EQ(e->err.PARAM_ERR[0], 0);
        EXPECT_EQ(e->prov.LVRVALID.b[0], 'Y');
        EXPECT_EQ(sc.scored, 0u);
        EXPECT_EQ(sc.fix_calls, 0);
        EXPECT_EQ(e->start.VQSTAT_REC[203], 0);
    }
}

TEST_F(VqchekSearch, StationCodeOfAnotherModeInTheSameCommunity) {
    // A PO box at a code that holds only rural routes of its municipality.
    before('3', '2', "MONTREAL", "QC", "H2X1A1");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(errors(), std::vector<int>{20});
    EXPECT_EQ(state, 'N');
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "N");
    EXPECT_EQ(sc.scored, 0u);
    EXPECT_EQ(sc.fix_calls, 0);

    // At a rural code the closing acceptance takes it as entered.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    e->err.count = 0;
    before('3', '2', "MONTREAL", "QC", "J0K1A0");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(state, 'V');
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYY");
    EXPECT_EQ(e->err.count, 0);
    EXPECT_EQ(e->start.VQSTAT_REC[203], 1);

    // Another municipality: scored nowhere, no error 20.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    e->err.count = 0;
    state = ' ';
    before('3', '2', "LAVAL", "QC", "H2X1A1");
    run();
    EXPECT_EQ(errors(), std::vector<int>{});
    EXPECT_EQ(state, ' ');
}

TEST_F(VqchekSearch, AmbiguityAndNewBestAmongTheCodesCandidates) {
    struct Case {
        double first, second;
        const char* second_pattern;
        char ambiguity;
        const char* best_street;
    } cases[] = {
        {5.0, 5.5, "YYNYYYYNN", 'Y', "RICHMOND"},  // rounded difference 0.5
        {5.0, 6.0, "YYNYYYYNN", 'N', "RICHMOND"},
        {5.0, 5.0, "YNNNYYYNN", 'Y', "CARLING"},   // equal scores: the first stays
        {6.0, 5.0, "NYYYYYYYY", 'N', "RICHMOND"},  // a Y and no N from letter 2 on wins
        {6.0, 4.0, "YNNNYYYNN", 'N', "CARLING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second_pattern + std::to_string(c.second));
        e = std::make_unique<qarn::Engine>();
        SetUp();
        sc = Script{};
        e->err.count = 0;
        ambiguity = ' ';
        before('1', '1', "OTTAWA", "ON", "K2B1A1");
        e->parse.BEFORE.street_name.set("X");
        sc.scores = {{"YYNYYYYNY", c.first}, {c.second_pattern, c.second}, {"YNNNNNNNN", 1.0}};
        run();
        EXPECT_EQ(sc.scored, 3u);
        EXPECT_EQ(e->chek.VQWHOLE_SAVE.view().substr(34, std::string_view(c.best_street).size()),
                  c.best_street);
        EXPECT_EQ(sc.pc_at_fix, 3);
        // The third candidate (1.0) is far below: only the first two decide.
        EXPECT_EQ(ambiguity, c.ambiguity);
    }
}

TEST_F(VqchekSearch, CandidateWithoutNoStopsTheCodesWalk) {
    before('1', '1', "OTTAWA", "ON", "K2B1A1");
    e->parse.BEFORE.street_name.set("RICHMOND");
    sc.scores = {{"YYNYYYYNY", 5.0}, {"YYYYYYYYY", 9.0}, {"YYYYYYYYY", 9.0}};
    run();
    EXPECT_EQ(sc.scored, 2u);
    EXPECT_EQ(sc.scored_streets[1].substr(0, 8), "RICHMOND");
    EXPECT_EQ(sc.best_pattern_at_fix, "YYYYYYYYY");
    EXPECT_DOUBLE_EQ(sc.best_at_fix, 9.0);
    EXPECT_EQ(sc.pc_at_fix, 2);
}

TEST_F(VqchekSearch, RuralCodeWithOnlyAnotherAddressTypeIsAccepted) {
    // A civic address at a code of rural routes only: every candidate "N".
    before('1', '1', "MONTREAL", "QC", "J0K1A0");
    e->parse.BEFORE.street_name.set("MAIN");
    qarn::Unique_err(*e, 12);
    sc.scores = {{"N", 0.5}};
    ambiguity = 'Y';
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(state, 'V');
    EXPECT_EQ(ambiguity, 'N');
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYYYY");
    EXPECT_EQ(e->err.count, 0);
    EXPECT_EQ(e->start.VQSTAT_REC[203], 1);
    EXPECT_EQ(sc.fix_calls, 0);
}

TEST_F(VqchekSearch, RuralCodeWhoseCandidatesScoreNothingIsAcceptedByTheFixDecision) {
    // "N" at score 0 never becomes the best; the equal scores make the search
    // ambiguous, and the fix decision accepts the rural address as entered.
    before('1', '1', "MONTREAL", "QC", "J0K1A0");
    e->parse.BEFORE.street_name.set("MAIN");
    sc.scores = {{"N", 0.0}};
    Search s = make();
    s.calls.fix = nullptr;  // the engine's own decision
    EXPECT_EQ(qarn::search::run(s), 1);
    EXPECT_EQ(state, 'V');
    EXPECT_EQ(ambiguity, 'N');
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYYYY");
    EXPECT_EQ(e->start.VQSTAT_REC[203], 1);
}

TEST_F(VqchekSearch, MissingMunicipalityAndStreetComeFromTheBest) {
    struct Case {
        const char* code;
        const char* civic;
        double score;
        const char* street;
    } cases[] = {
        {"K2C1A1", "120", 7.1, "BASELINE"},  // single address equal to the civic number
        {"K2C1A1", "", 7.0, "BASELINE"},
        {"K1A0A1", "5", 7.0, "BANK"},         // a range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + std::string(c.civic));
        e = std::make_unique<qarn::Engine>();
        SetUp();
        sc = Script{};
        e->err.count = 0;
        before('1', '1', "", "ON", c.code);
        e->parse.BEFORE.civic_number.set(c.civic);
        sc.scores = {{"YNNYYYYYY", 5.0}};
        run();
        EXPECT_EQ(errors(), (std::vector<int>{47, 11}));
        EXPECT_EQ(e->parse.VALID.municipality.view(), pad("OTTAWA", 30));
        EXPECT_EQ(e->parse.VALID.street_name.view(), pad(c.street, 30));
        EXPECT_NEAR(sc.best_at_fix, c.score, 1e-9);
        EXPECT_EQ(sc.best_pattern_at_fix, "YYYYYYYYY");
    }
}

TEST_F(VqchekSearch, LargeVolumeBoxAcceptanceAndItsRelief) {
    // PO box at the receiver's code, box number unmatched.
    before('3', '2', "OTTAWA", "ON", "K1P0A1");
    e->parse.BEFORE.box_number.set("500");
    sc.scores = {{"YYYYYYN", 6.0}};
    run();
    EXPECT_EQ(state, 'V');
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYYYY");
    EXPECT_EQ(e->start.VQSTAT_REC[203], 1);
    EXPECT_EQ(sc.fix_calls, 1);  // LVR: straight to the fix decision

    // With an error listed, only letter 7 is let pass.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    sc = Script{};
    e->err.count = 0;
    state = ' ';
    before('3', '2', "OTTAWA", "ON", "K1P0A1");
    e->parse.BEFORE.box_number.set("500");
    qarn::Unique_err(*e, 30);
    sc.scores = {{"YYYYYYN", 6.0}};
    run();
    EXPECT_EQ(state, ' ');
    EXPECT_EQ(sc.best_pattern_at_fix, "YYYYYYY");
    EXPECT_EQ(e->start.VQSTAT_REC[203], 0);
}

// ---------------------------------------------------------------------------
// Street phase (no postal code: the postal-code phase does not run).

TEST_F(VqchekSearch, NumberedStreetForms) {
    struct Case {
        const char* street;
        std::vector<std::string> tried;
    } cases[] = {
        {"23", {"23", "23RD", "TWENTY THIRD"}},
        {"45", {"45", "45TH"}},
        {"11", {"11", "11TH", "ELEVENTH"}},
        {"111", {"111", "111ST"}},
        {"FIRST", {"FIRST", "1", "1ST"}},
        {"23RD", {"23RD", "23", "TWENTY THIRD"}},
        {"7A", {"7A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.street);
        e = std::make_unique<qarn::Engine>();
        SetUp();
        sc = Script{};
        before('1', '1', "OTTAWA", "ON", "");
        e->parse.BEFORE.street_name.set(c.street);
        run();
        EXPECT_EQ(street_lookups(), c.tried);
        EXPECT_EQ(sc.walks.size(), 0u);
        EXPECT_EQ(sc.fix_calls, 1);
    }
}

TEST_F(VqchekSearch, DirectionVariantsInOrder) {
    before('1', '1', "OTTAWA", "ON", "");
    e->parse.BEFORE.street_name.set("MAIN");
    e->parse.BEFORE.street_direction.set("E");
    run();
    std::vector<std::string> variant_keys;
    for (const Read& r : sc.reads)
        if (r.keyno == 0 && r.key.size() > 34 && r.key.back() != ' ')
            variant_keys.push_back(r.key.substr(0, 2) + ":" + r.key.substr(34));
    EXPECT_EQ(variant_keys,
              (std::vector<std::string>{"11:EAST MAIN", "21:EAST MAIN", "11:MAIN EST",
                                        "21:MAIN EST"}));
    // The street cross-reference was asked first (set 3), and found nothing.
    bool xref = false;
    for (const Read& r : sc.reads)
        if (r.keyno == 3 && r.set == 3) xref = r.key == "SON" + pad("OTTAWA", 30) + "MAIN";
    EXPECT_TRUE(xref);
    EXPECT_EQ(sc.walks, std::vector<std::string>{head("21") + "MAIN EST"});
    EXPECT_EQ(e->parse.VALID.record_type, '2');
    EXPECT_EQ(e->parse.VALID.street_name.view(), pad("MAIN EST", 30));
    EXPECT_EQ(e->parse.VALID.street_direction.view(), "");
}

TEST_F(VqchekSearch, OtherVariants) {
    struct Case {
        const char* street;
        const char* type;
        const char* extra;
        const char* walk;       // street part of the walk's key
        const char* valid_type; // VALID's type afterwards
        const char* valid_extra;
    } cases[] = {
        // Variant 4: the last word goes to the extra information.
        {"BANK TOWER", "", "", "BANK", "      ", " TOWER"},
        // Variant 5: type ST, name without its last word, "ST " in front.
        {"CARLING X", "ST", "", nullptr, "ST    ", ""},
        // Variant 7: no name, the type's table word.
        {"", "ST", "", nullptr, "ST    ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.street);
        e = std::make_unique<qarn::Engine>();
        SetUp();
        sc = Script{};
        before('1', '1', "OTTAWA", "ON", "");
        e->parse.BEFORE.street_name.set(c.street);
        e->parse.BEFORE.street_type.set(c.type);
        e->parse.EXTRA_INFO.set(c.extra);
        run();
        if (c.walk) {
            ASSERT_EQ(sc.walks.size(), 1u);
            EXPECT_EQ(sc.walks[0], head("11") + c.walk);
        } else {
            EXPECT_EQ(sc.walks.size(), 0u);
        }
        EXPECT_EQ(e->parse.VALID.street_type.view(), c.valid_type);
        EXPECT_EQ(e->parse.EXTRA_INFO.view(), c.valid_extra);
    }
}

TEST_F(VqchekSearch, TypeWordVariantFromTheStreetTable) {
    auto& t = e->tables.VQSTREET;
    t.text[0].lset("STREET");
    t.field_a[0].lset("ST");
    t.text[1].lset("BANK");  // the last row of the type wins
    t.field_a[1].lset("ST");
    t.count = 2;
    before('1', '1', "OTTAWA", "ON", "");
    e->parse.BEFORE.street_type.set("ST");
    // The walk matches the street (a walk that matched nothing would go on to
    // the numbered forms of the empty name).
    sc.walk_best = "YYYYYYYYY";
    run();
    EXPECT_EQ(sc.walks, std::vector<std::string>{head("11") + "BANK"});
    EXPECT_EQ(e->parse.VALID.street_type.view(), "");
    EXPECT_EQ(e->parse.VALID.street_name.view(), pad("BANK", 30));
}

TEST_F(VqchekSearch, StreetCrossReferenceRenames) {
    before('1', '1', "OTTAWA", "ON", "");
    e->parse.BEFORE.street_name.set("OLD MILL");
    e->parse.BEFORE.street_type.set("RD");
    run();
    EXPECT_EQ(errors(), std::vector<int>{84});
    EXPECT_EQ(e->chek.SAVE_OLD_STRNAME.view(), "OLD MILL");
    EXPECT_EQ(e->chek.SAVE_OLD_STRTYPE.view(), "RD    ");
    EXPECT_EQ(e->chek.SAVE_OLD_STRDIR.view(), "  ");
    EXPECT_EQ(e->parse.VALID.street_name.view(), pad("NEW MILL", 30));
    EXPECT_EQ(e->parse.VALID.street_type.view(), "ST    ");
    EXPECT_EQ(e->parse.VALID.municipality.view(), pad("OTTAWA", 30));
    EXPECT_EQ(street_lookups(), (std::vector<std::string>{"OLD MILL", "NEW MILL"}));
    EXPECT_EQ(sc.walks, std::vector<std::string>{head("11") + "NEW MILL "});

    // Another type: the cross-reference does not apply.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    sc = Script{};
    e->err.count = 0;
    before('1', '1', "OTTAWA", "ON", "");
    e->parse.BEFORE.street_name.set("OLD MILL");
    e->parse.BEFORE.street_type.set("AVE");
    run();
    EXPECT_EQ(errors(), std::vector<int>{});
    EXPECT_EQ(e->chek.SAVE_OLD_STRNAME.view(), "");
}

TEST_F(VqchekSearch, CrossReferenceOfAnotherStreetIsNotApplied) {
    // The only entry under BAY is BAYVIEW's: it ends the walk and renames nothing.
    before('1', '1', "OTTAWA", "ON", "");
    e->parse.BEFORE.street_name.set("BAY");
    run();
    EXPECT_EQ(errors(), std::vector<int>{});
    EXPECT_EQ(e->chek.SAVE_OLD_STRNAME.view(), "");
    EXPECT_EQ(e->parse.VALID.street_name.view(), "BAY");
    EXPECT_EQ(sc.walks.size(), 0u);
}

TEST_F(VqchekSearch, CrossReferenceComparesTypeAndDirectionAsFields) {
    // Scoring left VALID's type or direction empty; OLD MILL's entry is RD, no direction.
    struct Case {
        const char* type;
        const char* type_after_score;
        const char* dir_after_score;
        std::vector<int> errs;
    } cases[] = {
        {"AVE", "", nullptr, {}},    // a missing type fits only a blank old type
        {"RD", nullptr, "", {84}},   // a missing direction is the blank one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        e = std::make_unique<qarn::Engine>();
        SetUp();
        sc = Script{};
        e->err.count = 0;
        before('1', '1', "OTTAWA", "ON", "K2B1A1");
        e->parse.BEFORE.street_name.set("OLD MILL");
        e->parse.BEFORE.street_type.set(c.type);
        sc.scores = {{"YYNYYYYNY", 5.0}, {"YYNYYYYNY", 4.0}, {"YYNYYYYNY", 4.0}};
        sc.score_sets_type = c.type_after_score;
        sc.score_sets_dir = c.dir_after_score;
        run();
        EXPECT_EQ(errors(), c.errs);
    }
}

TEST_F(VqchekSearch, SavedBestKeepsItsKeyWhenNoCrossReferenceApplies) {
    // RICHMOND is the code's best; the street phase finds neither RICHMUND nor a
    // cross-reference, while the views hold the municipality's first record.
    before('1', '1', "OTTAWA", "ON", "K2B1A1");
    e->parse.BEFORE.street_name.set("RICHMUND");
    sc.scores = {{"YYNYYYYNY", 4.0}, {"YYNYYYYNY", 6.0}, {"YYNYYYYNY", 4.0}};
    run();
    ASSERT_EQ(sc.fix_calls, 1);
    const qarn::CheckerState& c = e->chek;
    EXPECT_EQ(c.VQWHOLE_SAVE.view().substr(34, 8), "RICHMOND");
    EXPECT_EQ(c.Save_key.view(), c.VQWHOLE_SAVE.view().substr(0, 89));
    EXPECT_EQ(c.Save_PC.view(), "K2B1A1");
    EXPECT_EQ(e->isam.VQPOST1.street_name.view(), pad("RICHMOND", 30));
}

TEST_F(VqchekSearch, SaintVariantFitsTheStreetField) {
    // ST JOHN E is found and walked without a civic-number match; the variant
    // ST. JOHN keeps the name's blanks only up to the street field's width.
    before('1', '1', "OTTAWA", "ON", "");
    e->parse.BEFORE.street_name.set("ST JOHN");
    e->parse.BEFORE.street_direction.set("E");
    sc.walk_best = "YYYYYYNYY";
    run();
    ASSERT_EQ(sc.walks.size(), 2u);
    EXPECT_EQ(sc.walks[0], head("11") + "ST JOHN ");
    EXPECT_EQ(sc.walks[1], head("11") + pad("ST. JOHN", 30));
    EXPECT_EQ(e->parse.VALID.street_name.view(), pad("ST. JOHN", 30));
}

TEST_F(VqchekSearch, MinorMunicipalityFoundThroughIndexTwo) {
    before('1', '1', "VANIER", "ON", "");
    e->parse.BEFORE.street_name.set("MONTREAL");
    run();
    ASSERT_GE(sc.reads.size(), 3u);
    EXPECT_EQ(sc.reads[0].key, head("11", "VANIER"));
    EXPECT_FALSE(sc.reads[0].found);
    EXPECT_EQ(sc.reads[1].keyno, 2);
    EXPECT_EQ(sc.reads[1].set, 2);
    EXPECT_TRUE(sc.reads[1].found);
    EXPECT_EQ(sc.walks, std::vector<std::string>{head("11") + "MONTREAL "});
}

TEST_F(VqchekSearch, UnknownMunicipalityWithoutCodeRetriedAsStreetServed) {
    before('1', '1', "NOWHERE", "ON", "");
    e->parse.BEFORE.street_name.set("BANK");
    run();
    std::vector<std::string> keys;
    for (const Read& r : sc.reads) keys.push_back(std::to_string(r.keyno) + ":" + r.key.substr(0, 2));
    EXPECT_EQ(keys, (std::vector<std::string>{"0:11", "2:11", "0:21", "2:21"}));
    EXPECT_EQ(e->parse.VALID.record_type, '2');
    EXPECT_EQ(sc.fix_calls, 1);

    // A repaired municipality is looked up again under its new name.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    sc = Script{};
    before('1', '1', "NOWHERE", "ON", "K1A0A1");
    e->parse.BEFORE.street_name.set("BANK");
    sc.muni_answer = 1;
    sc.scores = {{"YNNYYYYYY", 5.0}};
    run();
    EXPECT_EQ(e->parse.VALID.record_type, '1');  // a postal code: no retry
}

TEST_F(VqchekSearch, StationPrefixesTakeTheCandidatesMunicipalityAndRoute) {
    struct Case {
        char rt;
        const char* muni;
        const char* best;
        std::vector<int> errs;
        const char* after;
    } cases[] = {
        {'5', "MONTREAL", "YNYYYY", {46}, "YYYYYY"},
        {'4', "MONTREAL", "YYYYYYN", {27}, "YYYYYYY"},
        {'4', "MONTREAL", "YYYYYNY", {25}, "YYYYYYY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        e = std::make_unique<qarn::Engine>();
        SetUp();
        sc = Script{};
        e->err.count = 0;
        ambiguity = 'N';
        before(c.rt, '2', c.muni, "QC", "");
        sc.walk_best = c.best;
        run();
        EXPECT_EQ(errors(), c.errs);
        EXPECT_EQ(sc.best_pattern_at_fix, c.after);
        if (c.rt == '5') {
            EXPECT_EQ(e->parse.VALID.municipality.view(), pad("MONTREAL", 30));
        } else if (c.errs[0] == 27) {
            EXPECT_EQ(e->parse.VALID.route_number.view(), "3     ");
        } else {
            EXPECT_EQ(e->parse.VALID.service_type.view(), "RR");
        }
    }
}

// ---------------------------------------------------------------------------
// Correction, given a best candidate in VQWHOLE_SAVE.

class VqchekCorrection : public VqchekSearch {
protected:
    // VALID from BEFORE, the candidate saved as the best, both patterns.
    qarn::search::End correct(const std::string& candidate, std::string_view pattern,
                              void (*adjust)(qarn::ParsedAddress&) = nullptr) {
        qarn::ParsedAddress& v = e->parse.VALID;
        v = e->parse.BEFORE;
        for (auto* f : {&v.suite_number, &v.suite_designator, &v.box_number, &v.box_type,
                        &v.installation_type, &v.general_delivery, &v.route_number})
            f->lset(std::string(f->view()));
        v.street_name.lset(std::string(v.street_name.view()));
        v.street_type.lset(std::string(v.street_type.view()));
        v.street_direction.lset(std::string(v.street_direction.view()));
        v.municipality.lset(std::string(v.municipality.view()));
        v.postal_code.lset(std::string(v.postal_code.view()));
        v.installation_area.lset(std::string(v.installation_area.view()));
        v.installation_qualifier.lset(std::string(v.installation_qualifier.view()));
        v.service_type.lset(std::string(v.service_type.view()));
        if (adjust) adjust(v);
        e->chek.VQWHOLE_SAVE.set(candidate);
        e->chek.BEST_PATTERN.set(pattern);
        e->chek.THIS_PATTERN.set(pattern);
        Search s = make();
        return qarn::search::correction(s);
    }
};

TEST_F(VqchekCorrection, CivicNumberFromASingleAddress) {
    struct Case {
        const char* code;
        const char* civic;
        char keep;
        const char* numbers;
        const char* begin;
        std::vector<int> errs;
        const char* civic_after;
        const char* pattern_after;
        char state_after;
    } cases[] = {
        {"K2C1A1", "", 'N', "2000120", "000120", {7}, "120", "YYYYYYYYY", ' '},
        {"K2C1A1", "", 'N', "2000198", "000100", {}, "", "YYYYYNNYY", 'N'},
        {"K2C1A1", "", 'Y', "2000120", "000120", {}, "", "YYYYYNNYY", 'N'},
        {"K0C1A1", "15", 'N', "1000017", "000017", {}, "15", "YYYYYNNYY", 'N'},
        {"K0C1A1", "", 'N', "1000017", "000017", {7}, "17", "YYYYYYYYY", ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.numbers) + c.civic + c.keep);
        e = std::make_unique<qarn::Engine>();
        SetUp();
        e->err.count = 0;
        state = ' ';
        param.keep_civic_number = c.keep;
        before('1', '1', "OTTAWA", "ON", c.code);
        e->parse.BEFORE.civic_number.set(c.civic);
        e->parse.BEFORE.street_name.set("BASELINE");
        e->parse.BEFORE.street_type.set("RD");
        std::string cand = civic(c.code, "BASELINE", "RD", c.numbers, c.begin);
        EXPECT_EQ(correct(cand, "YYYYYNNYY"), qarn::search::End::closing);
        EXPECT_EQ(errors(), c.errs);
        EXPECT_EQ(e->parse.VALID.civic_number.view(), c.civic_after);
        EXPECT_EQ(e->chek.BEST_PATTERN.view(), c.pattern_after);
        EXPECT_EQ(state, c.state_after);
        if (c.errs == std::vector<int>{7}) {
            EXPECT_EQ(e->parse.VALID.civic_parity, c.numbers[0]);
        }
    }
}

TEST_F(VqchekCorrection, SuiteAndSuffix) {
    struct Case {
        const char* begin_suite;  // 6 characters at record byte 97
        const char* end_suite;    // at 80
        const char* suite_after;
        std::vector<int> errs;
        char state_after;
    } cases[] = {
        {"0012B ", "0012B ", "12B   ", {19}, ' '},
        {"0012  ", "0012  ", "12    ", {19}, ' '},
        {"B12   ", "B12   ", "B12   ", {19}, ' '},
        {"0012  ", "0099  ", "      ", {}, 'N'},
        {"      ", "      ", "      ", {}, 'N'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.begin_suite);
        e = std::make_unique<qarn::Engine>();
        SetUp();
        e->err.count = 0;
        state = ' ';
        before('1', '1', "OTTAWA", "ON", "K2C1A1");
        e->parse.BEFORE.civic_number.set("120");
        std::string cand = civic("K2C1A1", "BASELINE", "RD", "2000120", "000120");
        cand.replace(97, 6, c.begin_suite);
        cand.replace(80, 6, c.end_suite);
        correct(cand, "YYYYYYYYN");
        EXPECT_EQ(e->parse.VALID.suite_number.view(), c.suite_after);
        EXPECT_EQ(errors(), c.errs);
        EXPECT_EQ(state, c.state_after);
    }

    // A street-served record's box range in the same bytes is no suite range.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    e->err.count = 0;
    state = ' ';
    before('1', '1', "OTTAWA", "ON", "K2C1A1");
    e->parse.BEFORE.civic_number.set("120");
    e->parse.BEFORE.suite_number.set("7");
    std::string served = civic("K2C1A1", "BASELINE", "RD", "2000120", "000120");
    served[0] = '2';
    served.replace(80, 5, "00005");
    served.replace(97, 5, "00005");
    correct(served, "YYYYYYYYN");
    EXPECT_EQ(e->parse.VALID.suite_number.view(), "7     ");
    EXPECT_EQ(errors(), std::vector<int>{});
    EXPECT_EQ(state, 'N');

    // A suffix range whose ends differ: refused, the error raised all the same.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    e->err.count = 0;
    state = ' ';
    before('1', '1', "OTTAWA", "ON", "K2C1A1");
    e->parse.BEFORE.civic_number.set("120");
    std::string cand = civic("K2C1A1", "BASELINE", "RD", "2000120B", "000120A");
    correct(cand, "YYYYYYYNY");
    EXPECT_EQ(state, 'N');
    EXPECT_EQ(errors(), std::vector<int>{9});
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYYYY");
    EXPECT_EQ(e->parse.VALID.civic_suffix, ' ');
}

TEST_F(VqchekCorrection, NumberInTheCandidatesStreetName) {
    // HIGHWAY 7A, parsed as civic number 7 with suffix A on the street HIGHWAY.
    before('1', '1', "OTTAWA", "ON", "K2C1A1");
    e->parse.BEFORE.civic_number.set("7");
    e->parse.BEFORE.civic_suffix = 'A';
    e->parse.BEFORE.suite_number.set("1234");
    e->parse.BEFORE.street_name.set("HIGHWAY");
    std::string cand = civic("K2C1A1", "HIGHWAY 7A", "", "2000120", "000120");
    correct(cand, "YYNYYYYYY");
    const qarn::ParsedAddress& v = e->parse.VALID;
    EXPECT_EQ(v.civic_number.view(), "1234  ");  // the suite number
    EXPECT_EQ(v.suite_number.view(), "");
    EXPECT_EQ(v.street_name.view(), pad("HIGHWAY 7A", 30));
    EXPECT_EQ(v.civic_suffix, 'A');
    EXPECT_EQ(e->parse.EXTRA_INFO.view(), " HIGHWAY 7A");
    EXPECT_EQ(errors(), std::vector<int>{10});
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYYYY");

    // Without a suite there is no other civic number: the parsed one stays.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    e->err.count = 0;
    before('1', '1', "OTTAWA", "ON", "K2C1A1");
    e->parse.BEFORE.civic_number.set("7");
    e->parse.BEFORE.civic_suffix = 'A';
    e->parse.BEFORE.street_name.set("HIGHWAY");
    correct(cand, "YYNYYYYYY");
    const qarn::ParsedAddress& w = e->parse.VALID;
    EXPECT_EQ(w.civic_number.view(), "7");
    EXPECT_EQ(w.street_name.view(), pad("HIGHWAY 7A", 30));
    EXPECT_EQ(w.civic_suffix, 'A');
    EXPECT_EQ(e->parse.EXTRA_INFO.view(), " HIGHWAY");
    EXPECT_EQ(errors(), std::vector<int>{10});
}

TEST_F(VqchekCorrection, ComponentPairs) {
    auto& t = e->tables.VQSTREET;
    t.field_a[0].lset("AV");
    t.code[0] = 'F';
    t.count = 1;
    before('1', '1', "OTAWA", "QC", "");
    e->parse.BEFORE.civic_number.set("120");
    e->parse.BEFORE.street_name.set("BASELINE");
    e->parse.BEFORE.street_type.set("AV");
    e->parse.BEFORE.street_direction.set("E");
    e->parse.DIR_CHUNK = 2;
    e->parse.Orig_language.set("EE");
    std::string cand = civic("K2C1A1", "BASELINE", "RD", "2000120", "000120");
    correct(cand, "NNYNNYYYY");
    const qarn::ParsedAddress& v = e->parse.VALID;
    // 1 filled in; 2 changed, with the province changed first; 4 changed; 5 a suffix.
    EXPECT_EQ(errors(), (std::vector<int>{51, 48, 46, 12, 8}));
    EXPECT_EQ(v.postal_code.view(), "K2C1A1");
    EXPECT_EQ(v.municipality.view(), pad("OTTAWA", 30));
    EXPECT_EQ(v.province_code.view(), "ON");
    EXPECT_EQ(v.street_type.view(), "RD    ");
    EXPECT_EQ(e->chek.Result_language, 'F');
    EXPECT_EQ(e->parse.Orig_language.view(), "FE");
    EXPECT_EQ(v.civic_suffix, 'E');
    EXPECT_EQ(v.street_direction.view(), "  ");
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYYYY");
}

TEST_F(VqchekCorrection, DirectionInTheLanguageOfTheKeptType) {
    struct Case {
        const char* type;       // typed
        const char* dir;        // typed
        const char* cand_type;  // the candidate's, with its direction
        const char* cand_dir;
        const char* pattern;
        std::vector<int> errs;
        const char* type_after;
        const char* dir_after;
    } cases[] = {
        // The kept type is the other language's: the direction follows it.
        {"BLVD", "", "BOUL", "O", "YYYYNYYYY", {15}, "BLVD  ", "W "},
        {"BLVD", "E", "BOUL", "O", "YYYYNYYYY", {14}, "BLVD  ", "W "},
        {"RUE", "", "ST", "NW", "YYYYNYYYY", {15}, "RUE   ", "NO"},
        // Beside the record's own type, or the type taken from it, the record's direction.
        {"BOUL", "", "BOUL", "O", "YYYYNYYYY", {15}, "BOUL  ", "O "},
        {"AVE", "", "BOUL", "O", "YYYNNYYYY", {12, 15}, "BOUL  ", "O "},
        {"", "", "BOUL", "O", "YYYNNYYYY", {13, 15}, "BOUL  ", "O "},
        // A direction the table does not hold, and a record without a type, stay as they are.
        {"BLVD", "", "BOUL", "X", "YYYYNYYYY", {15}, "BLVD  ", "X "},
        {"BLVD", "", "", "O", "YYYYNYYYY", {15}, "BLVD  ", "O "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.dir + " on " + c.cand_type + "/" + c.cand_dir);
        e = std::make_unique<qarn::Engine>();
        SetUp();
        e->err.count = 0;
        auto& d = e->tables.VQDIRECT;
        const char* rows[][2] = {{"W", "O"}, {"O", "W"}, {"NW", "NO"}, {"NO", "NW"}};
        for (int i = 0; i < 4; ++i) {
            d.field_a[i].lset(rows[i][0]);
            d.field_b[i].lset(rows[i][1]);
        }
        d.count = 4;
        before('1', '1', "OTTAWA", "ON", "K2C1A1");
        e->parse.BEFORE.civic_number.set("120");
        e->parse.BEFORE.street_name.set("BASELINE");
        e->parse.BEFORE.street_type.set(c.type);
        e->parse.BEFORE.street_direction.set(c.dir);
        e->parse.DIR_CHUNK = 3;
        std::string cand = civic("K2C1A1", "BASELINE", c.cand_type, "2000120", "000120");
        cand.replace(70, 2, pad(c.cand_dir, 2));
        correct(cand, c.pattern);
        EXPECT_EQ(errors(), c.errs);
        EXPECT_EQ(e->parse.VALID.street_type.view(), c.type_after);
        EXPECT_EQ(e->parse.VALID.street_direction.view(), c.dir_after);
        EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYYYY");
    }
}

TEST_F(VqchekCorrection, CrossReferenceKeysUseTheFullMunicipality) {
    // VALID's municipality as scoring may leave it: not blank-padded.
    auto short_muni = [](qarn::ParsedAddress& v) { v.municipality.set(v.municipality.view().substr(0, 6)); };
    // Municipality: OTAWA is no alternate name, though OTAWA SOUTH begins with it.
    before('1', '1', "OTAWA", "ON", "K2C1A1");
    e->parse.BEFORE.civic_number.set("120");
    e->parse.BEFORE.street_name.set("BASELINE");
    e->parse.BEFORE.street_type.set("RD");
    correct(civic("K2C1A1", "BASELINE", "RD", "2000120", "000120"), "YNYYYYYYY",
            +[](qarn::ParsedAddress& v) { v.municipality.set("OTAWA"); });
    EXPECT_EQ(errors(), std::vector<int>{46});
    EXPECT_EQ(e->parse.VALID.municipality.view(), pad("OTTAWA", 30));

    // Street: OLD MILL RD is in the cross-reference of OTTAWA.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    e->err.count = 0;
    before('1', '1', "OTTAWA", "ON", "K1A0A3");
    e->parse.BEFORE.civic_number.set("5");
    e->parse.BEFORE.street_name.set("OLD MILL");
    e->parse.BEFORE.street_type.set("RD");
    correct(civic("K1A0A3", "NEW MILL", "ST", "1000099", "000001"), "YYYNYYYYY", short_muni);
    EXPECT_EQ(errors(), std::vector<int>{84});
    EXPECT_EQ(e->parse.VALID.street_type.view(), "RD    ");
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYYYY");
}

TEST_F(VqchekCorrection, StationComponents) {
    struct Case {
        const char* type;
        const char* box_type_after;
    } cases[] = {{"SUCC", "CP    "}, {"STN", "PO Box"}, {"XYZ", "      "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        e = std::make_unique<qarn::Engine>();
        SetUp();
        e->err.count = 0;
        state = ' ';
        before('3', '2', "MONTREAL", "QC", "H3A0A1");
        e->parse.BEFORE.box_number.set("150");
        e->parse.BEFORE.installation_area.set("MONTREAL");
        // A box range 1-500: the box number is not taken.
        std::string cand = station("32QC", "H3A0A1", "MONTREAL", c.type, "", "00500");
        cand.replace(110, 5, "00001");
        correct(cand, "YYNYYNN");
        const qarn::ParsedAddress& v = e->parse.VALID;
        EXPECT_EQ(v.box_type.view(), c.box_type_after);
        EXPECT_EQ(v.installation_area.view(), "");  // the candidate's is the municipality
        EXPECT_EQ(v.box_number.view(), "150   ");
        EXPECT_EQ(errors(), (std::vector<int>{40, 31}));
        EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYN");
        EXPECT_EQ(state, ' ');
    }

    // A single box is taken, leading zeros dropped.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    e->err.count = 0;
    before('3', '2', "MONTREAL", "QC", "H3A0A1");
    e->parse.BEFORE.box_type.set("PO Box");
    std::string cand = station("32QC", "H3A0A1", "MONTREAL", "STN", "", "00042");
    cand.replace(110, 5, "00042");
    correct(cand, "YYYYYYN");
    EXPECT_EQ(e->parse.VALID.box_number.view(), "42    ");
    EXPECT_EQ(errors(), std::vector<int>{33});

    // A lettered single box is taken as written, leading zeros dropped.
    for (const char* b : {"A10  ", "0A10 "}) {
        SCOPED_TRACE(b);
        e = std::make_unique<qarn::Engine>();
        SetUp();
        e->err.count = 0;
        before('3', '2', "MONTREAL", "QC", "H3A0A1");
        e->parse.BEFORE.box_type.set("PO Box");
        e->parse.BEFORE.box_number.set("B10");
        std::string lettered = station("32QC", "H3A0A1", "MONTREAL", "STN", "", b);
        lettered.replace(110, 5, b);
        correct(lettered, "YYYYYYN");
        EXPECT_EQ(e->parse.VALID.box_number.view(), "A10   ");
        EXPECT_EQ(errors(), std::vector<int>{32});
    }
}

TEST_F(VqchekCorrection, StreetServedTypeCode) {
    // A civic best candidate makes the address civic.
    before('2', '1', "OTTAWA", "ON", "K2C1A1");
    e->parse.BEFORE.civic_number.set("120");
    e->parse.BEFORE.service_type.set("RR");
    e->parse.BEFORE.route_number.set("3");
    correct(civic("K2C1A1", "BASELINE", "RD", "2000120", "000120"), "YYYYYYYYY");
    EXPECT_EQ(e->parse.VALID.record_type, '1');
    EXPECT_EQ(e->parse.VALID.service_type.view(), " ");
    EXPECT_EQ(e->parse.VALID.route_number.view(), " ");
    EXPECT_EQ(errors(), std::vector<int>{22});

    // No civic number at a rural code against a served candidate: not valid at once.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    e->err.count = 0;
    state = ' ';
    before('2', '1', "OTTAWA", "ON", "K0C1A1");
    std::string served = civic("K0C1A1", "BASELINE", "RD", "1000099", "000001");
    served[0] = '2';
    EXPECT_EQ(correct(served, "YYYYYYYYYNN"), qarn::search::End::return_now);
    EXPECT_EQ(state, 'N');
    EXPECT_EQ(e->chek.BEST_PATTERN.view(), "YYYYYYYYYNN");

    // An undetermined type is never corrected.
    e = std::make_unique<qarn::Engine>();
    SetUp();
    before(' ', '1', "OTTAWA", "ON", "K2C1A1");
    EXPECT_EQ(correct(served, "NNN"), qarn::search::End::return_now);
    EXPECT_EQ(state, 'N');
}

}  // namespace
