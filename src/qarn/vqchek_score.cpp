// Scoring one candidate postal record against VALID: the match pattern and its
// score, with the repairs that an accepted variant of a component allows.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/fncomp.h"
#include "qarn/uniq_err.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek.h"

namespace qarn {

namespace {

using sv = std::string_view;

using Work = Text<200>;  // joined texts: a few fields of at most 151 characters

constexpr int kMaxStreetRepairs = 16;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool all_digits(sv s) {
    for (char c : s)
        if (!is_digit(c)) return false;
    return true;
}

bool has_digit(sv s) {
    for (char c : s)
        if (is_digit(c)) return true;
    return false;
}

// Val(f.view()) of a narrow number field, read in place up to its NUL: too
// short to overflow.
template <std::size_t W>
long field_value(const Field<W>& f) {
    static_assert(W <= 18);
    const char* b = f.b;
    if constexpr (W == 6) {
        if (long v; six_digits(b, v)) return v;
    }
    std::size_t i = 0;
    while (i < W && (b[i] == ' ' || (b[i] >= '\t' && b[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < W && (b[i] == '+' || b[i] == '-')) neg = b[i++] == '-';
    long v = 0;
    for (; i < W && is_digit(b[i]); ++i) v = v * 10 + (b[i] - '0');
    return neg ? -v : v;
}

// Whether Edit(f, UPPER | NO_BLANKS) equals want, compared while the field is
// read: no edited copy is built, and a table row that differs is left at its
// first differing letter.
template <std::size_t W>
bool upper_blank_free_is(const Field<W>& f, sv want) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < W && f.b[i] != '\0'; ++i) {
        char ch = f.b[i];
        if (ch == ' ' || ch == '\t') continue;
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - ('a' - 'A'));
        if (k == want.size() || ch != want[k]) return false;
        ++k;
    }
    return k == want.size();
}

// The row of VQSTREET whose abbreviation reads as want in capitals without
// blanks (the first such row, or with last the last); -1 when none. Only rows
// whose first byte in capitals (packed when the tables were loaded) is want's
// first letter, a blank or, for an empty want, the NUL can be such a row.
int street_type_row(const Tables& t, sv want, bool last) {
    const auto& st = t.VQSTREET;
    const auto& x = t.street_type_firsts;
    const int n = st.count < 0 ? 0 : (st.count > st.rows ? st.rows : st.count);
    if (!x.built || x.rows != n) {
        for (int k = 0; k < n; ++k) {
            const int i = last ? n - 1 - k : k;
            if (upper_blank_free_is(st.field_a[i], want)) return i;
        }
        return -1;
    }
    const char c0 = want.empty() ? '\0' : want[0];
#if !defined(__SSE2__)
    auto may = [&](int i) {
        const char a = x.a[i];
        return a == c0 || a == ' ' || a == '\t';
    };
#endif
#if defined(__SSE2__)
    // Sixteen first bytes at a time; the padding past row n is never a row.
    const __m128i cc = _mm_set1_epi8(c0), sp = _mm_set1_epi8(' '), tb = _mm_set1_epi8('\t');
    auto rows_at = [&](int base) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x.a + base));
        unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(a, cc), _mm_or_si128(_mm_cmpeq_epi8(a, sp), _mm_cmpeq_epi8(a, tb)))));
        if (n - base < 16) m &= (1u << (n - base)) - 1;
        return m;
    };
    if (last) {
        for (int base = (n - 1) / 16 * 16; base >= 0; base -= 16) {
            for (unsigned m = rows_at(base); m;) {
                const int bit = 31 - __builtin_clz(m);
                m &= ~(1u << bit);
                if (upper_blank_free_is(st.field_a[base + bit], want)) return base + bit;
            }
        }
        return -1;
    }
    for (int base = 0; base < n; base += 16) {
        for (unsigned m = rows_at(base); m; m &= m - 1) {
            const int i = base + __builtin_ctz(m);
            if (upper_blank_free_is(st.field_a[i], want)) return i;
        }
    }
#else
    for (int k = 0; k < n; ++k) {
        const int i = last ? n - 1 - k : k;
        if (may(i) && upper_blank_free_is(st.field_a[i], want)) return i;
    }
#endif
    return -1;
}

// Edit(f, NO_BLANKS), or with upper Edit(f, UPPER | NO_BLANKS), of a narrow
// field, built in place.
template <std::size_t W>
Text<W> blank_free(const Field<W>& f, bool upper = false) {
    Text<W> t;
    char* o = t.data();
    std::size_t k = 0;  // at most W: the text holds it
    for (std::size_t i = 0; i < W && f.b[i] != '\0'; ++i) {
        char ch = f.b[i];
        if (blanks::is_blank(ch)) continue;
        if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - ('a' - 'A'));
        o[k++] = ch;
    }
    t.written(k);
    return t;
}

// A six-character field's text is all blanks (blank_free_empty of its view);
// six spaces, the usual padding, are read in one comparison.
bool blank6(const Field<6>& f) {
    std::uint64_t x = 0;
    std::memcpy(&x, f.b, 6);
    if (x == 0x202020202020ull) return true;
    for (std::size_t i = 0; i < 6 && f.b[i] != '\0'; ++i)
        if (!blanks::is_blank(f.b[i])) return false;
    return true;
}

// A small letter in a narrow field's text.
template <std::size_t W>
bool has_small_letter(const Field<W>& f) {
    for (std::size_t i = 0; i < W && f.b[i] != '\0'; ++i)
        if (f.b[i] >= 'a' && f.b[i] <= 'z') return true;
    return false;
}

// Whether Edit(a, NO_BLANKS) equals Edit(b, NO_BLANKS), compared in place.
bool blank_free_equal(sv a, sv b) {
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && blanks::is_blank(a[i])) ++i;
        while (j < b.size() && blanks::is_blank(b[j])) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (a[i++] != b[j++]) return false;
    }
}

// Whether Edit(a, TRIM | UPPER) equals Edit(b, TRIM | UPPER), compared in place.
bool upper_trimmed_equal(sv a, sv b) {
    a = blanks::rtrim(a);
    b = blanks::rtrim(b);
    if (a.size() != b.size()) return false;
    // Most candidates of a walk carry the name as given.
    if (std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
    auto up = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - ('a' - 'A')) : ch; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i])) return false;
    return true;
}

Work join(std::initializer_list<sv> parts) {
    Work w;
    for (sv p : parts) w.append(p);
    return w;
}

void yes(Engine& e, Pattern& p, double add = 1.0) {
    append_letter(p, 'Y');
    e.chek.NO_OF_MATCHES += add;
}
void no(Pattern& p) { append_letter(p, 'N'); }

// Letters from..from+s.size()-1 of the pattern spell s.
bool letters_are(const Pattern& p, int from, sv s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (letter(p, from + static_cast<int>(i)) != s[i]) return false;
    return true;
}

// EXTRA_INFO := EXTRA_INFO, a blank and text (cut at the field's capacity).
void append_extra(Engine& e, sv text) {
    Field<151>& x = e.parse.EXTRA_INFO;
    Text<Field<151>::width> t(x.view());
    t.push_back(' ');
    t.append(text);
    x.set(t.view());
}

