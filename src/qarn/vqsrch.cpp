#include "qarn/vqsrch.h"

#include <cstring>

#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/vmbasic.h"

namespace qarn {

namespace {

constexpr int KEY_POSTAL_CODE = 1;
constexpr std::int16_t SET_POSTAL_CODE = 1;
constexpr int KEY_ACCENT = 12;
constexpr std::int16_t SET_ACCENT = 11;

// A view's field into the report's field of the same width, in one
// fixed-size move (the text up to the NUL is what counts). A field that ends
// in its NUL moves with it, so that the copy-out's loads of the report find
// each of their bytes in one store (which the CPU forwards).
template <std::size_t W>
inline void put(Field<W>& dst, const Field<W>& src) {
    if (src.b[W] == '\0') {
        std::memcpy(dst.b, src.b, W + 1);
    } else {
        std::memcpy(dst.b, src.b, W);
        dst.b[W] = '\0';
    }
}

// Fields every record type reports.
void report_common(const Post0& p0, search_report& rep) {
    put(rep.postal_code, p0.postal_code);
    put(rep.province_code, p0.province_code);
    put(rep.municipality, p0.municipality);
}

void suffix_text(char (&out)[7], char suffix) {
    std::memset(out, 0, sizeof out);
    switch (suffix) {
        case '1': std::memcpy(out, "1/4", 3); break;
        case '2': std::memcpy(out, "1/2", 3); break;
        case '3': std::memcpy(out, "3/4", 3); break;
        default: out[0] = suffix; out[1] = ' '; break;
    }
}

std::int32_t number_code(char c) { return c == '1' ? 1 : c == '2' ? 2 : 3; }

// The street and number range that civic and route-served records both hold
// (distinct views, fields of the same widths).
template <class StreetView>
void report_street(const StreetView& p, search_report& rep) {
    put(rep.street_name, p.street_name);
    put(rep.street_type, p.street_type);
    put(rep.street_direction, p.street_direction);
    put(rep.begin_number, p.begin_number);
    put(rep.end_number, p.end_number);
    suffix_text(rep.begin_suffix_text, p.begin_suffix);
    suffix_text(rep.end_suffix_text, p.end_suffix);
    rep.number_code = number_code(p.number_code);
}

// The delivery installation that PO-box, rural and general-delivery records
// all name.
template <class StationView>
void report_installation(const StationView& p, search_report& rep) {
    put(rep.installation_area, p.installation_area);
    put(rep.installation_type, p.installation_type);
    put(rep.installation_qualifier, p.installation_qualifier);
}

// The accented form of name: the accent record whose whole key is the name.
// The key is blank-padded to its full width, so a longer name that merely
// begins with this one (SAINT-LAURENT for SAINT) is never taken for it.
const Field<60>* accent_of(Engine& e, std::string_view name) {
    if (name.empty()) return nullptr;
    Field<60> key;
    key.lset(name);
    if (IGET(e, key.view(), 0, KIND_ACCENT, KEY_ACCENT, -1, SET_ACCENT) == -1) return nullptr;
    if (Edit(e.isam.VQACNT.plain_name.view(), TRIM).view() != name) return nullptr;
    return &e.isam.VQACNT.accented_name;
}

}  // namespace

int VQSRCH(Engine& e, std::string_view code, int mode, search_report& rep) {
    e.srch.SEARCH_POSTCODE.set(code);
    rep.postal_code.set(code);
    return report_on_screen(e, 'P', mode, rep);
}

int report_on_screen(Engine& e, char kind, int mode, search_report& rep) {
    int count = 0;
    if (mode == 1) {
        if (IGET(e, e.srch.SEARCH_POSTCODE.view(), 0, KIND_POSTAL, KEY_POSTAL_CODE, -1,
                 SET_POSTAL_CODE) == -1)
            return 2;
    } else if (search_tests(e, kind, &count, 0) == 0) {
        return mode == 0 ? 0 : 2;
    }
    report_postal(e, rep);
    return 1;
}

int search_tests(Engine& e, char kind, int* count, int flag) {
    if (kind != 'P') return 0;
    if (flag == 0) {
        // Next in postal-code order after the postal file's current record.
        if (IGET(e, e.srch.SEARCH_POSTCODE.view(), 4, KIND_POSTAL, KEY_POSTAL_CODE, 0,
                 SET_POSTAL_CODE) == -1)
            return 0;
        if (count) ++*count;
    }
    return same_text(e.isam.VQPOST0.postal_code, e.srch.SEARCH_POSTCODE) ? 1 : 0;
}

void report_postal(Engine& e, search_report& rep) {
    rep.record_type = e.isam.VQPOST0.record_type;
    switch (rep.record_type) {
        case '1': report_civic(e, rep); break;
        case '2': report_served(e, rep); break;
        case '3': report_pobox(e, rep); break;
        case '4': report_rural(e, rep); break;
        case '5': report_general(e, rep); break;
        default: break;
    }
    if (rep.accent_request != 0) check_accents(e, rep);
}

void report_civic(Engine& e, search_report& rep) {
    const Post1& p = e.isam.VQPOST1;
    report_common(e.isam.VQPOST0, rep);
    report_street(p, rep);
    put(rep.begin_suite, p.begin_suite);
    put(rep.end_suite, p.end_suite);
}

void report_served(Engine& e, search_report& rep) {
    const Post2& p = e.isam.VQPOST2;
    report_common(e.isam.VQPOST0, rep);
    report_street(p, rep);
    put(rep.begin_box, p.begin_box);
    put(rep.end_box, p.end_box);
    put(rep.service, p.service_type);
    put(rep.route_number, p.route_number);
}

void report_pobox(Engine& e, search_report& rep) {
    const Post3& p = e.isam.VQPOST3;
    report_common(e.isam.VQPOST0, rep);
    report_installation(p, rep);
    put(rep.begin_box, p.begin_box);
    put(rep.end_box, p.end_box);
    rep.service.set("PO");
    rep.unique = p.unique_flag == 'Y' ? 1 : 0;
}

void report_rural(Engine& e, search_report& rep) {
    const Post4& p = e.isam.VQPOST4;
    report_common(e.isam.VQPOST0, rep);
    report_installation(p, rep);
    put(rep.service, p.service_type);
    put(rep.route_number, p.route_number);
    rep.address_type = e.isam.VQPOST0.address_type;
}

void report_general(Engine& e, search_report& rep) {
    const Post5& p = e.isam.VQPOST5;
    report_common(e.isam.VQPOST0, rep);
    report_installation(p, rep);
    rep.service.set("GD");
}

void check_accents(Engine& e, search_report& rep) {
    const KeyedReads& k = e.isam;
    const char type = k.VQPOST0.record_type;

    if (k.VQPOST0.municipality_accent == 'A' || k.VQPOST0.municipality_accent == 'B') {
        if (const Field<60>* acc = accent_of(e, Edit(k.VQPOST0.municipality.view(), TRIM)))
            rep.municipality.set(Edit(Left(acc->view(), 30), TRIM));
    }

    bool street = type == '1' || type == '2';
    char name_accent = type == '1'   ? k.VQPOST1.name_accent
                       : type == '2' ? k.VQPOST2.name_accent
                       : type == '3' ? k.VQPOST3.name_accent
                       : type == '4' ? k.VQPOST4.name_accent
                       : type == '5' ? k.VQPOST5.name_accent
                                     : '\0';
    if (name_accent != 'Y') return;
    // Street names come from the civic view for types 1 and 2 alike (same
    // bytes); qualifiers from the PO-box view for every station type.
    auto name = street ? Edit(k.VQPOST1.street_name.view(), TRIM_BOTH)
                       : Edit(k.VQPOST3.installation_qualifier.view(), TRIM_BOTH);
    const Field<60>* acc = accent_of(e, name);
    if (!acc) return;
    if (street)
        rep.street_name.set(Edit(acc->view(), TRIM));
    else
        rep.installation_qualifier.set(Edit(acc->view(), TRIM));
}

}  // namespace qarn
