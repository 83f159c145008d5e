// The address checker: the records of one check, the checker's process-wide
// state and its routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qarn/field.h"
#include "qarn/isam.h"
#include "qarn/parse.h"

namespace qarn {

struct Engine;

// ---------------------------------------------------------------------------
// Records crossing between the library and the checker. Text fields of width
// w take w + 1 bytes (NUL last); single-character flags have no NUL.

// The component block shared by check_param (bytes 33-180) and check_result
// (bytes 517-664): the same fields at the same relative positions.
struct check_components {
    Field<6> suite_number;             // +0
    Field<6> suite_designator;         // +7
    Field<6> civic_number;             // +14
    char civic_suffix;                 // +21: " ", "1" 1/4, "2" 1/2, "3" 3/4, or a letter
    Field<30> street_name;             // +22
    Field<6> street_type;              // +53
    Field<2> street_direction;         // +60
    Field<6> box_number;               // +63
    Field<6> box_type;                 // +70
    Field<30> installation_area;       // +77
    Field<6> installation_type;        // +108
    Field<15> installation_qualifier;  // +115
    Field<6> general_delivery;         // +131
    Field<6> route_number;             // +138
    Field<2> service_type;             // +145
};
static_assert(sizeof(check_components) == 148);
static_assert(offsetof(check_components, suite_designator) == 7);
static_assert(offsetof(check_components, civic_number) == 14);
static_assert(offsetof(check_components, civic_suffix) == 21);
static_assert(offsetof(check_components, street_name) == 22);
static_assert(offsetof(check_components, street_type) == 53);
static_assert(offsetof(check_components, street_direction) == 60);
static_assert(offsetof(check_components, box_number) == 63);
static_assert(offsetof(check_components, box_type) == 70);
static_assert(offsetof(check_components, installation_area) == 77);
static_assert(offsetof(check_components, installation_type) == 108);
static_assert(offsetof(check_components, installation_qualifier) == 115);
static_assert(offsetof(check_components, general_delivery) == 131);
static_assert(offsetof(check_components, route_number) == 138);
static_assert(offsetof(check_components, service_type) == 145);

// Parameters of one check (184 bytes), built by the library.
struct check_param {
    Field<2> line1_limit;         // 0: max length of output line 1; "99" means 100
    Field<2> line2_limit;         // 3: max length of line 2; <= 0 parses line 1 alone
    char flag_6;                  // 6: set to 'N' on entry; no effect
    char mixed_case;              // 7: 'Y' mixed case, else capitals
    char language_choice;         // 8: 'C' record's, 'E', 'F', 'O' keep the input's
    char leftover_rule;           // 9: 'Y': leftover extra text makes the address not valid
    char flag_10;                 // 10: set to 'N' on entry; no effect
    char flag_11;                 // 11: set to 'N' on entry; no effect
    Field<2> t_delay_text;        // 12: digits of T_DELAY; empty gives 99
    Field<2> municipality_limit;  // 15: max length of the output municipality; empty: none
    Field<2> street_limit;        // 18: max length of the output street name; empty: none
    char keep_civic_number;       // 21: 'Y': never take a civic number from a candidate
    char cosmetic_rule;           // 22: 'Y': a lone cosmetic error gives "V", input unchanged
    char accent_names;            // 23: 'Y': accented names
    char not_read_24[9];          // 24-32
    check_components comp;        // 33-180: input components
    char not_read_181[3];         // 181-183
};
static_assert(sizeof(check_param) == 184);
static_assert(offsetof(check_param, line2_limit) == 3);
static_assert(offsetof(check_param, flag_6) == 6);
static_assert(offsetof(check_param, mixed_case) == 7);
static_assert(offsetof(check_param, language_choice) == 8);
static_assert(offsetof(check_param, leftover_rule) == 9);
static_assert(offsetof(check_param, flag_10) == 10);
static_assert(offsetof(check_param, flag_11) == 11);
static_assert(offsetof(check_param, t_delay_text) == 12);
static_assert(offsetof(check_param, municipality_limit) == 15);
static_assert(offsetof(check_param, street_limit) == 18);
static_assert(offsetof(check_param, keep_civic_number) == 21);
static_assert(offsetof(check_param, cosmetic_rule) == 22);
static_assert(offsetof(check_param, accent_names) == 23);
static_assert(offsetof(check_param, not_read_24) == 24);
static_assert(offsetof(check_param, comp) == 33);
static_assert(offsetof(check_param, comp) + offsetof(check_components, street_name) == 55);
static_assert(offsetof(check_param, comp) + offsetof(check_components, service_type) == 178);
static_assert(offsetof(check_param, not_read_181) == 181);

// An address (332 bytes): the check's input and its output.
struct address_rec {
    Field<10> identifier;         // 0
    Field<50> extra_information;  // 11
    Field<65> name_line;          // 62
    Field<50> address_line_1;     // 128
    Field<50> address_line_2;     // 179
    Field<30> municipality;       // 230
    Field<25> province;           // 261
    Field<30> country;            // 287
    Field<10> postal_code;        // 318
    char not_read_329[3];         // 329-331
};
static_assert(sizeof(address_rec) == 332);
static_assert(offsetof(address_rec, extra_information) == 11);
static_assert(offsetof(address_rec, name_line) == 62);
static_assert(offsetof(address_rec, address_line_1) == 128);
static_assert(offsetof(address_rec, address_line_2) == 179);
static_assert(offsetof(address_rec, municipality) == 230);
static_assert(offsetof(address_rec, province) == 261);
static_assert(offsetof(address_rec, country) == 287);
static_assert(offsetof(address_rec, postal_code) == 318);
static_assert(offsetof(address_rec, not_read_329) == 329);

// The outcome of one check (667 bytes).
struct check_result {
    char result_state;             // 0: ' ' undecided, 'V', 'C', 'N', 'F'
    Field<30> message_slot[16];    // 1 + 31i
    char not_written_497[20];      // 497-516
    check_components comp;         // 517-664: output components
    char output_language;          // 665: 'E' or 'F' for "V"/"C", else ' '
    char lvr_address;              // 666: 'Y' large-volume receiver, else 'N'
};
static_assert(sizeof(check_result) == 667);
static_assert(offsetof(check_result, message_slot) == 1);
static_assert(offsetof(check_result, message_slot) + 15 * sizeof(Field<30>) == 466);
static_assert(offsetof(check_result, not_written_497) == 497);
static_assert(offsetof(check_result, comp) == 517);
static_assert(offsetof(check_result, comp) == offsetof(check_param, comp) + 484);
static_assert(offsetof(check_result, comp) + offsetof(check_components, civic_suffix) == 538);
static_assert(offsetof(check_result, comp) + offsetof(check_components, street_name) == 539);
static_assert(offsetof(check_result, comp) + offsetof(check_components, installation_area) == 594);
static_assert(offsetof(check_result, comp) + offsetof(check_components, service_type) == 662);
static_assert(offsetof(check_result, output_language) == 665);
static_assert(offsetof(check_result, lvr_address) == 666);

// ---------------------------------------------------------------------------
// Match patterns: one 'Y'/'N' per component, at most 15 letters, a 16-byte
// record read as text up to its NUL. A position past the end of the text is
// unmatched, so a stale letter of a longer earlier pattern is never read.
// Empty it with set("") and replace it with set(text); clear() fills it with
// NULs.
using Pattern = Field<15>;

// The pattern's length (Field::size): the record is sixteen bytes, so its NUL
// is found in one load instead of a call for every letter read or written.
inline std::size_t pattern_size(const Pattern& p) {
    static_assert(sizeof(Pattern) == 16);
#if defined(__SSE2__)
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.b));
    const unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_setzero_si128())));
    // The sixteenth byte is read as if it were a NUL: the length never exceeds 15.
    return static_cast<std::size_t>(__builtin_ctz(nul | 0x8000u));
