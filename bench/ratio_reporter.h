// Console output that keeps each benchmark's time by name, so that main can
// print ratios against a bare baseline run in the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Adjusted real time per iteration of each run that did not fail; a failed
    // run has no time worth a ratio.
    std::map<std::string, double> time;
    // Seconds per item of the runs that count items (items_per_second).
    std::map<std::string, double> per_item;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            time[r.benchmark_name()] = r.GetAdjustedRealTime();
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end() && it->second.value > 0) per_item[r.benchmark_name()] = 1.0 / it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
