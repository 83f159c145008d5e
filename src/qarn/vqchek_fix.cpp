// The fix decision: whether the best candidate may correct the address.
#include <string_view>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/uniq_err.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek.h"

namespace qarn {

namespace {

using sv = std::string_view;

using blanks::blank_free_empty;

// Scores are sums of tenths; compare them as decimals, not as their nearest
// binary values (0.5 + 0.9 + 0.2 + 0.5 + 0.9 falls just short of 3.0).
constexpr double kSlack = 1e-6;
bool at_least(double b, double t) { return b >= t - kSlack; }
bool above(double b, double t) { return b > t + kSlack; }

bool letters(const Pattern& p, int from, sv want) {
    for (std::size_t i = 0; i < want.size(); ++i)
        if (letter(p, from + static_cast<int>(i)) != want[i]) return false;
    return true;
}

// The second character of a postal code is "0" (a rural code).
bool rural_code(sv code) { return code.size() > 1 && code[1] == '0'; }

}  // namespace

int To_fix_or_not(Engine& e, Pattern& this_pattern, Pattern& best_pattern, char& ambiguity_flag,
                  char& result_state, int full_match_count, int pc_candidate_count) {
    ParsedAddress& V = e.parse.VALID;
    CheckerState& c = e.chek;
    const Post0& P0 = e.isam.VQPOST0;
    const char lvr = e.prov.LVRVALID.b[0];
    const int a = full_match_count, n = pc_candidate_count;
    const bool civic = V.address_type == '1';
    const bool station = V.address_type == '2';
    const sv saved = c.VQWHOLE_SAVE.view();

    auto forced_acceptance = [&]() {
        ambiguity_flag = 'N';
        ++e.start.VQSTAT_REC[203];
        this_pattern.set("YYYYYYYYY");
        best_pattern.set("YYYYYYYYY");
        result_state = 'V';
        for (int i = 0; i < 5; ++i) e.err.PARAM_ERR[i] = 0;
        e.err.count = 0;
        return 1;
    };
    auto refuse = [&]() {
        result_state = 'N';
        return 1;
    };

    // 1. The candidate's province.
    if (V.province_code.view() != P0.province_code.view() && lvr == 'N') {
        Unique_err(e, blank_free_empty(V.province_code.view()) ? PROVINCE_ADDED : PROVINCE);
        V.province_code.set(P0.province_code.view());
    }

    // 2. An installation area that only repeats the municipality. The saved
    // short name counts only when it holds a name.
    if (station) {
        const sv s = blank_free_empty(c.SAVE_SHORTNAME.view()) ? V.municipality.view()
                                                               : c.SAVE_SHORTNAME.view();
        if (Edit(V.installation_area.view(), NO_BLANKS).view() == Edit(s, NO_BLANKS).view() &&
            blank_free_empty(e.parse.BEFORE.installation_area.view()))
            V.installation_area.blank();
    }

    // 3. A full match on a street-served record makes the address street served.
    this_pattern.set(best_pattern.view());
    if (this_pattern.view() == "YYYYYYYYY" && saved.starts_with("21")) {
        V.record_type = '2';
        V.service_type.blank();
        V.route_number.blank();
        append_letter(this_pattern, 'N');
        append_letter(this_pattern, 'N');
        best_pattern.set(this_pattern.view());
    }
    const Pattern& p = this_pattern;
    const char rt = V.record_type;
    const double B = c.BEST_MATCHES;
    const bool has_code = !blank_free_empty(V.postal_code.view());

    // 4. Two candidates scored alike.
    if (ambiguity_flag == 'Y') {
        if (!has_code && ((rt == '1' && p.view() == "NYYYYYYYY") ||
                          (rt == '4' && p.view() == "NYYYYYY") ||
                          (rt == '5' && p.view() == "NYYYYY")))
            return 0;
        if (c.SKIPRURAL == 'Y') return forced_acceptance();
        return 1;
    }

    // 5. Nothing to correct.
    if (p.view().find('N') == sv::npos) {
        WRK_2_VQP(e);
        return 1;
    }

    // 6. A rural address found by its postal code alone.
    if (a == 0 && n == 1 && c.SKIPRURAL == 'Y' && letters(p, 1, "YYYYY"))
        return forced_acceptance();

    Text<8> sr(Edit(V.service_type.view(), NO_BLANKS).view());
    sr.append(Edit(V.route_number.view(), NO_BLANKS).view());

    // 7. A civic input against a street-served best candidate.
    if (rt == '1' && saved.starts_with("2")) {
        if (p.view() == "YYYYYNNYN" && !rural_code(V.postal_code.view()) && sr.empty()) {
            this_pattern.set("YYYYYYYYYNN");
            best_pattern.set("YYYYYYYYYNN");
            c.NO_OF_MATCHES += 2.0;
            c.BEST_MATCHES = c.NO_OF_MATCHES;
            V.record_type = '2';
            return 0;
        }
        if (!letters(p, 1, "YYY")) return refuse();
    }

    // 8. No route needed: general delivery, or an urban postal code.
    if (letters(p, 2, "YY") && letters(p, 6, "YYYY") && !blank_free_empty(V.civic_number.view()) &&
        sr.empty() &&
        (Edit(e.isam.VQPOST2.service_type.view(), TRIM).view() == "GD" ||
         !rural_code(P0.postal_code.view()))) {
        Text<15> t(p.view().substr(0, 9));
        t.append("YY");
        this_pattern.set(t.view());
        best_pattern.set(t.view());
    }

    // 9. One address, one suite: the range ends where it begins.
    if (a == 0 && rt == '1' && letters(p, 2, "YY") && (letter(p, 1) == 'Y' || !has_code) &&
        saved.size() >= 103 && saved.substr(73, 13) == saved.substr(90, 13))
        return 0;

    // 10. No full match on the street.
    if (a == 0 && civic) {
        if (letters(p, 1, "YY") && letters(p, 6, "YYYY")) return n > 1 ? 1 : 0;
        if (letter(p, 1) == 'Y' && letter(p, 6) == 'Y' && above(B, 6.0) && c.STREET_MATCH > 1 &&
            letter(p, 7) == 'N') {
            Unique_err(e,
                       blank_free_empty(V.civic_number.view()) ? CIVIC_NUMBER_ADDED : CIVIC_NUMBER);
            V.province_code.set(P0.province_code.view());
            return refuse();
        }
    }

    // 11. The parity matched on a strong score.
    if (civic && letter(p, 6) == 'Y' && at_least(B, 7.1)) return 0;

    // 12. One candidate.
    if ((a == 1 && n <= 1) || (a <= 1 && n == 1)) {
        if (station && letter(p, 1) == 'Y') return 0;
        if (civic && at_least(B, 6.0)) {
            if (letter(p, 3) == 'N' && letter(p, 7) == 'N') return refuse();
            if (letter(p, 6) == 'N' && lvr == 'N') return refuse();
            return 0;
        }
    }

    // 13.
    if (civic && ((a == 1 && n > 1 && above(B, 6.0)) || (a > 0 && n == 1 && above(B, 6.0))))
        return 0;

    // 14.
    if ((a == 0 && n > 0) || (a > 0 && n == 0) || (a == 2 && n == 1)) {
        if (((rt == '3' || rt == '4') && at_least(B, 4.0)) || (rt == '5' && at_least(B, 3.0)))
            return 0;
    }

    // 15. Station addresses on their box, route or general delivery.
    if (station) {
        if (rt == '3' && letter(p, 7) == 'Y' && (at_least(B, 5.0) || lvr == 'Y')) return 0;
        if (rt == '4' && letter(p, 7) == 'Y' && at_least(B, 5.0)) return 0;
        if (rt == '5' && at_least(B, 4.0)) return 0;
    }

    // 16.
    return refuse();
}

}  // namespace qarn
