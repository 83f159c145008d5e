// The address parser: tokenizer, recognisers and the parse driver.
//
// Every word access goes through the helpers below, which treat an index
// outside the word array as an empty, unflagged slot, so look-ahead and
// look-behind can never leave the array. Table scans cover the loaded rows
// only, and an empty word never matches a row.
#include "qarn/parse.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/fncomp.h"
#include "qarn/uniq_err.h"
#include "qarn/vmbasic.h"

namespace qarn {


namespace {

using sv = std::string_view;

using blanks::blank_free_empty;
using blanks::is_blank;
using blanks::rtrim;

constexpr bool is_cap(char c) { return c >= 'A' && c <= 'Z'; }

sv ltrim(sv s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}
sv trim(sv s) { return ltrim(rtrim(s)); }
bool has_digit(sv w) {
    return std::any_of(w.begin(), w.end(), [](char c) { return is_digit(c); });
}
bool starts_digit(sv w) { return !w.empty() && is_digit(w[0]); }
bool digit19(sv w) { return !w.empty() && w[0] >= '1' && w[0] <= '9'; }
std::size_t blank_free_len(sv s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !is_blank(c); }));
}

// Blank runs squeezed to their first character, then the ends trimmed as asked.
template <std::size_t N>
Text<N> tidy(sv s, bool lead, bool trail) {
    Text<N> t;
    bool prev_blank = false;
    for (char c : s) {
        bool b = is_blank(c);
        if (b && prev_blank) continue;
        prev_blank = b;
        t.push_back(c);
    }
    sv v = t.view();
    if (lead) v = ltrim(v);
    if (trail) v = rtrim(v);
    return Text<N>(v);
}

// Joins a and b with one blank.
template <std::size_t N>
Text<N> join(sv a, sv b) {
    Text<N> t(a);
    t.push_back(' ');
    t.append(b);
    return t;
}

// The text of a field up to its NUL, measured sixteen bytes at a time: a
// word is read many times a parse, and most are shorter than sixteen.
template <std::size_t W>
sv field_text(const Field<W>& f) {
#if defined(__SSE2__)
    std::size_t n = 0;
    for (; n + 16 <= sizeof f.b; n += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.b + n));
        const unsigned m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        if (m) return sv(f.b, std::min<std::size_t>(n + __builtin_ctz(m), W));
    }
    while (n < W && f.b[n] != '\0') ++n;
    return sv(f.b, n);
#else
    return f.view();
#endif
}

struct Words {
    ParserState& p;
    sv word(int k) const {
        return (k >= 0 && k < WordArray::slots) ? field_text(p.Street.word_slot[k]) : sv{};
    }
    sv flag(int k) const {
        return (k >= 0 && k < WordArray::slots) ? p.Street.word_used[k].view() : sv{};
    }
    bool free(int k) const {
        sv f = flag(k);
        return f.empty() || f[0] != 'Y';
    }
    // A word that exists (1..word_count) and no step has taken.
    bool exactly_free(int k) const { return k >= 1 && k <= p.word_count && flag(k) == "N"; }
    void use(int k) {
        if (k >= 0 && k < WordArray::slots) p.Street.word_used[k].set("Y");
    }
    void set_word(int k, sv w) {
        if (k >= 0 && k < WordArray::slots) p.Street.word_slot[k].set(w);
    }
    void chunk(int k, char c) {
        if (k >= 0 && k < WordArray::slots) p.EXTRA_CHUNK[k].set(sv(&c, 1));
    }
    // The word goes to the extra information, trimmed at both ends, flag "N".
    // An empty word (left by two commas) is no word and never goes there.
    void to_extra(int k) {
        if (word(k).empty()) return;
        append_extra(word(k));
        chunk(k, 'N');
    }
    void append_extra(sv w) {
        auto t = join<400>(p.EXTRA_INFO.view(), w);
        p.EXTRA_INFO.set(trim(t.view()));
    }
    void lang_append(char c) {
        if (c == '\0') return;
        std::size_t n = field_text(p.Orig_language).size();
        if (n < 10) {
            p.Orig_language.b[n] = c;
            p.Orig_language.b[n + 1] = '\0';
        }
    }
    void lang_front(char c) {
        if (c == '\0') return;
        Text<10> t(sv(&c, 1));
        t.append(field_text(p.Orig_language));
        p.Orig_language.set(t.view());
    }
};

template <int N>
int loaded(const RefTable<N>& t) {
    return std::clamp(t.count, 0, N);
}
template <int N>
sv row_text(const RefTable<N>& t, int i) {
    return rtrim(field_text(t.text[i]));
}
// The same, by the length measured at load while the table has the rows it
// was measured for.
template <int N>
[[gnu::noinline, gnu::cold]] sv measured_row_text(const RefTable<N>& t, int i) {
    return row_text(t, i);
}
template <int N>
sv row_text(const RefTable<N>& t, int i, const TextLengths<N>& x) {
    if (x.built && x.rows == loaded(t)) [[likely]]
        return sv(t.text[i].b, x.len[i]);
    return measured_row_text(t, i);
}
template <int N>
sv row_a(const RefTable<N>& t, int i) {
    return rtrim(t.field_a[i].view());
}
// w equals the field with trailing blanks cut; an empty word equals nothing.
// Read in place, without measuring the field: w's bytes, then nothing but
// blanks up to the field's end. Words hold no NUL, so the byte compare stops
// short of a shorter field.
template <std::size_t W>
bool same(const Field<W>& f, sv w) {
    if (w.empty() || w.size() > W || f.b[0] != w[0] || is_blank(w.back())) return false;
    for (std::size_t i = 1; i < w.size(); ++i)
        if (f.b[i] != w[i]) return false;
    for (std::size_t i = w.size(); i < W && f.b[i] != '\0'; ++i)
        if (!is_blank(f.b[i])) return false;
    return true;
}
// w equals the field with trailing blanks cut, in capitals; read in place
// like same().
template <std::size_t W>
bool same_caps(const Field<W>& f, sv w) {
    if (w.empty() || w.size() > W || is_blank(w.back())) return false;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char c = f.b[i];
        if (((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c) != w[i]) return false;
    }
    for (std::size_t i = w.size(); i < W && f.b[i] != '\0'; ++i)
        if (!is_blank(f.b[i])) return false;
    return true;
}
// The first byte of a row field in capitals.
template <std::size_t W>
char first_cap(const Field<W>& f) {
    char c = f.b[0];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
// The rows of a table whose text or field_a begins with a given byte (in
// capitals, or as stored), in row order. The first bytes are packed once, so
// that a word's rows are found sixteen at a time instead of row by row.
// The first row from i on of n whose packed text or field_a byte is c; n when
// none. Both arrays are padded to a multiple of sixteen.
inline int next_first(const char* t_, const char* a_, int n_, int i, char c) {
#if defined(__SSE2__)
    const __m128i cc = _mm_set1_epi8(c);
    for (; i < n_; i = (i | 15) + 1) {
        const int base = i & ~15;
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t_ + base));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a_ + base));
        unsigned m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(t, cc), _mm_cmpeq_epi8(a, cc))));
        m &= ~0u << (i - base);
        if (m) return std::min(base + __builtin_ctz(m), n_);
    }
    return n_;
#else
    while (i < n_ && t_[i] != c && a_[i] != c) ++i;
    return i;
#endif
}
template <int N, bool Caps = true>
class FirstBytes {
public:
    static constexpr int kPadded = FirstByteIndex<N>::padded;
    // Packs the first bytes of rows 0..n-1, the padding after them zeroed.
    static void pack(const RefTable<N>& t, int n, char* text, char* a) {
        for (int i = 0; i < n; ++i) {
            text[i] = Caps ? first_cap(t.text[i]) : t.text[i].b[0];
            a[i] = Caps ? first_cap(t.field_a[i]) : t.field_a[i].b[0];
        }
        std::memset(text + n, 0, static_cast<std::size_t>(kPadded - n));
        std::memset(a + n, 0, static_cast<std::size_t>(kPadded - n));
    }
    // The rows as packed when the tables were loaded, or packed here when
    // the index was not built for these rows (tables filled by other means).
    FirstBytes(const RefTable<N>& t, int n, const FirstByteIndex<N>& index) : n_(n) {
        if (index.built && index.rows == n) {
            t_ = index.text;
            a_ = index.a;
        } else {
            pack(t, n, own_t_, own_a_);
        }
    }
    FirstBytes(const FirstBytes&) = delete;
    FirstBytes& operator=(const FirstBytes&) = delete;
    // The first row from i on whose text or field_a begins with c; n when none.
    int next(int i, char c) const { return next_first(t_, a_, n_, i, c); }

private:
    int n_;
    const char* t_ = own_t_;
    const char* a_ = own_a_;
    char own_t_[kPadded];
    char own_a_[kPadded];
};
// The address text in capitals, each blank run squeezed to its first blank
// and leading blanks cut, read sixteen bytes at a time from the field itself:
// most chunks hold no blank run and are written whole.
struct AddressText {
    static constexpr std::size_t W = Field<150>::width;
    char b[W + 16];
    std::size_t n = 0;
    sv view() const { return sv(b, n); }

    AddressText(const Field<W>& f, std::size_t len) {
        const char* p = f.b;
        std::size_t i = 0;
        while (i < len && is_blank(p[i])) ++i;
        bool prev_blank = false;
        auto one = [&](char c) {
            const bool blank = is_blank(c);
            b[n] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            n += !(blank && prev_blank);
            prev_blank = blank;
        };
#if defined(__SSE2__)
        for (; i + 16 <= sizeof f.b && i < len; i += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('a' - 1)),
                                                _mm_cmplt_epi8(c, _mm_set1_epi8('z' + 1)));
            const __m128i caps = _mm_sub_epi8(c, _mm_and_si128(lower, _mm_set1_epi8(32)));
            const std::size_t valid = std::min<std::size_t>(len - i, 16);
            const unsigned in = valid == 16 ? 0xFFFFu : (1u << valid) - 1;
            const unsigned blank =
                static_cast<unsigned>(_mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(' ')),
                                 _mm_cmpeq_epi8(c, _mm_set1_epi8('\t'))))) & in;
            if (blank & ((blank << 1) | (prev_blank ? 1u : 0u))) {
                alignas(16) char chunk[16];
                _mm_store_si128(reinterpret_cast<__m128i*>(chunk), c);
                for (std::size_t j = 0; j < valid; ++j) one(chunk[j]);
                continue;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b + n), caps);
            n += valid;
            prev_blank = (blank >> (valid - 1)) & 1u;
        }
