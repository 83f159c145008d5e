// Converters from the engine's fixed-width fields to the caller's texts.
// copy_qar and copy_stnum are inline so that calls with a constant width
// copy in fixed-size moves. The drivers call the typed forms at the end,
// which take the widths from the field and the caller's array, so that a
// width that does not fit either fails to compile.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "qarn/field.h"
#include "qarn/vmbasic.h"
#include "ruvo_lex.h"

namespace ruvo {

// The ISO 8859-1 capital (capital not 0) or small letter of an accent key, or
// c itself when c is no key. c is a byte value; -128..-1 count as 128..255.
int map_diacritic(int c, int capital);

// Converts the accent keys among s[0, n) in place, as copy_qar does.
void convert_accent_keys(char* s, int n, int upper);

// Copies exactly n bytes of src (NULs included) to dst and ends the text
// there, with its trailing blanks cut. With convert, accent keys become
// letters: all capitals with upper, else a capital only after a blank.
// dst must hold n + 1 bytes; n <= 0 gives an empty text.
inline void copy_qar(char* dst, const char* src, int n, int upper, int convert) {
    if (n <= 0) {
        dst[0] = '\0';
        return;
    }
    std::memcpy(dst, src, static_cast<std::size_t>(n));
    // A text that ends before its last byte has no trailing blanks to cut;
    // most copies take the field's NUL as that byte.
    if (src[n - 1] == '\0') {
        if (convert) convert_accent_keys(dst, n, upper);
        dst[n] = '\0';
        return;
    }
    // Fields come blank-padded: whole words of blanks go first.
    int end = n;
    while (end >= 8) {
        std::uint64_t w;
        std::memcpy(&w, dst + end - 8, 8);
        if (w != 0x2020202020202020ull) break;
        end -= 8;
    }
    if constexpr (std::endian::native == std::endian::little) {
        // The blanks left at the end counted in the last word: the last byte
        // is its highest.
        if (end >= 8) {
            std::uint64_t w;
            std::memcpy(&w, dst + end - 8, 8);
            end -= __builtin_clzll(w ^ 0x2020202020202020ull) / 8;  // not all blanks, so not 0
        }
    }
    while (end > 0 && dst[end - 1] == ' ') --end;
    // A key is no blank and converts to no blank: the blanks cut and the blank
    // before a key read the same converted or not, so the text kept is
    // converted in place after the copy.
    if (convert && end > 0) convert_accent_keys(dst, end, upper);
    dst[end] = '\0';
}

// A postal code of the form A9A9A9 (first six of n >= 6 bytes) as "A9A 9A9";
// anything else as copy_qar without conversion. dst must hold 8 bytes, and
// n + 1 when n exceeds 7.
inline void copy_cpc(char* dst, const char* src, int n, int upper) {
    if (n >= 6 && is_letter(src[0]) && qarn::is_digit(src[1]) && is_letter(src[2]) && qarn::is_digit(src[3]) &&
        is_letter(src[4]) && qarn::is_digit(src[5])) {
        std::memcpy(dst, src, 3);
        dst[3] = ' ';
        std::memcpy(dst + 4, src + 3, 3);
        dst[7] = '\0';
        return;
    }
    copy_qar(dst, src, n, upper, 0);
}

// The NUL-terminated number src without its leading zeros, at most n
// characters, NUL-filled to n bytes (a text of n characters is not
// terminated). dst must hold n bytes.
inline void copy_stnum(char* dst, const char* src, int n) {
    while (*src == '0') ++src;
    int i = 0;
    for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
    for (; i < n; ++i) dst[i] = '\0';
}

// A one, and the high bit, in each byte of a word: the word-at-a-time byte tests.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

// The first N (<= 8) bytes of p as the low bytes of a little-endian word,
// the rest 0; from 5 bytes on in two overlapping 4-byte loads.
template <std::size_t N>
inline std::uint64_t load_low(const char* p) {
    if constexpr (N > 4) {
        std::uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + N - 4, 4);
        return lo | std::uint64_t{hi} << (8 * (N - 4));
    } else {
        std::uint64_t x = 0;
        std::memcpy(&x, p, N);
        return x;
    }
}

// The low N (<= 8) bytes of a little-endian word w into p, from 5 bytes on
// in two overlapping 4-byte stores.
template <std::size_t N>
inline void store_low(char* p, std::uint64_t w) {
    if constexpr (N > 4) {
        const auto lo = static_cast<std::uint32_t>(w);
        const auto hi = static_cast<std::uint32_t>(w >> (8 * (N - 4)));
        std::memcpy(p + N - 4, &hi, 4);
        std::memcpy(p, &lo, 4);
    } else {
        std::memcpy(p, &w, N);
    }
}

