// The address parser: parsed-address records and the word array.
#pragma once

namespace qarn {

struct Engine;

struct ParserState {
};

}  // namespace qarn
