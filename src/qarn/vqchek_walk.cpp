// The walk through the candidates under a street or municipality key, and the
// number of a civic or box number text for range comparisons.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/record_layout.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek.h"

namespace qarn {

namespace {

using sv = std::string_view;

using blanks::blank_free_empty;
using blanks::is_blank;
using blanks::rtrim;

// Both texts blank-padded to 30 characters are equal; compared in place, as
// field views hold no NUL: the shorter is a prefix of the longer, whose rest
// up to 30 is spaces.
bool same30(sv a, sv b) {
    a = a.substr(0, 30);
    b = b.substr(0, 30);
    if (a.size() > b.size()) std::swap(a, b);
    if (b.substr(0, a.size()) != a) return false;
    for (char ch : b.substr(a.size()))
        if (ch != ' ') return false;
    return true;
}

// A record's text field as its unpacked view reads it: up to the first NUL,
// cut at the record's end; a flag past the end reads as NUL.
inline sv raw_text(sv rec, layout::Span f) {
    if (f.at >= rec.size()) return {};
    const char* t = rec.data() + f.at;
    const std::size_t w = std::min<std::size_t>(f.width, rec.size() - f.at);
    std::size_t n = 0;
    if (f.width < 8)
        while (n < w && t[n] != '\0') ++n;
    else
        n = ::strnlen(t, w);
    return {t, n};
}
char raw_flag(sv rec, layout::Span f) { return f.at < rec.size() ? rec[f.at] : '\0'; }

// Whether the index-0 key rebuilt from the record's fields (civic and PO-box
// records; empty for the other types) begins with p.
bool key_begins(sv rec, sv p) {
    namespace post = layout::postal;
    const char type = raw_flag(rec, post::record_type);
    if (type != '1' && type != '3') return p.empty();
    // The key's first bytes lie in the record as they are up to the first NUL.
    const std::size_t whole = type == '1' ? layout::civic::street_direction.end()
                                          : layout::station::installation_qualifier.end();
    if (p.empty()) return true;
    if (p.size() <= whole && rec.size() >= whole && std::memcmp(rec.data(), p.data(), p.size()) == 0 &&
        !std::memchr(rec.data(), '\0', p.size()))
        return true;
    const char head[2] = {type, raw_flag(rec, post::address_type)};
    auto take = [&p](sv piece) {
        const std::size_t n = std::min(piece.size(), p.size());
        if (piece.substr(0, n) != p.substr(0, n)) return false;
        p.remove_prefix(n);
        return true;
    };
    if (!take(sv(head, 2)) || !take(raw_text(rec, post::province_code)) ||
        !take(raw_text(rec, post::major_community)))
        return false;
    if (type == '1') {
        namespace civic = layout::civic;
        if (!take(raw_text(rec, civic::street_name)) || !take(raw_text(rec, civic::street_type)) ||
            !take(raw_text(rec, civic::street_direction)))
            return false;
    } else {
        namespace station = layout::station;
        if (!take(raw_text(rec, station::installation_area)) || !take(raw_text(rec, station::installation_type)) ||
            !take(raw_text(rec, station::installation_qualifier)) || !take(raw_text(rec, post::municipality)) ||
            !take(raw_text(rec, station::aux_code)) || !take(raw_text(rec, station::aux_text)))
            return false;
    }
    return p.empty();
}

// Val of a record's narrow number field, read straight from the record (too
// short to overflow): a NUL ends the number as it would end the field's text,
// so the text need not be measured first.
inline long raw_number(sv rec, layout::Span f) {
    static_assert(layout::civic::begin_number.width <= 18 && layout::civic::end_number.width <= 18);
    if (f.at >= rec.size()) return 0;
    const char* t = rec.data() + f.at;
    const std::size_t n = std::min<std::size_t>(f.width, rec.size() - f.at);
    if (long v; n == 6 && six_digits(t, v)) return v;
    std::size_t i = 0;
    while (i < n && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    long v = 0;
    for (; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(t[i]) - static_cast<unsigned>('0');
        if (d > 9) break;
        v = v * 10 + static_cast<long>(d);
    }
    return neg ? -v : v;
}

// Whether the record cannot hold the input's number.
bool passed_over(const Engine& e, sv rec, long number_value) {
    const char type = raw_flag(rec, layout::postal::record_type);
    const Pattern& B = e.chek.BEST_PATTERN;
    if (number_value > 0 && letter(B, 7) == 'Y') {
        namespace civic = layout::civic;
        namespace station = layout::station;
        if (type == '1')
            return number_value < raw_number(rec, civic::begin_number) ||
                   raw_number(rec, civic::end_number) < number_value;
        if (type == '3')
            return number_value < MAKE_Tst_VAL(raw_text(rec, station::begin_box)) ||
                   MAKE_Tst_VAL(raw_text(rec, station::end_box)) < number_value;
    } else if (number_value == 0) {
        if (type == '1') return pattern_view(B).starts_with("YYYYYYYYN");
        if (type == '3') return pattern_view(B).starts_with("YYYYYYN");
    }
    return false;
}

}  // namespace

int Read_next(Engine& e, char& ambiguity_flag, Field<30>& muni_key,
              std::string_view search_key, int& full_match_count, std::int64_t& position,
              long number_value, const check_param& param) {
    CheckerState& c = e.chek;
    const ParsedAddress& V = e.parse.VALID;
    const Post0& P0 = e.isam.VQPOST0;

    // 1-2. Read on, past the records whose range cannot hold the number. They
    // are tested as read; only the record the walk stops on is unpacked (a
    // full record overwrites every view field, a short one only its bytes, so
    // the record before a short one is unpacked first).
    sv rec, last;
    bool have = false;
    for (;;) {
        position = IGET_raw(e, search_key, 1, KIND_POSTAL, 0, position, 0, rec);
        if (position == -1) break;
        if (have && rec.size() < layout::postal::length) load_postal(e, last.data(), last.size());
        last = rec;
        have = true;
        if (!passed_over(e, rec, number_value) || !key_begins(rec, search_key)) break;
    }
    if (have) load_postal(e, last.data(), last.size());
    const bool read = position != -1;

    // 3. The record must still belong to the street or the municipality.
    if (V.address_type == '1') {
        // Fields equal byte for byte read the same: their texts need not be measured.
        auto same_street = [&] {
            const Field<30>& vf = V.street_name;
            const Field<30>& rf = e.isam.VQPOST1.street_name;
            if (std::memcmp(vf.b, rf.b, sizeof vf.b) == 0) return true;
            const sv vname = vf.view(), rname = rf.view();
            return c.T_DELAY > 10 ? vname.substr(0, 3) == rname.substr(0, 3) : rtrim(vname) == rtrim(rname);
        };
        auto same_muni = [&](const Field<30>& f) {
            return std::memcmp(muni_key.b, f.b, sizeof f.b) == 0 || same30(muni_key.view(), f.view());
        };
        if (P0.record_type != V.record_type || P0.address_type != V.address_type ||
            !same_text(P0.province_code, V.province_code) ||
            !(same_muni(P0.major_community) || same_muni(P0.municipality)) || !read ||
            !same_street())
            return 0;
    } else {
        // Any address type other than civic walks as a station address, so the
        // walk always ends once the set is exhausted.
        const sv key = rtrim(muni_key.view());
        if (P0.record_type != V.record_type || P0.address_type != V.address_type || !read ||
            !same_text(P0.province_code, V.province_code) ||
            !(key == rtrim(P0.major_community.view()) || key == rtrim(P0.municipality.view())))
            return 5;
    }

    // 4. Score.
    c.NO_OF_MATCHES = 0;
    c.THIS_PATTERN.set("");
    Chek_mat(e, number_value, muni_key, param);
    const Pattern& T = c.THIS_PATTERN;

    // 5. Count the candidates that fit fully.
    if (V.address_type == '1') {
        if (letter(T, 3) == 'Y') {
            if (letter(T, 6) == 'Y' && letter(T, 7) == 'Y' && letter(T, 8) == 'Y' &&
                letter(T, 9) == 'Y')
                ++full_match_count;
            if (letter(T, 2) == 'Y') ++c.STREET_MATCH;
        }
    } else {
        bool refused = false;
        const sv given[] = {V.installation_area.view(), V.installation_type.view(),
                            V.installation_qualifier.view(), V.box_number.view()};
        const int at[] = {3, 4, 5, 7};
        for (int i = 0; i < 4; ++i)
            if (!blank_free_empty(given[i]) && letter(T, at[i]) == 'N') refused = true;
        if (!refused) ++full_match_count;
    }

    // 6. Ambiguity: a close score under another postal code.
    if (c.NO_OF_MATCHES > c.BEST_MATCHES) ambiguity_flag = 'N';
    if (scores_close(c.NO_OF_MATCHES, c.BEST_MATCHES)) {
        const sv saved = c.VQWHOLE_SAVE.view();
        const sv saved_code = saved.size() > 145 ? saved.substr(145, 6) : sv();
        if (P0.postal_code.view() != saved_code) ambiguity_flag = 'Y';
    }

    // 7. A new best candidate.
    if (c.NO_OF_MATCHES > c.BEST_MATCHES ||
        (yes_and_no_no_from_2(T) && no_from_2(c.BEST_PATTERN))) {
        c.BEST_MATCHES = c.NO_OF_MATCHES;
        c.BEST_PATTERN.set(pattern_view(T));
        VQP_2_WRK(e);
        c.VQWHOLE_SAVE.set(e.isam.VQWHOLE_BUFFER.view());
    }
    return 1;
}

long MAKE_Tst_VAL(std::string_view text) {
    // A text of digits only (a box number as stored) is its own number: Val
    // would read the same digits.
    if (!text.empty() && text.size() <= 18) {
        long v = 0;
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            const unsigned d = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
            if (d > 9) break;
            v = v * 10 + static_cast<long>(d);
        }
        if (i == text.size()) return v;
    }
    const sv trimmed = rtrim(text);
    if (trimmed.empty()) return 0;
    std::size_t p = 0;  // 1-based position of the first capital, 0 for none
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') {
            p = i + 1;
            break;
        }
    const sv tail = p ? text.substr(p) : text;
    std::size_t q = 0;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (tail[i] >= '0' && tail[i] <= '9') {
            q = i + 1;
            break;
        }
    if (q == 0) return Val(trimmed);
    Text<64> number(p ? text.substr(0, p - 1) : sv());
    number.append(text.substr(p + q - 1));
    return Val(number.view());
}

}  // namespace qarn
