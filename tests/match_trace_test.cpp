// The address check end to end on the bundled sample data: results that look
// odd at first sight, each with why the check gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "match_case.h"
#include "ruvo.h"
#include "sample_library.h"

namespace {

using MatchTrace = sample_library::SampleLibrary;

using match_case::Case;

const Case kCases[] = {
    // The short name ST-JEAN is an accepted name of Saint-Jean-sur-Richelieu:
    // scoring replaces it by the official name (84) and holds the short name
    // back. The station's area equals its municipality, and the input gave no
    // area, so the area scores as matched and is never corrected. Building the
    // output puts the short name back as the municipality and, because the
    // station then no longer sits in a municipality of its own area's name,
    // writes the area back into the station line.
    {.what = "accepted short name of a station's municipality: area written out", .line1 = "CP 150",
     .last_line = "ST-JEAN QC J3B6Z1", .status = "C",
     .out_line1 = "CP 150 Saint-Jean-Sur-Richelieu Succ Bureau-Chef", .municipality = "St-Jean",
     .code = 0, .message = "No error", .street_name = "", .street_type = "",
     .installation_area = "Saint-Jean-Sur-Richelieu", .language = "fr"},
    // HIGHWAY (seven letters) is no street type beside a postal code, so the
    // words read as civic 150, street HIGHWAY, suite 2. No reading of the
    // code's candidate PRINCESS ST fits HIGHWAY, and the street lookup for
    // "HIGHWAY " finds HIGHWAY 15 by prefix, so the walk runs and the renamed
    // streets are not looked at; the correction's number repair then stops at
    // that street HIGHWAY 15 (a found name with a blank means nothing to
    // repair). The cross-reference's old name is HIGHWAY 2, which the name
    // HIGHWAY never equals. Street name and type stay unmatched: not valid.
    {.what = "HIGHWAY 2 read as street HIGHWAY, suite 2: renamed street not met (10, 12)",
     .line1 = "150 HIGHWAY 2", .last_line = "KINGSTON ON K7L1A3", .status = "N",
     .out_line1 = "150 HIGHWAY 2", .municipality = "KINGSTON", .code = 5,
     .message = "STREET NAME DIFFERS", .street_name = "", .street_type = "",
     .installation_area = "", .language = ""},
    // RUE makes the matched address French, but a street name that begins
    // with a digit switches the output to English, so that the name stands
    // before the type.
    {.what = "numbered French street: name before type, English", .line1 = "150 1RE RUE",
     .last_line = "SAINT-JEAN-SUR-RICHELIEU QC J2X1B5", .status = "V", .out_line1 = "150 1RE Rue",
     .municipality = "Saint-Jean-Sur-Richelieu", .code = 0, .message = "No error",
     .street_name = "1RE", .street_type = "Rue", .installation_area = "", .language = "en"},
    {.what = "numbered French street from the bare number (10): English too", .line1 = "150 1 RUE",
     .last_line = "SAINT-JEAN-SUR-RICHELIEU QC J2X1B5", .status = "C", .out_line1 = "150 1RE Rue",
     .municipality = "Saint-Jean-Sur-Richelieu", .code = 0, .message = "No error",
     .street_name = "1RE", .street_type = "Rue", .installation_area = "", .language = "en"},
};

TEST_F(MatchTrace, AddressTable) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        match_case::check(k);
    }
}

}  // namespace