#endif
        for (; i < len; ++i) one(p[i]);
    }
};

// The first two characters of field_a, blank-padded to two.
template <int N>
void set_two(Field<2>& f, const RefTable<N>& t, int i) {
    char d[2] = {' ', ' '};
    sv a = t.field_a[i].view();
    std::memcpy(d, a.data(), std::min<std::size_t>(a.size(), 2));
    f.set(sv(d, 2));
}

}  // namespace

// ---------------------------------------------------------------- tokenizer

int split_up(Engine& e, sv text) {
    ParserState& p = e.parse;
    WordArray& S = p.Street;
    for (int i = 0; i < WordArray::slots; ++i) {
        S.word_slot[i].clear();
        S.word_used[i].clear();
    }
    p.word_count = 1;
    // The separators, in the order that decides between two found at the
    // same place: " - ", ". ", ",", "#", " ", then the end mark "^".
    auto store = [&](sv w) {
        // Words beyond the array's capacity are dropped.
        if (p.word_count <= WordArray::max_words) {
            S.word_slot[p.word_count].set(w);
            S.word_used[p.word_count].set("N");
            return true;
        }
        return false;
    };
    sv rest = text;
    for (;;) {
        // The earliest separator, found in one pass over the rest.
        std::size_t at = 0;
        int which = -1;
        for (; at < rest.size() && which < 0; ++at) {
            switch (rest[at]) {
                case ' ': which = rest.substr(at, 3) == " - " ? 0 : 4; break;
                case '.': if (at + 1 < rest.size() && rest[at + 1] == ' ') which = 1; break;
                case ',': which = 2; break;
                case '#': which = 3; break;
                case '^': which = 5; break;
                default: break;
            }
        }
        if (which < 0) return 0;
        --at;
        sv w, next;
        switch (which) {
            case 0: w = rest.substr(0, at); next = rest.substr(at + 3); break;
            case 1: w = rest.substr(0, at + 1); next = rest.substr(at + 2); break;
            case 3: w = rest.substr(0, at + 1); next = rest.substr(at + 1); break;
            case 5: store(rest.substr(0, at)); return 1;
            default: w = rest.substr(0, at); next = rest.substr(at + 1); break;
        }
        if (store(w)) ++p.word_count;
        rest = next;
    }
}

void remove_empties(Engine& e) {
    ParserState& p = e.parse;
    WordArray& S = p.Street;
    int& wc = p.word_count;
    wc = std::min(wc, WordArray::slots) - 1;
    if (wc < 1) return;
    // A lettered word without hyphen loses its dots and every byte outside
    // printable ASCII.
    auto clean = [&S](int i) {
        sv w = field_text(S.word_slot[i]);
        bool lettered = std::any_of(w.begin(), w.end(), is_cap);
        if (!lettered || w.find('-') != sv::npos) return;
        Text<50> t;
        for (char c : w) {
            unsigned char u = static_cast<unsigned char>(c);
            if (c == '.') continue;
            if (c == '\t' || (u >= 32 && u <= 126)) t.push_back(c);
        }
        S.word_slot[i].set(t.view());
    };
    for (int i = 1; i <= wc; ++i) {
        clean(i);
        if (rtrim(field_text(S.word_slot[i])).empty()) {
            for (int j = i; j < wc; ++j) S.word_slot[j] = S.word_slot[j + 1];
            S.word_slot[wc].clear();
            --wc;
            // The word moved into the freed slot is not tested for emptiness
            // again, but it is cleaned like every other word.
            clean(i);
        }
    }
}

void Lonesome_char(Engine& e, char letter) {
    ParserState& p = e.parse;
    Words W{p};
    int& wc = p.word_count;
    const sv one(&letter, 1);
    int i = 0;
    for (int k = 1; k <= wc; ++k) {
        if (rtrim(W.word(k)) == one) {
            i = k;
            break;
        }
    }
    if (i == 0) return;
    if (i == 1) {
        if (!digit19(W.word(2))) return;
        if (digit19(W.word(3))) {
            W.set_word(1, "APT");
            Unique_err(e, LONE_A_AS_APT);
        } else {
            p.BEFORE.suite_number.set(one);
            W.use(1);
        }
        return;
    }
    if (!digit19(W.word(i - 1))) {
        if (i == wc) return;
        static constexpr sv designators = "*SUITE*UNIT*APP*APT*#*BUREAU*UNITE*";
        if (designators.find(W.word(i - 1)) != sv::npos) return;
        if (!digit19(W.word(i + 1))) return;
        W.set_word(i, "APT");
        Unique_err(e, LONE_A_AS_APT);
        return;
    }
    sv next = W.word(i + 1);
    if (next.empty() || !is_cap(next[0])) return;
    // The letter becomes the civic number's suffix; the word stays within its width.
    Text<50> joined(W.word(i - 1));
    joined.push_back(letter);
    W.set_word(i - 1, joined.view());
    for (int j = i; j < wc; ++j) p.Street.word_slot[j] = p.Street.word_slot[j + 1];
    p.Street.word_slot[wc].clear();
    --wc;
    Unique_err(e, CIVIC_SUFFIX);
}

int Suite_hyphen(Engine& e) {
    ParserState& p = e.parse;
    WordArray& S = p.Street;
    int& wc = p.word_count;
    int result = 0;
    if (wc < 1) return 0;
    for (int i = 1; i <= wc; ++i) {
        sv w = field_text(S.word_slot[i]);
        std::size_t h = w.find('-');
        if (h == sv::npos || w.empty() || !is_digit(w[0]) || i == wc) continue;
        // A split needs a free slot; a full array keeps the word whole.
        if (wc >= WordArray::max_words) break;
        for (int j = wc; j >= i; --j) {
            S.word_slot[j + 1] = S.word_slot[j];
            S.word_used[j + 1] = S.word_used[j];
        }
        Field<50> whole = S.word_slot[i];
        sv ws = whole.view();
        S.word_slot[i + 1].set(ws.substr(h + 1));
        S.word_used[i + 1].set("N");
        S.word_slot[i].set(ws.substr(0, h));
        p.BEFORE.suite_designator.set("HYPHEN");
        ++wc;
        result = 1;
    }
    return result;
}

// ---------------------------------------------------------------- direction

void Search_direct(Engine& e) {
    ParserState& p = e.parse;
    Words W{p};
    const auto& T = e.tables.VQDIRECT;
    const int n = loaded(T);
    Field<2>& dir = p.BEFORE.street_direction;
    // A row can equal a word only when its text or abbreviation begins with
    // the word's first byte.
    const FirstBytes<std::remove_cvref_t<decltype(T)>::rows, false> firsts(
        T, n, e.tables.direction_firsts);
    p.DIR_CHUNK = 0;
    int found = 0;
    for (int k = p.word_count; k >= 1 && found == 0; --k) {
        if (!W.free(k)) continue;
        sv w = W.word(k);
        if (w.empty()) continue;
        for (int i = firsts.next(0, w[0]); i < n; i = firsts.next(i + 1, w[0])) {
            if (same(T.text[i], w)) {
                set_two(dir, T, i);
                W.lang_append(T.code[i]);
                Unique_err(e, i <= 19 ? WORD_ABBREVIATED : STREET_DIRECTION);
            } else if (same(T.field_a[i], w)) {
                set_two(dir, T, i);
                sv a = row_a(T, i);
                W.lang_append(a == "W" || a == "O" ? T.code[i] : 'B');
            } else {
                continue;
            }
            W.use(k);
            found = k;
            break;
        }
    }
    p.DIR_CHUNK = found;

    const char d0 = dir.b[0];
    if ((d0 == 'E' || d0 == 'O' || d0 == 'W') && found - 1 >= 1 && W.free(found - 1)) {
        sv w = rtrim(W.word(found - 1));
        if (w.empty()) return;
        for (int i = firsts.next(0, w[0]); i < n; i = firsts.next(i + 1, w[0])) {
            if (!same(T.text[i], w) && !same(T.field_a[i], w)) continue;
            Unique_err(e, i <= 14 ? WORD_ABBREVIATED : STREET_DIRECTION);
            sv a = row_a(T, i);
            if (a == "N" || a == "S") {
                char two[2] = {a[0], d0};
                dir.set(sv(two, 2));
                W.use(found - 1);
                return;
            }
        }
    }
}

// ---------------------------------------------------------------- installation and box

namespace {

// Position of the earliest digit or '#' in w: 0 none, 1 digit, 2 '#'.
int earliest_digit(sv w, bool hash) {
    for (char c : w) {
        if (is_digit(c)) return 1;
        if (hash && c == '#') return 2;
    }
    return 0;
}

// The installation and box words, from the last free word to the first.
struct InstallScan {
    using Table = std::remove_cvref_t<decltype(std::declval<Engine&>().tables.VQINSTALL)>;

    Engine& e;
    Words W;
    ParsedAddress& B;
    const Table& T;
    const int rows;
    const FirstBytes<Table::rows, false> firsts;  // rows by their first byte
    const int word_count;
    int installation_word = 0;  // the word of the deferred installation
    Field<6> deferred_type;     // its type, a blank while none
    Text<120> name;             // kept within 15 characters by the rules below

    explicit InstallScan(Engine& eng)
        : e(eng),
          W{eng.parse},
          B(eng.parse.BEFORE),
          T(eng.tables.VQINSTALL),
          rows(loaded(eng.tables.VQINSTALL)),
          firsts(eng.tables.VQINSTALL, rows, eng.tables.installation_firsts),
          word_count(eng.parse.word_count) {
        deferred_type.set(" ");
    }

    void err(int code) { Unique_err(e, code); }
    int find_row(sv w) const {
        for (int r = firsts.next(0, w[0]); r < rows; r = firsts.next(r + 1, w[0]))
            if (same(T.text[r], w)) return r;
        return -1;
    }

