// One address check end to end through kovo_ruvo_match3 and what the caller
// gets back, for the tables of cases of the match tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "ruvo.h"
#include "sample_library.h"

namespace match_case {

// The lines of one check and the expectations on its result. A null text or
// an unset code is not checked; address line 2 is expected empty unless the
// row names it.
//
// The first twelve members, up to extra, are in the order of a short row, so
// that such a row may be written positionally; write longer rows with named
// members (in this order).
struct Case {
    const char* what;
    int flags = 0;
    const char* line1 = "";
    const char* line2 = "";
    const char* last_line = "";
    const char* status = nullptr;  // "V", "C" or "N"
    const char* out_line1 = nullptr;
    const char* municipality = nullptr;
    const char* province = nullptr;
    const char* postal_code = nullptr;
    const char* unit_number = nullptr;
    const char* extra = nullptr;  // extra information
    const char* out_line2 = "";
    std::optional<int> code = std::nullopt;  // the result, also kovo_ruvo_geterr's code
    const char* message = nullptr;  // kovo_ruvo_geterr's text
    const char* civic_number = nullptr;
    const char* civic_text = nullptr;  // number and suffix
    const char* street_name = nullptr;
    const char* street_type = nullptr;
    const char* direction = nullptr;
    const char* unit = nullptr;      // designator, "/", number
    const char* delivery = nullptr;  // designator, "/", number
    const char* installation_area = nullptr;
    const char* installation_type = nullptr;
    const char* installation_qualifier = nullptr;
    const char* language = nullptr;
    const char* lvr = nullptr;
    const char* rural = nullptr;
};

// What the check gave: its result, the error kovo_ruvo_geterr reports after
// it, and the caller's blocks.
struct Outcome {
    int result = 0;
    int error_code = 0;
    std::string message;
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext x;
};

inline void expect_text(const char* want, const char* got, const char* name) {
    if (want) {
        EXPECT_STREQ(got, want) << name;
    }
}

// A designator and its number as "designator/number".
inline void expect_pair(const char* want, const char* designator, const char* number,
                        const char* name) {
    if (want) {
        EXPECT_EQ(std::string(designator) + "/" + number, want) << name;
    }
}

// Runs the check of k on blocks filled with 'Z' (so that a field left
// unwritten shows) and checks what k expects. The caller traces k.what.
inline Outcome check(const Case& k) {
    Outcome got;
    std::memset(&got.addr, 'Z', sizeof got.addr);
    std::memset(&got.x, 'Z', sizeof got.x);
    got.result = kovo_ruvo_match3(k.flags, k.line1, k.line2, k.last_line, &got.addr, &got.x);
    got.message = sample_library::geterr(&got.error_code);
    SCOPED_TRACE("kovo_ruvo_geterr: " + got.message);
    if (k.code) {
        EXPECT_EQ(got.result, *k.code) << "result";
        EXPECT_EQ(got.error_code, *k.code) << "error code";
    }
    expect_text(k.message, got.message.c_str(), "message");
    const kovo_ruvo_addr& a = got.addr;
    const kovo_ruvo_detail_ext& x = got.x;
    const kovo_ruvo_detail& d = x.detail;
    expect_text(k.status, x.status, "status");
    expect_text(k.out_line1, a.address_line_1, "line 1");
    expect_text(k.out_line2, a.address_line_2, "line 2");
    expect_text(k.municipality, a.municipality, "municipality");
    expect_text(k.province, a.province, "province");
    expect_text(k.postal_code, a.postal_code, "postal code");
    expect_text(k.civic_number, d.civic_number, "civic number");
    expect_text(k.civic_text, x.civic_text, "civic text");
    expect_text(k.street_name, d.street_name, "street name");
    expect_text(k.street_type, d.street_type, "street type");
    expect_text(k.direction, d.street_direction, "direction");
    expect_pair(k.unit, d.unit_designator, d.unit_number, "unit");
    expect_text(k.unit_number, d.unit_number, "unit number");
    expect_pair(k.delivery, d.delivery_designator, d.delivery_number, "delivery");
    expect_text(k.installation_area, d.installation_area, "installation area");
    expect_text(k.installation_type, d.installation_type, "installation type");
    expect_text(k.installation_qualifier, d.installation_qualifier, "installation qualifier");
    expect_text(k.language, x.language, "language");
    expect_text(k.extra, x.extra_information, "extra information");
    expect_text(k.lvr, x.lvr, "lvr");
    expect_text(k.rural, x.rural, "rural");
    return got;
}

}  // namespace match_case
