// Result building: the extra information, the caller's length limits, the
// output address and its language, accents and case, the final state, the
// message slots and the statistics.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/fncomp.h"
#include "qarn/isam.h"
#include "qarn/tidy_bytes.h"
#include "qarn/uniq_err.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek.h"
#include "qarn/vqinit.h"

namespace qarn {

namespace {

using sv = std::string_view;
using Line = Text<511>;

Line join(std::initializer_list<sv> parts) {
    Line t;
    for (sv p : parts) t.append(p);
    return t;
}

// The parts joined (cut to a Line) and tidied: both ends trimmed and each
// blank run left as its first blank, upper-cased when Upper. One pass over the
// parts instead of a joined copy and an Edit of it.
template <bool Upper>
EditText tidied(std::initializer_list<sv> parts) {
    EditText out;
    std::size_t k = 0, room = Line::capacity;
    char run = 0;  // first blank of the run being skipped, 0 outside one
    for (sv p : parts) {
        const std::size_t n = p.size() < room ? p.size() : room;
        room -= n;
        k = tidy_bytes::append<Upper ? tidy_bytes::Case::upper : tidy_bytes::Case::keep>(
            out.data(), k, p.data(), n, run);
    }
    out.written(k);
    return out;
}

// Tidied: both ends trimmed and blank runs squeezed.
EditText tidy(std::initializer_list<sv> parts) { return tidied<false>(parts); }

bool nonblank(sv s) { return !blanks::blank_free_empty(s); }

// Whether Edit(a, TRIM | UPPER) equals Edit(b, TRIM | UPPER), compared in place.
bool upper_trimmed_equal(sv a, sv b) {
    a = blanks::rtrim(a);
    b = blanks::rtrim(b);
    if (a.size() != b.size()) return false;
    auto up = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - ('a' - 'A')) : ch; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i])) return false;
    return true;
}

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

// One call's shared state.
struct Build {
    Engine& e;
    int line1_limit;
    int line2_limit;
    address_rec& in;
    address_rec& out;
    const check_param& param;
    check_result& result;
    // The engine's records that the steps read and write.
    ParsedAddress& VALID = e.parse.VALID;
    ParsedAddress& BEFORE = e.parse.BEFORE;
    Field<151>& EXTRA_INFO = e.parse.EXTRA_INFO;
    CheckerState& chek = e.chek;
    Text<4> suffix = {};      // suffix text of the civic number
    Line street_part = {};    // street name and type in the output language
    bool street_row = false;  // a street-type row matched in this check

    std::int32_t* err() { return e.err.PARAM_ERR; }
    int count() const { return e.err.count; }
    void raise(int n) { Unique_err(e, n); }
    void empty_list() {
        e.err.PARAM_ERR[0] = 0;
        e.err.count = 0;
    }

    // The input back instead of a standardised address.
    void give_back(bool full) {
        out.identifier.set(in.identifier.view());
        out.name_line.set(in.name_line.view());
        out.province.set(in.province.view());
        out.country.set(in.country.view());
        out.postal_code.set(in.postal_code.view());
        out.extra_information.set(in.extra_information.view());
        out.address_line_1.set(chek.UNCORRECT1.view());
        out.address_line_2.set(chek.UNCORRECT2.view());
        if (full) {
            out.municipality.set(chek.UNCORRCITY.view());
            result.comp = param.comp;
        } else {
            out.municipality.set(in.municipality.view());
        }
    }
    void full_return() { give_back(true); }
    void plain_return() { give_back(false); }

    void settle_extra();
    // Rare steps kept out of the hot path's code.
    [[gnu::cold]] [[gnu::noinline]] void station_extra();
    [[gnu::cold]] [[gnu::noinline]] void route_extra();
    [[gnu::noinline]] void leftover_extra();
    void limits();
    [[gnu::cold]] [[gnu::noinline]] void shorter_municipality(long limit, sv muni);
    [[gnu::cold]] [[gnu::noinline]] char installation_language();
    [[gnu::cold]] [[gnu::noinline]] bool split_lines(const EditText& full, bool suited);
    void language();
    [[gnu::noinline]] void accents();
    void held_back();
    void casing();
    bool lines();
    void compare_and_rules();
    void final_steps();

    template <std::size_t W>
    bool accent(Field<W>& name);
};

