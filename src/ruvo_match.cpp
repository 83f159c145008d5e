// Exported address check: the match flags become the check's parameters, the
// checker's result becomes a library code and the caller's blocks.
#include "ruvo_match.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "ruvo_convert.h"
#include "ruvo_lex.h"
#include "ruvo_lib.h"

// The blocks are filled in the caller's memory, so their layout is part of the interface: a member
// that changes size and shifts a later one stops the build here.
static_assert(offsetof(kovo_ruvo_addr, address_line_2) == 80);
static_assert(offsetof(kovo_ruvo_addr, municipality) == 160);
static_assert(offsetof(kovo_ruvo_addr, province) == 192);
static_assert(offsetof(kovo_ruvo_addr, postal_code) == 224);
static_assert(offsetof(kovo_ruvo_detail, civic_suffix) == 8);
static_assert(offsetof(kovo_ruvo_detail, street_name) == 12);
static_assert(offsetof(kovo_ruvo_detail, street_type) == 44);
static_assert(offsetof(kovo_ruvo_detail, street_direction) == 52);
static_assert(offsetof(kovo_ruvo_detail, unit_designator) == 56);
static_assert(offsetof(kovo_ruvo_detail, unit_number) == 64);
static_assert(offsetof(kovo_ruvo_detail, delivery_designator) == 72);
static_assert(offsetof(kovo_ruvo_detail, delivery_number) == 80);
static_assert(offsetof(kovo_ruvo_detail, installation_area) == 88);
static_assert(offsetof(kovo_ruvo_detail, installation_type) == 120);
static_assert(offsetof(kovo_ruvo_detail, installation_qualifier) == 128);
static_assert(offsetof(kovo_ruvo_detail_ext, civic_text) == 144);
static_assert(offsetof(kovo_ruvo_detail_ext, street_line) == 160);
static_assert(offsetof(kovo_ruvo_detail_ext, language) == 224);
static_assert(offsetof(kovo_ruvo_detail_ext, status) == 227);
static_assert(offsetof(kovo_ruvo_detail_ext, extra_information) == 229);
static_assert(offsetof(kovo_ruvo_detail_ext, lvr) == 309);
static_assert(offsetof(kovo_ruvo_detail_ext, rural) == 311);

