// The address parser: parse_st over a few thousand varied address texts on the
// sample reference tables, against a bare blank-splitting loop over the same
// texts, with a count of heap allocations made inside the timed loops.
//
//   cmake --preset bench && cmake --build --preset bench -j6
//   build/bench/bench/parse_bench     (RUVO_SAMPLE_DATA=dir/ for another data directory)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qarn/engine.h"
#include "qarn/parse.h"
#include "qarn/vqinit.h"
#include "ratio_reporter.h"

// Every global allocation is counted, so a parse that allocates shows up.
#include "../tests/alloc_counter.h"

namespace {

namespace fs = std::filesystem;

// Measures how long the parser takes for one address and sets that against a plain word splitter
// fed with the same texts. Setup starts one engine, blanks a template address and generates the
// texts; both benchmarks then share these through a global pointer. Each iteration takes the next
// text, resets the engine's parse state from the template and does its work in place. The reporter
// keeps both times by name, and main divides them once the runs are over. The engine has to be
// started before the runs and cleaned up only after them.
constexpr int kTexts = 4096;

struct Data {
    std::unique_ptr<qarn::Engine> engine;
    qarn::ParsedAddress blank{};  // BEFORE as the check driver blanks it
    std::vector<std::string> texts;
};
// Null until setup allocates it, and the benchmark bodies dereference it unchecked, so they may
// run only after setup has succeeded.
Data* g = nullptr;

// Deterministic varied address texts, each ending in the end mark " ^".
std::vector<std::string> make_texts(int n) {
    static const char* names[] = {"MAIN", "PRINCESS", "KING", "QUEEN", "BROCK", "UNION",
                                  "DIVISION", "JOHNSON", "SAINT-JACQUES", "DES PINS",
                                  "DU SEMINAIRE", "CHAMPLAIN", "5TH", "22ND", "LAKESHORE",
                                  "VICTORIA", "WELLINGTON", "O'CONNOR"};
    static const char* types[] = {"ST", "STREET", "AVE", "AVENUE", "RD", "ROAD", "BLVD", "CRES",
                                  "DR", "CRT", "PL", "WAY", "AUE", "TERRACE"};
    static const char* fr_types[] = {"RUE", "BOUL", "AVENUE", "CH", "PLACE", "MONTEE"};
    static const char* dirs[] = {"N", "S", "E", "W", "NE", "SW", "NORTH", "WEST", "OUEST", "NO"};
    static const char* suites[] = {"APT", "SUITE", "UNIT", "#", "APP", "BUREAU", "PH", "RM"};
    // Fixed seed, so runs of one build time the same texts. It must not be zero: the shifts and
    // XORs below would then yield zero for ever.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    auto rnd = [&](std::uint64_t m) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x % m;
    };
    // Taking the list by reference keeps its array type, so sizeof gives the whole table. With 18
    // names the index runs from 0 to 17.
    auto pick = [&](const auto& list) {
        return std::string(list[rnd(sizeof list / sizeof list[0])]);
    };
    // Gives 1 to top inclusive, so num(9) is never 0.
    auto num = [&](int top) { return std::to_string(1 + rnd(static_cast<std::uint64_t>(top))); };
    std::vector<std::string> v;
    v.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::string t;
        switch (rnd(20)) {
            case 0: t = num(9999) + " " + pick(names) + " " + pick(types); break;
            case 1: t = num(9999) + " " + pick(names) + " " + pick(types) + " " + pick(dirs); break;
            case 2: t = num(999) + " " + pick(names) + " " + pick(types) + " " + pick(suites) + " " + num(2000); break;
            case 3: t = num(2000) + "-" + num(999) + " " + pick(names) + " " + pick(types); break;
            case 4: t = num(999) + " " + pick(fr_types) + " " + pick(names) + " " + pick(dirs); break;
            case 5: t = "PO BOX " + num(9999); break;
            case 6: t = "PO BOX " + num(999) + " STN " + std::string(1, static_cast<char>('A' + rnd(26))); break;
            case 7: t = "CP " + num(999) + " SUCC BUREAU-CHEF"; break;
            case 8: t = "RR " + num(9); break;
            case 9: t = num(999) + " " + pick(names) + " " + pick(types) + " RR " + num(9); break;
            case 10: t = rnd(2) ? "GENERAL DELIVERY" : "POSTE RESTANTE"; break;
            // No blank after the number, so 7 gives the single word "7RD", whether or not that is
            // a correct ordinal.
            case 11: t = num(20) + "RD FLOOR " + num(999) + " " + pick(names) + " " + pick(types); break;
            case 12: t = num(999) + " " + pick(names) + " " + pick(types) + ",, UNIT " + num(99); break;
            case 13: t = num(9999) + " RGE RD " + num(30); break;
            case 14: t = "C/O SMITH PO BOX " + num(999); break;
            case 15: t = "ATTN ACCOUNTS PAYABLE BLDG B " + num(999) + " " + pick(names) + " " + pick(types) + " " + pick(dirs) + " APT " + num(99); break;
            case 16: t = num(999) + " " + pick(names) + " st. " + pick(dirs); break;
            case 17: t = "RURAL ROUTE " + num(9) + " SITE " + num(20) + " COMP " + num(40); break;
            case 18: t = "A " + num(9) + " " + num(999) + " " + pick(names) + " " + pick(types); break;
            // Only 19 lands here, since rnd(20) yields 0 to 19.
            default: t = num(999) + " " + pick(names) + " " + pick(types) + " 1/2"; break;
        }
        v.push_back(t + " ^");
    }
    return v;
}

