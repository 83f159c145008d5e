// The candidate search: the postal-code phase, the street phase with its name
// repairs, the forced acceptances, the fix decision and the correction of
// VALID from the best candidate.
#include "qarn/blanks.h"
#include "qarn/vqchek_search.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/uniq_err.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek.h"

namespace qarn::search {

namespace {

using Key = Text<200>;
using Extra = Text<151>;

// Nine letters for the nine positions of a civic address. A pattern is read position by position,
// Y for settled and N for open, so this value also serves as the "everything accepted" pattern.
constexpr std::string_view kNine = "YYYYYYYYY";

using blanks::blank_free_empty;
// Nothing left once trailing blanks are cut: the same as no character but blanks.
constexpr bool trimmed_empty(std::string_view s) { return blank_free_empty(s); }

void copy(Pattern& to, const Pattern& from) { to.set(pattern_view(from)); }

// Edit(row, TRIM | UPPER) == want, without the copy.
bool trimmed_upper_is(std::string_view row, std::string_view want) {
    row = blanks::rtrim(row);
    if (row.size() != want.size()) return false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char ch = row[i];
        // Only the row is folded, and only a to z, so want has to arrive in upper case to match.
        if ((ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - ('a' - 'A')) : ch) != want[i]) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The engine's routines behind the calls.

void score_engine(Search& s) {
    Chek_mat(s.e, s.number_value, s.muni_key, s.param);
}
int walk_engine(Search& s, std::int64_t& position) {
    return Read_next(s.e, s.ambiguity_flag, s.muni_key, s.search_key.view(),
                     s.full_match_count, position, s.number_value, s.param);
}
int fix_engine(Search& s) {
    CheckerState& c = s.e.chek;
    return To_fix_or_not(s.e, c.THIS_PATTERN, c.BEST_PATTERN, s.ambiguity_flag, s.result_state,
                         s.full_match_count, s.pc_candidate_count);
}
int muni_engine(Search& s) { return Bad_muni(s.e); }
void station_engine(Search& s) { Delmode_cor(s.e, s.ambiguity_flag); }

// Only empty slots are filled, so a routine put in place earlier is kept. The phases call through
// these slots without a null test, so this has to run before any of them.
void fill_calls(Calls& c) {
    if (!c.score) c.score = score_engine;
    if (!c.walk_step) c.walk_step = walk_engine;
    if (!c.fix) c.fix = fix_engine;
    if (!c.muni_repair) c.muni_repair = muni_engine;
    if (!c.station_repair) c.station_repair = station_engine;
}

// The reads of this search pass through here, so the optional on_read hook sees each key with its
// result. Callers take -1 as "nothing found"; they pass -1 as pos to start and the last returned
// position to go on.
std::int64_t get(Search& s, std::string_view key, int mode, int kind, int keyno,
                 std::int64_t pos, std::int16_t set) {
    std::int64_t r = IGET(s.e, key, mode, kind, keyno, pos, set);
    if (s.calls.on_read) s.calls.on_read(s.calls.ctx, key, mode, kind, keyno, set, r);
    return r;
}

void raise(Search& s, int code) { Unique_err(s.e, code); }

// Entries 0 .. last of the error list and its count become 0.
void clear_errors(Search& s, int last) {
    for (int i = 0; i <= last; ++i) s.e.err.PARAM_ERR[i] = 0;
    s.e.err.count = 0;
}

// The acceptance that outputs the address as entered.
void accept(Search& s, bool count_rural, int last_error) {
    // VALID is not touched here. Only the verdict changes: both patterns become all Y, the state
    // V, the ambiguity flag N, and the errors raised so far are dropped.
    CheckerState& c = s.e.chek;
    s.ambiguity_flag = 'N';
    if (count_rural) ++s.e.start.VQSTAT_REC[203];
    c.THIS_PATTERN.set(kNine);
    c.BEST_PATTERN.set(kNine);
    s.result_state = 'V';
    clear_errors(s, last_error);
}

// EXTRA_INFO := the texts joined, cut at its capacity.
void set_extra(Engine& e, std::initializer_list<std::string_view> parts) {
    // The joined text is built in a temporary because callers pass views of EXTRA_INFO itself
    // among the parts. Writing straight into the field would overwrite a part before it was read.
    Extra t;
    for (std::string_view p : parts) t.append(p);
    e.parse.EXTRA_INFO.set(t.view());
}

// Record type, address type, province and muni_key: the head of an index-0 key.
Key key_head(const Search& s, char record_type) {
    const ParsedAddress& v = s.e.parse.VALID;
    Key k;
    k.push_back(record_type);
    k.push_back(v.address_type);
    k.append(v.province_code.view());
    k.append(s.muni_key.view());
    return k;
}

// Looks at the saved best record, not at the record now in the views, so the answer changes only
// when VQWHOLE_SAVE does.
char unique_flag_of_best(const Engine& e) { return e.chek.VQWHOLE_SAVE.b[159]; }

// VALID := BEFORE, text fields fitted to their widths.
void load_valid(Engine& e) {
    const ParsedAddress& b = e.parse.BEFORE;
    ParsedAddress& v = e.parse.VALID;
    v.record_type = b.record_type;
    v.address_type = b.address_type;
    v.name_line.set(b.name_line.view());
    v.suite_number.lset(b.suite_number.view());
    v.suite_designator.lset(b.suite_designator.view());
    v.civic_number.set(b.civic_number.view());
    v.civic_suffix = b.civic_suffix;
    v.civic_parity = b.civic_parity;
    v.street_name.lset(b.street_name.view());
    v.street_type.lset(b.street_type.view());
    v.street_direction.lset(b.street_direction.view());
    v.municipality.lset(b.municipality.view());
    v.province_code.set(b.province_code.view());
    v.postal_code.lset(b.postal_code.view());
    v.box_number.lset(b.box_number.view());
    v.box_type.lset(b.box_type.view());
    v.installation_area.lset(b.installation_area.view());
    v.installation_type.lset(b.installation_type.view());
    v.installation_qualifier.lset(b.installation_qualifier.view());
    v.general_delivery.lset(b.general_delivery.view());
    v.service_type.lset(b.service_type.view());
    v.route_number.lset(b.route_number.view());
}

// The decimal text of a number field's value, leading zeros gone.
StrText value_text(std::string_view s) { return Str(static_cast<int>(Val(s))); }

// A box number as its field holds it, blanks and leading zeros gone: a
// lettered box ("A10") keeps its letters, a numeric one reads as its value.
EditText box_text(std::string_view s) {
    EditText t = Edit(s, NO_BLANKS);
    std::string_view v = t.view();
    const std::size_t z = v.find_first_not_of('0');
    // A field of zeros alone must still read as a number, so "000" gives "0", while a blank field
    // stays empty. Otherwise only the leading zeros go: "0012" gives "12" and "0A10" gives "A10".
    if (z == std::string_view::npos) return v.empty() ? t : EditText("0");
    return EditText(v.substr(z));
}

// A province that does not begin with the candidate's takes it (48 changed,
// 49 filled in).
void take_province(Search& s) {
    ParsedAddress& v = s.e.parse.VALID;
    std::string_view cand = s.e.isam.VQPOST0.province_code.view();
    EditText had = Edit(v.province_code.view(), TRIM);
    // A province that starts with the candidate's code is left as it is, even when longer. The
    // error number depends on whether anything was there, so it is raised before the field is
    // overwritten.
    if (!had.view().starts_with(cand)) {
        raise(s, had.empty() ? PROVINCE_ADDED : PROVINCE);
        v.province_code.set(cand);
    }
}

// ---------------------------------------------------------------------------
// Correction.

// A number typed right after the word HIGHWAY, with no designator, is the
// road's own number, parked in the suite by the parser.
bool highway_number_typed(const Engine& e) {
    const ParsedAddress& v = e.parse.VALID;
    if (Edit(v.street_name.view(), TRIM).view() != "HIGHWAY" ||
        !blank_free_empty(v.suite_designator.view()) || blank_free_empty(v.suite_number.view()))
        return false;
    const WordArray& w = e.parse.Street;
    // Words are counted from 1, and the loop stops one short of the last, so word_slot[i + 1]
    // never goes past the last counted word. A HIGHWAY that is the last word has no number after
    // it and gives false.
    const int n = std::min(e.parse.word_count, WordArray::max_words);
    for (int i = 1; i < n; ++i) {
        // The first HIGHWAY decides; a later one in the line is not looked at.
        if (Edit(w.word_slot[i].view(), TRIM).view() == "HIGHWAY")
            return Edit(w.word_slot[i + 1].view(), TRIM).view() ==
                   Edit(v.suite_number.view(), TIDY).view();
    }
    return false;
}

// Position 3 of a civic address: the street name.
int correct_street_name(Search& s) {
    Engine& e = s.e;
    ParsedAddress& v = e.parse.VALID;
    const Post1& p1 = e.isam.VQPOST1;
    // Another highway's number is another road: neither a rewrite of the
    // name nor a suite.
    std::string_view cand_name = p1.street_name.view();
    // HIGHWAY has seven letters, so the text from position 8 on is the road's number. With suite
    // "11" parked by the parser and the candidate "HIGHWAY 7", "11" and "7" differ and the
    // correction is refused before VALID is changed.
    if (cand_name.starts_with("HIGHWAY") && highway_number_typed(e) &&
        Edit(v.suite_number.view(), TIDY).view() != Edit(Right(cand_name, 8).view(), TIDY).view()) {
        // Returning 0 makes the caller raise no error and leave the letter N. The state N does not
        // stop its loop, so the later positions are still worked on.
        s.result_state = 'N';
        return 0;
    }
    // Chosen before the name is touched, because the steps below may empty the field and "changed"
    // would then look like "added".
    int code = trimmed_empty(v.street_name.view()) ? STREET_NAME_ADDED : STREET_NAME;
    // The test reads the name as its blank-padded field: a name that the street
    // phase left as parsed (shorter than the field) goes to the extra text too.
    Field<30> padded{};
    padded.lset(v.street_name.view());
    if (padded.view().find(' ') != std::string_view::npos) {
        set_extra(e, {e.parse.EXTRA_INFO.view(), " ", Edit(v.street_name.view(), TRIM).view()});
        v.street_name.set("");
    }
    std::string_view cand = p1.street_name.view();
    // Looks for a number inside the candidate's name, since the parser may have read that number
    // as the civic number or the suite. For "HIGHWAY 11" the token is "11"; with no blank after
    // it, find gives npos and the rest of the name is taken.
    std::size_t d = cand.find_first_of("0123456789");
    if (d != std::string_view::npos) {
        std::string_view token = cand.substr(d);
        token = token.substr(0, token.find(' '));
        Text<8> civic(v.civic_number.view());
        if (v.civic_suffix != '\0') civic.push_back(v.civic_suffix);
        // Example: the candidate is "HIGHWAY 11", the civic number 11 with no suffix byte, and the
        // suite 250. The token equals the civic number and a suite is present, so 250 becomes the
        // civic number, the suite is emptied and "11" goes to the extra text.
        if (token == civic.view() && !blank_free_empty(v.suite_number.view())) {
            // The number in the street name was read as the civic number.
            v.civic_number.set(v.suite_number.view());
            v.suite_number.set("");
            v.street_name.set("");
            set_extra(e, {e.parse.EXTRA_INFO.view(), " ", civic.view()});
            // The caller reads each letter afresh when it gets there, so a Y set now makes it pass
            // over position 8, the civic suffix.
            set_letter(e.chek.THIS_PATTERN, 8, 'Y');
        } else if (token == v.suite_number.view()) {
            v.suite_number.set("");
        }
        const char sfx[2] = {v.civic_suffix, ' '};
        if (cand.find(std::string_view(sfx, 2)) == std::string_view::npos) v.civic_suffix = ' ';
    }
    v.street_name.lset(cand);
    return code;
}

// Position 5 of a station address: the installation qualifier.
int correct_qualifier(Search& s) {
    Engine& e = s.e;
    ParsedAddress& v = e.parse.VALID;
    std::string_view cand = e.isam.VQPOST3.installation_qualifier.view();
    int code = 0;
    EditText vq = Edit(v.installation_qualifier.view(), TRIM);
    if (!vq.empty()) {
        code = INSTALLATION_QUALIFIER;
    } else {
        EditText cq = Edit(cand, TRIM);
        // When the candidate's qualifier is the same text as both the area and the municipality in
        // VALID, the place name was entered in the wrong role. The municipality is emptied and no
        // error is given; with code 0 the caller leaves this position at N.
        if (cq.view() == Edit(v.installation_area.view(), TRIM).view() &&
            cq.view() == Edit(v.municipality.view(), TRIM).view()) {
            v.municipality.set("");
        } else {
            code = INSTALLATION_QUALIFIER_ADDED;
        }
    }
    if (vq.view().find(' ') != std::string_view::npos && Edit(vq.view(), NO_BLANKS).size() > 4 &&
        Edit(cand, TRIM).view() ==
            Edit(e.parse.BEFORE.installation_qualifier.view(), TRIM).view()) {
        // A typed qualifier of several words is about to be overwritten, so it is kept in the
        // extra text. Here it goes in front of what is already there, while the street name's old
        // text goes behind.
        set_extra(e, {vq.view(), " ", e.parse.EXTRA_INFO.view()});
    }
    v.installation_qualifier.lset(cand);
    return code;
}

// Position 9: the suite of a single-suite range.
int correct_suite(Search& s) {
    ParsedAddress& v = s.e.parse.VALID;
    const Post1& p1 = s.e.isam.VQPOST1;
    // A street-served record holds its box range where a civic one holds the
    // suites: it gives no suite.
    if (s.e.isam.VQPOST0.record_type == '2' || p1.begin_suite.view() != p1.end_suite.view() ||
        (blank_free_empty(p1.begin_suite.view()) && blank_free_empty(p1.end_suite.view()))) {
        s.result_state = 'N';
        return 0;
    }
    int code = blank_free_empty(v.suite_number.view()) ? SUITE_NUMBER_ADDED : SUITE_NUMBER;
    EditText st = Edit(p1.begin_suite.view(), NO_BLANKS);
    std::string_view field = p1.begin_suite.view();
    std::size_t p = 0;
    // p becomes the 1-based position of the first capital letter, or stays 0 when the field has
    // none. It decides which part of the suite is treated as a number.
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] >= 'A' && field[i] <= 'Z') {
            p = i + 1;
            break;
        }
    }
    if (p == 0) {
        // No letter: the suite is a plain number and loses its leading zeros, "0012" becoming
        // "12". A suite that starts with a letter, such as "PH1", is copied without its blanks in
        // the next branch.
        v.suite_number.lset(value_text(st.view()).view());
    } else if (p == 1) {
        v.suite_number.lset(st.view());
    } else {
        // Digits before a letter: only the digit part loses its zeros. For "012B" p is 4, so the
        // first three characters give "12", the text from position 4 is "B", and the suite becomes
        // "12B".
        Text<16> t(value_text(Left(st.view(), static_cast<int>(p - 1)).view()).view());
        t.append(Right(st.view(), static_cast<int>(p)).view());
        v.suite_number.lset(t.view());
    }
    return code;
}

