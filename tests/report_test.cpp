// The Statement of Accuracy: text, query, reset, keep and file errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datadir.h"
#include "sample_library.h"
#include "qarn/vqinit.h"
#include "ruvo.h"
#include "ruvo_lib.h"

namespace {

namespace fs = std::filesystem;

// Read by fixed_today at each call, so a test may change the date after SetUp and the next report
// uses the new one.
ruvo::Ymd fixed_date;
ruvo::Ymd fixed_today() { return fixed_date; }

// Points at the engine's live counters, not a copy: what a test stores here is what the next
// statement adds up.
std::int64_t* stats() { return ruvo::lib().engine.start.VQSTAT_REC; }

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The library state is global, so each test starts from a shut-down library, an invalid statement
// and a known date, and TearDown puts the real clock back.
class Report : public ::testing::Test {
protected:
    void SetUp() override {
        kovo_ruvo_clean();
        // The clean call leaves this flag as it was, so without this line a test would inherit a
        // valid statement from the one before.
        ruvo::lib().kovo_ruvo_soa_valid = 0;
        fixed_date = {2025, 3, 15};
        ruvo::report_today = fixed_today;
        dir = testdata::scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        ruvo::report_today = ruvo::local_today;
        kovo_ruvo_clean();
    }
    // Writes the statement and returns its text. Every call uses the same soa.txt, so the result
    // holds only the latest statement. With keep 0 the counters are zeroed after the text is
    // written.
    std::string write(int keep = 1, const char* customer = nullptr) {
        fs::path p = dir / "soa.txt";
        EXPECT_EQ(kovo_ruvo_report(p.c_str(), customer, nullptr, nullptr, nullptr, nullptr,
                                   "Ruvo", keep), 0);
        return slurp(p);
    }
    fs::path dir;
};

const std::string kRule(72, '-');

TEST_F(Report, GoldenText) {
    // A null path with keep 0 resets: it zeroes the counters and marks the statement valid.
    // Without it the write below would return 13, as SetUp cleared the flag.
    ASSERT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    std::int64_t* s = stats();
    // The even slots 200 to 206 make up the record total, 90 + 5 + 4 + 1 = 100, so each share can
    // be read off directly as a percentage.
    s[200] = 90, s[202] = 5, s[204] = 4, s[206] = 1;
    // These slots add nothing to the total. The differing 2 and 3 would show up a swap of the
    // apartment and rural shares.
    s[201] = 2, s[203] = 3, s[205] = 1;
    fs::path p = dir / "soa.txt";
    ASSERT_EQ(kovo_ruvo_report(p.c_str(), "Acme Mailing Ltd", "100 Main St", "Suite 5", nullptr,
                               "1234567", "RuvoCheck 1.5", 1), 0);
    // Compared as a whole, so column padding and blank lines count too. The null third address
    // line leaves no empty line behind.
    std::string expect =
        "\n" + kRule + "\n\n"
        "SERP Statement of Accuracy\n\n" +
        kRule + "\n\n"
        "Customer:    Acme Mailing Ltd\n"
        "             100 Main St\n"
        "             Suite 5\n"
        "CPC Number:  1234567\n"
        "\n" + kRule + "\n\n"
        "Total Number of Records Processed:  100\n"
        "Address Accuracy Level:             95.0%\n"
        "Questionable Apartment Addresses:   2.0%\n"
        "Questionable Rural Addresses:       3.0%\n"
        "Excluded Apartment Addresses:       1.0%\n"
        "Address Accuracy Expiry Date:       2026/03/15\n"
        "\n" + kRule + "\n\n"
        "Software Company: Veltrane Corporation LLC\n"
        "                  1180 Harbour Gate Drive, Suite 400\n"
        "                  Wilmington, DE 19801, USA\n"
        "Software:         RuvoCheck 1.5\n"
        "\n" + kRule + "\n\n";
    EXPECT_EQ(slurp(p), expect);
}

TEST_F(Report, NullCustomerAndNoRecordsGiveZeroShares) {
    kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    // The expiry date raises the year by one and leaves month and day alone, so 2024/02/29 is
    // expected as 2025/02/29.
    fixed_date = {2024, 2, 29};
    fs::path p = dir / "soa.txt";
    ASSERT_EQ(kovo_ruvo_report(p.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
    std::string text = slurp(p);
    EXPECT_NE(text.find("\nCustomer:    _______________\nCPC Number:  N/A\n"), std::string::npos);
    EXPECT_NE(text.find("Records Processed:  0\n"), std::string::npos);
    EXPECT_NE(text.find("Accuracy Level:             0.0%\n"), std::string::npos);
    EXPECT_NE(text.find("Excluded Apartment Addresses:       0.0%\n"), std::string::npos);
    // With no records a plain floating-point division would be 0/0 and print nan; the shares must
    // come out as 0.0% instead.
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_NE(text.find("Expiry Date:       2025/02/29\n"), std::string::npos);
    EXPECT_NE(text.find("Software:         N/A\n"), std::string::npos);
}

TEST_F(Report, OnlyGivenAddressLinesArePrintedInOrder) {
    kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    fs::path p = dir / "soa.txt";
    ASSERT_EQ(kovo_ruvo_report(p.c_str(), "X", nullptr, "B", "C", "9", nullptr, 1), 0);
    EXPECT_NE(slurp(p).find("\n\nCustomer:    X\n             B\n             C\nCPC Number:  9\n\n"),
              std::string::npos);
}

TEST_F(Report, CountsBeyond32BitProducts) {
    kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    // 30,000,000 times 100 is 3,000,000,000, beyond a signed 32-bit integer, so a percentage
    // worked out in that type would go wrong. The right share is 30 of 40 million, 75.0%.
    stats()[200] = 30'000'000;
    stats()[204] = 10'000'000;
    std::string text = write();
    EXPECT_NE(text.find("Records Processed:  40000000\n"), std::string::npos);
    EXPECT_NE(text.find("Accuracy Level:             75.0%\n"), std::string::npos);
}

TEST_F(Report, QueryAndResetBeforeInitialisation) {
    // A null path with a nonzero keep only asks whether the statement is valid: 0 for yes, 13 for
    // no.
    EXPECT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 13);
    fs::path p = dir / "soa.txt";
    EXPECT_EQ(kovo_ruvo_report(p.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 13);
    // The validity check comes before the file is opened, so a refused statement leaves no empty
    // file.
    EXPECT_FALSE(fs::exists(p));

    // The reset needs no kovo_ruvo_init first; it clears this 7 and makes the query below succeed.
    stats()[200] = 7;
    EXPECT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(stats()[200], 0);
    EXPECT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
    // Writing leaves the statement valid.
    write();
    EXPECT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 5), 0);
}

TEST_F(Report, QueryAfterInitialisationAndClean) {
    if (!testdata::have_mkdata()) GTEST_SKIP() << "ruvo-mkdata not built";
    fs::path data = dir / "data";
    ASSERT_TRUE(testdata::build(data, {testdata::row("SUITE ", "APT", 'E', "APT")}));
    // Building the data files changes nothing in the library; it is kovo_ruvo_init that makes the
    // statement valid.
    EXPECT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 13);
    ASSERT_EQ(kovo_ruvo_init(data.c_str()), 0);
    EXPECT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
    stats()[202] = 4;
    EXPECT_NE(write().find("Records Processed:  4\n"), std::string::npos);
    // The flag survives shut-down; the counters do not.
    kovo_ruvo_clean();
    EXPECT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
    EXPECT_NE(write().find("Records Processed:  0\n"), std::string::npos);
}