// The blank-free civic number followed by its suffix character, a blank one
// included: a road number never equals a text that ends in a blank.
Text<8> civic_and_suffix(const ParsedAddress& v) {
    Text<8> t(Edit(v.civic_number.view(), NO_BLANKS).view());
    if (v.civic_suffix != '\0') t.push_back(v.civic_suffix);
    return t;
}

template <int N>
int rows_of(const RefTable<N>& t) {
    return t.count < 0 ? 0 : (t.count > N ? N : t.count);
}

bool is_fraction(char c) { return c == '1' || c == '2' || c == '3'; }

// The trimmed municipality of VALID equals the candidate's area and its
// municipality, and the candidate needs no delivery information.
bool municipality_stands_for_station(Engine& e, sv area, sv muni) {
    EditText vm = Edit(e.parse.VALID.municipality.view(), TRIM);
    return vm.view() == area && vm.view() == muni && e.isam.VQPOST0.delivery_info_flag == 'Y';
}

// The route number of VALID, printable and blank-free, zero-filled on the left to four.
Text<8> route_digits(sv route) {
    EditText t = Edit(route, PRINTABLE_NO_BLANKS);
    Text<8> r;
    for (std::size_t n = t.size(); n < 4; ++n) r.push_back('0');
    r.append(t.view());
    return r;
}

// One candidate scored against VALID: what the caller hands over and what one
// position passes on to a later one. VALID and the candidate are read through
// the engine: a repair on the way may read another candidate.
struct Scoring {
    Engine& e;
    Field<30>& muni_key;
    const check_param& param;
    long number_value;
    bool same_code = false;   // the postal codes are equal
    char lvr_class = ' ';     // 'N' an apartment building, 'Y' another large-volume receiver
    char single_address = 'N';
    long number = 0;          // the value of the civic number
    long begin = 0, end = 0;  // the values of the candidate's range

    Scoring(Engine& en, long nv, Field<30>& mk, const check_param& pa)
        : e(en), muni_key(mk), param(pa), number_value(nv) {}

    ParsedAddress& valid() const { return e.parse.VALID; }
    const Post0& post0() const { return e.isam.VQPOST0; }
    const Post1& post1() const { return e.isam.VQPOST1; }
    Pattern& pattern() const { return e.chek.THIS_PATTERN; }
};

// Positions 9 to 11 of a civic candidate of record type 2 (view VQPOST2).
void street_served(Scoring& s) {
    Engine& e = s.e;
    const long number_value = s.number_value;
    CheckerState& c = e.chek;
    ParsedAddress& v = e.parse.VALID;
    const Post2& p2 = e.isam.VQPOST2;
    Pattern& t = c.THIS_PATTERN;

    if (!all_digits(Edit(p2.begin_box.view(), TRIM).view()) ||
        !all_digits(Edit(p2.end_box.view(), TRIM).view())) {
        yes(e, t);
        return;
    }
    if (Val(p2.begin_box.view()) > number_value || Val(p2.end_box.view()) < number_value) no(t);
    else yes(e, t);

    // Service type.
    if (v.service_type.view() == p2.service_type.view()) {
        yes(e, t);
    } else if (blanks::blank_free_empty(v.service_type.view())) {
        if (c.SKIPRURAL == 'Y') append_letter(t, 'Y');
        else no(t);
    } else {
        const auto& d = e.tables.VQDELIVERY;
        EditText cand = Edit(p2.service_type.view(), TRIM | UPPER);
        int row = 0;
        for (int i = 0; i < rows_of(d); ++i) {
            if (cand.view().starts_with(Edit(d.field_a[i].view(), TRIM | UPPER).view())) {
                row = i;
                break;
            }
        }
        EditText in = Edit(v.service_type.view(), TRIM | UPPER);
        if (Edit(d.field_b[row].view(), TRIM | UPPER).view().starts_with(in.view())) {
            v.service_type.set(p2.service_type.view());
            yes(e, t);
            c.TRANSLATED = 'Y';
        } else {
            no(t);
        }
    }

    // Route number.
    if (v.route_number.size() == 0) {
        no(t);
        return;
    }
    Text<8> r = route_digits(v.route_number.view());
    if (Left(r.view(), 4).view() == p2.route_number.view()) yes(e, t);
    else if (r.view() == "0000") {
        if (c.SKIPRURAL == 'Y') append_letter(t, 'Y');
        else no(t);
    } else {
        no(t);
    }
}

// Suite position 9 of a civic candidate; only a numeric suite range decides
// single_address anew (otherwise the range's value stands).
void suite_position(Scoring& s) {
    Engine& e = s.e;
    const long v = s.number;
    CheckerState& c = e.chek;
    const ParsedAddress& va = e.parse.VALID;
    const Post0& p0 = e.isam.VQPOST0;
    const Post1& p1 = e.isam.VQPOST1;
    Pattern& t = c.THIS_PATTERN;

    // No suite range: both ends blank (trimmed, they are empty).
    if (blank6(p1.begin_suite) && blank6(p1.end_suite)) {
        const bool no_suite = blank6(va.suite_number);
        if (p0.lvr_flag == 'A' && same_text(va.postal_code, p0.postal_code) && no_suite &&
            c.APTQ == 'N') {
            c.APTQ = 'Y';
            ++e.start.VQSTAT_REC[201];
        }
        if (!no_suite) yes(e, t);
        else if (!blank6(va.suite_designator)) no(t);
        else yes(e, t);
        return;
    }
    const sv bs = blanks::rtrim(p1.begin_suite.view());
    const sv es = blanks::rtrim(p1.end_suite.view());
    if (!all_digits(bs) || !all_digits(es)) {
        yes(e, t);
        return;
    }
    // The input's suite is read only against a numeric suite range.
    const auto in = blank_free(va.suite_number);
    Text<16> digits;
    char k = 'Y';
    for (char ch : in.view()) {
        if (is_digit(ch)) digits.push_back(ch);
        else if (is_letter(ch)) k = 'Y';
        else k = 'N';
    }
    if (k == 'N') {
        no(t);
        return;
    }
    long l = Val(digits.view()), m = Val(bs), n = Val(es);
    long begin = Val(p1.begin_number.view()), end = Val(p1.end_number.view());
    if (begin == end) {
        if (l < m || l > n) {
            no(t);
        } else {
            EditText bsf = Edit(bs, NO_BLANKS);
            bool one_suite = !bsf.empty() && bsf.view() == Edit(es, NO_BLANKS).view();
            yes(e, t, one_suite || !in.empty() ? 1.1 : 1.0);
        }
        s.single_address = 'Y';
        return;
    }
    if (v == begin) {
        if (l < m) no(t);
        else yes(e, t);
    } else if (v == end) {
        if (l > n) no(t);
        else yes(e, t);
    } else {
        yes(e, t);
    }
    s.single_address = 'N';
}

