// Exported search by postal code: the caller's code cleaned to six
// characters, the engine's search, and its report copied into the caller's
// record.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "qarn/engine.h"
#include "qarn/vqsrch.h"
#include "ruvo.h"
#include "ruvo_convert.h"
#include "ruvo_lib.h"

using ruvo::lib;

static_assert(sizeof(kovo_ruvo_search_rec) == KOVO_RUVO_SEARCH_REC2_SIZE);
static_assert(offsetof(kovo_ruvo_search_rec, municipality) == 160);
static_assert(offsetof(kovo_ruvo_search_rec, province) == 192);
static_assert(offsetof(kovo_ruvo_search_rec, postal_code) == 224);
static_assert(offsetof(kovo_ruvo_search_rec, street_name) == 252);
static_assert(offsetof(kovo_ruvo_search_rec, street_type) == 284);
static_assert(offsetof(kovo_ruvo_search_rec, street_direction) == 292);
static_assert(offsetof(kovo_ruvo_search_rec, service) == 312);
static_assert(offsetof(kovo_ruvo_search_rec, route_number) == 320);
static_assert(offsetof(kovo_ruvo_search_rec, installation_area) == 328);
static_assert(offsetof(kovo_ruvo_search_rec, installation_type) == 360);
static_assert(offsetof(kovo_ruvo_search_rec, installation_qualifier) == 368);
static_assert(offsetof(kovo_ruvo_search_rec, record_type) == 467);
static_assert(offsetof(kovo_ruvo_search_rec, begin_number) == 752);
static_assert(offsetof(kovo_ruvo_search_rec, begin_suffix) == 760);
static_assert(offsetof(kovo_ruvo_search_rec, begin_box) == 764);
static_assert(offsetof(kovo_ruvo_search_rec, end_number) == 772);
static_assert(offsetof(kovo_ruvo_search_rec, end_suffix) == 780);
static_assert(offsetof(kovo_ruvo_search_rec, end_box) == 784);
static_assert(offsetof(kovo_ruvo_search_rec, number_code) == 792);
static_assert(offsetof(kovo_ruvo_search_rec, begin_suite) == KOVO_RUVO_SEARCH_REC_SIZE);
static_assert(offsetof(kovo_ruvo_search_rec, end_suite) == 804);

