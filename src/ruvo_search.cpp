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

int addrsearch(int flags, const char* code, int mode, kovo_ruvo_search_rec* rec, bool suites) {
    using qarn::search_report;
    using ruvo::copy_qar;
    using ruvo::copy_stnum;
    if (code == nullptr || rec == nullptr || !ruvo::initialised()) return KOVO_RUVO_SEARCH_INVALID;

    char six[6];
    int k = 0;
    for (const char* p = code; *p != '\0' && k < 6; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '-') six[k++] = *p;
    if (k < 6) return KOVO_RUVO_SEARCH_INVALID;

    search_report rep;
    std::memset(&rep, 0, sizeof rep);
    rep.number_code = -1;
    rep.accent_request = flags & KOVO_RUVO_SEARCH_ACCENTS;
    int r = qarn::VQSRCH(lib().engine, std::string_view(six, 6), mode, rep);
    if (r == 2) return KOVO_RUVO_SEARCH_INVALID;

    // Widths count report bytes: most take the field's NUL as their last byte
    // and so keep the field's trailing blanks.
    const char* R = reinterpret_cast<const char*>(&rep);
    auto at = [R](std::size_t off) { return R + off; };
    const int cv = (flags & KOVO_RUVO_SEARCH_ACCENTS) ? 1 : 0;
    copy_qar(rec->municipality, at(offsetof(search_report, municipality)), 31, 1, cv);
    copy_qar(rec->province, at(offsetof(search_report, province_code)), 3, 1, cv);
    ruvo::copy_cpc(rec->postal_code, at(offsetof(search_report, postal_code)), 7, 1);
    copy_qar(rec->street_name, at(offsetof(search_report, street_name)), 31, 1, cv);
    copy_qar(rec->street_type, at(offsetof(search_report, street_type)), 7, 1, cv);
    copy_qar(rec->street_direction, at(offsetof(search_report, street_direction)), 3, 1, cv);
    copy_qar(rec->service, at(offsetof(search_report, service)), 7, 1, cv);
    copy_stnum(rec->route_number, at(offsetof(search_report, route_number)), 7);
    copy_qar(rec->installation_area, at(offsetof(search_report, installation_area)), 31, 1, cv);
    copy_qar(rec->installation_type, at(offsetof(search_report, installation_type)), 7, 1, cv);
    copy_qar(rec->installation_qualifier, at(offsetof(search_report, installation_qualifier)), 15, 1, cv);
    rec->record_type = rep.record_type;
    copy_stnum(rec->begin_number, at(offsetof(search_report, begin_number)), 7);
    copy_qar(rec->begin_suffix, at(offsetof(search_report, begin_suffix_text)), 3, 1, cv);
    copy_qar(rec->begin_box, at(offsetof(search_report, begin_box)), 7, 1, cv);
    copy_stnum(rec->end_number, at(offsetof(search_report, end_number)), 7);
    copy_qar(rec->end_suffix, at(offsetof(search_report, end_suffix_text)), 3, 1, cv);
    copy_qar(rec->end_box, at(offsetof(search_report, end_box)), 7, 1, cv);
    rec->number_code = rep.number_code;
    if (suites) {
        copy_qar(rec->begin_suite, at(offsetof(search_report, begin_suite)), 7, 1, cv);
        copy_qar(rec->end_suite, at(offsetof(search_report, end_suite)), 7, 1, cv);
    }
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
