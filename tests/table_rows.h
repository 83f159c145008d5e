// Rows of the engine's reference tables, set by hand for a test.
#pragma once

#include <string_view>

#include "qarn/tables.h"

namespace table_rows {

// Blanks every row of a table the way start-up does and empties it.
template <int N>
void blank_table(qarn::RefTable<N>& t) {
    for (int i = 0; i < N; ++i) {
        t.text[i].lset("");
        t.code[i] = ' ';
        t.field_a[i].lset("");
        t.field_b[i].lset("");
    }
    t.count = 0;
}

// Adds a row after the last one.
template <int N>
void add_row(qarn::RefTable<N>& t, std::string_view text, char code, std::string_view a,
             std::string_view b = "") {
    t.text[t.count].lset(text);
    t.code[t.count] = code;
    t.field_a[t.count].lset(a);
    t.field_b[t.count].lset(b);
    ++t.count;
}

}  // namespace table_rows
