// Language switch of a settled address: street type and direction of civic
// addresses, installation type and box word of station addresses.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "qarn/engine.h"

namespace {

using sv = std::string_view;

// Runs Trans_late on addresses set field by field and compares the resulting words, blanks
// included, and the error numbers it logs. Civic cases depend on the direction table filled in
// SetUp and on the street type passed in; station cases depend on the installation type of the
// postal record and on BEFORE, the address as it was written. One engine serves all cases of a
// test, so each case resets the error list and sets the fields it needs before the call.
class TransLateTest : public ::testing::Test {
protected:
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();

    void SetUp() override {
        auto& d = e->tables.VQDIRECT;
        // Every row is blanked, not just those filled below, so no row holds unset text.
        for (int i = 0; i < d.rows; ++i) {
            d.text[i].lset("");
            d.code[i] = ' ';
            d.field_a[i].lset("");
            d.field_b[i].lset("");
        }
        d.count = 0;
        // W/O and O/W are both rows, so using the table twice would turn W into O and back into W.
        // The BLVD and BOUL cases expect exactly one switch.
        for (auto [a, b] : {std::pair<sv, sv>{"N", "N"}, {"SW", "SO"}, {"NW", "NO"}, {"E", "E"},
                                  {"W", "O"}, {"O", "W"}}) {
            d.field_a[d.count].lset(a);
            d.field_b[d.count].lset(b);
            ++d.count;
        }
    }
    // Copies only the first count entries; whatever lies behind them in PARAM_ERR is ignored, and
    // a count of 0 gives an empty list.
    std::vector<int> errs() const { return {e->err.PARAM_ERR, e->err.PARAM_ERR + e->err.count}; }
};

TEST_F(TransLateTest, CivicStreetTypeAndDirection) {
    // The expected words are as wide as their fields: "RUE" given as the other-language type comes
    // back as "RUE   ". A blank trans leaves the street type alone.
    struct Case {
        sv type, dir, trans;
        sv type_after, dir_after;
    };
    for (const Case& c : {
             Case{"ST    ", "SW", "RUE", "RUE   ", "SO"},
             Case{"ST    ", "sw", "RUE", "RUE   ", "SO"},  // direction compared in capitals
             Case{"      ", "NW", "RUE", "      ", "NO"},  // no street type: only the direction
             Case{"ST    ", "  ", "RUE", "RUE   ", "  "},
             Case{"ST    ", "XY", "RUE", "RUE   ", "XY"},  // a direction of no row stays
             Case{"ST    ", "N ", "   ", "ST    ", "N "},  // no other-language type given
             Case{"BLVD  ", "W ", "BOUL", "BOUL  ", "O "},  // both words switched together
             Case{"BOUL  ", "O ", "BLVD", "BLVD  ", "W "},
         }) {
        SCOPED_TRACE(c.type_after);
        e->err.count = 0;
        e->err.PARAM_ERR[0] = 0;
        qarn::ParsedAddress& v = e->parse.VALID;
        v.record_type = '1';
        v.address_type = '1';
        v.street_type.set(c.type);
        v.street_direction.set(c.dir);
        qarn::Trans_late(*e, v, e->parse.BEFORE, c.trans, e->isam.VQPOST3);
        EXPECT_EQ(v.street_type.view(), c.type_after);
        EXPECT_EQ(v.street_direction.view(), c.dir_after);
        // Switching a civic address logs nothing, unlike the station cases below, where a changed
        // type can log 83.
        EXPECT_EQ(e->err.count, 0);
    }
}

TEST_F(TransLateTest, StationInstallationTypeAndBoxWord) {
    // The width of type_after tells where the word came from: the record's text has five
    // characters, so "STN  " was taken from the record, while "STN   " with six is the untouched
    // input. In the same way "PO Box" in mixed case is newly written and "PO BOX" is the input
    // left as it was.
    struct Case {
        sv label;
        sv type, box, before_type, before_box, record_type;
        sv type_after, box_after;
        std::vector<int> errs;
    };
    for (const Case& c : {
             Case{"SUCC written, STN record, CP", "SUCC  ", "CP    ", "SUCC  ", "CP    ", "STN  ",
                  "STN  ", "PO Box", {83}},
             Case{"STN written, SUCC record, PO BOX", "STN   ", "PO BOX", "STN   ", "PO BOX",
                  "SUCC ", "SUCC ", "CP", {83}},
             Case{"same type: nothing changes", "STN   ", "CP    ", "STN   ", "CP    ", "STN  ",
                  "STN   ", "CP    ", {}},
             Case{"no box word: only the type", "SUCC  ", "      ", "SUCC  ", "      ", "STN  ",
                  "STN  ", "      ", {83}},
             Case{"no installation type", "      ", "CP    ", "      ", "CP    ", "STN  ",
                  "      ", "CP    ", {}},
             Case{"input already the record's type", "SUCC  ", "PO BOX", "STN   ", "PO BOX",
                  "STN  ", "STN  ", "PO Box", {}},
             Case{"other type: box word stays", "STN   ", "PO BOX", "STN   ", "PO BOX", "RPO  ",
                  "RPO  ", "PO BOX", {83}},
             Case{"SUCC record, box CP already", "STN   ", "CP    ", "STN   ", "CP    ", "SUCC ",
                  "SUCC ", "CP    ", {83}},
         }) {
        SCOPED_TRACE(c.label);
        e->err.count = 0;
        e->err.PARAM_ERR[0] = 0;
        qarn::ParsedAddress& v = e->parse.VALID;
        qarn::ParsedAddress& b = e->parse.BEFORE;
        v.record_type = '3';
        v.address_type = '2';
        v.installation_type.set(c.type);
        v.box_type.set(c.box);
        // BEFORE decides whether the change is logged. In the case "input already the record's
        // type" VALID goes from SUCC to STN, but BEFORE already says STN, so the word is switched
        // and 83 is not logged.
        b.installation_type.set(c.before_type);
        b.box_type.set(c.before_box);
        e->isam.VQPOST3.installation_type.set(c.record_type);
        qarn::Trans_late(*e, v, b, "RUE", e->isam.VQPOST3);
        EXPECT_EQ(v.installation_type.view(), c.type_after);
        EXPECT_EQ(v.box_type.view(), c.box_after);
        // The whole list is compared, so an additional number fails the case just as a missing one
        // does.
        EXPECT_EQ(errs(), c.errs);
    }
}

}  // namespace
