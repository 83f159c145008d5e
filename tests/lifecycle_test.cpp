// The exported lifecycle: initialisation, errors, version and shut-down.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "datadir.h"
#include "ruvo.h"
#include "ruvo_lib.h"
#include "sample_library.h"

namespace {

namespace fs = std::filesystem;

using sample_library::geterr;

// The library keeps one state per process, reached through ruvo::lib(), so each test is bracketed
// by two cleans. The one in TearDown also runs when an ASSERT leaves a test early, so an open data
// directory does not reach the next test.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        kovo_ruvo_clean();
        dir = testdata::scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { kovo_ruvo_clean(); }
    // An empty path means that ruvo-mkdata is absent or the build failed, so callers test for it
    // before use. The two SUITE rows are what the later checks for a count of 2 rely on.
    fs::path data() {
        if (!testdata::have_mkdata()) return {};
        fs::path d = dir / "d";
        if (!testdata::build(d, {testdata::row("SUITE ", "APT", 'E', "APT"),
                                 testdata::row("SUITE ", "BUREAU", 'F', "BUR")}))
            return {};
        return d;
    }
    fs::path dir;
};

TEST_F(Lifecycle, InvalidPaths) {
    // The cast gives both list elements the type const char*; with a bare nullptr the loop could
    // not deduce one element type.
    for (const char* p : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_EQ(kovo_ruvo_init(p), 1);
        int code = 0;
        EXPECT_EQ(geterr(&code), "Invalid parameters");
        EXPECT_EQ(code, 1);
    }
    // The two layers have separate limits: 4094 characters are refused by the interface with 1,
    // while 4093 get through to the engine, whose own limit is far lower and which answers 2.
    std::string longest(4094, 'a');
    EXPECT_EQ(kovo_ruvo_init2(longest.c_str(), 0), 1);
    // One shorter passes the interface and fails in the engine.
    longest.pop_back();
    EXPECT_EQ(kovo_ruvo_init2(longest.c_str(), 0), 2);
    int code = 0;
    EXPECT_EQ(geterr(&code), "VQ_DATA path is too long.");
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(ruvo::initialised());
}

TEST_F(Lifecycle, GeterrLengths) {
    kovo_ruvo_init("");
    int code = 0;
    // The length counts the terminator, so 5 leaves room for four characters of "Invalid
    // parameters" and a NUL.
    EXPECT_EQ(geterr(&code, 5), "Inva");
    EXPECT_EQ(code, 1);
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(kovo_ruvo_geterr(buf, 1), 1);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');
    // A length of zero or less writes nothing, yet the error code is still returned, as it is for
    // a null buffer below.
    EXPECT_EQ(kovo_ruvo_geterr(buf, 0), 1);
    EXPECT_EQ(kovo_ruvo_geterr(buf, -3), 1);
    EXPECT_EQ(buf[1], 'x');
    EXPECT_EQ(kovo_ruvo_geterr(nullptr, 100), 1);
    // A short message is NUL-filled up to the length.
    char big[40];
    std::memset(big, 'x', sizeof big);
    kovo_ruvo_geterr(big, 30);
    // "Invalid parameters" has 18 characters, so bytes 18 to 29 are fill, and byte 30 lies just
    // past the given length and must keep its x.
    for (int i = 18; i < 30; ++i) EXPECT_EQ(big[i], '\0') << i;
    EXPECT_EQ(big[30], 'x');
}

TEST_F(Lifecycle, VersionAndBuildData) {
    // 261 is 0x105, major version 1 in the high byte and minor version 5 in the low one. A null
    // buffer just skips the text.
    EXPECT_EQ(kovo_ruvo_version(nullptr), 261);
    // The extra byte is a guard: it must still hold x after the call, which shows that no more
    // than KOVO_RUVO_VERSION_SIZE bytes were written.
    char buf[KOVO_RUVO_VERSION_SIZE + 1];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(kovo_ruvo_version(buf), 0x105);
    EXPECT_STREQ(buf, "Ruvomark Extension version 1.5 (build 35)");
    EXPECT_EQ(buf[KOVO_RUVO_VERSION_SIZE], 'x');
    EXPECT_EQ(zud_build_number, 35);
    EXPECT_STREQ(zud_build_version, "1.5");
    EXPECT_STREQ(zud_build_info, buf);
}

