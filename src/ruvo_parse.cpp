// The last-line splitter: municipality, province or state, postal or ZIP
// code, and the copy routines the interface's converters share.
#include "ruvo.h"
#include "ruvo_guard.h"
#include "ruvo_lex.h"

namespace ruvo {

void normal_copy(const char* src, const char* end, char* dst, int size) {
    if (!dst || size <= 0) return;
    if (!src) {
        dst[0] = '\0';
        return;
    }
    const char* s = src;
    while (is_space(*s)) ++s;
    int out = 0;
    int taken = 0;
    bool space_blank = false;  // the last character written stands for white space
    for (; *s && (!end || s < end) && taken < size - 1; ++s, ++taken) {
        if (is_space(*s)) {
            if (!space_blank) dst[out++] = ' ';
            space_blank = true;
        } else {
            dst[out++] = is_alnum(*s) ? static_cast<char>(kovo_ruvo_normap[byte_of(*s)]) : *s;
            space_blank = false;
        }
    }
    if (space_blank) --out;
    dst[out] = '\0';
}

void kovo_ruvo_ncopy(char* dst, const char* src, int size) { normal_copy(src, nullptr, dst, size); }

void kovo_ruvo_ucstr(char* text) {
    if (!text) return;
    for (; *text; ++text) *text = static_cast<char>(kovo_ruvo_uppmap[byte_of(*text)]);
}

void trim_word(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (*text == ',') *text = ' ';
}

namespace {

constexpr int MAX_TOKENS = 80;

bool bad_output(const char* buf, int size) { return size < 0 || (size > 0 && !buf); }

void put(const char* src, const char* end, char* dst, int size) {
    normal_copy(src, end, dst, size);
    if (size != 0) trim_word(dst);
}

int parse_line(const char* line, char* municipality, int municipality_size, char* province,
               int province_size, char* code, int code_size) {
    if (bad_output(municipality, municipality_size) || bad_output(province, province_size) ||
        bad_output(code, code_size))
        return -1;

    const char* prov_start = nullptr;
    const char* prov_end = nullptr;
    const char* code_start = nullptr;
    bool american = false;
    const char* p = line;
    for (int i = 0; p && i < MAX_TOKENS; ++i) {
        int kind = EOL;
        int length = kovo_ruvo_lex(p, &kind);
        if (kind == EOL || length <= 0) break;
        const char* s = p;
        p += length;
        switch (kind) {
        case PROV:
        case STATE:
            prov_start = s;
            prov_end = p;
            american = kind == STATE;
            break;
        case CPC:
        case ZIP:
            code_start = s;
            american = kind == ZIP;
            break;
        default:
            break;
        }
    }

    if (prov_start) {
        put(line, prov_start, municipality, municipality_size);
        put(prov_start, code_start ? code_start : prov_end, province, province_size);
        put(code_start ? code_start : prov_end, nullptr, code, code_size);
    } else if (code_start) {
        put(line, code_start, municipality, municipality_size);
        put(nullptr, nullptr, province, province_size);
        put(code_start, nullptr, code, code_size);
    } else {
        put(line, nullptr, municipality, municipality_size);
        put(nullptr, nullptr, province, province_size);
        put(nullptr, nullptr, code, code_size);
    }
    return american ? 1 : 0;
}

}  // namespace

}  // namespace ruvo

extern "C" KOVO_RUVO_API int kovo_ruvo_parse(const char* line, char* municipality, int municipality_size,
                                             char* province, int province_size, char* code,
                                             int code_size) {
    return ruvo::guarded(
        [&] {
            return ruvo::parse_line(line, municipality, municipality_size, province, province_size, code,
                                    code_size);
        },
        [] { return -1; });
}