// The rule of position k; the error number it yields, or 0 for none.
int correct_position(Search& s, int k) {
    Engine& e = s.e;
    ParsedAddress& v = e.parse.VALID;
    const Post0& p0 = e.isam.VQPOST0;
    const Post1& p1 = e.isam.VQPOST1;
    const Post3& p3 = e.isam.VQPOST3;
    const bool civic = v.address_type == '1';
    auto had = [](std::string_view f) { return !trimmed_empty(f); };
    int code = 0;
    switch (k) {
    case 1:
        // The test uses the caller's input and not VALID, because the postal-code phase blanks
        // VALID's code when no record has it. A wrong code typed by the user is thus reported as
        // changed, not as added.
        code = had(s.in.postal_code.view()) ? POSTAL_CODE : POSTAL_CODE_ADDED;
        v.postal_code.lset(p0.postal_code.view());
        break;
    case 2:
        code = had(v.municipality.view()) ? MUNICIPALITY : MUNICIPALITY_ADDED;
        v.municipality.lset(p0.municipality.view());
        take_province(s);
        break;
    case 3:
        if (civic) return correct_street_name(s);
        code = had(v.installation_area.view()) ? INSTALLATION_AREA : INSTALLATION_AREA_ADDED;
        // An area with the same name as the municipality is left empty so that the place is not
        // given twice. The error number chosen above is still returned.
        if (Edit(p3.installation_area.view(), NO_BLANKS).view() ==
            Edit(v.municipality.view(), NO_BLANKS).view())
            v.installation_area.set("");
        else
            v.installation_area.lset(p3.installation_area.view());
        break;
    case 4:
        if (civic) {
            code = blank_free_empty(v.street_type.view()) ? STREET_TYPE_ADDED : STREET_TYPE;
            // Kept before the field is overwritten: the language below is looked up by the type
            // the user entered, not by the candidate's.
            EditText was = Edit(v.street_type.view(), TRIM);
            v.street_type.lset(p1.street_type.view());
            const auto& t = e.tables.VQSTREET;
            for (int i = 0; i < t.count && i < t.rows; ++i) {
                if (trimmed_upper_is(t.field_a[i].view(), was.view())) {
                    // The first matching row gives the language and ends the search. An entered
                    // type that is not in the table leaves both language fields unchanged.
                    e.chek.Result_language = t.code[i];
                    Field<10>& lang = e.parse.Orig_language;
                    // An empty field has to be set to get a length of one; in a filled one only
                    // the first byte is replaced and the rest stays.
                    if (lang.empty()) lang.set(std::string_view(&t.code[i], 1));
                    else lang.b[0] = t.code[i];
                    break;
                }
            }
        } else {
            code = blank_free_empty(v.installation_type.view()) ? INSTALLATION_TYPE_ADDED
                                                                : INSTALLATION_TYPE;
            v.installation_type.lset(p3.installation_type.view());
        }
        break;
    case 5:
        if (!civic) return correct_qualifier(s);
        {
            EditText dir = Edit(v.street_direction.view(), TRIM);
            if (dir.empty()) {
                code = STREET_DIRECTION_ADDED;
            } else if (dir.size() == 1 && blank_free_empty(p1.street_direction.view()) &&
                       v.civic_suffix == ' ' && e.parse.DIR_CHUNK < 3) {
                v.civic_suffix = dir[0];  // a one-letter "direction" was the civic suffix
                code = CIVIC_SUFFIX;
            } else {
                code = STREET_DIRECTION;
            }
            // Runs after all three cases above. When a lone letter was moved to the civic suffix,
            // this also clears the direction, because the candidate's is blank in that case.
            v.street_direction.lset(p1.street_direction.view());
            // Beside a kept type of the other language ("BLVD" on a "BOUL ... O"
            // record) the direction is written in that language too: "W", not "O".
            EditText kept = Edit(v.street_type.view(), UPPER | NO_BLANKS);
            EditText own = Edit(p1.street_type.view(), UPPER | NO_BLANKS);
            // Position 4 is handled first and copies the candidate's type when that letter was
            // open. A type that still differs here was therefore accepted as it stands, and the
            // direction has to follow it. If either type is blank there is nothing to compare.
            if (!kept.empty() && !own.empty() && kept.view() != own.view())
                Switch_direction(e, v.street_direction);
        }
        break;
    case 6:
        if (v.record_type == '4') {
            code = blank_free_empty(v.service_type.view()) ? SERVICE_TYPE_ADDED : SERVICE_TYPE;
            v.service_type.lset(e.isam.VQPOST4.service_type.view());
        } else if (v.record_type == '3') {
            // A box type that is already there is kept as typed. The 0 means no error is raised
            // and the letter stays as it was.
            if (had(v.box_type.view())) return 0;
            EditText it = Edit(p3.installation_type.view(), TRIM);
            auto begins = [&](std::initializer_list<std::string_view> l) {
                for (std::string_view w : l)
                    if (it.view().starts_with(w)) return true;
                return false;
            };
            // The installation type is matched by its beginning, so "SUCCURSALE" fits "SUCC" and
            // gives the French "CP", while "STN" gives "PO Box".
            if (begins({"CC", "BDP", "CSP", "PDF", "CPC", "SUCC"})) v.box_type.lset("CP");
            else if (begins({"LCD", "PO", "RPO", "CMC", "CDO", "STN"})) v.box_type.lset("PO Box");
            code = BOX_DESIGNATOR_ADDED;
        }
        break;
    case 7:
        if (civic) {
            // A record covering several numbers, such as 10 to 20, cannot say which one was meant,
            // and keep_civic_number forbids the change outright. Both are refused before anything
            // is written.
            if (p1.begin_number.view() != p1.end_number.view() || s.param.keep_civic_number == 'Y') {
                s.result_state = 'N';
                return 0;
            }
            const bool had_civic = had(v.civic_number.view());
            code = had_civic ? CIVIC_NUMBER : CIVIC_NUMBER_ADDED;
            // A 0 as the second character marks a rural Canadian postal code. There a missing
            // civic number may be filled in, but one that was typed is not replaced. The code
            // tested is the one in VALID, which position 1 may already have corrected.
            if (v.postal_code.b[1] == '0' && had_civic) {
                s.result_state = 'N';
                return 0;
            }
            v.civic_number.set(value_text(p1.begin_number.view()).view());
            v.civic_parity = p1.number_code;
            // Position 6 has no rule of its own for a civic address and the loop is already past
            // it, so it is settled here, together with the parity and the number.
            set_letter(e.chek.THIS_PATTERN, 6, 'Y');
        } else if (v.record_type == '3') {
            // A range of several boxes gives no single box number. Unlike the civic case above,
            // the position is simply left open and the state does not change.
            if (p3.begin_box.view() != p3.end_box.view()) return 0;
            code = had(v.box_number.view()) ? BOX_NUMBER : BOX_NUMBER_ADDED;
            v.box_number.lset(box_text(p3.begin_box.view()).view());
        } else if (v.record_type == '4') {
            code = had(v.route_number.view()) ? ROUTE_NUMBER : ROUTE_NUMBER_ADDED;
            GOSUB17500(e);
        }
        break;
    case 8:
        code =
            (v.civic_suffix != '\0' && v.civic_suffix != ' ') ? CIVIC_SUFFIX : CIVIC_SUFFIX_ADDED;
        // One suffix can be taken only when the record stands for a single number with a single
        // suffix. Because the code is returned either way, correction marks position 8 as Y even
        // when the suffix was refused.
        if (p1.begin_suffix == p1.end_suffix && p1.begin_number.view() == p1.end_number.view())
            v.civic_suffix = p1.begin_suffix;
        else
            s.result_state = 'N';  // refused, the number raised all the same
        break;
    case 9:
        return correct_suite(s);
    case 10:
        code = blank_free_empty(v.service_type.view()) ? SERVICE_TYPE_ADDED : SERVICE_TYPE;
        v.service_type.lset(e.isam.VQPOST2.service_type.view());
        break;
    case 11: {
        code = blank_free_empty(v.route_number.view()) ? ROUTE_NUMBER_ADDED : ROUTE_NUMBER;
        // The two characters have no terminating zero, so the view is given its length of 2
        // explicitly.
        const char tc[2] = {v.record_type, v.address_type};
        Cor_route(e, std::string_view(tc, 2), v.route_number);
        break;
    }
    default:
        break;
    }
    return code;
}