// Steps 2 to 4: suite and route words of a station address moved to the extra
// information, then the extra-text rule.
void Build::settle_extra() {
    if (VALID.address_type == '2') station_extra();
    if (VALID.record_type == '3' && nonblank(VALID.service_type.view())) route_extra();
    if (nonblank(EXTRA_INFO.view())) leftover_extra();
}
void Build::station_extra() {
    EXTRA_INFO.set(tidy({EXTRA_INFO.view(), " ", VALID.suite_designator.view(), " ", VALID.suite_number.view()}));
    VALID.suite_designator.blank();
    VALID.suite_number.blank();
}
void Build::route_extra() {
    if (Pos(e.parse.ADDR_LINES_123.view(), "PO BOX", 1) > 0) {
        EXTRA_INFO.set(tidy({EXTRA_INFO.view(), " ", VALID.service_type.view(), " ", VALID.route_number.view()}));
        VALID.service_type.blank();
        VALID.route_number.blank();
    } else {
        raise(DELIVERY_MODE_INCONSISTENT);
        result.result_state = 'N';
    }
}
void Build::leftover_extra() {
    Text<49> left;
    if (strip_extra(e, VALID, EXTRA_INFO.view(), left, e.parse.EXTRA_SEQUENCE.view()) == 0) {
        EXTRA_INFO.set(" ");
    } else {
        EXTRA_INFO.set(left.view());
        if (param.leftover_rule == 'Y') {
            result.result_state = 'N';
            raise(LEFTOVER_TEXT);
        }
    }
    if (Edit(EXTRA_INFO.view(), UPPER | NO_BLANKS).view() != Edit(out.extra_information.view(), UPPER | NO_BLANKS).view())
        raise(LEFTOVER_TEXT);
}

// Steps 5 and 6: the street and municipality limits; a street name too long
// leaves the municipality unexamined.
void Build::limits() {
    if (nonblank(param.street_limit.view()) &&
        Val(param.street_limit.view()) <
            static_cast<long>(blanks::rtrim(VALID.street_name.view()).size())) {
        raise(STREET_NAME_TOO_LONG);
        result.result_state = 'N';
        return;
    }
    if (!nonblank(param.municipality_limit.view())) return;
    const long limit = Val(param.municipality_limit.view());
    const sv muni = blanks::rtrim(VALID.municipality.view());  // VALID stays as it is below
    if (limit >= static_cast<long>(muni.size())) return;
    shorter_municipality(limit, muni);
}

// A shorter official alternate name among the cross-references.
void Build::shorter_municipality(long limit, sv muni) {
    const Line key = join({"M", VALID.province_code.view(), "1", VALID.municipality.view()});
    const XrefM& x = e.isam.VQXREF_M;
    std::int64_t pos = IGET(e, key.view(), 0, KIND_MUNI_XREF, 16, -1, 16);
    while (pos != -1 && Edit(x.official_name.view(), TRIM).view() == muni) {
        if (static_cast<long>(Edit(x.alternate_name.view(), TRIM).size()) <= limit) {
            raise(MUNICIPALITY_SHORT_NAME);
            VALID.municipality.set(x.alternate_name.view());
            return;
        }
        pos = IGET(e, key.view(), 4, KIND_MUNI_XREF, 16, pos, 16);
    }
    raise(MUNICIPALITY_SHORT_NAME);
    result.result_state = 'N';
}

// A street type of a row that serves both languages, whose other form is a
// different word (BLVD beside BOUL): it is in the language opposite to the
// row of that other form. 'B' when the rows do not tell.
template <int N>
[[gnu::cold]] [[gnu::noinline]] char own_language(const RefTable<N>& st, int row) {
    const EditText a = Edit(st.field_a[row].view(), TRIM | UPPER);
    const EditText b = Edit(st.field_b[row].view(), TRIM | UPPER);
    if (b.empty() || b.view() == a.view()) return 'B';
    for (int i = 0; i < st.count && i < st.rows; ++i) {
        if (Edit(st.field_a[i].view(), TRIM | UPPER).view() != b.view()) continue;
        if (st.code[i] == 'E') return 'F';
        if (st.code[i] == 'F') return 'E';
        return 'B';
    }
    return 'B';
}

