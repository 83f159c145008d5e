// The last-line splitter: municipality, province or state, postal or ZIP
// code, and the copy routines the interface's converters share.
#include <cstring>

#include "ruvo.h"
#include "ruvo_guard.h"
#include "ruvo_lex.h"

namespace ruvo {

namespace {

// normal_copy; with paren_blank, "(" and ")" count as white space, so that
// the splitter's outputs lose the parentheses around a province.
void copy_text(const char* src, const char* end, char* dst, int size, bool paren_blank) {
    // A null or zero-sized destination gets nothing at all, not even the closing NUL.
    if (!dst || size <= 0) return;
    // A null source gives an empty string; parse_line uses this to clear the outputs it has no
    // text for.
    if (!src) {
        dst[0] = '\0';
        return;
    }
    auto space = [paren_blank](char c) {
        return is_space(c) || (paren_blank && (c == '(' || c == ')'));
    };
    // Skipping leading blanks doesn't look at end. If it runs past end, the loop below stops at
    // once and the result is empty.
    const char* s = src;
    while (space(*s)) ++s;
    int out = 0;
    // Counts characters read, not written, so collapsed blanks still use up size. With size 5, "A
    // B" is read as "A" and three blanks, and the result is "A".
    int taken = 0;
    bool space_blank = false;  // the last character written stands for white space
    for (; *s && (!end || s < end) && taken < size - 1; ++s, ++taken) {
        if (space(*s)) {
            if (!space_blank) dst[out++] = ' ';
            space_blank = true;
        } else {
            dst[out++] = is_alnum(*s) ? static_cast<char>(kovo_ruvo_normap[byte_of(*s)]) : *s;
            space_blank = false;
        }
    }
    // Leading blanks were skipped, so a trailing blank always has a character before it and out
    // stays at 0 or more.
    if (space_blank) --out;
    dst[out] = '\0';
}

}  // namespace

void normal_copy(const char* src, const char* end, char* dst, int size) {
    copy_text(src, end, dst, size, false);
}

void kovo_ruvo_ncopy(char* dst, const char* src, int size) { normal_copy(src, nullptr, dst, size); }

void kovo_ruvo_ucstr(char* text) {
    if (!text) return;
    for (; *text; ++text) *text = static_cast<char>(kovo_ruvo_uppmap[byte_of(*text)]);
}

// Replaces commas in place without shortening the text, so a comma at the end becomes a trailing
// blank.
void trim_word(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (*text == ',') *text = ' ';
}

namespace {

constexpr int MAX_TOKENS = 80;

// Size 0 is accepted with or without a buffer, which lets a caller decline an output; a negative
// size is an error.
bool bad_output(const char* buf, int size) { return size < 0 || (size > 0 && !buf); }

// True when the token at s is the country's name (CANADA or CA) and nothing
// but punctuation follows it.
bool final_country(const char* s) {
    while (*s && !is_alnum(*s)) ++s;
    const char* w = s;
    while (is_alnum(*s)) ++s;
    const std::size_t n = static_cast<std::size_t>(s - w);
    // Compares whole words after both maps, so "Canada" matches but "CAN" does not.
    auto is = [&](const char* name) {
        if (std::strlen(name) != n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (kovo_ruvo_uppmap[kovo_ruvo_normap[byte_of(w[i])]] != byte_of(name[i])) return false;
        return true;
    };
    if (!is("CANADA") && !is("CA")) return false;
    for (; *s; ++s)
        if (is_alnum(*s)) return false;
    return true;
}

void put(const char* src, const char* end, char* dst, int size) {
    copy_text(src, end, dst, size, true);
    // With size 0 copy_text has written nothing, so the caller's buffer may hold no terminated
    // string and must not be walked.
    if (size != 0) trim_word(dst);
}

int parse_line(const char* line, char* municipality, int municipality_size, char* province,
               int province_size, char* code, int code_size) {
    // All three outputs are checked before any is written, so a -1 from here leaves them
    // untouched.
    if (bad_output(municipality, municipality_size) || bad_output(province, province_size) ||
        bad_output(code, code_size))
        return -1;

    const char* prov_start = nullptr;
    const char* prov_end = nullptr;
    const char* code_start = nullptr;
    const char* code_end = nullptr;  // set only when a country follows the code
    bool american = false;
    int last_kind = EOL;
    const char* p = line;
    for (int i = 0; p && i < MAX_TOKENS; ++i) {
        int kind = EOL;
        int length = kovo_ruvo_lex(p, &kind);
        if (kind == EOL || length <= 0) break;
        const char* s = p;
        p += length;
        // Tested before the switch: a CA reported as STATE would otherwise become the province and
        // turn the result American.
        if (last_kind == CPC && (kind == WORD || kind == STATE) && final_country(s)) {
            // The country ends the line; the gap before it belongs to neither.
            code_end = s;
            while (code_end > code_start && !is_alnum(code_end[-1])) --code_end;
            break;
        }
        last_kind = kind;
        switch (kind) {
        case PROV:
        case STATE:
            // A later province or state replaces an earlier one, whose text then stays in the
            // municipality.
            prov_start = s;
            prov_end = p;
            american = kind == STATE;
            break;
        case CPC:
        case ZIP:
            code_start = s;
            // The last province, state or code token decides the result, so a STATE followed by a
            // CPC returns 0.
            american = kind == ZIP;
            break;
        default:
            break;
        }
    }

    // With PROV at "ON" and CPC at "K1A", "Ottawa (ON) K1A 0B1" is cut into "Ottawa (", "ON) " and
    // "K1A 0B1"; put then drops the parentheses and outer blanks.
    if (prov_start) {
        put(line, prov_start, municipality, municipality_size);
        put(prov_start, code_start ? code_start : prov_end, province, province_size);
        // Without a code, whatever follows the province goes to the code output.
        put(code_start ? code_start : prov_end, code_end, code, code_size);
    } else if (code_start) {
        put(line, code_start, municipality, municipality_size);
        put(nullptr, nullptr, province, province_size);
        put(code_start, code_end, code, code_size);
    } else {
        // With neither found, the whole line is the municipality; a null line leaves all three
        // outputs empty.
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
