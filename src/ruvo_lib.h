// The library interface's process-wide state, shared by the exported entry points.
#pragma once

#include "qarn/engine.h"
#include "qarn/field.h"
#include "ruvo_guard.h"

namespace ruvo {

struct Library {
    qarn::Engine engine;              // the process's one engine
    int ecode = 0;                    // code of the last initialisation or address check
    qarn::Field<255> emesg = {};      // its message
    qarn::Field<4095> env_path = {};  // the data directory the host passed, with "/"
    int kovo_ruvo_soa_valid = 0;      // 1 while a Statement of Accuracy may be written
};

// The one instance, built on first use; inline, so that a check or search
// reaches it without a call.
inline Library& lib() {
    static Library instance;
    return instance;
}

// The library is initialised exactly while its postal database is open: a
// start-up succeeded and neither a clean nor a failed reopening followed.
// Checks and searches call this first and refuse to run when it is false.
inline bool initialised(const Library& L) { return L.engine.isam.kit.is_open(); }
inline bool initialised() { return initialised(lib()); }

// A calendar date.
struct Ymd {
    int year, month, day;
};
// Today's local date as the statement reads it. Tests may point this at a fixed date.
using TodayFn = Ymd (*)();
extern TodayFn report_today;
Ymd local_today();

// The version text, kept apart from the exported zud_build_info, which a host
// could overwrite.
extern const char kovo_ruvo_build_info[];

}  // namespace ruvo