    void box_row(int k);
    bool po_row(int k, int row);
    bool cp_row(int k, int row);
    void other_row(int k, int row);
    void take_at_once(int k, int row);
    void deferred_installation();
};

void InstallScan::box_row(int k) {
    if (W.word(k + 1).starts_with("CTR") && W.word(k - 1).starts_with("POSTAL")) {
        W.use(k - 1);
        W.use(k);
        W.use(k + 1);
        B.installation_qualifier.set("POSTAL BOX CTR");
        return;
    }
    if (W.word(k - 1).starts_with("PO")) {
        W.use(k - 1);
    } else if (W.word(k - 1).starts_with("OFFICE")) {
        W.use(k - 1);
        if (W.word(k - 2).starts_with("POST")) {
            W.use(k - 2);
            err(WORD_ABBREVIATED);
        }
    } else {
        err(BOX_DESIGNATOR);
    }
    W.use(k);
    B.box_type.set("PO Box");
    const int kind = earliest_digit(W.word(k + 1), true);
    if (kind == 2) {
        B.box_number.set(W.word(k + 2));
        W.use(k + 1);
        W.use(k + 2);
        err(BOX_DESIGNATOR);
    } else if (kind == 1) {
        B.box_number.set(W.word(k + 1));
        W.use(k + 1);
    }
}

// A PO row before a box word; false when the next word is none.
bool InstallScan::po_row(int k, int row) {
    const sv next = W.word(k + 1);
    auto box_word = [](sv x) {
        int letters = (x.find('X') != sv::npos) + (x.find('O') != sv::npos) +
                      (x.find('B') != sv::npos);
        return letters >= 2 || x.starts_with("BAG");
    };
    if (!T.field_a[row].view().starts_with("PO") || !box_word(next)) return false;
    if (!next.starts_with("BOX")) {
        err(BOX_WORD_FORM);
        err(APPROXIMATE);
    }
    W.use(k);
    W.use(k + 1);
    int number = k + 2;
    if (W.word(k + 2).starts_with("#")) {
        err(BOX_DESIGNATOR);
        W.use(k + 2);
        number = k + 3;
    }
    B.box_type.set("PO Box");
    if (has_digit(W.word(number))) {
        B.box_number.set(W.word(number));
        W.use(number);
    }
    return true;
}

// CP before a box number; the word CP stays free for the delivery-mode step.
bool InstallScan::cp_row(int k, int row) {
    const sv next = W.word(k + 1);
    if (row_text(T, row) != "CP" || earliest_digit(next, true) == 0) return false;
    if (earliest_digit(next, true) == 2) {
        B.box_number.set(W.word(k + 2));
        W.use(k + 1);
        W.use(k + 2);
    } else {
        B.box_number.set(next);
        W.use(k + 1);
    }
    return true;
}

// An installation written out in full is taken at once, most others are
// deferred until the scan is done.
void InstallScan::other_row(int k, int row) {
    const sv text = row_text(T, row);
    const sv type = T.field_a[row].view();
    const sv next = W.word(k + 1);
    bool at_once = false;
    if (text.starts_with("LETTER") && next.starts_with("CARRIER")) {
        W.use(k + 1);
        if (W.word(k + 2).starts_with("DEPOT")) {
            W.use(k + 2);
            at_once = true;
        }
    } else if (text.starts_with("RETAIL") && next.starts_with("POSTAL")) {
        W.use(k + 1);
        if (W.word(k + 2).starts_with("OUTLET")) {
            W.use(k + 2);
            at_once = true;
        }
    }
    if (!at_once && (type.starts_with("LCD") || type.starts_with("PDF") || type.starts_with("RPO") ||
                     type.starts_with("PO") || type.starts_with("CP"))) {
        deferred_type = T.field_a[row];
        installation_word = k;
        return;
    }
    take_at_once(k, row);
}

// The installation's name from the words after it.
void InstallScan::take_at_once(int k, int row) {
    auto nospace = [](sv s) {
        Text<40> t;
        for (char c : s)
            if (!is_blank(c)) t.push_back(c);
        return t;
    };
    if (nospace(T.text[row].view()).view() != nospace(T.field_a[row].view()).view())
        err(WORD_ABBREVIATED);
    B.installation_type = T.field_a[row];
    W.lang_append(T.code[row]);
    W.use(k);
    bool name_mode = true;
    for (int j = k + 1; j <= word_count; ++j) {
        if (!W.free(j)) continue;
        if (!name_mode) {
            W.to_extra(j);
        } else {
            auto t = join<120>(name.view(), W.word(j));
            if (ltrim(t.view()).size() > 15) {
                name_mode = false;
                W.to_extra(j);
            } else {
                name.assign(trim(t.view()));
                if (word_count - j > 2) name_mode = false;
            }
        }
        W.use(j);
    }
    if (blank_free_empty(B.installation_qualifier.view()))
        B.installation_qualifier.set(trim(name.view()));
}

// The deferred installation, when no other was taken, with its name.
void InstallScan::deferred_installation() {
    if (deferred_type.b[0] == ' ') return;
    if (rtrim(B.installation_type.view()).empty()) {
        B.installation_type = deferred_type;
        W.use(installation_word);
    }
    for (int j = installation_word + 1; j <= word_count; ++j) {
        if (!W.free(j)) continue;
        auto t = join<120>(name.view(), W.word(j));
        if (t.size() <= 15) {
            name.assign(trim(t.view()));
            W.use(j);
        } else {
            for (int m = j; m <= word_count; ++m) {
                if (!W.free(m)) continue;
                W.to_extra(m);
                W.use(m);
            }
            break;
        }
    }
    B.installation_qualifier.set(ltrim(name.view()));
}

}  // namespace

void Post_install(Engine& e) {
    InstallScan s(e);
    for (int k = s.word_count; k >= 1; --k) {
        if (!s.W.free(k)) continue;
        const sv w = s.W.word(k);
        if (w.empty()) continue;
        const int row = s.find_row(w);
        if (row < 0) continue;
        if (row == 14 || row == 16 || row == 19 || row == 20) {
            s.err(INSTALLATION_TYPE);
            s.err(APPROXIMATE);
        }
        if (row_text(s.T, row).starts_with("BOX")) s.box_row(k);
        else if (!s.po_row(k, row) && !s.cp_row(k, row)) s.other_row(k, row);
    }
    s.deferred_installation();
}

// ---------------------------------------------------------------- delivery mode

namespace {

// What a step of a word scan does next: go on with the next step of this
// word, go on with the next word, or end the routine.
enum class Then { go_on, next_word, stop };

// The delivery-mode search over the free words, from the last to the first.
// The members that name the word under scrutiny are set by find_word.
struct DelmodeScan {
    using Table = std::remove_cvref_t<decltype(std::declval<Engine&>().tables.VQDELIVERY)>;
    // The search list: the first 26 rows, ending at the first empty name
    // after the first entry.
    static constexpr int list_max = 26;

    Engine& e;
    Words words;
    ParsedAddress& parsed;
    const Table& table;
    const int word_count;
    const int list_rows;

    // The first bytes of the list's names, and the rows whose name begins
    // with a blank or is empty (which may end the list).
    DeliveryFirsts firsts;

    int at = 0;               // the word's index
    sv word;                  // its text
    int row = -1;             // the row that recognised it
    sv row_name;              // the row's name; the service row's after a two-word form
    sv kind;                  // the row's field_a: what the row names
    int service_row = -1;     // gives the service type and the route-number offset
    bool next_taken = false;  // the word after the designator belongs to it
    bool pair = false;        // a two-word route form was recognised

    explicit DelmodeScan(Engine& eng)
        : e(eng),
          words{eng.parse},
          parsed(eng.parse.BEFORE),
          table(eng.tables.VQDELIVERY),
          word_count(eng.parse.word_count),
          list_rows(std::min(loaded(eng.tables.VQDELIVERY), list_max)) {
        const DeliveryFirsts& x = eng.tables.delivery_firsts;
        if (x.built && x.rows == list_rows)
            firsts = x;
        else
            pack(table, list_rows, firsts);
    }
    // Packs the first bytes of rows 0..rows-1 of the search list.
    static void pack(const Table& t, int rows, DeliveryFirsts& x) {
        x = {};
        x.rows = rows;
        for (int i = 0; i < rows; ++i) {
            const char c = t.text[i].b[0];
            x.first_byte[i] = c;
            if (is_blank(c) || c == '\0') x.blank_first |= 1u << i;
        }
    }
    // The rows that a word beginning with c may match, or that may end the list.
    std::uint32_t rows_for(char c) const {
        std::uint32_t m = 0;
#if defined(__SSE2__)
        const __m128i cc = _mm_set1_epi8(c);
        for (int base = 0; base < 32; base += 16) {
            const __m128i f =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(firsts.first_byte + base));
            m |= static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(f, cc))) << base;
        }
#else
        for (int i = 0; i < list_rows; ++i)
            if (firsts.first_byte[i] == c) m |= 1u << i;
#endif
        const std::uint32_t in_list = list_rows >= 32 ? ~0u : (1u << list_rows) - 1;
        return (m | firsts.blank_first) & in_list;
    }

    void err(int code) { Unique_err(e, code); }
    // The word has a near form of the row's word.
    void err_approximate(int code) {
        err(code);
        err(APPROXIMATE);
    }
    sv name_of(int r) const {
        return (r >= 0 && r < loaded(table)) ? row_text(table, r, e.tables.delivery_lengths) : sv{};
    }
    sv kind_of(int r) const {
        return (r >= 0 && r < loaded(table)) ? table.field_a[r].view() : sv{};
    }
    sv word_before() const { return words.word(at - 1); }
    sv word_after() const { return words.word(at + 1); }

    bool find_word(int word_index);
    Then row_fits();
    bool two_letter_form_too_long() const;
    Then box_designator();
    Then general_delivery();
    Then route_family();
    Then mobile_route();
    Then poste_restante();
    Then rural_route();
    Then rurale_form();
    Then route_form();
    Then rural_form();
    Then service_form();
    Then suburban_service();
    Then route_number();
};

// The lowest row whose name begins the free word at; false when none.
bool DelmodeScan::find_word(int word_index) {
    at = word_index;
    word = words.word(at);
    if (word.empty()) return false;
    row = -1;
    // Names are cut of trailing blanks only when the first byte could end
    // the list or begin the word.
    for (std::uint32_t rows = rows_for(word[0]); rows != 0; rows &= rows - 1) {
        const int i = __builtin_ctz(rows);
        sv name = name_of(i);
        if (name.empty()) {
            if (i == 0) continue;
            break;
        }
        if (word.starts_with(name)) {
            row = i;
            break;
        }
    }
    if (row < 0) return false;
    row_name = name_of(row);
    kind = kind_of(row);
    service_row = row;
    next_taken = false;
    pair = false;
    return true;
}

