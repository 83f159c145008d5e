// Keyed reads of the postal database and record unpacking.
#pragma once

namespace qarn {

struct Engine;

struct KeyedReads {
};

}  // namespace qarn
