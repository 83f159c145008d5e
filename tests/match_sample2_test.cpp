// The address check end to end on the bundled sample data, second table: PO
// boxes, rural routes, streets served by a route, general delivery, suites
// and buildings, civic suffixes, leftover words, municipality and street
// cross-references, ordinal streets, French types and directions, and the
// general failure.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "ruvo.h"
#include "sample_library.h"

namespace {

using sample_library::geterr;

using MatchSample2 = sample_library::SampleLibrary;

// One address and what the caller gets back. Null expectations are not checked.
struct Case {
    // Label printed with a failure in the row; it takes no part in the check.
    const char* what;
    // Handed unchanged to kovo_ruvo_match3. The rows of this table pass 0, so none asks for a
    // language or for accents.
    int flags;
    // The single address line of the row. The second line is passed as "", so an address spread
    // over two lines cannot be written as a row here.
    const char* line1;
    // Municipality, province and postal code in one string, which the library takes apart:
    // "KINGSTON ON K7L4V2" comes back as "Kingston", "ON" and "K7L 4V2" in three fields.
    const char* last_line;
    // Not a pointer, so it is checked in each row. 0 covers both "V" and "C", and only status
    // tells a valid address from a corrected one; the rows with "N" have a nonzero code.
    int code;             // result and kovo_ruvo_geterr code
    // Null leaves out the text alone: the row with empty lines at an urban code still requires
    // code 1.
    const char* message;  // kovo_ruvo_geterr text
    // "V" also stands for a rural address accepted as entered. Such a row differs from a confirmed
    // one by its empty component fields and by the caller's own letters in the output.
    const char* status;   // extension status letter
    // The letters show where the line came from. A confirmed or corrected address is written anew,
    // as "PO Box 600 Stn Main"; a refused one, or one accepted as entered, returns what was typed,
    // as "PO BOX 400".
    const char* out_line1;
    // Follows out_line1 in its letters: "Harrowsmith" when the address was confirmed,
    // "HARROWSMITH" when the input was returned.
    const char* municipality;
    const char* province;
    // Expected with a space after the third character even when the address is refused: "K7L4V1"
    // gives "K7L 4V1" in a row with status "N".
    const char* postal_code;
    // The number alone, without suffix or fraction: "801B" and "802 1/2" give "801" and "802". The
    // suffix shows in out_line1, and SuffixAndFractionTexts checks its own field.
    const char* civic;
    // Holds the name without its type, whichever of the two comes first in the line: "100 MONTEE
    // GUAY RR 1" gives "Guay" here and "Montee" as the type.
    const char* street_name;
    const char* street_type;
    // Stays in the language of the type beside it: the same street gives "O" with "RUE" and "W"
    // with "ST". An empty string requires that there is no direction, while null would skip the
    // check.
    const char* direction;
    // Joining the two fields lets one column check both. "/" requires both to be empty, and "GD/"
    // requires a designator without a number.
    const char* delivery;  // designator, "/", number
    // Belongs to the address as written, not just to the street: "150 RUE SHERBROOKE O" gives "fr"
    // and "150 SHERBROOKE ST W" gives "en". The refused rows expect an empty string.
    const char* language;
    const char* lvr;
    // "Y" in the rows whose postal code has 0 as its second character, such as K0H 1V0 or J0J 1G0,
    // and "N" in the others. It is set even when the address is accepted without a matching
    // record.
    const char* rural;
    // May hold a station the caller never typed: "PO BOX 2000" at K7L4V4 is completed to "Stn"
    // here and "Main" in qualifier.
    const char* installation_type;
    const char* qualifier;
    // Words that found no place in the address, such as "Rear" or "Attn Bob". An empty string
    // asserts that nothing was left over or that the words were dropped, so it is a real
    // expectation.
    const char* extra;
};

// Rows are positional and nearly all members are strings, so a value left out in the middle shifts
// the rest without a compile error, and values missing at the end become null and go unchecked.
// Neighbouring rows often differ in one input: box 600 at K7L4V2 is valid, the same box at K7L4V1
// is refused with code 7, while box 400 at the rural K0H1V0 lies outside the range too but is
// accepted as entered.
const Case kCases[] = {
    // PO boxes.
    {"box in the range of its code", 0, "PO BOX 600 STN MAIN", "KINGSTON ON K7L4V2", 0, "No error",
     "V", "PO Box 600 Stn Main", "Kingston", "ON", "K7L 4V2", "", "", "", "", "PO Box/600", "en",
     "N", "N", "Stn", "Main", ""},
    {"box out of its code's range, the code of that range scores alike (50, 32)", 0,
     "PO BOX 600 STN MAIN", "KINGSTON ON K7L4V1", 7, "BOX NUMBER DIFFERS", "N",
     "PO BOX 600 STN MAIN", "KINGSTON", "ON", "K7L 4V1", "", "", "", "", "/", "", "N", "N", "",
     "", ""},
    {"box at another station", 0, "PO BOX 250 STN A", "KINGSTON ON K7K5E1", 0, "No error", "V",
     "PO Box 250 Stn A", "Kingston", "ON", "K7K 5E1", "", "", "", "", "PO Box/250", "en", "N", "N",
     "Stn", "A", ""},
    {"wrong installation type for the qualifier (42)", 0, "PO BOX 250 STN PRINCESS",
     "KINGSTON ON K7M8S1", 0, "No error", "C", "PO Box 250 RPO Princess", "Kingston", "ON",
     "K7M 8S1", "", "", "", "", "PO Box/250", "en", "N", "N", "RPO", "Princess", ""},
    {"CP at a Quebec station", 0, "CP 150 SUCC BUREAU-CHEF", "SAINT-JEAN-SUR-RICHELIEU QC J3B6Z1",
     0, "No error", "V", "CP 150 Succ Bureau-Chef", "Saint-Jean-Sur-Richelieu", "QC", "J3B 6Z1",
     "", "", "", "", "CP/150", "fr", "N", "N", "Succ", "Bureau-Chef", ""},
    {"CASE POSTALE written out, station added (92, 43, 45)", 0, "CASE POSTALE 150",
     "SAINT-JEAN-SUR-RICHELIEU QC J3B6Z1", 0, "No error", "C", "CP 150 Succ Bureau-Chef",
     "Saint-Jean-Sur-Richelieu", "QC", "J3B 6Z1", "", "", "", "", "CP/150", "fr", "N", "N", "Succ",
     "Bureau-Chef", ""},
    {"PO BOX in Quebec keeps its designator (43, 45)", 0, "PO BOX 150",
     "SAINT-JEAN-SUR-RICHELIEU QC J3B6Z1", 0, "No error", "C", "PO Box 150 Succ Bureau-Chef",
     "Saint-Jean-Sur-Richelieu", "QC", "J3B 6Z1", "", "", "", "", "PO Box/150", "fr", "N", "N",
     "Succ", "Bureau-Chef", ""},
    {"single box of a large-volume receiver, station added", 0, "PO BOX 2000",
     "KINGSTON ON K7L4V4", 0, "No error", "C", "PO Box 2000 Stn Main", "Kingston", "ON", "K7L 4V4",
     "", "", "", "", "PO Box/2000", "en", "Y", "N", "Stn", "Main", ""},
    {"rural box out of range: accepted as entered", 0, "PO BOX 400", "HARROWSMITH ON K0H1V0", 0,
     "No error", "V", "PO BOX 400", "HARROWSMITH", "ON", "K0H 1V0", "", "", "", "", "/", "en", "N",
     "Y", "", "", ""},
    // Rural routes.
    {"rural route", 0, "RR 2", "HARROWSMITH ON K0H1V0", 0, "No error", "V", "RR 2", "Harrowsmith",
     "ON", "K0H 1V0", "", "", "", "", "RR/2", "en", "N", "Y", "", "", ""},
    {"route number not at the rural code: accepted as entered", 0, "RR 5",
     "HARROWSMITH ON K0H1V0", 0, "No error", "V", "RR 5", "HARROWSMITH", "ON", "K0H 1V0", "", "",
     "", "", "/", "en", "N", "Y", "", "", ""},
    {"suburban service, route number corrected (43, 45, 26)", 0, "SS 3", "KINGSTON ON K7L4W1", 0,
     "No error", "C", "SS 1 Stn Main", "Kingston", "ON", "K7L 4W1", "", "", "", "", "SS/1", "en",
     "N", "N", "Stn", "Main", ""},
    {"RR where the code holds SS (24)", 0, "RR 1", "KINGSTON ON K7L4W1", 0, "No error", "C",
     "SS 1 Stn Main", "Kingston", "ON", "K7L 4W1", "", "", "", "", "SS/1", "en", "N", "N", "Stn",
     "Main", ""},
    {"mobile route at its station", 0, "MR 2 STN MAIN", "KINGSTON ON K7L4W2", 0, "No error", "V",
     "MR 2 Stn Main", "Kingston", "ON", "K7L 4W2", "", "", "", "", "MR/2", "en", "N", "N", "Stn",
     "Main", ""},
    {"rural route in rural Quebec", 0, "RR 1", "SAINT-PAUL-DE-L'ILE-AUX-NOIX QC J0J1G0", 0,
     "No error", "V", "RR 1", "Saint-Paul-De-L'Ile-Aux-Noix", "QC", "J0J 1G0", "", "", "", "",
     "RR/1", "fr", "N", "Y", "", "", ""},
    // Streets served by a route.
    {"street served by a route", 0, "100 COLEBROOK RD RR 1", "HARROWSMITH ON K0H1V0", 0,
     "No error", "V", "100 Colebrook Rd RR 1", "Harrowsmith", "ON", "K0H 1V0", "100", "Colebrook",
     "Rd", "", "RR/1", "en", "N", "Y", "", "", ""},
    {"served street, wrong route at a rural code: accepted as entered", 0,
     "100 COLEBROOK RD RR 2", "HARROWSMITH ON K0H1V0", 0, "No error", "V",
     "100 COLEBROOK RD RR 2", "HARROWSMITH", "ON", "K0H 1V0", "", "", "", "", "/", "en", "N", "Y",
     "", "", ""},
    {"served street, even side", 0, "1500 PORTLAND RD RR 2", "SYDENHAM ON K0H2T0", 0, "No error",
     "V", "1500 Portland Rd RR 2", "Sydenham", "ON", "K0H 2T0", "1500", "Portland", "Rd", "",
     "RR/2", "en", "N", "Y", "", "", ""},
    {"served street, route number corrected (26)", 0, "100 UNITY RD SS 2", "KINGSTON ON K7L4W1", 0,
     "No error", "C", "100 Unity Rd SS 1", "Kingston", "ON", "K7L 4W1", "100", "Unity", "Rd", "",
     "SS/1", "en", "N", "N", "", "", ""},
    {"served street at an urban code needs no route", 0, "100 UNITY RD", "KINGSTON ON K7L4W1", 0,
     "No error", "V", "100 Unity Rd", "Kingston", "ON", "K7L 4W1", "100", "Unity", "Rd", "", "/",
     "en", "N", "N", "", "", ""},
    {"French served street", 0, "100 MONTEE GUAY RR 1", "LACOLLE QC J0J1J0", 0, "No error", "V",
     "100 Montee Guay RR 1", "Lacolle", "QC", "J0J 1J0", "100", "Guay", "Montee", "", "RR/1", "fr",
     "N", "Y", "", "", ""},
    // General delivery.
    {"GD at its station (large-volume receiver F)", 0, "GD STN MAIN", "KINGSTON ON K7L4V0", 0,
     "No error", "V", "GD Stn Main", "Kingston", "ON", "K7L 4V0", "", "", "", "", "GD/", "en", "Y",
     "N", "Stn", "Main", ""},
    {"GD at a rural code", 0, "GD", "HARROWSMITH ON K0H1V0", 0, "No error", "V", "GD",
     "Harrowsmith", "ON", "K0H 1V0", "", "", "", "", "GD/", "en", "N", "Y", "", "", ""},
    {"POSTE RESTANTE, station added (92, 43, 45)", 0, "POSTE RESTANTE",
     "SAINT-JEAN-SUR-RICHELIEU QC J2X4J0", 0, "No error", "C", "Poste Restante Succ Iberville",
     "Saint-Jean-Sur-Richelieu", "QC", "J2X 4J0", "", "", "", "", "PR/", "fr", "N", "N", "Succ",
     "Iberville", ""},
    {"POSTE RESTANTE at its station", 0, "POSTE RESTANTE SUCC IBERVILLE",
     "SAINT-JEAN-SUR-RICHELIEU QC J2X4J0", 0, "No error", "V", "Poste Restante Succ Iberville",
     "Saint-Jean-Sur-Richelieu", "QC", "J2X 4J0", "", "", "", "", "PR/", "fr", "N", "N", "Succ",
     "Iberville", ""},
    // Suites in buildings.
    {"APT after the street", 0, "1250 PRINCESS ST APT 105", "KINGSTON ON K7L1S0", 0, "No error",
     "V", "1250 Princess St Apt 105", "Kingston", "ON", "K7L 1S0", "1250", "Princess", "St", "",
     "/", "en", "N", "N", "", "", ""},
    {"# read as APT (16)", 0, "1250 PRINCESS ST # 105", "KINGSTON ON K7L1S0", 0, "No error", "C",
     "1250 Princess St Apt 105", "Kingston", "ON", "K7L 1S0", "1250", "Princess", "St", "", "/",
     "en", "N", "N", "", "", ""},
    {"SUITE before the number moves after the street (90)", 0, "SUITE 210 1250 PRINCESS ST",
     "KINGSTON ON K7L1S0", 0, "No error", "C", "1250 Princess St Suite 210", "Kingston", "ON",
     "K7L 1S0", "1250", "Princess", "St", "", "/", "en", "N", "N", "", "", ""},
    {"hyphenated suite 105-1250", 0, "105-1250 PRINCESS ST", "KINGSTON ON K7L1S0", 0, "No error",
     "V", "105-1250 Princess St", "Kingston", "ON", "K7L 1S0", "1250", "Princess", "St", "", "/",
     "en", "N", "N", "", "", ""},
    {"lettered suite range PH1-PH4", 0, "1250 PRINCESS ST PH 2", "KINGSTON ON K7L1S1", 0,
     "No error", "V", "1250 Princess St PH 2", "Kingston", "ON", "K7L 1S1", "1250", "Princess",
     "St", "", "/", "en", "N", "N", "", "", ""},
    // Buildings by lvr_flag.
    {"building A without suite range: valid (counted questionable)", 0, "500 KING ST E",
     "KINGSTON ON K7L1S3", 0, "No error", "V", "500 King St E", "Kingston", "ON", "K7L 1S3", "500",
     "King", "St", "E", "/", "en", "N", "N", "", "", ""},
    {"building X with its suite", 0, "501 KING ST E APT 5", "KINGSTON ON K7L1S2", 0, "No error",
     "V", "501 King St E Apt 5", "Kingston", "ON", "K7L 1S2", "501", "King", "St", "E", "/", "en",
     "N", "N", "", "", ""},
    {"building X, suite out of its range (18)", 0, "501 KING ST E APT 20", "KINGSTON ON K7L1S2", 1,
     "SUITE NUMBER DIFFERS", "N", "501 KING ST E APT 20", "KINGSTON", "ON", "K7L 1S2", "", "", "",
     "", "/", "", "N", "N", "", "", ""},
    // Civic suffixes and fractions.
    {"suffix inside a suffix range", 0, "801B MONTREAL ST", "KINGSTON ON K7K1H5", 0, "No error",
     "V", "801B Montreal St", "Kingston", "ON", "K7K 1H5", "801", "Montreal", "St", "", "/", "en",
     "N", "N", "", "", ""},
    {"suffix outside the range (8)", 0, "801D MONTREAL ST", "KINGSTON ON K7K1H5", 1,
     "CIVIC SUFFIX DIFFERS", "N", "801D MONTREAL ST", "KINGSTON", "ON", "K7K 1H5", "", "", "",
     "", "/", "", "N", "N", "", "", ""},
    {"fraction 1/2", 0, "802 1/2 MONTREAL ST", "KINGSTON ON K7K1H6", 0, "No error", "V",
     "802 1/2 Montreal St", "Kingston", "ON", "K7K 1H6", "802", "Montreal", "St", "", "/", "en",
     "N", "N", "", "", ""},
    {"suffix at the start of 401-401B", 0, "401A BROCK ST", "KINGSTON ON K7L1R9", 0, "No error",
     "V", "401A Brock St", "Kingston", "ON", "K7L 1R9", "401", "Brock", "St", "", "/", "en", "N",
     "N", "", "", ""},
    // Leftover words: the library's leftover rule is "N", so they stay extra
    // information with error 86 and the address is still corrected.
    {"leftover word after the street (86)", 0, "150 PRINCESS ST REAR", "KINGSTON ON K7L1A3", 0,
     "No error", "C", "150 Princess St", "Kingston", "ON", "K7L 1A3", "150", "Princess", "St", "",
     "/", "en", "N", "N", "", "", "Rear"},
    {"leftover words before the number (86)", 0, "ATTN BOB 150 PRINCESS ST", "KINGSTON ON K7L1A3",
     0, "No error", "C", "150 Princess St", "Kingston", "ON", "K7L 1A3", "150", "Princess", "St",
     "", "/", "en", "N", "N", "", "", "Attn Bob"},
    // An unknown street name replaced by the code's street goes to the extra
    // information; enclosed by address words it is then dropped.
    {"unknown street replaced, its name kept as extra (10, 86)", 0, "150 RUE NOSUCH",
     "SAINT-JEAN-SUR-RICHELIEU QC J3B1C5", 0, "No error", "C", "150 Rue Champlain",
     "Saint-Jean-Sur-Richelieu", "QC", "J3B 1C5", "150", "Champlain", "Rue", "", "/", "fr", "N",
     "N", "", "", "Nosuch"},
    {"unknown street replaced, name between address words dropped (10)", 0, "150 NOSUCH ST",
     "KINGSTON ON K7L1A3", 0, "No error", "C", "150 Princess St", "Kingston", "ON", "K7L 1A3",
     "150", "Princess", "St", "", "/", "en", "N", "N", "", "", ""},
    // Municipality names through the cross-reference.
    {"former municipality name replaced (46)", 0, "11 RUE FRECHETTE",
     "ST JEAN SUR RICHELIEU QC J3B1G4", 0, "No error", "C", "11 Rue Frechette",
     "Saint-Jean-Sur-Richelieu", "QC", "J3B 1G4", "11", "Frechette", "Rue", "", "/", "fr", "N",
     "N", "", "", ""},
    {"accepted short name SAINT-JEAN kept", 0, "11 RUE FRECHETTE", "SAINT-JEAN QC J3B1G4", 0,
     "No error", "V", "11 Rue Frechette", "Saint-Jean", "QC", "J3B 1G4", "11", "Frechette", "Rue",
     "", "/", "fr", "N", "N", "", "", ""},
    // Renamed streets: the old name is given back; only the word order changed.
    {"renamed street, name held back, order changed (84)", 0, "150 PRINCIPALE RUE",
     "SAINT-JEAN-SUR-RICHELIEU QC J2X1E5", 0, "No error", "C", "150 Rue Principale",
     "Saint-Jean-Sur-Richelieu", "QC", "J2X 1E5", "150", "Principale", "Rue", "", "/", "fr", "N",
     "N", "", "", ""},
    {"renamed street written as the input: valid", 0, "750 CENTRE ST", "KINGSTON ON K7K1H7", 0,
     "No error", "V", "750 Centre St", "Kingston", "ON", "K7K 1H7", "750", "Centre", "St", "", "/",
     "en", "N", "N", "", "", ""},
    // Ordinal streets.
    {"ordinal street as written", 0, "150 1RE RUE", "SAINT-JEAN-SUR-RICHELIEU QC J2X1B5", 0,
     "No error", "V", nullptr, "Saint-Jean-Sur-Richelieu", "QC", "J2X 1B5", "150", "1RE", "Rue",
     "", "/", nullptr, "N", "N", "", "", ""},
    {"ordinal street from the bare number (10)", 0, "150 1 RUE",
     "SAINT-JEAN-SUR-RICHELIEU QC J2X1B5", 0, "No error", "C", nullptr, "Saint-Jean-Sur-Richelieu",
     "QC", "J2X 1B5", "150", "1RE", "Rue", "", "/", nullptr, "N", "N", "", "", ""},
    // French types and directions.
    {"French direction O", 0, "150 RUE SHERBROOKE O", "MONTREAL QC H3A1A3", 0, "No error", "V",
     "150 Rue Sherbrooke O", "Montreal", "QC", "H3A 1A3", "150", "Sherbrooke", "Rue", "O", "/",
     "fr", "N", "N", "", "", ""},
    {"French direction written out (92)", 0, "150 RUE SHERBROOKE OUEST", "MONTREAL QC H3A1A3", 0,
     "No error", "C", "150 Rue Sherbrooke O", "Montreal", "QC", "H3A 1A3", "150", "Sherbrooke",
     "Rue", "O", "/", "fr", "N", "N", "", "", ""},
    {"English type keeps the English direction of a French street", 0, "150 SHERBROOKE ST W",
     "MONTREAL QC H3A1A3", 0, "No error", "V", "150 Sherbrooke St W", "Montreal", "QC", "H3A 1A3",
     "150", "Sherbrooke", "St", "W", "/", "en", "N", "N", "", "", ""},
    // General failure.
    {"no address words (1 after 10, 12, 93, 6)", 0, "XYZZY", "KINGSTON ON K7L1A3", 1,
     "CIVIC NUMBER DIFFERS", "N", "XYZZY", "KINGSTON", "ON", "K7L 1A3", "", "", "", "", "/", "",
     "N", "N", "", "", ""},
    {"empty lines at an urban code (1)", 0, "", "KINGSTON ON K7L1A3", 1, nullptr, "N", "",
     "KINGSTON", "ON", "K7L 1A3", "", "", "", "", "/", "", "N", "N", "", "", ""},
    {"empty lines at a rural code: accepted as entered", 0, "", "HARROWSMITH ON K0H1V0", 0,
     "No error", "V", "", "HARROWSMITH", "ON", "K0H 1V0", "", "", "", "", "/", nullptr, "N", "Y",
     "", "", ""},
};

// Compares contents, not pointers, and treats only null as "not checked"; an empty string must
// match an empty field. The expectation is nonfatal, so one wrong field does not hide the others
// of the row, and name tells them apart in the output.
void expect_field(const char* want, const char* got, const char* name) {
    if (want) {
        EXPECT_STREQ(got, want) << name;
    }
}

// Each row is one check followed by a look at the error and the two output blocks. The output is
// examined for refused addresses as well, because the caller gets the input back in the same
// fields.
TEST_F(MatchSample2, AddressTable) {
    for (const Case& k : kCases) {
        // Lives until the end of the loop body, so failures inside expect_field name the row too.
        SCOPED_TRACE(k.what);
        kovo_ruvo_addr addr;
        kovo_ruvo_detail_ext x;
        // The blocks are filled again for each row, so nothing can carry over from the row before.
        // A field the library leaves alone starts with 'Z' and fails even where the row expects an
        // empty string.
        std::memset(&addr, 'Z', sizeof addr);
        std::memset(&x, 'Z', sizeof x);
        // A value no row expects: if geterr did not store a code, the comparison below would fail
        // instead of passing on a leftover 0.
        int code = -9;
        // Nonfatal, so that a wrong result is reported together with the fields that explain it.
        EXPECT_EQ(kovo_ruvo_match3(k.flags, k.line1, "", k.last_line, &addr, &x), k.code);
        // Has to follow the check directly, before the next row's call, since it reports on the
        // check just made.
        std::string msg = geterr(&code);
        // The guard is needed because comparing a std::string with a null pointer is undefined.
        if (k.message) {
            EXPECT_EQ(msg, k.message);
        }
        // The library reports the code in two ways, as the return value and through geterr; both
        // are held to the same number, for example 7 for "BOX NUMBER DIFFERS".
        EXPECT_EQ(code, k.code);
        expect_field(k.status, x.status, "status");
        expect_field(k.out_line1, addr.address_line_1, "line 1");
        EXPECT_STREQ(addr.address_line_2, "");
        expect_field(k.municipality, addr.municipality, "municipality");
        expect_field(k.province, addr.province, "province");
        expect_field(k.postal_code, addr.postal_code, "postal code");
        expect_field(k.civic, x.detail.civic_number, "civic number");
        expect_field(k.street_name, x.detail.street_name, "street name");
        expect_field(k.street_type, x.detail.street_type, "street type");
        expect_field(k.direction, x.detail.street_direction, "direction");
        if (k.delivery) {
            // The first operand is made a std::string because character arrays cannot be joined
            // with + on their own.
            std::string d = std::string(x.detail.delivery_designator) + "/" +
                            x.detail.delivery_number;
            EXPECT_EQ(d, k.delivery);
        }
        expect_field(k.language, x.language, "language");
        expect_field(k.lvr, x.lvr, "lvr");
        expect_field(k.rural, x.rural, "rural");
        expect_field(k.installation_type, x.detail.installation_type, "installation type");
        expect_field(k.qualifier, x.detail.installation_qualifier, "installation qualifier");
        expect_field(k.extra, x.extra_information, "extra information");
    }
}

// Accent keys become letters only in text from the postal records; what the
// caller typed comes back with the bytes typed, also in an accepted result.
TEST_F(MatchSample2, CallersOwnTextKeepsItsBytes) {
    // Hides the outer Case inside this test. It has no code column, since each row must return 0,
    // and it adds the unit number, which the table above does not check.
    struct Case {
        const char* what;
        int flags;
        const char* line1;
        const char* last_line;
        // Compared directly, as are municipality, extra and unit_number, so these four need a real
        // string in each row; a null would fail instead of being skipped.
        const char* status;
        // The one expectation that may be null, as in the suite row, where only the unit number
        // matters.
        const char* out_line1;
        const char* municipality;
        const char* extra;
        const char* unit_number;
    };
    // The '!' and '#' are the typed bytes that must survive. With accents requested, the record's
    // street becomes "Fr\xe9" "chette" while "BOB!" beside it keeps its '!'. The literal is split
    // after \xe9 because the following 'c' is a hexadecimal digit and would be read as part of the
    // escape.
    const Case cases[] = {
        {"extra information", 0, "151 PRINCESS ST ATTN BOB!", "KINGSTON ON K7L1A2", "C",
         "151 Princess St", "Kingston", "Attn Bob!", ""},
        {"extra information beside an accented street", KOVO_RUVO_MATCH_ACCENTS,
         "11 RUE FRECHETTE ATTN BOB!", "SAINT-JEAN-SUR-RICHELIEU QC J3B1G4", "C",
         "11 Rue Fr\xe9" "chette", "Saint-Jean-Sur-Richelieu", "Attn Bob!", ""},
        {"returned line", 0, "1500 NOSUCH# RD RR 1", "SYDENHAM ON K0H2T0", "V",
         "1500 NOSUCH# RD RR 1", "SYDENHAM", "", ""},
        {"returned line, small letters as typed", 0, "1500 nosuch# rd rr 1",
         "sydenham on k0h2t0", "V", "1500 nosuch# rd rr 1", "sydenham", "", ""},
        {"returned route line", KOVO_RUVO_MATCH_ACCENTS, "RR#1", "SYDENHAM ON K0H2T0", "V",
         "RR#1", "SYDENHAM", "", ""},
        {"returned municipality", 0, "1500 NOSUCH RD RR 1", "SYDENHAM! ON K0H2T0", "V",
         "1500 NOSUCH RD RR 1", "SYDENHAM!", "", ""},
        {"suite number", 0, "1250 PRINCESS ST APT 105!", "KINGSTON ON K7L1S0", "C", nullptr,
         "Kingston", "", "105!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        kovo_ruvo_addr addr;
        kovo_ruvo_detail_ext x;
        // 0 is right for both kinds of row: those corrected from a record and those whose input is
        // returned as accepted. The status compared next separates them.
        EXPECT_EQ(kovo_ruvo_match3(k.flags, k.line1, "", k.last_line, &addr, &x), 0);
        EXPECT_STREQ(x.status, k.status);
        expect_field(k.out_line1, addr.address_line_1, "line 1");
        EXPECT_STREQ(addr.municipality, k.municipality);
        EXPECT_STREQ(x.extra_information, k.extra);
        // In the suite row the number must come back as "105!", with the mark the caller typed;
        // the other rows require an empty field.
        EXPECT_STREQ(x.detail.unit_number, k.unit_number);
    }
}

// The civic suffix and the fraction reach the caller as written.
TEST_F(MatchSample2, SuffixAndFractionTexts) {
    // One pair of blocks serves both checks, so the expectations on the first address must stand
    // before the second call overwrites them.
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext x;
    // Fatal, unlike in the tables: without a successful check the texts read below would say
    // nothing about suffixes.
    ASSERT_EQ(kovo_ruvo_match3(0, "802 1/2 MONTREAL ST", "", "KINGSTON ON K7K1H6", &addr, &x), 0);
    // The fraction travels in the suffix field, so the number field keeps digits only.
    EXPECT_STREQ(x.detail.civic_suffix, "1/2");
    // civic_text joins number and suffix as they are written in an address: a fraction is set off
    // by a space, while the letter below follows directly, as "801B".
    EXPECT_STREQ(x.civic_text, "802 1/2");
    ASSERT_EQ(kovo_ruvo_match3(0, "801B MONTREAL ST", "", "KINGSTON ON K7K1H5", &addr, &x), 0);
    EXPECT_STREQ(x.detail.civic_suffix, "B");
    EXPECT_STREQ(x.civic_text, "801B");
}

// Suites reach the caller in the unit fields; the hyphen form carries no designator.
TEST_F(MatchSample2, SuiteFields) {
    // Shared by the two calls below, and the order matters: the first leaves "Suite" in the
    // designator, so the second also shows that an old value is cleared.
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext x;
    // Two numbers stand side by side here. The one after SUITE must become the unit, 210, and the
    // next the civic number, although the address is written back with the suite behind the
    // street.
    ASSERT_EQ(kovo_ruvo_match3(0, "SUITE 210 1250 PRINCESS ST", "", "KINGSTON ON K7L1S0", &addr, &x),
              0);
    EXPECT_STREQ(x.detail.unit_designator, "Suite");
    EXPECT_STREQ(x.detail.unit_number, "210");
    // In the hyphen form the number before the hyphen is the suite, so "105-1250" means unit 105
    // at civic number 1250.
    ASSERT_EQ(kovo_ruvo_match3(0, "105-1250 PRINCESS ST", "", "KINGSTON ON K7L1S0", &addr, &x), 0);
    // Empty because no word for the suite was typed; the library does not supply one such as
    // "Apt".
    EXPECT_STREQ(x.detail.unit_designator, "");
    EXPECT_STREQ(x.detail.unit_number, "105");
}

}  // namespace
