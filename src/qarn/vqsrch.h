// Search of the postal database by postal code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qarn/field.h"

namespace qarn {

struct Engine;

// What the search keeps between calls: the code being searched. Where a next
// call continues is the store's current record of the postal data file.
struct SearchState {
    Field<6> SEARCH_POSTCODE = {};
};

// One postal record as the search reports it (216 bytes). The caller zeroes
// it and sets number_code to -1 and accent_request before the call; every
// routine writes only the fields of its record type.
struct search_report {
    char record_type;                  // "1" .. "5"
    Field<6> postal_code;              // the code searched, then the record's
    char address_type;                 // type 4 only
    Field<2> province_code;
    Field<30> municipality;            // accented on request
    Field<2> service;                  // types 2, 4: service type; 3 "PO"; 5 "GD"
    Field<4> route_number;             // types 2, 4
    Field<30> installation_area;       // types 3 .. 5
    Field<5> installation_type;        // types 3 .. 5
    Field<15> installation_qualifier;  // types 3 .. 5, accented on request
    Field<30> street_name;             // types 1, 2, accented on request
    Field<6> street_type;              // types 1, 2
    Field<2> street_direction;         // types 1, 2
    Field<6> begin_number;             // types 1, 2
    char begin_suffix_text[7];         // types 1, 2: "1/4", "1/2", "3/4" or the suffix and a blank
    Field<6> begin_suite;              // type 1
    Field<5> begin_box;                // types 2, 3
    char unused_172;
    Field<6> end_number;               // types 1, 2
    char end_suffix_text[7];           // types 1, 2
    Field<6> end_suite;                // type 1
    Field<5> end_box;                  // types 2, 3
    char unused_200[4];
    std::int32_t number_code;          // types 1, 2: 1 odd, 2 even, 3 consecutive
    std::int32_t unique;               // type 3: 1 when the code is unique in its area
    std::int32_t accent_request;       // set by the caller: not 0 asks for accented names
};
static_assert(sizeof(search_report) == 216);
static_assert(offsetof(search_report, address_type) == 8 && offsetof(search_report, service) == 43);
static_assert(offsetof(search_report, installation_type) == 82 && offsetof(search_report, street_name) == 104);
static_assert(offsetof(search_report, begin_number) == 145 && offsetof(search_report, begin_suffix_text) == 152);
static_assert(offsetof(search_report, begin_box) == 166 && offsetof(search_report, end_number) == 173);
static_assert(offsetof(search_report, end_suite) == 187 && offsetof(search_report, end_box) == 194);
static_assert(offsetof(search_report, number_code) == 204 && offsetof(search_report, accent_request) == 212);

// Reads the first (mode 1) or the next (any other mode) postal record of code
// and reports it. 1 a record was reported; 0 no further record (mode 0);
// 2 no record of the code (mode 1) or no further record (other modes).
// A next call continues after the postal data file's current record, so any
// read of that file between two calls moves where the next one continues.
int VQSRCH(Engine& e, std::string_view code, int mode, search_report& rep);

// The lookup behind VQSRCH; kind is always 'P' (postal code). Same results.
int report_on_screen(Engine& e, char kind, int mode, search_report& rep);
// 1 when the postal record just read (flag 1), or the next record read first
// (flag 0), carries SEARCH_POSTCODE; else 0. Counts reads in *count.
int search_tests(Engine& e, char kind, int* count, int flag);
// Reports the current postal record by its type, accents on request.
void report_postal(Engine& e, search_report& rep);
void report_civic(Engine& e, search_report& rep);
void report_served(Engine& e, search_report& rep);
void report_pobox(Engine& e, search_report& rep);
void report_rural(Engine& e, search_report& rep);
void report_general(Engine& e, search_report& rep);
// Puts the accented forms of the municipality and of the street name or
// installation qualifier into the report, where the record has them.
void check_accents(Engine& e, search_report& rep);

}  // namespace qarn
