// Calls into the engine's store instance. Until KeyedReads carries the kit,
// every call fails as it does without a kit instance.
#pragma once

namespace qarn {

template <class R, class F>
int kit_call(R& reads, F&& call) {
    if constexpr (requires { reads.kit; }) return call(reads.kit);
    else return -1;
}

}  // namespace qarn
