// Character tables and word lists of the last-line splitter, and the
// error-tolerant word match that recognises provinces and states.
#include "ruvo_lex.h"

#include "qarn/vmbasic.h"

namespace ruvo {

namespace {

constexpr CharTable make_charmap() {
    CharTable t{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7))
            t[c] = CH_LETTER;
        else if (c >= '0' && c <= '9')
            t[c] = CH_DIGIT;
        else if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0)
            t[c] = CH_SPACE;
    }
    return t;
}

constexpr CharTable make_uppmap() {
    CharTable t{};
    for (int c = 0; c < 256; ++c) {
        bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
        t[c] = static_cast<unsigned char>(lower ? c - 0x20 : c);
    }
    return t;
}

// The plain letter of an accented capital (0xC0-0xDF), 0 when it has none.
constexpr char plain_capital(int c) {
    if (c >= 0xC0 && c <= 0xC5) return 'A';
    if (c == 0xC7) return 'C';
    if (c >= 0xC8 && c <= 0xCB) return 'E';
    if (c >= 0xCC && c <= 0xCF) return 'I';
    if (c == 0xD0) return 'D';
    if (c == 0xD1) return 'N';
    if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8) return 'O';
    if (c >= 0xD9 && c <= 0xDC) return 'U';
    if (c == 0xDD) return 'Y';
    return 0;
}

constexpr CharTable make_normap() {
    CharTable t{};
    for (int c = 0; c < 256; ++c) {
        unsigned char v = ' ';
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
            c == 0xC6 || c == 0xDE || c == 0xDF || c == 0xE6 || c == 0xFE)
            v = static_cast<unsigned char>(c);
        else if (c == 0xFF)
            v = 'y';
        else if (c >= 0xC0 && c <= 0xDF && plain_capital(c))
            v = static_cast<unsigned char>(plain_capital(c));
        else if (c >= 0xE0 && c <= 0xFD && plain_capital(c - 0x20))
            v = static_cast<unsigned char>(plain_capital(c - 0x20) + ('a' - 'A'));
        t[c] = v;
    }
    return t;
}

constexpr CharTable make_sep_chars() {
    CharTable t{};
    t['\''] = t['-'] = t['.'] = t['_'] = 1;
    return t;
}

// A text character as the word lists spell it: accents folded, upper case.
inline unsigned char folded(char c) { return kovo_ruvo_uppmap[kovo_ruvo_normap[byte_of(c)]]; }

// What may stand before a word of a row: blanks, in-name separators, commas.
inline bool is_gap(char c) { return is_sep(c) || is_space(c) || c == ','; }

}  // namespace

constexpr CharTable kovo_ruvo_charmap = make_charmap();

// The digit class holds the engine's digits, which the output converters test.
constexpr bool digits_agree() {
    for (int c = 0; c < 256; ++c)
        if (((kovo_ruvo_charmap[c] & CH_DIGIT) != 0) != qarn::is_digit(static_cast<char>(c))) return false;
    return true;
}
static_assert(digits_agree());
constexpr CharTable kovo_ruvo_uppmap = make_uppmap();
constexpr CharTable kovo_ruvo_normap = make_normap();
constexpr CharTable sep_chars = make_sep_chars();

constexpr WordRow kovo_ruvo_exc_list[EXC_LIST_ROWS] = {
    {1, {"ALBERT"}}, {1, {"MOUNT"}},
};

