// The source record layout end to end: what each generator writes, built into
// a store and read back through the engine, field by field; and the postal
// parameter file's lengths and key segments against the layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/record_layout.h"
#include "qarn/vqinit.h"
#include "store/param.h"
#include "store/postal_param.h"
#include "store_fixture.h"

namespace {

namespace L = qarn::layout;
using fixture::TempDir;
using fixture::write_file;
using qarn::IGET;

// Gives the text the full width of a fixed field, as the records store it. A text longer than the
// width is cut rather than rejected, so the expected values must fit their fields.
std::string pad(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

// An engine started on a data directory built from the source folder src.
struct Started {
    // Declared before the engine and so destroyed after it: the directory object outlives
    // everything that reads from it.
    TempDir store;
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    std::string error;
    // A constructor cannot return a result, so failure is left in error, and a test must check
    // that it is empty before it reads any record. When the build fails, the engine is never
    // started.
    explicit Started(const std::string& src) {
        error = fixture::build(src, store.path);
        if (!error.empty()) return;
        qarn::StartMessage msg{};
        qarn::VQENV(*e, 0, store.path + "/");
        // Any return other than 1 is a failed start, and the engine's own message becomes the
        // error.
        if (qarn::VQINIT(*e, msg, 0) != 1) error = std::string(msg.view());
    }
    // Runs before the members are destroyed, so the store is closed while its directory object
    // still exists. It also runs when the constructor returned early, so VQCLEAN is then called on
    // an engine that was not started.
    ~Started() { qarn::VQCLEAN(*e); }
};

// One view field and the value it must hold.
struct Want {
    const char* name;
    // Points into the engine's record rather than holding a copy. A list of these must be checked
    // before the next IGET puts another record there, which is why expect_all is called right
    // after each read.
    std::string_view got;
    std::string want;
};
// The macro turns the expression itself into the name, so a failure prints something like
// k.VQPOST1.street_type.
#define TXT(f, w) Want{#f, (f).view(), w}
// For fields of a single character. It takes the address of its argument, so that has to be a real
// field and not a computed value.
#define FLG(c, w) Want{#c, std::string_view(&(c), 1), std::string(1, w)}

// The source line in a failure is the one in this loop, whichever list was passed, so the field
// name in the message is what identifies the mismatch.
void expect_all(std::initializer_list<Want> fields) {
    for (const Want& f : fields) EXPECT_EQ(f.got, f.want) << f.name;
}

// Readable tables with one record of each kind and record type, every field
// given a value of its own.
constexpr std::string_view kPostalTxt =
    "# type | prov | major | muni | code | name | type | dir/qualifier | number code | begin | end |\n"
    "#   low | high | service | route | name accent | muni accent | lvr | delivery info | unique\n"
    "1 | ON | KINGSTON | FRONTENAC | K7L1A1 | PRINCESS | ST | E | 2 | 100A | 198:2 | 1 | 20 |  |  | Y | M | A | Y | N\n"
    "2 | ON | SYDENHAM | = | K0H2T0 | ROAD 38 | RD | N | 3 | 7:1 | 999B | 10 | 250 | SS | 2 | Y | A | N | N | Y\n"
    "3 | QC | MONTREAL | SAINT-LAURENT | H4L1A1 | SAINT-LAURENT | SUCC | BUREAU-CHEF |  |  |  | 1 | 500 |  |  | Y | B | D | N | Y\n"
    "4 | ON | HARROWSMITH | = | K0H1V0 | HARROWSMITH | PO | MAIN |  |  |  |  |  | RR | 12 |  |  | N | Y |\n"
    "5 | QC | LACOLLE | = | J0J1J0 | LACOLLE | BDP | LACOLLE |  |  |  |  |  |  |  | Y | M | F |  | Y\n";
// The columns are province, municipality, the old name, type and direction, the new name, type and
// direction, and the new municipality. Old and new differ in each of them, so a swapped pair would
// show up.
constexpr std::string_view kStreetXrefTxt =
    "ON | KINGSTON | HIGHWAY 2 | HWY | W | PRINCESS | ST | E | CATARAQUI\n";
// The last column is the province of the official name. It is ON here where the first is QC, so
// that reading one in place of the other would fail.
constexpr std::string_view kMuniXrefTxt = "QC | ST-LAURENT | SAINT-LAURENT | 1 | H4L | ON\n";
// The literal is split after the escape because A is a hexadecimal digit: written in one piece,
// the compiler would read \xc9A as a single escape.
constexpr std::string_view kAccentTxt = "MONTR\xc9" "AL\n";  // ISO 8859-1 E acute
// The first column picks the table a row belongs to, and the ERRMSG row carries its message number
// in the second. Two STREET rows are enough to check that rows of one table keep their order.
constexpr std::string_view kReferenceTxt =
    "MODE | box | E | PO Box | CP\n"
    "DIRECT | NORTH | E | N | N\n"
    "ERRMSG | 10 | STREET NAME CORRECTED\n"
    "INSTAL | STN | B | STN | SUCC\n"
    "PROV | Ontario | B | ON\n"
    "STREET | STREET | E | ST | RUE\n"
    "STREET | AVENUE | B | AVE | AV\n"
    "SUITE | APT | F | APT | APP\n";

// Runs an empty program, so a zero exit status shows that python3 can be found and started.
bool have_python() { return std::system("python3 -c '' >/dev/null 2>&1") == 0; }

// Follows each line of the small tables through the generator, the store build and the engine. All
// the fields of a record type are compared, so a shift in any offset or width shows up in the
// fields around it.
TEST(RecordLayout, SampleGeneratorRecordsReadBackFieldByField) {
    if (!have_python()) GTEST_SKIP() << "python3 not found";
    TempDir tables, src;
    write_file(tables / "postal.txt", kPostalTxt);
    write_file(tables / "street_xref.txt", kStreetXrefTxt);
    write_file(tables / "muni_xref.txt", kMuniXrefTxt);
    write_file(tables / "accent.txt", kAccentTxt);
    write_file(tables / "reference.txt", kReferenceTxt);
    // The paths are in single quotes so that the shell takes them as they are, spaces included.
    // Only standard output is discarded, so the generator's error messages stay visible.
    const std::string cmd = "python3 '" RUVO_SOURCE_DIR "/data/gen_sample.py' --tables '" + tables.path +
                            "' --out '" + src.path + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Started s(src.path);
    ASSERT_EQ(s.error, "");
    qarn::Engine& e = *s.e;
    // Bound once and used after each read: IGET leaves the record in these views, so the same
    // names show a different record after the next call.
    const qarn::KeyedReads& k = e.isam;

    // The postal codes in kPostalTxt all differ, so each key can match only its own line. The
    // reads are fatal checks because after a failed one the views would not hold the expected
    // record.
    ASSERT_EQ(IGET(e, "K7L1A1", 0, qarn::KIND_POSTAL, 1, -1, 1), 0);
    // VQPOST0 shows the fields shared by the record types and VQPOST1 those of type 1. The number
    // 100A is split into 000100 and suffix A, and 198:2 into 000198 and suffix 2, where the colon
    // separates a suffix that is itself a digit. Suites 1 and 20 are filled with zeros to six
    // places.
    expect_all({FLG(k.VQPOST0.record_type, '1'), FLG(k.VQPOST0.address_type, '1'),
                TXT(k.VQPOST0.province_code, "ON"), TXT(k.VQPOST0.major_community, pad("KINGSTON", 30)),
                TXT(k.VQPOST0.municipality, pad("FRONTENAC", 30)), TXT(k.VQPOST0.postal_code, "K7L1A1"),
                TXT(k.VQPOST0.reserved, "     "), FLG(k.VQPOST0.municipality_accent, 'M'),
                FLG(k.VQPOST0.lvr_flag, 'A'), FLG(k.VQPOST0.delivery_info_flag, 'Y'),
                FLG(k.VQPOST0.unique_flag, 'N'),
                TXT(k.VQPOST1.street_name, pad("PRINCESS", 30)), TXT(k.VQPOST1.street_type, "ST    "),
                TXT(k.VQPOST1.street_direction, "E "), FLG(k.VQPOST1.number_code, '2'),
                TXT(k.VQPOST1.begin_number, "000100"), FLG(k.VQPOST1.begin_suffix, 'A'),
                TXT(k.VQPOST1.end_number, "000198"), FLG(k.VQPOST1.end_suffix, '2'),
                TXT(k.VQPOST1.begin_suite, "000001"), TXT(k.VQPOST1.end_suite, "000020"),
                FLG(k.VQPOST1.name_accent, 'Y'), TXT(k.VQPOST1.not_read, pad("", 12))});

    ASSERT_EQ(IGET(e, "K0H2T0", 0, qarn::KIND_POSTAL, 1, -1, 1), 0);
    // The = in the municipality column repeats the major community, so both hold SYDENHAM. For
    // this type the low and high columns are box numbers of five digits, 00010 and 00250, not
    // suites of six, and route 2 is stored as 0002.
    expect_all({FLG(k.VQPOST0.record_type, '2'), FLG(k.VQPOST0.address_type, '1'),
                TXT(k.VQPOST0.municipality, pad("SYDENHAM", 30)), FLG(k.VQPOST0.municipality_accent, 'A'),
                FLG(k.VQPOST0.lvr_flag, 'N'), FLG(k.VQPOST0.delivery_info_flag, 'N'),
                FLG(k.VQPOST0.unique_flag, 'Y'),
                TXT(k.VQPOST2.street_name, pad("ROAD 38", 30)), TXT(k.VQPOST2.street_type, "RD    "),
                TXT(k.VQPOST2.street_direction, "N "), FLG(k.VQPOST2.number_code, '3'),
                TXT(k.VQPOST2.begin_number, "000007"), FLG(k.VQPOST2.begin_suffix, '1'),
                TXT(k.VQPOST2.end_number, "000999"), FLG(k.VQPOST2.end_suffix, 'B'),
                TXT(k.VQPOST2.begin_box, "00010"), TXT(k.VQPOST2.end_box, "00250"),
                FLG(k.VQPOST2.name_accent, 'Y'), TXT(k.VQPOST2.service_type, "SS"),
                TXT(k.VQPOST2.route_number, "0002"), TXT(k.VQPOST2.municipality, pad("SYDENHAM", 30))});

    ASSERT_EQ(IGET(e, "H4L1A1", 0, qarn::KIND_POSTAL, 1, -1, 1), 0);
    // The name, type and direction columns of the text now supply the installation's area, type
    // and qualifier. The three flags near the end are read through VQPOST3, which checks that its
    // positions agree with those the text was written to.
    expect_all({FLG(k.VQPOST0.record_type, '3'), FLG(k.VQPOST0.address_type, '2'),
                TXT(k.VQPOST0.province_code, "QC"), TXT(k.VQPOST0.major_community, pad("MONTREAL", 30)),
                TXT(k.VQPOST0.municipality, pad("SAINT-LAURENT", 30)),
                TXT(k.VQPOST3.installation_area, pad("SAINT-LAURENT", 30)),
                TXT(k.VQPOST3.installation_type, "SUCC "),
                TXT(k.VQPOST3.installation_qualifier, pad("BUREAU-CHEF", 15)),
                TXT(k.VQPOST3.begin_box, "00001"), TXT(k.VQPOST3.end_box, "00500"),
                FLG(k.VQPOST3.name_accent, 'Y'), TXT(k.VQPOST3.aux_code, "    "),
                TXT(k.VQPOST3.aux_text, pad("", 15)), FLG(k.VQPOST3.lvr_flag, 'D'),
                FLG(k.VQPOST3.delivery_info_flag, 'N'), FLG(k.VQPOST3.unique_flag, 'Y'),
                FLG(k.VQPOST0.municipality_accent, 'B')});

    ASSERT_EQ(IGET(e, "K0H1V0", 0, qarn::KIND_POSTAL, 1, -1, 1), 0);
    // Columns left empty in the text, such as the name accent and the unique flag, have to arrive
    // as blanks. Route 12 is filled to 0012.
    expect_all({FLG(k.VQPOST0.record_type, '4'), FLG(k.VQPOST0.address_type, '2'),
                TXT(k.VQPOST4.installation_area, pad("HARROWSMITH", 30)),
                TXT(k.VQPOST4.installation_type, "PO   "),
                TXT(k.VQPOST4.installation_qualifier, pad("MAIN", 15)), TXT(k.VQPOST4.service_type, "RR"),
                TXT(k.VQPOST4.route_number, "0012"), FLG(k.VQPOST4.name_accent, ' '),
                FLG(k.VQPOST4.lvr_flag, 'N'), FLG(k.VQPOST4.delivery_info_flag, 'Y'),
                FLG(k.VQPOST4.unique_flag, ' '), TXT(k.VQPOST4.municipality, pad("HARROWSMITH", 30))});

    ASSERT_EQ(IGET(e, "J0J1J0", 0, qarn::KIND_POSTAL, 1, -1, 1), 0);
    // The delivery-information column is empty while the flags on both sides of it are set, so a
    // flag that slipped by one place would be noticed.
    expect_all({FLG(k.VQPOST0.record_type, '5'), TXT(k.VQPOST5.installation_area, pad("LACOLLE", 30)),
                TXT(k.VQPOST5.installation_type, "BDP  "),
                TXT(k.VQPOST5.installation_qualifier, pad("LACOLLE", 15)), FLG(k.VQPOST5.name_accent, 'Y'),
                FLG(k.VQPOST5.lvr_flag, 'F'), FLG(k.VQPOST5.delivery_info_flag, ' '),
                FLG(k.VQPOST5.unique_flag, 'Y'), FLG(k.VQPOST0.municipality_accent, 'M')});

    // The key is the letter S, the province ON and the start of the municipality, run together. It
    // stops well short of the full key, which goes on to the old street direction, so a leading
    // part is enough to find the record.
    ASSERT_EQ(IGET(e, "SONKINGSTON", 0, qarn::KIND_STREET_XREF, 3, -1, 3), 0);
    expect_all({FLG(k.VQXREF_S.xref_letter, 'S'), TXT(k.VQXREF_S.province_code, "ON"),
                TXT(k.VQXREF_S.municipality, pad("KINGSTON", 30)),
                TXT(k.VQXREF_S.old_street_name, pad("HIGHWAY 2", 30)), TXT(k.VQXREF_S.old_street_type, "HWY   "),
                TXT(k.VQXREF_S.old_street_direction, "W "), TXT(k.VQXREF_S.new_street_name, pad("PRINCESS", 30)),
                TXT(k.VQXREF_S.new_street_type, "ST    "), TXT(k.VQXREF_S.new_street_direction, "E "),
                TXT(k.VQXREF_S.new_municipality, pad("CATARAQUI", 30))});

    // Built the same way from the letter M, the province QC and the alternate name. The record is
    // found by the alternate name, and the official one is read from it.
    ASSERT_EQ(IGET(e, "MQCST-LAURENT", 0, qarn::KIND_MUNI_XREF, 10, -1, 10), 0);
    expect_all({FLG(k.VQXREF_M.xref_letter, 'M'), TXT(k.VQXREF_M.province_code, "QC"),
                TXT(k.VQXREF_M.alternate_name, pad("ST-LAURENT", 30)),
                TXT(k.VQXREF_M.official_name, pad("SAINT-LAURENT", 30)), FLG(k.VQXREF_M.name_kind, '1'),
                TXT(k.VQXREF_M.fsa, "H4L"), TXT(k.VQXREF_M.official_province, "ON")});

    ASSERT_EQ(IGET(e, "MONTREAL", 0, qarn::KIND_ACCENT, 12, -1, 11), 0);
    // The one accented line of text produces both names: the plain one has E, and the other has *
    // in place of the accented letter.
    expect_all({TXT(k.VQACNT.plain_name, pad("MONTREAL", 60)), TXT(k.VQACNT.accented_name, pad("MONTR*AL", 60))});

    // Reference-table rows, loaded at start-up.
    const qarn::Tables& t = e.tables;
    // The delivery text is written as "box" and expected as BOX, while the province text keeps its
    // mixed case. Direction and street texts are 20 characters wide, the others 35. Messages are
    // indexed by their own number, so message 10 is at index 10 and not in the first place.
    expect_all({TXT(t.VQDELIVERY.text[0], pad("BOX", 35)), FLG(t.VQDELIVERY.code[0], 'E'),
                TXT(t.VQDELIVERY.field_a[0], "PO Box"), TXT(t.VQDELIVERY.field_b[0], "CP    "),
                TXT(t.VQDIRECT.text[0], pad("NORTH", 20)), TXT(t.VQDIRECT.field_a[0], "N     "),
                TXT(t.VQINSTALL.text[0], pad("STN", 35)), FLG(t.VQINSTALL.code[0], 'B'),
                TXT(t.VQINSTALL.field_b[0], "SUCC  "), TXT(t.VQPROVINCE.text[0], pad("Ontario", 35)),
                TXT(t.VQPROVINCE.field_a[0], "ON    "), TXT(t.VQSTREET.text[1], pad("AVENUE", 20)),
                FLG(t.VQSTREET.code[1], 'B'), TXT(t.VQSTREET.field_a[1], "AVE   "),
                TXT(t.VQSTREET.field_b[1], "AV    "), TXT(t.VQSUITE.text[0], pad("APT", 35)),
                FLG(t.VQSUITE.code[0], 'F'), TXT(t.PARAM_MSG[10], pad("010 STREET NAME CORRECTED", 70))});
    // Only the two STREET rows may be counted. A higher number would mean that rows of another
    // table had ended up here.
    EXPECT_EQ(t.VQSTREET.count, 2);
}

// Every synthetic record, read through the engine, holds what the generator
// means to write in each field.
TEST(RecordLayout, SyntheticGeneratorRecordsReadBackFieldByField) {
    // The generator is a separately built program, so the test is skipped where it is not there to
    // run.
    const std::string gendata = RUVO_BINARY_DIR "/ruvo-gendata";
    if (::access(gendata.c_str(), X_OK) != 0) GTEST_SKIP() << "ruvo-gendata not built";
    TempDir src;
    // The fixed seed is there to make a failure repeatable, and 4000 records are enough for every
    // type to be expected at least once. The count is checked again after the loop.
    const std::string cmd = gendata + " --records 4000 --seed 11 --tables '" RUVO_SOURCE_DIR
                                      "/data/postal/vqtabl.seq' '" + src.path + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Started s(src.path);
    ASSERT_EQ(s.error, "");
    qarn::Engine& e = *s.e;
    const qarn::KeyedReads& k = e.isam;
    // For an all-blank field find_last_not_of returns npos, and adding 1 wraps it to 0, so the
    // result is an empty view rather than an error.
    auto trim = [](std::string_view v) { return v.substr(0, v.find_last_not_of(' ') + 1); };
    // atol stops at the first character that is not a digit and gives 0 for blanks, so damaged
    // text can still look like a number. Fields where that matters are checked with digits as
    // well.
    auto number = [](std::string_view v) { return std::atol(std::string(v).c_str()); };
    auto digits = [](std::string_view v) { return v.find_first_not_of("0123456789") == std::string_view::npos; };
    // Looked up with trimmed values, because the record fields are padded with blanks and would
    // not match these names otherwise.
    const std::set<std::string_view> installations = {"STN", "RPO", "PO", "LCD", "SUCC", "CSP", "BDP", "PDF"};
    const std::set<std::string_view> street_types = {"ST", "RD", "AVE", "DR", "CRES", "BLVD", "CRT", "PL",
                                                     "LANE", "WAY", "RUE", "BOUL", "CH", "AV", "RANG",
                                                     "MONTEE", "PLACE", "CROIS"};
    // Indexed by the record type itself, so element 0 stays unused.
    int by_type[6] = {};
    // An empty key matches every record. The first call passes 0 and position -1 to start, and the
    // following ones pass 1 and the position just returned, until a negative result ends the walk.
    std::int64_t pos = IGET(e, "", 0, qarn::KIND_POSTAL, 1, -1, 1);
    for (; pos >= 0; pos = IGET(e, "", 1, qarn::KIND_POSTAL, 1, pos, 1)) {
        const qarn::Post0& p = k.VQPOST0;
        const char type = p.record_type;
        // Fatal, because the type is used as an array index on the next line. A value outside 1 to
        // 5 would count outside by_type.
        ASSERT_TRUE(type >= '1' && type <= '5') << k.VQWHOLE_BUFFER.view();
        ++by_type[type - '0'];
        SCOPED_TRACE(std::string(k.VQWHOLE_BUFFER.view()));
        // Types 2 and 4 are the ones with a rural route, and their postal codes must have 0 as the
        // second character, as in K0H2T0.
        const bool rural = type == '2' || type == '4';
        // Compares digit characters, which are in numeric order: types 1 and 2 give address type
        // 1, and types 3 to 5 give 2.
        EXPECT_EQ(p.address_type, type <= '2' ? '1' : '2');
        EXPECT_EQ(p.major_community.view(), p.municipality.view());
        EXPECT_EQ(p.postal_code.view().size(), 6u);
        if (rural) {
            EXPECT_EQ(p.postal_code.view()[1], '0');
        }
        EXPECT_EQ(p.reserved.view(), "     ");
        EXPECT_TRUE(p.municipality_accent == ' ' || p.municipality_accent == 'B');
        EXPECT_EQ(p.delivery_info_flag, ' ');
        EXPECT_EQ(p.unique_flag, ' ');
        if (type == '1') {
            const qarn::Post1& c = k.VQPOST1;
            EXPECT_TRUE(street_types.count(trim(c.street_type.view())));
            EXPECT_TRUE(c.number_code == '1' || c.number_code == '2');
            const long lo = number(c.begin_number.view()), hi = number(c.end_number.view());
            // Number code 1 stands for the odd side and 2 for the even side, so the first number
            // must have the matching remainder.
            EXPECT_EQ(lo % 2, c.number_code == '1' ? 1 : 0);
            // A building has one civic number, so both ends of the range are the same and the
            // suites carry the range instead, from 1 up to between 10 and 309.
            if (p.lvr_flag == 'A' || p.lvr_flag == 'X') {  // one building with suites
                EXPECT_EQ(hi, lo);
                EXPECT_EQ(c.begin_suite.view(), "000001");
                const long suites = number(c.end_suite.view());
                EXPECT_TRUE(digits(c.end_suite.view()) && suites >= 10 && suites < 310);
            } else {
                EXPECT_EQ(p.lvr_flag, 'N');
                // Both ends lie on the same side of the street: 101 to 199 is a span of 98 and 102
                // to 198 one of 96.
                EXPECT_EQ(hi - lo, c.number_code == '1' ? 98 : 96);
                EXPECT_EQ(c.begin_suite.view(), "      ");
                EXPECT_EQ(c.end_suite.view(), "      ");
            }
            EXPECT_EQ(c.begin_suffix, ' ');
            EXPECT_EQ(c.end_suffix, ' ');
            EXPECT_TRUE(c.name_accent == ' ' || c.name_accent == 'Y');
        } else if (type == '2') {
            const qarn::Post2& r = k.VQPOST2;
            EXPECT_TRUE(street_types.count(trim(r.street_type.view())));
            // A route record covers all numbers from 1 to 999999 under code 3, so there is no odd
            // or even start to check as there is for type 1.
            EXPECT_EQ(r.number_code, '3');
            EXPECT_EQ(r.begin_number.view(), "000001");
            EXPECT_EQ(r.end_number.view(), "999999");
            EXPECT_EQ(r.service_type.view(), "RR");
            const long route = number(r.route_number.view());
            // The digits test is needed besides the range, since atol would also accept a route
            // such as "2  " with blanks behind it.
            EXPECT_TRUE(digits(r.route_number.view()) && route >= 1 && route <= 4);
            EXPECT_EQ(r.begin_box.view(), "     ");
            EXPECT_TRUE(r.name_accent == ' ' || r.name_accent == 'Y');
            EXPECT_EQ(p.lvr_flag, 'N');
        } else {
            // Types 3 to 5 are all read through this view for the installation fields checked
            // here. Type 4 then switches to VQPOST4 for its service and route.
            const qarn::Post3& st = k.VQPOST3;
            EXPECT_EQ(st.installation_area.view(), p.municipality.view());
            EXPECT_TRUE(installations.count(trim(st.installation_type.view())));
            EXPECT_EQ(st.name_accent, ' ');
            EXPECT_EQ(st.aux_code.view(), "    ");
            if (type == '3') {
                const std::string_view q = trim(st.installation_qualifier.view());
                EXPECT_TRUE(q == "MAIN" || q == "BUREAU-CHEF");
                const long lo = number(st.begin_box.view()), hi = number(st.end_box.view());
                // Box ranges come in blocks of 500 that start just after a multiple of 500, such
                // as 1 to 500 or 501 to 1000.
                EXPECT_EQ(lo % 500, 1);
                EXPECT_EQ(hi - lo, 499);
                EXPECT_EQ(p.lvr_flag, 'N');
            } else if (type == '4') {
                const qarn::Post4& rr = k.VQPOST4;
                const std::string_view it = trim(rr.installation_type.view());
                EXPECT_TRUE(it == "PO" || it == "BDP");
                EXPECT_EQ(rr.service_type.view(), "RR");
                EXPECT_TRUE(digits(rr.route_number.view()) && number(rr.route_number.view()) >= 1);
                EXPECT_EQ(p.lvr_flag, 'N');
            } else {
                EXPECT_EQ(p.lvr_flag, 'F');
            }
        }
    }
    // The total has to equal the number requested on the command line, so a walk that stops early,
    // skips a record or returns one twice is noticed even if each record read was correct.
    EXPECT_EQ(by_type[1] + by_type[2] + by_type[3] + by_type[4] + by_type[5], 4000);
    // Without this, the checks for a type could pass simply because no record of that type was
    // generated.
    for (int t = 1; t <= 5; ++t) EXPECT_GT(by_type[t], 0) << "record type " << t;

    int xrefs = 0;
    // The key M alone selects all the municipality cross-references. The counter goes up in the
    // loop's step, after the body, so it equals the number of records checked.
    for (pos = IGET(e, "M", 0, qarn::KIND_MUNI_XREF, 10, -1, 10); pos >= 0;
         pos = IGET(e, "M", 1, qarn::KIND_MUNI_XREF, 10, pos, 10), ++xrefs) {
        const qarn::XrefM& m = k.VQXREF_M;
        // The official name is copied into a string because it is joined to a prefix below. The
        // alternate name can stay a view, since no read happens before it is used.
        const std::string official(trim(m.official_name.view()));
        const std::string_view alt = trim(m.alternate_name.view());
        // The prefix and the kind must agree: ST- goes with kind 1 and OLD with kind 2. Checking
        // them together rejects a record with the right name but the other kind.
        EXPECT_TRUE((alt == "ST-" + official && m.name_kind == '1') || (alt == "OLD " + official && m.name_kind == '2'))
            << alt;
        EXPECT_EQ(m.official_province.view(), m.province_code.view());
        EXPECT_EQ(m.fsa.view(), "   ");
    }
    // An empty walk would pass every check in the loop without testing anything, so at least one
    // record is required. The two walks below end the same way.
    EXPECT_GT(xrefs, 0);

    xrefs = 0;
    for (pos = IGET(e, "S", 0, qarn::KIND_STREET_XREF, 3, -1, 3); pos >= 0;
         pos = IGET(e, "S", 1, qarn::KIND_STREET_XREF, 3, pos, 3), ++xrefs) {
        const qarn::XrefS& x = k.VQXREF_S;
        // The old name is the new one with OLD in front, and type and municipality are unchanged,
        // so each record can be checked against itself without knowing the generator's random
        // choices.
        EXPECT_EQ(trim(x.old_street_name.view()), "OLD " + std::string(trim(x.new_street_name.view())));
        EXPECT_EQ(x.old_street_type.view(), x.new_street_type.view());
        EXPECT_TRUE(street_types.count(trim(x.new_street_type.view())));
        EXPECT_EQ(x.new_municipality.view(), x.municipality.view());
        EXPECT_EQ(x.old_street_direction.view(), "  ");
    }
    EXPECT_GT(xrefs, 0);

    xrefs = 0;
    // Here the key number, 12, and the last argument, 11, differ, unlike in the walks above, where
    // both are the same.
    for (pos = IGET(e, "", 0, qarn::KIND_ACCENT, 12, -1, 11); pos >= 0;
         pos = IGET(e, "", 1, qarn::KIND_ACCENT, 12, pos, 11), ++xrefs) {
        const std::string_view plain = k.VQACNT.plain_name.view(), keyed = k.VQACNT.accented_name.view();
        int differ = 0;
        for (std::size_t i = 0; i < plain.size(); ++i)
            if (plain[i] != keyed[i]) {
                ++differ;
                const std::string_view letters = "EAIOU", keys = "*$@#\xa2";
                const std::size_t at = letters.find(plain[i]);
                // Fatal because the position is used as an index into keys on the next line, and
                // npos would read far outside it.
                ASSERT_NE(at, std::string_view::npos) << plain;
                EXPECT_EQ(keyed[i], keys[at]) << plain;
            }
        // Each generated name has exactly one accented letter, so a count of zero or of two is
        // wrong even if every substitution found was a valid one.
        EXPECT_EQ(differ, 1) << plain;
    }
    EXPECT_GT(xrefs, 0);
}

// The parameter file's record lengths and key segments are the layout's.
TEST(RecordLayout, ParameterFileAgreesWithTheLayout) {
    store::ParamFile pf;
    int line = 0;
    std::string msg;
    ASSERT_TRUE(store::parse_param(store::kPostalParameterFile, pf, line, msg)) << msg;
    // Returns a pointer into pf, or null for an unknown name, which the caller must rule out
    // before using it.
    auto file = [&](std::string_view name) -> const store::FileDecl* {
        for (const auto& f : pf.files)
            if (f.name == name) return &f;
        return nullptr;
    };
    const std::pair<std::string_view, std::size_t> lengths[] = {
        {"postal", L::postal::length}, {"street_xref", L::street_xref::length},
        {"muni_xref", L::muni_xref::length}, {"accent", L::accent::length}, {"table", L::table_row::length}};
    for (auto [name, len] : lengths) {
        const store::FileDecl* f = file(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->length, len) << name;
    }
    using Segs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // Segments are pairs of offset and length. This one starts at 0, so the end position of the
    // last field it covers is also its length.
    auto from0 = [](std::size_t end) { return std::pair<std::uint32_t, std::uint32_t>{0, std::uint32_t(end)}; };
    // Takes one field of the layout as a segment of its own.
    auto seg = [](L::Span s) { return std::pair<std::uint32_t, std::uint32_t>{s.at, s.width}; };
    // The numbers are those the reads in this file pass to IGET, such as 1 for the postal code and
    // 3 for a street cross-reference. Keys 2 and 16 are made of several segments, so a key need
    // not be one run of bytes.
    const std::pair<int, Segs> keys[] = {
        {0, {seg(L::postal::key_area)}},
        {1, {seg(L::postal::postal_code)}},
        {2, {from0(L::postal::province_code.end()), seg(L::postal::municipality)}},
        {3, {from0(L::street_xref::old_street_direction.end())}},
        {10, {from0(L::muni_xref::alternate_name.end())}},
        {12, {seg(L::accent::plain_name)}},
        {14, {seg(L::table_row::table_name)}},
        {16, {from0(L::muni_xref::province_code.end()), seg(L::muni_xref::name_kind),
              seg(L::muni_xref::official_name)}},
    };
    // Together with the search below this works in both directions: each expected key must be
    // found, and the equal count leaves no room for one that is not listed here.
    ASSERT_EQ(pf.keys.size(), std::size(keys));
    for (const auto& [number, segs] : keys) {
        const store::KeyDecl* key = nullptr;
        for (const auto& kd : pf.keys)
            if (kd.number == number) key = &kd;
        ASSERT_NE(key, nullptr) << "key " << number;
        Segs got;
        // Collected in the order declared, because the order of segments decides how a key is put
        // together. The same segments in another order do not compare equal.
        for (const auto& sg : key->segs) got.emplace_back(sg.offset, sg.length);
        EXPECT_EQ(got, segs) << "key " << number;
    }
}

}  // namespace