// ---------------------------------------------------------------------------
// Typed forms: from a qarn::Field<W> into a caller's char[N]. Each accepts
// only the widths that fit both, so a call with any other does not compile.

// How many bytes of a field a copy takes: its W characters, whose trailing
// blanks are then cut, or the characters and the NUL after them, which keeps
// the trailing blanks (the NUL is the last byte taken).
enum class Take { characters, with_nul };

template <Take T, std::size_t W>
inline constexpr std::size_t taken = T == Take::characters ? W : W + 1;

// The caller's field holds the bytes taken and a NUL.
template <Take T = Take::characters, std::size_t W, std::size_t N>
    requires(taken<T, W> < N)
inline void copy_qar(char (&dst)[N], const qarn::Field<W>& src, int upper, int convert) {
    copy_qar(dst, src.b, static_cast<int>(taken<T, W>), upper, convert);
}

// The characters of src after its first Skip.
template <std::size_t Skip, std::size_t W, std::size_t N>
    requires(Skip < W && W - Skip < N)
inline void copy_qar_after(char (&dst)[N], const qarn::Field<W>& src, int upper, int convert) {
    copy_qar(dst, src.b + Skip, static_cast<int>(W - Skip), upper, convert);
}

// The first Width bytes of a plain character array.
template <std::size_t Width, std::size_t M, std::size_t N>
    requires(Width <= M && Width < N)
inline void copy_qar_prefix(char (&dst)[N], const char (&src)[M], int upper, int convert) {
    copy_qar(dst, src, static_cast<int>(Width), upper, convert);
}

// Width bytes that run on past the field: the field with its NUL, then the
// first bytes of next, which the caller must show to be the member that
// follows the field in its record. The text still ends at the field's NUL;
// the bytes of next land after it.
template <std::size_t Width, std::size_t W, std::size_t N, class Next>
    requires(std::is_trivially_copyable_v<Next> && Width > W + 1 && Width - (W + 1) <= sizeof(Next) &&
             Width < N)
inline void copy_qar_run_on(char (&dst)[N], const qarn::Field<W>& src, const Next& next, int upper,
                            int convert) {
    if constexpr (Width <= 8 && std::endian::native == std::endian::little) {
        // Put together in a register and stored whole: the copy's loads then
        // come from one store, which the CPU forwards, not from two pieces.
        const std::uint64_t w = load_low<W + 1>(src.b) |
                                load_low<Width - (W + 1)>(reinterpret_cast<const char*>(&next)) << (8 * (W + 1));
        char bytes[8];
        std::memcpy(bytes, &w, 8);
        copy_qar(dst, bytes, static_cast<int>(Width), upper, convert);
    } else {
        char bytes[Width];
        std::memcpy(bytes, src.b, W + 1);
        std::memcpy(bytes + W + 1, &next, Width - (W + 1));
        copy_qar(dst, bytes, static_cast<int>(Width), upper, convert);
    }
}

// The caller's field holds A9A 9A9 and a NUL, and the bytes taken and a NUL.
template <Take T = Take::characters, std::size_t W, std::size_t N>
    requires(N >= 8 && taken<T, W> < N)
inline void copy_cpc(char (&dst)[N], const qarn::Field<W>& src, int upper) {
    copy_cpc(dst, src.b, static_cast<int>(taken<T, W>), upper);
}

// Writes exactly Width bytes, which hold the field's text and its NUL: a
// number of Width characters or more would be left unterminated.
template <std::size_t Width, std::size_t W, std::size_t N>
    requires(W < Width && Width <= N)
inline void copy_stnum(char (&dst)[N], const qarn::Field<W>& src) {
    if constexpr (W < 8 && Width <= 8 && std::endian::native == std::endian::little) {
        // A terminated field fits one word: its leading zeros and its NUL
        // are found by bit counts instead of byte loops.
        if (src.b[W] == '\0') {
            const std::uint64_t x = load_low<W + 1>(src.b);
            const std::uint64_t nul = (x - kOnes) & ~x & kHigh;  // lowest set bit marks the first NUL
            const unsigned len = static_cast<unsigned>(__builtin_ctzll(nul)) / 8;
            const unsigned lead = static_cast<unsigned>(__builtin_ctzll(x ^ (kOnes * '0'))) / 8;  // <= len
            const unsigned keep = len - lead;  // < 8
            const std::uint64_t y = (x >> (8 * lead)) & ((std::uint64_t{1} << (8 * keep)) - 1);
            store_low<Width>(dst, y);
            return;
        }
    }
    copy_stnum(dst, src.b, static_cast<int>(Width));
}

}  // namespace ruvo