TEST_F(Lifecycle, CleanBeforeInitAndTwice) {
    EXPECT_EQ(kovo_ruvo_clean(), 0);
    EXPECT_EQ(kovo_ruvo_clean(), 0);
    EXPECT_FALSE(ruvo::initialised());
}

TEST_F(Lifecycle, InitSucceedsAndCleanStops) {
    fs::path d = data();
    if (d.empty()) GTEST_SKIP() << "no data directory (ruvo-mkdata not built)";
    // Cleared first so that the 1 expected below can only come from this init. The code variable
    // starts at -1 for the same reason.
    ruvo::lib().kovo_ruvo_soa_valid = 0;
    ASSERT_EQ(kovo_ruvo_init(d.c_str()), 0) << geterr();
    int code = -1;
    EXPECT_EQ(geterr(&code), " ");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ruvo::initialised());
    EXPECT_EQ(ruvo::lib().kovo_ruvo_soa_valid, 1);
    // The engine stores the path with a slash appended, so the comparison adds one to the path
    // that was passed in.
    EXPECT_EQ(ruvo::lib().env_path.view(), d.string() + "/");
    EXPECT_EQ(ruvo::lib().engine.tables.VQSUITE.count, 2);
    EXPECT_EQ(kovo_ruvo_clean(), 0);
    EXPECT_FALSE(ruvo::initialised());
    EXPECT_EQ(ruvo::lib().engine.tables.VQSUITE.count, 0);
    // Clean leaves the last error alone.
    EXPECT_EQ(geterr(&code), " ");
}

TEST_F(Lifecycle, PathOf1007CharactersIsAccepted) {
    fs::path d = data();
    if (d.empty()) GTEST_SKIP() << "no data directory (ruvo-mkdata not built)";
    std::string p = d.string();
    // Padding with slashes lengthens the path without changing the directory it names, so only the
    // length decides: 1007 is accepted, and one more slash is refused.
    p.resize(1007, '/');
    EXPECT_EQ(kovo_ruvo_init(p.c_str()), 0) << geterr();
    kovo_ruvo_clean();
    p.push_back('/');
    EXPECT_EQ(kovo_ruvo_init(p.c_str()), 2);
    EXPECT_EQ(geterr(), "VQ_DATA path is too long.");
}

TEST_F(Lifecycle, FlagBitZeroSelectsPmail) {
    fs::path d = data();
    if (d.empty()) GTEST_SKIP() << "no data directory (ruvo-mkdata not built)";
    EXPECT_EQ(kovo_ruvo_init2(d.c_str(), KOVO_RUVO_INIT_PMAIL), 2);
    // The store's code 1 (parameter file missing) of file 0 (the parameter file).
    EXPECT_EQ(geterr(), "Parameter mail.p error. File name: mail.p  Err: 1 File: 0");
    // Other bits are ignored.
    EXPECT_EQ(kovo_ruvo_init2(d.c_str(), 0xFEu), 0) << geterr();
}

TEST_F(Lifecycle, DoubleInitThenCleanThenInit) {
    fs::path d = data();
    if (d.empty()) GTEST_SKIP() << "no data directory (ruvo-mkdata not built)";
    ASSERT_EQ(kovo_ruvo_init(d.c_str()), 0);
    // The second init does not just fail: it also closes the set that the first one opened, so the
    // caller loses a working library and has to start it again.
    EXPECT_EQ(kovo_ruvo_init(d.c_str()), 2);
    int code = 0;
    // The store's code 3: a file set is already open.
    EXPECT_EQ(geterr(&code), "Parameter mail.p error. File name: mail.p  Err: 3 File: 0");
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(ruvo::initialised());
    EXPECT_EQ(kovo_ruvo_clean(), 0);
    EXPECT_EQ(kovo_ruvo_init(d.c_str()), 0) << geterr();
    EXPECT_TRUE(ruvo::initialised());
}

TEST_F(Lifecycle, InitAfterFailedSecondInitStartsFromEmptyTables) {
    fs::path d = data();
    if (d.empty()) GTEST_SKIP() << "no data directory (ruvo-mkdata not built)";
    ASSERT_EQ(kovo_ruvo_init(d.c_str()), 0);
    ASSERT_EQ(kovo_ruvo_init(d.c_str()), 2);
    ASSERT_EQ(kovo_ruvo_init(d.c_str()), 0) << geterr();
    const auto& t = ruvo::lib().engine.tables;
    // A count of 2 rather than 4 shows that the rows were not appended to those of the first load.
    // Index 2 is the slot after the two loaded rows and must be blank.
    EXPECT_EQ(t.VQSUITE.count, 2);
    EXPECT_EQ(t.VQSUI_DATA.count, 2);
    EXPECT_EQ(t.VQSUITE.text[2].view(), std::string(30, ' '));
}

