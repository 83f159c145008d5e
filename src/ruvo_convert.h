// Converters from the engine's fixed-width fields to the caller's texts.
#pragma once

namespace ruvo {

// The ISO 8859-1 capital (capital not 0) or small letter of an accent key, or
// c itself when c is no key. c is a byte value; -128..-1 count as 128..255.
int map_diacritic(int c, int capital);

// Copies exactly n bytes of src (NULs included) to dst and ends the text
// there, with its trailing blanks cut. With convert, accent keys become
// letters: all capitals with upper, else a capital only after a blank.
// dst must hold n + 1 bytes; n <= 0 gives an empty text.
void copy_qar(char* dst, const char* src, int n, int upper, int convert);

// A postal code of the form A9A9A9 (first six of n >= 6 bytes) as "A9A 9A9";
// anything else as copy_qar without conversion. dst must hold 8 bytes, and
// n + 1 when n exceeds 7.
void copy_cpc(char* dst, const char* src, int n, int upper);

// The NUL-terminated number src without its leading zeros, at most n
// characters, NUL-filled to n bytes (a text of n characters is not
// terminated). dst must hold n bytes.
void copy_stnum(char* dst, const char* src, int n);

}  // namespace ruvo
