// The check driver: per-check resets, the address text, the record type, the
// province step, the matching loop and the post-checks that make a weak match
// not valid.
#include <cstdint>
#include <string_view>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/uniq_err.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek_driver.h"

namespace qarn {

namespace {

using sv = std::string_view;

// Holds a character other than a blank (space or tab): "set", "not empty".
bool has_text(sv s) {
    // Fields here are reset to "" in some places and to " " in others, so emptiness is tested by
    // content and not by length: "", " " and a lone tab all give false.
    for (char c : s)
        if (c != ' ' && c != '\t') return true;
    return false;
}

// Both cases are accepted because initialize tests the postal code before the input fields are
// turned to capitals.
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One blank code is enough to make the record untyped. decide_record_type leaves both codes blank
// when it recognises nothing, and run_check then takes the undetermined_type path instead of
// Validate.
bool untyped(const ParsedAddress& r) { return r.record_type == ' ' || r.address_type == ' '; }

// Upper-cases a field in place.
template <std::size_t W>
void to_capitals(Field<W>& f) {
    // ASCII capitals in place: the length stays.
    const sv s = f.view();
    // The view was taken before the loop and each write replaces one byte by one byte, so
    // positions stay valid. Bytes outside a..z, accented letters included, pass through unchanged.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch >= 'a' && ch <= 'z') f.b[i] = static_cast<char>(ch - ('a' - 'A'));
    }
    if (s.size() == W) f.b[W] = '\0';  // a full field ends at its last byte
}

// The slot of a type code in type_presence (11, 21, 32, 42, 52), or -1.
int presence_slot(char rt, char at) {
    // The slot is also the index of the letter in type_presence: a record typed 3 and 2 gives slot
    // 2 and turns "NNNNN" into "NNYNN". A pair outside the list gives -1, which callers must test
    // before indexing.
    if (rt == '1' && at == '1') return 0;
    if (rt == '2' && at == '1') return 1;
    if (rt == '3' && at == '2') return 2;
    if (rt == '4' && at == '2') return 3;
    if (rt == '5' && at == '2') return 4;
    return -1;
}

// Letters of the match pattern that a type code scores.
int pattern_length(char rt, char at) {
    // Slot 1, the street-served route (21), has the longest pattern with 11 letters. The default
    // of 9 serves type 11 and also a pair that has no slot.
    switch (presence_slot(rt, at)) {
    case 1: return 11;
    case 2:
    case 3: return 7;
    case 4: return 6;
    default: return 9;
    }
}

// The output takes the input as entered; result building leaves it so.
void accept_as_is(Engine& e, const address_rec& in, address_rec& out, check_result& result) {
    ++e.start.VQSTAT_REC[203];
    result.result_state = 'V';
    out.identifier.set(in.identifier.view());
    out.name_line.set(in.name_line.view());
    out.municipality.set(in.municipality.view());
    out.province.set(in.province.view());
    out.country.set(in.country.view());
    out.postal_code.set(in.postal_code.view());
    out.extra_information.set(in.extra_information.view());
    // The lines come from the copies that assemble_lines saved, because initialize has since
    // turned in's own lines to capitals. The fields copied above from in carry those capitals.
    out.address_line_1.set(e.chek.UNCORRECT1.view());
    out.address_line_2.set(e.chek.UNCORRECT2.view());
    // 'S' replaces the 'Y' or 'N' that initialize left behind, so tests for either value fail from
    // here on. reset_check puts 'N' back for the next check.
    e.chek.SKIPRURAL = 'S';
}

// A street-served candidate whose route matched and whose street did not: the
// street words become extra information (with a civic number) or the
// installation (without one), and the address becomes a rural route.
void reread_as_rural_route(Engine& e, check_result& result) {
    // Both records are rewritten, VALID and BEFORE. The words to be kept must be gathered from
    // VALID first, since the loop at the end blanks the civic, street and suite fields they come
    // from.
    ParsedAddress& v = e.parse.VALID;
    ParsedAddress& b = e.parse.BEFORE;
    EditText name = Edit(v.street_name.view(), TRIM);
    std::size_t blank = name.view().find(' ');
    sv first = blank == sv::npos ? name.view() : name.view().substr(0, blank);
    // A one-word name leaves rest as a single blank, which the later TIDY edit absorbs when the
    // words are joined.
    sv rest = blank == sv::npos ? sv(" ") : name.view().substr(blank + 1);

    if (has_text(v.civic_number.view())) {
        EditText type = Edit(v.street_type.view(), UPPER | NO_BLANKS);
        sv extra = e.parse.EXTRA_INFO.view();
        sv civic = v.civic_number.view(), st = v.street_type.view();
        sv suite = v.suite_number.view(), nm = name.view();
        char words[512];
        // The place of the civic number depends on the street type. With civic 12 and name 5, CONC
        // gives "12 CONC 5" and RANG gives "RANG 12 5"; with name MAIN, type ST gives "12 MAIN
        // ST". With neither type nor suite the number goes after the first word, so name "LOT
        // REAR" gives "LOT 12 REAR".
        if (type == "CONC")
            str_unlim_join(words, {extra, " ", civic, " ", st, " ", nm, " ", suite});
        else if (type == "RANG")
            str_unlim_join(words, {extra, " ", st, " ", civic, " ", nm, " ", suite});
        else if (!type.empty())
            str_unlim_join(words, {extra, " ", civic, " ", nm, " ", st, " ", suite});
        else if (!has_text(suite))
            str_unlim_join(words, {extra, " ", first, " ", civic, " ", rest, " ", suite});
        else
            str_unlim_join(words, {extra, " ", nm, " ", civic, " ", st});
        // The join puts a blank between parts even when a part is empty, and TIDY removes the
        // surplus. The old extra text is part of the join, so it is kept in front of the new
        // words.
        e.parse.EXTRA_INFO.set(Edit(words, TIDY));
        e.parse.EXTRA_SEQUENCE.set("YYYYY");
    } else if (blank != sv::npos) {
        // Without a civic number the words are taken as an installation: the first word is the
        // type and the remainder the qualifier. They go into BEFORE, the record whose type
        // run_check tests at the start of the next pass.
        b.installation_type.set(first);
        b.installation_qualifier.set(rest);
    } else {
        b.installation_type.set(Edit(name.view(), NO_BLANKS));
    }

    e.chek.ALTMUNI_SPELL = 'N';
    // What was recorded while the address was read as a street is dropped, so that the next pass
    // starts its own count of messages.
    for (int i = 0; i < 4; ++i) e.err.PARAM_ERR[i] = 0;
    e.err.count = 0;
    result.result_state = 'C';
    for (ParsedAddress* r : {&b, &v}) {
        // Type 42 in BEFORE makes untyped() false, which sends the second pass to Validate. Route
        // number, service type, municipality and postal code are not touched by this loop, as the
        // rural route still needs them.
        r->record_type = '4';
        r->address_type = '2';
        r->suite_number.set("");
        r->suite_designator.set(" ");
        r->civic_number.set(" ");
        r->street_name.set(" ");
        r->street_type.set(" ");
        r->street_direction.set(" ");
        r->box_number.set(" ");
        r->box_type.set(" ");
        r->general_delivery.set(" ");
        r->civic_suffix = ' ';
        r->civic_parity = ' ';
    }
}

}  // namespace