constexpr WordRow kovo_ruvo_prov_list[PROV_LIST_ROWS] = {
    {1, {"AB"}}, {1, {"ALB"}}, {1, {"ALBERTA"}}, {1, {"ALTA"}}, {2, {"B", "C"}}, {1, {"BC"}},
    {2, {"BRIT", "COLUMBIA"}}, {2, {"BRITISH", "COLUMBIA"}}, {2, {"C", "B"}},
    {2, {"COLUMBIE", "BRIT"}}, {2, {"COLUMBIE", "BRITANNIQUE"}}, {3, {"I", "P", "E"}},
    {4, {"ILE", "DU", "P", "E"}}, {4, {"ILE", "DU", "PRINCE", "EDOUARD"}}, {1, {"MAN"}},
    {1, {"MANITOBA"}}, {1, {"MB"}}, {2, {"N", "B"}}, {2, {"N", "E"}}, {2, {"N", "S"}},
    {2, {"N", "T"}}, {3, {"N", "W", "T"}}, {1, {"NB"}}, {2, {"NEW", "BRUNSWICK"}},
    {1, {"NEWFOUNDLAND"}}, {3, {"NEWFOUNDLAND", "AND", "LABRADOR"}},
    {2, {"NEWFOUNDLAND", "LABRADOR"}}, {1, {"NF"}}, {1, {"NFLD"}}, {1, {"NL"}},
    {2, {"NORTHWEST", "TERR"}}, {2, {"NORTHWEST", "TERRITORIES"}}, {2, {"NOUVEAU", "BRUNSWICK"}},
    {2, {"NOUVELLE", "ECOSSE"}}, {2, {"NOVA", "SCOTIA"}}, {1, {"NS"}}, {1, {"NT"}}, {1, {"NU"}},
    {1, {"NUNAVUT"}}, {2, {"NW", "TERR"}}, {2, {"NW", "TERRITORIES"}}, {1, {"NWT"}}, {1, {"ON"}},
    {1, {"ONT"}}, {1, {"ONTARIO"}}, {3, {"P", "E", "I"}}, {3, {"P", "E", "ISLAND"}}, {1, {"PE"}},
    {1, {"PEI"}}, {1, {"PQ"}}, {1, {"PQC"}}, {3, {"PRINCE", "EDWARD", "ISL"}},
    {3, {"PRINCE", "EDWARD", "ISLAND"}}, {1, {"QC"}}, {1, {"QUE"}}, {1, {"QUEBEC"}}, {1, {"SASK"}},
    {1, {"SASKATCHEWAN"}}, {1, {"SK"}}, {2, {"T", "N"}}, {3, {"T", "N", "O"}},
    {4, {"TERR", "DU", "NORD", "OUEST"}}, {3, {"TERR", "DU", "YUKON"}}, {2, {"TERRE", "NEUVE"}},
    {4, {"TERRE", "NEUVE", "ET", "LABRADOR"}}, {3, {"TERRITOIRE", "DU", "YUKON"}},
    {4, {"TERRITOIRES", "DU", "NORD", "OUEST"}}, {2, {"Y", "T"}}, {1, {"YN"}}, {1, {"YT"}},
    {1, {"YUKON"}}, {2, {"YUKON", "TERR"}}, {2, {"YUKON", "TERRITORY"}},
};