// Output language: of the matched address, then the caller's choice.
void Build::language() {
    char& lang = chek.Result_language;
    lang = 'E';
    int row = -1;  // the street type's row
    if (VALID.record_type == '1' || VALID.record_type == '2') {
        // Edit(street_type, TRIM | UPPER), made in place.
        Text<decltype(VALID.street_type)::width> t(blanks::rtrim(VALID.street_type.view()));
        for (std::size_t j = 0; j < t.size(); ++j)
            if (t[j] >= 'a' && t[j] <= 'z') t[j] = static_cast<char>(t[j] - ('a' - 'A'));
        if (!t.empty()) {
            const auto& st = e.tables.VQSTREET;
            // The two first bytes that map to the type's first (itself a capital
            // or no letter).
            const char first = t[0];
            const char small = first >= 'A' && first <= 'Z' ? static_cast<char>(first + ('a' - 'A')) : first;
            const int rows = st.count < st.rows ? st.count : st.rows;
            for (int i = 0; i < rows; ++i) {
                // Edit 160 only cuts trailing blanks and maps case: a row of
                // another cut length cannot match, so it is skipped unedited.
                // A first byte that cannot map to the type's skips the row unmeasured.
                const char a0 = st.field_a[i].b[0];
                if (a0 != first && a0 != small) continue;
                sv a = st.field_a[i].view();
                while (!a.empty() && (a.back() == ' ' || a.back() == '\t')) a.remove_suffix(1);
                if (a.size() != t.size()) continue;
                bool same = true;
                for (std::size_t j = 0; same && j < a.size(); ++j) {
                    const char ch = a[j];
                    same = (ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - ('a' - 'A')) : ch) == t[j];
                }
                if (same) {
                    lang = st.code[i];
                    chek.Trans_type.set(st.field_b[i].view());
                    street_row = true;
                    row = i;
                    break;
                }
            }
            const sv tv = t.view();
            if (tv.starts_with("PLACE")) lang = 'F';
            else if (tv.starts_with("PL")) lang = 'E';
            else if (tv.starts_with("AVE")) lang = 'E';
            else if (tv.starts_with("AV")) lang = 'F';
        }
    } else {
        lang = installation_language();
    }

    Field<10>& orig = e.parse.Orig_language;
    {  // Edit(orig, NO_BLANKS), in place
        const std::size_t n = orig.size();
        std::size_t k = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (!blanks::is_blank(orig.b[i])) orig.b[k++] = orig.b[i];
        orig.b[k] = '\0';
    }
    if (orig.b[0] == 'B') {
        orig.b[0] = orig.b[1];
        if (orig.b[0] == '\0') orig.set("");
    }
    // Asked for one language, the switch must follow the type as written, not
    // the province: else it turns an English BLVD into the French BOUL.
    const bool asked = param.language_choice == 'E' || param.language_choice == 'F';
    if (lang == 'B' && asked && row >= 0) lang = own_language(e.tables.VQSTREET, row);
    if (lang == 'B') lang = Edit(VALID.province_code.view(), TRIM).view().starts_with("QC") ? 'F' : 'E';

    // A street type matched by no row in this check has no other-language form.
    const sv trans = street_row ? chek.Trans_type.view() : sv();
    switch (param.language_choice) {
    case 'E':
        if (orig.view().find('F') != sv::npos) raise(LANGUAGE_OR_ACCENTS);
        if (lang == 'F') Trans_late(e, VALID, BEFORE, trans, e.isam.VQPOST3);
        lang = 'E';
        break;
    case 'F':
        if (orig.view().find('E') != sv::npos) raise(LANGUAGE_OR_ACCENTS);
        if (lang == 'E') Trans_late(e, VALID, BEFORE, trans, e.isam.VQPOST3);
        lang = 'F';
        break;
    case 'O':
        if (!orig.empty() && orig.b[0] != 'E' && orig.b[0] != 'F' && orig.b[0] != ' ') lang = 'E';
        break;
    default:
        break;
    }
}

// The language of the installation type, 'E' when the table does not tell.
char Build::installation_language() {
    const EditText t = Edit(e.isam.VQPOST3.installation_type.view(), TRIM | UPPER);
    if (!t.empty()) {
        Field<30> key;
        key.lset(t.view());
        const int row = Tlokup(e, "INSTAL", key.view(), 0, e.tables.VQINSTALL.count);
        if (row >= 0 && row < e.tables.VQINSTALL.rows) return e.tables.VQINSTALL.code[row];
    }
    return 'E';
}

// Replaces name by its accented form; true when an accent record of exactly
// that name exists.
template <std::size_t W>
bool Build::accent(Field<W>& name) {
    const EditText key = Edit(name.view(), TRIM);
    if (key.empty()) return false;
    if (IGET(e, key.view(), 0, KIND_ACCENT, 12, -1, 11) == -1) return false;
    // The read finds the first name that begins with the key: only the name
    // itself counts, not a longer one.
    if (Edit(e.isam.VQACNT.plain_name.view(), TRIM).view() != key.view()) return false;
    name.set(Edit(e.isam.VQACNT.accented_name.view(), TRIM).view());
    return true;
}

void Build::accents() {
    const Post0& p0 = e.isam.VQPOST0;
    const EditText m = Edit(VALID.municipality.view(), NO_BLANKS);
    const char ma = p0.municipality_accent;
    const bool by_major = (ma == 'A' || ma == 'B') && Edit(p0.major_community.view(), NO_BLANKS) == m.view();
    const bool by_muni =
        (ma == 'B' || ma == 'M') && Edit(p0.municipality.view(), NO_BLANKS) == m.view();
    if ((by_major || by_muni) && accent(VALID.municipality)) raise(LANGUAGE_OR_ACCENTS);

    const KeyedReads& k = e.isam;
    switch (VALID.record_type) {
    case '1':
        if (k.VQPOST1.name_accent == 'Y') { accent(VALID.street_name); raise(LANGUAGE_OR_ACCENTS); }
        break;
    case '2':
        if (k.VQPOST2.name_accent == 'Y') { accent(VALID.street_name); raise(LANGUAGE_OR_ACCENTS); }
        break;
    case '3':
        if (k.VQPOST3.name_accent == 'Y') {
            accent(VALID.installation_qualifier);
            raise(LANGUAGE_OR_ACCENTS);
        }
        break;
    case '4':
        if (k.VQPOST4.name_accent == 'Y') {
            accent(VALID.installation_qualifier);
            raise(LANGUAGE_OR_ACCENTS);
        }
        break;
    case '5':
        if (k.VQPOST5.name_accent == 'Y') {
            accent(VALID.installation_qualifier);
            raise(LANGUAGE_OR_ACCENTS);
        }
        break;
    default:
        break;
    }
}

