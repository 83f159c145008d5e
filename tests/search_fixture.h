// A small postal database with a record of every delivery type under one
// postal code, neighbours on both sides, and accent records.
#pragma once

#include <string>
#include <vector>

#include "store_fixture.h"

namespace search_fixture {

using fixture::record;

// Under K1A0B1, in this order: civic, street served by a route, PO box,
// rural route, general delivery.
inline const std::vector<std::string> kPostal = {
    record(160, {{0, "11ON"}, {4, "OTTAWA"}, {34, "BANK"}, {64, "ST"}, {72, "1000099"},
                 {90, "000001"}, {115, "OTTAWA"}, {145, "K1A0A9"}, {156, "NNNN"}}),
    // Civic: even numbers 2A .. 98 1/2, suites 101 .. 1999, street and
    // municipality with accented forms.
    record(160, {{0, "11QC"}, {4, "MONTREAL"}, {34, "ECOLE"}, {64, "RUE"}, {70, "E"}, {72, "2"},
                 {73, "0000982"}, {80, "1999"}, {86, "Y"}, {90, "000002A"}, {97, "101"},
                 {115, "MONTREAL"}, {145, "K1A0B1"}, {156, "ANYN"}}),
    // Served: odd numbers 1 .. 99, boxes 00001 .. 00099 on RR 12; the street
    // has no accent record of its own, only a longer name beginning with it.
    record(160, {{0, "21QC"}, {4, "MONTREAL"}, {34, "SAINT"}, {64, "CH"}, {72, "1000099 00099Y"},
                 {90, "000001 00001RR0012"}, {115, "MONTREAL"}, {145, "K1A0B1"}, {156, "MNNN"}}),
    // PO box 100 .. 300 at STN LEVIS, unique code.
    record(160, {{0, "32QC"}, {4, "MONTREAL"}, {34, "MONTREAL"}, {64, "STN"}, {69, "LEVIS"},
                 {84, "00300"}, {90, "Y"}, {110, "00100"}, {115, "MONTREAL"}, {145, "K1A0B1"},
                 {156, "BNNY"}}),
    // Rural route RR 3.
    record(160, {{0, "42QC"}, {4, "MONTREAL"}, {34, "MONTREAL"}, {64, "STN"}, {69, "MAIN"},
                 {84, "RR0003"}, {115, "MONTREAL"}, {145, "K1A0B1"}, {156, "NNNN"}}),
    // General delivery.
    record(160, {{0, "52QC"}, {4, "MONTREAL"}, {34, "MONTREAL"}, {64, "PO"}, {69, "CENTRE"},
                 {115, "MONTREAL"}, {145, "K1A0B1"}, {156, "NNNN"}}),
    record(160, {{0, "11ON"}, {4, "OTTAWA"}, {34, "ELGIN"}, {64, "ST"}, {72, "3000010"},
                 {90, "000001"}, {115, "OTTAWA"}, {145, "K1A0B2"}, {156, "NNNN"}}),
};

// Accented names in the library's accent keys ("*" is E acute).
inline const std::vector<std::string> kAccent = {
    record(120, {{0, "ECOLE"}, {60, "*COLE"}}),
    record(120, {{0, "LEVIS"}, {60, "L*VIS"}}),
    record(120, {{0, "MONTREAL"}, {60, "MONTR*AL"}}),
    record(120, {{0, "SAINT-LAURENT"}, {60, "SAINT-LAUR*NT"}}),
};

// Source and built data directory; error is empty when the build succeeded.
struct Dir : fixture::BuiltDir {
    explicit Dir(const std::vector<std::string>& postal = kPostal)
        : BuiltDir({.postal = fixture::lines(postal),
                    .accent = fixture::lines(kAccent),
                    .tables = record(78, {{0, "SUITE APT"}, {41, "EAPT"}}) + "\n"}) {}
};

}  // namespace search_fixture
