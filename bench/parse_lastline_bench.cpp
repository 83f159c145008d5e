// Last-line splitter against a bare baseline: the same lines copied into the
// three outputs with memcpy, so the ratio is the price of the splitting.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "ruvo.h"

namespace {

// Lines of every kind the splitter meets: Canadian and American, codes with
// and without gaps, misspelt and multi-word provinces, exception words,
// accents, commas, long municipalities, no province or code at all.
const char* const kLines[] = {
    "OTTAWA ON K1A 0B1",
    "TORONTO ONTARIO M5V1J2",
    "MONTREAL, QC H3Z 2Y7",
    "ST ALBERT ALTA T8N 1A1",
    "ST JOHN'S NEWFOUNDLAND AND LABRADOR A1C 5M2",
    "L\xC9VIS QU\xC9" "BEC G6V 6N2",
    "TROIS-RIVIERES QC G9A 5H7",
    "VANCOUVER BRITISH COLUMBIA V6B 4Y8",
    "YELLOWKNIFE N.W.T. X1A 2L9",
    "CHARLOTTETOWN PRINCE EDWARD ISLAND C1A 7N8",
    "SASKATOON SASKATCHEWN S7K 1J5",
    "BUFFALO NY 14202-1234",
    "SAN FRANCISCO CALIFORNIA 94103",
    "WASHINGTON D.C. 20500",
    "NORTH LITTLE ROCK ARKANSAS 72114 1234",
    "SAINT-JEAN-SUR-RICHELIEU",
    "RIVIERE-DU-LOUP TEMISCOUATA QUEBEC",
    "THE TOWNSHIP OF MIDDLESEX CENTRE MIDDLESEX COUNTY ONTARIO N0L 1R0",
};

struct Lines {
    std::vector<std::string> text;
    std::size_t bytes = 0;
    Lines() {
        for (const char* l : kLines) {
            text.emplace_back(l);
            bytes += text.back().size();
        }
    }
};

const Lines& lines() {
    static const Lines l;
    return l;
}

constexpr int kOut = 64;

void BM_Parse(benchmark::State& state) {
    char m[kOut], p[kOut], c[kOut];
    for (auto _ : state) {
        for (const std::string& l : lines().text) {
            int r = kovo_ruvo_parse(l.c_str(), m, kOut, p, kOut, c, kOut);
            benchmark::DoNotOptimize(r);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines().text.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(lines().bytes));
}
BENCHMARK(BM_Parse);

// Every line copied whole into each output, NUL included: the floor of any
// routine that fills the three buffers from the line.
void BM_BareCopy(benchmark::State& state) {
    char m[kOut], p[kOut], c[kOut];
    for (auto _ : state) {
        for (const std::string& l : lines().text) {
            std::size_t n = l.size() < kOut ? l.size() + 1 : kOut;
            std::memcpy(m, l.data(), n);
            std::memcpy(p, l.data(), n);
            std::memcpy(c, l.data(), n);
            benchmark::DoNotOptimize(m);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(c);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines().text.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(lines().bytes));
}
BENCHMARK(BM_BareCopy);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.time.find("BM_Parse");
    auto b = rep.time.find("BM_BareCopy");
    if (a != rep.time.end() && b != rep.time.end() && b->second > 0)
        std::printf("kovo_ruvo_parse / bare copy over %zu lines: %.1fx (%.0f ns a line)\n",
                    lines().text.size(), a->second / b->second,
                    a->second / static_cast<double>(lines().text.size()));
    benchmark::Shutdown();
    return 0;
}