void Build::held_back() {
    if (nonblank(chek.SAVE_SHORTNAME.view())) {
        VALID.municipality.set(chek.SAVE_SHORTNAME.view());
        const sv area = e.isam.VQPOST3.installation_area.view();
        if (VALID.address_type == '2' && Edit(VALID.municipality.view(), TRIM).view() != Edit(area, TRIM).view())
            VALID.installation_area.set(area);
    }
    if (nonblank(chek.SAVE_OLD_STRNAME.view())) {
        VALID.street_name.set(chek.SAVE_OLD_STRNAME.view());
        VALID.street_type.set(chek.SAVE_OLD_STRTYPE.view());
        VALID.street_direction.set(chek.SAVE_OLD_STRDIR.view());
    }
}

// Capitals, or mixed case through SHIFT_CASE (which leaves the source in its
// lower-case form). The mixed case has one body for every pair of fields, so
// that the step's code stays small: the target holds tw characters, the source sw.
namespace {
void set_bytes(char* target, std::size_t tw, sv s) {
    const std::size_t n = std::min(s.size(), tw);
    std::memmove(target, s.data(), n);
    target[n] = '\0';
}
// No character but blanks up to the NUL or past the last of n + 1 bytes, read
// a word at a time.
bool blank_text(const char* b, std::size_t n) {
    std::size_t i = 0;
    while (i + 8 <= n && blanks::detail::spaces8(b + i)) i += 8;
    // A blank-padded field: its last seven characters blanks and its NUL.
    if (i > 0 && n >= 7 && i + 7 >= n) {
        std::uint64_t w;
        std::memcpy(&w, b + n - 7, 8);
        if (w == 0x0020202020202020ull) return true;
    }
    for (; i <= n; ++i) {
        const char c = b[i];
        if (c == '\0') return true;
        if (!blanks::is_blank(c)) return false;
    }
    return true;
}
[[gnu::noinline]] void mixed_bytes(char* target, std::size_t tw, char* source, std::size_t sw) {
    if (blank_text(source, sw)) {
        set_bytes(target, tw, " ");  // what SHIFT_CASE gives a blank text, which it leaves as it is
    } else {
        CaseText form;
        set_bytes(target, tw, SHIFT_CASE(source, sw + 1, form));
    }
}
}  // namespace
template <std::size_t W, std::size_t S>
void capitals(Field<W>& target, const Field<S>& source) {
    // Byte by byte, so the target may be the source.
    const sv s = source.view();
    const std::size_t n = std::min(s.size(), W);
    for (std::size_t i = 0; i < n; ++i) {
        const char ch = s[i];
        target.b[i] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - ('a' - 'A')) : ch;
    }
    target.b[n] = '\0';
}
template <std::size_t W, std::size_t S>
void cased(bool mixed, Field<W>& target, Field<S>& source) {
    if (mixed) mixed_bytes(target.b, W, source.b, S);
    else capitals(target, source);
}

void Build::casing() {
    const bool mixed = param.mixed_case == 'Y';
    check_components& r = result.comp;
    cased(mixed, VALID.name_line, VALID.name_line);
    cased(mixed, r.suite_designator, VALID.suite_designator);
    cased(mixed, r.street_name, VALID.street_name);
    cased(mixed, r.street_type, VALID.street_type);
    cased(mixed, VALID.municipality, VALID.municipality);
    if (!mixed) capitals(VALID.province_code, VALID.province_code);
    cased(mixed, r.box_number, VALID.box_number);
    cased(mixed, r.box_type, VALID.box_type);
    cased(mixed, r.installation_area, VALID.installation_area);
    cased(mixed, r.installation_type, VALID.installation_type);
    cased(mixed, r.installation_qualifier, VALID.installation_qualifier);
    cased(mixed, r.general_delivery, VALID.general_delivery);
    if (mixed) {
        EXTRA_INFO.set(Edit(EXTRA_INFO.view(), TRIM_BOTH).view());
        if (!EXTRA_INFO.empty()) {
            CaseText form;
            EXTRA_INFO.set(SHIFT_CASE(EXTRA_INFO, form));
        }
    } else {
        capitals(EXTRA_INFO, EXTRA_INFO);
    }

    capitals(r.suite_number, VALID.suite_number);
    capitals(r.civic_number, VALID.civic_number);
    capitals(r.street_direction, VALID.street_direction);
    capitals(r.route_number, VALID.route_number);
    {  // Left(Edit(service_type, UPPER), 2)
        const sv st = VALID.service_type.view();
        const std::size_t n = std::min<std::size_t>(st.size(), 2);
        char two[2];
        for (std::size_t i = 0; i < n; ++i)
            two[i] = st[i] >= 'a' && st[i] <= 'z' ? static_cast<char>(st[i] - ('a' - 'A')) : st[i];
        r.service_type.set(sv(two, n));
    }
    const char s = VALID.civic_suffix;
    r.civic_suffix = (s == ' ' || s == '\0') ? ' '
                                             : static_cast<char>(std::toupper(static_cast<unsigned char>(s)));
    out.name_line.set(VALID.name_line.view());
    out.extra_information.set(EXTRA_INFO.view());
}