// The score adjustments that look at the whole pattern.
void apply_rules(const Scoring& s) {
    Engine& e = s.e;
    const char lvr_class = s.lvr_class, single_address = s.single_address;
    CheckerState& c = e.chek;
    const ParsedAddress& v = e.parse.VALID;
    const Post0& p0 = e.isam.VQPOST0;
    const Post1& p1 = e.isam.VQPOST1;
    const Post3& p3 = e.isam.VQPOST3;
    const Pattern& t = c.THIS_PATTERN;
    bool civic = p0.record_type == '1' || p0.record_type == '2';
    bool no_suite = blanks::blank_free_empty(v.suite_number.view());
    bool has_code = !blanks::blank_free_empty(v.postal_code.view());
    // The candidate's fields compared blank-free, where a rule reads them.
    auto one_number = [&] { return blank_free_equal(p1.end_number.view(), p1.begin_number.view()); };
    auto no_suites = [&] {
        return blanks::blank_free_empty(p1.end_suite.view()) && blanks::blank_free_empty(p1.begin_suite.view());
    };

    // Rule I: one address without suites, all but the postal code matched.
    if (civic && letters_are(t, 1, "NYYYYYYYY") && one_number() && no_suite && no_suites())
        c.NO_OF_MATCHES += lvr_class == 'Y' ? -1.1 : 1.0;
    // Rule II: a large-volume receiver of one suite, reached without a suite.
    if (civic && letters_are(t, 1, "YYYYYYYYN") && lvr_class == 'Y' &&
        blank_free_equal(p1.end_suite.view(), p1.begin_suite.view()) &&
        !blanks::blank_free_empty(p1.end_suite.view()) && no_suite)
        c.NO_OF_MATCHES += 2.0;
    // Box Rule II: a single box matched on all but the postal code.
    if (p0.record_type == '3' && letters_are(t, 1, "NYYYYYY") &&
        blank_free_equal(p3.end_box.view(), p3.begin_box.view()) && has_code)
        c.NO_OF_MATCHES += 2.0;
    // Rule V: an apartment building beside a fully matched best candidate.
    if (civic && pattern_view(c.BEST_PATTERN) == "YYYYYYYYY" && pattern_view(t) == "NYYYYYYYY" &&
        lvr_class == 'N' && no_suite)
        c.NO_OF_MATCHES += 2.0;
    // Rule IV: one address with the suite given, all but the postal code matched.
    if (civic && has_code && letters_are(t, 2, "YYYYYYYY") && letter(t, 1) == 'N' && !no_suite &&
        single_address == 'Y' && c.BEST_MATCHES < 9.1 && one_number())
        c.NO_OF_MATCHES += lvr_class == 'N' ? 3.0 : 2.0;
}

// The address types differ: no other position can match.
bool address_types_differ(Scoring& s) {
    if (s.valid().address_type == s.post0().address_type) return false;
    s.pattern().set("N");
    return true;
}

// Postal code.
void postal_code_position(Scoring& s) {
    s.same_code = same_text(s.valid().postal_code, s.post0().postal_code);
    if (s.same_code) {
        s.pattern().set("Y");
        s.e.chek.NO_OF_MATCHES = 1.0;
    } else {
        s.pattern().set("N");
        s.e.chek.NO_OF_MATCHES = 0.0;
    }
}

// A padded field in capitals, all its bytes at once: the padding and the NUL
// stay as they are.
template <std::size_t W>
void upper_padded(Field<W>& f) {
#if defined(__SSE2__)
    if constexpr (W + 1 >= 16 && W + 1 <= 32) {
        auto caps = [](__m128i c) {
            const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('a' - 1)),
                                                _mm_cmplt_epi8(c, _mm_set1_epi8('z' + 1)));
            return _mm_sub_epi8(c, _mm_and_si128(lower, _mm_set1_epi8('a' - 'A')));
        };
        // Two loads that overlap when the field is shorter than 32 bytes; each
        // byte is turned to capitals from its own value, so the overlap is harmless.
        char* tail = f.b + (W + 1 - 16);
        const __m128i lo = caps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f.b)));
        const __m128i hi = caps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f.b), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tail), hi);
        return;
    }
#endif
    for (std::size_t i = 0; i < W; ++i)
        if (f.b[i] >= 'a' && f.b[i] <= 'z') f.b[i] = static_cast<char>(f.b[i] - ('a' - 'A'));
}

// No NUL within the width of a 30-character field.
bool no_nul_in_30(const Field<30>& f) {
#if defined(__SSE2__)
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f.b)), z);
    const __m128i hi = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f.b + 14)), z);
    return _mm_movemask_epi8(_mm_or_si128(lo, hi)) == 0;
#else
    return std::memchr(f.b, '\0', 30) == nullptr;
#endif
}

// to.lset(from.view()): a field that fills its width is its own padded form
// and is copied whole, without measuring it.
void lset_from(Field<30>& to, const Field<30>& from) {
    if (no_nul_in_30(from)) {
        std::memcpy(to.b, from.b, 30);
        to.b[30] = '\0';
    } else {
        to.lset(from.view());
    }
}

// Municipality, over the full 30-character width; Bad_muni acts once per check.
void municipality_position(Scoring& s) {
    ParsedAddress& v = s.valid();
    const Post0& p0 = s.post0();
    Field<30> cand_muni, cand_major;
    lset_from(cand_muni, p0.municipality);
    lset_from(cand_major, p0.major_community);
    for (;;) {
        Field<30> in;  // Edit(municipality, UPPER), padded
        lset_from(in, v.municipality);
        upper_padded(in);
        // All three are padded from views, which hold no NUL: 30 bytes each.
        if (std::memcmp(in.b, cand_muni.b, 30) == 0 || std::memcmp(in.b, cand_major.b, 30) == 0) {
            lset_from(s.muni_key, p0.major_community);
            yes(s.e, s.pattern(), blanks::blank_free_empty(v.postal_code.view()) ? 1.1 : 1.0);
            break;
        }
        if (Bad_muni(s.e) != 0) {
            no(s.pattern());
            break;
        }
    }
}

// A large-volume receiver's PO box keeps the input's code and municipality.
bool large_volume_receiver_box(Scoring& s) {
    Engine& e = s.e;
    ParsedAddress& v = s.valid();
    if (e.prov.LVRVALID.b[0] != 'Y' || !s.same_code || e.err.PARAM_ERR[0] != POSTAL_CODE ||
        v.record_type != '3')
        return false;
    s.pattern().set("YYYYYYY");
    s.e.chek.NO_OF_MATCHES = 8.0;
    v.postal_code.set(s.e.parse.BEFORE.postal_code.view());
    v.province_code.set(s.e.parse.BEFORE.province_code.view());
    v.municipality.set(s.e.parse.BEFORE.municipality.view());
    e.err.PARAM_ERR[0] = 0;
    e.err.PARAM_ERR[1] = 0;
    e.err.count = 0;
    return true;
}

char lvr_class_of(const Post0& p0) {
    return p0.lvr_flag == 'A'                          ? 'N'
           : (p0.lvr_flag >= 'B' && p0.lvr_flag <= 'F') ? 'Y'
                                                        : ' ';
}

// Street name: the civic street ladder, again after each repair it makes.
void civic_street_position(Scoring& s) {
    // Street cross-references that rename in a circle would repair forever: past
    // any real chain of repairs the street name counts as not matched.
    int repairs = 0;
    while (Civic_street(s.e, s.pattern(), s.muni_key) == 0) {
        if (++repairs == kMaxStreetRepairs) {
            no(s.pattern());
            break;
        }
    }
}

