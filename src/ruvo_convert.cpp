#include "ruvo_convert.h"

#include <cstring>

#include "qarn/vmbasic.h"
#include "ruvo_lex.h"

namespace ruvo {

namespace {

using qarn::is_digit;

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

constexpr bool keys_outside_fast_path() {
    for (const AccentRow& r : accent_chars)
        if (surely_no_accent_key(static_cast<unsigned char>(r.key))) return false;
    return true;
}
static_assert(keys_outside_fast_path(), "copy_qar copies accent keys unconverted");

}  // namespace

int map_diacritic(int c, int capital) {
    int u = c < 0 && c >= -128 ? c + 256 : c;
    if (u < 0 || u > 255 || accent_index.row[u] == 0) return c;
    const AccentRow& r = accent_chars[accent_index.row[u] - 1];
    return capital ? r.capital : r.small;
}

void copy_cpc(char* dst, const char* src, int n, int upper) {
    if (n >= 6 && is_letter(src[0]) && is_digit(src[1]) && is_letter(src[2]) && is_digit(src[3]) &&
        is_letter(src[4]) && is_digit(src[5])) {
        std::memcpy(dst, src, 3);
        dst[3] = ' ';
        std::memcpy(dst + 4, src + 3, 3);
        dst[7] = '\0';
        return;
    }
    copy_qar(dst, src, n, upper, 0);
}

}  // namespace ruvo
