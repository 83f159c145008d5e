// The check driver's steps, one function each, so that each decision can be
// run on its own. VQCHEK (vqchek.h) is run_check followed by Finish_up.
#pragma once

#include "qarn/vqchek.h"

namespace qarn {

struct Engine;

// The working values of one check that VQCHEK owns.
struct CheckRun {
    char ambiguity_flag = ' ';  // 'Y': two candidates scored alike
    int line1_limit = 0;        // line1_limit read as a number, "99" giving 100
    int line2_limit = 0;
};

// Everything VQCHEK does before result building: resets, address text,
// country, initialize, parse, record type, postal code, province, matching
// loop and post-checks. Returns early on the paths that end the check (the
// caller then runs Finish_up as on every other path).
void run_check(Engine& e, check_param& param, address_rec& in, check_result& result,
               address_rec& out, CheckRun& run);

// Per-check start values, set before anything else of a check.
void reset_check(Engine& e, check_param& param, const address_rec& in, check_result& result,
                 CheckRun& run);
// Input lines with trailing blanks cut; both empty: built from the components.
// Then keeps the input's lines and municipality in UNCORRECT1/2, UNCORRCITY.
void assemble_lines(Engine& e, const check_param& param, address_rec& in);
// 1 when the country is given and does not begin with "CAN" (error 99, "F").
int country_refused(Engine& e, const address_rec& in, check_result& result);
// Types BEFORE from its parsed components; leaves the type blank when none fits.
void decide_record_type(Engine& e);
// The province step; 1 when it decided the check (99 and "F" added when
// neither the postal code nor the province is usable).
int settle_province(Engine& e, const address_rec& in, check_result& result);
// The path of an address the parser left untyped; 1 when the rural postal
// code was accepted as entered (the check ends), 0 when it goes on to the
// post-checks unmatched.
int undetermined_type(Engine& e, const address_rec& in, address_rec& out, check_result& result);
// Post-checks after a matching loop; 1 when the street-served address was
// turned into a rural route and must be matched again.
int post_checks(Engine& e, CheckRun& run, check_result& result);
// The errors of the positions that BEST_PATTERN failed.
void best_pattern_check(Engine& e, check_result& result);
// A lone error 82 without any street name is no error.
void lone_ordinal_cleanup(Engine& e);

}  // namespace qarn
