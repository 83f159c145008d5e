// Fuzzy name comparison and mixed-case output of names.
#pragma once

#include <cstddef>
#include <string_view>

#include "qarn/field.h"

namespace qarn {

using CaseText = Text<155>;

// 'Y' when the given name (from the input) and the reference name (from the
// data) name the same thing, else 'N'. Not symmetric: the roles matter. Both
// names are tidied (Edit 152) and cut to 151 characters before comparing.
char COMPARE(std::string_view given, std::string_view reference);

// When word (lower case) is a vowel-less abbreviation, appends it in capitals
// to out and sets *flag to 1; otherwise changes nothing.
void CHECK_WORD(std::string_view word, int* flag, CaseText& out);

// Returns the mixed-case form of the NUL-terminated text held in text[0..cap)
// ("Rue St-Jean", "PO Box 123", "123 1st Ave NW"). The text itself is replaced
// by its tidied lower-case form, never longer than before, unless it holds no
// non-blank character; then it stays and the result is a single blank.
CaseText SHIFT_CASE(char* text, std::size_t cap);
// The same form written into out and returned as a view of it.
std::string_view SHIFT_CASE(char* text, std::size_t cap, CaseText& out);
template <std::size_t W>
CaseText SHIFT_CASE(Field<W>& text) {
    return SHIFT_CASE(text.b, W + 1);
}
template <std::size_t W>
std::string_view SHIFT_CASE(Field<W>& text, CaseText& out) {
    return SHIFT_CASE(text.b, W + 1, out);
}
template <std::size_t N>
CaseText SHIFT_CASE(char (&text)[N]) {
    return SHIFT_CASE(text, N);
}

}  // namespace qarn
