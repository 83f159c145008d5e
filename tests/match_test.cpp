// The exported address check: argument handling, flags to parameters, the
// error map, the library code of a result and the copies into the caller's
// blocks.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "qarn/vqchek.h"
#include "ruvo.h"
#include "ruvo_lib.h"
#include "ruvo_match.h"
#include "datadir.h"
#include "sample_library.h"
#include "store_fixture.h"

namespace {

using sv = std::string_view;

using sample_library::geterr;
using sample_library::sample_dir;

// Follows an address check from the caller's arguments to the caller's blocks, one step per test:
// flags and lines become records, a result becomes a code and a message, and records become the
// address, detail and extension blocks. These tests call the ruvo functions directly on records
// that result_with or Built fill by hand, so they start no library. The MatchLibrary tests go
// through the exported calls instead and share one library state, so each runs kovo_ruvo_init
// itself before it needs data and kovo_ruvo_clean at its end.
TEST(MatchErrmap, EveryNumber) {
    auto in = [](int n, std::initializer_list<int> set) {
        return std::set<int>(set).count(n) > 0;
    };
    // A number that no branch names stays at 1, so an entry changed by accident fails here. For
    // example 46 is in no list and must map to 1, while 82 lies in 80 to 93 and must map to 3.
    for (int n = 0; n < 100; ++n) {
        int want = 1;
        // Number 0 shares code 3 with the range 80 to 93. It is also the code status_of gives
        // together with "Unknown error".
        if (n == 0 || (n >= 80 && n <= 93)) want = 3;
        else if (in(n, {11, 12})) want = 4;
        else if (in(n, {10, 13, 14, 15})) want = 5;
        else if (in(n, {16, 17})) want = 6;
        else if (in(n, {20, 22, 24, 30, 32, 34, 40, 42})) want = 7;
        else if (in(n, {19, 50, 52, 54, 56})) want = 8;
        else if (n == 60) want = 9;
        else if (n == 62) want = 10;
        else if (in(n, {64, 94, 95})) want = 11;
        else if (n == 99) want = 12;
        EXPECT_EQ(kovo_ruvo_errmap[n], want) << n;
    }
}

TEST(MatchParam, FlagsBecomeParameters) {
    struct Case {
        int flags;
        char lang, mixed, cosmetic, accents, b10, b11;
    };
    // One bit per row shows what each flag changes: 0x04, 0x08 and 0x10 turn a Y into N, 0x20 and
    // 0x40 turn an N into Y. 0x7E sets these five and 0x02 at once, so the language is F and the
    // five letters are all reversed. 0x180 must change nothing compared with 0x00.
    for (const Case& c : {Case{0x00, 'C', 'Y', 'N', 'N', 'Y', 'Y'},
                          {0x01, 'E', 'Y', 'N', 'N', 'Y', 'Y'},
                          {0x02, 'F', 'Y', 'N', 'N', 'Y', 'Y'},
                          {0x04, 'C', 'N', 'N', 'N', 'Y', 'Y'},
                          {0x08, 'C', 'Y', 'N', 'N', 'Y', 'N'},
                          {0x10, 'C', 'Y', 'N', 'N', 'N', 'Y'},
                          {0x20, 'C', 'Y', 'Y', 'N', 'Y', 'Y'},
                          {0x40, 'C', 'Y', 'N', 'Y', 'Y', 'Y'},
                          {0x7E, 'F', 'N', 'Y', 'Y', 'N', 'N'},
                          {0x180, 'C', 'Y', 'N', 'N', 'Y', 'Y'}}) {
        SCOPED_TRACE(c.flags);
        qarn::check_param p;
        // Filled with a letter that no parameter uses, so a field build_param forgets to set shows
        // up as Z instead of passing by chance.
        std::memset(&p, 'Z', sizeof p);
        ruvo::build_param(c.flags, p);
        EXPECT_EQ(p.language_choice, c.lang);
        EXPECT_EQ(p.mixed_case, c.mixed);
        EXPECT_EQ(p.cosmetic_rule, c.cosmetic);
        EXPECT_EQ(p.accent_names, c.accents);
        EXPECT_EQ(p.flag_10, c.b10);
        EXPECT_EQ(p.flag_11, c.b11);
        // From here on the values do not depend on the flags; they must be the same in each row.
        EXPECT_EQ(p.flag_6, 'N');
        EXPECT_EQ(p.leftover_rule, 'N');
        EXPECT_EQ(p.keep_civic_number, 'N');
        EXPECT_EQ(p.line1_limit.view(), "50");
        EXPECT_EQ(p.line2_limit.view(), "50");
        EXPECT_EQ(p.t_delay_text.view(), "99");
        EXPECT_EQ(p.municipality_limit.view(), "30");
        EXPECT_EQ(p.street_limit.view(), "30");
        // Every input component empty, every byte zero.
        const char* comp = reinterpret_cast<const char*>(&p.comp);
        // ASSERT ends the test at the first byte that is not zero; otherwise an uncleared block
        // would report one failure per byte.
        for (std::size_t i = 0; i < sizeof p.comp; ++i) ASSERT_EQ(comp[i], '\0') << i;
        EXPECT_EQ(p.not_read_24[0], '\0');
    }
}

TEST(MatchInput, LinesAndLastLine) {
    qarn::address_rec in;
    // Null lines give empty fields, while the name line and the country are filled in without any
    // input from the caller.
    ruvo::build_input(nullptr, nullptr, nullptr, false, in);
    EXPECT_EQ(in.address_line_1.view(), "");
    EXPECT_EQ(in.address_line_2.view(), "");
    EXPECT_EQ(in.municipality.view(), "");
    EXPECT_EQ(in.name_line.view(), "ZED QUIM");
    EXPECT_EQ(in.country.view(), "CANADA");
    EXPECT_EQ(in.identifier.view(), "");

    const char* last = "Montreal QC h3b 1a1";
    char muni[31], prov[26], code[11];
    // The expected parts come from the parser itself, so this test only demands that build_input
    // splits the last line the same way and does not fix how the parser writes a municipality or
    // code.
    kovo_ruvo_parse(last, muni, 31, prov, 26, code, 11);
    // Twenty characters more than the 50 that the second address line keeps; the surplus is cut
    // off and is no error.
    const std::string long_line(70, 'x');
    // Blanks at both ends go and runs of blanks inside shrink to one, so "  12   main  st "
    // becomes "12 main st". Letter case stays as typed while the fourth argument is false.
    ruvo::build_input("  12   main  st ", long_line.c_str(), last, false, in);
    EXPECT_EQ(in.address_line_1.view(), "12 main st");
    EXPECT_EQ(in.address_line_2.view(), std::string(50, 'x'));
    EXPECT_EQ(in.municipality.view(), muni);
    EXPECT_EQ(in.province.view(), prov);
    EXPECT_EQ(in.postal_code.view(), code);

    // The same record is used again without clearing it: "APT 3" must fully replace the 50
    // characters left in the second line. The true argument turns the text into capitals.
    ruvo::build_input("12 main st", "apt 3", last, true, in);
    auto upper = [](std::string s) {
        // toupper is undefined for negative values other than EOF, and a plain char above 0x7F can
        // be negative, hence the cast to unsigned char first.
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    EXPECT_EQ(in.address_line_1.view(), "12 MAIN ST");
    EXPECT_EQ(in.address_line_2.view(), "APT 3");
    EXPECT_EQ(in.municipality.view(), upper(muni));
    EXPECT_EQ(in.postal_code.view(), upper(code));
    EXPECT_EQ(in.name_line.view(), "ZED QUIM");
}

// Builds a check result with the given state and the given message slots, in order from slot 0.
// Slots not named are blank, which is where status_of stops reading. The list must not be longer
// than message_slot, since nothing here checks the index.
qarn::check_result result_with(char state, std::initializer_list<sv> slots) {
    qarn::check_result r;
    std::memset(&r, 0, sizeof r);
    r.result_state = state;
    // The memset left NUL bytes in the slots; lset with an empty text turns them into blanks.
    for (auto& s : r.message_slot) s.lset("");
    int i = 0;
    for (sv s : slots) r.message_slot[i++].lset(s);
    return r;
}

// status_of reads the slots from the first on, stops at one that is blank or reads as 0, and keeps
// the smallest number seen. That number goes through the error map: 50 and 19 give 19, which maps
// to 8. The text after the number becomes the message.
TEST(MatchStatus, SmallestMessageNumber) {
    struct Case {
        sv label;
        char state;
        std::initializer_list<sv> slots;
        int code;
        sv message;
    };
    // States V and C give 0 and leave the message alone, even with a filled slot. With the other
    // states a tie keeps the earlier slot, and if no number from 1 to 99 is found the answer is 3
    // with "Unknown error". A blank state counts as a refusal too, but 82 keeps its own text
    // because it is a usable number.
    for (const Case& c : {
             Case{"valid", 'V', {"50  POSTAL CODE CHANGED"}, 0, "keep"},
             {"corrected", 'C', {}, 0, "keep"},
             {"19 is smaller than 50", 'N', {"50  POSTAL CODE CHANGED", "19  SUITE WITHOUT NUMBER"},
              8, "SUITE WITHOUT NUMBER"},
             {"10 is smaller than 11", 'N', {"11  A", "10  B"}, 5, "B"},
             {"first one on ties", 'N', {"46  FIRST", "46  SECOND"}, 1, "FIRST"},
             {"not processable", 'F', {"99  NOT PROCESSABLE"}, 12, "NOT PROCESSABLE"},
             {"reading stops at a blank slot", 'N', {"50  A", " ", "10  B"}, 8, "A"},
             {"no slot", 'N', {}, 3, "Unknown error"},
             {"negative", 'N', {"-4  X"}, 3, "Unknown error"},
             {"above 99", 'N', {"120 X"}, 3, "Unknown error"},
             {"no digits read as 0: nothing read", 'N', {"ABCDEFGH"}, 3, "Unknown error"},
             {"reading stops at a slot numbered 0", 'N', {"10  B", "000 NO ERROR", "06  C"}, 5,
              "B"},
             {"reading stops at a slot without digits", 'N', {"50  A", "ABCDEFGH"}, 8, "A"},
             {"a slot numbered 0 first: nothing read", 'N', {"000 NO ERROR", "10  B"}, 3,
              "Unknown error"},
             {"undecided", ' ', {"82  STREET ORDINAL"}, 3, "STREET ORDINAL"},
         }) {
        SCOPED_TRACE(std::string(c.label));
        qarn::Field<255> msg;
        // A preset text tells a message that was left alone from one that was overwritten with an
        // empty one.
        msg.set("keep");
        EXPECT_EQ(ruvo::status_of(result_with(c.state, c.slots), false, msg), c.code);
        EXPECT_EQ(msg.view(), c.message);
    }
    // A slot without its NUL is read within its own 31 bytes.
    qarn::check_result r = result_with('N', {});
    // Both slots are filled to the last byte, so no blank or NUL right behind the first one can
    // end an overlong read by luck. The number made of sevens is far above 99 and therefore reads
    // as unknown.
    std::memset(r.message_slot[0].b, '7', sizeof r.message_slot[0].b);
    std::memset(r.message_slot[1].b, '7', sizeof r.message_slot[1].b);
    qarn::Field<255> msg;
    EXPECT_EQ(ruvo::status_of(r, false, msg), 3);
    EXPECT_EQ(msg.view(), "Unknown error");
}

// A result and output record as result building leaves them: every field
// blank-padded to its width.
struct Built {
    qarn::check_result r;
    qarn::address_rec out;
    // Zeroes both records first, so fields not named below have a defined value too, and then pads
    // the text fields with blanks. Tests overwrite just the fields they are about.
    Built() {
        std::memset(&r, 0, sizeof r);
        std::memset(&out, 0, sizeof out);
        auto& c = r.comp;
        // The loop deduces a single pointer type from the braces, so only fields of one and the
        // same type can stand in this list; the others are set one by one below.
        for (auto* f : {&c.suite_number, &c.suite_designator, &c.civic_number, &c.street_type,
                        &c.box_number, &c.box_type, &c.installation_type, &c.general_delivery,
                        &c.route_number})
            f->lset("");
        c.street_name.lset("");
        c.street_direction.lset("");
        c.installation_area.lset("");
        c.installation_qualifier.lset("");
        c.service_type.lset("");
        // A blank suffix means none: copy_detail turns it into an empty text.
        c.civic_suffix = ' ';
        r.output_language = ' ';
        r.lvr_address = 'N';
        // Valid unless a test says otherwise; the extension's status and rural flag depend on this
        // state.
        r.result_state = 'V';
        out.address_line_1.lset("");
        out.address_line_2.lset("");
        out.municipality.lset("");
        out.province.lset("");
        out.postal_code.lset("");
        out.extra_information.lset("");
    }
};

TEST(MatchCopy, AddressBlock) {
    Built b;
    b.out.address_line_1.lset("12 RUE PRINCIPALE");
    b.out.address_line_2.lset("");
    b.out.municipality.lset("MONTR*AL");
    b.out.province.lset("QC");
    b.out.postal_code.lset("H3B1A1");
    qarn::address_rec in;
    std::memset(&in, 0, sizeof in);
    in.address_line_1.set("12 RUE PRINCIPALE");
    in.municipality.set("MONTREAL");
    // Left uninitialised on purpose of the checks below: each text compared must have been written
    // and ended with a NUL by copy_address.
    kovo_ruvo_addr a;
    ruvo::copy_address(a, b.out, in, "Montreal", 0, 1);
    EXPECT_STREQ(a.address_line_1, "12 RUE PRINCIPALE");
    EXPECT_STREQ(a.address_line_2, "");
    // The municipality differs from both the input record and the typed text, so it counts as
    // built and its star becomes the Latin-1 byte 0xE9. The literal is split because A is a
    // hexadecimal digit and would otherwise be read as part of the escape.
    EXPECT_STREQ(a.municipality, "MONTR\xe9" "AL");
    EXPECT_STREQ(a.province, "QC");
    // A code of the form letter, digit, letter, digit, letter, digit gets a blank after the third
    // character; 90210 below does not have that form.
    EXPECT_STREQ(a.postal_code, "H3B 1A1");
    // Not accepted: no accent conversion; an odd code is copied as it is.
    b.out.postal_code.lset("90210");
    ruvo::copy_address(a, b.out, in, "Montreal", 1, 0);
    EXPECT_STREQ(a.municipality, "MONTR*AL");
    EXPECT_STREQ(a.postal_code, "90210");
}

// Accepted, but given back as the caller typed it: the caller's bytes stay,
// while a text built from the records has its accents.
TEST(MatchCopy, CallersOwnTextKeepsItsBytes) {
    struct Case {
        sv label;
        sv out_line1, in_line1, out_muni, in_muni, typed_muni, province;
        const char *line1, *muni, *prov;
    };
    // Each text is judged by itself. One that equals the input record, or for the municipality the
    // text as typed, keeps its bytes; "st-j*r*me" differs from the record's capitals but equals
    // the typed text, so its stars stay. "11 Rue Fr*chette" equals nothing the caller gave and
    // gets its accent.
    for (const Case& c : {
             Case{"returned lines and municipality", "RR#1", "RR#1", "SYDENHAM!", "SYDENHAM!",
                  "Sydenham!", "ON", "RR#1", "SYDENHAM!", "ON"},
             {"municipality as the caller wrote it", "1 RUE X", "1 RUE X", "st-j*r*me",
              "ST-J*R*ME", "st-j*r*me", "QC", "1 RUE X", "st-j*r*me", "QC"},
             {"built line, built municipality", "11 Rue Fr*chette", "11 RUE FRECHETTE",
              "Montr*al", "MONTREAL", "Montreal", "QC", "11 Rue Fr\xe9" "chette",
              "Montr\xe9" "al", "QC"},
             {"province is a code or the caller's", "1 A", "1 A", "X", "X", "X", "QU*BEC", "1 A",
              "X", "QU*BEC"},
         }) {
        SCOPED_TRACE(std::string(c.label));
        Built b;
        qarn::address_rec in;
        // The input province stays empty here, yet QU*BEC must come back unchanged in the last
        // row, so the province is not judged by comparing it with the input.
        std::memset(&in, 0, sizeof in);
        b.out.address_line_1.lset(c.out_line1);
        in.address_line_1.set(c.in_line1);
        b.out.municipality.lset(c.out_muni);
        in.municipality.set(c.in_muni);
        b.out.province.lset(c.province);
        kovo_ruvo_addr a;
        ruvo::copy_address(a, b.out, in, c.typed_muni, 0, 1);
        EXPECT_STREQ(a.address_line_1, c.line1);
        EXPECT_STREQ(a.municipality, c.muni);
        EXPECT_STREQ(a.province, c.prov);
    }
    // Numbers come from the caller or as digits and letters from the records.
    Built b;
    // The marks behind the digits must survive in civic, unit and delivery numbers, while the star
    // in the street name of the same record is converted.
    b.r.comp.civic_number.lset("12!");
    b.r.comp.suite_number.lset("5#");
    b.r.comp.street_name.lset("FR*CHETTE");
    b.r.comp.box_type.lset("CP");
    b.r.comp.box_number.lset("4=");
    kovo_ruvo_detail d;
    ruvo::copy_detail(d, b.r, 1, 1);
    EXPECT_STREQ(d.civic_number, "12!");
    EXPECT_STREQ(d.unit_number, "5#");
    EXPECT_STREQ(d.delivery_number, "4=");
    // In the detail block the star becomes the capital letter, 0xC9, where the address block had
    // 0xE9 for MONTR*AL.
    EXPECT_STREQ(d.street_name, "FR\xc9" "CHETTE");
    // The box from before is still in the record. Once a route is present its number takes the
    // place of the box number, so 3+ must replace 4=.
    b.r.comp.route_number.lset("3+");
    b.r.comp.service_type.lset("RR");
    ruvo::copy_detail(d, b.r, 1, 1);
    EXPECT_STREQ(d.delivery_number, "3+");
}

TEST(MatchCopy, DeliveryRuleAndSuffix) {
    struct Case {
        sv label, gd, service, route, box_type, box;
        sv designator, number;
    };
    // The order is general delivery, then route, then box. The first row fills all three and must
    // give GD with an empty number, so the route's 3 does not slip in. A box type without a number
    // yields neither designator nor number.
    for (const Case& c : {
             Case{"general delivery wins", "GD", "RR", "3", "PO", "12", "GD", ""},
             {"route", "", "RR", "3", "PO", "12", "RR", "3"},
             {"box", "", "", "", "PO", "12", "PO", "12"},
             {"no box number", "", "", "", "PO", "", "", ""},
         }) {
        SCOPED_TRACE(std::string(c.label));
        Built b;
        b.r.comp.general_delivery.lset(c.gd);
        b.r.comp.service_type.lset(c.service);
        b.r.comp.route_number.lset(c.route);
        b.r.comp.box_type.lset(c.box_type);
        b.r.comp.box_number.lset(c.box);
        kovo_ruvo_detail d;
        ruvo::copy_detail(d, b.r, 1, 1);
        // EXPECT_STREQ needs a C string and a string_view has no c_str; the temporary string lives
        // until the end of the statement, which is long enough.
        EXPECT_STREQ(d.delivery_designator, std::string(c.designator).c_str());
        EXPECT_STREQ(d.delivery_number, std::string(c.number).c_str());
    }
    struct Suffix {
        char code;
        const char* text;
    };
    // The digits 1, 2 and 3 stand for quarters, so '2' becomes "1/2"; a letter is passed on as it
    // is. Only the first entry spells out its type, and the list type is deduced from it.
    for (const Suffix& s : {Suffix{' ', ""}, {'1', "1/4"}, {'2', "1/2"}, {'3', "3/4"}, {'B', "B"}}) {
        Built b;
        b.r.comp.civic_suffix = s.code;
        kovo_ruvo_detail d;
        ruvo::copy_detail(d, b.r, 1, 1);
        EXPECT_STREQ(d.civic_suffix, s.text) << s.code;
    }

    Built b;
    // The suite fields of the record arrive as the unit fields of the block; the others checked
    // here keep their names.
    auto& c = b.r.comp;
    c.civic_number.lset("12");
    c.street_name.lset("SAINT-LAURENT");
    c.street_type.lset("BOUL");
    c.street_direction.lset("O");
    c.suite_designator.lset("APP");
    c.suite_number.lset("4");
    c.installation_area.lset("MONTREAL");
    c.installation_type.lset("SUCC");
    c.installation_qualifier.lset("PLACE D'ARMES");
    kovo_ruvo_detail d;
    ruvo::copy_detail(d, b.r, 1, 1);
    EXPECT_STREQ(d.civic_number, "12");
    EXPECT_STREQ(d.street_name, "SAINT-LAURENT");
    EXPECT_STREQ(d.street_type, "BOUL");
    EXPECT_STREQ(d.street_direction, "O");
    EXPECT_STREQ(d.unit_designator, "APP");
    EXPECT_STREQ(d.unit_number, "4");
    EXPECT_STREQ(d.installation_area, "MONTREAL");
    EXPECT_STREQ(d.installation_type, "SUCC");
    EXPECT_STREQ(d.installation_qualifier, "PLACE D'ARMES");
}

TEST(MatchCopy, Extension) {
    struct Case {
        sv label;
        char lang, suffix;
        sv type, dir;
        const char *civic_text, *street_line, *language;
    };
    // A fraction is set off by a blank, "12 1/2", but a letter is joined, "12A". English order is
    // name, type, direction, and an absent part leaves no double blank. French order puts the type
    // first and keeps its separating blank even without a type, hence " MAIN". A blank language
    // uses the English order and gives an empty language text.
    for (const Case& c : {
             Case{"english", 'E', '2', "ST", "E", "12 1/2", "MAIN ST E", "en"},
             {"french puts the type first", 'F', 'A', "RUE", "E", "12A", "RUE MAIN E", "fr"},
             {"french without a type", 'F', ' ', "", "", "12", " MAIN", "fr"},
             {"english without type and direction", 'E', ' ', "", "", "12", "MAIN", "en"},
             {"english without type", ' ', ' ', "", "E", "12", "MAIN E", ""},
         }) {
        SCOPED_TRACE(std::string(c.label));
        Built b;
        b.r.output_language = c.lang;
        b.r.comp.civic_number.lset("12");
        b.r.comp.civic_suffix = c.suffix;
        b.r.comp.street_name.lset("MAIN");
        b.r.comp.street_type.lset(c.type);
        b.r.comp.street_direction.lset(c.dir);
        kovo_ruvo_detail_ext x;
        // The extension block contains a detail block. It starts uninitialised, so copy_detail
        // fills that part first and copy_extension adds the rest.
        ruvo::copy_detail(x.detail, b.r, 1, 1);
        ruvo::copy_extension(x, b.r, b.out, 1);
        EXPECT_STREQ(x.civic_text, c.civic_text);
        EXPECT_STREQ(x.street_line, c.street_line);
        EXPECT_STREQ(x.language, c.language);
    }

    struct Flags {
        char state, lvr;
        sv code;
        const char *status, *lvr_text, *rural;
    };
    // Status passes V and C through and reports anything else as N. Rural needs an accepted result
    // and a 0 as the second character of the postal code: K0A1A0 qualifies, while K1A0B1 has its 0
    // further back and does not.
    for (const Flags& f : {Flags{'V', 'Y', "K0A1A0", "V", "Y", "Y"},
                           {'C', 'N', "K1A0B1", "C", "N", "N"},
                           {'N', 'N', "K0A1A0", "N", "N", "N"},  // not valid: never rural
                           {'F', 'N', "K0A1A0", "N", "N", "N"},
                           {' ', 'N', "K0A1A0", "N", "N", "N"}}) {
        SCOPED_TRACE(f.state);
        Built b;
        b.r.result_state = f.state;
        b.r.lvr_address = f.lvr;
        b.out.postal_code.lset(f.code);
        kovo_ruvo_detail_ext x;
        ruvo::copy_detail(x.detail, b.r, 1, 1);
        ruvo::copy_extension(x, b.r, b.out, 1);
        EXPECT_STREQ(x.status, f.status);
        EXPECT_STREQ(x.lvr, f.lvr_text);
        EXPECT_STREQ(x.rural, f.rural);
    }

    // Extra information is the caller's own words: their bytes stay, whatever
    // the result.
    Built b;
    // The star and the exclamation mark must both come through although the state is V and the
    // last argument is 1, the setting in which a street name gets its accents.
    b.out.extra_information.lset("CAF* RESTO ATTN BOB!");
    kovo_ruvo_detail_ext x;
    ruvo::copy_detail(x.detail, b.r, 1, 1);
    ruvo::copy_extension(x, b.r, b.out, 1);
    EXPECT_STREQ(x.extra_information, "CAF* RESTO ATTN BOB!");
}

// Each test starts the library on the sample data itself, at the point it needs it.
class MatchLibrary : public ::testing::Test {};

TEST_F(MatchLibrary, NotInitialisedAndLanguageBits3TouchNothing) {
    // Another test in the same process may have started the library, so it is shut down first to
    // make "not initialised" true.
    kovo_ruvo_clean();
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext ext;
    // With a known byte everywhere, padding included, untouched can prove that a refused call
    // wrote nothing at all into either block.
    std::memset(&addr, 'Z', sizeof addr);
    std::memset(&ext, 'Z', sizeof ext);
    auto untouched = [&] {
        for (std::size_t i = 0; i < sizeof addr; ++i)
            if (reinterpret_cast<const char*>(&addr)[i] != 'Z') return false;
        for (std::size_t i = 0; i < sizeof ext; ++i)
            if (reinterpret_cast<const char*>(&ext)[i] != 'Z') return false;
        return true;
    };
    // A value that no call here returns, so the check on code shows that geterr really stored one.
    int code = -9;
    EXPECT_EQ(kovo_ruvo_match3(0, "12 MAIN ST", "", "OTTAWA ON K1A 0B1", &addr, &ext), 3);
    EXPECT_EQ(geterr(&code), "Unknown error");
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(untouched());

    // Language bits 3 come first: -1, and the error reads "No error".
    for (int flags : {3, 0x23, 0x7F}) {
        EXPECT_EQ(kovo_ruvo_match3(flags, "12 MAIN ST", "", "OTTAWA ON", &addr, &ext), -1);
        EXPECT_EQ(kovo_ruvo_match2(flags, "12 MAIN ST", "", "OTTAWA ON", &addr, &ext.detail), -1);
        EXPECT_EQ(geterr(&code), "No error");
        EXPECT_EQ(code, 0);
    }
    EXPECT_TRUE(untouched());

    ASSERT_EQ(kovo_ruvo_init(sample_dir().c_str()), 0) << sample_dir() << ": " << geterr();
    // With 1 as last argument the report returns 0 while the statement is valid. This fixes the
    // starting point for the check after the refused call.
    ASSERT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(kovo_ruvo_match3(3, "12 MAIN ST", "", "OTTAWA ON", &addr, &ext), -1);
    EXPECT_TRUE(untouched());
    // The statement stays valid.
    EXPECT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
    kovo_ruvo_clean();
}

TEST_F(MatchLibrary, StatementValidityByFlags) {
    ASSERT_EQ(kovo_ruvo_init(sample_dir().c_str()), 0) << sample_dir() << ": " << geterr();
    // Last argument 0 makes the statement valid again. It runs before each case, because an
    // invalidation would otherwise carry over into the next one.
    auto reset = [] {
        kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    };
    auto valid = [] {
        return kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1) ==
               0;
    };
    struct Case {
        int flags;
        bool stays;
    };
    // The statement survives only with 0x20 set and none of 0x01, 0x02, 0x08, 0x10 and 0x40. 0x04
    // and 0x80 do not matter: 0x24 and 0xA0 stay valid, while 0x28 and 0x00 do not.
    for (const Case& c : {Case{0x20, true}, {0x24, true}, {0xA0, true}, {0x21, false},
                          {0x22, false}, {0x60, false}, {0x28, false}, {0x30, false},
                          {0x00, false}}) {
        SCOPED_TRACE(c.flags);
        reset();
        // Null lines and blocks: the check still runs.
        kovo_ruvo_match2(c.flags, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(valid(), c.stays);
    }
    reset();
    // This call takes no flags and acts like flags 0x00 here: the statement is no longer valid
    // afterwards.
    kovo_ruvo_match("12 MAIN ST", nullptr, "OTTAWA ON K1A 0B1", nullptr, nullptr);
    EXPECT_FALSE(valid());
    kovo_ruvo_clean();
}

TEST_F(MatchLibrary, NullBlocksStillCountInTheStatistics) {
    ASSERT_EQ(kovo_ruvo_init(sample_dir().c_str()), 0) << sample_dir() << ": " << geterr();
    // A reference to the running library's own counters, so the values read after the calls are
    // the new ones.
    const auto& stat = ruvo::lib().engine.start.VQSTAT_REC;
    // These are copies. The test compares differences, so it does not depend on what the counters
    // hold after start-up.
    const auto valid_before = stat[200], refused_before = stat[204];
    // An accepted address counts in entry 200, the refused one after it in entry 204, each by
    // exactly one even though the caller asked for no output.
    EXPECT_EQ(kovo_ruvo_match2(0, "151 PRINCESS ST", nullptr, "KINGSTON ON K7L1A2", nullptr,
                               nullptr),
              0);
    EXPECT_EQ(kovo_ruvo_match3(0, "150 NOSUCH ST", nullptr, "KINGSTON ON K7L9Z9", nullptr,
                               nullptr),
              1);
    EXPECT_EQ(stat[200], valid_before + 1);
    EXPECT_EQ(stat[204], refused_before + 1);
    kovo_ruvo_clean();
}

// The sample data with a message text for number 0 as well: slots past the
// real errors then hold it, and it must not be taken for the result's error.
TEST_F(MatchLibrary, MessageTextOfNumberZeroIsNoError) {
    const std::string src = std::string(RUVO_SOURCE_DIR) + "/data/postal/";
    // The directory is built from the project's own postal files, with one row added to the
    // tables. It must outlive the library calls below, so it is a local of the whole test.
    fixture::BuiltDir dir({.postal = fixture::read_all(src + "postal.dat"),
                           .street_xref = fixture::read_all(src + "street_xref.dat"),
                           .muni_xref = fixture::read_all(src + "muni_xref.dat"),
                           .accent = fixture::read_all(src + "accent.dat"),
                           .tables = fixture::read_all(src + "vqtabl.seq") +
                                     testdata::errmsg_row(0, "000 NO ERROR") + "\n"});
    ASSERT_EQ(dir.error, "");
    // Shuts down a library that may still be running, so that the next start reads the directory
    // built here.
    kovo_ruvo_clean();
    ASSERT_EQ(kovo_ruvo_init((dir.out.path + "/").c_str()), 0) << geterr();
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext ext;
    int code = -9;
    // The refusal must report its real error: if the text numbered 0 were taken as the smallest
    // number, the message would read "NO ERROR" for a refused address.
    EXPECT_EQ(kovo_ruvo_match3(0, "9999 PRINCESS ST", "", "KINGSTON ON K7L1A3", &addr, &ext), 1);
    EXPECT_NE(geterr(&code), "NO ERROR");
    EXPECT_EQ(code, 1);
    EXPECT_STREQ(ext.status, "N");
    kovo_ruvo_clean();
}

}  // namespace
