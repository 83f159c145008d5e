// The boundary of the C interface.
#pragma once

namespace ruvo {

// Runs body and returns its result; a C++ exception escaping it runs
// failure instead, so that no exception crosses the C interface. Every
// exported function runs its work through this.
template <typename Body, typename Failure>
int guarded(Body&& body, Failure&& failure) noexcept {
    try {
        return body();
    } catch (...) {
        return failure();
    }
}

}  // namespace ruvo
