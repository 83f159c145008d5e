// Internals of the last-line splitter: character tables, word lists, lexer
// and copy routines. Everything here stays inside the library (hidden, and in
// a namespace so that no mangled name starts with the exported prefix).
#pragma once

#include <array>

namespace ruvo {

// Character tables indexed by the byte value (ISO 8859-1).
enum CharClass : unsigned char { CH_LETTER = 1, CH_DIGIT = 2, CH_SPACE = 4 };
using CharTable = std::array<unsigned char, 256>;
extern const CharTable kovo_ruvo_charmap;  // class bits
extern const CharTable kovo_ruvo_uppmap;   // upper case
extern const CharTable kovo_ruvo_normap;   // accents folded, every other byte a blank
extern const CharTable sep_chars;          // 1 for ' - . _

inline unsigned char byte_of(char c) { return static_cast<unsigned char>(c); }
inline bool is_alnum(char c) { return (kovo_ruvo_charmap[byte_of(c)] & (CH_LETTER | CH_DIGIT)) != 0; }
inline bool is_letter(char c) { return (kovo_ruvo_charmap[byte_of(c)] & CH_LETTER) != 0; }
inline bool is_space(char c) { return (kovo_ruvo_charmap[byte_of(c)] & CH_SPACE) != 0; }
inline bool is_sep(char c) { return sep_chars[byte_of(c)] != 0; }

// One row of a word list: 1 to 4 upper-case words that must follow one
// another in the text.
constexpr int WORD_ROW_WORDS = 4;
constexpr int WORD_ROW_WIDTH = 14;  // longest word (13) and its NUL
struct WordRow {
    int count;
    char words[WORD_ROW_WORDS][WORD_ROW_WIDTH];
};

constexpr int EXC_LIST_ROWS = 2;
constexpr int PROV_LIST_ROWS = 73;
constexpr int STATE_LIST_ROWS = 204;
extern const WordRow kovo_ruvo_exc_list[EXC_LIST_ROWS];     // never a province or state
extern const WordRow kovo_ruvo_prov_list[PROV_LIST_ROWS];   // provinces and territories
extern const WordRow kovo_ruvo_state_list[STATE_LIST_ROWS]; // American states and territories

// Token kinds of the lexer.
enum Token : int { EOL = 0, PROV = 1, CPC = 2, STATE = 3, ZIP = 4, WORD = 5 };

constexpr int PATTERN_SIZE = 10;  // at most 9 pattern letters and a NUL

// Skips non-alphanumerics, writes "A"/"N" for the following run (at most 9),
// skips the non-alphanumerics after it; returns the characters passed.
int scan_pattern(const char* p, char pattern[PATTERN_SIZE], int* length);

// Reads one token at p; returns the characters it takes (0 for EOL).
int kovo_ruvo_lex(const char* p, int* kind);

// 1 when the row's words start the text at p (length set), else 0.
int word_matches(const WordRow& row, const char* p, int fuzzy, int* length);

// Index of the last row matching at p (length set), or -1.
int kovo_ruvo_word_search(const WordRow* list, int rows, const char* p, int fuzzy, int* length);

// Copies src (up to end when given) into dst of size bytes: leading white
// space skipped, white-space runs made one blank, accents folded, a trailing
// blank dropped, always NUL-terminated. Nothing is written when dst is null
// or size is not positive.
void normal_copy(const char* src, const char* end, char* dst, int size);
void kovo_ruvo_ncopy(char* dst, const char* src, int size);

// Upper-cases text in place (ISO 8859-1).
void kovo_ruvo_ucstr(char* text);

// Turns every comma of text into a blank.
void trim_word(char* text);

}  // namespace ruvo