// Box, general-delivery and mobile-route words are taken written out in
// full only; other route words are taken in any length.
Then DelmodeScan::row_fits() {
    if (kind.starts_with("PO Box") || kind.starts_with("CP") || kind.starts_with("MR") ||
        kind.starts_with("PR") || kind.starts_with("GD")) {
        if (word.starts_with("CASE") && !word_after().starts_with("POST")) return Then::next_word;
        if (blank_free_len(row_name) != blank_free_len(word)) return Then::next_word;
    } else if (row_name == "RURAL") {
        if (word.size() > 5 && word != "RURALE") {
            err_approximate(DELIVERY_MODE_INCONSISTENT);
            words.set_word(at, "RURALE");
            word = words.word(at);
        }
    } else if (blank_free_len(row_name) != blank_free_len(word)) {
        err_approximate(DELIVERY_MODE_INCONSISTENT);
    }
    return Then::go_on;
}

bool DelmodeScan::two_letter_form_too_long() const {
    return (row_name.starts_with("MR") || row_name.starts_with("SS") || row_name.starts_with("RR") ||
            row_name.starts_with("GD")) &&
           word.size() != 2;
}

Then DelmodeScan::box_designator() {
    bool after_case = false;
    if (kind.starts_with("CP")) {
        parsed.box_type.set("CP");
        if (row_name.starts_with("CASE")) {
            if (word_after() == "POSTALE") err(WORD_ABBREVIATED);
            else err_approximate(BOX_DESIGNATOR);
            words.use(at + 1);
            after_case = true;
        }
        if (row_name.starts_with("POSTALE") && word_before().starts_with("C")) {
            if (word_before() == "CASE") err(WORD_ABBREVIATED);
            else err_approximate(BOX_DESIGNATOR);
            words.use(at - 1);
        }
    } else {
        parsed.box_type.set("PO Box");
        if (word_before().starts_with("PO")) {
            words.use(at - 1);
        } else if (word_before().starts_with("OFFICE")) {
            words.use(at - 1);
            if (words.word(at - 2).starts_with("POST")) words.use(at - 2);
        }
    }
    words.use(at);
    int number = at + 1;
    if (word_after().starts_with("#")) {
        err(BOX_DESIGNATOR);
        words.use(at + 1);
        ++number;
    }
    if (after_case) ++number;
    if (has_digit(words.word(number))) {
        parsed.box_number.set(words.word(number));
        words.use(number);
    }
    return Then::stop;
}

Then DelmodeScan::general_delivery() {
    if ((row_name.starts_with("GEN") && !word.starts_with("GENERAL")) ||
        (row_name.starts_with("DEL") && !word.starts_with("DELIVERY")))
        err_approximate(GENERAL_DELIVERY);
    if (row_name.starts_with("GEN")) {
        sv next = word_after();
        if (next.substr(0, 3) == "DEL") {
            words.use(at + 1);
            if (next == "DELIVERY") {
                err(WORD_ABBREVIATED);
            } else {
                err_approximate(GENERAL_DELIVERY);
                e.parse.GD_FLAG.set("G");
            }
        } else {
            if (word_count == 1) {
                parsed.general_delivery.set(kind.substr(0, 2));
                words.use(at);
            }
            return Then::stop;
        }
    }
    if (row_name.starts_with("DELIVERY")) {
        sv prev = word_before();
        if (prev.starts_with("GEN") || prev.starts_with("GEMERAL") || prev.starts_with("GNERAL")) {
            words.use(at - 1);
            if (prev != "GENERAL") {
                err_approximate(GENERAL_DELIVERY);
                e.parse.GD_FLAG.set("G");
            }
        } else {
            return Then::stop;
        }
    }
    if (at > 3) {
        parsed.service_type.set("GD");
        parsed.route_number.set("");
        words.use(at);
        return Then::stop;
    }
    if (word.starts_with("GD")) {
        if (word.size() == 2) {
            e.parse.GD_FLAG.set("G");
        } else {
            e.parse.GD_FLAG.set("N");
            return Then::next_word;
        }
    }
    parsed.general_delivery.set(kind.substr(0, 2));
    words.use(at);
    return Then::stop;
}

Then DelmodeScan::route_family() {
    Then then = mobile_route();
    if (then == Then::go_on) then = poste_restante();
    if (then == Then::go_on) then = rural_route();
    if (then == Then::go_on) then = suburban_service();
    if (then != Then::go_on) return then;
    if (word.starts_with("MOBILE") && !word_after().starts_with("ROUTE")) return Then::next_word;
    return route_number();
}

Then DelmodeScan::mobile_route() {
    if (!kind.starts_with("MR")) return Then::go_on;
    if (word == "MOBILE") {
        if (!word_after().starts_with("ROUTE")) return Then::stop;
        words.use(at + 1);
        err(WORD_ABBREVIATED);
        next_taken = true;
    } else if (!(starts_digit(word_after()) || word_count == 1)) {
        return Then::stop;
    }
    return Then::go_on;
}

Then DelmodeScan::poste_restante() {
    if (!kind.starts_with("PR")) return Then::go_on;
    if (rtrim(row_name).size() != rtrim(word).size()) return Then::next_word;
    auto take = [&] {
        parsed.general_delivery.set(kind.substr(0, 2));
        words.use(at);
        return Then::stop;
    };
    // POSTE RESTANTE with its partner word written out, or only begun.
    auto take_pair = [&](bool written_out) {
        if (written_out) {
            err(WORD_ABBREVIATED);
        } else {
            err_approximate(GENERAL_DELIVERY);
            e.parse.GD_FLAG.set("P");
        }
        return take();
    };
    if (row_name.starts_with("POSTE")) {
        sv next = word_after();
        if (next.starts_with("R")) {
            words.use(at + 1);
            return take_pair(next == "RESTANTE");
        }
        if (word_count == 1) return take();
        return Then::next_word;
    }
    if (row_name.starts_with("RESTANTE")) {
        sv prev = word_before();
        if (!prev.starts_with("P")) return Then::stop;
        words.use(at - 1);
        return take_pair(prev == "POSTE");
    }
    take();
    if (word.starts_with("PR")) e.parse.GD_FLAG.set("P");
    return Then::stop;
}

Then DelmodeScan::rural_route() {
    if (!kind.starts_with("RR")) return Then::go_on;
    Then then = rurale_form();
    if (then == Then::go_on) then = route_form();
    if (then == Then::go_on) then = rural_form();
    if (then == Then::go_on) then = service_form();
    return then;
}

// ROUTE RURALE, recognised at RURALE.
Then DelmodeScan::rurale_form() {
    if (!word.starts_with("RURALE")) return Then::go_on;
    sv prev = word_before();
    if (!prev.starts_with("R")) return Then::next_word;
    if (prev != "ROUTE") err_approximate(SERVICE_TYPE);
    words.use(at);
    words.use(at - 1);
    err(WORD_ABBREVIATED);
    ++service_row;
    row_name = name_of(service_row);
    return Then::go_on;
}

// RURAL ROUTE or ROUTE RURALE, recognised at ROUTE.
Then DelmodeScan::route_form() {
    if (!row_name.starts_with("ROUTE")) return Then::go_on;
    bool rurale_after = false;
    if (word_before().starts_with("R")) {
        if (word_before() != "RURAL") err_approximate(SERVICE_TYPE);
        ++service_row;
        words.use(at);
        words.use(at - 1);
        err(WORD_ABBREVIATED);
        rurale_after = word_after().starts_with("R");
    } else {
        if (!word_after().starts_with("R")) return Then::next_word;
        rurale_after = true;
    }
    if (rurale_after) {
        if (!word_after().starts_with("RURALE")) err_approximate(SERVICE_TYPE);
        ++service_row;
        words.use(at);
        words.use(at + 1);
        err(WORD_ABBREVIATED);
        next_taken = true;
    }
    pair = true;
    if (word_before().starts_with("MOBILE")) return Then::next_word;
    return Then::go_on;
}

// RURAL ROUTE or ROUTE RURAL, recognised at RURAL.
Then DelmodeScan::rural_form() {
    if (word != "RURAL") return Then::go_on;
    if (word_after().starts_with("R")) {
        if (word_after() != "ROUTE") err_approximate(SERVICE_TYPE);
        words.use(at);
        words.use(at + 1);
        err(WORD_ABBREVIATED);
        pair = true;
        next_taken = true;
    } else if (word_before().starts_with("R")) {
        if (!word_before().starts_with("ROUTE")) err_approximate(SERVICE_TYPE);
        words.use(at);
        words.use(at - 1);
        err(WORD_ABBREVIATED);
        pair = true;
    }
    return pair ? Then::go_on : Then::next_word;
}

// SUBURBAN SERVICE or SERVICE SUBURBAIN, recognised at SERVICE.
Then DelmodeScan::service_form() {
    if (!word.starts_with("SERVICE")) return Then::go_on;
    if (word_before().starts_with("S")) {
        if (!word_before().starts_with("SUBURBAN")) err_approximate(SERVICE_TYPE);
        words.use(at);
        words.use(at - 1);
        err(WORD_ABBREVIATED);
        pair = true;
    } else if (word_after().starts_with("S")) {
        if (!word_after().starts_with("SUBURBAIN")) err_approximate(SERVICE_TYPE);
        words.use(at);
        words.use(at + 1);
        err(WORD_ABBREVIATED);
        pair = true;
        next_taken = true;
    }
    return pair ? Then::go_on : Then::next_word;
}

Then DelmodeScan::suburban_service() {
    if (!kind_of(service_row).starts_with("SS")) return Then::go_on;
    if (word_after().starts_with("SERVICE")) {
        words.use(at + 1);
        err(WORD_ABBREVIATED);
        next_taken = true;
    } else if (word_after().starts_with("RTE")) {
        err(SERVICE_TYPE);
        words.use(at);
        words.use(at + 1);
        next_taken = true;
    } else if (rtrim(word_before()) == "SERVICE") {
        words.use(at - 1);
        err(WORD_ABBREVIATED);
    } else if (!word.starts_with("SS") && !pair) {
        return Then::next_word;
    }
    return Then::go_on;
}