namespace ruvo {

namespace {

// A field counts as empty when it begins with a blank.
template <std::size_t W>
bool blank_first(const qarn::Field<W>& f) {
    // One byte decides, so the test suits text that is left-justified and blank-padded; a field
    // that begins with a NUL does not count as empty.
    return f.b[0] == ' ';
}

// Cuts src to cap - 1 characters and always terminates it.
void put_text(char* dst, std::size_t cap, const char* src) { std::snprintf(dst, cap, "%s", src); }

// An output text that the check gave back as the caller typed it: the typed
// text (without a NUL, without trailing blanks) at its start and nothing but
// blanks after it up to its NUL. The output is blank-padded, so its blanks
// are read a word at a time instead of measured and then cut.
template <std::size_t W>
bool as_typed(const qarn::Field<W>& out, std::string_view typed) {
    // The size test comes first so that memcmp cannot read past the field. Typed "OTTAWA " is cut
    // to six characters and matches "OTTAWA" followed by blanks, but not "OTTAWA SOUTH", where the
    // scan meets the S. An empty typed text matches only an output without text.
    const std::string_view t = qarn::blanks::rtrim(typed);
    if (t.size() > W || std::memcmp(out.b, t.data(), t.size()) != 0) return false;
    std::size_t i = t.size();
    while (i + 8 <= W && qarn::blanks::detail::spaces8(out.b + i)) i += 8;
    // Takes the last bytes that do not fill a word, and also a word that mixes blanks with a NUL
    // or with text.
    for (; i < W && out.b[i] != '\0'; ++i)
        if (!qarn::blanks::is_blank(out.b[i])) return false;
    return true;
}

}  // namespace

// Turns the caller's flag bits into the one-letter switches and text limits that VQCHEK reads.
// Members not named here stay zero from the memset.
void build_param(int flags, qarn::check_param& p) {
    std::memset(&p, 0, sizeof p);
    p.line1_limit.set("50");
    p.line2_limit.set("50");
    p.t_delay_text.set("99");
    p.municipality_limit.set("30");
    p.street_limit.set("30");
    p.flag_6 = 'N';
    p.leftover_rule = 'N';
    p.keep_civic_number = 'N';
    // These two options and the capitals flag work in reverse: a set bit gives 'N', a clear bit
    // 'Y'. Cosmetic and accents give 'Y' when set.
    p.flag_10 = (flags & KOVO_RUVO_MATCH_OPTION_10) ? 'N' : 'Y';
    p.flag_11 = (flags & KOVO_RUVO_MATCH_OPTION_08) ? 'N' : 'Y';
    p.cosmetic_rule = (flags & KOVO_RUVO_MATCH_COSMETIC) ? 'Y' : 'N';
    p.mixed_case = (flags & KOVO_RUVO_MATCH_CAPITALS) ? 'N' : 'Y';
    // The fourth entry keeps the index inside the table for language value 3, because do_match
    // builds the parameters before it refuses that value.
    static constexpr char languages[4] = {'C', 'E', 'F', '\0'};
    p.language_choice = languages[flags & KOVO_RUVO_MATCH_LANG_MASK];
    p.accent_names = (flags & KOVO_RUVO_MATCH_ACCENTS) ? 'Y' : 'N';
}

// Fills the checker's input from the caller's three lines. The sizes passed count the NUL, so 51
// stands for 50 characters, the same limit that build_param sets for both lines.
void build_input(const char* line1, const char* line2, const char* last_line, bool capitals,
                 qarn::address_rec& in) {
    // Members that are not filled below are empty texts, not leftover stack bytes.
    std::memset(&in, 0, sizeof in);
    in.name_line.set("ZED QUIM");
    kovo_ruvo_parse(last_line, in.municipality.b, 31, in.province.b, 26, in.postal_code.b, 11);
    kovo_ruvo_ncopy(in.address_line_1.b, line1 ? line1 : "", 51);
    kovo_ruvo_ncopy(in.address_line_2.b, line2 ? line2 : "", 51);
    // The country is always the same text: copied once, then only moved.
    static const qarn::Field<30> country = [] {
        qarn::Field<30> f{};
        kovo_ruvo_ncopy(f.b, "CANADA", 31);
        return f;
    }();
    in.country = country;
    // Upper-casing happens before the check, so copy_address later compares the output with the
    // upper-cased text, not with the caller's own bytes.
    if (capitals) {
        kovo_ruvo_ucstr(in.address_line_1.b);
        kovo_ruvo_ucstr(in.address_line_2.b);
        kovo_ruvo_ucstr(in.municipality.b);
        kovo_ruvo_ucstr(in.province.b);
        kovo_ruvo_ucstr(in.postal_code.b);
    }
}

// Returns 0 for state 'C' or 'V' and leaves emesg alone, so the "No error" set by do_match stands.
// Otherwise the listed error with the lowest number supplies both the message and the library
// code.
int status_of(const qarn::check_result& result, bool capitals, qarn::Field<255>& emesg) {
    if (result.result_state == 'C' || result.result_state == 'V') return 0;
    int kept = -1;
    long smallest = 0;
    for (int i = 0; i < 16; ++i) {
        const qarn::Field<30>& slot = result.message_slot[i];
        if (slot.b[0] == ' ') break;
        // Read within the slot even when its NUL is missing.
        char text[sizeof slot.b];
        std::memcpy(text, slot.b, sizeof text - 1);
        text[sizeof text - 1] = '\0';
        long n = std::strtol(text, nullptr, 10);
        // Slots past the listed errors hold the text of number 0.
        if (n == 0) break;
        // The strict comparison keeps the first of equal numbers. With slots numbered 14, 11 and
        // 11, the second slot is kept and kovo_ruvo_errmap[11] gives code 4.
        if (kept < 0 || n < smallest) {
            kept = i;
            smallest = n;
        }
    }
    // Covers a result that lists no error and keeps the index within the 100 entries of
    // kovo_ruvo_errmap.
    if (kept < 0 || smallest < 0 || smallest > 99) {
        emesg.set("Unknown error");
        return KOVO_RUVO_MATCH_UNKNOWN;
    }
    // Drops the first four characters of the slot and keeps the 26 after them, without their
    // trailing blanks.
    copy_qar_after<4>(emesg.b, result.message_slot[kept], capitals ? 1 : 0, 0);
    return kovo_ruvo_errmap[smallest];
}

void copy_address(kovo_ruvo_addr& a, const qarn::address_rec& out, const qarn::address_rec& in,
                  std::string_view typed_municipality, int u, int c) {
    // Accent keys are converted only in text built from the postal records: a
    // line or municipality given back as typed keeps the caller's bytes, and
    // the province is a code or the caller's own text.
    const int c1 = c && !as_typed(out.address_line_1, in.address_line_1.view());
    const int c2 = c && !as_typed(out.address_line_2, in.address_line_2.view());
    // The municipality has two typed forms to compare with, the parsed input and the text the
    // engine kept; a match with either one prevents conversion.
    const int cm = c && !as_typed(out.municipality, in.municipality.view()) &&
                   !as_typed(out.municipality, typed_municipality);
    copy_qar(a.address_line_1, out.address_line_1, u, c1);
    copy_qar(a.address_line_2, out.address_line_2, u, c2);
    copy_qar(a.municipality, out.municipality, u, cm);
    copy_qar(a.province, out.province, u, 0);
    // A code such as A1B2C3 comes out as "A1B 2C3"; text of another shape is copied without
    // conversion.
    copy_cpc(a.postal_code, out.postal_code, u);
}

void copy_detail(kovo_ruvo_detail& d, const qarn::check_result& result, int u, int c) {
    const qarn::check_components& r = result.comp;
    // Numbers are the caller's or the records' digits and letters: only the
    // caller can have typed an accent key in one, so they keep their bytes.
    copy_qar(d.civic_number, r.civic_number, u, 0);
    // Suffixes '1' to '3' stand for quarters and are written as fractions, which with the NUL fill
    // the four bytes of the member exactly.
    switch (r.civic_suffix) {
    case ' ': d.civic_suffix[0] = '\0'; break;
    case '1': put_text(d.civic_suffix, sizeof d.civic_suffix, "1/4"); break;
    case '2': put_text(d.civic_suffix, sizeof d.civic_suffix, "1/2"); break;
    case '3': put_text(d.civic_suffix, sizeof d.civic_suffix, "3/4"); break;
    default:
        d.civic_suffix[0] = r.civic_suffix;
        d.civic_suffix[1] = '\0';
        break;
    }
    copy_qar(d.street_name, r.street_name, u, c);
    copy_qar(d.street_type, r.street_type, u, c);
    copy_qar(d.street_direction, r.street_direction, u, c);
    copy_qar(d.unit_designator, r.suite_designator, u, c);
    copy_qar(d.unit_number, r.suite_number, u, 0);
    // One delivery kind is given, in the order general delivery, route, box. Each branch writes
    // both members, so no earlier text stays in a block the caller uses again.
    if (!blank_first(r.general_delivery)) {
        copy_qar(d.delivery_designator, r.general_delivery, u, c);
        d.delivery_number[0] = '\0';
    } else if (!blank_first(r.route_number)) {
        copy_qar(d.delivery_designator, r.service_type, u, c);
        copy_qar(d.delivery_number, r.route_number, u, 0);
    } else if (blank_first(r.box_number)) {
        d.delivery_designator[0] = '\0';
        d.delivery_number[0] = '\0';
    } else {
        copy_qar(d.delivery_designator, r.box_type, u, c);
        copy_qar(d.delivery_number, r.box_number, u, 0);
    }
    copy_qar(d.installation_area, r.installation_area, u, c);
    copy_qar(d.installation_type, r.installation_type, u, c);
    copy_qar(d.installation_qualifier, r.installation_qualifier, u, c);
}

// Builds on the texts in x.detail, so copy_detail must have filled that same block first.
void copy_extension(kovo_ruvo_detail_ext& x, const qarn::check_result& result,
                    const qarn::address_rec& out, int u) {
    const kovo_ruvo_detail& d = x.detail;
    const char suffix_first = d.civic_suffix[0];
    // A fraction is set apart by a blank and a letter is not: 123 with "1/2" gives "123 1/2", 123
    // with "A" gives "123A".
    std::snprintf(x.civic_text, sizeof x.civic_text, "%s%s%s", d.civic_number,
                  suffix_first >= '0' && suffix_first <= '9' ? " " : "", d.civic_suffix);

    // French puts the street type before the name, as in "RUE PRINCIPALE"; any other output
    // language puts the name first, as in "MAIN ST".
    const bool french = result.output_language == 'F';
    const char* parts[3] = {french ? d.street_type : d.street_name,
                            french ? d.street_name : d.street_type, d.street_direction};
    // At most 30 + 6 + 2 characters and two blanks: always fits.
    std::size_t n = 0;
    for (int i = 0; i < 3; ++i) {
        // An empty type or direction adds no blank, so the line does not end in one.
        if (i > 0 && parts[i][0] != '\0') x.street_line[n++] = ' ';
        for (const char* p = parts[i]; *p != '\0' && n + 1 < sizeof x.street_line; ++p)
            x.street_line[n++] = *p;
    }
    x.street_line[n] = '\0';

    put_text(x.language, sizeof x.language,
              result.output_language == 'E' ? "en" : french ? "fr" : "");
    const char s = result.result_state;
    // Any state other than the three known letters is passed on as 'N', so the caller sees no
    // further value.
    x.status[0] = (s == 'C' || s == 'N' || s == 'V') ? s : 'N';
    x.status[1] = '\0';
    // The words of the caller's lines that are no component, as typed.
    copy_qar(x.extra_information, out.extra_information, u, 0);
    x.lvr[0] = result.lvr_address == 'Y' ? 'Y' : 'N';
    x.lvr[1] = '\0';
    // In Canadian postal codes a 0 in second place marks a rural area: A0B1C2 gives 'Y', A1B0C2
    // gives 'N'. It reads the status set just above, so it must stay after it.
    x.rural[0] = x.status[0] != 'N' && out.postal_code.b[1] == '0' ? 'Y' : 'N';
    x.rural[1] = '\0';
}

// Runs one check from flags to filled blocks: parameters, refusals, input, VQCHEK, status, then
// the copies. After a check the blocks are filled even when the code is not 0, and any of the
// three pointers may be null.
int do_match(int flags, const char* line1, const char* line2, const char* last_line,
             kovo_ruvo_addr* addr, kovo_ruvo_detail* detail, kovo_ruvo_detail_ext* ext) {
    Library& L = lib();
    L.ecode = 0;
    L.emesg.set("No error");
    qarn::check_param param;
    build_param(flags, param);
    // Comes before the test for an open database, so language value 3 gets this code either way,
    // and the caller's blocks stay untouched.
    if ((flags & KOVO_RUVO_MATCH_LANG_MASK) == 3) return KOVO_RUVO_MATCH_BAD_LANGUAGE;
    // Outside the contract: refused without touching anything but the error.
    if (!initialised()) {
        L.ecode = KOVO_RUVO_MATCH_UNKNOWN;
        L.emesg.set("Unknown error");
        return L.ecode;
    }
    // One check with a language choice, or with anything but the cosmetic bit among the bits of
    // 0x78, clears the flag. Later checks do not restore it; a successful kovo_ruvo_init2 does.
    if ((flags & KOVO_RUVO_MATCH_LANG_MASK) != 0 || (flags & 0x78) != KOVO_RUVO_MATCH_COSMETIC)
        L.kovo_ruvo_soa_valid = 0;

    const bool capitals = (flags & KOVO_RUVO_MATCH_CAPITALS) != 0;
    qarn::check_result result;
    std::memset(&result, 0, sizeof result);
    qarn::address_rec in;
    build_input(line1, line2, last_line, capitals, in);
    qarn::address_rec out;
    std::memset(&out, 0, sizeof out);
    qarn::VQCHEK(L.engine, param, in, result, out);

    // The status must be known before the copies, since accent conversion depends on it: a failed
    // check gives its texts back without conversion.
    L.ecode = status_of(result, capitals, L.emesg);
    const int u = capitals ? 1 : 0;
    const int c = L.ecode == 0 ? 1 : 0;
    // The last typed form is a view into the engine's own state, so it has to be read after this
    // check and before another one.
    if (addr) copy_address(*addr, out, in, L.engine.chek.UNCORRCITY.view(), u, c);
    if (detail) copy_detail(*detail, result, u, c);
    if (ext) copy_extension(*ext, result, out, u);
    return L.ecode;
}

int guarded_match(int flags, const char* line1, const char* line2, const char* last_line,
                  kovo_ruvo_addr* addr, kovo_ruvo_detail* detail, kovo_ruvo_detail_ext* ext) {
    return guarded([&] { return do_match(flags, line1, line2, last_line, addr, detail, ext); },
                   [] {
                       // This path must not throw itself: guarded is noexcept, so a second
                       // exception would end the process.
                       Library& L = lib();
                       L.ecode = KOVO_RUVO_MATCH_UNKNOWN;
                       L.emesg.set("Unknown error");
                       return L.ecode;
                   });
}

}  // namespace ruvo

extern "C" {

KOVO_RUVO_API int kovo_ruvo_match2(int flags, const char* line1, const char* line2,
                                   const char* last_line, kovo_ruvo_addr* addr,
                                   kovo_ruvo_detail* detail) {
    return ruvo::guarded_match(flags, line1, line2, last_line, addr, detail, nullptr);
}

KOVO_RUVO_API int kovo_ruvo_match(const char* line1, const char* line2, const char* last_line,
                                  kovo_ruvo_addr* addr, kovo_ruvo_detail* detail) {
    // Flags 0 means language choice 'C', mixed case, no accented names and no cosmetic rule.
    return ruvo::guarded_match(0, line1, line2, last_line, addr, detail, nullptr);
}

KOVO_RUVO_API int kovo_ruvo_match3(int flags, const char* line1, const char* line2,
                                   const char* last_line, kovo_ruvo_addr* addr,
                                   kovo_ruvo_detail_ext* detail) {
    // The detail block inside the extension is passed as the plain one, so copy_detail fills what
    // copy_extension then reads. A null detail turns both off.
    return ruvo::guarded_match(flags, line1, line2, last_line, addr, detail ? &detail->detail : nullptr,
                               detail);
}

}  // extern "C"