// This must come first in a check: later steps add to err.count, read the limits in run and test
// SKIPRURAL without setting them up themselves.
void reset_check(Engine& e, check_param& param, const address_rec& in, check_result& result,
                 CheckRun& run) {
    CheckerState& c = e.chek;
    Clear_Memory(e);
    // Wholly zeroed: later steps read single bytes of the saved record.
    c.VQWHOLE_SAVE.clear();
    param.flag_6 = 'N';
    param.flag_10 = 'N';
    param.flag_11 = 'N';

    e.err.count = 0;
    run.ambiguity_flag = ' ';
    e.prov.postal_code_ok = 0;
    e.prov.code_province.set("  ");
    e.prov.province_text.set("");
    e.prov.province_found = 0;
    e.parse.EXTRA_INFO.set(in.extra_information.view());

    c.SAVE_SHORTNAME.set("");
    c.SAVE_OLD_STRNAME.set("");
    c.SAVE_OLD_STRTYPE.set("");
    c.SAVE_OLD_STRDIR.set("");
    e.parse.Orig_language.set("");
    c.THIS_PATTERN.set("");
    // Twelve blanks hold neither 'Y' nor 'N'. When Validate is not run because the address stayed
    // untyped, a pattern left like this lands in the no-'Y' case of best_pattern_check and is
    // reported as NO_MATCH.
    c.BEST_PATTERN.set("            ");
    c.type_presence.set("NNNNN");
    e.parse.GD_FLAG.set("N");
    e.prov.LVRVALID.set("N");
    c.SKIPRURAL = 'N';
    c.APTQ = 'N';
    c.ALT_PROV.set("    ");
    result.result_state = ' ';
    result.output_language = ' ';
    result.lvr_address = 'N';

    EditText delay = Edit(param.t_delay_text.view(), TRIM);
    // An empty or blank delay means 99; otherwise the leading number counts, so "5" gives 5 and
    // text without a number gives 0.
    c.T_DELAY = delay.empty() ? 99 : static_cast<int>(Val(delay));
    // The text "99" is a special case that becomes 100, while "40" simply gives 40.
    run.line1_limit =
        param.line1_limit.view() == "99" ? 100 : static_cast<int>(Val(param.line1_limit.view()));
    // An empty second limit gives 0, and initialize then leaves the second address line out of the
    // text to be parsed.
    run.line2_limit = static_cast<int>(Val(param.line2_limit.view()));
}