// Street type.
void street_type_position(Scoring& s) {
    Engine& e = s.e;
    CheckerState& c = s.e.chek;
    ParsedAddress& v = s.valid();
    const Post1& p1 = s.post1();
    Pattern& t = s.pattern();
    // The same text without small letters: the blank-free forms are equal.
    if (same_text(v.street_type, p1.street_type) && !has_small_letter(v.street_type)) {
        append_letter(t, 'Y');
        if (!blanks::blank_free_empty(v.street_type.view()) || letter(t, 3) == 'Y') c.NO_OF_MATCHES += 1.0;
        return;
    }
    const auto a = blank_free(v.street_type, true);
    const auto b = blank_free(p1.street_type);
    sv as = a.view(), bs = b.view();
    bool pair = (as == "PL" && bs == "PLACE") || (as == "AV" && bs == "AVE") ||
                (as == "PLACE" && bs == "PL") || (as == "AVE" && bs == "AV");
    if (pair && letter(c.BEST_PATTERN, 3) == 'Y') {
        yes(e, t);
        if (s.param.language_choice != 'O') {
            v.street_type.set(p1.street_type.view());
            c.TRANSLATED = 'Y';
        }
    } else if (as == bs) {
        append_letter(t, 'Y');
        if (!a.empty() || letter(t, 3) == 'Y') c.NO_OF_MATCHES += 1.0;
    } else if (bs == "EST" && blank_free(v.street_direction).view() == "E") {
        v.street_type.set(p1.street_type.view());
        v.street_direction.set("");
        yes(e, t);
    } else if (a.empty()) {
        no(t);
    } else {
        const auto& st = e.tables.VQSTREET;
        const auto bu = blank_free(p1.street_type, true);
        const int row = street_type_row(e.tables, bu.view(), false);
        if (row >= 0 && upper_blank_free_is(st.field_b[row], as)) {
            yes(e, t);
            // The common forms read the same in both languages and stay as typed.
            bool common = as == "RUE" || as == "ST" || as == "AVE" || as == "AV" || as == "BOUL" ||
                          as == "BLVD";
            if (!common) {
                v.street_type.set(p1.street_type.view());
                c.TRANSLATED = 'Y';
            }
        } else {
            no(t);
        }
    }
}

// Direction.
void direction_position(Scoring& s) {
    Engine& e = s.e;
    ParsedAddress& v = s.valid();
    const Post1& p1 = s.post1();
    Pattern& t = s.pattern();
    if (same_text(v.street_direction, p1.street_direction)) {
        yes(e, t);
        return;
    }
    const auto a = blank_free(v.street_direction);
    const auto b = blank_free(p1.street_direction);
    if (a.view() == b.view()) {
        yes(e, t);
    } else if (a.empty()) {
        no(t);
    } else {
        const auto& d = e.tables.VQDIRECT;
        const auto bu = blank_free(p1.street_direction, true);
        int row = -1;
        for (int i = 0, n = rows_of(d); i < n; ++i) {
            if (upper_blank_free_is(d.field_a[i], bu.view())) {
                row = i;
                break;
            }
        }
        if (row >= 0 && upper_blank_free_is(d.field_b[row], blank_free(v.street_direction, true).view())) {
            // The record's direction only beside its own type (or none):
            // "ST W" must not become "ST O".
            const auto kept = blank_free(v.street_type, true);
            const auto own = blank_free(p1.street_type, true);
            if (kept.empty() || kept.view() == own.view())
                v.street_direction.set(p1.street_direction.view());
            yes(e, t);
        } else {
            no(t);
        }
    }
}

// Parity; true when the whole street is served by the route, which decides
// the range position too.
bool parity_position(Scoring& s) {
    ParsedAddress& v = s.valid();
    const Post0& p0 = s.post0();
    const Post1& p1 = s.post1();
    Pattern& t = s.pattern();
    if (!blanks::blank_free_empty(v.civic_number.view())) {
        v.civic_parity = s.number % 2 != 0 ? '1' : '2';
        if (p1.number_code == '3' || p1.number_code == '4' || p1.number_code == v.civic_parity)
            yes(s.e, t);
        else
            no(t);
    } else if (p0.record_type == '2' && p0.postal_code.b[1] != '0' &&
               !blanks::blank_free_empty(v.service_type.view()) &&
               p1.end_number.view() == "999999" && letter(t, 3) == 'Y') {
        // The whole street is served by the route: parity and range both stand.
        append_letter(t, 'Y');
        append_letter(t, 'Y');
        s.e.chek.NO_OF_MATCHES += 2.0;
        s.single_address = 'N';
        return true;
    } else {
        no(t);
    }
    return false;
}

// The civic number in the range.
void civic_number_in_range(Scoring& s) {
    const ParsedAddress& v = s.valid();
    const Post1& p1 = s.post1();
    Pattern& t = s.pattern();
    if (s.number < s.begin || s.number > s.end || blanks::blank_free_empty(v.civic_number.view())) {
        no(t);
        s.single_address = 'N';
    } else if (p1.end_number.view() != p1.begin_number.view()) {
        yes(s.e, t);
        s.single_address = 'N';
    } else {
        yes(s.e, t, letter(t, 3) == 'Y' ? 1.1 : 1.0);
        s.single_address = 'Y';
    }
}

// Suffix, against the range's ends.
void suffix_position(Scoring& s) {
    char sfx = s.valid().civic_suffix;
    bool ok = true;
    if (s.number == s.end) {
        char x = s.post1().end_suffix;
        if (is_fraction(x)) {
            if (is_fraction(sfx) && sfx > x) ok = false;
        } else if (is_fraction(sfx) || sfx > x) {
            ok = false;
        }
    }
    if (s.number == s.begin) {
        char x = s.post1().begin_suffix;
        if (is_fraction(x)) {
            if (is_fraction(sfx) && sfx < x) ok = false;
        } else if (!is_fraction(sfx) && sfx < x) {
            ok = false;
        }
    }
    if (ok) yes(s.e, s.pattern());
    else no(s.pattern());
}

// Past the suffix: a civic address matched on a street served by a route
// becomes one, then the street-served positions or the suite.
void positions_after_suffix(Scoring& s) {
    ParsedAddress& v = s.valid();
    const Pattern& t = s.pattern();
    if (v.record_type == '1' && s.post0().record_type == '2' && letters_are(t, 1, "YYY") &&
        letters_are(t, 6, "YY"))
        v.record_type = '2';
    if (v.record_type == '2') street_served(s);
    else if (s.post0().record_type == '2') yes(s.e, s.pattern());
    else suite_position(s);
}

// A component replaced by the candidate's other-language form.
void raise_translated(Scoring& s) {
    if (s.e.chek.TRANSLATED == 'Y') Unique_err(s.e, LANGUAGE_OR_ACCENTS);
}

}  // namespace