#else
    return p.size();
#endif
}
inline std::string_view pattern_view(const Pattern& p) { return {p.b, pattern_size(p)}; }

// Letter k (counted from 1); 'N' past the end of the pattern.
inline char letter(const Pattern& p, int k) {
    return k >= 1 && static_cast<std::size_t>(k) <= pattern_size(p) ? p.b[k - 1] : 'N';
}
// Writes letter k (1..15); a write past the end first fills the positions
// between with 'N', so the pattern stays terminated and reads as written.
inline void set_letter(Pattern& p, int k, char c) {
    if (k < 1 || static_cast<std::size_t>(k) > Pattern::width) return;
    std::size_t n = pattern_size(p);
    const std::size_t i = static_cast<std::size_t>(k) - 1;
    if (i >= n) {
        for (; n < i; ++n) p.b[n] = 'N';
        p.b[i + 1] = '\0';
    }
    p.b[i] = c;
}
// Appends one letter; refused when the pattern already holds 15.
inline void append_letter(Pattern& p, char c) {
    std::size_t n = pattern_size(p);
    if (n < Pattern::width) {
        p.b[n] = c;
        p.b[n + 1] = '\0';
    }
}

// The rounded difference of two scores, |a - b| written with one decimal and
// read back as a whole number, is below 1.0 (the scores are "close"). Written
// with one decimal, a finite difference shows "0." exactly when it lies below
// the decimal 0.95, that is when it is at most the double nearest 0.95 (which
// lies just below it); so the comparison needs no formatting.
inline bool scores_close(double a, double b) { return (a > b ? a - b : b - a) <= 0.95; }