// The separate components are used only when both lines are empty after trimming; a single filled
// line is enough for them to be ignored.
void assemble_lines(Engine& e, const check_param& param, address_rec& in) {
    in.address_line_1.set(Edit(in.address_line_1.view(), TRIM));
    in.address_line_2.set(Edit(in.address_line_2.view(), TRIM));
    if (in.address_line_1.empty() && in.address_line_2.empty()) {
        const check_components& p = param.comp;
        char line[256];
        str_unlim_join(line, {p.suite_number, " ", p.suite_designator, " ", p.civic_number, " ",
                              p.street_name, " ", p.street_type, " ", p.street_direction});
        // Missing components leave runs of blanks in the join, which TIDY closes: only civic 12,
        // name MAIN and type ST give "12 MAIN ST".
        in.address_line_1.set(Edit(line, TIDY));
        str_unlim_join(line, {p.box_number, " ", p.box_type, " ", p.installation_area, " ",
                              p.installation_type, " ", p.general_delivery, " ", p.route_number,
                              " ", p.service_type});
        in.address_line_2.set(Edit(line, TIDY));
    }
    // These copies must be taken before initialize turns the input to capitals, because
    // accept_as_is returns the lines from here.
    e.chek.UNCORRECT1.set(in.address_line_1.view());
    e.chek.UNCORRECT2.set(in.address_line_2.view());
    e.chek.UNCORRCITY.set(in.municipality.view());
}

// Returns 1 to end the check with state 'F'. An empty country is accepted, and blanks are skipped
// wherever they stand, so "C ANADA" passes while "USA" is refused.
int country_refused(Engine& e, const address_rec& in, check_result& result) {
    // The blank-free country's first three characters, read in place.
    char head[3];
    std::size_t k = 0;
    for (char c : in.country.view()) {
        if (blanks::is_blank(c)) continue;
        head[k++] = c;
        if (k == 3) break;
    }
    // The bytes of head are compared only when k is 3. With a shorter country some of them were
    // never written.
    if (k == 0 || (k == 3 && head[0] == 'C' && head[1] == 'A' && head[2] == 'N')) return 0;
    Unique_err(e, NOT_PROCESSABLE);
    result.result_state = 'F';
    return 1;
}

