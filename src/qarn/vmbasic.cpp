// The engine's text toolkit. Case mapping is plain ASCII (a-z, A-Z) and never
// follows the host's locale, so a host that calls setlocale cannot change what
// the engine matches or writes.
#include "qarn/blanks.h"
#include "qarn/vmbasic.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qarn {

namespace {

using blanks::is_blank;
inline bool is_printable(unsigned char c) { return c == '\t' || (c >= 32 && c <= 126); }

struct CaseMap {
    unsigned char m[256];
};

constexpr CaseMap make_map(int mode) {  // 1 lower, 2 upper
    CaseMap t{};
    for (int i = 0; i < 256; ++i) {
        int c = i;
        if (mode == 1 && c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (mode == 2 && c >= 'a' && c <= 'z') c -= 'a' - 'A';
        t.m[i] = static_cast<unsigned char>(c);
    }
    return t;
}

constexpr CaseMap kLower = make_map(1);
constexpr CaseMap kUpper = make_map(2);

// Clamps a count to [0, cap].
inline std::size_t clamp_len(long long n, std::size_t cap) {
    if (n <= 0) return 0;
    return static_cast<std::size_t>(std::min<long long>(n, static_cast<long long>(cap)));
}

// The per-byte steps of Edit, specialised per flag set so that the loop tests
// only what the code asks for. A blank run keeps its first character; runs are
// those of the text before the printable filter drops anything. With Bounded
// the output stops at the result's capacity; without it the caller has made
// sure that the input fits.
template <bool Bounded, bool Squeeze, bool Printable, bool NoBlanks, bool Map>
std::size_t edit_pass(const unsigned char* p, std::size_t n, const unsigned char* map, char* out) {
    std::size_t k = 0;
    bool prev_blank = false;
    // Every byte is written and the output advances only over kept ones:
    // blanks fall irregularly, and a branch on them would mispredict often.
    for (std::size_t i = 0; i < n; ++i) {
        if (Bounded && k == EditText::capacity) break;
        const unsigned char ch = p[i];
        const bool blank = is_blank(ch);
        bool keep = true;
        if (NoBlanks) keep = !blank;
        if (Squeeze) {
            keep = keep && !(blank && prev_blank);
            prev_blank = blank;
        }
        if (Printable) keep = keep && is_printable(ch);
        out[k] = static_cast<char>(Map ? map[ch] : ch);
        k += keep;
    }
    return k;
}

using EditPass = std::size_t (*)(const unsigned char*, std::size_t, const unsigned char*, char*);

template <bool Bounded, int F>
constexpr EditPass edit_pass_for() {
    return &edit_pass<Bounded, (F & 1) != 0, (F & 2) != 0, (F & 4) != 0, (F & 8) != 0>;
}

template <bool Bounded, int... F>
constexpr std::array<EditPass, sizeof...(F)> edit_pass_table(std::integer_sequence<int, F...>) {
    return {edit_pass_for<Bounded, F>()...};
}

constexpr auto kEditPass = edit_pass_table<false>(std::make_integer_sequence<int, 16>{});
constexpr auto kEditPassBounded = edit_pass_table<true>(std::make_integer_sequence<int, 16>{});

}  // namespace

EditText Edit(std::string_view s, int code) {
    EditText out;
    if (s.empty()) return out;

    // Thresholds are compared and subtracted in this fixed order.
    int c = code;
    const bool trim_tail = c >= 128; if (trim_tail) c -= 128;
    const bool lower = c >= 64;      if (lower) c -= 64;
    const bool upper = c >= 32;      if (upper) c -= 32;
    const bool squeeze = c >= 16;    if (squeeze) c -= 16;
    const bool trim_head = c >= 8;   if (trim_head) c -= 8;
    const bool printable = c >= 4;   if (printable) c -= 4;
    if (c == 1 || c == 3) {
        out.assign(" ");
        return out;
    }
    const bool no_blanks = c == 2;

    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t beg = 0, end = s.size();
    // Both trims run before the printable filter, so they see every byte.
    if (trim_tail) {
        // Fields are blank-padded: skip whole words of spaces first.
        constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
        std::uint64_t w;
        while (end >= 8 && (std::memcpy(&w, p + end - 8, 8), w == kSpaces)) end -= 8;
        while (end > 0 && is_blank(p[end - 1])) --end;
    }
    // Squeezing leaves a leading run as one blank, which the head trim then
    // drops, so the head trim may as well skip the whole run.
    if (trim_head)
        while (beg < end && is_blank(p[beg])) ++beg;

    const bool map = upper || lower;
    if (!map && !squeeze && !printable && !no_blanks) {
        out.assign(s.substr(beg, end - beg));
        return out;
    }

    const int flags = (squeeze ? 1 : 0) | (printable ? 2 : 0) | (no_blanks ? 4 : 0) | (map ? 8 : 0);
    const std::size_t n = end - beg;
    const auto& pass = n <= EditText::capacity ? kEditPass : kEditPassBounded;
    // The pass writes the result in place, never past the capacity.
    out.written(pass[flags](p + beg, n, upper ? kUpper.m : kLower.m, out.data()));
    return out;
}

LeftText Left(std::string_view s, int count) {
    return LeftText(s.substr(0, clamp_len(count, s.size())));
}

RightText Right(std::string_view s, int pos) {
    const std::size_t from = pos < 1 ? 0 : static_cast<std::size_t>(pos) - 1;
    if (from >= s.size()) return {};
    return RightText(s.substr(from));
}

SegText Seg(std::string_view s, int first, int last) {
    if (first < 1) first = 1;
    if (first > last) return {};
    const std::size_t from = static_cast<std::size_t>(first) - 1;
    if (from >= s.size()) return {};
    const std::size_t to = std::min(static_cast<std::size_t>(last), s.size());
    return SegText(s.substr(from, to - from));
}

Mid2Text Mid2(std::string_view rec, int start, int count) {
    const long long from = std::max(start, 0);
    const long long to = std::min<long long>(static_cast<long long>(start) + count,
                                             static_cast<long long>(rec.size()));
    if (from >= to) return {};
    return Mid2Text(rec.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
}

int Pos(std::string_view s, std::string_view sought, int start) {
    if (start < 1) start = 1;
    const std::size_t from = static_cast<std::size_t>(start) - 1;
    if (from >= s.size()) return 0;  // empty tail: nothing is found, not even ""
    const std::size_t at = s.find(sought, from);
    if (at == std::string_view::npos || at > static_cast<std::size_t>(INT_MAX - 1)) return 0;
    return static_cast<int>(at) + 1;
}

char* LSet(char* target, std::size_t cap, std::string_view src, int width) {
    if (target == nullptr || cap == 0) return target;
    const std::size_t w = clamp_len(width, cap - 1);
    const std::size_t n = std::min(src.size(), w);
    // An empty view may carry a null pointer, which memmove must not see.
    if (n) std::memmove(target, src.data(), n);
    std::memset(target + n, ' ', w - n);
    target[w] = '\0';
    return target;
}

SpaceText Space(int count) {
    SpaceText out;
    const std::size_t n = clamp_len(count, SpaceText::capacity);
    char buf[SpaceText::capacity];
    std::memset(buf, ' ', n);
    out.assign(std::string_view(buf, n));
    return out;
}

StrText Str(int n) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    return StrText(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

long Val(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    // The blanks atol skips: space and \t \n \v \f \r.
    while (i < n && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    // Out-of-range numbers saturate, as strtol does.
    unsigned long v = 0;
    const unsigned long limit = neg ? static_cast<unsigned long>(LONG_MAX) + 1 : LONG_MAX;
    bool over = false;
    // Below this, ten times the value plus a digit cannot pass the limit, so
    // the exact (dividing) test is needed only for the last digits of long numbers.
    constexpr unsigned long kSafe = static_cast<unsigned long>(LONG_MAX) / 10 - 1;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
        const unsigned d = static_cast<unsigned>(s[i] - '0');
        if (v >= kSafe && (over || v > (limit - d) / 10)) {
            over = true;
            continue;
        }
        v = v * 10 + d;
    }
    if (over) return neg ? LONG_MIN : LONG_MAX;
    if (neg) return v == static_cast<unsigned long>(LONG_MAX) + 1 ? LONG_MIN : -static_cast<long>(v);
    return static_cast<long>(v);
}

XlateText xlate(std::string_view s, std::string_view set) {
    std::uint64_t drop[4] = {0, 0, 0, 0};
    for (unsigned char c : set) drop[c >> 6] |= std::uint64_t{1} << (c & 63);
    char buf[XlateText::capacity];
    std::size_t k = 0;
    for (std::size_t i = 0; i < s.size() && k < sizeof buf; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!(drop[c >> 6] >> (c & 63) & 1)) buf[k++] = s[i];
    }
    return XlateText(std::string_view(buf, k));
}

int str_FIND_FIRST_SUBSTRING(std::string_view s, int& pos, int& num,
                             std::initializer_list<std::string_view> candidates) {
    pos = 0;
    num = 0;
    constexpr int kMaxCandidates = 31;
    std::size_t best = std::string_view::npos;
    int best_num = 0;
    int k = 0;
    for (std::string_view cand : candidates) {
        if (++k > kMaxCandidates || best == 0) break;
        if (cand.empty()) {
            // An empty first candidate is skipped; a later one ends the list.
            if (k == 1) continue;
            break;
        }
        // Only an occurrence strictly before the best so far can win, so the
        // search stops where such an occurrence would have to begin.
        std::string_view hay = s;
        if (best != std::string_view::npos) hay = s.substr(0, best - 1 + cand.size());
        const std::size_t at = hay.find(cand);
        if (at != std::string_view::npos && (best == std::string_view::npos || at < best)) {
            best = at;
            best_num = k;
        }
    }
    if (best == std::string_view::npos || best > static_cast<std::size_t>(INT_MAX - 1)) return 0;
    pos = static_cast<int>(best) + 1;
    num = best_num;
    return 1;
}

}  // namespace qarn