constexpr WordRow kovo_ruvo_state_list[STATE_LIST_ROWS] = {
    {1, {"AA"}}, {1, {"AE"}}, {1, {"AK"}}, {1, {"AL"}}, {1, {"ALA"}}, {1, {"ALAB"}},
    {1, {"ALABAMA"}}, {1, {"ALAS"}}, {1, {"ALASKA"}}, {1, {"AP"}}, {1, {"AR"}}, {1, {"ARI"}},
    {1, {"ARIZ"}}, {1, {"ARIZONA"}}, {1, {"ARK"}}, {1, {"ARKANSAS"}}, {1, {"AS"}}, {1, {"AZ"}},
    {1, {"CA"}}, {1, {"CAL"}}, {1, {"CALI"}}, {1, {"CALIF"}}, {1, {"CALIFORNIA"}}, {1, {"CO"}},
    {1, {"COL"}}, {1, {"COLO"}}, {1, {"COLORADO"}}, {1, {"CONN"}}, {1, {"CONNECTICUT"}},
    {1, {"CT"}}, {2, {"D", "C"}}, {3, {"D", "O", "C"}}, {1, {"DC"}}, {1, {"DE"}}, {1, {"DEL"}},
    {1, {"DELA"}}, {1, {"DELAWARE"}}, {3, {"DIST", "OF", "COL"}}, {3, {"DIST", "OF", "COLUMBIA"}},
    {3, {"DISTRICT", "OF", "COL"}}, {3, {"DISTRICT", "OF", "COLUMBIA"}}, {1, {"DOC"}},
    {4, {"FEDERATED", "STATES", "OF", "MICRONESIA"}}, {1, {"FL"}}, {1, {"FLA"}}, {1, {"FLOR"}},
    {1, {"FLORIDA"}}, {1, {"FM"}}, {1, {"GA"}}, {1, {"GEOR"}}, {1, {"GEORGIA"}}, {1, {"GU"}},
    {1, {"GUAM"}}, {1, {"HAW"}}, {1, {"HAWAII"}}, {1, {"HI"}}, {1, {"IA"}}, {1, {"ID"}},
    {1, {"IDA"}}, {1, {"IDAHO"}}, {1, {"IL"}}, {1, {"ILL"}}, {1, {"ILLINOIS"}}, {1, {"IN"}},
    {1, {"IND"}}, {1, {"INDIANA"}}, {1, {"IOWA"}}, {1, {"KAN"}}, {1, {"KANSAS"}}, {1, {"KEN"}},
    {1, {"KENT"}}, {1, {"KENTUCKY"}}, {1, {"KS"}}, {1, {"KY"}}, {1, {"LA"}}, {1, {"LOU"}},
    {1, {"LOUIS"}}, {1, {"LOUISIANA"}}, {1, {"MA"}}, {1, {"MAINE"}}, {2, {"MARSHALL", "ISLANDS"}},
    {1, {"MARYLAND"}}, {1, {"MASS"}}, {1, {"MASSACHUSETTS"}}, {1, {"MD"}}, {1, {"ME"}}, {1, {"MH"}},
    {1, {"MI"}}, {1, {"MICH"}}, {1, {"MICHIGAN"}}, {1, {"MINN"}}, {1, {"MINNESOTA"}}, {1, {"MISS"}},
    {1, {"MISSISSIPPI"}}, {1, {"MISSOURI"}}, {1, {"MN"}}, {1, {"MO"}}, {1, {"MONT"}},
    {1, {"MONTANA"}}, {1, {"MP"}}, {1, {"MS"}}, {1, {"MT"}}, {2, {"N", "C"}},
    {2, {"N", "CAROLINA"}}, {2, {"N", "D"}}, {2, {"N", "DAK"}}, {2, {"N", "DAKOTA"}},
    {2, {"N", "H"}}, {2, {"N", "J"}}, {2, {"N", "M"}}, {2, {"N", "Y"}}, {1, {"NC"}}, {1, {"ND"}},
    {1, {"NE"}}, {1, {"NEB"}}, {1, {"NEBR"}}, {1, {"NEBRASKA"}}, {1, {"NEV"}}, {1, {"NEVADA"}},
    {2, {"NEW", "HAMPSHIRE"}}, {2, {"NEW", "JERSEY"}}, {2, {"NEW", "MEX"}}, {2, {"NEW", "MEXICO"}},
    {2, {"NEW", "YORK"}}, {1, {"NH"}}, {1, {"NJ"}}, {1, {"NM"}}, {2, {"NO", "CAROLINA"}},
    {2, {"NO", "DAKOTA"}}, {2, {"NORTH", "CAR"}}, {2, {"NORTH", "CAROLINA"}}, {2, {"NORTH", "DAK"}},
    {2, {"NORTH", "DAKOTA"}}, {3, {"NORTHERN", "MARIANA", "ISLANDS"}}, {1, {"NV"}}, {1, {"NY"}},
    {1, {"OH"}}, {1, {"OHIO"}}, {1, {"OK"}}, {1, {"OKLA"}}, {1, {"OKLAHOMA"}}, {1, {"OR"}},
    {1, {"ORE"}}, {1, {"OREG"}}, {1, {"OREGON"}}, {2, {"P", "R"}}, {1, {"PA"}}, {1, {"PALAU"}},
    {1, {"PENN"}}, {1, {"PENNA"}}, {1, {"PENNSYLVANIA"}}, {1, {"PR"}}, {2, {"PUERTO", "RICO"}},
    {1, {"PW"}}, {2, {"R", "I"}}, {2, {"RHODE", "ISLAND"}}, {1, {"RI"}}, {2, {"S", "C"}},
    {2, {"S", "CAROLINA"}}, {2, {"S", "D"}}, {2, {"S", "DAK"}}, {2, {"S", "DAKOTA"}}, {1, {"SC"}},
    {1, {"SD"}}, {2, {"SO", "CAROLINA"}}, {2, {"SO", "DAKOTA"}}, {2, {"SOUTH", "CAR"}},
    {2, {"SOUTH", "CAROLINA"}}, {2, {"SOUTH", "DAK"}}, {2, {"SOUTH", "DAKOTA"}}, {1, {"TENN"}},
    {1, {"TENNESSEE"}}, {1, {"TEX"}}, {1, {"TEXAS"}}, {1, {"TN"}}, {1, {"TX"}}, {1, {"UT"}},
    {1, {"UTAH"}}, {1, {"VA"}}, {1, {"VER"}}, {1, {"VERMONT"}}, {1, {"VI"}}, {1, {"VIR"}},
    {1, {"VIRG"}}, {2, {"VIRGIN", "ISLANDS"}}, {1, {"VIRGINIA"}}, {1, {"VT"}}, {2, {"W", "V"}},
    {2, {"W", "VA"}}, {2, {"W", "VIRGINIA"}}, {1, {"WA"}}, {1, {"WASH"}}, {1, {"WASHINGTON"}},
    {2, {"WEST", "VA"}}, {2, {"WEST", "VIRGINIA"}}, {1, {"WI"}}, {1, {"WIS"}}, {1, {"WISC"}},
    {1, {"WISCONSIN"}}, {1, {"WV"}}, {1, {"WVA"}}, {1, {"WY"}}, {1, {"WYO"}}, {1, {"WYOMING"}},
};

