// Lexer of the last-line splitter: postal-code and ZIP shapes by their
// letter/digit pattern, provinces and states by the word lists.
#include <cstring>

#include "ruvo_lex.h"

namespace ruvo {

int scan_pattern(const char* p, char pattern[PATTERN_SIZE], int* length) {
    const char* q = p;
    int n = 0;
    while (*q && !is_alnum(*q)) ++q;
    for (; is_alnum(*q); ++q)
        if (n < PATTERN_SIZE - 1) pattern[n++] = is_letter(*q) ? 'A' : 'N';
    pattern[n] = '\0';
    while (*q && !is_alnum(*q)) ++q;
    *length = n;
    return static_cast<int>(q - p);
}

namespace {

// True when the run that follows p has exactly the given pattern; its
// consumed count goes to *consumed.
bool next_run_is(const char* p, const char* want, int* consumed) {
    char pattern[PATTERN_SIZE];
    int n = 0;
    *consumed = scan_pattern(p, pattern, &n);
    return std::strcmp(pattern, want) == 0;
}

}  // namespace

int kovo_ruvo_lex(const char* p, int* kind) {
    *kind = EOL;
    if (!p) return 0;
    char pattern[PATTERN_SIZE];
    int n = 0;
    int c = scan_pattern(p, pattern, &n);
    if (n == 0) return c;
    int more = 0;
    if (std::strcmp(pattern, "ANANAN") == 0) {
        *kind = CPC;
        return c;
    }
    if (std::strcmp(pattern, "ANA") == 0) {
        // A postal code written with a blank (or other gap) in its middle.
        if (next_run_is(p + c, "NAN", &more)) {
            *kind = CPC;
            return c + more;
        }
        *kind = WORD;
        return c;
    }
    if (std::strcmp(pattern, "NNNNNNNNN") == 0) {
        *kind = ZIP;
        return c;
    }
    if (std::strcmp(pattern, "NNNNN") == 0) {
        *kind = ZIP;
        return next_run_is(p + c, "NNNN", &more) ? c + more : c;  // ZIP+4
    }
    int length = 0;
    if (kovo_ruvo_word_search(kovo_ruvo_exc_list, EXC_LIST_ROWS, p, 0, &length) >= 0) {
        *kind = WORD;
        return length;
    }
    if (kovo_ruvo_word_search(kovo_ruvo_prov_list, PROV_LIST_ROWS, p, 1, &length) >= 0) {
        *kind = PROV;
        return length;
    }
    if (kovo_ruvo_word_search(kovo_ruvo_state_list, STATE_LIST_ROWS, p, 1, &length) >= 0) {
        *kind = STATE;
        return length;
    }
    *kind = WORD;
    return c;
}

}  // namespace ruvo