// The service type from the service row; the route number written against
// the designator (RR3) or in the word after it.
Then DelmodeScan::route_number() {
    parsed.service_type.set(kind_of(service_row).substr(0, 2));
    words.use(at);
    const std::size_t designator_len = name_of(service_row).size();
    if (word.size() > designator_len && word.size() <= 8) {
        if (is_digit(word[designator_len])) {
            parsed.route_number.set(word.substr(designator_len, 6));
            return Then::stop;
        }
        if (!words.free(at + 1)) return Then::stop;
        parsed.route_number.set(word_after().substr(0, 6));
        words.use(at + 1);
        return Then::stop;
    }
    int number = next_taken ? at + 2 : at + 1;
    if (!words.free(number)) return Then::stop;
    if (words.word(number).starts_with("#")) {
        err(SERVICE_TYPE);
        words.use(number);
        ++number;
        if (!words.free(number)) return Then::stop;
    }
    parsed.route_number.set(words.word(number).substr(0, 6));
    words.use(number);
    return Then::stop;
}

}  // namespace

void Find_delmode(Engine& e) {
    DelmodeScan scan(e);
    for (int at = scan.word_count; at >= 1; --at) {
        if (!scan.words.free(at) || !scan.find_word(at)) continue;
        if (scan.row_fits() == Then::next_word) continue;
        scan.words.lang_append(scan.table.code[scan.row]);
        if (scan.two_letter_form_too_long()) return;
        Then then;
        if (scan.kind.starts_with("CP") || scan.kind.starts_with("PO Box") || scan.kind.starts_with("Box"))
            then = scan.box_designator();
        else if (scan.kind.starts_with("GD"))
            then = scan.general_delivery();
        else
            then = scan.route_family();
        if (then == Then::stop) return;
    }
}

// ---------------------------------------------------------------- civic number, suite, name

namespace {

struct Candidates {
    int n = 0;
    int at[9] = {};        // word index of each candidate
    char yn[10] = {};      // 'Y' numeric, 'N' other
    char pos[10] = {};     // the word indexes as digits
    sv pattern() const { return sv(yn, static_cast<std::size_t>(n)); }
    sv positions() const { return sv(pos, static_cast<std::size_t>(n)); }
};

// A fraction word: a digit, a slash, then anything (1/2, 5/8). A word such as
// C/O is a word like any other.
bool fraction_word(sv w) { return w.size() >= 2 && w[1] == '/' && is_digit(w[0]); }

// Replaces the abbreviations RGE and TWP; true for a range-road word.
bool range_word(Engine& e, Words& W, int k) {
    sv w = W.word(k);
    if (w.starts_with("RGE")) {
        W.set_word(k, "RANGE");
        Unique_err(e, ADDRESS_FORM);
    } else if (w.starts_with("TWP")) {
        W.set_word(k, "TOWNSHIP");
        Unique_err(e, ADDRESS_FORM);
    }
    w = W.word(k);
    return w.starts_with("RANGE") || w.starts_with("TOWNSHIP");
}

// How a step of the number, suite and name sharing ends: go on with the
// next step, end the call asking for another, end the call done, or read
// the words afresh within the same call; general_steps sends a four-word
// form straight to the general steps.
enum class Share { go_on, call_again, done, read_again, general_steps };

// The sharing of the free words among civic number, suite and street name.
struct NumberSuiteName {
    Engine& e;
    Words W;
    ParsedAddress& B;
    const int word_count;
    int* const fraction;
    const sv province;
    Candidates c;
    bool suite_empty = true;

    NumberSuiteName(Engine& eng, int* fraction_code, sv province_text)
        : e(eng),
          W{eng.parse},
          B(eng.parse.BEFORE),
          word_count(std::min(eng.parse.word_count, WordArray::max_words)),
          fraction(fraction_code),
          province(province_text) {}

    void err(int code) { Unique_err(e, code); }
    // The word is part of the street name.
    void name(int k) { W.chunk(k, '?'); }
    int S(int m) const { return c.at[m - 1]; }
    sv w(int m) const { return W.word(c.at[m - 1]); }
    void civic(int m) { B.civic_number.set(w(m)); }
    void suite(int m) { B.suite_number.set(w(m)); }
    void extra_raw(sv text) {
        Text<400> t(e.parse.EXTRA_INFO.view());
        t.push_back(' ');
        t.append(text);
        e.parse.EXTRA_INFO.set(t.view());
    }
    // Moves words to the extra information in one piece.
    void to_extra(std::initializer_list<int> ks) {
        Text<400> t;
        for (int k : ks) {
            if (!t.empty()) t.push_back(' ');
            t.append(W.word(k));
            W.chunk(k, 'N');
            W.use(k);
        }
        extra_raw(t.view());
    }
    // The word index expected next in a run of words, looking towards index
    // at: a fraction between two words does not break the run.
    int past_fractions(int expect, int at) const {
        while (expect < at && fraction_word(rtrim(W.word(expect)))) ++expect;
        return expect;
    }
    static Text<200> joined(std::initializer_list<sv> parts) {
        Text<200> t;
        for (sv x : parts) {
            if (!t.empty()) t.push_back(' ');
            t.append(x);
        }
        return t;
    }

    void read_words();
    Share forms();
    Share word_before_numbers();
    Share three_candidates();
    Share four_candidates();
    Share words_then_suite_and_civic();
    Share civic_and_name();
    Share suite_and_civic_first();
    Share general();
    Share runs();
    void middle_numbers();
    Share leading_words();
    void street_name_length();
    void assignment();
};

// The free words that are no fraction become the candidates, each read as
// numeric or not; a fraction 1/4, 1/2 or 3/4 is taken as the civic suffix.
void NumberSuiteName::read_words() {
    c = Candidates{};
    for (int l = 1; l <= word_count; ++l) {
        if (!W.free(l)) continue;
        sv word = rtrim(W.word(l));
        // An empty word is no candidate: it must not become a name word
        // or extra information.
        if (word.empty()) continue;
        if (fraction_word(word)) {
            char f = word.starts_with("1/4")   ? '1'
                     : word.starts_with("1/2") ? '2'
                     : word.starts_with("3/4") ? '3'
                                           : 0;
            if (f) {
                *fraction = f;
                W.use(l);
            }
            continue;
        }
        if (c.n >= 9) continue;
        char yn;
        if (word.size() == 1) {
            yn = is_digit(word[0]) ? 'Y' : 'N';
        } else {
            sv last = word.size() >= 2 ? word.substr(word.size() - 2) : sv{};
            if (last == "TH" || last == "ND" || last == "ST" || last == "RD")
                yn = 'N';
            else
                yn = (starts_digit(word) && word.size() <= 6) ? 'Y' : 'N';
        }
        c.at[c.n] = l;
        c.yn[c.n] = yn;
        c.pos[c.n] = static_cast<char>('0' + std::min(l, 9));
        ++c.n;
    }
    suite_empty = blank_free_empty(B.suite_number.view());
}

// The forms, tried in order; go_on for the general steps.
Share NumberSuiteName::forms() {
    const sv pat = c.pattern();
    if (pat.starts_with("NYY")) return word_before_numbers();
    if (c.n == 3) return three_candidates();
    if (c.n == 4) {
        const Share s = four_candidates();
        if (s == Share::general_steps) return Share::go_on;
        if (s != Share::go_on) return s;
    }
    if (pat.starts_with("NNYYN")) return words_then_suite_and_civic();
    if (pat.starts_with("YY") && c.n == 2) return civic_and_name();
    if (pat.starts_with("YY")) return suite_and_civic_first();
    return Share::go_on;
}

Share NumberSuiteName::word_before_numbers() {
    to_extra({S(1)});
    err(SUITE_DESIGNATOR);
    err(APPROXIMATE);
    return Share::call_again;
}

Share NumberSuiteName::three_candidates() {
    const sv pat = c.pattern();
    const sv at = c.positions();
    if (pat == "YYY") {
        if (at == "124" || at == "125") {
            civic(1); suite(3); B.street_name.set(w(2)); name(S(2));
        } else {
            civic(2); suite(1); B.street_name.set(w(3)); name(S(3));
        }
    } else if (pat == "YNY") {
        if (suite_empty && B.street_type.view().starts_with("RD") && range_word(e, W, S(2))) {
            civic(1);
            int after = S(2) + 2;
            B.street_name.set(rtrim(joined({w(2), "ROAD", W.word(after)}).view()));
            name(S(2)); name(after); W.use(after);
            B.street_type.set("");
        } else if (suite_empty) {
            civic(1); suite(3); B.street_name.set(w(2)); name(S(2));
        } else {
            civic(1); B.street_name.set(joined({w(2), w(3)}).view()); name(S(2)); name(S(3));
        }
    } else if (pat == "YYN") {
        if (at == "124" && province.starts_with("AB")) {
            civic(1); B.street_name.set(w(2)); name(S(2)); to_extra({S(3)});
        } else {
            civic(2);
            if (suite_empty) suite(1); else to_extra({S(1)});
            B.street_name.set(w(3)); name(S(3));
        }
    } else if (pat == "YNN") {
        civic(1);
        if (S(3) == S(2) + 1) {
            B.street_name.set(joined({w(2), w(3)}).view()); name(S(2)); name(S(3));
        } else if (w(2).size() == 1) {
            B.street_name.set(w(3)); name(S(3));
            *fraction = w(2)[0];
        } else {
            B.street_name.set(w(2)); name(S(2)); to_extra({S(3)});
        }
    } else if (pat == "NYN") {
        civic(2); B.street_name.set(w(3)); name(S(3)); to_extra({S(1)});
    } else {  // NNN, NNY
        to_extra({S(1), S(2), S(3)});
    }
    W.use(S(1)); W.use(S(2)); W.use(S(3));
    return Share::done;
}

Share NumberSuiteName::four_candidates() {
    const sv pat = c.pattern();
    const sv at = c.positions();
    if (pat == "YNNY") {
        if (!blank_free_empty(B.street_type.view()) && at == "1245") {
            B.civic_number.set(W.word(1)); B.street_name.set(W.word(2));
            B.suite_number.set(W.word(5));
            W.use(1); W.use(2); W.use(4); W.use(5);
            err(SUITE_DESIGNATOR);
        } else if (!blank_free_empty(B.street_type.view()) &&
                   !blank_free_empty(B.street_direction.view()) && at == "1256") {
            B.civic_number.set(W.word(1)); B.street_name.set(W.word(2));
            B.suite_number.set(W.word(6));
            W.use(1); W.use(2); W.use(5); W.use(6);
            err(SUITE_DESIGNATOR);
        }
        return Share::general_steps;
    }
    if (pat == "YNYN") {
        B.civic_number.set(w(1));
        B.street_name.set(joined({w(2), w(3), w(4)}).view());
        for (int m = 1; m <= 4; ++m) W.use(S(m));
        name(S(2)); name(S(3)); name(S(4));
        return Share::done;
    }
    if (pat == "NYNN" || pat == "NYNY") {
        to_extra({S(1), S(2), S(3), S(4)});
        return Share::done;
    }
    return Share::go_on;
}

Share NumberSuiteName::words_then_suite_and_civic() {
    to_extra({S(1), S(2)});
    B.suite_number.set(w(3));
    B.civic_number.set(w(4));
    B.street_name.set(w(5));
    name(S(5));
    for (int m = 3; m <= 5; ++m) W.use(S(m));
    return Share::done;
}

Share NumberSuiteName::civic_and_name() {
    B.civic_number.set(w(1));
    B.street_name.set(w(2));
    name(S(2));
    W.use(S(1)); W.use(S(2));
    return Share::done;
}

// Two numbers and a name, a range road or words of the name after them.
Share NumberSuiteName::suite_and_civic_first() {
    if (!suite_empty) extra_raw(B.suite_number.view());
    B.suite_number.set(w(1));
    B.civic_number.set(w(2));
    W.use(S(1)); W.use(S(2));
    if (B.street_type.view().starts_with("RD") && range_word(e, W, S(3))) {
        sv fourth = c.n >= 4 ? w(4) : sv{};
        B.street_name.set(rtrim(joined({w(3), "ROAD", fourth}).view()));
        name(S(3)); W.use(S(3));
        if (c.n >= 4) { name(S(4)); W.use(S(4)); }
        B.street_type.set("");
        return Share::done;
    }
    // The name's words must follow one another; the first word off
    // them starts text of its own (a name line after the street
    // line), which goes to the extra information with what follows.
    bool off_name = false;
    for (int m = 3; m <= c.n; ++m) {
        if (m > 3 && S(m) != past_fractions(S(m - 1) + 1, S(m))) off_name = true;
        if (off_name) {
            to_extra({S(m)});
            continue;
        }
        // Measured as it will be stored: a name that fits the field is kept.
        auto t = tidy<200>(join<200>(B.street_name.view(), w(m)).view(), true, true);
        if (t.size() > 30) return Share::done;
        B.street_name.set(t.view());
        name(S(m)); W.use(S(m));
    }
    return Share::done;
}

Share NumberSuiteName::general() {
    if (runs() == Share::read_again) return Share::read_again;
    middle_numbers();
    if (leading_words() == Share::call_again) return Share::call_again;
    street_name_length();
    assignment();
    return Share::done;
}

// A word off the run of street words goes to the extra information and the
// words are read afresh.
Share NumberSuiteName::runs() {
    int first_n = -1;
    for (int m = 1; m <= c.n; ++m)
        if (c.yn[m - 1] == 'N') { first_n = m; break; }
    if (first_n <= 0) return Share::go_on;
    int expect = S(first_n) + 1;
    for (int m = first_n + 1; m <= c.n; ++m) {
        expect = past_fractions(expect, S(m));
        if (S(m) == expect) {
            ++expect;
        } else if (c.yn[m - 1] == 'N') {
            to_extra({S(m)});
            return Share::read_again;
        }
    }
    return Share::go_on;
}

// Of more than two numbers only the first and the last stay numbers.
void NumberSuiteName::middle_numbers() {
    int numbers = 0, first_y = 0, last_y = 0;
    for (int m = 1; m <= c.n; ++m) {
        if (c.yn[m - 1] != 'Y') continue;
        ++numbers;
        if (!first_y) first_y = m;
        last_y = m;
    }
    if (numbers > 2)
        for (int m = first_y + 1; m < last_y; ++m)
            if (c.yn[m - 1] == 'Y') c.yn[m - 1] = 'N';
}

// Leading words (a name line before the civic line) go to the extra
// information; the rest is read afresh, so that a unit before the
// civic number is read as the forms read it.
Share NumberSuiteName::leading_words() {
    const sv at = c.positions();
    if (c.pattern().starts_with("NNY") && at.starts_with("123")) {
        to_extra({S(1), S(2)});
        return Share::call_again;
    }
    if (c.pattern().starts_with("NNNY") && at.starts_with("1234")) {
        to_extra({S(1), S(2), S(3)});
        return Share::call_again;
    }
    return Share::go_on;
}

// The name words past 30 characters go to the extra information, the last first.
void NumberSuiteName::street_name_length() {
    std::size_t sum = 0;
    int cut_from = 0;
    for (int m = 1; m <= c.n; ++m) {
        if (c.yn[m - 1] != 'N' || !W.free(S(m))) continue;
        sum += w(m).size() + 1;
        // sum counts a blank after every word: the joined name is one shorter.
        if (sum - 1 > 30) { cut_from = m; break; }
    }
    if (!cut_from) return;
    for (int m = c.n; m >= cut_from; --m) {
        if (c.yn[m - 1] != 'N' || !W.free(S(m))) continue;
        W.to_extra(S(m));
        W.use(S(m));
    }
}

void NumberSuiteName::assignment() {
    for (int m = 1; m <= c.n; ++m) {
        if (!W.free(S(m))) continue;
        if (c.yn[m - 1] == 'Y') {
            if (blank_free_empty(B.civic_number.view()))
                B.civic_number.set(w(m));
            else
                B.suite_number.set(w(m));
        } else {
            auto t = join<200>(rtrim(B.street_name.view()), w(m));
            B.street_name.set(trim(t.view()));
            name(S(m));
        }
        W.use(S(m));
    }
}

}  // namespace

