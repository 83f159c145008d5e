// The engine's fixed-width text toolkit. Results are returned by value in
// fixed-capacity texts; inputs longer than a result's capacity are cut to it,
// and positions outside the text are clamped, so no call can run out of bounds.
// A text is its view's bytes: a NUL inside a view counts as a character. Case
// mapping is plain ASCII whatever the host's locale.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "qarn/field.h"

namespace qarn {

using EditText = Text<999>;
using LeftText = Text<499>;
using RightText = Text<499>;
using SegText = Text<399>;
using Mid2Text = Text<400>;
using SpaceText = Text<400>;
using StrText = Text<99>;
using XlateText = Text<999>;

// An ASCII digit, whatever the host's locale.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Flag bits of an Edit code, applied in this order.
constexpr int TRIM = 128;          // trailing blanks cut
constexpr int LOWER = 64;
constexpr int UPPER = 32;
constexpr int SQUEEZE = 16;        // each blank run becomes its first blank
constexpr int TRIM_LEADING = 8;    // leading blanks cut
constexpr int PRINTABLE = 4;       // only tab and 32..126 kept
constexpr int NO_BLANKS = 2;       // every blank removed
// The common sums.
constexpr int TRIM_BOTH = TRIM | TRIM_LEADING;
constexpr int TIDY = TRIM | SQUEEZE | TRIM_LEADING;  // the form in which names compare
constexpr int PRINTABLE_NO_BLANKS = PRINTABLE | NO_BLANKS;

// Normalises by the flag bits of code: 128 trim trailing blanks, 64 lower,
// 32 upper, 16 squeeze blank runs, 8 trim leading blanks, 4 printable only,
// then 2 remove all blanks (1 or 3: a single blank). Blanks are space and tab.
// Thresholds are compared and subtracted in that order; an empty s stays empty.
EditText Edit(std::string_view s, int code);
// The first count characters (whole text when count >= length; empty for <= 0).
LeftText Left(std::string_view s, int count);
// From 1-based position pos (below 1 counts as 1) to the end.
RightText Right(std::string_view s, int pos);
// From 1-based first (below 1 counts as 1) to last inclusive, stopping at the
// end of the text; empty when first > last.
SegText Seg(std::string_view s, int first, int last);
// Bytes start .. min(start+count, rec.size())-1 of a fixed-width record
// (0-based; rec.size() is the record length, embedded NULs and blanks kept;
// bytes before offset 0 do not exist).
Mid2Text Mid2(std::string_view rec, int start, int count);
// 1-based position of sought in s at or after start (below 1 counts as 1); 0
// when absent. An empty sought text is found at start while start <= s.size().
int Pos(std::string_view s, std::string_view sought, int start);
// Writes the first width characters of src, blank-padded to width, and a NUL
// after them into target of cap bytes; width is clamped to cap - 1.
char* LSet(char* target, std::size_t cap, std::string_view src, int width);
template <std::size_t N>
char* LSet(char (&target)[N], std::string_view src, int width) {
    return LSet(target, N, src, width);
}
template <std::size_t W>
char* LSet(Field<W>& target, std::string_view src, int width) {
    return LSet(target.b, W + 1, src, width);
}
// count blanks (empty for <= 0).
SpaceText Space(int count);
// Decimal text of n.
StrText Str(int n);
// Value of the leading decimal number, as atol; 0 when there is none; out of
// range values saturate as strtol's do.
long Val(std::string_view s);
// s without every character of set.
XlateText xlate(std::string_view s, std::string_view set);
// 1 when one of the candidates occurs in s: pos gets the 1-based position of
// the earliest occurrence, num the 1-based number of the first candidate found
// there; 0 with both 0 otherwise. The list ends at an empty candidate after
// the first; at most 31 candidates are considered.
int str_FIND_FIRST_SUBSTRING(std::string_view s, int& pos, int& num,
                             std::initializer_list<std::string_view> candidates);
// Joins the texts into target of cap bytes, always terminated, cut at cap - 1;
// returns the joined length.
std::size_t str_unlim_join(char* target, std::size_t cap,
                           std::initializer_list<std::string_view> texts);
template <std::size_t N>
std::size_t str_unlim_join(char (&target)[N], std::initializer_list<std::string_view> texts) {
    return str_unlim_join(target, N, texts);
}
template <std::size_t W>
std::size_t str_unlim_join(Field<W>& target, std::initializer_list<std::string_view> texts) {
    return str_unlim_join(target.b, W + 1, texts);
}

}  // namespace qarn