// The address lines; false on an overflow.
bool Build::lines() {
    check_components& r = result.comp;
    const bool mixed = param.mixed_case == 'Y';
    EditText full;
    bool suited = false;       // a civic or route-served line with a suite prefix
    bool hyphen = false;
    Text<8> prefix;

    if (VALID.record_type == '1' || VALID.record_type == '2') {
        // Edit(designator, TRIM | UPPER) and Edit(number, TRIM), copied in place.
        Text<decltype(r.suite_designator)::width> d(blanks::rtrim(r.suite_designator.view()));
        for (std::size_t i = 0; i < d.size(); ++i)
            if (d[i] >= 'a' && d[i] <= 'z') d[i] = static_cast<char>(d[i] - ('a' - 'A'));
        const Text<decltype(r.suite_number)::width> s(blanks::rtrim(r.suite_number.view()));
        // The designator and number after the street, as parts of the line.
        sv tail_d, tail_s;
        // The hyphen marker of a suite that matching took away shapes nothing.
        if (s.empty() && d.view().starts_with("HYPHEN")) r.suite_designator.blank();
        if ((!d.empty() && !d.view().starts_with("HYPHEN")) || s.empty()) {
            tail_d = r.suite_designator.view();
            tail_s = r.suite_number.view();
        } else {
            prefix = Text<8>(join({s.view(), "-"}).view());
            hyphen = d.view().starts_with("HYPHEN");
            if (d.empty()) raise(SUITE_DESIGNATOR);
        }
        suited = !prefix.empty();
        if (VALID.record_type == '1') {
            {  // its blanks taken out in place
                char* b = r.civic_number.b;
                const std::size_t n = r.civic_number.size();
                std::size_t k = 0;
                for (std::size_t i = 0; i < n; ++i)
                    if (!blanks::is_blank(b[i])) b[k++] = b[i];
                b[k] = '\0';
            }
            full = tidy({prefix.view(), r.civic_number.view(), suffix.view(), " ", street_part.view(),
                         " ", r.street_direction.view(), " ", tail_d, " ", tail_s});
        } else {
            // The number's field padding must not part it from its suffix.
            const EditText number = Edit(r.civic_number.view(), TRIM);
            full = tidy({prefix.view(), number.view(), suffix.view(), " ", street_part.view(), " ",
                         r.street_direction.view(), " ", tail_d, " ", tail_s, " ", r.service_type.view(), " ",
                         r.route_number.view(), " ", r.box_type.view(), " ", r.box_number.view()});
        }
    } else if (VALID.record_type == '3') {
        full = tidy({r.box_type.view(), " ", r.box_number.view(), " ", r.installation_area.view(), " ",
                     r.installation_type.view(), " ", r.installation_qualifier.view()});
    } else if (VALID.record_type == '4') {
        full = tidy({r.service_type.view(), " ", r.route_number.view(), " ", r.installation_area.view(),
                     " ", r.installation_type.view(), " ", r.installation_qualifier.view()});
    } else if (VALID.record_type == '5') {
        const char g = e.parse.GD_FLAG.b[0];
        const sv gd = VALID.general_delivery.view();
        if (g == 'G') chek.GENDEL_DESC.set("GD");
        else if (g == 'P') chek.GENDEL_DESC.set("PR");
        else if (gd.starts_with("GD") || gd.starts_with("gd"))
            chek.GENDEL_DESC.set(mixed ? "General Delivery" : "GENERAL DELIVERY");
        else chek.GENDEL_DESC.set(mixed ? "Poste Restante" : "POSTE RESTANTE");
        full = tidy({chek.GENDEL_DESC.view(), " ", r.installation_area.view(), " ",
                     r.installation_type.view(), " ", r.installation_qualifier.view()});
    } else {
        return true;  // no line for an unknown record type
    }

    if (static_cast<int>(full.size()) <= line1_limit) {
        // The hyphen marker only shapes the line; it is no designator.
        if (hyphen) r.suite_designator.blank();
        out.address_line_1.set(full.view());
        out.address_line_2.set(" ");
        return true;
    }

    return split_lines(full, suited);
}