// Returns 1 when the check must stop, which happens for a US ZIP code, and 0 otherwise. It relies
// on reset_check having zeroed err.count, and on EXTRA_INFO already being squeezed, since it
// copies that text to the output.
int initialize(Engine& e, int line2_limit, address_rec& in, address_rec& out,
               check_result& result) {
    ParsedAddress& b = e.parse.BEFORE;
    b.record_type = ' ';
    b.address_type = ' ';
    b.suite_number.set("");
    for (auto* f : {&b.suite_designator, &b.civic_number, &b.street_type, &b.box_number,
                    &b.box_type, &b.installation_type, &b.general_delivery})
        f->set(" ");
    b.street_name.set(" ");
    b.street_direction.set(" ");
    b.installation_area.set(" ");
    b.installation_qualifier.set(" ");
    b.service_type.set(" ");
    b.name_line.set(" ");
    b.municipality.set(" ");
    b.province_code.set(" ");
    b.civic_suffix = ' ';
    b.civic_parity = ' ';
    b.route_number.set("      ");

    ParsedAddress& v = e.parse.VALID;
    v.record_type = ' ';
    v.address_type = ' ';
    v.civic_suffix = ' ';
    v.civic_parity = ' ';
    v.province_code.set(" ");
    v.name_line.blank();
    v.suite_number.blank();
    v.suite_designator.blank();
    v.civic_number.blank();
    v.street_name.blank();
    v.street_type.blank();
    v.street_direction.blank();
    v.municipality.blank();
    v.postal_code.blank();
    v.box_number.blank();
    v.box_type.blank();
    v.installation_area.blank();
    v.installation_type.blank();
    v.installation_qualifier.blank();
    v.general_delivery.blank();
    v.service_type.blank();
    v.route_number.blank();
    LSET_Wrk(e);

    out.identifier.set(" ");
    out.extra_information.set(" ");
    out.name_line.set(" ");
    out.address_line_1.set(" ");
    out.address_line_2.set(" ");
    out.municipality.set(" ");
    out.province.set(" ");
    out.country.set(" ");
    out.postal_code.set(" ");
    for (auto& slot : result.message_slot) slot.set("");
    // The slots must be cleared before the postal code tests below, which may already record
    // messages.
    for (int i = 0; i < 16; ++i) e.err.PARAM_ERR[i] = 0;
    e.chek.Save_key.set("");
    e.prov.postal_code_ok = 0;
    e.chek.STREET_MATCH = 0;

    // A US ZIP code: five digits, or ten characters beginning with five.
    EditText code = Edit(in.postal_code.view(), NO_BLANKS);
    if (code.size() == 5 || code.size() == 10) {
        bool zip = true;
        // The size test above guarantees that five characters exist. In a ten-character code such
        // as "12345-6789" the part after the fifth character is not examined.
        for (int i = 0; i < 5; ++i) zip = zip && is_digit(code[i]);
        if (zip) {
            Unique_err(e, NOT_PROCESSABLE);
            result.result_state = 'F';
            return 1;
        }
    }

    e.chek.ALTMUNI_SPELL = 'N';
    // The code has had its blanks removed, so "K1A 0B1" is stored as "K1A0B1". Case is still as
    // entered at this point; run_check stores the code again after the capitals are made.
    b.postal_code.lset(code.view().substr(0, 6));
    const char* pc = b.postal_code.b;
    // Letters and digits must alternate, beginning with a letter. postal_code_ok stays 0
    // otherwise, and settle_province then skips Can_prov.
    if (ascii_letter(pc[0]) && is_digit(pc[1]) && ascii_letter(pc[2]) && is_digit(pc[3]) &&
        ascii_letter(pc[4]) && is_digit(pc[5])) {
        e.prov.postal_code_ok = 1;
        // The length is measured on the text as entered, inner blanks included: "K1A 0B1" measures
        // 7 and records ADDRESS_FORM, "K1A0B1" measures 6 and does not.
        if (blanks::rtrim(in.postal_code.view()).size() > 6) Unique_err(e, ADDRESS_FORM);
    } else if (code.empty()) {
        Unique_err(e, POSTAL_CODE_ADDED);
    }
    // In Canadian postal codes a 0 in second place marks a rural area, as in K0A. The flag lets
    // undetermined_type accept an address it could not type, and makes best_pattern_check skip the
    // letter-by-letter messages.
    if (pc[1] == '0') e.chek.SKIPRURAL = 'Y';

    out.extra_information.set(e.parse.EXTRA_INFO.view());

    // The capitals come after the tests on the code as entered and before the parser text and the
    // province lookup below, whose alias table holds capitals only.
    to_capitals(in.identifier);
    to_capitals(in.name_line);
    to_capitals(in.address_line_1);
    to_capitals(in.address_line_2);
    to_capitals(in.municipality);
    to_capitals(in.province);
    to_capitals(in.country);
    to_capitals(in.postal_code);
    b.name_line.set(in.name_line.view());

    // The caret closes the parser text and is counted in ADDR_LEN: with the second line left out,
    // "12 MAIN ST" becomes "12 MAIN ST ^" with length 12.
    if (line2_limit > 0)
        str_unlim_join(e.parse.ADDR_LINES_123, {blanks::trim_both(in.address_line_1.view()), " ",
                                                blanks::trim_both(in.address_line_2.view()), " ^"});
    else
        str_unlim_join(e.parse.ADDR_LINES_123, {blanks::trim_both(in.address_line_1.view()), " ^"});
    e.parse.ADDR_LEN = static_cast<int>(e.parse.ADDR_LINES_123.size());
    b.municipality.set(in.municipality.view());

    struct Alias {
        sv old_form, code;
    };
    static constexpr Alias aliases[] = {{"PEI", "PE"},  {"MAN", "MB"},  {"NFLD", "NL"},
                                        {"SASK", "SK"}, {"ONT", "ON"},  {"NWT", "NT"},
                                        {"ALTA", "AB"}, {"QUE", "QC"},  {"PQ", "QC"}};
    EditText province = Edit(in.province.view(), NO_BLANKS);
    for (const Alias& a : aliases) {
        // The whole blank-free text must equal the old form: "P Q" becomes QC with PQ kept in
        // ALT_PROV, while "ONTARIO" is left alone. Without a match ALT_PROV keeps the blanks from
        // reset_check.
        if (province == a.old_form) {
            e.chek.ALT_PROV.set(a.old_form);
            in.province.set(a.code);
            break;
        }
    }
    return 0;
}