fs::path data_dir() {
    if (const char* d = std::getenv("RUVO_SAMPLE_DATA")) return d;
    char exe[4096];
    // readlink writes no NUL, so one byte is held back for the terminator set below.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    exe[n] = '\0';
    // Two levels up from the program: build/bench/bench/parse_bench leads to
    // build/bench/sample-data.
    return fs::path(exe).parent_path().parent_path() / "sample-data";
}

bool setup() {
    g = new Data;
    g->engine = std::make_unique<qarn::Engine>();
    fs::path dir = data_dir();
    // The directory has to be given to the engine before VQINIT starts it up from there; 1 is its
    // success result.
    qarn::VQENV(*g->engine, 0, dir.string() + "/");
    qarn::StartMessage msg = {};
    if (qarn::VQINIT(*g->engine, msg, 0) != 1) {
        std::fprintf(stderr, "start-up on %s failed: %s\n", dir.c_str(), msg.c_str());
        return false;
    }
    auto& b = g->blank;
    b.record_type = b.address_type = b.civic_suffix = b.civic_parity = ' ';
    // A braced list deduces a single pointer type, so one loop can hold only fields of the same
    // type.
    for (auto* f : {&b.suite_designator, &b.civic_number, &b.street_type, &b.box_number,
                    &b.box_type, &b.installation_type, &b.general_delivery})
        f->set(" ");
    b.suite_number.set("");
    for (auto* f : {&b.street_name, &b.installation_area, &b.municipality})
        f->set(" ");
    for (auto* f : {&b.street_direction, &b.service_type, &b.province_code}) f->set(" ");
    b.installation_qualifier.set(" ");
    b.name_line.set(" ");
    b.route_number.lset("");
    b.postal_code.lset("K7L3N6");
    g->texts = make_texts(kTexts);
    return true;
}

// The check driver's per-address resets that the parser relies on.
void reset(qarn::ParserState& p, const std::string& text) {
    p.BEFORE = g->blank;
    p.ADDR_LINES_123.set(text);
    p.ADDR_LEN = static_cast<int>(text.size());
    p.EXTRA_INFO.set("");
    p.EXTRA_SEQUENCE.set("");
    p.Orig_language.set("");
    p.GD_FLAG.set("N");
}

void BM_ParseSt(benchmark::State& state) {
    qarn::Engine& e = *g->engine;
    std::size_t i = 0;
    // The count spans the whole loop, so an allocation made in reset would fail the run as well.
    const unsigned long before = alloc_counter::count();
    for (auto _ : state) {
        const std::string& t = g->texts[i++ % g->texts.size()];
        reset(e.parse, t);
        // reset leaves e.err alone, so its count is cleared here for each text.
        e.err.count = 0;
        qarn::parse_st(e, "ON");
        benchmark::DoNotOptimize(e.parse.BEFORE);
    }
    const unsigned long allocated = alloc_counter::count() - before;
    state.counters["allocs"] = static_cast<double>(allocated);
    // The reporter stores no time for a failed run, so main then prints no ratio.
    if (allocated != 0) state.SkipWithError("parse_st allocated on the heap");
}

// Bare baseline: the same resets, then the text split at blanks into the word
// array, with no recogniser.
void BM_BareSplit(benchmark::State& state) {
    qarn::Engine& e = *g->engine;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& t = g->texts[i++ % g->texts.size()];
        reset(e.parse, t);
        auto& S = e.parse.Street;
        int wc = 0;
        const char* s = e.parse.ADDR_LINES_123.c_str();
        // Words go into slots 1 to max_words, as wc is raised before use; slot 0 stays untouched
        // and surplus words are dropped.
        while (*s && wc < qarn::WordArray::max_words) {
            while (*s == ' ') ++s;
            const char* w = s;
            while (*s && *s != ' ') ++s;
            // "12 MAIN ST ^" fills slots 1 to 3 and leaves wc at 3, because the end mark is
            // skipped. Trailing blanks give an empty word, which s > w rejects.
            if (s > w && *w != '^') S.word_slot[++wc].set(std::string_view(w, static_cast<std::size_t>(s - w)));
        }
        e.parse.word_count = wc;
        benchmark::DoNotOptimize(S);
    }
}

// Registration happens before main, while g is still null; the bodies run only from
// RunSpecifiedBenchmarks.
BENCHMARK(BM_ParseSt);
BENCHMARK(BM_BareSplit);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!setup()) return 1;
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.time.find("BM_ParseSt");
    auto b = rep.time.find("BM_BareSplit");
    // Either name can be absent, through a filter or a failed run. Times of 600 and 150 would
    // print 4.0x.
    if (a != rep.time.end() && b != rep.time.end() && b->second > 0)
        std::printf("parse_st / bare split over %d texts: %.1fx\n", kTexts, a->second / b->second);
    benchmark::Shutdown();
    // The engine belongs to g, so it is cleaned up before g is deleted.
    qarn::VQCLEAN(*g->engine);
    delete g;
    return 0;
}