void Chek_mat(Engine& e, long number_value, Field<30>& muni_key,
              const check_param& param) {
    Scoring s(e, number_value, muni_key, param);
    s.e.chek.TRANSLATED = 'N';
    if (address_types_differ(s)) return;
    postal_code_position(s);
    municipality_position(s);
    if (large_volume_receiver_box(s)) return;
    s.lvr_class = lvr_class_of(s.post0());

    if (s.valid().address_type == '2') {
        Station_address(e, s.pattern(), param);
    } else {
        civic_street_position(s);
        street_type_position(s);
        direction_position(s);
        s.number = field_value(s.valid().civic_number);
        s.begin = field_value(s.post1().begin_number);
        s.end = field_value(s.post1().end_number);
        if (!parity_position(s)) civic_number_in_range(s);
        suffix_position(s);
        positions_after_suffix(s);
    }
    apply_rules(s);
    raise_translated(s);
}

namespace {

// One reading of a civic street name: the candidate's name and what the
// readings of the ladder share. The candidate name is read through its field
// (a repair may read another record); its trimmed form and road number are
// taken once, before the first reading.
struct StreetReading {
    Engine& e;
    Pattern& pattern;
    Field<30>& muni_key;
    ParsedAddress& v;
    ParsedAddress& before;
    const Post1& p1;
    const Pattern& best;
    sv cn;
    // Taken by derive(), after the first two readings (which most names pass).
    Text<30> cn_t;  // the candidate name trimmed, as the reading began
    bool number_in_name = false;
    Text<30> road;  // the number inside the candidate name, up to the blank after it
    Text<30> rn;    // the road number, blank-free
    sv cand_dir;  // the candidate's direction, blank-free; set before the third reading

    StreetReading(Engine& en, Pattern& p, Field<30>& mk)
        : e(en), pattern(p), muni_key(mk), v(en.parse.VALID), before(en.parse.BEFORE),
          p1(en.isam.VQPOST1), best(en.chek.BEST_PATTERN), cn(p1.street_name.view()) {}

    // The first two readings change nothing, so the forms taken here are
    // those of the name as the reading began.
    void derive() {
        cn_t.assign(blanks::rtrim(cn));
        number_in_name = has_digit(cn_t.view());
        road = road_number(cn, number_in_name);
        for (char ch : road.view())
            if (!blanks::is_blank(ch)) rn.push_back(ch);
    }

    static Text<30> road_number(sv cn, bool number_in_name) {
        Text<30> road(" ");
        if (number_in_name) {
            std::size_t d = 0;
            while (!is_digit(cn[d])) ++d;
            std::size_t b = cn.find(' ', d);
            road.assign(b == sv::npos ? sv() : cn.substr(d, b - d));
        }
        return road;
    }

