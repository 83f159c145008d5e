// Engine start-up and shut-down.
#pragma once

#include <cstdint>

#include "qarn/field.h"

namespace qarn {

struct Engine;

struct Startup {
    Field<1023> vqenv_data = {};
    int qar_error = 0;
    std::int64_t VQSTAT_REC[207] = {};
};

}  // namespace qarn
