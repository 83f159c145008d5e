// The per-address list of distinct error numbers.
#pragma once

#include <cstdint>

namespace qarn {

struct Engine;

struct ErrorList {
    static constexpr int capacity = 33;
    std::int32_t PARAM_ERR[capacity] = {};
};

// Keeps e.err.PARAM_ERR, whose entry count is *count (owned by the caller).
// A positive code appends it and drops earlier entries of the same number and
// its partners (1 and 99 replace the whole list); -1 empties the list; a code
// below -1 removes the last entry equal to its absolute value. An append to a
// full list is refused. Slots vacated by a removal are zeroed.
void Unique_err(Engine& e, int code, int* count);

}  // namespace qarn