// From letter 2 on: a 'Y' and no 'N' (text read up to the NUL).
inline bool yes_and_no_no_from_2(const Pattern& p) {
    const std::string_view v = pattern_view(p);
    if (v.size() < 2) return false;
    std::string_view t = v.substr(1);
    return t.find('Y') != std::string_view::npos && t.find('N') == std::string_view::npos;
}
// An 'N' from letter 2 on.
inline bool no_from_2(const Pattern& p) {
    const std::string_view v = pattern_view(p);
    return v.size() > 1 && v.substr(1).find('N') != std::string_view::npos;
}

// Six bytes that are all decimal digits and their value, found eight digits
// at a time: the number fields of the postal records are zero-filled to six.
inline bool six_digits(const char* p, long& value) {
    std::uint64_t x = 0;
    std::memcpy(&x, p, 6);
    constexpr std::uint64_t kSix = 0x0000FFFFFFFFFFFFull;
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull & kSix, kZeros = 0x3030303030303030ull & kSix;
    // Each byte is 0x30-0x39: its high half is 3, and adding 6 keeps it 3.
    if ((x & kHigh) != kZeros || ((x + (0x0606060606060606ull & kSix)) & kHigh) != kZeros) return false;
    // Two leading zero digits make eight, read as in the usual eight-digit parse.
    std::uint64_t d = (x - kZeros) << 16;
    d = d * 10 + (d >> 8);
    d = (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
    value = static_cast<long>(d);
    return true;
}

// Work record of the best candidate.
struct WorkRecord {
    char record_type;
    char address_type;
    Field<2> province_code;
    Field<30> major_community;
    Field<6> postal_code;
    char flag;
    Field<30> street_name;
    Field<6> street_type;
    Field<2> street_direction;
    Field<6> suite_designator;
    Field<6> suite_number;
};

// The checker's process-wide records. Flags are single characters ('Y'/'N'
// and the letters the checker gives them). Records kept elsewhere: EXTRA_INFO,
// ADDR_LINES_123, ADDR_LEN, EXTRA_SEQUENCE, GD_FLAG, Orig_language, DIR_CHUNK,
// BEFORE and VALID in e.parse; LVRVALID, postal_code_ok, code_province,
// province_text and province_found in e.prov; PARAM_ERR in e.err;
// VQSTAT_REC in e.start; the record views in e.isam.
struct CheckerState {
    // Set per check by the check driver.
    Field<100> UNCORRECT1 = {};     // input line 1 before any change
    Field<100> UNCORRECT2 = {};     // input line 2 before any change
    Field<30> UNCORRCITY = {};      // input municipality before any change
    char SKIPRURAL = 'N';           // 'Y' rural postal code, 'S' accepted as entered
    Field<4> ALT_PROV = {};         // old-style province abbreviation replaced, or blanks
    int T_DELAY = 99;               // above 10: street names compared on 3 characters
    Field<5> type_presence = {};    // 'Y'/'N' for type codes 11, 21, 32, 42, 52 of the code
    char APTQ = 'N';                // an apartment building matched without a suite
    char ALTMUNI_SPELL = 'N';       // 'Y' once Bad_muni has run in this check
    int STREET_MATCH = 0;           // civic walk candidates with municipality and street
    Field<30> SAVE_SHORTNAME = {};  // input municipality replaced through the cross-reference
    Field<30> SAVE_OLD_STRNAME = {};  // street renamed through the cross-reference
    Field<6> SAVE_OLD_STRTYPE = {};
    Field<2> SAVE_OLD_STRDIR = {};

    // Scoring: the candidate last scored and the best so far.
    Pattern THIS_PATTERN = {};
    Pattern BEST_PATTERN = {};
    double NO_OF_MATCHES = 0;
    double BEST_MATCHES = 0;
    char TRANSLATED = 'N';          // a component took the candidate's other-language form

    // The best candidate.
    Field<160> VQWHOLE_SAVE = {};   // its raw postal record
    Field<89> Save_key = {};        // its index-0 key (record bytes 0-88)
    Field<6> Save_PC = {};          // its postal code
    WorkRecord PSTWRK = {};
    // What the last reload of the best candidate found: while no postal record
    // has been read since and the saved key and postal code are unchanged, a
    // reload would find the same record and leave the store as it stands.
    struct Reloaded {
        std::uint64_t reads = ~std::uint64_t{0};  // e.isam.postal_reads after it
        std::uint64_t session = 0;                // the store's Kit::session of it
        std::string_view rec;
        Field<89> key = {};
        Field<6> pc = {};
    } reloaded;

    char DELMODE_SINGLE = ' ';      // the candidate's delivery_info_flag

    // Result building.
    Field<24> GENDEL_DESC = {};     // general-delivery words of the output line
    // Process-wide, never reset per check.
    char Result_language = '\0';    // 'E' or 'F' of the built output
    Field<10> Trans_type = {};      // other-language form of the matched street type
};

// ---------------------------------------------------------------------------
// Routines.
// EXTRA_INFO is always e.parse.EXTRA_INFO and is not passed; nor are the
// arguments that no routine reads (byte 6 of check_param, the driver's empty
// work text, Read_next's key text).

// vqchek.cpp -----------------------------------------------------------------
// Checks and corrects one address: resets, parses, types, settles the
// province, matches (Validate), post-checks, then Finish_up. Writes result and
// out; also changes in (capitals, province alias, lines written back).
void VQCHEK(Engine& e, check_param& param, address_rec& in, check_result& result,
            address_rec& out);
// Per-check reset and input normalisation; sets e.prov.postal_code_ok and
// ADDR_LINES_123. 1 when the postal code is a US ZIP code (state "F", 99).
int initialize(Engine& e, int line2_limit, address_rec& in,
               address_rec& out, check_result& result);
// Empties both patterns and BEST_MATCHES, then runs Read_postal while it
// answers 0, passing a copy of result_state that it writes back.
// full_match_count is Validate's own work integer, handed to Read_postal.
void Validate(Engine& e, char& ambiguity_flag, address_rec& in,
              check_result& result, const check_param& param);

// vqchek_repair.cpp ----------------------------------------------------------
// Repairs VALID's street name against the unpacked candidate (ordinals, street
// cross-reference, similar name); mode 0 full ladder, 1 from the common part.
// 1 when it repaired the street name. Leaves the candidate's views as found.
int Num_prob(Engine& e, Field<30>& muni_key, int mode);
// Repairs VALID's municipality once per check (cross-reference or similar
// name). 0 when it replaced it, 1 when nothing changed.
int Bad_muni(Engine& e);
// Whether the municipality cross-reference entry in VQXREF_M (first of key,
// read on index 10 set 10) fits VALID's postal code: 'Y' or 'N'.
char GOSUB17900(Engine& e, std::string_view key);
// Repairs VALID's installation area, type and qualifier of a station address
// against the best candidate; nothing when ambiguity_flag is 'Y'.
void Delmode_cor(Engine& e, char ambiguity_flag);
// Writes the candidate's route number in normal form (blank-filled to six,
// leading zeros dropped) into route_number; type_text is VALID's type pair.
void Cor_route(Engine& e, std::string_view type_text, Field<6>& route_number);
// Writes the candidate's rural route number (decimal value) into VALID.
void GOSUB17500(Engine& e);

// vqchek_search.cpp ----------------------------------------------------------
// The candidate search: postal-code phase, street phase, fix decision and
// correction of VALID from the best candidate. Always returns 1.
int Read_postal(Engine& e, char& ambiguity_flag, int& full_match_count,
                address_rec& in, char& result_state, const check_param& param);

// vqchek_walk.cpp ------------------------------------------------------------
// Reads on under search_key (set 0) to the next candidate that may hold
// number_value, scores it and updates the best candidate. 1 scored (call
// again), 0 civic street ended, 5 station municipality ended.
int Read_next(Engine& e, char& ambiguity_flag, Field<30>& muni_key,
              std::string_view search_key, int& full_match_count, std::int64_t& position,
              long number_value, const check_param& param);
// Number of a civic or box number text with letters, for range comparisons
// ("12A34" gives 1234).
long MAKE_Tst_VAL(std::string_view text);

// vqchek_best.cpp ------------------------------------------------------------
// Saves the record in the views as the best candidate's key and postal code,
// and VALID's suite into PSTWRK.
void VQP_2_WRK(Engine& e);
// Reloads the best candidate into VQWHOLE_BUFFER and the views.
void WRK_2_VQP(Engine& e);
// Blanks every field of PSTWRK.
void LSET_Wrk(Engine& e);
// Blanks the common view's type, province, community and postal code and the
// station and civic municipality fields before a search.
void LSET_Vqp(Engine& e);

// vqchek_score.cpp -----------------------------------------------------------
// Scores the unpacked candidate against VALID into THIS_PATTERN and
// NO_OF_MATCHES, repairing VALID on the way.
void Chek_mat(Engine& e, long number_value, Field<30>& muni_key,
              const check_param& param);
// Decides position 3 (street name) of a civic address; 0 when Num_prob
// repaired the name and the caller must call again (nothing appended).
int Civic_street(Engine& e, Pattern& pattern, Field<30>& muni_key);
// Appends positions 3 on of a station address (4 or 5 letters).
void Station_address(Engine& e, Pattern& pattern, const check_param& param);
// PO box: appends positions 6 (designator) and 7 (box number in range).
void Lock_box(Engine& e, Pattern& pattern);
// Rural route: appends positions 6 (service type) and 7 (route number).
void Rural_route(Engine& e, Pattern& pattern);
// General delivery: appends position 6, filling a missing word.
void Gen_del(Engine& e, Pattern& pattern);

// vqchek_fix.cpp -------------------------------------------------------------
// Whether the best candidate may correct the address: 0 correct, 1 not.
// Takes the candidate's province, may force an acceptance or a refusal.
int To_fix_or_not(Engine& e, Pattern& this_pattern, Pattern& best_pattern, char& ambiguity_flag,
                  char& result_state, int full_match_count, int pc_candidate_count);

// vqchek_result.cpp ----------------------------------------------------------
// Builds the output record and the result record, settles the state, the
// message slots and the statistics. Called once at the end of every check.
void Finish_up(Engine& e, int line1_limit, int line2_limit, address_rec& in,
               address_rec& out, const check_param& param, check_result& result);

// strip_extra.cpp ------------------------------------------------------------
// Drops from extra the words that only repeat rec (bounded rule, street and
// municipality words, components, whole-text comparison). out receives the
// rest (Edit 144, at most 49 characters); 1 when it holds a non-blank.
int strip_extra(Engine& e, const ParsedAddress& rec, std::string_view extra, Text<49>& out,
                std::string_view extra_sequence);

// translate.cpp --------------------------------------------------------------
// Switches rec's street type and direction (civic) or installation type and
// box word (station) to the other language; error 83 where the input changes.
void Trans_late(Engine& e, ParsedAddress& rec, const ParsedAddress& before,
                std::string_view trans_type, const Post3& post3);
// The direction in the other language: field_b of the first VQDIRECT row
// whose field_a it is; unchanged when no row has it.
void Switch_direction(Engine& e, Field<2>& direction);

}  // namespace qarn
