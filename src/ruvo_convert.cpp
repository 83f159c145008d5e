#include "ruvo_convert.h"

#include <cstdint>
#include <cstring>

namespace ruvo {

namespace {

struct AccentRow {
    int key, capital, small;
};

constexpr AccentRow accent_chars[13] = {
    {0x24, 0xC2, 0xE2},  // $  A circumflex
    {0x3D, 0xC0, 0xE0},  // =  A grave
    {0x3C, 0xC7, 0xE7},  // <  C cedilla
    {0x25, 0xCA, 0xEA},  // %  E circumflex
    {0x2A, 0xC9, 0xE9},  // *  E acute
    {0x3E, 0xC8, 0xE8},  // >  E grave
    {0x21, 0xCB, 0xEB},  // !  E diaeresis
    {0x40, 0xCE, 0xEE},  // @  I circumflex
    {0x3F, 0xCF, 0xEF},  // ?  I diaeresis
    {0xA2, 0xDB, 0xFB},  //    U circumflex
    {0x3B, 0xDC, 0xFC},  // ;  U diaeresis
    {0x23, 0xD4, 0xF4},  // #  O circumflex
    {0x2B, 0xD9, 0xF9},  // +  U grave
};

// Row of accent_chars plus one for each byte, 0 for a byte that is no key:
// the result copies convert every byte, so one lookup beats a scan of the rows.
struct AccentIndex {
    unsigned char row[256] = {};
    constexpr AccentIndex() {
        for (int i = 13; i-- > 0;) row[accent_chars[i].key] = static_cast<unsigned char>(i + 1);
    }
};
constexpr AccentIndex accent_index;

}  // namespace

int map_diacritic(int c, int capital) {
    int u = c < 0 && c >= -128 ? c + 256 : c;
    if (u < 0 || u > 255 || accent_index.row[u] == 0) return c;
    const AccentRow& r = accent_chars[accent_index.row[u] - 1];
    return capital ? r.capital : r.small;
}

namespace {

// The bytes of w below 0x80 that lie in [lo, hi] (0 < lo <= hi < 0x80),
// marked by their high bit; exact, no carry runs between bytes.
constexpr std::uint64_t bytes_in(std::uint64_t w, unsigned lo, unsigned hi) {
    const std::uint64_t h = w & ~kHigh;
    return (h + kOnes * (0x80 - lo)) & ~(h + kOnes * (0x7f - hi)) & ~w & kHigh;
}

// Whether any byte of w may be an accent key: the ranges of accent_chars and
// every byte from 0x80 on.
constexpr bool may_hold_key(std::uint64_t w) {
    return ((w & kHigh) | bytes_in(w, 0x21, 0x25) | bytes_in(w, 0x2A, 0x2B) | bytes_in(w, 0x3B, 0x40)) != 0;
}

constexpr bool ranges_cover_keys() {
    for (const AccentRow& r : accent_chars) {
        const auto k = static_cast<std::uint64_t>(r.key);
        for (int at = 0; at < 8; ++at) {
            const std::uint64_t w = (0x6161616161616161ull & ~(0xffull << (8 * at))) | (k << (8 * at));
            if (!may_hold_key(w)) return false;
        }
    }
    return !may_hold_key(0x2020202020202020ull) && !may_hold_key(0x3938373635343332ull);
}
static_assert(ranges_cover_keys(), "a word test passes over an accent key");

}  // namespace

void convert_accent_keys(char* s, int n, int upper) {
    int i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            if (!may_hold_key(w)) {
                i += 8;
                continue;
            }
        }
        const int stop = i + 8 <= n ? i + 8 : n;
        for (; i < stop; ++i) {
            const auto u = static_cast<unsigned char>(s[i]);
            if (accent_index.row[u] == 0) continue;
            const int capital = upper || (i > 0 && s[i - 1] == ' ');
            s[i] = static_cast<char>(map_diacritic(u, capital));
        }
    }
}

}  // namespace ruvo
