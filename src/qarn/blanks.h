// Blank tests of the engine's text rules, where a blank is a space or a tab.
#pragma once

#include <string_view>

namespace qarn::blanks {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Trailing blanks cut.
constexpr std::string_view rtrim(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Empty once all blanks are removed.
constexpr bool blank_free_empty(std::string_view s) {
    for (char c : s)
        if (!is_blank(c)) return false;
    return true;
}

}  // namespace qarn::blanks
