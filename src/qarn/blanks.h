// Blank tests of the engine's text rules, where a blank is a space or a tab.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace qarn::blanks {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

namespace detail {
inline constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
// Eight spaces from p on. Callers test the length first; inlined into a view
// of a narrow field, GCC cannot always see that test.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
inline bool spaces8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w == kSpaces;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}  // namespace detail

// Trailing blanks cut.
constexpr std::string_view rtrim(std::string_view s) {
    // Fields are blank-padded: whole words of spaces go first.
    if (!std::is_constant_evaluated())
        while (s.size() >= 8 && detail::spaces8(s.data() + s.size() - 8)) s.remove_suffix(8);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Leading and trailing blanks cut.
constexpr std::string_view trim_both(std::string_view s) {
    s = rtrim(s);
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

// Empty once all blanks are removed.
constexpr bool blank_free_empty(std::string_view s) {
    if (!std::is_constant_evaluated())
        while (s.size() >= 8 && detail::spaces8(s.data())) s.remove_prefix(8);
    for (char c : s)
        if (!is_blank(c)) return false;
    return true;
}

}  // namespace qarn::blanks
