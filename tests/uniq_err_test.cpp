/*
 * Feeds codes to Unique_err on a new Engine per test or table row and compares what the error list
 * holds afterwards: the entries in PARAM_ERR, their number in count and the zeros behind them. The
 * table covers pairing, replacement, removal and order through calls alone. The later tests write
 * PARAM_ERR and count directly to set up neighbouring partners, a full list, a count out of range
 * and a list its caller has cleared.
 */
#include "qarn/uniq_err.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qarn/engine.h"

using qarn::Engine;
using qarn::Unique_err;

namespace {

struct Case {
    const char* what;
    std::vector<int> codes;  // applied in order to the empty list
    std::vector<int> want;
};

// count must lie between 0 and the capacity, since it is the end of a pointer range; the test with
// a negative count therefore compares count alone.
std::vector<int> listed(const Engine& e, int count) {
    return {e.err.PARAM_ERR, e.err.PARAM_ERR + count};
}

}  // namespace

TEST(UniqueErr, PartnerRulesAndOrder) {
    const Case cases[] = {
        {"first entry", {10}, {10}},
        {"filled replaces changed", {10, 11}, {11}},
        {"changed replaces filled", {11, 10}, {10}},
        {"1 replaces the list", {12, 14, 1}, {1}},
        {"after 1 appends go on", {12, 14, 1, 20}, {1, 20}},
        {"99 replaces the list", {12, 14, 99}, {99}},
        {"94 blocks 50", {12, 94, 50}, {12, 94}},
        {"94 blocks 51", {94, 51}, {94}},
        {"94 replaces 50", {50, 12, 94}, {12, 94}},
        {"94 replaces 51", {50, 12, 51, 13, 94}, {13, 94}},
        {"25 after 24, 31", {24, 31, 25}, {31, 25}},
        {"25 after 31, 24", {31, 24, 25}, {24, 25}},
        {"31 does not replace 25", {25, 31}, {25, 31}},
        {"31 replaces 30", {30, 12, 31}, {12, 31}},
        {"24 replaces 25", {25, 24}, {24}},
        {"duplicate above 53", {84, 84}, {84}},
        {"53 pairs with 52", {52, 53}, {53}},
        {"54 pairs with nothing", {55, 54}, {55, 54}},
        {"duplicate moves to the end", {10, 12, 10}, {12, 10}},
        {"neighbouring partners: second kept", {10, 11, 20}, {11, 20}},
        {"remove 46", {10, 46, 12, -46}, {10, 12}},
        {"remove the last of equal entries", {81, 10, -81}, {10}},
        {"remove absent", {10, 12, -46}, {10, 12}},
        {"-1 empties", {10, 12, -1}, {}},
        {"append after -1", {10, 12, -1, 40}, {40}},
        {"zero ignored", {10, 0}, {10}},
    };
    for (const auto& c : cases) {
        auto e = std::make_unique<Engine>();
        // A dropped entry closes the gap and the new code goes to the end: 30, 12 and then 31 give
        // 12, 31. A negative code removes its positive counterpart and appends nothing.
        for (int code : c.codes) Unique_err(*e, code);
        EXPECT_EQ(listed(*e, e->err.count), c.want) << c.what;
        // A removal must also clear the slot it vacates, or an old code would remain readable
        // behind count.
        for (int i = e->err.count; i < qarn::ErrorList::capacity; ++i)
            EXPECT_EQ(e->err.PARAM_ERR[i], 0) << c.what << ": stale slot " << i;
    }
}

TEST(UniqueErr, NeighbouringPartnersWhereSkipMatters) {
    // The slot that receives the next entry is not examined: of 10, 11 both
    // partners of 10, appending 10 drops only the first.
    auto e = std::make_unique<Engine>();
    // Set by hand because appending 10 and then 11 would leave 11 alone.
    e->err.count = 2;
    e->err.PARAM_ERR[0] = 10;
    e->err.PARAM_ERR[1] = 11;
    Unique_err(*e, 10);
    EXPECT_EQ(listed(*e, e->err.count), (std::vector<int>{11, 10}));
}

TEST(UniqueErr, FullListRefusesWithoutOverflow) {
    auto e = std::make_unique<Engine>();
    // The 40 codes 54 to 93 exceed the capacity; slot 32, the last, keeps 86 and the codes from 87
    // on are refused.
    for (int code = 54; code < 54 + 40; ++code) Unique_err(*e, code);
    ASSERT_EQ(e->err.count, qarn::ErrorList::capacity);
    EXPECT_EQ(e->err.PARAM_ERR[32], 54 + 32);
    // A partner number still takes its partner's place when the list is full.
    e->err.PARAM_ERR[5] = 10;
    // Dropping the 10 in slot 5 moves 60 down from slot 6 and frees slot 32 for 11.
    Unique_err(*e, 11);
    EXPECT_EQ(e->err.count, qarn::ErrorList::capacity);
    EXPECT_EQ(e->err.PARAM_ERR[32], 11);
    EXPECT_EQ(e->err.PARAM_ERR[5], 60);
    // 1 still replaces a full list and clears every slot behind it.
    Unique_err(*e, 1);
    EXPECT_EQ(e->err.count, 1);
    EXPECT_EQ(e->err.PARAM_ERR[0], 1);
    for (int i = 1; i < qarn::ErrorList::capacity; ++i) EXPECT_EQ(e->err.PARAM_ERR[i], 0);
}

TEST(UniqueErr, CountOutOfRangeIsClamped) {
    auto e = std::make_unique<Engine>();
    e->err.PARAM_ERR[0] = 12;
    e->err.count = 500;
    Unique_err(*e, 84);
    EXPECT_EQ(e->err.count, qarn::ErrorList::capacity);
    e->err.count = -3;
    // A removal leaves the negative count as it is, while the append above brought 500 down to the
    // capacity.
    Unique_err(*e, -12);
    EXPECT_EQ(e->err.count, -3);  // nothing listed within a negative count
}

TEST(UniqueErr, EmptySlotZeroMeansEmptyList) {
    // Callers clear the list by zeroing its first slots and resetting count.
    auto e = std::make_unique<Engine>();
    Unique_err(*e, 12);
    Unique_err(*e, 14);
    e->err.PARAM_ERR[0] = e->err.PARAM_ERR[1] = 0;
    e->err.count = 0;
    Unique_err(*e, 50);
    EXPECT_EQ(listed(*e, e->err.count), std::vector<int>{50});
}
