// Addresses at rural postal codes that no candidate confirms: they are taken
// as entered (state V, counted as questionable rural addresses) and come back
// unchanged, while the same lines at an urban code are corrected or refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "match_case.h"
#include "ruvo.h"
#include "ruvo_lib.h"
#include "sample_library.h"

namespace {

using MatchRural = sample_library::SampleLibrary;

using match_case::Case;

// An address taken as entered has no component standardised and counts once
// as a questionable rural address; no other check counts there.
const Case kCases[] = {
    // A rural code is served by routes, so a street the data do not know may
    // still be real. The best candidate (BOLTON RD, RR 1) differs only in the
    // name, but other records share the code, so it may not rename the
    // street; the address is accepted as written rather than refused.
    {.what = "unknown street on a route at a rural code", .line1 = "1500 NOSUCH RD RR 1",
     .last_line = "SYDENHAM ON K0H2T0", .status = "V", .out_line1 = "1500 NOSUCH RD RR 1",
     .municipality = "SYDENHAM", .province = "ON", .postal_code = "K0H 2T0", .code = 0,
     .civic_number = "", .street_name = "", .street_type = "", .delivery = "/", .rural = "Y"},
    // At an urban code the street search runs, the route matches and the
    // street does not, so the address is read as the suburban service alone.
    {.what = "same street at an urban code, suburban service", .line1 = "1500 NOSUCH RD SS 1",
     .last_line = "KINGSTON ON K7L4W1", .status = "C", .out_line1 = "SS 1 Stn Main",
     .municipality = "Kingston", .province = "ON", .postal_code = "K7L 4W1",
     .extra = "1500 Nosuch Rd", .code = 0, .delivery = "SS/1", .rural = "N"},
    // Without a civic number the street words are read as the station's type
    // and qualifier, which the matched record's then replace: they are gone.
    {.what = "same without a civic number, street words lost", .line1 = "NOSUCH RD SS 1",
     .last_line = "KINGSTON ON K7L4W1", .status = "C", .out_line1 = "SS 1 Stn Main",
     .municipality = "Kingston", .province = "ON", .postal_code = "K7L 4W1", .extra = "", .code = 0,
     .delivery = "SS/1", .rural = "N"},
    // Only a rural code given: the civic candidate lends its municipality and
    // province to the scoring, but an accepted rural address is output as
    // entered, so both stay as empty as the caller left them.
    {.what = "civic line with a rural code alone", .line1 = "1 MAIN ST", .last_line = "K0A2Z0",
     .status = "V", .out_line1 = "1 MAIN ST", .municipality = "", .province = "",
     .postal_code = "K0A 2Z0", .code = 0, .civic_number = "", .street_name = "", .street_type = "",
     .delivery = "/", .rural = "Y"},
    // The same lines at an urban code are refused.
    {.what = "civic line with an urban code alone", .line1 = "1 MAIN ST", .last_line = "K7L4W1",
     .status = "N", .out_line1 = "1 MAIN ST", .municipality = "", .province = "",
     .postal_code = "K7L 4W1", .code = 5, .delivery = "/", .rural = "N"},
};

TEST_F(MatchRural, UnconfirmedAddresses) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        const std::int64_t before = ruvo::lib().engine.start.VQSTAT_REC[203];
        match_case::check(k);
        const int questionable = std::strcmp(k.rural, "Y") == 0 ? 1 : 0;
        EXPECT_EQ(ruvo::lib().engine.start.VQSTAT_REC[203] - before, questionable);
    }
}

}  // namespace