// A best candidate whose municipality or street name the cross-references accept.
void accept_by_xref(Search& s) {
    Engine& e = s.e;
    ParsedAddress& v = e.parse.VALID;
    Pattern& best = e.chek.BEST_PATTERN;
    Field<30> muni{};
    // The municipality is padded to 30 columns so that the texts that follow it in the
    // cross-reference key start at a fixed column.
    muni.lset(v.municipality.view());
    if (letter(best, 2) == 'N' && !blank_free_empty(v.municipality.view())) {
        Key k;
        k.push_back('M');
        k.append(v.province_code.view());
        k.append(muni.view());
        // Finding an entry is not enough: GOSUB17900 must also answer Y for the key before the
        // municipality is accepted. If the read fails, it is not called.
        if (get(s, k.view(), 0, KIND_MUNI_XREF, 10, -1, 10) != -1 &&
            GOSUB17900(e, k.view()) == 'Y') {
            raise(s, CROSS_REFERENCE);
            set_letter(best, 2, 'Y');
        }
    }
    auto is = [&](int from, std::string_view l) {
        for (std::size_t i = 0; i < l.size(); ++i)
            if (letter(best, from + static_cast<int>(i)) != l[i]) return false;
        return true;
    };
    // Everything but name, type and direction must already fit. The step above can have turned
    // position 2 into Y, so a municipality accepted by cross-reference also opens the way to this
    // one.
    if (is(1, "YY") && is(6, "YYYY") && v.address_type == '1' &&
        (letter(best, 3) == 'N' || letter(best, 4) == 'N' || letter(best, 5) == 'N')) {
        EditText type = Edit(v.street_type.view(), UPPER);
        Key k;
        k.push_back('S');
        k.append(v.province_code.view());
        k.append(muni.view());
        k.append(v.street_name.view());
        k.append(type.view());
        k.append(v.street_direction.view());
        const XrefS& x = e.isam.VQXREF_S;
        if (get(s, k.view(), 0, KIND_STREET_XREF, 3, -1, 3) != -1) {
            Field<30> old_name{}, name{};
            old_name.lset(x.old_street_name.view());
            name.lset(v.street_name.view());
            // The record found is checked again field by field, with both names padded to the same
            // width. Name, type and direction are accepted together or not at all, under one
            // CROSS_REFERENCE error.
            if (old_name.view() == name.view() && x.old_street_type.view().starts_with(type.view()) &&
                x.old_street_direction.view() == v.street_direction.view()) {
                set_letter(best, 3, 'Y');
                set_letter(best, 4, 'Y');
                set_letter(best, 5, 'Y');
                raise(s, CROSS_REFERENCE);
            }
        }
    }
}

}  // namespace