int Streetnum_suite(Engine& e, int* work, int* fraction, sv province) {
    (void)work;
    NumberSuiteName s(e, fraction, province);
    for (int reads = 0; reads <= WordArray::slots; ++reads) {
        s.read_words();
        Share end = s.forms();
        if (end == Share::go_on) end = s.general();
        if (end == Share::read_again) continue;
        return end == Share::call_again ? 0 : 1;
    }
    return 1;
}

// ---------------------------------------------------------------- civic branch

namespace {

// The initials of a list's words, one bit per capital letter; a list whose
// word begins otherwise does not compile.
template <std::size_t N>
constexpr std::uint32_t initials(const sv (&list)[N]) {
    std::uint32_t m = 0;
    for (sv x : list) {
        if (!is_cap(x[0])) throw "every listed word must begin with a capital";
        m |= 1u << (x[0] - 'A');
    }
    return m;
}
// w is one of the words of a list; its first byte rejects most words before
// they are compared.
template <std::size_t N>
bool one_of(sv w, const sv (&list)[N], std::uint32_t list_initials) {
    if (w.empty() || !is_cap(w[0]) || !((list_initials >> (w[0] - 'A')) & 1u)) return false;
    for (sv x : list)
        if (x[0] == w[0] && x == w) return true;
    return false;
}

Text<60> upper(sv s) {
    Text<60> t;
    for (char c : s) t.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
    return t;
}

// The civic branch of the parse: direction, suite designators, descriptor
// words, street type, then civic number, suite and street name with their
// fix-ups.
struct CivicBranch {
    Engine& e;
    Words W;
    ParsedAddress& B;
    const int word_count;
    const sv province;

    CivicBranch(Engine& eng, sv province_text)
        : e(eng), W{eng.parse}, B(eng.parse.BEFORE), word_count(eng.parse.word_count),
          province(province_text) {}

    void err(int code) { Unique_err(e, code); }
    void extra_raw(sv a, sv b = {}) {
        Text<400> t(e.parse.EXTRA_INFO.view());
        t.push_back(' ');
        t.append(a);
        if (!b.empty()) {
            t.push_back(' ');
            t.append(b);
        }
        e.parse.EXTRA_INFO.set(t.view());
    }