namespace {

using qarn::search_report;

// The copies that run on past their field take the member right after it.
static_assert(offsetof(search_report, route_number) ==
              offsetof(search_report, service) + sizeof search_report::service);
static_assert(offsetof(search_report, installation_qualifier) ==
              offsetof(search_report, installation_type) + sizeof search_report::installation_type);
static_assert(offsetof(search_report, unused_172) ==
              offsetof(search_report, begin_box) + sizeof search_report::begin_box);
static_assert(offsetof(search_report, unused_200) ==
              offsetof(search_report, end_box) + sizeof search_report::end_box);

// The report into the caller's record. Most copies take the field's NUL as
// their last byte and so keep the field's trailing blanks; four run on into
// the member after their field. Convert is a template argument so that the
// common copy without accent conversion tests nothing for it.
template <int Convert>
[[gnu::always_inline]] inline void copy_out(const search_report& rep, kovo_ruvo_search_rec* rec, bool suites) {
    using ruvo::copy_cpc;
    using ruvo::copy_qar;
    using ruvo::copy_qar_prefix;
    using ruvo::copy_qar_run_on;
    using ruvo::copy_stnum;
    using ruvo::Take;
    copy_qar<Take::with_nul>(rec->municipality, rep.municipality, 1, Convert);
    copy_qar<Take::with_nul>(rec->province, rep.province_code, 1, Convert);
    copy_cpc<Take::with_nul>(rec->postal_code, rep.postal_code, 1);
    copy_qar<Take::with_nul>(rec->street_name, rep.street_name, 1, Convert);
    copy_qar<Take::with_nul>(rec->street_type, rep.street_type, 1, Convert);
    copy_qar<Take::with_nul>(rec->street_direction, rep.street_direction, 1, Convert);
    copy_qar_run_on<7>(rec->service, rep.service, rep.route_number, 1, Convert);
    copy_stnum<7>(rec->route_number, rep.route_number);
    copy_qar<Take::with_nul>(rec->installation_area, rep.installation_area, 1, Convert);
    copy_qar_run_on<7>(rec->installation_type, rep.installation_type, rep.installation_qualifier, 1, Convert);
    copy_qar(rec->installation_qualifier, rep.installation_qualifier, 1, Convert);
    rec->record_type = rep.record_type;
    copy_stnum<7>(rec->begin_number, rep.begin_number);
    copy_qar_prefix<3>(rec->begin_suffix, rep.begin_suffix_text, 1, Convert);
    copy_qar_run_on<7>(rec->begin_box, rep.begin_box, rep.unused_172, 1, Convert);
    copy_stnum<7>(rec->end_number, rep.end_number);
    copy_qar_prefix<3>(rec->end_suffix, rep.end_suffix_text, 1, Convert);
    copy_qar_run_on<7>(rec->end_box, rep.end_box, rep.unused_200, 1, Convert);
    rec->number_code = rep.number_code;
    if (suites) {
        copy_qar<Take::with_nul>(rec->begin_suite, rep.begin_suite, 1, Convert);
        copy_qar<Take::with_nul>(rec->end_suite, rep.end_suite, 1, Convert);
    }
}

// What a byte of the caller's code does: ends it, is left out, or is kept.
enum : unsigned char { CODE_KEEP, CODE_SKIP, CODE_END };
struct CodeBytes {
    unsigned char kind[256] = {};
    constexpr CodeBytes() {
        kind[0] = CODE_END;
        for (unsigned char c : {' ', '\t', '\n', '-'}) kind[c] = CODE_SKIP;
    }
};
constexpr CodeBytes code_bytes;

// The report of a next call that finds no further record: empty but for
// number_code and the code searched.
constexpr search_report kNoRecord = [] {
    search_report r{};
    r.number_code = -1;
    return r;
}();

// Whether the search left the report empty: all zero but for the code
// searched, number_code and the accent request.
bool holds_no_record(const search_report& rep) {
    constexpr std::size_t from = offsetof(search_report, address_type);
    constexpr std::size_t to = offsetof(search_report, number_code);
    static_assert(offsetof(search_report, record_type) == 0 && offsetof(search_report, postal_code) == 1 &&
                  from == 1 + sizeof rep.postal_code && to - from >= 8);
    const char* p = reinterpret_cast<const char*>(&rep);
    std::uint64_t any = static_cast<unsigned char>(rep.record_type) | static_cast<std::uint32_t>(rep.unique);
    for (std::size_t i = from; i + 8 <= to; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        any |= w;
    }
    std::uint64_t last;  // the last eight bytes, over the words above where they overlap
    std::memcpy(&last, p + to - 8, 8);
    return (any | last) == 0;
}

// What a next call that finds no further record writes. Copied from the
// constant empty report, the fields become constant stores; only the code is
// the caller's. Out of line, as is the copy with accents, so that the common
// copy keeps its helpers inline.
[[gnu::noinline]] void copy_no_record(const search_report& rep, kovo_ruvo_search_rec* rec, bool suites) {
    copy_out<0>(kNoRecord, rec, suites);
    ruvo::copy_cpc<ruvo::Take::with_nul>(rec->postal_code, rep.postal_code, 1);
    rec->number_code = rep.number_code;
}

[[gnu::noinline]] void copy_with_accents(const search_report& rep, kovo_ruvo_search_rec* rec, bool suites) {
    copy_out<1>(rep, rec, suites);
}

int addrsearch(int flags, const char* code, int mode, kovo_ruvo_search_rec* rec, bool suites) {
    if (code == nullptr || rec == nullptr) return KOVO_RUVO_SEARCH_INVALID;
    ruvo::Library& L = lib();
    if (!ruvo::initialised(L)) return KOVO_RUVO_SEARCH_INVALID;

    char six[6];
    const auto keep = [](char c) { return code_bytes.kind[static_cast<unsigned char>(c)] == CODE_KEEP; };
    // A code written without a gap is taken whole; each test stops before
    // reading past the end of a shorter text.
    if (keep(code[0]) && keep(code[1]) && keep(code[2]) && keep(code[3]) && keep(code[4]) && keep(code[5])) {
        std::memcpy(six, code, 6);
    } else {
        int k = 0;
        for (const char* p = code; k < 6; ++p) {
            const unsigned char kind = code_bytes.kind[static_cast<unsigned char>(*p)];
            if (kind == CODE_END) return KOVO_RUVO_SEARCH_INVALID;
            if (kind == CODE_KEEP) six[k++] = *p;
        }
    }

    search_report rep;
    qarn::clear_bytes(&rep, sizeof rep);
    rep.number_code = -1;
    rep.accent_request = flags & KOVO_RUVO_SEARCH_ACCENTS;
    int r = qarn::VQSRCH(L.engine, std::string_view(six, 6), mode, rep);
    if (r == 2) return KOVO_RUVO_SEARCH_INVALID;
    if (r == 0 && holds_no_record(rep))
        copy_no_record(rep, rec, suites);
    else if (flags & KOVO_RUVO_SEARCH_ACCENTS)
        copy_with_accents(rep, rec, suites);
    else
        copy_out<0>(rep, rec, suites);
    return r == 1 ? 0 : KOVO_RUVO_SEARCH_END;
}

}  // namespace

extern "C" {

KOVO_RUVO_API int kovo_ruvo_addrsearch(int flags, const char* code, int mode, kovo_ruvo_search_rec* rec) {
    return ruvo::guarded([&] { return addrsearch(flags, code, mode, rec, false); },
                         [] { return KOVO_RUVO_SEARCH_INVALID; });
}

KOVO_RUVO_API int kovo_ruvo_addrsearch2(int flags, const char* code, int mode, kovo_ruvo_search_rec* rec) {
    return ruvo::guarded([&] { return addrsearch(flags, code, mode, rec, true); },
                         [] { return KOVO_RUVO_SEARCH_INVALID; });
}

}  // extern "C"