// Brings VALID into line with the saved best candidate. The type code fixes how many positions
// count, the cross-references may settle some of them, and the remaining open letters are then
// handled in order. End::return_now makes run stop without its closing step, End::closing lets it
// go on.
End correction(Search& s) {
    Engine& e = s.e;
    CheckerState& c = e.chek;
    ParsedAddress& v = e.parse.VALID;
    Load_Memory(e, KIND_POSTAL, c.VQWHOLE_SAVE.view());

    // The two digits are joined to one number: record type 2 and address type 1 give 21. A
    // character that is no digit leaves 0, which ends in the default case.
    int type_code = 0;
    if (v.record_type >= '0' && v.record_type <= '9' && v.address_type >= '0' &&
        v.address_type <= '9')
        type_code = (v.record_type - '0') * 10 + (v.address_type - '0');
    int positions = 0;
    switch (type_code) {
    case 11: positions = 9; break;
    case 21:
        // The address was read as route-served, but the best record is a plain civic one. It
        // becomes civic, loses its service and route, and is then checked on 9 positions instead
        // of 11.
        if (e.isam.VQPOST0.record_type == '1' && e.isam.VQPOST0.address_type == '1') {
            v.record_type = '1';
            v.service_type.set(" ");
            v.route_number.set(" ");
            raise(s, ROUTE_AS_CIVIC);
            positions = 9;
        } else if (blank_free_empty(v.civic_number.view()) && v.postal_code.b[1] == '0') {
            // With no civic number and a rural postal code there is too little to correct a
            // route-served street address, so the search ends here, without the closing step.
            s.result_state = 'N';
            return End::return_now;
        } else {
            positions = 11;
        }
        break;
    case 32:
    case 42: positions = 7; break;
    case 52: positions = 6; break;
    default:
        // Other type pairs have no correction rules and are refused before any field is changed.
        s.result_state = 'N';
        return End::return_now;
    }
    accept_by_xref(s);

    const Pattern& thisp = c.THIS_PATTERN;
    // The number fits but the street name does not. When the name is the only open letter the
    // check is skipped and the name will be corrected. With further open letters Num_prob decides:
    // 0 refuses the candidate, any other answer lets the entered name stand.
    if (letter(thisp, 3) == 'N' && v.address_type == '1' && letter(thisp, 7) == 'Y' &&
        thisp.view() != "YYNYYYYYY") {
        Load_Memory(e, KIND_POSTAL, c.VQWHOLE_SAVE.view());
        VQP_2_WRK(e);
        if (Num_prob(e, s.muni_key, 1) == 0) {
            s.result_state = 'N';
            return End::closing;
        }
        set_letter(c.BEST_PATTERN, 3, 'Y');
    }

    // The rules below copy fields straight from the record views, and lookups have run since the
    // first load, so the best record is put back first.
    Load_Memory(e, KIND_POSTAL, c.VQWHOLE_SAVE.view());
    VQP_2_WRK(e);
    copy(c.THIS_PATTERN, c.BEST_PATTERN);
    for (int k = 1; k <= positions; ++k) {
        // The letter is read at each turn, not collected beforehand, because a rule can settle a
        // later position: the street name rule may set position 8.
        if (letter(c.THIS_PATTERN, k) == 'Y') continue;
        int code = correct_position(s, k);
        if (code != 0) {
            raise(s, code);
            set_letter(c.THIS_PATTERN, k, 'Y');
        }
    }
    copy(c.BEST_PATTERN, c.THIS_PATTERN);
    return End::closing;
}

// ---------------------------------------------------------------------------
// Street phase.

namespace {

// The steps are not run in this order. The muni step can repeat itself or go back to entry, and
// the numbered and cross_ref steps lead back to dispatch with a new name. The tried flags and
// street_retry keep a repair from being started again.
enum class Step { entry, muni, dispatch, street, walk, after_walk, numbered, cross_choice,
                  cross_ref, variants, station, fix };

// The text of name variant i (empty when it gives none).
Key variant_text(Search& s, int i) {
    Engine& e = s.e;
    const ParsedAddress& v = e.parse.VALID;
    std::string_view n = v.street_name.view();
    // Edit(..., NO_BLANKS) of the type and the direction, Edit(n, TRIM): copies
    // made in place.
    auto blank_free = [](std::string_view f) {
        Text<6> r;
        for (char ch : f)
            if (!blanks::is_blank(ch)) r.push_back(ch);
        return r;
    };
    // The two copies are made in Text<6>, so a wider type or direction field must stop the build
    // here.
    static_assert(decltype(v.street_type)::width <= 6 && decltype(v.street_direction)::width <= 6);
    const Text<6> t = blank_free(v.street_type.view());
    const Text<6> d = blank_free(v.street_direction.view());
    const Text<decltype(v.street_name)::width> trimmed(blanks::rtrim(n));
    Key out;
    // "JOHN RIVER" gives "JOHN" after the prefix, with "RIVER" remembered for the extra text. A
    // name of one word has nothing to cut and gives no variant.
    auto cut_last_word = [&](std::string_view prefix) {
        std::size_t b = trimmed.view().rfind(' ');
        if (b == std::string_view::npos) return;
        out.append(prefix);
        out.append(trimmed.view().substr(0, b));
        s.dropped_word.set(trimmed.view().substr(b + 1));
    };
    auto dir_word = [&](std::string_view letters, std::initializer_list<std::string_view> words)
        -> std::string_view {
        // The position of the letter picks the word at the same place in the list, so both must
        // keep the same order and length. In "ENOSW" the letter O is at index 2 and gives "OUEST".
        // Two-letter directions give nothing.
        if (d.size() != 1) return {};
        std::size_t at = letters.find(d[0]);
        if (at == std::string_view::npos) return {};
        return *(words.begin() + at);
    };
    switch (i) {
    case 1:
    case 3:
        // Variant 1 tries the short form with a point and variant 3 the full word: "ST CLAIR"
        // becomes "ST. CLAIR", then "SAINT CLAIR".
        if (n.starts_with("ST ") || n.starts_with("MT ")) {
            if (i == 1) out.append(n[0] == 'S' ? "ST. " : "MT. ");
            else out.append(n[0] == 'S' ? "SAINT " : "MOUNT ");
            out.append(n.substr(3));
            // A padded name keeps its blanks only up to the street field's
            // width; more would spill into the street type of the key.
            while (out.size() > 30 && out.view().back() == ' ') out.truncate(out.size() - 1);
        }
        break;
    case 2: {
        // The direction may belong to the name: "E" with "MAIN" gives "EAST MAIN". Variant 8 does
        // the same with the word behind the name, where "O" gives "MAIN OUEST".
        std::string_view w = dir_word("ENSW", {"EAST", "NORTH", "SOUTH", "WEST"});
        if (!w.empty()) {
            Key j(w);
            j.append(" ");
            j.append(n);
            out.assign(Edit(j.view(), SQUEEZE | TRIM_LEADING).view());
        }
        break;
    }
    case 4:
        // Without a street type the last word of the name may be surplus, so the name is tried
        // without it.
        if (t.empty()) cut_last_word("");
        break;
    case 5:
        // The type "ST" may have been meant as Saint. With the name "JOHN RIVER" this tries "ST
        // JOHN".
        if (Edit(t.view(), UPPER).view() == "ST") cut_last_word("ST ");
        break;
    case 6:
        // A very short name, fewer than five characters without blanks, next to the type "ST"
        // suggests that the real name ended up in the extra text. It is tried only when there is
        // no postal code to go by.
        if (t.view() == "ST" && Edit(n, NO_BLANKS).size() < 5 &&
            blank_free_empty(v.postal_code.view()) &&
            !blank_free_empty(e.parse.EXTRA_INFO.view())) {
            out.append("ST ");
            out.append(e.parse.EXTRA_INFO.view());
        }
        break;
    case 7:
        if (blank_free_empty(n) && !t.empty()) {
            const auto& tab = e.tables.VQSTREET;
            EditText want = Edit(t.view(), UPPER | NO_BLANKS);
            // A type with no name may itself be the street's name, so the table's text for it is
            // tried. The loop has no break: if several rows match, the last one counts.
            for (int r = 0; r < tab.count && r < tab.rows; ++r)
                if (Edit(tab.field_a[r].view(), UPPER | NO_BLANKS).view() == want.view())
                    out.assign(Edit(tab.text[r].view(), UPPER | NO_BLANKS).view());
        }
        break;
    case 8: {
        std::string_view w = dir_word("ENOSW", {"EST", "NORD", "OUEST", "SUD", "WEST"});
        if (!w.empty()) {
            Key j(n);
            j.append(" ");
            j.append(w);
            out.assign(Edit(j.view(), SQUEEZE | TRIM_LEADING).view());
        }
        break;
    }
    case 9: {
        std::size_t b = n.find(' ');
        // For Quebec the first word of the name may be the real type and the parsed type the end
        // of the name. "BOUL LAURIER" with type "CH" gives "LAURIER CH", and variant_changes later
        // makes "BOUL" the type.
        if (!t.empty() && b != std::string_view::npos && Left(v.province_code.view(), 2).view() == "QC") {
            Key j(n.substr(b + 1));
            j.append(" ");
            j.append(t.view());
            out.assign(Edit(j.view(), TRIM | UPPER | SQUEEZE).view());
        }
        break;
    }
    default:
        break;
    }
    return out;
}

// What a found variant changes in VALID; other_type when found with the other
// record type.
void variant_changes(Search& s, int i, bool other_type) {
    Engine& e = s.e;
    ParsedAddress& v = e.parse.VALID;
    // The record was found under the other type, so VALID switches between 1 and 2. On becoming
    // civic it drops service and route, and the best pattern is cut to the nine positions that a
    // civic address has.
    if (other_type) {
        v.record_type = v.record_type == '1' ? '2' : '1';
        if (v.record_type == '1') {
            if (!blank_free_empty(v.service_type.view())) raise(s, ROUTE_AS_CIVIC);
            v.service_type.set("");
            v.route_number.set("");
            e.chek.BEST_PATTERN.set(Left(e.chek.THIS_PATTERN.view(), 9).view());
        }
    }
    switch (i) {
    case 2:
    case 8: v.street_direction.set(""); break;
    case 4:
    case 5:
        // The word cut from the name is not lost: it is added behind the extra text.
        set_extra(e, {e.parse.EXTRA_INFO.view(), " ", s.dropped_word.view()});
        if (other_type) v.street_type.set("");
        break;
    case 6: e.parse.EXTRA_INFO.set(""); break;
    case 7: v.street_type.set(""); break;
    case 9:
        if (!other_type) {
            // Takes the first word of the old name, so this has to run before the caller writes
            // the variant into street_name.
            std::string_view n = v.street_name.view();
            v.street_type.lset(n.substr(0, n.find(' ')));
        }
        break;
    default: break;
    }
}

// Whether Edit(f, NO_BLANKS) equals bare, compared while the field is read.
template <std::size_t W>
bool blank_free_is(const Field<W>& f, std::string_view bare) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < W && f.b[i] != '\0'; ++i) {
        const char ch = f.b[i];
        if (blanks::is_blank(ch)) continue;
        if (k == bare.size() || ch != bare[k]) return false;
        ++k;
    }
    return k == bare.size();
}