TEST_F(Lifecycle, TableTooBigFailsAndLeavesTheDatabaseClosed) {
    if (!testdata::have_mkdata()) GTEST_SKIP() << "ruvo-mkdata not built";
    std::vector<std::string> rows;
    // The labels run from S10 to S23, so the 14 rows are all different and it is their number that
    // overfills the table.
    for (int i = 0; i < 14; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "S%d", 10 + i);
        rows.push_back(testdata::row("SUITE ", text));
    }
    fs::path big = dir / "big";
    ASSERT_TRUE(testdata::build_unchecked(big, rows));
    EXPECT_EQ(kovo_ruvo_init(big.c_str()), 2);
    int code = 0;
    EXPECT_EQ(geterr(&code), "Could not load tables. File: vqtabl.seq");
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(ruvo::initialised());
    EXPECT_EQ(ruvo::lib().engine.tables.VQSUI_DATA.count, 0);
    // The failed start closed the database: no clean is needed before the next.
    fs::path d = data();
    // This asserts where other tests skip, because the tool was found at the top and an empty path
    // can now only mean a failed build.
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(kovo_ruvo_init(d.c_str()), 0) << geterr();
    EXPECT_TRUE(ruvo::initialised());
}

TEST_F(Lifecycle, TooLongPathLeavesAnInitialisedLibraryInService) {
    fs::path d = data();
    if (d.empty()) GTEST_SKIP() << "no data directory (ruvo-mkdata not built)";
    ASSERT_EQ(kovo_ruvo_init(d.c_str()), 0);
    // A marker written by hand: if the refused init reset the counts, the 6 would be gone when it
    // is read back below.
    ruvo::lib().engine.start.VQSTAT_REC[200] = 6;
    std::string p = d.string();
    p.resize(1008, '/');
    EXPECT_EQ(kovo_ruvo_init(p.c_str()), 2);
    EXPECT_EQ(geterr(), "VQ_DATA path is too long.");
    // Refused before the database was reached: still open, tables and counts kept.
    EXPECT_TRUE(ruvo::initialised());
    EXPECT_EQ(ruvo::lib().engine.tables.VQSUITE.count, 2);
    EXPECT_EQ(ruvo::lib().engine.start.VQSTAT_REC[200], 6);
    EXPECT_EQ(kovo_ruvo_init(""), 1);
    EXPECT_TRUE(ruvo::initialised());
    // A reopening attempt finds it open and closes it.
    EXPECT_EQ(kovo_ruvo_init(d.c_str()), 2);
    EXPECT_FALSE(ruvo::initialised());
}

TEST_F(Lifecycle, StartsOnTheBundledSampleData) {
    // The build makes sample-data/ from data/postal/ with ruvo-mkdata.
    const std::string sample = sample_library::sample_dir();
    ASSERT_TRUE(fs::exists(sample + "/mail.p")) << sample;
    ASSERT_EQ(kovo_ruvo_init(sample.c_str()), 0) << geterr();
    const auto& t = ruvo::lib().engine.tables;
    EXPECT_GT(t.VQSTREET.count, 0);
    EXPECT_GT(t.VQPROVINCE.count, 0);
    EXPECT_GT(t.VQDELIVERY.count, 0);
    EXPECT_GT(t.VQINSTALL.count, 0);
    EXPECT_NE(t.PARAM_MSG[10].view().substr(0, 4), "    ");
}

