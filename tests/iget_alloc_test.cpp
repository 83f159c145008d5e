// A keyed read allocates nothing: IGET and the unpacking it does stay off the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "alloc_counter.h"
#include "qarn/engine.h"
#include "qarn/isam.h"
#include "store_fixture.h"

namespace {

using fixture::record;

TEST(IgetAlloc, ReadsAllocateNothing) {
    fixture::TempDir src, out;
    fixture::write_file(src / "mail.p", fixture::kPostalParam);
    std::string postal;
    // The fifty records share one 34-byte key prefix, and their codes run from M5V100 to M5V149,
    // so either scan below walks all of them.
    for (int i = 0; i < 50; ++i) {
        std::string n = std::to_string(100 + i);
        postal += record(160, {{0, "11ON"}, {4, "TORONTO"}, {34, "STREET " + n}, {115, "TORONTO"},
                               {145, "M5V" + n}, {156, "ANYN"}}) + "\n";
    }
    fixture::write_file(src / "postal.dat", postal);
    fixture::write_file(src / "street_xref.dat", record(139, {{0, "SONTORONTO"}}) + "\n");
    fixture::write_file(src / "muni_xref.dat", record(71, {{0, "MONTORONTO"}}) + "\n");
    fixture::write_file(src / "accent.dat", record(120, {{0, "TORONTO"}}) + "\n");
    fixture::write_file(src / "vqtabl.seq", "MODE  RR\n");
    ASSERT_EQ(fixture::build(src.path, out.path), "");
    auto e = std::make_unique<qarn::Engine>();
    ASSERT_EQ(e->isam.kit.OPNISAM(out / "mail.p"), 0);
    ASSERT_EQ(e->isam.kit.ALCSET(21), 0);
    const std::string scan = record(34, {{0, "11ON"}, {4, "TORONTO"}});
    const std::string code = "M5V1";

    long reads = 0;
    // Counting starts after the engine, file set and target strings exist, so their allocations
    // are left out.
    long before = alloc_counter::count();
    for (int round = 0; round < 40; ++round) {
        for (std::int64_t pos = qarn::IGET(*e, scan, 1, 3, 0, -1, 0); pos >= 0;
             pos = qarn::IGET(*e, scan, 1, 3, 0, pos, 0))
            ++reads;
        // Mode 4 steps on from the data file's current record rather than the key set's own place,
        // so no other postal read may come between these steps.
        for (std::int64_t pos = qarn::IGET(*e, code, 0, 3, 1, -1, 1); pos >= 0;
             pos = qarn::IGET(*e, code, 4, 3, 1, pos, 1))
            ++reads;
        reads += qarn::IGET(*e, "SONTORONTO", 0, 1, 3, -1, 3) == 0;
        reads += qarn::IGET(*e, "MONTORONTO", 0, 0, 10, -1, 10) == 0;
        reads += qarn::IGET(*e, "TORONTO", 0, 8, 12, -1, 11) == 0;
        // No code above M5V149 exists, so this covers the not-found path and adds nothing to
        // reads.
        qarn::IGET(*e, "M5V999", 0, 3, 1, -1, 17);  // a miss
    }
    long allocations = alloc_counter::count() - before;
    // A round finds 50 + 50 + 3 records, so 40 rounds give 4120. Losing three finds in every round
    // leaves 4000 and fails, which shows the zero below was not reached by reading little.
    EXPECT_GT(reads, 4000);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