// Works out street_number_text from BEFORE's street name; street when the
// name is a number with letters that is taken as it is.
bool work_out_number(Search& s) {
    Engine& e = s.e;
    std::string_view name = e.parse.BEFORE.street_name.view();
    EditText bare = Edit(name, NO_BLANKS);
    for (int j = 0; j < 50; ++j) {
        // The index in the table is the number itself. The word as entered has already failed or
        // is being replaced, so its form is marked as tried and only the digit forms remain.
        if (blank_free_is(e.tables.NUMS.ordinal_words[j], bare.view())) {
            s.street_number_text.set(Str(j).view());
            s.ordinal_word_tried = 'Y';
            break;
        }
    }
    // A name that starts with a digit is sorted by form. For "22ND" the suffix is found at
    // position 3, which leaves "22" and marks the suffixed form as tried; plain "22" marks the
    // bare form instead.
    if (!name.empty() && name[0] >= '1' && name[0] <= '9') {
        int pos = 0, num = 0;
        if (str_FIND_FIRST_SUBSTRING(name, pos, num, {"ST", "ND", "RD", "TH"})) {
            s.street_number_text.set(Left(name, pos - 1).view());
            s.suffixed_number_tried = 'Y';
        } else if (name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos) {
            // Digits with other letters, such as "22B", are no ordinal. The entered name is put
            // back and true tells the caller to give up on number forms.
            e.parse.VALID.street_name.set(name);
            return true;
        } else {
            s.street_number_text.set(bare.view());
            s.bare_number_tried = 'Y';
        }
    }
    return false;
}

// Each call tries one more way to write a numbered street and sends it back to dispatch: bare
// number, number with suffix, then the word. A form the user already typed is marked as tried, so
// "22ND" goes on to "22" and then to the word for 22.
Step numbered_streets(Search& s) {
    Engine& e = s.e;
    ParsedAddress& v = e.parse.VALID;
    if (s.bare_number_tried == 'Y' && s.suffixed_number_tried == 'Y' && s.ordinal_word_tried == 'Y') {
        v.street_name.set(e.parse.BEFORE.street_name.view());
        return Step::variants;
    }
    // A single blank means that the number has not been worked out yet. If it is still blank
    // afterwards, the name holds no number and the cross-reference or the variants are next.
    if (s.street_number_text.view() == " ") {
        if (work_out_number(s)) return Step::cross_choice;
        if (s.street_number_text.view() == " ") return Step::cross_choice;
    }
    std::string_view num = s.street_number_text.view();
    if (s.bare_number_tried == 'N') {
        v.street_name.lset(num);
        s.bare_number_tried = 'Y';
        return Step::dispatch;
    }
    if (s.suffixed_number_tried == 'N') {
        std::string_view name = v.street_name.view();
        char last = num.empty() || num.size() > name.size() ? '\0' : name[num.size() - 1];
        // The last digit chooses the suffix, so 22 becomes "22ND" and 25 becomes "25TH". The next
        // test makes 11, 12 and 13 take TH despite their last digit.
        std::string_view sfx = last == '1' ? "ST" : last == '2' ? "ND" : last == '3' ? "RD" : "TH";
        EditText bare = Edit(name, NO_BLANKS);
        if (bare.view() == "11" || bare.view() == "12" || bare.view() == "13") sfx = "TH";
        Text<40> t(num);
        t.append(sfx);
        v.street_name.lset(t.view());
        s.suffixed_number_tried = 'Y';
        return Step::dispatch;
    }
    long value = Val(num);
    // Words are tried for 0 to 39 only, which also keeps the index inside the table's 50 entries.
    // A larger number goes straight on to the next kind of repair.
    if (s.ordinal_word_tried == 'N' && value >= 0 && value <= 39) {
        v.street_name.lset(e.tables.NUMS.ordinal_words[value].view());
        s.ordinal_word_tried = 'Y';
        return Step::dispatch;
    }
    return Step::cross_choice;
}

Step street_cross_reference(Search& s) {
    Engine& e = s.e;
    CheckerState& c = e.chek;
    ParsedAddress& v = e.parse.VALID;
    // The number forms may have overwritten the name, and the cross-reference lists names as
    // people write them, so the entered name and record type are restored first.
    v.street_name.set(e.parse.BEFORE.street_name.view());
    v.record_type = e.parse.BEFORE.record_type;
    Field<30> muni{};
    muni.lset(v.municipality.view());
    Key k;
    k.push_back('S');
    k.append(v.province_code.view());
    k.append(muni.view());
    k.append(v.street_name.view());
    // This read only asks whether an entry begins with the key. The walk then starts anew from -1
    // and goes from entry to entry until type and direction fit as well.
    if (get(s, k.view(), 0, KIND_STREET_XREF, 3, -1, 3) != -1) {
        EditText name = Edit(v.street_name.view(), TRIM);
        const XrefS& x = e.isam.VQXREF_S;
        std::int64_t pos = get(s, k.view(), 1, KIND_STREET_XREF, 3, -1, 3);
        for (;;) {
            // The key is a prefix: an entry of a longer name (OLD MILLER under
            // OLD MILL) ends the walk and is not this street's.
            if (pos == -1 || Edit(x.old_street_name.view(), TRIM).view() != name.view()) break;
            // Type and direction as their fields hold them, so that a missing
            // type fits only a blank old type.
            Field<6> type{};
            type.lset(Edit(v.street_type.view(), UPPER).view());
            Field<2> dir{};
            dir.lset(v.street_direction.view());
            if (x.old_street_type.view().starts_with(type.view()) &&
                dir.view() == x.old_street_direction.view()) {
                raise(s, CROSS_REFERENCE);
                // The old name, type and direction are saved before the new ones replace them.
                c.SAVE_OLD_STRNAME.set(v.street_name.view());
                c.SAVE_OLD_STRTYPE.set(v.street_type.view());
                c.SAVE_OLD_STRDIR.set(v.street_direction.view());
                v.street_name.lset(x.new_street_name.view());
                v.street_type.lset(x.new_street_type.view());
                v.street_direction.lset(x.new_street_direction.view());
                v.municipality.lset(x.new_municipality.view());
                // With street_retry at Y, cross_choice leads to the variants from now on, so a
                // renamed street that is not found either cannot come back here.
                s.street_retry = 'Y';
                return Step::dispatch;
            }
            pos = get(s, k.view(), 1, KIND_STREET_XREF, 3, pos, 3);
        }
    }
    // The views may hold another record than the best here (the municipality's
    // first): a saved best keeps its own key.
    if (!c.VQWHOLE_SAVE.empty()) Load_Memory(e, KIND_POSTAL, c.VQWHOLE_SAVE.view());
    VQP_2_WRK(e);
    copy(c.BEST_PATTERN, c.THIS_PATTERN);
    s.street_retry = 'Y';
    return Step::variants;
}