// A copy of the bundled sample data directory in the test's folder.
fs::path sample_copy(const fs::path& dir) {
    fs::path d = dir / "sample";
    fs::create_directories(d);
    // Overwriting matters when a loop copies into the same folder again: it puts an intact store
    // back over the one patched in the previous pass.
    fs::copy(sample_library::sample_dir(), d, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    return d;
}

void patch(const fs::path& file, std::uint64_t at, unsigned char value) {
    // Opening for both input and output keeps the existing contents; output alone would truncate
    // the store. The stream closes on return, so the byte is on file before init reads it.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.put(static_cast<char>(value));
}

// Stores that LMDB crashed on (one changed byte each) are refused at start-up.
TEST_F(Lifecycle, DamagedStoreIsRefusedWithItsOwnCode) {
    // The first element names the pair type and the bare braces after it take that type. Each pair
    // is a byte offset in postal.mdb and the value written there.
    for (auto [at, value] : {std::pair<std::uint64_t, unsigned char>{213005, 0x10}, {274491, 0x87}, {268606, 0x3d}}) {
        SCOPED_TRACE(at);
        fs::path d = sample_copy(dir);
        patch(d / "postal.mdb", at, value);
        EXPECT_EQ(kovo_ruvo_init(d.c_str()), 2);
        int code = 0;
        EXPECT_EQ(geterr(&code), "Parameter mail.p error. File name: mail.p  Err: 17 File: 0");
        EXPECT_EQ(code, 2);
        EXPECT_FALSE(ruvo::initialised());
        kovo_ruvo_addr addr;
        kovo_ruvo_detail_ext ext;
        // After a refused start the match call must still return, and with the unknown result,
        // since no data is loaded to check the address against.
        EXPECT_EQ(kovo_ruvo_match3(0x2a, "1 BROCK ST", "", "KINGSTON ON K7L 1E4", &addr, &ext),
                  KOVO_RUVO_MATCH_UNKNOWN);
    }
    // The intact copy starts.
    fs::path d = sample_copy(dir);
    EXPECT_EQ(kovo_ruvo_init(d.c_str()), 0) << geterr();
}

// Only regular files are opened, without blocking; a device is not read.
TEST_F(Lifecycle, StartUpOpensOnlyRegularFiles) {
    struct Case {
        const char* name;
        const char* file;
        int make;  // 0 FIFO, 1 link to /dev/zero, 2 oversized
        int err;
    } cases[] = {
        {"mail.p is a FIFO", "mail.p", 0, 1},
        {"mail.p is /dev/zero", "mail.p", 1, 1},
        {"mail.p is oversized", "mail.p", 2, 1},
        {"the store is a FIFO", "postal.mdb", 0, 4},
        {"the store is /dev/zero", "postal.mdb", 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path d = sample_copy(dir);
        fs::path f = d / c.file;
        if (c.make == 2) {
            // 2 << 20 is 2,097,152, so two MiB of # are appended to the otherwise good parameter
            // file.
            std::ofstream(f, std::ios::app) << std::string(2 << 20, '#');
        } else {
            // The name has to be free first, as mkfifo and create_symlink both fail on an existing
            // file.
            fs::remove(f);
            if (c.make == 0) ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
            else fs::create_symlink("/dev/zero", f);
        }
        ::alarm(20);  // a start-up that blocks or reads without end ends the test
        // Opening a FIFO for reading normally waits for a writer, and none exists here. /dev/zero
        // never reaches an end, so an unlimited read would not return.
        EXPECT_EQ(kovo_ruvo_init(d.c_str()), 2);
        ::alarm(0);
        EXPECT_EQ(geterr(), "Parameter mail.p error. File name: mail.p  Err: " + std::to_string(c.err) + " File: 0");
        EXPECT_FALSE(ruvo::initialised());
        // Here the folder is removed rather than overwritten, because fs::copy reports an error
        // when the target is a FIFO or a device.
        fs::remove_all(d);
    }
}

// Whatever allocation fails during start-up, no exception leaves the library.
TEST_F(Lifecycle, OutOfMemoryDuringStartUpFailsWithTwo) {
    const std::string sample = sample_library::sample_dir();
    int failures = 0;
    // Each pass moves the failing allocation one further on, until a start-up gets through without
    // meeting it and returns 0. The limit of 10000 stops the loop if that never happens.
    for (long long k = 0;; ++k) {
        ASSERT_LT(k, 10000);
        int rc = -1;
        alloc_counter::fail_at = static_cast<long long>(alloc_counter::count()) + k;
        EXPECT_NO_THROW(rc = kovo_ruvo_init(sample.c_str()));
        // Reset before anything else runs, since geterr builds a std::string and could otherwise
        // meet the injected failure itself.
        alloc_counter::fail_at = -1;
        if (rc == 0) break;
        ++failures;
        EXPECT_EQ(rc, 2);
        EXPECT_EQ(geterr(), "Parameter mail.p error. File name: mail.p  Err: 18 File: 0");
        // Each failed pass must leave the library closed, or the next one would report error 3 for
        // an open file set instead of 18.
        EXPECT_FALSE(ruvo::initialised());
    }
    // Without at least one failure the loop would have passed without testing anything.
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(ruvo::initialised());
}

}  // namespace
