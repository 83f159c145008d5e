// The address parser: parsed-address records, the word array and the parser's
// results for the checker.
#pragma once

#include <cstddef>
#include <string_view>

#include "qarn/field.h"

namespace qarn {

struct Engine;

// One parsed address, 258 bytes laid out as the checker's records expect. The
// four one-character fields carry no NUL.
struct ParsedAddress {
    char record_type;                     // 0: '1'..'5', blank while undetermined
    char address_type;                    // 1: '1' civic, '2' station
    Field<65> name_line;                  // 2
    Field<6> suite_number;                // 68
    Field<6> suite_designator;            // 75
    Field<6> civic_number;                // 82
    char civic_suffix;                    // 89
    char civic_parity;                    // 90
    Field<30> street_name;                // 91
    Field<6> street_type;                 // 122
    Field<2> street_direction;            // 129
    Field<30> municipality;               // 132
    Field<2> province_code;               // 163
    Field<6> postal_code;                 // 166
    Field<6> box_number;                  // 173
    Field<6> box_type;                    // 180
    Field<30> installation_area;          // 187
    Field<6> installation_type;           // 218
    Field<15> installation_qualifier;     // 225
    Field<6> general_delivery;            // 241
    Field<2> service_type;                // 248
    Field<6> route_number;                // 251
};

static_assert(sizeof(ParsedAddress) == 258);
static_assert(offsetof(ParsedAddress, name_line) == 2);
static_assert(offsetof(ParsedAddress, suite_number) == 68);
static_assert(offsetof(ParsedAddress, suite_designator) == 75);
static_assert(offsetof(ParsedAddress, civic_number) == 82);
static_assert(offsetof(ParsedAddress, civic_suffix) == 89);
static_assert(offsetof(ParsedAddress, civic_parity) == 90);
static_assert(offsetof(ParsedAddress, street_name) == 91);
static_assert(offsetof(ParsedAddress, street_type) == 122);
static_assert(offsetof(ParsedAddress, street_direction) == 129);
static_assert(offsetof(ParsedAddress, municipality) == 132);
static_assert(offsetof(ParsedAddress, province_code) == 163);
static_assert(offsetof(ParsedAddress, postal_code) == 166);
static_assert(offsetof(ParsedAddress, box_number) == 173);
static_assert(offsetof(ParsedAddress, box_type) == 180);
static_assert(offsetof(ParsedAddress, installation_area) == 187);
static_assert(offsetof(ParsedAddress, installation_type) == 218);
static_assert(offsetof(ParsedAddress, installation_qualifier) == 225);
static_assert(offsetof(ParsedAddress, general_delivery) == 241);
static_assert(offsetof(ParsedAddress, service_type) == 248);
static_assert(offsetof(ParsedAddress, route_number) == 251);

// The word array: slot 0 never holds a word; words are 1..word_count (<= 19).
// A word is free while its flag does not begin with 'Y'.
struct WordArray {
    static constexpr int slots = 20;
    static constexpr int max_words = slots - 1;
    Field<50> word_slot[slots];
    Field<1> word_used[slots];
};

struct ParserState {
    ParsedAddress BEFORE;          // the address as parsed
    ParsedAddress VALID;           // the checker's working copy
    WordArray Street;
    int word_count = 0;
    Field<1> EXTRA_CHUNK[WordArray::slots];  // 'Y' address, 'N' extra, '?' street name
    Field<29> EXTRA_SEQUENCE;
    Field<150> ADDR_LINES_123;     // address text, ending in " ^"
    int ADDR_LEN = 0;
    Field<151> EXTRA_INFO;
    Field<1> GD_FLAG;              // 'N', 'G' or 'P'
    Field<10> Orig_language;       // one language letter per recognised word
    int DIR_CHUNK = 0;             // index of the direction word, 0 for none
};

// Tokenizer. Each works on e.parse.Street and e.parse.word_count.
// Cuts text into words at " - ", ". ", ",", "#", " " and the end mark "^";
// returns 1 when it met the mark. Words beyond the 19th are dropped.
int split_up(Engine& e, std::string_view text);
// Drops the count slot of the end mark and the empty words; cleans lettered words.
void remove_empties(Engine& e);
// Reads a lone letter (the driver passes 'A') as "APT", a suite or a civic suffix.
void Lonesome_char(Engine& e, char letter);
// Splits "12-345" into suite and civic words; returns 1 when it split one.
int Suite_hyphen(Engine& e);

// Recognisers. Each reads e.tables and writes e.parse.BEFORE, the word flags,
// Orig_language and the error list.
void Search_direct(Engine& e);
void Post_install(Engine& e);
void Find_delmode(Engine& e);
// Shares the free words among civic number, suite and street name; returns 0
// when it wants to be called again. fraction receives the civic suffix code.
int Streetnum_suite(Engine& e, int* work, int* fraction,
                    std::string_view province);

// Parses e.parse.ADDR_LINES_123 into e.parse.BEFORE. The caller has set the
// per-check start values (BEFORE blanked, EXTRA_INFO, GD_FLAG "N", ...).
void parse_st(Engine& e, std::string_view province);

}  // namespace qarn
