// The address check end to end on the bundled sample data: results that look
// odd at first sight, each with why the check gives it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "ruvo.h"
#include "sample_library.h"

namespace {

using MatchTrace = sample_library::SampleLibrary;

struct Case {
    const char* what;
    const char* line1;
    const char* last_line;
    int code;
    const char* message;
    const char* status;
    const char* out_line1;
    const char* municipality;
    const char* street_name;
    const char* street_type;
    const char* installation_area;
    const char* language;
};

const Case kCases[] = {
    // The short name ST-JEAN is an accepted name of Saint-Jean-sur-Richelieu:
    // scoring replaces it by the official name (84) and holds the short name
    // back. The station's area equals its municipality, and the input gave no
    // area, so the area scores as matched and is never corrected. Building the
    // output puts the short name back as the municipality and, because the
    // station then no longer sits in a municipality of its own area's name,
    // writes the area back into the station line.
    {"accepted short name of a station's municipality: area written out", "CP 150",
     "ST-JEAN QC J3B6Z1", 0, "No error", "C", "CP 150 Saint-Jean-Sur-Richelieu Succ Bureau-Chef",
     "St-Jean", "", "", "Saint-Jean-Sur-Richelieu", "fr"},
    // HIGHWAY (seven letters) is no street type beside a postal code, so the
    // words read as civic 150, street HIGHWAY, suite 2. No reading of the
    // code's candidate PRINCESS ST fits HIGHWAY, and the street lookup for
    // "HIGHWAY " finds HIGHWAY 15 by prefix, so the walk runs and the renamed
    // streets are not looked at; the correction's number repair then stops at
    // that street HIGHWAY 15 (a found name with a blank means nothing to
    // repair). The cross-reference's old name is HIGHWAY 2, which the name
    // HIGHWAY never equals. Street name and type stay unmatched: not valid.
    {"HIGHWAY 2 read as street HIGHWAY, suite 2: renamed street not met (10, 12)",
     "150 HIGHWAY 2", "KINGSTON ON K7L1A3", 5, "STREET NAME DIFFERS", "N", "150 HIGHWAY 2",
     "KINGSTON", "", "", "", ""},
    // RUE makes the matched address French, but a street name that begins
    // with a digit switches the output to English, so that the name stands
    // before the type.
    {"numbered French street: name before type, English", "150 1RE RUE",
     "SAINT-JEAN-SUR-RICHELIEU QC J2X1B5", 0, "No error", "V", "150 1RE Rue",
     "Saint-Jean-Sur-Richelieu", "1RE", "Rue", "", "en"},
    {"numbered French street from the bare number (10): English too", "150 1 RUE",
     "SAINT-JEAN-SUR-RICHELIEU QC J2X1B5", 0, "No error", "C", "150 1RE Rue",
     "Saint-Jean-Sur-Richelieu", "1RE", "Rue", "", "en"},
};

TEST_F(MatchTrace, AddressTable) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        kovo_ruvo_addr addr;
        kovo_ruvo_detail_ext x;
        std::memset(&addr, 'Z', sizeof addr);
        std::memset(&x, 'Z', sizeof x);
        EXPECT_EQ(kovo_ruvo_match3(0, k.line1, "", k.last_line, &addr, &x), k.code);
        char msg[256];
        int code = -9;
        code = kovo_ruvo_geterr(msg, sizeof msg);
        EXPECT_EQ(code, k.code);
        EXPECT_STREQ(msg, k.message);
        EXPECT_STREQ(x.status, k.status);
        EXPECT_STREQ(addr.address_line_1, k.out_line1);
        EXPECT_STREQ(addr.address_line_2, "");
        EXPECT_STREQ(addr.municipality, k.municipality);
        EXPECT_STREQ(x.detail.street_name, k.street_name);
        EXPECT_STREQ(x.detail.street_type, k.street_type);
        EXPECT_STREQ(x.detail.installation_area, k.installation_area);
        EXPECT_STREQ(x.language, k.language);
    }
}

}  // namespace