// The order of the tests is the order of precedence: a box type wins over everything else, and
// general delivery counts only when there is neither street nor route. If nothing applies, both
// codes keep the blanks set by initialize.
void decide_record_type(Engine& e) {
    ParsedAddress& b = e.parse.BEFORE;
    const bool street = has_text(b.street_name.view()) || has_text(b.street_type.view()) ||
                        has_text(b.street_direction.view());
    const bool route = has_text(b.service_type.view()) || has_text(b.route_number.view());
    // A street type or direction counts as civic evidence too. So when street and route hold but
    // civic does not, the street name is the only street field filled, and moving it to the extra
    // text loses nothing else.
    const bool civic = has_text(b.civic_number.view()) || has_text(b.street_type.view()) ||
                       has_text(b.street_direction.view());
    auto type = [&b](char rt, char at) {
        b.record_type = rt;
        b.address_type = at;
    };
    if (has_text(b.box_type.view())) {
        type('3', '2');
    } else if (street && route && civic) {
        // Civic 12, name MAIN and a route give type 21. The same name and route without number,
        // type or direction fall to the next branch and become type 42.
        type('2', '1');
    } else if (street && route) {
        // A bare name beside a route is no street: it goes to the extra text.
        char words[256];
        str_unlim_join(words, {e.parse.EXTRA_INFO.view(), " ", b.street_name.view()});
        e.parse.EXTRA_INFO.set(Edit(words, TIDY));
        b.street_name.set("");
        type('4', '2');
    } else if (street) {
        type('1', '1');
    } else if (route) {
        type('4', '2');
    } else if (has_text(b.general_delivery.view())) {
        type('5', '2');
    }
}

