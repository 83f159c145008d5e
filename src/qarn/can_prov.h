// Province settlement: the province of an address from its province text, its
// postal code and its municipality as the postal database knows it.
#pragma once

#include <string_view>

#include "qarn/field.h"

namespace qarn {

struct Engine;

// Working values of one check. The check driver sets the start values below
// at the start of every check; the three routines read and leave them here.
struct ProvinceState {
    int postal_code_ok = 0;                    // 1: the input code has the letter-digit form
    Field<2> code_province = {{' ', ' ', 0}};  // province of the postal code, or two blanks
    Field<25> province_text = {};              // the input province after Chek_prov
    int province_found = 0;                    // 1: the province is known
    Field<1> LVRVALID = {{'N', 0}};            // "Y": the code's record is a large-volume receiver
};

// Derives e.prov.code_province from the first letter of BEFORE's postal code.
// Call only when e.prov.postal_code_ok is 1. A first letter that names no
// province clears postal_code_ok, blanks the code to " " and raises 50.
void Can_prov(Engine& e);

// e.prov.province_text := province without periods and without the words
// "PROVINCE" and " OF ", cut to 25 characters.
void Chek_prov(Engine& e, std::string_view province);

// Decides the province of BEFORE from e.prov.province_text, the postal code
// and the municipality; may change BEFORE's province_code, postal_code and
// municipality, result_state (byte 0 of the check result) and LVRVALID, and
// raises the province, postal-code and municipality error numbers. province
// is the input province. Returns 1 when the province step has decided the
// check, 0 when the check goes on.
int Can_prov2(Engine& e, std::string_view province, char& result_state);

}  // namespace qarn
