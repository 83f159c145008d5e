// The tidy pass of the result texts through a byte table: blank runs left
// as their first blank, none before the first character, ASCII case mapped.
#pragma once

#include <cstddef>

namespace qarn::tidy_bytes {

enum class Case { keep, upper, lower };

// Each byte's mapped form, 0 for the blanks and for NUL (told apart where
// a 0 is read): one load tells a word's character from its end.
template <Case C>
struct Table {
    unsigned char t[256] = {};
    constexpr Table() {
        for (int c = 1; c < 256; ++c) {
            int m = c;
            if (C == Case::upper && c >= 'a' && c <= 'z') m = c - ('a' - 'A');
            if (C == Case::lower && c >= 'A' && c <= 'Z') m = c + ('a' - 'A');
            t[c] = static_cast<unsigned char>(m);
        }
        t[static_cast<unsigned char>(' ')] = 0;
        t[static_cast<unsigned char>('\t')] = 0;
    }
};
template <Case C>
inline constexpr Table<C> table{};

// Appends s[0, n) tidied to o from k on and returns the new length. run holds
// the first blank of a run not yet written (0 outside one) and carries it from
// one call to the next. o must hold k + n bytes.
template <Case C>
inline std::size_t append(char* o, std::size_t k, const char* s, std::size_t n, char& run) {
    const unsigned char* map = table<C>.t;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const auto* const end = p + n;
    while (p < end) {
        const unsigned char c = *p++;
        if (map[c] == 0 && c != 0) {  // a blank
            if (!run) run = static_cast<char>(c);
            continue;
        }
        if (run) {
            if (k) o[k++] = run;
            run = 0;
        }
        o[k++] = static_cast<char>(map[c]);
        // The rest of the word.
        unsigned char t;
        while (p < end && (t = map[*p]) != 0) {
            o[k++] = static_cast<char>(t);
            ++p;
        }
    }
    return k;
}

}  // namespace qarn::tidy_bytes