// The address on two lines, when it fits on them.
bool Build::split_lines(const EditText& full, bool suited) {
    check_components& r = result.comp;
    const bool mixed = param.mixed_case == 'Y';
    EditText first, second;
    const sv area_words[] = {r.installation_area.view(), r.installation_type.view(),
                             r.installation_qualifier.view()};
    auto station_tail = [&] {
        return tidy({area_words[0], " ", area_words[1], " ", area_words[2]});
    };
    if (suited) r.suite_designator.set(mixed ? "Suite " : "SUITE ");
    switch (VALID.record_type) {
    case '1':
        // The designator and number stay apart even when the designator came
        // back from the mixed-case step without its trailing blank.
        first = tidy({r.suite_designator.view(), " ", r.suite_number.view()});
        second = tidy({r.civic_number.view(), suffix.view(), " ", street_part.view(), " ",
                       r.street_direction.view()});
        break;
    case '2':
        first = tidy({r.suite_designator.view(), " ", r.suite_number.view(), " ", r.civic_number.view(),
                      " ", suffix.view(), " ", street_part.view(), " ", r.street_direction.view()});
        second = tidy({r.service_type.view(), " ", r.route_number.view(), " ", r.box_type.view(), " ",
                       r.box_number.view()});
        break;
    case '3':
        first = tidy({r.box_type.view(), " ", r.box_number.view()});
        second = station_tail();
        break;
    case '4':
        first = tidy({r.service_type.view(), " ", r.route_number.view()});
        second = station_tail();
        break;
    default:
        first = EditText(chek.GENDEL_DESC.view());
        second = station_tail();
        break;
    }
    const int rest = static_cast<int>(full.size()) - static_cast<int>(first.size());
    // The second part itself must fit too: it can be longer than the full line
    // less the first part (a hyphen prefix gives way to a longer designator).
    if (rest <= line2_limit && static_cast<int>(second.size()) <= line2_limit &&
        static_cast<int>(first.size()) <= line1_limit) {
        out.address_line_1.set(first.view());
        out.address_line_2.set(second.view());
        return true;
    }
    return false;
}

// The eight texts of a record tidied in capitals, and within that text the
// lines with the municipality and the postal code: the four texts tidied
// likewise, made from it instead of by a second pass over the same fields.
struct Compared {
    EditText all;   // identifier, name, the lines, municipality, province, country, code
    EditText four;  // the lines, municipality and code
};
// Texts longer than a Line together, cut as the tidied parts are.
[[gnu::cold]] [[gnu::noinline]] void compared_long(Compared& c, sv id, sv name, sv l1, sv l2, sv muni, sv prov,
                                                   sv country, sv code) {
    c.all = tidied<true>({id, " ", name, " ", l1, " ", l2, " ", muni, " ", prov, " ", country, " ", code});
    c.four = tidied<true>({l1, " ", l2, " ", muni, " ", code});
}
[[gnu::noinline]] void compared(Compared& c, sv id, sv name, sv l1, sv l2, sv muni, sv prov, sv country, sv code) {
    constexpr auto upper = tidy_bytes::Case::upper;
    if (id.size() + name.size() + l1.size() + l2.size() + muni.size() + prov.size() + country.size() +
            code.size() + 7 > Line::capacity) [[unlikely]] {
        compared_long(c, id, name, l1, l2, muni, prov, country, code);
        return;
    }
    const sv parts[8] = {id, name, l1, l2, muni, prov, country, code};
    std::size_t from[8], to[8];  // where each part's text begins and ends
    char run_after[8];
    char* o = c.all.data();
    std::size_t k = 0;
    char run = 0;
    for (int i = 0; i < 8; ++i) {
        if (i > 0 && !run) run = ' ';  // the " " part between two
        from[i] = k;
        k = tidy_bytes::append<upper>(o, k, parts[i].data(), parts[i].size(), run);
        to[i] = k;
        run_after[i] = run;
    }
    // A group's text begins past the pending blank when anything comes before it.
    auto start = [&](std::size_t b, std::size_t e) { return b < e && b > 0 ? b + 1 : b; };
    const std::size_t lines_from = from[2], lines_to = to[4], code_from = from[7];
    const char lines_run = run_after[4];
    c.all.written(k);
    const sv lines(o + start(lines_from, lines_to), lines_to - start(lines_from, lines_to));
    const sv code_text(o + start(code_from, k), k - start(code_from, k));
    c.four.assign(lines);
    if (!lines.empty() && !code_text.empty()) c.four.push_back(lines_run ? lines_run : ' ');
    c.four.append(code_text);
}

