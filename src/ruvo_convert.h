// Converters from the engine's fixed-width fields to the caller's texts.
// copy_qar and copy_stnum are inline so that calls with a constant width
// copy in fixed-size moves.
#pragma once

#include <cstddef>
#include <cstring>

namespace ruvo {

// The ISO 8859-1 capital (capital not 0) or small letter of an accent key, or
// c itself when c is no key. c is a byte value; -128..-1 count as 128..255.
int map_diacritic(int c, int capital);

// Bytes that are surely no accent key: NUL, the blank, letters and the
// characters between and after them up to 0x7f (checked where the keys are).
constexpr bool surely_no_accent_key(unsigned char u) { return u == 0 || u == ' ' || (u > 0x40 && u < 0x80); }

// Copies exactly n bytes of src (NULs included) to dst and ends the text
// there, with its trailing blanks cut. With convert, accent keys become
// letters: all capitals with upper, else a capital only after a blank.
// dst must hold n + 1 bytes; n <= 0 gives an empty text.
inline void copy_qar(char* dst, const char* src, int n, int upper, int convert) {
    if (n <= 0) {
        dst[0] = '\0';
        return;
    }
    if (!convert) {
        std::memcpy(dst, src, static_cast<std::size_t>(n));
    } else {
        for (int i = 0; i < n; ++i) {
            const auto u = static_cast<unsigned char>(src[i]);
            if (surely_no_accent_key(u)) {
                dst[i] = src[i];
                continue;
            }
            int capital = upper || (i > 0 && dst[i - 1] == ' ');
            dst[i] = static_cast<char>(map_diacritic(u, capital));
        }
    }
    int end = n;
    while (end > 0 && dst[end - 1] == ' ') --end;
    dst[end] = '\0';
}

// A postal code of the form A9A9A9 (first six of n >= 6 bytes) as "A9A 9A9";
// anything else as copy_qar without conversion. dst must hold 8 bytes, and
// n + 1 when n exceeds 7.
void copy_cpc(char* dst, const char* src, int n, int upper);

// The NUL-terminated number src without its leading zeros, at most n
// characters, NUL-filled to n bytes (a text of n characters is not
// terminated). dst must hold n bytes.
inline void copy_stnum(char* dst, const char* src, int n) {
    while (*src == '0') ++src;
    int i = 0;
    for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
    for (; i < n; ++i) dst[i] = '\0';
}

}  // namespace ruvo
