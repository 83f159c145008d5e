// Fixed-width text fields and fixed-capacity text values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace qarn {

// memmove with the length hidden from the optimiser: a copy bounded only by a
// large capacity would otherwise be expanded inline into `rep movs`, whose
// start-up cost dwarfs the short texts the engine moves.
inline void copy_text(char* d, const char* s, std::size_t n) {
#if defined(__GNUC__)
    asm("" : "+r"(n));
#endif
    std::memmove(d, s, n);
}

// memset to zero, the length hidden from the optimiser for the same reason:
// inline, a clear of a few hundred bytes becomes `rep stos`.
inline void clear_bytes(void* d, std::size_t n) {
#if defined(__GNUC__)
    asm("" : "+r"(n));
#endif
    std::memset(d, 0, n);
}

// A field of width W: W characters and a terminating NUL, laid out exactly as
// the engine's records expect (sizeof == W + 1). Every write is bounded by W,
// so no input can run past the field.
template <std::size_t W>
struct Field {
    static constexpr std::size_t width = W;
    char b[W + 1];

    // Length up to the first NUL (never more than W); narrow fields are
    // measured inline, in fewer steps than a call takes.
    std::size_t size() const {
        if constexpr (W < 8) {
            std::size_t n = 0;
            while (n < W && b[n] != '\0') ++n;
            return n;
        } else {
            return ::strnlen(b, W);
        }
    }
    std::string_view view() const { return {b, size()}; }
    operator std::string_view() const { return view(); }
    const char* c_str() const { return b; }
    char* data() { return b; }
    const char* data() const { return b; }

    // Copies at most W characters and terminates (a bounded strcpy).
    void set(std::string_view s) {
        if constexpr (W < 8) {
            // A code or number of the full width, the usual case, in a fixed-size move.
            if (s.size() >= W) {
                // Read whole before written (the text may be the field's own),
                // in moves that GCC expands inline, which it does not do for memmove.
                char t[W];
                std::memcpy(t, s.data(), W);
                std::memcpy(b, t, W);
                b[W] = '\0';
                return;
            }
        }
        std::size_t n = std::min(s.size(), W);
        if (n) copy_field(b, s.data(), n);
        b[n] = '\0';
    }
    // The LSet rule: the first W characters, blank-padded to W, NUL after.
    void lset(std::string_view s) {
        std::size_t n = std::min(s.size(), W);
        if (n) copy_field(b, s.data(), n);
        std::memset(b + n, ' ', W - n);
        b[W] = '\0';
    }
    void blank() { lset({}); }
    void clear() { std::memset(b, 0, sizeof b); }
    bool empty() const { return b[0] == '\0'; }

private:
    // Narrow fields copy best inline; wide ones through copy_text.
    static void copy_field(char* d, const char* src, std::size_t n) {
        if constexpr (W > 32) copy_text(d, src, n);
        else std::memmove(d, src, n);
    }
};

// Two narrow fields hold the same text (their views are equal), compared
// byte by byte up to the NUL instead of measured first.
template <std::size_t W>
bool same_text(const Field<W>& a, const Field<W>& b) {
    static_assert(W < 8);
    for (std::size_t i = 0; i < W; ++i) {
        if (a.b[i] != b.b[i]) return false;
        if (a.b[i] == '\0') return true;
    }
    return true;
}

// A text value of at most N characters, returned by value by the string
// functions in place of static result buffers. Appends beyond N are cut.
template <std::size_t N>
class Text {
public:
    static constexpr std::size_t capacity = N;

    Text() { b_[0] = '\0'; }
    Text(std::string_view s) { assign(s); }  // NOLINT: implicit by design

    void assign(std::string_view s) {
        n_ = std::min(s.size(), N);
        if (n_) copy_text(b_, s.data(), n_);
        b_[n_] = '\0';
    }
    void append(std::string_view s) {
        std::size_t k = std::min(s.size(), N - n_);
        if (k) copy_text(b_ + n_, s.data(), k);
        n_ += k;
        b_[n_] = '\0';
    }
    void push_back(char c) {
        if (n_ < N) { b_[n_++] = c; b_[n_] = '\0'; }
    }
    // Takes the first k characters written into data() as the value (at most N).
    void written(std::size_t k) {
        n_ = std::min(k, N);
        b_[n_] = '\0';
    }
    // Cuts to at most k characters.
    void truncate(std::size_t k) {
        if (k < n_) { n_ = k; b_[n_] = '\0'; }
    }
    void clear() { n_ = 0; b_[0] = '\0'; }

    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const char* c_str() const { return b_; }
    char* data() { return b_; }
    const char* data() const { return b_; }
    char operator[](std::size_t i) const { return b_[i]; }
    char& operator[](std::size_t i) { return b_[i]; }
    std::string_view view() const { return {b_, n_}; }
    operator std::string_view() const { return view(); }
    bool operator==(std::string_view s) const { return view() == s; }

private:
    std::size_t n_ = 0;
    char b_[N + 1];
};

}  // namespace qarn