    bool table_suite_designators();
    void literal_suite_designators();
    void descriptor_words();
    void variant_street_types();
    void street_type_table();
    void civic_number_suite_name();
    bool civic_number_suffix();
    void fix_ups();
    void numbered_roads();
};

// Suite designators of the table; true when one ended the search.
bool CivicBranch::table_suite_designators() {
    const auto& SU = e.tables.VQSUITE;
    // The search list, trimmed once for all words: the first nine rows, up
    // to the first empty one after the first.
    sv list[9];
    int rows = 0;
    bool initial[256] = {};  // the first bytes of the listed texts
    for (int i = 0; i < std::min(loaded(SU), 9); ++i) {
        sv t = row_text(SU, i, e.tables.suite_lengths);
        if (t.empty() && i != 0) break;
        list[rows++] = t;
        if (!t.empty()) initial[static_cast<unsigned char>(t[0])] = true;
    }
    for (int k = word_count; k >= 1; --k) {
        if (!W.free(k)) continue;
        sv w = W.word(k);
        if (w.empty()) continue;
        // The earliest occurrence of a listed text in the word, the lower row
        // where two begin at the same place: the places in order, and at each
        // the rows in order.
        int r = -1;
        std::size_t at = 0;
        for (; at < w.size() && r < 0; ++at) {
            if (!initial[static_cast<unsigned char>(w[at])]) continue;
            for (int i = 0; i < rows; ++i) {
                const sv t = list[i];
                if (!t.empty() && t[0] == w[at] && w.substr(at, t.size()) == t) {
                    r = i;
                    break;
                }
            }
        }
        if (r < 0) continue;
        --at;
        const sv found = row_text(SU, r, e.tables.suite_lengths);
        if (found == "APP" && (w == "APPARTEMENT" || w == "APPART")) {
            W.set_word(k, "APP");
            w = W.word(k);
            err(WORD_ABBREVIATED);
        }
        if (found == "UNIT" && w == "UNITE") ++r;
        if (found == "#") err(SUITE_DESIGNATOR);
        if (found == "APARTMENT") err(WORD_ABBREVIATED);
        if (r == 0) err(SUITE_DESIGNATOR);
        const bool in_table = r < loaded(SU);
        const sv rtext = in_table ? row_text(SU, r, e.tables.suite_lengths) : sv{};
        if (at != 0 || w.size() > rtext.size()) continue;
        if (!W.free(k + 1)) {
            if (!blank_free_empty(B.street_direction.view()) &&
                blank_free_empty(B.suite_number.view())) {
                B.suite_number.set(rtrim(B.street_direction.view()));
                B.street_direction.set("");
            }
        } else if (W.word(k + 1).size() < 7) {
            B.suite_number.set(W.word(k + 1));
            W.use(k + 1);
        }
        if (in_table) {
            B.suite_designator = SU.field_a[r];
            W.lang_append(SU.code[r]);
        } else {
            B.suite_designator.set("");
        }
        W.use(k);
        if (rtext != "#") return true;
    }
    return false;
}

void CivicBranch::literal_suite_designators() {
    static constexpr sv literal[] = {"RM", "ROOM", "PH", "PIECE", "SALLE", "TH", "TWNHSE"};
    static constexpr std::uint32_t literal_initials = initials(literal);
    for (int i = 0; i <= word_count; ++i) {
        if (!W.free(i)) continue;
        sv w = W.word(i);
        sv designator;
        bool written_out = false;
        if (one_of(w, literal, literal_initials)) {
            designator = w;
        } else if (w == "PENTHOUSE") {
            designator = "PH";
            written_out = true;
        } else if (w == "TOWNHOUSE") {
            designator = "TWNHSE";
            written_out = true;
        } else {
            continue;
        }
        if (W.exactly_free(i + 1)) {
            B.suite_number.set(W.word(i + 1));
            W.use(i + 1);
        }
        B.suite_designator.set(designator);
        W.use(i);
        if (written_out) err(WORD_ABBREVIATED);
    }
}

// Descriptor words go to the extra information.
void CivicBranch::descriptor_words() {
    static constexpr sv floor_words[] = {"FL", "FLR", "FLOOR", "ETAGE"};
    static constexpr sv building_words[] = {"BG", "BLDG", "BUILDING", "ACC", "ACC#",
                                            "ACC'T", "ACCT", "PHASE", "TWR"};
    static constexpr sv single_words[] = {
        "BACK", "BASEMENT", "BSMT", "CONDO", "COMPLEX", "DEPARTMENT", "DEPT",
        "DOOR", "FACULTY", "HANGAR", "LOBBY", "LBBY", "LOCAL", "LOC",
        "LOGEMENT", "LOG", "LOWER", "PLANT", "PORTE", "REAR", "SECTION",
        "SIDE", "SOUS", "SOL", "UPPER", "UPPR", "WING"};
    static constexpr std::uint32_t floor_initials = initials(floor_words);
    static constexpr std::uint32_t building_initials = initials(building_words);
    static constexpr std::uint32_t single_initials = initials(single_words);
    auto take = [&](int k) {
        W.use(k);
        W.chunk(k, 'N');
    };
    for (int i = 0; i <= word_count; ++i) {
        if (!W.free(i)) continue;
        sv w = W.word(i);
        if (one_of(w, floor_words, floor_initials)) {
            take(i);
            if (W.exactly_free(i - 1) && !W.word(i - 1).empty()) {
                take(i - 1);
                extra_raw(W.word(i - 1), w);
            } else {
                extra_raw(w);
            }
        } else if (one_of(w, building_words, building_initials) || (w == "TOWER" && i == 1)) {
            if (W.exactly_free(i + 1) && !W.word(i + 1).empty()) {
                take(i + 1);
                extra_raw(w, W.word(i + 1));
            } else {
                extra_raw(w);
            }
            take(i);
        } else if (one_of(w, single_words, single_initials)) {
            extra_raw(w);
            take(i);
        }
    }
}

void CivicBranch::variant_street_types() {
    struct Variant {
        sv word, type, letters;
    };
    static constexpr Variant variants[] = {
        {"AUE", "AVE", "E"}, {"BD", "BLVD", "E"}, {"CR", "CRES", "E"}, {"CT", "CRT", "E"},
        {"LN", "LANE", "E"}, {"PLAC", "PLACE", "EF"}, {"PNT", "PT", "E"}, {"STR", "ST", "E"},
        {"WY", "WAY", "E"}, {"DRV", "DR", "E"}};
    for (int k = word_count; k >= 0; --k) {
        if (!W.free(k)) continue;
        sv w = W.word(k);
        auto v = std::find_if(std::begin(variants), std::end(variants), [&](const Variant& x) {
            return !w.empty() && x.word[0] == w[0] && x.word == w;
        });
        if (v == std::end(variants)) continue;
        B.street_type.set(v->type);
        for (char c : v->letters) W.lang_front(c);
        W.use(k);
        err(STREET_TYPE);
        break;
    }
}

// The street-type table, from the last free word on. A French form may be
// held back and taken only when no other row is.
void CivicBranch::street_type_table() {
    const auto& ST = e.tables.VQSTREET;
    const int rows = loaded(ST);
    const bool quebec = province.starts_with("QC");
    const bool no_postal = blank_free_empty(B.postal_code.view());
    static constexpr sv long_types[] = {"BOULEVARD", "CRESCENT", "PARKWAY",
                                        "CROISSANT", "TERRASSE", "PROMENADE",
                                        "HEIGHTS", "PRIVATE", "IMPASSE"};
    Text<6> held_type;
    int held_position = 0;
    bool taken = false;
    const FirstBytes<std::remove_cvref_t<decltype(ST)>::rows> firsts(ST, rows,
                                                                   e.tables.street_type_firsts);
    for (int k = word_count; k >= 1 && !taken; --k) {
        if (!W.free(k)) continue;
        const sv w = W.word(k);
        if (w.empty()) continue;
        if (w.size() > 6 && !no_postal &&
            std::none_of(std::begin(long_types), std::end(long_types),
                         [&](sv l) { return w.starts_with(l); }))
            continue;
        const auto word_caps = upper(w);
        for (int i = firsts.next(0, w[0]); i < rows; i = firsts.next(i + 1, w[0])) {
            const bool is_text = same_caps(ST.text[i], w);
            const bool is_abbreviation = same_caps(ST.field_a[i], w);
            if (!is_text && !is_abbreviation) continue;
            if (is_text && !is_abbreviation) err(WORD_ABBREVIATED);
            const auto a = upper(row_a(ST, i));
            const char code = ST.code[i];
            // After a row was taken, the tests on the word see an empty text.
            const sv pw = taken ? sv{} : word_caps.view();
            sv form;        // held form, when the row is held back
            sv type = a.view();
            bool take = false;
            if ((code != 'F' && code != 'B') || !held_type.empty()) {
                take = true;
            } else if (pw.starts_with("AVENUE") || pw.starts_with("BOULEVARD")) {
                if (quebec) form = pw.starts_with("AVENUE") ? sv("AV") : sv("BOUL");
                else take = true;
            } else if (pw.starts_with("PLACE")) {
                form = "PLACE";
            } else if (pw == "PL" || pw == "AVE") {
                type = pw;
                take = true;
            } else if (quebec || code == 'F') {
                form = a.view();
            } else {
                take = true;
            }
            if (!take) {
                held_type.assign(form);
                held_position = taken ? 0 : k;
                continue;
            }
            B.street_type.set(type);
            char letter = code;
            if (w == "AV" || w == "BOUL") letter = 'F';
            else if (w == "PL" || w == "AVE") letter = 'E';
            else if (w.starts_with("PLACE") || w.starts_with("AVENUE")) letter = quebec ? 'F' : 'E';
            W.lang_front(letter);
            W.use(k);
            taken = true;
        }
    }
    if (held_position != 0 && B.street_type.b[0] == ' ') {
        B.street_type.set(held_type.view());
        W.lang_front('F');
        W.use(held_position);
    }
}

void CivicBranch::civic_number_suite_name() {
    int work = 0;
    int fraction = ' ';
    for (int calls = 0; calls <= WordArray::slots; ++calls)
        if (Streetnum_suite(e, &work, &fraction, province) != 0) break;
    B.civic_suffix = static_cast<char>(fraction);
}

// A trailing letter of the civic number is its suffix; false when a civic
// number with letters inside ends the branch.
bool CivicBranch::civic_number_suffix() {
    sv civic = B.civic_number.view();
    std::size_t cap = 0;
    while (cap < civic.size() && !is_cap(civic[cap])) ++cap;
    if (cap == civic.size()) return true;
    if (cap + 1 == blank_free_len(civic)) {
        B.civic_suffix = civic[cap];
        B.civic_number.set(civic.substr(0, cap));
    } else if (civic.substr(cap) == "RE") {
        B.civic_suffix = 'E';
        B.civic_number.set(civic.substr(0, cap));
    } else {
        return false;
    }
    return true;
}

void CivicBranch::fix_ups() {
    auto empty = [](sv f) { return blank_free_empty(f); };
    if (empty(B.civic_number.view()) && !empty(B.suite_number.view())) {
        Text<6> d;
        for (char c : B.suite_designator.view())
            if (!is_blank(c)) d.push_back(c);
        if (d == "Unit") {
            B.suite_designator.set("");
            B.civic_number = B.suite_number;
            B.suite_number.set("");
        }
    }
    if (!empty(B.civic_number.view()) && !empty(B.suite_number.view()) &&
        !empty(B.suite_designator.view()) && empty(B.street_name.view())) {
        B.street_name.set(B.civic_number.view());
        B.civic_number = B.suite_number;
        B.suite_number.set("");
    }
    if (!empty(B.civic_number.view()) && !empty(B.suite_designator.view()) &&
        empty(B.suite_number.view()) && empty(B.street_name.view())) {
        B.street_name.set(B.suite_designator.view());
        B.suite_designator.set("");
    }
}

void CivicBranch::numbered_roads() {
    if (B.street_direction.view() == "NO" && B.municipality.view() == "RICHMOND") {
        B.street_direction.set(" ");
        Text<40> t("NO. ");
        t.append(B.street_name.view());
        B.street_name.set(t.view());
    }
}

void civic_branch(Engine& e, sv province) {
    CivicBranch b(e, province);
    Search_direct(e);
    if (!b.table_suite_designators()) {
        b.literal_suite_designators();
        b.descriptor_words();
    }
    b.variant_street_types();
    if (blank_free_empty(b.B.street_type.view())) b.street_type_table();
    b.civic_number_suite_name();
    if (!b.civic_number_suffix()) return;
    b.fix_ups();
    b.numbered_roads();
}

}  // namespace

// ---------------------------------------------------------------- driver

namespace {

// The parse of one address text: start, tokenizer and installation words,
// delivery mode and station words, then the civic or the delivery branch,
// and the closing steps.
struct ParseDriver {
    Engine& e;
    ParserState& p;
    Words W;
    ParsedAddress& B;
    const int& word_count;

    explicit ParseDriver(Engine& eng)
        : e(eng), p(eng.parse), W{eng.parse}, B(eng.parse.BEFORE), word_count(eng.parse.word_count) {}

    void err(int code) { Unique_err(e, code); }
    static bool set(sv f) { return !blank_free_empty(f); }