// Returns 1 when the check must end. Can_prov is consulted only for a well-formed postal code.
// State 'F' is set here only if the code was malformed and no province was found either.
int settle_province(Engine& e, const address_rec& in, check_result& result) {
    if (e.prov.postal_code_ok == 1) Can_prov(e);
    Chek_prov(e, in.province.view());
    if (Can_prov2(e, in.province.view(), result.result_state) != 1) return 0;
    if (e.prov.postal_code_ok == 0 && e.prov.province_found == 0) {
        Unique_err(e, NOT_PROCESSABLE);
        result.result_state = 'F';
    }
    return 1;
}

// Returns 1 when the address was accepted as entered, which ends the check, and 0 when it goes on
// to the post-checks. The decision rests on which record types the postal file holds for the code.
int undetermined_type(Engine& e, const address_rec& in, address_rec& out, check_result& result) {
    CheckerState& c = e.chek;
    c.type_presence.set("NNNNN");
    const Field<6> code = e.parse.BEFORE.postal_code;
    if (!has_text(code.view())) return 0;
    // The first read looks the code up, and the later ones continue from the position returned. A
    // result of -1 means no record, which here leaves the address unaccepted.
    std::int64_t pos = IGET(e, code.view(), 0, KIND_POSTAL, 1, -1, 1);
    if (pos == -1) return 0;
    int records = 0;
    do {
        ++records;
        int slot = presence_slot(e.isam.VQPOST0.record_type, e.isam.VQPOST0.address_type);
        // Repeated types set the same letter again while records still grows: two records of type
        // 11 and one of 32 give "YNYNN" with records at 3. A type without a slot is counted but
        // leaves no letter.
        if (slot >= 0) c.type_presence.b[slot] = 'Y';
        pos = IGET(e, code.view(), 4, KIND_POSTAL, 1, pos, 1);
    } while (pos != -1 && same_text(e.isam.VQPOST0.postal_code, code));

    // The walk ends on the next code's record; an accepted address takes its
    // large-volume and apartment flags from its own code's first record.
    auto accept = [&] {
        IGET(e, code.view(), 0, KIND_POSTAL, 1, -1, 1);
        accept_as_is(e, in, out, result);
        return 1;
    };
    const bool rural = c.SKIPRURAL == 'Y';
    // A rural code with a single record is accepted whatever its type, so this test must precede
    // the one on presence, which would turn away a lone 11, 21 or 52.
    if (rural && records == 1) return accept();
    // All records of one type that the parser would have recognised.
    sv presence = c.type_presence.view();
    // Codes holding only type 32 or only type 42 are not listed, so with a rural code they reach
    // the acceptance below.
    if (presence == "YNNNN" || presence == "NYNNN" || presence == "NNNNY") return 0;
    if (rural) return accept();
    return 0;
}

