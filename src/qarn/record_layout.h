// The byte layout of the fixed-width source records of a postal database:
// where each field starts (0-based) and how many bytes it takes. The engine
// unpacks records by these spans, ruvo-gendata writes by them, and
// data/gen_sample.py reads this file for its own writing, so keep each
// namespace and each field on a line of its own in the forms used below.
// data/postal/README.md describes the fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qarn::layout {

struct Span {
    std::uint16_t at;
    std::uint16_t width;
    constexpr std::size_t end() const { return std::size_t{at} + width; }
};

// Postal record (postal.dat), the part every record type shares.
namespace postal {
inline constexpr std::size_t length = 160;
inline constexpr Span record_type{0, 1};
inline constexpr Span address_type{1, 1};
inline constexpr Span province_code{2, 2};
inline constexpr Span major_community{4, 30};
inline constexpr Span municipality{115, 30};
inline constexpr Span postal_code{145, 6};
inline constexpr Span reserved{151, 5};
inline constexpr Span municipality_accent{156, 1};
inline constexpr Span lvr_flag{157, 1};
inline constexpr Span delivery_info_flag{158, 1};
inline constexpr Span unique_flag{159, 1};
inline constexpr Span key_area{0, 89};
}  // namespace postal

// Bytes 34-114 of a civic record (record type 1).
namespace civic {
inline constexpr Span street_name{34, 30};
inline constexpr Span street_type{64, 6};
inline constexpr Span street_direction{70, 2};
inline constexpr Span number_code{72, 1};
inline constexpr Span end_number{73, 6};
inline constexpr Span end_suffix{79, 1};
inline constexpr Span end_suite{80, 6};
inline constexpr Span name_accent{86, 1};
inline constexpr Span begin_number{90, 6};
inline constexpr Span begin_suffix{96, 1};
inline constexpr Span begin_suite{97, 6};
inline constexpr Span not_read{103, 12};
}  // namespace civic

// Bytes 34-114 of a street served by a route (record type 2).
namespace served {
inline constexpr Span street_name{34, 30};
inline constexpr Span street_type{64, 6};
inline constexpr Span street_direction{70, 2};
inline constexpr Span number_code{72, 1};
inline constexpr Span end_number{73, 6};
inline constexpr Span end_suffix{79, 1};
inline constexpr Span end_box{80, 5};
inline constexpr Span name_accent{85, 1};
inline constexpr Span begin_number{90, 6};
inline constexpr Span begin_suffix{96, 1};
inline constexpr Span begin_box{97, 5};
inline constexpr Span service_type{102, 2};
inline constexpr Span route_number{104, 4};
}  // namespace served

// Bytes 34-114 of a station record (record types 3 PO box, 4 rural route,
// 5 general delivery); the box range is of type 3 only, the route of type 4.
namespace station {
inline constexpr Span installation_area{34, 30};
inline constexpr Span installation_type{64, 5};
inline constexpr Span installation_qualifier{69, 15};
inline constexpr Span end_box{84, 5};
inline constexpr Span service_type{84, 2};
inline constexpr Span route_number{86, 4};
inline constexpr Span name_accent{90, 1};
inline constexpr Span aux_code{91, 4};
inline constexpr Span aux_text{95, 15};
inline constexpr Span begin_box{110, 5};
}  // namespace station

// Municipality cross-reference (muni_xref.dat).
namespace muni_xref {
inline constexpr std::size_t length = 71;
inline constexpr Span xref_letter{0, 1};
inline constexpr Span province_code{1, 2};
inline constexpr Span alternate_name{3, 30};
inline constexpr Span official_name{33, 30};
inline constexpr Span unused_63{63, 1};
inline constexpr Span name_kind{64, 1};
inline constexpr Span fsa{65, 3};
inline constexpr Span official_province{68, 2};
inline constexpr Span unused_70{70, 1};
}  // namespace muni_xref

// Street cross-reference (street_xref.dat).
namespace street_xref {
inline constexpr std::size_t length = 139;
inline constexpr Span xref_letter{0, 1};
inline constexpr Span province_code{1, 2};
inline constexpr Span municipality{3, 30};
inline constexpr Span old_street_name{33, 30};
inline constexpr Span old_street_type{63, 6};
inline constexpr Span old_street_direction{69, 2};
inline constexpr Span new_street_name{71, 30};
inline constexpr Span new_street_type{101, 6};
inline constexpr Span new_street_direction{107, 2};
inline constexpr Span new_municipality{109, 30};
}  // namespace street_xref

// Accent record (accent.dat).
namespace accent {
inline constexpr std::size_t length = 120;
inline constexpr Span plain_name{0, 60};
inline constexpr Span accented_name{60, 60};
}  // namespace accent

// Reference-table row (vqtabl.seq). DIRECT rows hold their text in
// direct_text, STREET rows in street_text with the row number beside it.
namespace table_row {
inline constexpr std::size_t length = 78;
inline constexpr Span table_name{0, 6};
inline constexpr Span entry_text{6, 35};
inline constexpr Span direct_text{9, 20};
inline constexpr Span street_text{6, 20};
inline constexpr Span street_row{26, 3};
inline constexpr Span entry_code{41, 1};
inline constexpr Span field_a{42, 6};
inline constexpr Span field_b{48, 6};
}  // namespace table_row

// ERRMSG rows of the reference tables: the message in two halves.
namespace errmsg_row {
inline constexpr Span message_head{6, 30};
inline constexpr Span error_number{42, 6};
inline constexpr Span message_tail{48, 30};
}  // namespace errmsg_row

}  // namespace qarn::layout