// Every row filled: a list shorter than its count would leave empty rows.
static_assert(kovo_ruvo_exc_list[EXC_LIST_ROWS - 1].count > 0);
static_assert(kovo_ruvo_prov_list[PROV_LIST_ROWS - 1].count > 0);
static_assert(kovo_ruvo_state_list[STATE_LIST_ROWS - 1].count > 0);

int word_matches(const WordRow& row, const char* p, int fuzzy, int* length) {
    *length = 0;
    const char* t = p;
    for (int i = 0; i < row.count; ++i) {
        const char* w = row.words[i];
        while (is_gap(*t)) ++t;
        int errors = 0;
        int passed = 0;  // word characters passed: the word's length in the end
        while (*w && is_alnum(*t)) {
            unsigned char c = folded(*t);
            if (byte_of(*w) != c) {
                ++errors;
                if (byte_of(w[1]) == c) {
                    ++w;  // a letter too many in the word
                    ++passed;
                } else if (byte_of(*w) == folded(t[1])) {
                    ++t;  // a letter too many in the text
                }
            }
            ++w;
            ++passed;
            ++t;
        }
        for (; is_alnum(*t); ++t) ++errors;
        for (; *w; ++w) {
            ++errors;
            ++passed;
        }
        if (fuzzy ? errors > passed / 4 : errors != 0) return 0;
    }
    if (is_sep(*t)) {
        const char* q = t;
        while (is_sep(*q)) ++q;
        if (is_alnum(*q)) return 0;  // a compound name such as MONT-ROYAL
        t = q;
    }
    *length = static_cast<int>(t - p);
    return 1;
}