Step name_variants(Search& s) {
    Engine& e = s.e;
    CheckerState& c = e.chek;
    ParsedAddress& v = e.parse.VALID;
    if (v.address_type == '2') {
        copy(c.BEST_PATTERN, c.THIS_PATTERN);
        return Step::fix;
    }
    while (s.next_variant <= 9) {
        // The counter lives in Search and moves on even when a variant gives no text. A later call
        // thus continues with the next variant and does not repeat one.
        int i = s.next_variant++;
        Key text = variant_text(s, i);
        if (text.empty()) continue;
        bool found = false, other = false;
        // The entered record type is tried first and the other one only if that finds nothing, so
        // an address changes its type only when it has to.
        Key k = key_head(s, v.record_type);
        k.append(text.view());
        s.search_key.set(k.view());
        if (get(s, s.search_key.view(), 0, KIND_POSTAL, 0, -1, 0) != -1) {
            found = true;
        } else {
            Key ko = key_head(s, v.record_type == '1' ? '2' : '1');
            ko.append(text.view());
            s.search_key.set(ko.view());
            if (get(s, s.search_key.view(), 0, KIND_POSTAL, 0, -1, 0) != -1) found = other = true;
        }
        if (!found) continue;
        // The order matters: variant 9 reads the old street name inside this call, and the next
        // line replaces it.
        variant_changes(s, i, other);
        v.street_name.lset(text.view());
        // search_key still holds the key that was just found, so the walk can start at once; going
        // through dispatch would build it again.
        return Step::walk;
    }
    copy(c.BEST_PATTERN, c.THIS_PATTERN);
    return Step::fix;
}

// Last repairs for addresses without a street. Each branch expects a pattern with exactly one open
// letter among the positions of the record type, six for type 5 and seven for types 3 and 4, so
// one field can be corrected with the rest as support.
void station_prefixes(Search& s) {
    Engine& e = s.e;
    CheckerState& c = e.chek;
    ParsedAddress& v = e.parse.VALID;
    Load_Memory(e, KIND_POSTAL, c.VQWHOLE_SAVE.view());
    VQP_2_WRK(e);
    s.calls.station_repair(s);
    std::string_view p = pattern_view(c.THIS_PATTERN);
    const char rt = v.record_type;
    if ((rt == '5' && p.starts_with("YNYYYY")) || (rt == '4' && p.starts_with("YNYYYYY")) ||
        (rt == '3' && p.starts_with("YNYYYYY"))) {
        raise(s, trimmed_empty(v.municipality.view()) ? MUNICIPALITY_ADDED : MUNICIPALITY);
        // The major community is written, not the record's own municipality, and the province then
        // follows the same record.
        v.municipality.lset(e.isam.VQPOST0.major_community.view());
        set_letter(c.THIS_PATTERN, 2, 'Y');
        copy(c.BEST_PATTERN, c.THIS_PATTERN);
        take_province(s);
    } else if (rt == '4' && p.starts_with("YYYYYNY") && s.ambiguity_flag == 'N') {
        // Service type and route number are corrected only with the ambiguity flag at N, because
        // with tied candidates it would be open whose value to take. The municipality branch above
        // has no such condition.
        raise(s, blank_free_empty(v.service_type.view()) ? SERVICE_TYPE_ADDED : SERVICE_TYPE);
        v.service_type.lset(e.isam.VQPOST4.service_type.view());
        set_letter(c.THIS_PATTERN, 6, 'Y');
        copy(c.BEST_PATTERN, c.THIS_PATTERN);
    } else if (rt == '4' && p.starts_with("YYYYYYN") && s.ambiguity_flag == 'N') {
        raise(s, blank_free_empty(v.route_number.view()) ? ROUTE_NUMBER_ADDED : ROUTE_NUMBER);
        GOSUB17500(e);  // the route's normal form keeps a letter ("002A" is 2A)
        v.route_number.lset(v.route_number.view());
        set_letter(c.THIS_PATTERN, 7, 'Y');
        copy(c.BEST_PATTERN, c.THIS_PATTERN);
    }
}

}  // namespace