// Final steps, first half: a built output that fits, compared with the input.
void Build::compare_and_rules() {
    Compared before, after;
    compared(before, in.identifier.view(), in.name_line.view(), chek.UNCORRECT1.view(), chek.UNCORRECT2.view(),
             in.municipality.view(), in.province.view(), in.country.view(), in.postal_code.view());
    compared(after, out.identifier.view(), out.name_line.view(), out.address_line_1.view(),
             out.address_line_2.view(), out.municipality.view(), out.province.view(), out.country.view(),
             out.postal_code.view());
    const bool differ = before.all.view() != after.all.view();
    if (count() == 0) {
        if (before.all.size() != after.all.size()) raise(ADDRESS_FORM);
        else if (differ) raise(ABBREVIATIONS_ONLY);
    } else if (!differ) {
        for (int i = 0; i < 4; ++i) err()[i] = 0;
        e.err.count = 0;
    }

    bool province_flag = false;
    if (differ)
        for (int i = 0; i < count() && i < ErrorList::capacity; ++i)
            if (err()[i] == PROVINCE || err()[i] == PROVINCE_ADDED) province_flag = true;

    // The province below is in neither four-text.
    if (!province_flag && nonblank(chek.ALT_PROV.view())) {
        out.province.set(chek.ALT_PROV.view());
        in.province.set(chek.ALT_PROV.view());
    }

    // Cosmetic-error rule.
    const EditText& before2 = before.four;
    const EditText& after2 = after.four;
    const char rule = param.cosmetic_rule;
    bool give_back_variant = false, accept_variant = false;
    if (before2.view() == after2.view() && !province_flag) {
        for (int i = 1; i < count() && i < ErrorList::capacity; ++i) err()[i] = 0;
        e.err.count = 1;
        give_back_variant = rule == 'Y';
        accept_variant = rule == 'C';
    } else {
        give_back_variant = rule == 'Y' && count() == 1;
        accept_variant = rule == 'C' && count() == 1;
    }
    if (give_back_variant && one_of(err()[0], {75, LANGUAGE_OR_ACCENTS, CROSS_REFERENCE,
                                               ABBREVIATIONS_ONLY, WORD_ABBREVIATED})) {
        empty_list();
        plain_return();
        result.comp = param.comp;
        result.result_state = 'V';
    } else if (accept_variant &&
               one_of(err()[0], {75, LANGUAGE_OR_ACCENTS, CROSS_REFERENCE, LEFTOVER_TEXT,
                                 ABBREVIATIONS_ONLY, WORD_ABBREVIATED})) {
        result.result_state = 'V';
    }

    // Rural postal codes: leftover text or a changed form alone is accepted.
    if (chek.SKIPRURAL == 'Y' && count() == 1 &&
        Edit(out.postal_code.view(), TRIM).view() == Edit(in.postal_code.view(), TRIM).view() &&
        one_of(err()[0], {LEFTOVER_TEXT, ADDRESS_FORM})) {
        result.result_state = 'V';
        empty_list();
        plain_return();
    }
}

// Final steps, second half: on every path.
void Build::final_steps() {
    std::int64_t* stat = e.start.VQSTAT_REC;
    const char lvr = e.isam.VQPOST0.lvr_flag;
    char& state = result.result_state;
    if (lvr == 'X' && count() == 1 && one_of(err()[0], {SUITE_NUMBER, SUITE_NUMBER_ADDED})) {
        ++stat[205];
        state = 'N';
    }

    if (err()[0] == 0) {
        state = 'V';
        ++stat[200];
    } else {
        switch (state) {
        case 'C': ++stat[202]; break;
        case 'F': ++stat[206]; break;
        case 'N': ++stat[204]; break;
        case 'V': ++stat[200]; break;
        default:
            state = 'C';
            ++stat[202];
            break;
        }
    }
    if (state == 'C' || state == 'N') {
        for (int i = 0; i < count() && i < ErrorList::capacity; ++i) {
            const int n = err()[i];
            if (n > 0 && n <= 99) ++stat[state == 'C' ? n : 100 + n];
        }
    }

    in.address_line_1.set(chek.UNCORRECT1.view());
    in.address_line_2.set(chek.UNCORRECT2.view());

    // A text measured once for a run of slots of the same message (most are
    // row 0), and never past the slot's width. Each slot is first set to a
    // blank, which a text of one character or more writes over entirely.
    int last_row = -1;
    sv text;
    int j = 0;
    for (; j < 16; ++j) {
        const int n = err()[j];
        const int row = (n >= 0 && n <= 99) ? n : 0;
        if (row != last_row) {
            const char* m = e.tables.PARAM_MSG[row].b;
            text = sv(m, ::strnlen(m, Field<30>::width));
            last_row = row;
        }
        Field<30>& slot = result.message_slot[j];
        if (text.size() == Field<30>::width) {  // the padded messages: a copy of fixed size
            std::memcpy(slot.b, text.data(), Field<30>::width);
            slot.b[Field<30>::width] = '\0';
        } else {
            slot.set(" ");
            slot.set(text);
        }
        if (n == NOT_PROCESSABLE || n == NO_MATCH) break;
        // The slots that follow with the same number (most often 0 past the
        // list) are wholly the same bytes as this one when its text filled it.
        if (text.size() == Field<30>::width)
            for (; j + 1 < 16 && err()[j + 1] == n; ++j) result.message_slot[j + 1] = slot;
    }
    for (++j; j < 16; ++j) result.message_slot[j].set(" ");

    // Blank-padded in place (what lset of its own text writes).
    auto fill = [](auto& f) {
        const std::size_t n = f.size();
        std::memset(f.b + n, ' ', f.width - n);
        f.b[f.width] = '\0';
    };
    fill(out.identifier);
    fill(out.extra_information);
    fill(out.name_line);
    fill(out.address_line_1);
    fill(out.address_line_2);
    fill(out.municipality);
    fill(out.province);
    fill(out.country);
    fill(out.postal_code);
    check_components& r = result.comp;
    fill(r.suite_number);
    fill(r.suite_designator);
    fill(r.civic_number);
    fill(r.street_name);
    fill(r.street_type);
    fill(r.street_direction);
    fill(r.box_number);
    fill(r.box_type);
    fill(r.installation_area);
    fill(r.installation_type);
    fill(r.installation_qualifier);
    fill(r.general_delivery);
    fill(r.route_number);
    fill(r.service_type);

    if (state == 'C' || state == 'V') {
        // A language never settled in this process reads as none.
        result.output_language = chek.Result_language == '\0' ? ' ' : chek.Result_language;
        if (one_of(lvr, {'B', 'C', 'D', 'E', 'F'})) result.lvr_address = 'Y';
    }
}

}  // namespace

