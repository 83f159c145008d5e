// Counts every allocation the process makes through the global operator new,
// so that a test or benchmark can tell that a call allocates nothing. It
// replaces the global allocation functions: include it in one source file of
// an executable only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace alloc_counter {

inline std::atomic<std::size_t> allocations{0};
// When not negative: the allocation of that number (counting from 0, as
// count() does) and every later one fail with std::bad_alloc.
inline std::atomic<long long> fail_at{-1};

// The allocations made so far.
inline std::size_t count() { return allocations.load(); }

}  // namespace alloc_counter

// The replacements allocate with malloc, so free is the match; GCC cannot
// pair the two when it sees both.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
__attribute__((noinline)) void* operator new(std::size_t n) {
    std::size_t nth = alloc_counter::allocations.fetch_add(1, std::memory_order_relaxed);
    long long fail = alloc_counter::fail_at.load(std::memory_order_relaxed);
    if (fail >= 0 && nth >= static_cast<std::size_t>(fail)) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t n) { return operator new(n); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