// Returns 1 only when the address was turned into a rural route, which asks run_check for another
// pass. The other findings just set state 'N' and record messages.
int post_checks(Engine& e, CheckRun& run, check_result& result) {
    CheckerState& c = e.chek;
    const ParsedAddress& v = e.parse.VALID;
    if (has_text(v.suite_designator.view()) && !has_text(v.suite_number.view()) &&
        c.SKIPRURAL == 'N') {
        Unique_err(e, SUITE_NUMBER_ADDED);
        result.result_state = 'N';
    }
    // An ambiguous match is reported here only when the best pattern has no 'N'. A pattern with an
    // 'N' gets its messages from best_pattern_check.
    if (run.ambiguity_flag == 'Y' && c.BEST_PATTERN.view().find('N') == sv::npos) {
        Unique_err(e, POSTAL_CODE);
        Unique_err(e, PARITY_OR_AMBIGUOUS);
        result.result_state = 'N';
    }
    const Pattern& p = c.THIS_PATTERN;
    // Letters 10 and 11 exist only in the 11-letter pattern of type 21. The postal code,
    // municipality and both of those letters must match while letter 3, the street name, fails.
    if (v.record_type == '2' && v.address_type != '2' && letter(p, 1) == 'Y' &&
        letter(p, 2) == 'Y' && letter(p, 3) == 'N' && letter(p, 10) == 'Y' &&
        letter(p, 11) == 'Y') {
        reread_as_rural_route(e, result);
        return 1;
    }
    return 0;
}

// Turns the best pattern into messages. Letters are numbered from 1, and their meaning from the
// third to the seventh depends on whether the matched type is a civic one.
void best_pattern_check(Engine& e, check_result& result) {
    CheckerState& c = e.chek;
    Pattern& bp = c.BEST_PATTERN;
    if (letter(bp, 2) == 'N' && letter(bp, 3) == 'N') {
        result.result_state = 'N';
        Unique_err(e, POSTAL_CODE);
    }
    if (bp.view().find('Y') == sv::npos) {
        result.result_state = 'N';
        Unique_err(e, NO_MATCH);
        return;
    }
    // For a rural code only the two broader tests above apply; single failing letters neither
    // change the state nor add messages.
    if (c.SKIPRURAL == 'Y') return;

    const char rt = e.parse.VALID.record_type;
    const char at = e.parse.VALID.address_type;
    const bool civic = at == '1';
    int length = pattern_length(rt, at);
    for (int k = 1; k <= length; ++k) {
        // Anything other than 'Y' counts as a failure, and the state becomes 'N' even when the
        // letter has no message of its own.
        if (letter(bp, k) == 'Y') continue;
        result.result_state = 'N';
        int err = 0;
        switch (k) {
        case 1:
            err = POSTAL_CODE;
            if (rt >= '1' && rt <= '4') {
                // A failed postal code also fails the number that depends on it. Since the loop
                // runs upwards, letter 7 is still to come: for type 11, "NYYYYYYYY" records
                // POSTAL_CODE at 1 and CIVIC_NUMBER at 7. For type 5 the dependent letter is 6,
                // general delivery.
                set_letter(bp, 7, 'N');
            } else if (rt == '5') {
                set_letter(bp, 6, 'N');
                length = 6;
            }
            break;
        case 2: err = MUNICIPALITY; break;
        case 3: err = civic ? STREET_NAME : INSTALLATION_AREA; break;
        case 4: err = civic ? STREET_TYPE : INSTALLATION_TYPE; break;
        case 5: err = civic ? STREET_DIRECTION : INSTALLATION_QUALIFIER; break;
        case 6:
            err = civic       ? PARITY_OR_AMBIGUOUS
                  : rt == '3' ? BOX_DESIGNATOR_ADDED
                  : rt == '4' ? SERVICE_TYPE
                  : rt == '5' ? GENERAL_DELIVERY
                              : 0;
            break;
        case 7:
            err = civic ? CIVIC_NUMBER : rt == '3' ? BOX_NUMBER : rt == '4' ? ROUTE_NUMBER : 0;
            break;
        case 8: err = CIVIC_SUFFIX; break;
        case 9: err = SUITE_NUMBER; break;
        case 10: err = SERVICE_TYPE; break;
        case 11: err = GENERAL_DELIVERY; break;
        default: break;
        }
        if (err != 0) Unique_err(e, err);
    }
}