// Runs as a small state machine: each step looks at the current state and names the next one,
// until fix is reached. Its results stay in VALID, the patterns and the counters, and the fix
// decision itself is left to run.
void street_phase(Search& s) {
    Engine& e = s.e;
    CheckerState& c = e.chek;
    ParsedAddress& v = e.parse.VALID;
    int walk_answer = 0;
    // Every move of the phase is made at most once; the bound only guards
    // against repair routines that would keep answering "repaired".
    Step step = Step::entry;
    for (int moves = 0; step != Step::fix && moves < 1000; ++moves) {
        switch (step) {
        case Step::entry: {
            const bool unique = unique_flag_of_best(e) == 'Y';
            if ((v.record_type == '1' || v.record_type == '2') &&
                pattern_view(c.BEST_PATTERN) == kNine && unique) {
                // One unique best record already fits completely. With the count at 1 neither
                // retry test in after_walk holds, so the phase ends without a street search.
                s.full_match_count = 1;
                s.street_retry = s.bare_number_tried = s.suffixed_number_tried =
                    s.ordinal_word_tried = 'N';
                step = Step::after_walk;
            } else if (v.record_type == '3' && letter(c.BEST_PATTERN, 2) == 'Y' &&
                       letter(c.BEST_PATTERN, 7) == 'Y' && unique) {
                s.full_match_count = 1;
                s.street_retry = s.bare_number_tried = s.suffixed_number_tried =
                    s.ordinal_word_tried = 'N';
                WRK_2_VQP(e);
                copy(c.THIS_PATTERN, c.BEST_PATTERN);
                step = Step::station;
            } else {
                step = Step::muni;
            }
            break;
        }
        case Step::muni: {
            bool found = false;
            // With a blank municipality no useful key can be built, so the reads are skipped and
            // the repair below is asked directly.
            if (!blank_free_empty(s.muni_key.view())) {
                s.search_key.set(key_head(s, v.record_type).view());
                // A new municipality starts the street tries afresh, so the flags for the number
                // forms and for the retry are reset.
                s.street_retry = s.bare_number_tried = s.suffixed_number_tried =
                    s.ordinal_word_tried = 'N';
                if (get(s, s.search_key.view(), 0, KIND_POSTAL, 0, -1, 0) != -1) {
                    found = true;
                } else {
                    WRK_2_VQP(e);
                    if (get(s, s.search_key.view(), 0, KIND_POSTAL, 2, -1, 2) != -1) {
                        // A minor municipality: its major community is the key text.
                        s.muni_key.lset(e.isam.VQPOST0.major_community.view());
                        // The key has to be built again, since it was made with the minor
                        // municipality's name.
                        s.search_key.set(key_head(s, v.record_type).view());
                        WRK_2_VQP(e);
                        found = true;
                    }
                }
            }
            if (found) {
                step = Step::dispatch;
                break;
            }
            WRK_2_VQP(e);
            // 0 means repaired. The step is left unchanged on purpose, so the next round looks up
            // the new municipality from muni_key.
            if (s.calls.muni_repair(s) == 0) {
                set_letter(c.THIS_PATTERN, 2, 'Y');
                s.muni_key.lset(v.municipality.view());
            } else if (!blank_free_empty(v.postal_code.view()) || v.record_type != '1') {
                step = Step::fix;
            } else {
                // A civic address without a postal code gets a second chance as a route-served
                // one. The type is then 2, so a further failure ends at fix instead of coming back
                // here.
                v.record_type = '2';
                step = Step::entry;
            }
            break;
        }
        case Step::dispatch:
            if (v.record_type == '3' && s.pc_candidate_count == 1 &&
                letter(c.THIS_PATTERN, 7) == 'Y' && letter(c.THIS_PATTERN, 2) == 'Y' &&
                s.ambiguity_flag == 'N' && unique_flag_of_best(e) == 'Y') {
                WRK_2_VQP(e);
                copy(c.THIS_PATTERN, c.BEST_PATTERN);
                step = Step::station;
            } else if (v.address_type == '2') {
                // A station has no street to look up, so the walk uses the key that is already in
                // search_key.
                step = Step::walk;
            } else if (v.address_type == '1') {
                step = Step::street;
            } else {
                step = Step::fix;
            }
            break;
        case Step::street: {
            const std::string_view name = blanks::rtrim(v.street_name.view());
            if (name.empty()) {
                step = Step::variants;
                break;
            }
            Key k = key_head(s, v.record_type);
            k.append(name);
            // The blank closes the name, since the key is matched as a prefix: "OLD MILL " does
            // not find "OLD MILLER".
            k.append(" ");
            s.search_key.set(k.view());
            if (get(s, s.search_key.view(), 0, KIND_POSTAL, 0, -1, 0) == -1) {
                step = Step::numbered;
                break;
            }
            if (blank_free_empty(v.postal_code.view())) VQP_2_WRK(e);
            step = Step::walk;
            break;
        }
        case Step::walk: {
            // Only record type 1 is compared by its civic number; the others, type 2 among them,
            // hand over the value made from the box number.
            s.number_value = v.record_type == '1' ? Val(v.civic_number.view())
                                                  : MAKE_Tst_VAL(v.box_number.view());
            std::int64_t position = -1;
            // The answer 1 means go on, and any other ends the walk. The position starts at -1 and
            // is carried from step to step through the reference. The answer 5 is treated like a
            // station address below.
            do {
                walk_answer = s.calls.walk_step(s, position);
            } while (walk_answer == 1);
            WRK_2_VQP(e);
            copy(c.THIS_PATTERN, c.BEST_PATTERN);
            const char rt = v.record_type;
            step = (rt == '3' || rt == '4' || rt == '5' || walk_answer == 5) ? Step::station
                                                                              : Step::after_walk;
            break;
        }
        case Step::after_walk: {
            WRK_2_VQP(e);
            copy(c.THIS_PATTERN, c.BEST_PATTERN);
            // Views: nothing below changes a field before the test is done.
            const std::string_view vm = blanks::rtrim(v.municipality.view());
            const std::string_view bm = blanks::rtrim(e.parse.BEFORE.municipality.view());
            const std::string_view cm = blanks::rtrim(e.isam.VQPOST0.municipality.view());
            // The search may have changed the municipality although the entered one was right. If
            // the entered name equals the best record's and VALID's is not just a shortened form
            // of it, the entered name is put back and both error numbers are passed on negated.
            if (!bm.starts_with(vm) && bm == cm) {
                v.municipality.lset(e.parse.BEFORE.municipality.view());
                raise(s, -MUNICIPALITY);
                raise(s, -APPROXIMATE);
            }
            if (letter(c.THIS_PATTERN, 3) == 'N' && s.full_match_count == 0 &&
                s.street_retry == 'N') {
                // Set before the number forms are tried, so the next pass through this step cannot
                // start them again and ends at fix.
                s.street_retry = 'Y';
                step = Step::numbered;
            } else if (s.street_retry == 'N' && s.full_match_count == 0 &&
                       blank_free_empty(v.postal_code.view()) &&
                       !blank_free_empty(v.street_direction.view()) &&
                       letter(c.THIS_PATTERN, 7) == 'N') {
                // Direction and number are a weak spot when no postal code helps: the direction
                // may be part of the name, so the variants get one try.
                s.street_retry = 'Y';
                step = Step::variants;
            } else {
                step = Step::fix;
            }
            break;
        }
        case Step::numbered: step = numbered_streets(s); break;
        case Step::cross_choice:
            // The cross-reference is used while no retry has been made. Once after_walk or a found
            // cross-reference has set the flag, the variants are next.
            step = s.street_retry == 'N' ? Step::cross_ref : Step::variants;
            break;
        case Step::cross_ref: step = street_cross_reference(s); break;
        case Step::variants: step = name_variants(s); break;
        case Step::station:
            station_prefixes(s);
            step = Step::fix;
            break;
        case Step::fix: break;
        }
    }
}

// ---------------------------------------------------------------------------
// Read_postal.