    void take_name() { v.street_name.set(cn); }
};

// Same name.
bool exact_name(StreetReading& s) { return upper_trimmed_equal(s.v.street_name.view(), s.cn); }

// The name's initial letter was read as the direction.
bool initial_letter_read_as_direction(StreetReading& s) {
    ParsedAddress& v = s.v;
    sv cn = s.cn;
    if (cn.size() > 2 && cn[1] == ' ' &&
        Edit(Right(cn, 3).view(), NO_BLANKS).view() ==
            Edit(v.street_name.view(), TRIM | UPPER).view() &&
        v.street_direction.b[0] == cn[0] &&
        blanks::blank_free_empty(s.p1.street_direction.view())) {
        s.take_name();
        v.street_direction.set(" ");
        return true;
    }
    return false;
}

// The direction was left in the name.
bool direction_left_in_name(StreetReading& s) {
    ParsedAddress& v = s.v;
    if (!blanks::blank_free_empty(v.street_direction.view()) || s.cand_dir.empty()) return false;
    sv name = v.street_name.view();
    std::size_t l = s.cn_t.size();
    // The candidate name must end at a word boundary of the name: MAINLAND is no MAIN.
    if (Left(name, static_cast<int>(l)).view() == s.cn_t.view() && l < name.size() &&
        name[l] == ' ') {
        char next = l + 1 < name.size() ? name[l + 1] : '\0';
        if (next == s.cand_dir[0]) {
            v.street_direction.set(s.p1.street_direction.view());
            Unique_err(s.e, STREET_DIRECTION);
        } else {
            append_extra(s.e, Right(name, static_cast<int>(l) + 1).view());
        }
        s.take_name();
        return true;
    }
    return false;
}

// The road number of the candidate name was typed as the suite.
bool road_number_given_as_suite(StreetReading& s, bool cand_type) {
    ParsedAddress& v = s.v;
    if (s.rn.view() != Edit(v.suite_number.view(), NO_BLANKS).view()) return false;
    Work x = cand_type ? join({v.street_name.view(), " ", v.suite_number.view()})
                       : join({v.street_name.view(), " ", v.street_type.view(), " ",
                               v.suite_number.view()});
    if (COMPARE(Edit(x.view(), UPPER | SQUEEZE).view(), s.cn) != 'Y') return false;
    if (!cand_type) v.street_type.set("");
    v.suite_number.set("");
    s.take_name();
    if (s.cand_dir.empty() && !blanks::blank_free_empty(v.street_direction.view()))
        v.street_direction.set("");
    return true;
}

// The road number was typed as the civic number and the civic number as the
// suite: the fields move to their places and the readings go on.
void road_number_given_as_civic_number(StreetReading& s) {
    ParsedAddress& v = s.v;
    // Read as the road's number only when a suite is left to be the civic number.
    if (s.rn.view() == Edit(v.civic_number.view(), NO_BLANKS).view() && v.civic_suffix == ' ' &&
        !blanks::blank_free_empty(v.suite_number.view())) {
        append_extra(s.e, v.street_name.view());
        s.take_name();
        v.civic_number.set(v.suite_number.view());
        v.suite_number.set("");
    }
}

// The road number is the civic number with its ordinal suffix.
bool ordinal_road_number_with_suffix(StreetReading& s, bool cand_type) {
    ParsedAddress& v = s.v;
    Text<16> w(Edit(v.civic_number.view(), NO_BLANKS).view());
    if (s.rn.view() == "1RE") w.append("RE");
    else w.push_back(v.civic_suffix);
    if (s.rn.view() != w.view() || v.civic_suffix == ' ') return false;
    Work x = cand_type ? join({w.view(), " ", v.street_name.view()})
                       : join({w.view(), " ", v.street_name.view(), " ", v.street_type.view()});
    if (COMPARE(Edit(x.view(), UPPER | SQUEEZE).view(), s.cn) != 'Y') return false;
    if (!cand_type) v.street_type.set("");
    s.take_name();
    if (blanks::blank_free_empty(v.suite_designator.view())) {
        v.civic_number.set(v.suite_number.view());
        v.suite_number.set("");
    } else {
        // Only a number-like word of the extra text can be the civic
        // number; other text stays extra and the number is unknown.
        EditText x = Edit(s.e.parse.EXTRA_INFO.view(), TRIM_BOTH);
        if (!x.empty() && x.size() <= 6 && is_digit(x[0]) && x.view().find(' ') == sv::npos) {
            v.civic_number.set(x.view());
            s.e.parse.EXTRA_INFO.set(" ");
        } else {
            v.civic_number.set("");
        }
    }
    const char sx[2] = {v.civic_suffix, ' '};
    if (Pos(s.cn, sv(sx, 2), 1) > 0) v.civic_suffix = ' ';
    return true;
}

// A number in the candidate name given as suite or civic number.
bool number_in_candidate_name(StreetReading& s) {
    if (!s.number_in_name) return false;
    bool cand_type = !blanks::blank_free_empty(s.p1.street_type.view());
    if (road_number_given_as_suite(s, cand_type)) return true;
    road_number_given_as_civic_number(s);
    return ordinal_road_number_with_suffix(s, cand_type);
}

// Highway and route abbreviations.
bool highway_and_route_abbreviations(StreetReading& s) {
    ParsedAddress& v = s.v;
    sv cn = s.cn;
    // Every reading below wants one of these names; the edited forms wait for it.
    if (!cn.starts_with("HWY") && !cn.starts_with("ROUTE")) return false;
    LeftText l3 = Left(cn, 3), l5 = Left(cn, 5);
    EditText r5 = Edit(Right(cn, 5).view(), TRIM);
    EditText vt = Edit(v.street_type.view(), NO_BLANKS);
    EditText vn = Edit(v.street_name.view(), NO_BLANKS);
    if (l3.view() == "HWY" && vt.view() == "HWY" && vn.view() == r5.view()) {
        v.street_type.set("");
        s.take_name();
        return true;
    }
    if (vn.view() == "HIGHWAY" && l3.view() == "HWY" &&
        Edit(v.suite_number.view(), TRIM).view() == r5.view()) {
        v.suite_number.set("");
        s.take_name();
        Unique_err(s.e, STREET_NAME);
        Unique_err(s.e, APPROXIMATE);
        return true;
    }
    if (l5.view() == "ROUTE" && vt.view() == "RTE" &&
        (s.cn_t.view() == join({"ROUTE ", vn.view()}).view() ||
         s.cn_t.view() == join({"RTE ", vn.view()}).view())) {
        v.street_type.set("");
        s.take_name();
        return true;
    }
    return false;
}

// The street type's word is part of the candidate name.
bool street_type_inside_candidate_name(StreetReading& s) {
    ParsedAddress& v = s.v;
    const auto& st = s.e.tables.VQSTREET;
    if (!blanks::blank_free_empty(s.p1.street_type.view()) ||
        blanks::blank_free_empty(v.street_type.view()) || letter(s.best, 3) == 'Y' ||
        rows_of(st) <= 0)
        return false;
    sv cn = s.cn;
    EditText vt = Edit(v.street_type.view(), TRIM);
    for (int i = 0; i < rows_of(st); ++i) {
        EditText word = Edit(st.text[i].view(), TRIM | UPPER);
        if (Pos(cn, join({word.view(), " "}).view(), 1) == 0) continue;
        if (vt.view() != Edit(st.field_a[i].view(), TRIM | UPPER).view()) continue;
        if (s.cn_t.view() == word.view()) {
            EditText name_t = Edit(v.street_name.view(), TRIM);
            if (!name_t.empty()) {
                v.suite_number.set(civic_and_suffix(v).view());
                v.civic_number.set(Left(name_t.view(), 6).view());
            }
            s.take_name();
            v.street_type.set("");
            v.civic_suffix = ' ';
            return true;
        }
        EditText x1 = Edit(join({v.street_name.view(), " ", word.view()}).view(), UPPER | SQUEEZE);
        EditText x2 = Edit(join({word.view(), " ", v.street_name.view()}).view(),
                           UPPER | SQUEEZE | TRIM);
        if (s.rn.empty()) {
            if (COMPARE(x1.view(), cn) == 'Y' || COMPARE(x2.view(), cn) == 'Y') {
                v.street_type.blank();
                if (s.cand_dir.empty() && !blanks::blank_free_empty(v.street_direction.view()))
                    v.street_direction.blank();
                s.take_name();
                return true;
            }
        } else if (x1.view() == s.cn_t.view() || x2.view() == s.cn_t.view()) {
            if (Edit(v.suite_number.view(), NO_BLANKS).view() == s.rn.view())
                v.suite_number.set("");
            v.street_type.blank();
            s.take_name();
            return true;
        }
    }
    return false;
}

// The direction's word is part of the candidate name.
bool direction_inside_candidate_name(StreetReading& s) {
    ParsedAddress& v = s.v;
    const auto& dt = s.e.tables.VQDIRECT;
    if (!blanks::blank_free_empty(s.p1.street_direction.view()) ||
        blanks::blank_free_empty(v.street_direction.view()) || letter(s.best, 3) == 'Y' ||
        rows_of(dt) <= 0)
        return false;
    sv cn = s.cn;
    EditText vd = Edit(v.street_direction.view(), TRIM);
    for (int i = 0; i < rows_of(dt); ++i) {
        if (blanks::rtrim(dt.field_a[i].view()) != vd.view()) continue;
        Work word = join({Edit(dt.text[i].view(), TRIM | UPPER).view(), " "});
        if (Pos(cn, word.view(), 1) == 0) continue;
        // WEST never stands for the French word.
        if (word.view().starts_with("EST") && Pos(cn, "WEST ", 1) > 0) continue;
        EditText d = Edit(dt.text[i].view(), UPPER | NO_BLANKS);
        if (Edit(cn, NO_BLANKS).view() == d.view()) {
            if (!blanks::blank_free_empty(v.street_name.view())) {
                v.suite_number.set(civic_and_suffix(v).view());
                v.civic_number.set(Left(v.street_name.view(), 6).view());
            }
            if (s.e.parse.Orig_language.b[0] != dt.code[i]) Unique_err(s.e, STREET_NAME);
            s.take_name();
            v.street_direction.blank();
            v.civic_suffix = ' ';
            return true;
        }
        EditText x = Edit(join({d.view(), " ", Edit(v.street_name.view(), UPPER | SQUEEZE).view()})
                              .view(),
                          TRIM);
        if (x.view() == s.cn_t.view() ||
            (COMPARE(x.view(), s.cn_t.view()) == 'Y' && Num_prob(s.e, s.muni_key, 1) != 0)) {
            s.take_name();
            v.street_direction.blank();
            return true;
        }
    }
    return false;
}

// Highway names.
bool highway_names(StreetReading& s) {
    ParsedAddress& v = s.v;
    sv cn = s.cn;
    if (!cn.starts_with("HIGHWAY")) return false;
    if (v.street_name.view().starts_with("HIGHWAY")) {
        EditText suite = Edit(v.suite_number.view(), TRIM_BOTH);
        if (suite.view() == Edit(Right(cn, 8).view(), TRIM_BOTH).view()) {
            if (!v.street_type.view().starts_with("HWY")) Unique_err(s.e, STREET_TYPE_ADDED);
            v.suite_number.set(" ");
            s.take_name();
            return true;
        }
    } else if (is_digit(v.street_name.b[0]) && Val(v.street_name.view()) == Val(s.road.view())) {
        if (Pos(s.before.street_name.view(), "HIGHWAY", 1) > 0) Unique_err(s.e, STREET_TYPE_ADDED);
        s.take_name();
        v.street_type.set(s.p1.street_type.view());
        return true;
    }
    return false;
}

// The candidate is named by the street type's word.
bool street_type_word_as_candidate_name(StreetReading& s) {
    ParsedAddress& v = s.v;
    const auto& st = s.e.tables.VQSTREET;
    EditText vt = Edit(v.street_type.view(), UPPER | NO_BLANKS);
    // The last row of the abbreviation gives the word, so the scan runs
    // backwards and stops at the first row it finds.
    const int row = street_type_row(s.e.tables, vt.view(), true);
    // Only a type word found in the table names the street: an empty one would
    // take a candidate without a name and move the input's name into the type.
    if (row >= 0 && !s.cn_t.empty() && upper_blank_free_is(st.text[row], s.cn_t.view())) {
        Field<30> old = v.street_name;
        if (Num_prob(s.e, s.muni_key, 1) != 0) {
            v.street_type.set(Left(old.view(), 6).view());
            s.take_name();
            s.before.street_name.set(s.cn);
            s.before.street_type.set(v.street_type.view());
            s.e.parse.Orig_language.set("");
            return true;
        }
    }
    return false;
}

// Extra words that belong to the name.
bool extra_words_belonging_to_name(StreetReading& s) {
    ParsedAddress& v = s.v;
    sv cn = s.cn;
    sv extra = s.e.parse.EXTRA_INFO.view();
    if (letter(s.pattern, 1) != 'Y' || letter(s.pattern, 2) != 'Y' || extra.size() <= 3)
        return false;
    int at = Pos(cn, join({extra, " "}).view(), 1);
    EditText name_t = Edit(v.street_name.view(), TRIM);
    Work w = at <= 1 ? join({extra, " ", name_t.view()}) : join({name_t.view(), " ", extra});
    if (Pos(cn, w.view(), 1) > 0) {
        s.take_name();
        s.before.street_name.set(cn);
        return true;
    }
    return false;
}

// The number in the name was given as civic number, the civic number as suite.
bool number_in_name_with_civic_number_in_suite(StreetReading& s) {
    ParsedAddress& v = s.v;
    const Post1& p1 = s.p1;
    long h = Val(v.suite_number.view());
    long l = Val(p1.begin_number.view()), m = Val(p1.end_number.view());
    if (s.rn.empty() || s.rn.view() != civic_and_suffix(v).view() || l > h || h > m) return false;
    v.civic_number.set(v.suite_number.view());
    v.civic_suffix = ' ';
    if (!is_digit(v.street_name.b[0])) {
        append_extra(s.e, v.street_name.view());
        v.suite_number.set("");
    } else {
        v.suite_number.set(Left(v.street_name.view(), 6).view());
    }
    s.take_name();
    return true;
}

// A reading fits: the name scores.
int accept(StreetReading& s) {
    append_letter(s.pattern, 'Y');
    s.e.chek.NO_OF_MATCHES += 1.0;
    return 1;
}

}  // namespace