void Finish_up(Engine& e, int line1_limit, int line2_limit, address_rec& in,
               address_rec& out, const check_param& param, check_result& result) {
    Build b{.e = e,
            .line1_limit = line1_limit,
            .line2_limit = line2_limit,
            .in = in,
            .out = out,
            .param = param,
            .result = result};
    char& state = result.result_state;

    if (e.chek.SKIPRURAL == 'S') {
        b.final_steps();
        return;
    }
    const bool not_processable = state == 'F';  // stays so whatever the steps below find
    b.settle_extra();
    b.limits();
    if (not_processable) state = 'F';
    if (state == 'F') {
        std::int32_t* err = e.err.PARAM_ERR;
        err[0] = NOT_PROCESSABLE;
        for (int i = 1; i <= 4; ++i) err[i] = 0;
        e.err.count = 1;
    }
    if (state == 'N' || state == 'F' ||
        (state == 'V' && (e.prov.LVRVALID.b[0] == 'Y' || e.chek.SKIPRURAL == 'Y'))) {
        b.full_return();
        b.final_steps();
        return;
    }

    // Output reset.
    out.identifier.set(" ");
    out.name_line.set(" ");
    out.address_line_1.set(" ");
    out.address_line_2.set(" ");
    out.municipality.set(" ");
    out.province.set(" ");
    out.country.set(" ");
    out.postal_code.set(" ");
    check_components& r = result.comp;
    for (auto* f : {&r.suite_number, &r.suite_designator, &r.civic_number, &r.street_type,
                    &r.box_number, &r.box_type, &r.installation_type, &r.general_delivery,
                    &r.route_number})
        f->set(" ");
    for (auto* f : {&r.street_name, &r.installation_area}) f->set(" ");
    r.street_direction.set(" ");
    r.installation_qualifier.set(" ");
    r.service_type.set(" ");
    r.civic_suffix = ' ';

    // Language, accents, names held back and case.
    ParsedAddress& V = e.parse.VALID;
    b.language();
    out.identifier.set(in.identifier.view());
    switch (V.civic_suffix) {
    case '1': b.suffix = Text<4>(" 1/4"); break;
    case '2': b.suffix = Text<4>(" 1/2"); break;
    case '3': b.suffix = Text<4>(" 3/4"); break;
    case '\0': b.suffix.clear(); break;
    default: b.suffix = Text<4>(std::string_view(&V.civic_suffix, 1)); break;
    }
    if (param.accent_names == 'Y') b.accents();
    b.held_back();
    if (e.chek.Result_language == 'F' && std::isdigit(static_cast<unsigned char>(V.street_name.b[0])))
        e.chek.Result_language = 'E';
    b.casing();

    if (V.address_type == '1') {
        b.street_part = Line(e.chek.Result_language == 'F'
                                 ? tidy({r.street_type.view(), " ", r.street_name.view()}).view()
                                 : tidy({r.street_name.view(), " ", r.street_type.view()}).view());
        if (upper_trimmed_equal(e.parse.BEFORE.street_name.view(), r.street_name.view()))
            Unique_err(e, -ORDINAL);
    }

    if (!b.lines()) {
        b.raise(LINES_TOO_LONG);
        state = 'N';
        b.plain_return();
        b.final_steps();
        return;
    }
    out.municipality.set(V.municipality.view());
    out.province.set(V.province_code.view());
    out.postal_code.set(V.postal_code.view());
    out.country.set(in.country.view());

    b.compare_and_rules();
    b.final_steps();
}

}  // namespace qarn
