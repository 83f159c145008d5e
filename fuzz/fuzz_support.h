// What the fuzz targets share: a failed check aborts with the target's name,
// and a caller block sits between guard bytes so that any write outside it,
// or beyond the part a call may write, is caught.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ruvo.h"

namespace fuzz_support {

// Set by each target to its own name, for the abort message.
extern const char* const kTarget;

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", kTarget, what);
    std::abort();
}

inline void require(bool ok, const char* what) {
    if (!ok) fail(what);
}

// Initialises the library once, on RUVO_FUZZ_DATA when set, else on the
// given sample data directory; a failure aborts with the library's message.
inline void init_once(const char* sample_dir) {
    static bool done = false;
    if (done) return;
    done = true;
    const char* path = std::getenv("RUVO_FUZZ_DATA");
    if (!path || !*path) path = sample_dir;
    if (kovo_ruvo_init(path) != 0) {
        char msg[256];
        kovo_ruvo_geterr(msg, sizeof msg);
        std::fprintf(stderr, "%s: cannot initialise on %s: %s\n", kTarget, path, msg);
        std::abort();
    }
}

constexpr std::size_t kGuard = 64;
constexpr unsigned char kGuardByte = 0xA5;
constexpr unsigned char kFill = 0x5A;

// A caller block of type T with guard bytes on both sides.
template <typename T>
struct Guarded {
    unsigned char bytes[kGuard + sizeof(T) + kGuard];

    Guarded() { reset(); }
    void reset() {
        std::memset(bytes, kGuardByte, sizeof bytes);
        std::memset(bytes + kGuard, kFill, sizeof(T));
    }
    T* get() { return reinterpret_cast<T*>(bytes + kGuard); }
    const unsigned char* raw() const { return bytes + kGuard; }
    // The guards, and (for a block written only in part) the bytes after the
    // written part, are untouched.
    void check(std::size_t written = sizeof(T)) const {
        for (std::size_t i = 0; i < kGuard; ++i)
            require(bytes[i] == kGuardByte, "guard byte before a block written");
        for (std::size_t i = kGuard + sizeof(T); i < sizeof bytes; ++i)
            require(bytes[i] == kGuardByte, "guard byte after a block written");
        for (std::size_t i = written; i < sizeof(T); ++i)
            require(bytes[kGuard + i] == kFill, "byte beyond the written part of a block changed");
    }
    bool untouched() const {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            if (bytes[kGuard + i] != kFill) return false;
        return true;
    }
};

}  // namespace fuzz_support
