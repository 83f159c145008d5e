// The per-address list of distinct error numbers.
#pragma once

#include <cstdint>

namespace qarn {

struct Engine;

struct ErrorList {
    static constexpr int capacity = 33;
    std::int32_t PARAM_ERR[capacity] = {};
};

}  // namespace qarn