int Civic_street(Engine& e, Pattern& pattern, Field<30>& muni_key) {
    // The walk's candidates mostly hold the name byte for byte as VALID does.
    if (std::memcmp(e.parse.VALID.street_name.b, e.isam.VQPOST1.street_name.b, sizeof(Field<30>)) == 0) {
        append_letter(pattern, 'Y');
        e.chek.NO_OF_MATCHES += 1.0;
        return 1;
    }
    StreetReading s(e, pattern, muni_key);
    if (exact_name(s) || initial_letter_read_as_direction(s)) return accept(s);
    s.derive();

    const auto cand_dir = blank_free(s.p1.street_direction);
    s.cand_dir = cand_dir.view();
    if (direction_left_in_name(s) ||
        number_in_candidate_name(s) ||
        highway_and_route_abbreviations(s) ||
        street_type_inside_candidate_name(s) ||
        direction_inside_candidate_name(s) ||
        highway_names(s) ||
        street_type_word_as_candidate_name(s))
        return accept(s);

    // A repair of the name asks for another pass.
    if (Num_prob(e, muni_key, 0) != 0) return 0;

    if (extra_words_belonging_to_name(s) ||
        number_in_name_with_civic_number_in_suite(s))
        return accept(s);

    no(pattern);
    return 1;
}

