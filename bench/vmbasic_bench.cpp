// The text toolkit's hottest functions (Edit, LSet, Seg, Val, Mid2) against
// bare loops that move the same bytes, over field-like texts.
//
//   cmake --preset bench && cmake --build --preset bench -j6
//   build/bench/bench/vmbasic_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qarn/vmbasic.h"
#include "ratio_reporter.h"

namespace {

// Blank-padded fields and loose input text, as the engine sees them.
const std::vector<std::string>& texts() {
    // Built on the first call and shared afterwards, so later passes time no string construction.
    // Every text needs at least 2 characters, because BM_BareCopy_Seg subtracts 2 from an unsigned
    // length; the shortest here has 6.
    static const std::vector<std::string> t = {
        "MONTREAL                      ",
        "  RUE   SAINTE-CATHERINE  OUEST ",
        "123 MAIN ST",
        "SAINT-JEAN-SUR-RICHELIEU      ",
        "PO BOX 4521",
        "  \tBAIE   ST  PAUL\t ",
        "H3B4W8",
        "RR 2 STN MAIN                                     ",
    };
    return t;
}

const std::vector<std::string>& numbers() {
    static const std::vector<std::string> n = {"123", "4521", "  17A", "000045", "2", "98765", "-12", "1500"};
    return n;
}

const std::string& record() {
    static const std::string r = [] {
        std::string s;
        // The length 160 is repeated as a literal in both Mid2 loops, so change them together.
        for (int i = 0; i < 160; ++i) s += static_cast<char>('A' + i % 26);
        return s;
    }();
    return r;
}

// The code is a template argument, so each value gets its own registered name, such as
// BM_Edit<152>, which main looks up.
template <int Code>
void BM_Edit(benchmark::State& st) {
    for (auto _ : st)
        for (const std::string& s : texts()) {
            auto r = qarn::Edit(s, Code);
            benchmark::DoNotOptimize(r);
        }
}

// Copies each text into a result-sized buffer: the least any Edit must do.
void BM_BareCopy_Edit(benchmark::State& st) {
    char buf[1000];
    for (auto _ : st)
        for (const std::string& s : texts()) {
            std::memcpy(buf, s.data(), s.size());
            buf[s.size()] = '\0';
            benchmark::DoNotOptimize(buf);
            // Makes the compiler assume buf is read here; otherwise it could drop the copies as
            // dead stores and the baseline would time an empty loop.
            benchmark::ClobberMemory();
        }
}

void BM_LSet(benchmark::State& st) {
    char buf[64];
    for (auto _ : st)
        for (const std::string& s : texts()) {
            qarn::LSet(buf, s, 40);
            benchmark::DoNotOptimize(buf);
            benchmark::ClobberMemory();
        }
}

void BM_BareCopy_LSet(benchmark::State& st) {
    char buf[64];
    for (auto _ : st)
        for (const std::string& s : texts()) {
            // Cuts or pads to exactly 40: a 6-character text copies 6 bytes and gets 34 blanks,
            // with the NUL at index 40.
            const std::size_t n = s.size() < 40 ? s.size() : 40;
            std::memcpy(buf, s.data(), n);
            std::memset(buf + n, ' ', 40 - n);
            buf[40] = '\0';
            benchmark::DoNotOptimize(buf);
            benchmark::ClobberMemory();
        }
}

void BM_Seg(benchmark::State& st) {
    for (auto _ : st)
        for (const std::string& s : texts()) {
            auto r = qarn::Seg(s, 3, 12);
            benchmark::DoNotOptimize(r);
        }
}

void BM_BareCopy_Seg(benchmark::State& st) {
    char buf[400];
    for (auto _ : st)
        for (const std::string& s : texts()) {
            // Takes offsets 2 to 11, at most 10 characters: "H3B4W8" gives 6 - 2 = 4, the text
            // "B4W8".
            const std::size_t n = (s.size() < 12 ? s.size() : 12) - 2;
            std::memcpy(buf, s.data() + 2, n);
            buf[n] = '\0';
            benchmark::DoNotOptimize(buf);
            benchmark::ClobberMemory();
        }
}

void BM_Mid2(benchmark::State& st) {
    const std::string& rec = record();
    for (auto _ : st)
        for (int at = 0; at < 160; at += 20) {
            auto r = qarn::Mid2(rec, at, 30);
            benchmark::DoNotOptimize(r);
        }
}

void BM_BareCopy_Mid2(benchmark::State& st) {
    const std::string& rec = record();
    char buf[401];
    for (auto _ : st)
        for (int at = 0; at < 160; at += 20) {
            // Only the last start is cut short: at 120 the 30 characters end at 150, but at 140
            // just 20 remain.
            const int n = at + 30 <= 160 ? 30 : 160 - at;
            std::memcpy(buf, rec.data() + at, static_cast<std::size_t>(n));
            buf[n] = '\0';
            benchmark::DoNotOptimize(buf);
            benchmark::ClobberMemory();
        }
}

void BM_Val(benchmark::State& st) {
    for (auto _ : st)
        for (const std::string& s : numbers()) benchmark::DoNotOptimize(qarn::Val(s));
}

void BM_BareCopy_Val(benchmark::State& st) {
    // atol skips leading blanks and stops at the first non-digit, so "  17A" gives 17; it reads
    // base 10, so "000045" gives 45.
    for (auto _ : st)
        for (const std::string& s : numbers()) benchmark::DoNotOptimize(std::atol(s.c_str()));
}

// The name is registered as written here and must match the strings in main's pairs table; a
// benchmark absent from that table still runs but gets no ratio line.
BENCHMARK(BM_Edit<152>);
BENCHMARK(BM_Edit<128>);
BENCHMARK(BM_Edit<2>);
BENCHMARK(BM_Edit<184>);
BENCHMARK(BM_BareCopy_Edit);
BENCHMARK(BM_LSet);
BENCHMARK(BM_BareCopy_LSet);
BENCHMARK(BM_Seg);
BENCHMARK(BM_BareCopy_Seg);
BENCHMARK(BM_Mid2);
BENCHMARK(BM_BareCopy_Mid2);
BENCHMARK(BM_Val);
BENCHMARK(BM_BareCopy_Val);

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own options, such as a name filter, out of argv, so it must come before
    // the run.
    benchmark::Initialize(&argc, argv);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // Each function over its bare copy (atol for Val) on the same inputs.
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_Edit<152>", "BM_BareCopy_Edit"}, {"BM_Edit<128>", "BM_BareCopy_Edit"},
        {"BM_Edit<2>", "BM_BareCopy_Edit"},   {"BM_Edit<184>", "BM_BareCopy_Edit"},
        {"BM_LSet", "BM_BareCopy_LSet"},      {"BM_Seg", "BM_BareCopy_Seg"},
        {"BM_Mid2", "BM_BareCopy_Mid2"},      {"BM_Val", "BM_BareCopy_Val"},
    };
    for (const auto& [fn, bare] : pairs) {
        auto a = rep.time.find(fn);
        auto b = rep.time.find(bare);
        // A filtered run can leave either side of a pair without a time; such a pair is skipped,
        // as is a baseline of zero, which would divide by zero.
        if (a == rep.time.end() || b == rep.time.end() || b->second <= 0) continue;
        // Above 1 means slower than the baseline: 30 against 10 prints 3.00x.
        std::printf("%-14s / %-18s %.2fx\n", fn, bare, a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}
