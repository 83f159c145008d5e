// Small helpers shared by the parser tests: an engine with hand-filled
// reference tables and readers for the word array and the error list.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qarn/engine.h"
#include "table_rows.h"

namespace parse_test {

using table_rows::add_row;
using table_rows::blank_table;

// Derived fixtures choose which tables to fill; a table left alone stays blank, so its step finds
// nothing to match.
class ParserTest : public ::testing::Test {
protected:
    // Held by pointer so that a test looping over cases can swap in a new engine for each one.
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();

    // This and B() look through e at each call. A reference kept from before e is replaced would
    // dangle, so fetch it again afterwards.
    qarn::ParserState& p() { return e->parse; }
    qarn::ParsedAddress& B() { return e->parse.BEFORE; }

    // Runs the parse driver on the address lines text (without the end mark).
    void parse(std::string_view text, std::string_view province = "ON") {
        // The driver expects the end mark in the text and counted in the length: "100 MAIN ST" has
        // 11 characters and ADDR_LEN becomes 13.
        std::string t(text);
        t += " ^";
        p().ADDR_LINES_123.set(t);
        p().ADDR_LEN = static_cast<int>(t.size());
        qarn::parse_st(*e, province);
    }
    // Cuts text (without the end mark) into the word array as the driver does.
    void tokenize(std::string_view text) {
        // Stands in for the driver's opening steps, so a recogniser can be run alone. The split
        // has to come before remove_empties, which works on the words it produced. Chunk marks
        // start at Y, and a recogniser turns them to N for words it moves to the extra text.
        std::string t(text);
        t += " ^";
        qarn::split_up(*e, t);
        qarn::remove_empties(*e);
        for (auto& c : p().EXTRA_CHUNK) c.set("Y");
    }
    std::vector<std::string> words() {
        std::vector<std::string> v;
        // Words are counted from 1, so slot 0 is skipped here and in the two readers below.
        for (int i = 1; i <= p().word_count; ++i) v.emplace_back(p().Street.word_slot[i].view());
        return v;
    }
    // One character per word: the first character of its used flag, '-' when empty.
    std::string used() {
        std::string s;
        for (int i = 1; i <= p().word_count; ++i) {
            auto f = p().Street.word_used[i].view();
            // The test for empty comes first because reading f[0] of an empty view is undefined.
            s += f.empty() ? '-' : f[0];
        }
        return s;
    }
    std::string chunks() {
        std::string s;
        for (int i = 1; i <= p().word_count; ++i) s += p().EXTRA_CHUNK[i].view();
        return s;
    }
    std::vector<int> errs() {
        // Copies the first count entries in the order they were raised, so count must be valid
        // before this is called; the looping tests set it to 0 on each new engine.
        return {e->err.PARAM_ERR, e->err.PARAM_ERR + e->err.count};
    }
    // The per-check start values of the fields the parser writes.
    void blank_before() {
        // The tests compare untouched fields with exactly these values, so changing one here
        // changes the expected blanks in the case tables.
        auto& b = B();
        b.record_type = b.address_type = b.civic_suffix = b.civic_parity = ' ';
        for (auto* f : {&b.suite_designator, &b.civic_number, &b.street_type, &b.box_number,
                        &b.box_type, &b.installation_type, &b.general_delivery})
            f->set(" ");
        b.suite_number.set("");
        b.street_name.set(" ");
        b.street_direction.set(" ");
        b.installation_area.set(" ");
        b.installation_qualifier.set(" ");
        b.service_type.set(" ");
        b.municipality.set(" ");
        b.province_code.set(" ");
        b.name_line.set(" ");
        // lset pads to the field width, so an unset route number reads as six blanks, whereas
        // set(" ") above leaves a view of one blank.
        b.route_number.lset("");
        b.postal_code.lset("");
        // N means that no general delivery was flagged; the delivery tests expect G or P in its
        // place.
        p().GD_FLAG.set("N");
        p().Orig_language.set("");
        p().EXTRA_INFO.set("");
        p().EXTRA_SEQUENCE.set("");
    }