void Station_address(Engine& e, Pattern& pattern, const check_param& param) {
    (void)param;  // the qualifier pair below keeps the input's word under every choice
    CheckerState& c = e.chek;
    ParsedAddress& v = e.parse.VALID;
    ParsedAddress& before = e.parse.BEFORE;
    const Post0& p0 = e.isam.VQPOST0;
    const Post3& p3 = e.isam.VQPOST3;
    Field<151>& extra = e.parse.EXTRA_INFO;

    EditText area = Edit(p3.installation_area.view(), TRIM);
    EditText muni = Edit(p0.municipality.view(), TRIM);
    EditText a = Edit(v.installation_area.view(), TRIM);
    EditText q = Edit(v.installation_qualifier.view(), TRIM);

    // A qualifier typed in the area field: its first 15 characters are the candidate's qualifier.
    Field<15> area15, cand_q15;
    area15.lset(v.installation_area.view());
    cand_q15.lset(p3.installation_qualifier.view());
    bool area_is_qualifier = area15.view() == cand_q15.view();
    auto move_area_to_qualifier = [&] {
        v.installation_qualifier.set(area15.view());
        v.installation_area.set(" ");
    };

    // Position 3: installation area.
    if (area.view() == muni.view()) {
        Field<30> a30, c30;
        a30.lset(v.installation_area.view());
        c30.lset(p3.installation_area.view());
        if (a.empty()) {
            yes(e, pattern);
        } else if (q.empty() && area_is_qualifier) {
            move_area_to_qualifier();
            yes(e, pattern);
        } else if (a30.view() == c30.view()) {
            yes(e, pattern);
        } else {
            no(pattern);
        }
    } else if (area.view() == a.view()) {
        yes(e, pattern);
    } else {
        if (!a.empty() && q.empty() && area_is_qualifier) move_area_to_qualifier();
        no(pattern);
    }
    // A qualifier just moved out of the area field is the candidate's own: read it
    // again, so that it scores at position 5 instead of being corrected as wrong.
    q = Edit(v.installation_qualifier.view(), TRIM);

    // Position 4: installation type.
    {
        EditText ty = Edit(v.installation_type.view(), TRIM);
        EditText cty = Edit(p3.installation_type.view(), TRIM);
        bool cand_q = !blanks::blank_free_empty(p3.installation_qualifier.view());
        bool in_type = !blanks::blank_free_empty(v.installation_type.view());
        if (ty.view() == cty.view()) {
            // Equal types count, but only a named installation confirms them.
            c.NO_OF_MATCHES += 1.0;
            append_letter(pattern, cand_q ? 'Y' : 'N');
        } else if (!in_type && !blanks::blank_free_empty(p3.installation_type.view()) && !cand_q) {
            yes(e, pattern);
        } else if (in_type) {
            const auto& it = e.tables.VQINSTALL;
            EditText cu = Edit(p3.installation_type.view(), UPPER | NO_BLANKS);
            int row = 0;
            for (int i = 0; i < rows_of(it); ++i) {
                if (Edit(it.field_a[i].view(), UPPER | NO_BLANKS).view() == cu.view()) {
                    row = i;
                    break;
                }
            }
            if (Edit(v.installation_type.view(), UPPER | NO_BLANKS).view() ==
                Edit(it.field_b[row].view(), UPPER | NO_BLANKS).view()) {
                yes(e, pattern);
                c.TRANSLATED = 'Y';
            } else {
                no(pattern);
            }
        } else if (municipality_stands_for_station(e, area.view(), muni.view())) {
            yes(e, pattern);
        } else {
            no(pattern);
        }
    }

    // Position 5: installation qualifier.
    {
        EditText cq = Edit(p3.installation_qualifier.view(), TRIM);
        if (q.view() == cq.view()) {
            yes(e, pattern);
        } else if (letter(pattern, 1) == 'Y' &&
                   Edit(join({v.installation_qualifier.view(), " ", extra.view()}).view(), SQUEEZE)
                           .view() == cq.view()) {
            v.installation_qualifier.set(p3.installation_qualifier.view());
            extra.set("");
            yes(e, pattern);
        } else if (!blanks::blank_free_empty(v.installation_qualifier.view())) {
            EditText vu = Edit(v.installation_qualifier.view(), UPPER | NO_BLANKS);
            EditText cu = Edit(p3.installation_qualifier.view(), UPPER | NO_BLANKS);
            if (letter(c.BEST_PATTERN, 5) == 'N' && c.BEST_MATCHES < 6.0 &&
                COMPARE(v.installation_qualifier.view(), p3.installation_qualifier.view()) == 'Y') {
                yes(e, pattern);
                if (Pos(q.view(), " ", 1) > 0) {
                    Work x = join({v.installation_qualifier.view(), " ", extra.view()});
                    extra.set(x.view());
                }
                Unique_err(e, INSTALLATION_QUALIFIER);
                Unique_err(e, APPROXIMATE);
                v.installation_qualifier.set(p3.installation_qualifier.view());
            } else if ((vu.view() == "BUREAU-CHEF" && cu.view() == "MAIN") ||
                       (vu.view() == "MAIN" && cu.view() == "BUREAU-CHEF")) {
                yes(e, pattern);
            } else {
                no(pattern);
            }
        } else if (blanks::blank_free_empty(extra.view()) &&
                   municipality_stands_for_station(e, area.view(), muni.view())) {
            yes(e, pattern);
        } else if (cq.empty()) {
            no(pattern);
        } else if (extra.view() == cq.view()) {
            yes(e, pattern);
            v.installation_qualifier.set(cq.view());
            before.installation_qualifier.set(cq.view());
            extra.set("");
        } else {
            // The qualifier as a whole word run inside the extra information.
            Work padded = join({" ", extra.view(), " "});
            Work word = join({" ", cq.view(), " "});
            int at = Pos(padded.view(), word.view(), 1);
            if (at > 0) {
                sv p = padded.view();
                std::size_t i = static_cast<std::size_t>(at - 1);
                Work rest = join({p.substr(0, i), " ", p.substr(i + word.size())});
                extra.set(Edit(rest.view(), TIDY).view());
                yes(e, pattern);
                v.installation_qualifier.set(cq.view());
                before.installation_qualifier.set(cq.view());
                Field<29>& seq = e.parse.EXTRA_SEQUENCE;
                if (std::size_t n = seq.size()) seq.b[n - 1] = 'Y';
            } else {
                extra.set(Edit(extra.view(), TIDY).view());
                no(pattern);
            }
        }
    }

    if (v.record_type == '3') Lock_box(e, pattern);
    else if (v.record_type == '4') Rural_route(e, pattern);
    else Gen_del(e, pattern);
}

void Lock_box(Engine& e, Pattern& pattern) {
    const ParsedAddress& v = e.parse.VALID;
    const Post3& p3 = e.isam.VQPOST3;

    if (!blanks::blank_free_empty(v.box_type.view())) {
        yes(e, pattern);
    } else {
        Unique_err(e, BOX_DESIGNATOR_ADDED);
        no(pattern);
    }

    EditText n = Edit(v.box_number.view(), NO_BLANKS);
    if (!all_digits(n.view())) {
        no(pattern);
        return;
    }
    EditText b = Edit(p3.begin_box.view(), TRIM), x = Edit(p3.end_box.view(), TRIM);
    if (!all_digits(b.view()) || !all_digits(x.view())) {
        yes(e, pattern);
        return;
    }
    long val = Val(n.view()), vb = Val(b.view()), ve = Val(x.view());
    if (val < vb || val > ve) {
        no(pattern);
        return;
    }
    yes(e, pattern);
    // A single box on an otherwise strong candidate edges out a range.
    if (val == vb && val == ve && e.chek.NO_OF_MATCHES >= 6.0) e.chek.NO_OF_MATCHES += 0.1;
}

void Rural_route(Engine& e, Pattern& pattern) {
    ParsedAddress& v = e.parse.VALID;
    const Post4& p4 = e.isam.VQPOST4;

    if (v.service_type.view() == p4.service_type.view()) {
        yes(e, pattern);
    } else if (blanks::blank_free_empty(v.service_type.view())) {
        no(pattern);
    } else {
        const auto& d = e.tables.VQDELIVERY;
        LeftText cand = Left(Edit(p4.service_type.view(), TRIM | UPPER).view(), 2);
        int row = 0;
        for (int i = 0; i < rows_of(d); ++i) {
            if (Left(Edit(d.field_a[i].view(), TRIM | UPPER).view(), 2).view() == cand.view()) {
                row = i;
                break;
            }
        }
        if (Edit(v.service_type.view(), TRIM | UPPER).view() ==
            Edit(d.field_b[row].view(), TRIM | UPPER).view()) {
            v.service_type.set(p4.service_type.view());
            yes(e, pattern);
            e.chek.TRANSLATED = 'Y';
        } else {
            no(pattern);
        }
    }

    Text<8> r = route_digits(v.route_number.view());
    if (Left(r.view(), 4).view() == p4.route_number.view()) yes(e, pattern);
    else no(pattern);
}

void Gen_del(Engine& e, Pattern& pattern) {
    ParsedAddress& v = e.parse.VALID;
    sv type = e.isam.VQPOST5.installation_type.view();
    auto begins = [&](std::initializer_list<sv> forms) {
        for (sv f : forms)
            if (type.starts_with(f)) return true;
        return false;
    };
    bool no_word = blanks::blank_free_empty(v.general_delivery.view());
    if (begins({"CC", "BDP", "CSP", "PDF", "SUCC", "CPC"})) {
        // French installations take poste restante; GD_FLAG keeps its wording.
        if (no_word) {
            v.general_delivery.set("PR");
            Unique_err(e, GENERAL_DELIVERY_ADDED);
        }
    } else if (begins({"LCD", "PO", "RPO", "CMC", "CDO", "STN"})) {
        if (no_word) {
            v.general_delivery.set("GD");
            e.parse.GD_FLAG.set("G");
            Unique_err(e, GENERAL_DELIVERY_ADDED);
        }
    }
    yes(e, pattern);
}

}  // namespace qarn
