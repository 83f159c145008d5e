// The candidate search's working values and its stretches, for the engine and
// its tests. Read_postal (vqchek.h) is the only entry the checker uses.
#pragma once

#include <cstdint>
#include <string_view>

#include "qarn/field.h"
#include "qarn/vqchek.h"

namespace qarn::search {

struct Search;

// The routines the search hands work to. Read_postal uses the engine's own;
// a test may replace one to drive the search's decisions directly.
struct Calls {
    void (*score)(Search&) = nullptr;      // scores the candidate in the views
    int (*walk_step)(Search&, std::int64_t& position) = nullptr;  // one Read_next
    int (*fix)(Search&) = nullptr;         // To_fix_or_not: 0 correct, 1 not
    int (*muni_repair)(Search&) = nullptr; // Bad_muni
    void (*station_repair)(Search&) = nullptr;  // Delmode_cor
    // Told of every keyed read the search makes itself, with its answer.
    void (*on_read)(void* ctx, std::string_view key, int mode, int kind, int keyno,
                    std::int16_t set, std::int64_t answer) = nullptr;
    void* ctx = nullptr;
};

// One call of Read_postal: its arguments and its per-search values.
struct Search {
    Engine& e;
    char& ambiguity_flag;
    int& full_match_count;
    address_rec& in;
    char& result_state;
    const check_param& param;
    Calls calls;

    Field<30> muni_key = {};
    Field<89> search_key = {};
    int pc_candidate_count = 0;
    Field<31> skipped_community = {};
    long number_value = 0;
    char street_retry = 'N';
    char bare_number_tried = 'N';
    char suffixed_number_tried = 'N';
    char ordinal_word_tried = 'N';
    Field<30> street_number_text = {{' ', '\0'}};
    Field<30> dropped_word = {};
    int next_variant = 1;  // name variants are tried once each per call
};

// How a stretch ends: on to the closing, or Read_postal returns at once.
enum class End { closing, return_now };

// Read_postal with the given calls (null members take the engine's routines).
int run(Search& s);
// The correction from the best candidate in VQWHOLE_SAVE (THIS_PATTERN and
// BEST_PATTERN as the fix decision left them).
End correction(Search& s);
// The street phase; it always ends at the fix decision, which the caller makes.
void street_phase(Search& s);

}  // namespace qarn::search
