// The address check driver behind kovo_ruvo_match, kovo_ruvo_match2 and
// kovo_ruvo_match3, in steps that can be run on their own.
#pragma once

#include <string_view>

#include "qarn/field.h"
#include "qarn/vqchek.h"
#include "ruvo.h"

namespace ruvo {

// The check's parameters for the match flags (language bits 0 to 2).
void build_param(int flags, qarn::check_param& param);
// The check's input record: lines and last line as the caller gave them (null
// counts as empty), split and normalised; capitals upper-cases them.
void build_input(const char* line1, const char* line2, const char* last_line, bool capitals,
                 qarn::address_rec& in);
// The library code of a check's result, its message into emesg: 0 for "V" or
// "C", else the code of the smallest error number of the message slots.
int status_of(const qarn::check_result& result, bool capitals, qarn::Field<255>& emesg);
// Copies the output record into the caller's address block. in is the input
// record after the check and typed_municipality the municipality as the
// caller wrote it: an output text equal to the caller's is not converted.
void copy_address(kovo_ruvo_addr& addr, const qarn::address_rec& out, const qarn::address_rec& in,
                  std::string_view typed_municipality, int upper, int convert);
// Copies the result's components into the caller's component block.
void copy_detail(kovo_ruvo_detail& detail, const qarn::check_result& result, int upper,
                 int convert);
// Fills the extension bytes from the component block already written.
void copy_extension(kovo_ruvo_detail_ext& ext, const qarn::check_result& result,
                    const qarn::address_rec& out, int upper);

// One check for the exported match functions; ext is the extended block of
// kovo_ruvo_match3 (detail then points into it) or null.
int do_match(int flags, const char* line1, const char* line2, const char* last_line,
             kovo_ruvo_addr* addr, kovo_ruvo_detail* detail, kovo_ruvo_detail_ext* ext);

}  // namespace ruvo
