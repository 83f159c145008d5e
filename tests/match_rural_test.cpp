// Addresses at rural postal codes that no candidate confirms: they are taken
// as entered (state V, counted as questionable rural addresses) and come back
// unchanged, while the same lines at an urban code are corrected or refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "ruvo.h"
#include "ruvo_lib.h"
#include "sample_library.h"

namespace {

using MatchRural = sample_library::SampleLibrary;

struct Case {
    const char* what;
    const char* line1;
    const char* last_line;
    int code;
    const char* status;
    const char* out_line1;
    const char* municipality;
    const char* province;
    const char* postal_code;
    const char* delivery;  // designator, "/", number
    const char* rural;
    int questionable;  // rise of the questionable-rural counter
    const char* extra = nullptr;  // extension's extra information; null: not checked
};

const Case kCases[] = {
    // A rural code is served by routes, so a street the data do not know may
    // still be real. The best candidate (BOLTON RD, RR 1) differs only in the
    // name, but other records share the code, so it may not rename the
    // street; the address is accepted as written rather than refused.
    {"unknown street on a route at a rural code", "1500 NOSUCH RD RR 1", "SYDENHAM ON K0H2T0",
     0, "V", "1500 NOSUCH RD RR 1", "SYDENHAM", "ON", "K0H 2T0", "/", "Y", 1},
    // At an urban code the street search runs, the route matches and the
    // street does not, so the address is read as the suburban service alone.
    {"same street at an urban code, suburban service", "1500 NOSUCH RD SS 1",
     "KINGSTON ON K7L4W1", 0, "C", "SS 1 Stn Main", "Kingston", "ON", "K7L 4W1", "SS/1", "N", 0,
     "1500 Nosuch Rd"},
    // Without a civic number the street words are read as the station's type
    // and qualifier, which the matched record's then replace: they are gone.
    {"same without a civic number, street words lost", "NOSUCH RD SS 1", "KINGSTON ON K7L4W1",
     0, "C", "SS 1 Stn Main", "Kingston", "ON", "K7L 4W1", "SS/1", "N", 0, ""},
    // Only a rural code given: the civic candidate lends its municipality and
    // province to the scoring, but an accepted rural address is output as
    // entered, so both stay as empty as the caller left them.
    {"civic line with a rural code alone", "1 MAIN ST", "K0A2Z0", 0, "V", "1 MAIN ST", "", "",
     "K0A 2Z0", "/", "Y", 1},
    // The same lines at an urban code are refused.
    {"civic line with an urban code alone", "1 MAIN ST", "K7L4W1", 5, "N", "1 MAIN ST", "", "",
     "K7L 4W1", "/", "N", 0},
};

TEST_F(MatchRural, UnconfirmedAddresses) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        kovo_ruvo_addr addr;
        kovo_ruvo_detail_ext x;
        std::memset(&addr, 'Z', sizeof addr);
        std::memset(&x, 'Z', sizeof x);
        const std::int64_t before = ruvo::lib().engine.start.VQSTAT_REC[203];
        EXPECT_EQ(kovo_ruvo_match3(0, k.line1, "", k.last_line, &addr, &x), k.code);
        EXPECT_STREQ(x.status, k.status);
        EXPECT_STREQ(addr.address_line_1, k.out_line1);
        EXPECT_STREQ(addr.address_line_2, "");
        EXPECT_STREQ(addr.municipality, k.municipality);
        EXPECT_STREQ(addr.province, k.province);
        EXPECT_STREQ(addr.postal_code, k.postal_code);
        if (k.rural[0] == 'Y') {
            // Taken as entered: no component is standardised.
            EXPECT_STREQ(x.detail.civic_number, "");
            EXPECT_STREQ(x.detail.street_name, "");
            EXPECT_STREQ(x.detail.street_type, "");
        }
        EXPECT_EQ(std::string(x.detail.delivery_designator) + "/" + x.detail.delivery_number,
                  k.delivery);
        EXPECT_STREQ(x.rural, k.rural);
        if (k.extra) {
            EXPECT_STREQ(x.extra_information, k.extra);
        }
        EXPECT_EQ(ruvo::lib().engine.start.VQSTAT_REC[203] - before, k.questionable);
    }
}

}  // namespace