TEST_F(Report, KeepDecidesWhetherCountersSurvive) {
    kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    stats()[200] = 3;
    stats()[206] = 1;
    std::string first = write(1);
    EXPECT_NE(first.find("Records Processed:  4\n"), std::string::npos);
    // The text is built from the counters before keep 0 clears them, so this statement still shows
    // 3 + 1 = 4 records and the next one shows 0.
    EXPECT_EQ(write(0), first);
    EXPECT_EQ(stats()[200], 0);
    EXPECT_NE(write(0).find("Records Processed:  0\n"), std::string::npos);
}

TEST_F(Report, FileErrorsReturnTwoAndKeepCounters) {
    kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    stats()[200] = 9;
    fs::path missing = dir / "no-such-folder" / "soa.txt";
    // The parent folder does not exist, so the file cannot be created. Keep 0 would clear the
    // counters on success; the 9 must survive the failure.
    EXPECT_EQ(kovo_ruvo_report(missing.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 2);
    EXPECT_EQ(stats()[200], 9);
    // This Linux device opens normally but fails writes for lack of space, an error that buffered
    // output may report only on flush or close.
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(kovo_ruvo_report("/dev/full", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 2);
        EXPECT_EQ(stats()[200], 9);
    }
    EXPECT_EQ(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
}

// A statement path that names a file of the open data directory, by any
// name, is refused before anything is opened for writing.
TEST_F(Report, RefusesAFileOfTheOpenDataDirectory) {
    fs::path d = dir / "data";
    fs::create_directories(d);
    // Works on a private copy, so the links and write attempts below never touch the shared sample
    // directory.
    fs::copy(sample_library::sample_dir(), d, fs::copy_options::recursive);
    ASSERT_EQ(kovo_ruvo_init(d.c_str()), 0);
    // A hard link has a path of its own and is no symbolic link to resolve, so only comparing file
    // identity can tell that it is the store.
    fs::create_hard_link(d / "postal.mdb", dir / "store-link");
    fs::create_symlink(d / "mail.p", dir / "param-link");
    fs::create_symlink(d / "postal.mdb", dir / "store-symlink");
    const std::string store = slurp(d / "postal.mdb"), param = slurp(d / "mail.p");
    stats()[200] = 4;
    // Keep 0 makes a wrongly accepted path visible twice: the file's bytes would change and the
    // counter would drop from 4 to 0.
    for (fs::path p : {d / "postal.mdb", d / "mail.p", dir / "data/./postal.mdb", dir / "store-link",
                       dir / "param-link", dir / "store-symlink"}) {
        SCOPED_TRACE(p.string());
        EXPECT_EQ(kovo_ruvo_report(p.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 2);
    }
    EXPECT_EQ(slurp(d / "postal.mdb"), store);
    EXPECT_EQ(slurp(d / "mail.p"), param);
    EXPECT_EQ(stats()[200], 4);
    // The library goes on working on its intact store.
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext ext;
    EXPECT_GE(kovo_ruvo_match3(0x2a, "1 BROCK ST", "", "KINGSTON ON K7L 1E4", &addr, &ext), 0);
    kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);  // valid again
    // A new file in the data directory is no file of it yet.
    EXPECT_EQ(kovo_ruvo_report((d / "soa.txt").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
    // Once the library is shut down, no data directory is open.
    kovo_ruvo_clean();
    // The path that gave 2 above now gives 0. Keep this step last: writing through a hard link can
    // overwrite the copied postal.mdb itself.
    EXPECT_EQ(kovo_ruvo_report((dir / "store-link").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
}

}  // namespace
