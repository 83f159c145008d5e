// Scoring ends on street cross-references that rename in a circle or along an
// endless chain: the street name is then scored as not matched.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "qarn/engine.h"
#include "qarn/fncomp.h"
#include "qarn/isam.h"
#include "qarn/vqchek.h"
#include "qarn/vmbasic.h"
#include "qarn/vqinit.h"
#include "store_fixture.h"

namespace {

using fixture::record;
using sv = std::string_view;

// Aborts the process when the guarded scope outlives its time, so a hang fails.
class Watchdog {
public:
    // The thread waits from construction on, and the destructor releases it.
    explicit Watchdog(int seconds)
        : t_([this, seconds] {
              std::unique_lock<std::mutex> l(m_);
              // The predicate covers spurious wakeups and a scope that ends before the wait
              // begins. The wait fails only if done_ is still false when the time is up.
              if (!cv_.wait_for(l, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fputs("watchdog: scoring did not end\n", stderr);
                  // A thread stuck in a loop cannot be made to return, so ending the process is
                  // the only way to report it.
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            // Set under the mutex so the waiting thread cannot miss the change between its test
            // and its sleep.
            std::lock_guard<std::mutex> l(m_);
            done_ = true;
        }
        cv_.notify_one();
        // Destroying a joinable thread would terminate the program, and the thread still uses the
        // other members until it ends.
        t_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    // Declared last so that the mutex, condition variable and flag exist before the thread starts
    // using them.
    std::thread t_;
};

// The range runs from 100 to 198, which includes the civic number 120 that score() uses.
std::string civic(sv street, sv code) {
    return record(160, {{0, "11ON"}, {4, "OTTAWA"}, {34, street}, {64, "ST"}, {72, "3"},
                        {73, "000198"}, {90, "000100"}, {115, "OTTAWA"}, {145, code},
                        {156, "NNNN"}});
}
// Renames the street at offset 33 to the one at offset 71, within the same municipality and street
// type.
std::string street_xref(sv old_name, sv new_name) {
    return record(139, {{0, "SON"}, {3, "OTTAWA"}, {33, old_name}, {63, "ST"}, {71, new_name},
                        {101, "ST"}, {109, "OTTAWA"}});
}

// Names that resemble the candidate MAPLEWOOD, none of them a street of Ottawa.
const std::vector<std::string> kStreetXref = [] {
    // The loop below stops before 'Z' and adds 25 links, the last from MAPLEWOODY to MAPLEWOODZ,
    // which has no record of its own.
    std::vector<std::string> x = {
        street_xref("MAPLEWOD", "MAPELWOOD"),  // a circle of two
        street_xref("MAPELWOOD", "MAPLEWOD"),
        street_xref("MAPLWOOD", "MAPLEWOOD"),  // a sane chain ending at the candidate
    };
    // An endless chain MAPLEWOODA -> MAPLEWOODB -> ... that never reaches a street.
    for (char c = 'A'; c < 'Z'; ++c)
        x.push_back(street_xref(std::string("MAPLEWOOD") + c, std::string("MAPLEWOOD") + char(c + 1)));
    return x;
}();

struct Data : fixture::BuiltDir {
    Data()
        : BuiltDir({.postal = civic("MAPLEWOOD", "K1A0M5") + "\n",
                    .street_xref = fixture::lines(kStreetXref)}) {}
};

class Loop : public ::testing::Test {
protected:
    // The store is built once for the suite and only its path is used by the tests; each test has
    // its own engine.
    static Data* data;
    static void SetUpTestSuite() { data = new Data; }
    static void TearDownTestSuite() { delete data; }
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    qarn::ParsedAddress& V = e->parse.VALID;
    qarn::CheckerState& c = e->chek;
    qarn::Field<30> muni_key{};
    qarn::check_param param{};

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running on a store that was not built.
        ASSERT_EQ(data->error, "");
        // The data path must be set before VQINIT runs.
        qarn::VQENV(*e, 0, data->out.path + "/");
        qarn::StartMessage msg{};
        ASSERT_EQ(qarn::VQINIT(*e, msg, 0), 1) << msg.view();
        c.ALTMUNI_SPELL = 'Y';
        c.BEST_PATTERN.set("            ");
        param.language_choice = 'C';
        e->parse.EXTRA_INFO.set("");
        // Loads the same record as the store holds, making MAPLEWOOD the candidate to score.
        ASSERT_EQ(qarn::Load_Memory(*e, qarn::KIND_POSTAL, civic("MAPLEWOOD", "K1A0M5")), 0);
    }
    // Everything but the street name agrees with the candidate, so any lost position comes from
    // the name.
    void score(sv name) {
        V.record_type = '1';
        V.address_type = '1';
        V.province_code.set("ON");
        V.municipality.lset("OTTAWA");
        V.postal_code.lset("K1A0M5");
        V.civic_number.lset("120");
        V.civic_suffix = ' ';
        V.street_name.lset(name);
        V.street_type.lset("ST");
        V.street_direction.lset("");
        V.suite_number.lset("");
        V.suite_designator.lset("");
        muni_key.lset("OTTAWA");
        c.NO_OF_MATCHES = 0;
        c.THIS_PATTERN.set("");
        // Must precede the call and live until it returns; its destructor stops the clock.
        Watchdog guard(5);
        qarn::Chek_mat(*e, 120, muni_key, param);
    }
    std::string street() const { return std::string(qarn::Edit(V.street_name.view(), 128).view()); }
};
Data* Loop::data = nullptr;

// Precondition of the other tests: each name has to pass as similar to the candidate.
TEST_F(Loop, NamesResembleTheCandidate) {
    for (sv n : {"MAPLEWOD", "MAPELWOOD", "MAPLWOOD", "MAPLEWOODA", "MAPLEWOODZ"})
        EXPECT_EQ(qarn::COMPARE(n, "MAPLEWOOD"), 'Y') << n;
}

TEST_F(Loop, SaneChainEndsAtTheCandidate) {
    score("MAPLWOOD");
    EXPECT_EQ(street(), "MAPLEWOOD");
    EXPECT_EQ(std::string(c.THIS_PATTERN.view()), "YYYYYYYYY");
}

TEST_F(Loop, RenamingInACircleScoresTheStreetAsNotMatched) {
    score("MAPLEWOD");
    // Only the third position, the street name, is lost; the other eight still count.
    EXPECT_EQ(std::string(c.THIS_PATTERN.view()), "YYNYYYYYY");
    EXPECT_NEAR(c.NO_OF_MATCHES, 8.0, 1e-9);
}

TEST_F(Loop, EndlessChainScoresTheStreetAsNotMatched) {
    score("MAPLEWOODA");
    EXPECT_EQ(std::string(c.THIS_PATTERN.view()), "YYNYYYYYY");
    EXPECT_NEAR(c.NO_OF_MATCHES, 8.0, 1e-9);
    // Reaching MAPLEWOODZ would mean all 25 links had been followed.
    EXPECT_NE(street(), "MAPLEWOODZ");  // the chain is cut before its end
}

}  // namespace
