// Exported entry points of the library: lifecycle, errors and version.
#include <cstdio>
#include <cstring>

#include "qarn/engine.h"
#include "store/kit.h"
#include "ruvo.h"
#include "ruvo_lib.h"

using ruvo::lib;

extern "C" {

namespace {

int init2(const char* path, unsigned int flags) {
    ruvo::Library& L = lib();
    L.ecode = 0;
    L.emesg.set("No error");

    // The test needs only to know whether the length reaches 4094.
    std::size_t n = path ? ::strnlen(path, 4094) : 0;
    if (n == 0 || n + 2 >= 4096) {
        L.emesg.set("Invalid parameters");
        L.ecode = 1;
        return 1;
    }
    std::memcpy(L.env_path.b, path, n);
    L.env_path.b[n] = '/';
    L.env_path.b[n + 1] = '\0';

    qarn::VQENV(L.engine, 0, L.env_path.view());
    if (qarn::VQINIT(L.engine, L.emesg, int(flags & 1u)) == 1) {
        L.kovo_ruvo_soa_valid = 1;
        return 0;
    }
    // A path refused before the database is reached leaves an open database
    // and its tables in service; every later failure has closed it.
    L.ecode = 2;
    return 2;
}

}  // namespace

KOVO_RUVO_API int kovo_ruvo_init2(const char* path, unsigned int flags) {
    return ruvo::guarded([&] { return init2(path, flags); },
                         [] {
                             // Nothing of a start-up cut short stays open.
                             ruvo::Library& L = lib();
                             qarn::VQCLEAN(L.engine);
                             std::snprintf(L.emesg.b, sizeof L.emesg.b,
                                           "Parameter mail.p error. File name: %s  Err: %d File: %d", "mail.p",
                                           store::ERR_NO_MEMORY, 0);
                             L.ecode = 2;
                             return 2;
                         });
}

KOVO_RUVO_API int kovo_ruvo_init(const char* path) { return kovo_ruvo_init2(path, 0); }

KOVO_RUVO_API int kovo_ruvo_geterr(char* buf, int len) {
    return ruvo::guarded(
        [&] {
            ruvo::Library& L = lib();
            if (buf != nullptr && len >= 1) {
                std::strncpy(buf, L.emesg.c_str(), std::size_t(len - 1));
                buf[len - 1] = '\0';
            }
            return L.ecode;
        },
        [] { return lib().ecode; });
}

KOVO_RUVO_API int kovo_ruvo_clean(void) {
    return ruvo::guarded([] { return qarn::VQCLEAN(lib().engine); }, [] { return 0; });
}

KOVO_RUVO_API int kovo_ruvo_version(char* buf) {
    return ruvo::guarded(
        [&] {
            if (buf != nullptr) std::memcpy(buf, ruvo::kovo_ruvo_build_info, KOVO_RUVO_VERSION_SIZE);
            return KOVO_RUVO_VERSION_NUMBER;
        },
        [] { return KOVO_RUVO_VERSION_NUMBER; });
}

}  // extern "C"