namespace {

// The postal-code phase; true when it goes on to the fix decision.
enum class PcEnd { fix_or_street, closing, return_now };

// Scores the records of the entered postal code and keeps the best, then fills in a missing
// municipality or street name from it. Ordinary addresses go on to the street phase. Of the
// results, closing skips the fix decision and return_now skips the closing step as well.
PcEnd postal_code_phase(Search& s) {
    Engine& e = s.e;
    CheckerState& c = e.chek;
    ParsedAddress& v = e.parse.VALID;
    const ParsedAddress& b = e.parse.BEFORE;
    KeyedReads& k = e.isam;

    s.search_key.set(v.postal_code.view());
    // The code's first record, read once: the walk below starts on it.
    std::int64_t pos = get(s, s.search_key.view(), 0, KIND_POSTAL, 1, -1, 1);
    // An unknown code is treated as if none had been typed: it is blanked, reported, and the
    // street phase starts with no candidates.
    if (pos == -1) {
        v.postal_code.set(" ");
        raise(s, POSTAL_CODE);
        LSET_Wrk(e);
        c.THIS_PATTERN.set("N");
        c.BEST_PATTERN.set("N");
        s.pc_candidate_count = 0;
        street_phase(s);
        return PcEnd::fix_or_street;
    }

    bool first = true;
    bool full_match = false;
    for (; pos != -1; pos = get(s, s.search_key.view(), 1, KIND_POSTAL, 1, pos, 1)) {
        const Post0& p0 = k.VQPOST0;
        if (first) {
            first = false;
            // Only the first record's flag is looked at; it stands for the whole postal code.
            const char lf = p0.lvr_flag;
            if (lf == 'B' || lf == 'C' || lf == 'D' || lf == 'E' || lf == 'F')
                e.prov.LVRVALID.b[0] = 'Y';
            const char rt = p0.record_type, brt = b.record_type;
            if (rt != brt && e.prov.LVRVALID.b[0] == 'Y' &&
                (((brt == '1' || brt == '2') && rt == '3') ||
                 ((rt == '1' || rt == '2') && brt == '3'))) {
                // A large-volume receiver at another delivery mode: taken as entered.
                const bool served = v.record_type == '2' && v.address_type == '1';
                // A route-served street address has eleven positions, the others accepted here get
                // nine.
                c.THIS_PATTERN.set(served ? "YYYYYYYYYYY" : kNine);
                c.BEST_PATTERN.set(pattern_view(c.THIS_PATTERN));
                s.result_state = 'V';
                clear_errors(s, 0);
                return PcEnd::closing;
            }
        }
        // A station address is not scored against records of another type. The place is
        // remembered, so that the check after the loop can tell a wrong delivery mode from a wrong
        // place; a later skipped record overwrites an earlier one.
        if (p0.record_type != b.record_type && b.address_type == '2') {
            Text<31> t;
            t.push_back(p0.address_type);
            t.append(p0.major_community.view());
            s.skipped_community.set(t.view());
            continue;
        }
        // The first 72 bytes are compared with the best record so far, not with the previous one.
        // Further records that share this part with the best are not counted as another candidate.
        if (std::memcmp(k.VQWHOLE_BUFFER.b, c.VQWHOLE_SAVE.b, 72) != 0) ++s.pc_candidate_count;
        // The score routine leaves its result in these two fields, so both are cleared for each
        // record.
        c.NO_OF_MATCHES = 0;
        c.THIS_PATTERN.set("");
        s.number_value = MAKE_Tst_VAL(v.box_number.view());
        s.calls.score(s);
        // A higher score with a different pattern makes the best one clear. A higher score with
        // the same pattern, or an equal score, leaves the choice open. This must come before the
        // best values are replaced below.
        if (c.NO_OF_MATCHES > c.BEST_MATCHES)
            s.ambiguity_flag = pattern_view(c.THIS_PATTERN) != pattern_view(c.BEST_PATTERN) ? 'N' : 'Y';
        else if (c.NO_OF_MATCHES == c.BEST_MATCHES)
            s.ambiguity_flag = 'Y';
        // Tested last on purpose: a narrow win is still ambiguous, even if the test above has just
        // said N.
        if (scores_close(c.NO_OF_MATCHES, c.BEST_MATCHES)) s.ambiguity_flag = 'Y';
        if (c.NO_OF_MATCHES > c.BEST_MATCHES ||
            (yes_and_no_no_from_2(c.THIS_PATTERN) && no_from_2(c.BEST_PATTERN))) {
            // The second condition lets a record win on its pattern alone, so the best score can
            // also go down here.
            c.BEST_MATCHES = c.NO_OF_MATCHES;
            copy(c.BEST_PATTERN, c.THIS_PATTERN);
            VQP_2_WRK(e);
            c.VQWHOLE_SAVE.set(k.VQWHOLE_BUFFER.view());
        }
        // No open letter ends the walk. The saved best is put back, which is an earlier record if
        // this one did not beat its score.
        if (pattern_view(c.THIS_PATTERN).find('N') == std::string_view::npos) {
            k.VQWHOLE_BUFFER.set(c.VQWHOLE_SAVE.view());
            copy(c.THIS_PATTERN, c.BEST_PATTERN);
            full_match = true;
            break;
        }
    }

    if (!full_match) {
        Text<32> own;
        own.push_back(b.address_type);
        own.append(b.municipality.view());
        // No candidate was left, yet a skipped record lies in the entered municipality. The place
        // is right and only the way of delivery does not fit, so this is reported as its own
        // error.
        if (s.pc_candidate_count == 0 && Edit(own.view(), NO_BLANKS).view() ==
                                             Edit(s.skipped_community.view(), NO_BLANKS).view()) {
            raise(s, DELIVERY_MODE_INCONSISTENT);
            c.THIS_PATTERN.set("N");
            c.BEST_PATTERN.set("N");
            s.result_state = 'N';
            return PcEnd::closing;
        }
        k.VQWHOLE_BUFFER.set(c.VQWHOLE_SAVE.view());
        copy(c.THIS_PATTERN, c.BEST_PATTERN);
        c.NO_OF_MATCHES = c.BEST_MATCHES;
    }

    WRK_2_VQP(e);
    // In rural mode a pattern of a lone N means that nothing fitted. The address is taken as
    // entered and counted, and run returns at once.
    if (c.SKIPRURAL == 'Y' && Edit(c.THIS_PATTERN.view(), NO_BLANKS).view() == "N") {
        accept(s, true, 0);
        return PcEnd::return_now;
    }
    const bool lvr = e.prov.LVRVALID.b[0] == 'Y';
    if (lvr && v.record_type == '3' && letter(c.THIS_PATTERN, 7) == 'N') {
        // The box number does not fit a large-volume receiver. If errors already exist, only this
        // position is let pass so that they stay reported; otherwise an address with a box number
        // is accepted as a whole.
        if (s.e.err.count != 0) {
            set_letter(c.THIS_PATTERN, 7, 'Y');
            copy(c.BEST_PATTERN, c.THIS_PATTERN);
        } else if (!blank_free_empty(v.box_number.view())) {
            accept(s, true, 4);
        }
    }
    if (lvr && v.record_type == '1' && letter(c.THIS_PATTERN, 9) == 'N') {
        // The same rule for the suite of a civic address, but this acceptance does not add to the
        // rural count.
        if (s.e.err.count != 0) {
            set_letter(c.THIS_PATTERN, 9, 'Y');
            copy(c.BEST_PATTERN, c.THIS_PATTERN);
        } else if (!blank_free_empty(v.suite_number.view())) {
            accept(s, false, 4);
        }
    }
    if (blank_free_empty(v.municipality.view())) {
        raise(s, MUNICIPALITY_ADDED);
        v.municipality.lset(k.VQPOST1.municipality.view());
        // The key text is filled along with the field, because the street phase builds its keys
        // from muni_key and not from VALID.
        s.muni_key.lset(k.VQPOST1.municipality.view());
        c.VQWHOLE_SAVE.set(k.VQWHOLE_BUFFER.view());
        // The filled-in field now matches, so the score gains the point it would have had, and the
        // best score follows to keep the two equal.
        c.NO_OF_MATCHES += 1.0;
        c.BEST_MATCHES = c.NO_OF_MATCHES;
        set_letter(c.THIS_PATTERN, 2, 'Y');
        copy(c.BEST_PATTERN, c.THIS_PATTERN);
    }
    if (v.address_type == '1' && k.VQPOST0.address_type == '1' &&
        blank_free_empty(v.street_name.view())) {
        v.street_name.lset(k.VQPOST1.street_name.view());
        raise(s, STREET_NAME_ADDED);
        set_letter(c.THIS_PATTERN, 3, 'Y');
        const long civic = Val(v.civic_number.view());
        // A record for exactly this civic number is stronger support for the name than a range.
        // Civic 12 on a record from 12 to 12 adds 1.1, on a record from 10 to 20 only 1.0.
        const bool single = civic == Val(k.VQPOST1.begin_number.view()) &&
                            civic == Val(k.VQPOST1.end_number.view());
        c.NO_OF_MATCHES += single ? 1.1 : 1.0;
        c.BEST_MATCHES = c.NO_OF_MATCHES;
        copy(c.BEST_PATTERN, c.THIS_PATTERN);
    }
    // Large-volume and rural addresses skip the street search; run accepts them in its closing
    // step if letters are still open.
    if (!lvr && c.SKIPRURAL != 'Y') street_phase(s);
    return PcEnd::fix_or_street;
}

}  // namespace

// Prepares the state, finds a candidate by postal code or by street, asks whether it should be
// fixed, corrects VALID and closes. Each path returns 1, so the outcome has to be read from the
// result state, the patterns and the error list.
int run(Search& s) {
    Engine& e = s.e;
    CheckerState& c = e.chek;
    ParsedAddress& v = e.parse.VALID;
    fill_calls(s.calls);

    c.Save_PC.set("");
    s.full_match_count = 0;
    c.NO_OF_MATCHES = 0;
    LSET_Wrk(e);
    LSET_Vqp(e);
    // VALID and muni_key have to be filled before either phase, as both build their keys from
    // them.
    load_valid(e);
    s.muni_key.lset(e.parse.BEFORE.municipality.view());

    PcEnd pc;
    if (trimmed_empty(v.postal_code.view())) {
        c.THIS_PATTERN.set("N");
        c.BEST_PATTERN.set("N");
        VQP_2_WRK(e);
        s.pc_candidate_count = 0;
        street_phase(s);
        pc = PcEnd::fix_or_street;
    } else {
        pc = postal_code_phase(s);
    }
    if (pc == PcEnd::return_now) return 1;

    // 0 means that the address should be corrected. An end of closing has already settled the
    // verdict, so neither the decision nor the correction is made for it.
    if (pc == PcEnd::fix_or_street && s.calls.fix(s) == 0) {
        if (correction(s) == End::return_now) return 1;
    }

    // Closing.
    const bool lvr_or_rural = e.prov.LVRVALID.b[0] == 'Y' || c.SKIPRURAL == 'Y';
    // A large-volume or rural address that still has open letters is accepted instead of refused.
    // The pattern gets as many Y letters as correction has positions for the type: 9, 11, 7 or 6.
    if (lvr_or_rural && pattern_view(c.THIS_PATTERN).find('N') != std::string_view::npos) {
        const int tc = (v.record_type - '0') * 10 + (v.address_type - '0');
        switch (tc) {
        case 11: c.THIS_PATTERN.set(kNine); break;
        case 21: c.THIS_PATTERN.set("YYYYYYYYYYY"); break;
        case 32:
        case 42: c.THIS_PATTERN.set("YYYYYYY"); break;
        case 52: c.THIS_PATTERN.set("YYYYYY"); break;
        default: break;
        }
        copy(c.BEST_PATTERN, c.THIS_PATTERN);
        // A rural address accepted early in the postal-code phase with return_now never gets here,
        // so it is not counted twice.
        if (c.SKIPRURAL == 'Y') ++e.start.VQSTAT_REC[203];
        s.ambiguity_flag = 'N';
        s.result_state = 'V';
        clear_errors(s, 4);
    }
    WRK_2_VQP(e);
    copy(c.THIS_PATTERN, c.BEST_PATTERN);
    return 1;
}

}  // namespace qarn::search

namespace qarn {

int Read_postal(Engine& e, char& ambiguity_flag, int& full_match_count,
                address_rec& in, char& result_state, const check_param& param) {
    // The phases write the flag, the count and the state through this object, and nothing is
    // copied back after run.
    search::Search s{e, ambiguity_flag, full_match_count, in, result_state, param, {}};
    return search::run(s);
}

}  // namespace qarn