// An ORDINAL message has no meaning without a street name, so it is withdrawn when it stands alone
// and neither record has one. Only the slot is zeroed; err.count stays 1, so a counted slot can
// hold 0.
void lone_ordinal_cleanup(Engine& e) {
    if (e.err.count == 1 && e.err.PARAM_ERR[0] == ORDINAL &&
        !has_text(e.parse.VALID.street_name.view()) && !has_text(e.parse.BEFORE.street_name.view()))
        e.err.PARAM_ERR[0] = 0;
}

void Validate(Engine& e, char& ambiguity_flag, address_rec& in,
              check_result& result, const check_param& param) {
    // Scores are cleared on each call, so that the rural pass does not inherit the patterns of the
    // street reading.
    e.chek.BEST_MATCHES = 0;
    e.chek.THIS_PATTERN.clear();
    e.chek.BEST_PATTERN.clear();
    int full_match_count = 0;
    int more;
    do {
        char state = result.result_state;
        // Despite the name of the variable, 0 means there is more to read and any other value ends
        // the loop. full_match_count carries over from one read to the next within a call, and the
        // state is handed in and taken back each time.
        more = Read_postal(e, ambiguity_flag, full_match_count, in, state, param);
        result.result_state = state;
    } while (more == 0);
}

// The steps depend on their order: initialize blanks the records that parse_st fills,
// decide_record_type reads what was parsed, and the province is settled before matching. An early
// return skips the post-checks and the pattern messages.
void run_check(Engine& e, check_param& param, address_rec& in, check_result& result,
               address_rec& out, CheckRun& run) {
    reset_check(e, param, in, result, run);
    assemble_lines(e, param, in);
    if (country_refused(e, in, result)) return;
    e.parse.EXTRA_INFO.set(Edit(e.parse.EXTRA_INFO.view(), SQUEEZE | TRIM_LEADING));
    if (initialize(e, run.line2_limit, in, out, result) == 1) return;

    ParsedAddress& b = e.parse.BEFORE;
    b.name_line.set(blanks::rtrim(in.name_line.view()));
    b.municipality.set(blanks::rtrim(in.municipality.view()));
    e.parse.EXTRA_SEQUENCE.set("");
    parse_st(e, in.province.view());
    decide_record_type(e);

    // The code stored by initialize was in the case as entered. It is taken again here from the
    // input, which is now in capitals.
    b.postal_code.set("");
    EditText code = Edit(in.postal_code.view(), NO_BLANKS);
    if (!code.empty())
        b.postal_code.set(code.view().substr(0, 6));
    else
        Unique_err(e, POSTAL_CODE_ADDED);

    if (settle_province(e, in, result)) return;

    // The loop runs a second time only after a street-served address was
    // turned into a rural route, which cannot happen twice.
    for (int pass = 0; pass < 2; ++pass) {
        if (untyped(b)) {
            if (undetermined_type(e, in, out, result)) return;
        } else {
            Validate(e, run.ambiguity_flag, in, result, param);
        }
        // A 0 ends the loop after the first pass, the usual course; a 1 means BEFORE now holds a
        // rural route that has to be matched afresh.
        if (!post_checks(e, run, result)) break;
    }
    best_pattern_check(e, result);
    lone_ordinal_cleanup(e);
}

// Finish_up runs after early returns too, so refused and as-entered addresses also pass through
// it. The limits it receives are set by reset_check, the first step of run_check.
void VQCHEK(Engine& e, check_param& param, address_rec& in, check_result& result,
            address_rec& out) {
    CheckRun run;
    run_check(e, param, in, result, out, run);
    Finish_up(e, run.line1_limit, run.line2_limit, in, out, param, result);
}

}  // namespace qarn
