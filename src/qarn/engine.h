// The engine's process-wide records, gathered in one object. The library
// interface owns the process's instance; tests make their own.
#pragma once

#include "qarn/can_prov.h"
#include "qarn/isam.h"
#include "qarn/parse.h"
#include "qarn/tables.h"
#include "qarn/uniq_err.h"
#include "qarn/vqchek.h"
#include "qarn/vqinit.h"
#include "qarn/vqsrch.h"

namespace qarn {

struct Engine {
    ErrorList err{};        // per-address error numbers
    Startup start{};        // data directory, start-up class, statistics
    Tables tables{};        // reference tables, message texts, number words
    KeyedReads isam{};      // the open store and the record views
    ParserState parse{};    // parsed-address records and word array
    ProvinceState prov{};   // province settlement's working values
    SearchState srch{};     // postal-code search
    CheckerState chek{};    // address checker

    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

}  // namespace qarn
