// The per-address list of distinct error numbers.
#pragma once

#include <cstdint>

namespace qarn {

struct Engine;

struct ErrorList {
    static constexpr int capacity = 33;
    std::int32_t PARAM_ERR[capacity] = {};
    int count = 0;  // entries of PARAM_ERR
};

// Error numbers. Below 54 they pair by component: the even number says the
// input's value differs from the data (and was replaced), the odd partner
// that the input had none (and it was filled in).
constexpr int NO_MATCH = 1;  // nothing usable matched; replaces the list
constexpr int CIVIC_NUMBER = 6;
constexpr int CIVIC_NUMBER_ADDED = 7;
constexpr int CIVIC_SUFFIX = 8;
constexpr int CIVIC_SUFFIX_ADDED = 9;
constexpr int STREET_NAME = 10;
constexpr int STREET_NAME_ADDED = 11;
constexpr int STREET_TYPE = 12;
constexpr int STREET_TYPE_ADDED = 13;
constexpr int STREET_DIRECTION = 14;
constexpr int STREET_DIRECTION_ADDED = 15;
constexpr int SUITE_DESIGNATOR = 16;  // missing or not recognised
constexpr int SUITE_NUMBER = 18;
constexpr int SUITE_NUMBER_ADDED = 19;
constexpr int DELIVERY_MODE_INCONSISTENT = 20;
constexpr int ROUTE_AS_CIVIC = 22;  // a street served by a route, given as a civic address
constexpr int SERVICE_TYPE = 24;
constexpr int SERVICE_TYPE_ADDED = 25;
constexpr int ROUTE_NUMBER = 26;
constexpr int ROUTE_NUMBER_ADDED = 27;
constexpr int BOX_WORD_FORM = 28;  // PO followed by a box word other than BOX
constexpr int BOX_DESIGNATOR = 30;
constexpr int BOX_DESIGNATOR_ADDED = 31;
constexpr int BOX_NUMBER = 32;
constexpr int BOX_NUMBER_ADDED = 33;
constexpr int GENERAL_DELIVERY = 36;
constexpr int GENERAL_DELIVERY_ADDED = 37;
constexpr int INSTALLATION_AREA = 40;
constexpr int INSTALLATION_AREA_ADDED = 41;
constexpr int INSTALLATION_TYPE = 42;
constexpr int INSTALLATION_TYPE_ADDED = 43;
constexpr int INSTALLATION_QUALIFIER = 44;
constexpr int INSTALLATION_QUALIFIER_ADDED = 45;
constexpr int MUNICIPALITY = 46;
constexpr int MUNICIPALITY_ADDED = 47;
constexpr int PROVINCE = 48;
constexpr int PROVINCE_ADDED = 49;
constexpr int POSTAL_CODE = 50;
constexpr int POSTAL_CODE_ADDED = 51;
constexpr int LINES_TOO_LONG = 70;
constexpr int STREET_NAME_TOO_LONG = 72;
constexpr int MUNICIPALITY_SHORT_NAME = 73;  // name too long, its short name used
constexpr int ADDRESS_FORM = 80;             // form of the address changed
constexpr int APPROXIMATE = 81;              // beside the number of the component changed
constexpr int ORDINAL = 82;                  // ordinal in the street name repaired
constexpr int LANGUAGE_OR_ACCENTS = 83;
constexpr int CROSS_REFERENCE = 84;          // name replaced through a cross-reference
constexpr int LEFTOVER_TEXT = 86;
constexpr int LONE_A_AS_APT = 89;
constexpr int ABBREVIATIONS_ONLY = 90;
constexpr int WORD_ABBREVIATED = 92;         // a full word replaced by its abbreviation
constexpr int PARITY_OR_AMBIGUOUS = 93;      // civic-number parity, or an ambiguous match
constexpr int NOT_PROCESSABLE = 99;          // replaces the list

// Keeps e.err.PARAM_ERR, whose entry count is e.err.count.
// A positive code appends it and drops earlier entries of the same number and
// its partners (1 and 99 replace the whole list); -1 empties the list; a code
// below -1 removes the last entry equal to its absolute value. An append to a
// full list is refused. Slots vacated by a removal are zeroed.
void Unique_err(Engine& e, int code);

}  // namespace qarn