    void start();
    void station_words();
    bool civic() const;
    void delivery_branch();
    bool fixed_forms_apply() const;
    bool words_free(int n) const;
    void fixed_forms();
    void digit_words();
    void leading_extra_words();
    void general_delivery_written_out();
    void area();
    void remaining_words();
    void closing_steps();
};

// Start values, the words of the text, and the installation words unless a
// suite and civic number were split at a hyphen.
void ParseDriver::start() {
    for (auto* f : {&B.box_number, &B.box_type, &B.installation_type, &B.general_delivery})
        f->set(" ");
    B.installation_qualifier.set(" ");
    // split_up empties the word slots and flags itself.
    for (int i = 0; i < WordArray::slots; ++i) p.EXTRA_CHUNK[i].set("Y");

    // Capitals, blank runs squeezed, leading blanks cut.
    const int len = std::clamp(p.ADDR_LEN, 0, static_cast<int>(p.ADDR_LINES_123.size()));
    const AddressText text(p.ADDR_LINES_123, static_cast<std::size_t>(len));
    p.word_count = 1;
    split_up(e, text.view());
    remove_empties(e);
    Lonesome_char(e, 'A');
    if (Suite_hyphen(e) == 0) Post_install(e);
}

// A station word after a box, route or general-delivery word.
void ParseDriver::station_words() {
    if (!((set(B.box_type.view()) || set(B.service_type.view()) ||
           set(B.general_delivery.view())) &&
          word_count >= 4))
        return;
    for (int i = 3; i <= word_count; ++i) {
        if (!W.free(i) || W.word(i) != "STATION") continue;
        if (set(B.installation_type.view())) {
            auto t = join<60>(B.installation_type.view(), B.installation_qualifier.view());
            B.installation_qualifier.set(tidy<60>(t.view(), true, false).view());
        }
        err(WORD_ABBREVIATED);
        B.installation_type.set("STN");
        W.use(i);
        if (!W.exactly_free(i + 1)) continue;
        if (W.exactly_free(i + 2)) {
            auto t = join<120>(trim(W.word(i + 1)), trim(W.word(i + 2)));
            if (t.size() <= 15) {
                B.installation_qualifier.set(t.view());
            } else {
                B.installation_qualifier.set(trim(W.word(i + 1)));
                W.to_extra(i + 2);
            }
            W.use(i + 1);
            W.use(i + 2);
        } else {
            B.installation_qualifier.set(W.word(i + 1));
            W.use(i + 1);
        }
    }
}

// No box, installation or general-delivery word: a civic address.
bool ParseDriver::civic() const {
    return !set(B.box_type.view()) && !set(B.installation_type.view()) &&
           !set(B.general_delivery.view());
}

void ParseDriver::delivery_branch() {
    if (fixed_forms_apply()) fixed_forms();
    if (fixed_forms_apply()) digit_words();
    leading_extra_words();
    general_delivery_written_out();
    area();
    remaining_words();
}

// An installation alone, with no box, route or general-delivery word.
bool ParseDriver::fixed_forms_apply() const {
    return B.installation_type.b[0] != ' ' && B.box_type.b[0] == ' ' &&
           B.general_delivery.b[0] == ' ' && !set(B.route_number.view()) &&
           !set(B.service_type.view());
}

// Words 1 to n exist and are free.
bool ParseDriver::words_free(int n) const {
    if (n > word_count) return false;
    for (int k = 1; k <= n; ++k)
        if (!W.flag(k).starts_with("N")) return false;
    return true;
}

// Route and box words written without their usual words.
void ParseDriver::fixed_forms() {
    auto w = [&](int k) { return W.word(k); };
    auto route = [&](int n, sv type, int number) {
        B.service_type.set(type);
        B.route_number.set(w(number));
        for (int k = 1; k <= n; ++k) W.use(k);
        err(SERVICE_TYPE);
    };
    auto box = [&](int n, sv type, int number) {
        B.box_type.set(type);
        B.box_number.set(w(number));
        for (int k = 1; k <= n; ++k) W.use(k);
        err(BOX_DESIGNATOR);
    };
    if (words_free(4) && w(1).starts_with("R") && w(3).starts_with("R")) route(4, "RR", 4);
    if (words_free(3)) {
        if (w(1).starts_with("C") && w(2).starts_with("P")) box(3, "CP", 3);
        else if (w(1).starts_with("CASE")) box(3, "CP", 3);
        else if (w(1).starts_with("R") && w(2).starts_with("R")) route(3, "RR", 3);
        else if (w(1).starts_with("S") && w(2).starts_with("S")) route(3, "SS", 3);
        else if (w(1).starts_with("ROUTE") || w(1).starts_with("RURAL") || w(1).starts_with("SUBUR") ||
                 w(1).starts_with("SERVI") || w(2).starts_with("RURAL") || w(2).starts_with("ROUTE") ||
                 w(2).starts_with("SERVI"))
            route(3, "RR", 3);
    }
    if (words_free(2)) {
        if (w(1).starts_with("POBX")) box(2, "PO BOX", 2);
        else if (w(1).starts_with("BP") || w(1).starts_with("CASE")) box(2, "CP", 2);
        else if (w(1).starts_with("RTE")) route(2, "RR", 2);
        else if (w(1).starts_with("ROUTE") || w(1).starts_with("RURAL") || w(1).starts_with("SUBUR"))
            route(2, "RR", 2);
    }
}

// Every free word with a digit becomes the box number; the last one stays.
void ParseDriver::digit_words() {
    for (int k = 1; k <= word_count; ++k) {
        if (!W.free(k)) continue;
        sv w = rtrim(W.word(k));
        if (w.empty() || !has_digit(w)) continue;
        B.box_number.set(w);
        W.use(k);
    }
}

// Free words in front of a box, route or general-delivery word.
void ParseDriver::leading_extra_words() {
    if (!(set(rtrim(B.box_type.view())) || set(rtrim(B.service_type.view())) ||
          set(rtrim(B.general_delivery.view()))))
        return;
    for (int k = 1; k <= word_count && W.free(k); ++k) {
        W.to_extra(k);
        W.use(k);
    }
}

void ParseDriver::general_delivery_written_out() {
    if (!(set(B.installation_type.view()) || set(B.general_delivery.view()))) return;
    Text<400> run;
    int last = 0;
    for (int k = 1; k <= word_count && W.free(k); ++k) {
        if (!run.empty()) run.push_back(' ');
        run.append(W.word(k));
        last = k;
    }
    auto t = tidy<400>(run.view(), true, false);
    if (last == 0 || t.empty()) return;
    bool hit = false;
    if (COMPARE(t.view(), "GENERAL DELIVERY") == 'Y') {
        B.general_delivery.set("GD");
        p.GD_FLAG.set("G");
        hit = true;
    } else if (COMPARE(t.view(), "POSTE RESTANTE") == 'Y') {
        B.general_delivery.set("PR");
        p.GD_FLAG.set("P");
        hit = true;
    }
    if (hit) {
        for (int k = 1; k <= last; ++k) W.use(k);
        err(GENERAL_DELIVERY);
    }
}

// With no installation, the free words make up the installation area.
void ParseDriver::area() {
    if (set(B.installation_type.view()) || set(B.installation_qualifier.view())) return;
    bool open = !set(B.installation_area.view());
    for (int i = 1; i <= word_count; ++i) {
        if (!W.free(i)) continue;
        sv w = W.word(i);
        if (w == "BUREAU-CHEF" || w == "MAIN") {
            B.installation_qualifier.set(w.substr(0, 15));
        } else {
            auto t = join<200>(B.installation_area.view(), w);
            if (t.size() > 30) open = false;
            if (open)
                B.installation_area.set(tidy<200>(t.view(), true, false).view());
            else
                W.to_extra(i);
        }
        W.use(i);
    }
}

void ParseDriver::remaining_words() {
    for (int i = 1; i <= word_count; ++i) {
        if (!W.free(i)) continue;
        sv w = W.word(i);
        auto t = join<200>(rtrim(B.installation_area.view()), w);
        if (t.size() <= 30) {
            B.installation_area.lset(tidy<200>(t.view(), true, true).view());
        } else {
            W.append_extra(w);
        }
        W.use(i);
    }
}

void ParseDriver::closing_steps() {
    if (B.suite_designator.view() == "HYPHEN" && blank_free_empty(B.suite_number.view()))
        B.suite_designator.set(" ");
    Text<29> seq(field_text(p.EXTRA_SEQUENCE));
    for (int k = 1; k <= std::min(word_count, WordArray::max_words); ++k)
        seq.append(p.EXTRA_CHUNK[k].view());
    p.EXTRA_SEQUENCE.set(seq.view());
    p.EXTRA_INFO.set(trim(field_text(p.EXTRA_INFO)));
}

}  // namespace

namespace {
template <int N>
void measure_rows(TextLengths<N>& x, const RefTable<N>& t) {
    for (int i = 0; i < N; ++i) x.len[i] = static_cast<unsigned char>(row_text(t, i).size());
    x.rows = loaded(t);
    x.built = true;
}
template <bool Caps, int N>
void index_rows(FirstByteIndex<N>& x, const RefTable<N>& t) {
    x.rows = loaded(t);
    FirstBytes<N, Caps>::pack(t, x.rows, x.text, x.a);
    x.built = true;
}
}  // namespace

void index_tables(Tables& t) {
    index_rows<true>(t.street_type_firsts, t.VQSTREET);
    index_rows<false>(t.direction_firsts, t.VQDIRECT);
    index_rows<false>(t.installation_firsts, t.VQINSTALL);
    DelmodeScan::pack(t.VQDELIVERY, std::min(loaded(t.VQDELIVERY), DelmodeScan::list_max),
                      t.delivery_firsts);
    t.delivery_firsts.built = true;
    measure_rows(t.delivery_lengths, t.VQDELIVERY);
    measure_rows(t.suite_lengths, t.VQSUITE);
}

// Flattened: the recognisers' steps are small functions of this file, and
// the compiler's unit-wide inlining budget would otherwise leave some of them
// and the string helpers they use as calls.
[[gnu::flatten]] void parse_st(Engine& e, sv province) {
    ParseDriver d(e);
    d.start();
    if (d.word_count >= 1 && d.word_count <= 9) {
        Find_delmode(e);
        d.station_words();
        if (d.civic())
            civic_branch(e, province);
        else
            d.delivery_branch();
    }
    d.closing_steps();
}

}  // namespace qarn
