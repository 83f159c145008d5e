// Province settlement.
#pragma once

namespace qarn {

struct Engine;

struct ProvinceState {
};

}  // namespace qarn
