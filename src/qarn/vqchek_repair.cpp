// Repairs of a nearly matching address against the candidate in the views:
// street name (ordinals, street cross-reference, similar name), municipality
// (cross-reference, similar name), installation fields and route numbers.
#include <array>
#include <cstdint>
#include <string_view>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/fncomp.h"
#include "qarn/isam.h"
#include "qarn/uniq_err.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek.h"

namespace qarn {

namespace {

using sv = std::string_view;

// Key texts: type pair, province, a 30-character name and a street text.
using Key = Text<120>;

using blanks::blank_free_empty;
using blanks::is_blank;
using blanks::rtrim;

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// Blank-padded to w characters (cut at w).
template <std::size_t W>
Field<W> padded(sv s) {
    Field<W> f;
    f.lset(s);
    return f;
}

// The candidate in the views, kept so that probe reads can be undone.
struct SavedCandidate {
    Engine& e;
    Field<160> record;
    bool disturbed = false;
    explicit SavedCandidate(Engine& eng) : e(eng) { record.set(eng.isam.VQWHOLE_BUFFER.view()); }
    // A read through another key set; a hit replaces the views.
    std::int64_t probe(sv key, int mode, int kind, int keyno, std::int64_t pos, std::int16_t set) {
        std::int64_t r = IGET(e, key, mode, kind, keyno, pos, set);
        if (r != -1 && kind == KIND_POSTAL) disturbed = true;
        return r;
    }
    void restore() {
        if (disturbed) Load_Memory(e, KIND_POSTAL, record.view());
        disturbed = false;
    }
};

// Appends " text" to EXTRA_INFO, cut at its capacity.
void append_extra(Engine& e, sv text) {
    char t[152];
    str_unlim_join(t, {e.parse.EXTRA_INFO.view(), " ", text});
    e.parse.EXTRA_INFO.set(t);
}

// Puts "text " in front of EXTRA_INFO, cut at its capacity.
void prepend_extra(Engine& e, sv text) {
    char t[152];
    str_unlim_join(t, {text, " ", e.parse.EXTRA_INFO.view()});
    e.parse.EXTRA_INFO.set(t);
}

// A text of several words with more than four letters goes to the extra information.
void move_to_extra_if_long(Engine& e, sv text) {
    sv t = rtrim(text);
    if (t.find(' ') != sv::npos && Edit(t, NO_BLANKS).size() > 4) prepend_extra(e, t);
}

// Blanks and ASCII punctuation except '&' and '@' removed.
Text<30> stripped(sv s) {
    Text<30> out;
    for (char c : s) {
        if (is_blank(c)) continue;
        bool punct = (c >= '!' && c <= '/') || (c >= ':' && c <= '?') || (c >= '[' && c <= '`') ||
                     (c >= '{' && c <= '~');
        if (punct && c != '&' && c != '@') continue;
        out.push_back(c);
    }
    return out;
}

int inner_blanks(sv s) {
    sv t = rtrim(s);
    while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
    int n = 0;
    for (char c : t) n += c == ' ';
    return n;
}

// Mode 0's repairs against the candidate: 1 repaired, 0 nothing applies, -1
// go on with the common part.
int against_candidate(Engine& e, Field<30>& muni_key) {
    ParsedAddress& V = e.parse.VALID;
    const Post1& P1 = e.isam.VQPOST1;
    const sv cand = rtrim(P1.street_name.view());
    const sv name = rtrim(V.street_name.view());

    // 1. The same ordinal written as a word, digits with ending, or number.
    const Nums& N = e.tables.NUMS;
    // The first digit of Str(n) for n from 0 to 49.
    static constexpr auto kLead = [] {
        std::array<char, 50> t{};
        for (int n = 0; n < 50; ++n) t[n] = static_cast<char>('0' + (n < 10 ? n : n / 10));
        return t;
    }();
    for (int n = 1; n <= 49; ++n) {
        // A candidate name that begins otherwise than all three forms is none
        // of them: most names are passed over on their first letter.
        if (!cand.empty() && cand[0] != N.ordinal_words[n].b[0] &&
            cand[0] != N.ordinal_digits[n].b[0] && cand[0] != kLead[n])
            continue;
        const char num[2] = {kLead[n], static_cast<char>('0' + n % 10)};
        const sv number(num, n < 10 ? 1 : 2);  // Str(n)
        // A text that begins otherwise than all three forms is none of them.
        auto form = [&](sv s) {
            if (!s.empty() && s[0] != N.ordinal_words[n].b[0] && s[0] != N.ordinal_digits[n].b[0] &&
                s[0] != number[0])
                return 0;
            const sv word = rtrim(N.ordinal_words[n].view());
            const sv digits = rtrim(N.ordinal_digits[n].view());
            return s == word ? 1 : s == digits ? 2 : s == number ? 3 : 0;
        };
        const int a = form(cand);
        if (!a) continue;  // the name need not be read
        const int b = form(name);
        if (b && a != b) {
            V.street_name.set(P1.street_name.view());
            Unique_err(e, ORDINAL);
            return 1;
        }
    }

    // 2. An ordinal ending on one side only (21ST against 21, or 21 against 21ST).
    if (!name.empty() && is_digit(name.front())) {
        int pos = 0, num = 0;
        if (str_FIND_FIRST_SUBSTRING(name, pos, num, {"ST", "ND", "RD", "TH"}) &&
            name.substr(0, pos - 1) == cand) {
            Text<30> t(name.substr(0, pos - 1));
            t.append(name.substr(pos + 1));
            V.street_name.set(t.view());
            Unique_err(e, ORDINAL);
            return 1;
        }
        if (str_FIND_FIRST_SUBSTRING(cand, pos, num, {"ST", "ND", "RD", "TH"}) && pos > 1 &&
            cand.substr(0, pos - 1) == name) {
            V.street_name.set(P1.street_name.view());
            Unique_err(e, ORDINAL);
            return 1;
        }
    }

    // 3. A similar name on a range that holds the civic number.
    const long civic = Val(V.civic_number.view());
    if (civic < Val(P1.begin_number.view()) || civic > Val(P1.end_number.view())) return 0;
    if (COMPARE(name, cand) != 'Y') return 0;

    // 4. A missing municipality is taken from the candidate.
    if (letter(e.chek.THIS_PATTERN, 2) == 'N') {
        if (!blank_free_empty(V.municipality.view())) return 0;
        V.municipality.set(e.isam.VQPOST0.major_community.view());
        muni_key.lset(e.isam.VQPOST0.major_community.view());
        set_letter(e.chek.THIS_PATTERN, 2, 'Y');
        Unique_err(e, MUNICIPALITY_ADDED);
    }
    return -1;
}

}  // namespace

int Num_prob(Engine& e, Field<30>& muni_key, int mode) {
    if (mode == 0) {
        int r = against_candidate(e, muni_key);
        if (r >= 0) return r;
    }

    ParsedAddress& V = e.parse.VALID;
    CheckerState& c = e.chek;
    if (blank_free_empty(V.municipality.view())) return 0;

    SavedCandidate saved(e);
    const sv name = rtrim(V.street_name.view());
    const bool best_yyy = pattern_view(c.BEST_PATTERN).substr(0, 3) == "YYY";

    // 2. The street exists under the input's own name: nothing to repair.
    Key key;
    key.push_back(V.record_type);
    key.push_back(V.address_type);
    key.append(V.province_code.view());
    key.append(muni_key.view());
    key.append(name);
    if (saved.probe(key, 0, KIND_POSTAL, 0, -1, 17) != -1) {
        const sv found = rtrim(e.isam.VQPOST1.street_name.view());
        if (name.starts_with(found) || best_yyy || found.find(' ') != sv::npos) {
            saved.restore();
            return 0;
        }
    }
    // 3. Or under the other street record type.
    key[0] = V.record_type == '1' ? '2' : '1';
    if (saved.probe(key, 0, KIND_POSTAL, 0, -1, 17) != -1) {
        if (rtrim(e.isam.VQPOST1.street_name.view()) == name || best_yyy) {
            saved.restore();
            return 0;
        }
    }
    saved.restore();

    // 4. The street cross-reference may give the street a new name.
    Key xkey("S");
    xkey.append(V.province_code.view());
    xkey.append(padded<30>(V.municipality.view()).view());
    xkey.append(V.street_name.view());
    // The type as the field holds it: an emptied type fits every old type.
    const Field<30> old_name = padded<30>(V.street_name.view());
    const EditText type = Edit(V.street_type.view(), UPPER);
    const Field<2> dir = padded<2>(V.street_direction.view());
    XrefS& X = e.isam.VQXREF_S;
    for (std::int64_t pos = IGET(e, xkey, 0, KIND_STREET_XREF, 3, -1, 3); pos != -1;
         pos = IGET(e, xkey, 1, KIND_STREET_XREF, 3, pos, 3)) {
        // An entry of another old name (a longer one found by the key prefix)
        // renames nothing and ends the walk.
        const bool ends = padded<30>(X.old_street_name.view()).view() != old_name.view();
        const bool renames_nothing = X.old_street_name.view() == X.new_street_name.view() &&
                                     X.old_street_type.view() == X.new_street_type.view() &&
                                     X.old_street_direction.view() == X.new_street_direction.view();
        if (ends || renames_nothing || !X.old_street_type.view().starts_with(type.view()) ||
            padded<2>(X.old_street_direction.view()).view() != dir.view()) {
            if (ends) break;
            continue;
        }
        Unique_err(e, STREET_NAME);
        Unique_err(e, CROSS_REFERENCE);
        c.SAVE_OLD_STRNAME.set(V.street_name.view());
        c.SAVE_OLD_STRTYPE.set(V.street_type.view());
        c.SAVE_OLD_STRDIR.set(V.street_direction.view());
        V.street_name.set(X.new_street_name.view());
        V.street_type.set(X.new_street_type.view());
        V.street_direction.set(X.new_street_direction.view());
        V.municipality.set(X.new_municipality.view());
        return 1;
    }

    // 5. Take the candidate's name.
    Unique_err(e, STREET_NAME);
    Unique_err(e, APPROXIMATE);
    const Post1& P1 = e.isam.VQPOST1;
    const sv cand = rtrim(P1.street_name.view());
    const Text<30> s_name = stripped(name), s_cand = stripped(cand);
    if (s_name.view() != s_cand.view() && inner_blanks(name) > inner_blanks(cand)) {
        if (name.size() > 2 && name[1] == ' ' && name.substr(2) == cand)
            V.civic_suffix = name[0];
        else
            append_extra(e, name);
    }
    const std::size_t first_digit = cand.find_first_of("0123456789");
    if (first_digit != sv::npos) {
        std::size_t end = first_digit;
        while (end < cand.size() && (is_digit(cand[end]) || cand[end] == '.')) ++end;
        const sv number = cand.substr(first_digit, end - first_digit);
        // The civic number was the road's number only when a suite is left to
        // be the real civic number.
        if (Edit(V.civic_number.view(), NO_BLANKS).view() == number &&
            !blank_free_empty(V.suite_number.view())) {
            V.civic_number.set(V.suite_number.view());
            V.suite_number.set(" ");
        } else if (Edit(V.suite_number.view(), NO_BLANKS).view().starts_with(number)) {
            V.suite_number.set("");
        }
        V.civic_suffix = ' ';
    }
    V.street_name.set(P1.street_name.view());
    return 1;
}

int Bad_muni(Engine& e) {
    ParsedAddress& V = e.parse.VALID;
    CheckerState& c = e.chek;
    if (Edit(V.municipality.view(), PRINTABLE_NO_BLANKS).empty() || c.ALTMUNI_SPELL != 'N')
        return 1;
    c.ALTMUNI_SPELL = 'Y';

    // 2. A municipality that exists as written needs no repair.
    if (Edit(V.municipality.view(), NO_BLANKS).view() !=
        Edit(e.isam.VQPOST0.major_community.view(), NO_BLANKS).view()) {
        SavedCandidate saved(e);
        Key key;
        key.push_back(V.record_type);
        key.push_back(V.address_type);
        key.append(V.province_code.view());
        key.append(V.municipality.view());
        for (char type : {V.record_type, V.record_type == '1' ? '2' : '1'}) {
            key[0] = type;
            for (int keyno : {0, 2}) {
                if (saved.probe(key, 0, KIND_POSTAL, keyno, -1, 18) != -1) {
                    saved.restore();
                    return 1;
                }
            }
        }
    }

    // 3. The municipality cross-reference gives the official name.
    Key mkey("M");
    mkey.append(V.province_code.view());
    mkey.append(padded<30>(V.municipality.view()).view());
    if (IGET(e, mkey, 0, KIND_MUNI_XREF, 10, -1, 10) != -1) {
        if (GOSUB17900(e, mkey) == 'Y') {
            Unique_err(e, CROSS_REFERENCE);
            c.SAVE_SHORTNAME.set(V.municipality.view());
        } else {
            V.province_code.set(e.isam.VQXREF_M.official_province.view());
            Unique_err(e, MUNICIPALITY);
        }
        V.municipality.set(e.isam.VQXREF_M.official_name.view());
        return 0;
    }

    // 4. A similar name in the candidate.
    const sv first = V.address_type == '1' ? e.isam.VQPOST1.municipality.view()
                                           : e.isam.VQPOST3.installation_area.view();
    for (sv ref : {first, e.isam.VQPOST0.major_community.view()}) {
        if (COMPARE(V.municipality.view(), ref) == 'Y') {
            V.municipality.set(ref);
            Unique_err(e, MUNICIPALITY);
            Unique_err(e, APPROXIMATE);
            return 0;
        }
    }
    return 1;
}

char GOSUB17900(Engine& e, std::string_view key) {
    const XrefM& X = e.isam.VQXREF_M;
    const ParsedAddress& V = e.parse.VALID;
    const sv muni = rtrim(V.municipality.view());
    std::int64_t pos = 0;  // the caller's first read
    for (;;) {
        if (X.name_kind == '1' &&
            (blank_free_empty(X.fsa.view()) || X.fsa.view() == V.postal_code.view().substr(0, 3)))
            return 'Y';
        pos = IGET(e, key, 4, KIND_MUNI_XREF, 10, pos, 10);
        if (pos == -1 || rtrim(X.alternate_name.view()) != muni) break;
    }
    IGET(e, key, 0, KIND_MUNI_XREF, 10, -1, 10);
    return 'N';
}

void Delmode_cor(Engine& e, char ambiguity_flag) {
    if (ambiguity_flag == 'Y') return;
    ParsedAddress& V = e.parse.VALID;
    CheckerState& c = e.chek;
    const Post3& P3 = e.isam.VQPOST3;
    Pattern& T = c.THIS_PATTERN;
    const sv cand_area = rtrim(P3.installation_area.view());
    const sv cand_qual = P3.installation_qualifier.view();
    const bool qual_in_line1 = c.UNCORRECT1.view().find(cand_qual) != sv::npos;

    // 2. Installation area.
    if (letter(T, 3) == 'N' && letter(T, 2) == 'Y') {
        if (cand_area == rtrim(V.municipality.view()) &&
            !blank_free_empty(V.installation_area.view())) {
            const Field<15> head = padded<15>(V.installation_area.view());
            if (blank_free_empty(V.installation_qualifier.view()) &&
                head.view() == padded<15>(cand_qual).view()) {
                V.installation_qualifier.set(head.view());
                V.installation_area.set("");
                set_letter(T, 5, 'Y');
            } else if (c.SKIPRURAL == 'N') {
                Unique_err(e, INSTALLATION_AREA);
            }
            move_to_extra_if_long(e, V.installation_area.view());
            V.installation_area.set(" ");
        } else if (cand_area != rtrim(V.municipality.view())) {
            if (blank_free_empty(V.installation_area.view())) {
                V.installation_area.set(P3.installation_area.view());
                Unique_err(e, INSTALLATION_AREA_ADDED);
            } else if (rtrim(V.installation_area.view()) != cand_area) {
                V.installation_area.set(P3.installation_area.view());
                Unique_err(e, INSTALLATION_AREA);
            }
        }
        set_letter(T, 3, 'Y');
        c.BEST_PATTERN.set(T.view());
    }

    // 3-4. Installation type and qualifier taken from the record.
    c.DELMODE_SINGLE = P3.delivery_info_flag;
    const sv cand_type = rtrim(P3.installation_type.view());
    if (c.DELMODE_SINGLE == 'Y') {
        if (!blank_free_empty(V.installation_type.view()) &&
            rtrim(V.installation_type.view()) != cand_type) {
            Unique_err(e, INSTALLATION_TYPE);
            V.installation_type.set(P3.installation_type.view());
        }
        if (!blank_free_empty(V.installation_qualifier.view()) &&
            rtrim(V.installation_qualifier.view()) != rtrim(cand_qual)) {
            if (!qual_in_line1) Unique_err(e, INSTALLATION_QUALIFIER);
            move_to_extra_if_long(e, V.installation_qualifier.view());
            V.installation_qualifier.set(cand_qual);
        }
        if (!blank_free_empty(V.installation_type.view())) {
            if (blank_free_empty(cand_qual)) {
                Unique_err(e, INSTALLATION_TYPE_ADDED);
                V.installation_type.set(" ");
            } else if (blank_free_empty(V.installation_qualifier.view())) {
                Unique_err(e, INSTALLATION_QUALIFIER_ADDED);
                V.installation_qualifier.set(cand_qual);
            }
        }
        if (!blank_free_empty(V.installation_qualifier.view()) &&
            blank_free_empty(V.installation_type.view())) {
            Unique_err(e, INSTALLATION_TYPE_ADDED);
            V.installation_type.set(P3.installation_type.view());
        }
        VQP_2_WRK(e);
        set_letter(T, 4, 'Y');
        set_letter(T, 5, 'Y');
        c.BEST_PATTERN.set(T.view());
        return;
    }

    // 5. Otherwise one unmatched position of a pattern matched from position 6 on.
    if (T.size() > 5 && T.view().substr(5).find('N') != sv::npos) return;
    const sv head = T.view().substr(0, 5);
    if (head == "YYNYY") {
        if (V.municipality.view().starts_with(cand_area)) {
            set_letter(T, 3, 'Y');
            c.BEST_PATTERN.set(T.view());
            if (!blank_free_empty(V.installation_area.view())) {
                V.installation_area.set(" ");
                Unique_err(e, INSTALLATION_AREA);
            }
        } else if (blank_free_empty(V.installation_area.view())) {
            V.installation_area.set(P3.installation_area.view());
            Unique_err(e, INSTALLATION_AREA_ADDED);
            VQP_2_WRK(e);
            set_letter(T, 3, 'Y');
            c.BEST_PATTERN.set(T.view());
        }
    } else if (head == "YYYNY") {
        Unique_err(e,
                   blank_free_empty(V.installation_type.view()) ? INSTALLATION_TYPE_ADDED
                                                                : INSTALLATION_TYPE);
        V.installation_type.set(P3.installation_type.view());
        VQP_2_WRK(e);
        set_letter(T, 4, 'Y');
        c.BEST_PATTERN.set(T.view());
    } else if (head == "YYYYN") {
        if (blank_free_empty(V.installation_qualifier.view()))
            Unique_err(e, INSTALLATION_QUALIFIER_ADDED);
        else if (!qual_in_line1)
            Unique_err(e, INSTALLATION_QUALIFIER);
        move_to_extra_if_long(e, V.installation_qualifier.view());
        V.installation_qualifier.set(cand_qual);
        VQP_2_WRK(e);
        set_letter(T, 5, 'Y');
        c.BEST_PATTERN.set(T.view());
    }
}

namespace {

// The candidate's route number: of the street-served view for record type 2,
// else of the rural-route view.
sv candidate_route(const Engine& e, char record_type) {
    return record_type == '2' ? e.isam.VQPOST2.route_number.view()
                              : e.isam.VQPOST4.route_number.view();
}

// The number before the first capital letter as a decimal value, then the
// text from that letter on; the whole route when it holds no letter.
Text<24> route_with_letter(sv route, bool* had_letter) {
    std::size_t p = 0;
    while (p < route.size() && !is_capital(route[p])) ++p;
    *had_letter = p < route.size();
    if (!*had_letter) return Text<24>(route);
    Text<24> t(Str(static_cast<int>(Val(route.substr(0, p)))).view());
    t.append(route.substr(p));
    return t;
}

}  // namespace

void Cor_route(Engine& e, std::string_view type_text, Field<6>& route_number) {
    const char type = type_text.empty() ? e.parse.VALID.record_type : type_text.front();
    bool had_letter = false;
    Text<24> t = route_with_letter(candidate_route(e, type), &had_letter);
    Field<6> f = padded<6>(t.view());
    sv r = f.view();
    const std::size_t nz = r.find_first_of("123456789");
    route_number.set(nz == sv::npos ? r : r.substr(nz));
}

void GOSUB17500(Engine& e) {
    ParsedAddress& V = e.parse.VALID;
    const sv route = candidate_route(e, V.record_type);
    bool had_letter = false;
    Text<24> t = route_with_letter(route, &had_letter);
    if (!had_letter) t.assign(Str(static_cast<int>(Val(route))).view());
    V.route_number.set(t.view());
}

}  // namespace qarn