    // Runs before each test on the first engine, and must be called again whenever e is replaced.
    // Blanking comes before the fill helpers, since it would wipe their rows.
    void SetUp() override {
        auto& T = e->tables;
        blank_table(T.VQDIRECT);
        blank_table(T.VQINSTALL);
        blank_table(T.VQDELIVERY);
        blank_table(T.VQSUITE);
        blank_table(T.VQSTREET);
        blank_before();
    }

    // N, S and E each belong to an English and a French row, while west differs: W for WEST and O
    // for OUEST. There is no row for SO, so "SUD OUEST" can reach that value only by joining S and
    // O.
    void fill_direct() {
        auto& t = e->tables.VQDIRECT;
        add_row(t, "NORTH", 'E', "N");
        add_row(t, "SOUTH", 'E', "S");
        add_row(t, "EAST", 'E', "E");
        add_row(t, "WEST", 'E', "W");
        add_row(t, "NORD", 'F', "N");
        add_row(t, "SUD", 'F', "S");
        add_row(t, "EST", 'F', "E");
        add_row(t, "OUEST", 'F', "O");
        add_row(t, "NORTHEAST", 'E', "NE");
        add_row(t, "NORTHWEST", 'E', "NW");
    }
    // Row positions are part of the data, as the numbers at the side show. Inserting a row in the
    // middle shifts all later ones, so put new rows at the end.
    void fill_install() {
        auto& t = e->tables.VQINSTALL;
        add_row(t, "BOX", 'E', "PO");          // 0
        add_row(t, "PO", 'E', "PO");           // 1
        add_row(t, "CP", 'F', "CP");           // 2
        add_row(t, "STN", 'E', "STN");         // 3
        add_row(t, "STATION", 'E', "STN");     // 4
        add_row(t, "RPO", 'E', "RPO");         // 5
        add_row(t, "LETTER", 'E', "LCD");      // 6
        add_row(t, "RETAIL", 'E', "RPO");      // 7
        add_row(t, "FILLER8", 'E', "F");     // 8
        // Adds rows 9 to 13, which together with FILLER8 keep SUCC at position 14.
        for (int i = 9; i < 14; ++i) add_row(t, std::string("FILLER").append(std::to_string(i)), 'E', "F");
        add_row(t, "SUCC", 'F', "STN");        // 14
    }
    // Rows with the same abbreviation stand together, for example 11 to 15 for RR and 19 to 20 for
    // MR. Keep the order and the mixed case of "PO Box", which the tests expect letter for letter.
    void fill_delivery() {
        auto& t = e->tables.VQDELIVERY;
        add_row(t, "BOX", 'E', "PO Box");      // 0
        add_row(t, "CASE", 'F', "CP");         // 1
        add_row(t, "POSTALE", 'F', "CP");      // 2
        add_row(t, "CP", 'F', "CP");           // 3
        add_row(t, "GD", 'B', "GD");           // 4
        add_row(t, "GENERAL", 'E', "GD");      // 5
        add_row(t, "DELIVERY", 'E', "GD");     // 6
        add_row(t, "GEN", 'E', "GD");          // 7
        add_row(t, "PR", 'F', "PR");           // 8
        add_row(t, "POSTE", 'F', "PR");        // 9
        add_row(t, "RESTANTE", 'F', "PR");     // 10
        add_row(t, "RR", 'E', "RR");           // 11
        add_row(t, "ROUTE", 'E', "RR");        // 12
        add_row(t, "RTE", 'E', "RR");          // 13
        add_row(t, "RURAL", 'E', "RR");        // 14
        add_row(t, "RURALE", 'F', "RR");       // 15
        add_row(t, "SS", 'E', "SS");           // 16
        add_row(t, "SUBURBAN", 'E', "SS");     // 17
        add_row(t, "SERVICE", 'F', "SS");      // 18
        add_row(t, "MR", 'E', "MR");           // 19
        add_row(t, "MOBILE", 'E', "MR");       // 20
    }
};

}  // namespace parse_test