namespace {

// A text run of this many characters or more matches no row: the longest word
// has 13 letters and tolerates at most 3 errors.
constexpr int RUN_LIMIT = 17;
constexpr int MAX_ROWS = STATE_LIST_ROWS;
constexpr int MAX_RUNS_PER_ROW = 7;  // run lengths m - m / 4 to m + m / 4, m <= 13

// The rows worth trying for each length of the text's first run, last row
// first. Each error shifts the word and the text by at most one character
// against each other, so a first word of m letters needs at least |m - L|
// errors against a run of L characters, and may have only m / 4. Each error
// also leaves at most one word and one text character unpaired, so a letter
// of the word missing from the run (or one of the run missing from the word)
// costs at least one error: the letter sets bound the errors too.
struct Candidate {
    unsigned long long letters;  // letter set of the row's first word
    short row;
    unsigned char length;  // of the first word
    char first;            // its first letter
};
struct ListIndex {
    const WordRow* list;
    int rows;
    short begin[RUN_LIMIT + 1];  // candidates of run L: begin[L] .. begin[L + 1] - 1
    Candidate cand[MAX_ROWS * MAX_RUNS_PER_ROW];
};

// One bit per letter A-Z and per digit; the other letters (after folding:
// 0xC6, 0xDE, 0xDF) share one bit, which only weakens the bound.
constexpr unsigned long long letter_bit(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return 1ULL << (c - 'A');
    if (c >= '0' && c <= '9') return 1ULL << (26 + c - '0');
    return 1ULL << 36;
}

constexpr unsigned long long letter_set(const char* w) {
    unsigned long long set = 0;
    for (; *w; ++w) set |= letter_bit(static_cast<unsigned char>(*w));
    return set;
}

// True when set has more than n bits (n small: no popcount instruction is
// assumed).
inline bool more_bits(unsigned long long set, int n) {
    for (; set && n > 0; --n) set &= set - 1;
    return set != 0;
}

constexpr int word_length(const char* w) {
    int n = 0;
    while (w[n]) ++n;
    return n;
}

constexpr bool fits_index(const WordRow* list, int rows) {
    if (rows > MAX_ROWS) return false;
    for (int i = 0; i < rows; ++i) {
        int m = word_length(list[i].words[0]);
        if (m == 0 || m + m / 4 >= RUN_LIMIT || 2 * (m / 4) + 1 > MAX_RUNS_PER_ROW) return false;
    }
    return true;
}

constexpr ListIndex make_index(const WordRow* list, int rows) {
    ListIndex x{};
    x.list = list;
    x.rows = rows;
    short n = 0;
    for (int run = 0; run < RUN_LIMIT; ++run) {
        x.begin[run] = n;
        for (int i = rows - 1; i >= 0; --i) {
            const char* w = list[i].words[0];
            int m = word_length(w);
            int shift = m > run ? m - run : run - m;
            if (shift <= m / 4)
                x.cand[n++] = {letter_set(w), static_cast<short>(i), static_cast<unsigned char>(m), w[0]};
        }
    }
    x.begin[RUN_LIMIT] = n;
    return x;
}

static_assert(fits_index(kovo_ruvo_exc_list, EXC_LIST_ROWS));
static_assert(fits_index(kovo_ruvo_prov_list, PROV_LIST_ROWS));
static_assert(fits_index(kovo_ruvo_state_list, STATE_LIST_ROWS));

constexpr ListIndex kExcIndex = make_index(kovo_ruvo_exc_list, EXC_LIST_ROWS);
constexpr ListIndex kProvIndex = make_index(kovo_ruvo_prov_list, PROV_LIST_ROWS);
constexpr ListIndex kStateIndex = make_index(kovo_ruvo_state_list, STATE_LIST_ROWS);

const ListIndex* index_of(const WordRow* list, int rows) {
    for (const ListIndex* x : {&kExcIndex, &kProvIndex, &kStateIndex})
        if (x->list == list && x->rows == rows) return x;
    return nullptr;
}

// The rows' own order, last first, narrowed to the rows whose first word can
// match the text at p; word_matches decides each of them as it would alone.
int indexed_search(const ListIndex& x, const char* p, int fuzzy, int* length) {
    const char* t = p;
    while (is_gap(*t)) ++t;
    int run = 0;
    unsigned long long run_set = 0;
    for (; run < RUN_LIMIT && is_alnum(t[run]); ++run) run_set |= letter_bit(folded(t[run]));
    if (run < RUN_LIMIT) {
        const char first = static_cast<char>(folded(*t));
        for (int k = x.begin[run]; k < x.begin[run + 1]; ++k) {
            const Candidate& c = x.cand[k];
            int allowed = fuzzy ? c.length / 4 : 0;
            // No error allowed: the first word must be the run itself.
            if (allowed == 0 && (c.length != run || c.first != first)) continue;
            if (more_bits(c.letters & ~run_set, allowed) || more_bits(run_set & ~c.letters, allowed))
                continue;
            if (word_matches(x.list[c.row], p, fuzzy, length)) return c.row;
        }
    }
    *length = 0;
    return -1;
}

}  // namespace

int kovo_ruvo_word_search(const WordRow* list, int rows, const char* p, int fuzzy, int* length) {
    if (const ListIndex* x = index_of(list, rows)) return indexed_search(*x, p, fuzzy, length);
    // From the last row, so that a longer row extending a shorter one wins.
    for (int i = rows - 1; i >= 0; --i)
        if (word_matches(list[i], p, fuzzy, length)) return i;
    *length = 0;
    return -1;
}

}  // namespace ruvo
