// Engine start-up, table loading, table lookup and shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datadir.h"
#include "qarn/engine.h"
#include "qarn/vqinit.h"

namespace {

using qarn::Engine;
using testdata::row;

// Shared fixture. Each test gets its own Engine and a scratch directory named after the running
// test, so tables, messages and files cannot leak from one test to another. A typical test calls
// data() to write the tables, then init(), and reads the outcome from msg and from the engine's
// own records.
class VqInit : public ::testing::Test {
protected:
    void SetUp() override {
        e = std::make_unique<Engine>();
        dir = testdata::scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp skipped the test. The derived fixture skips
        // before the engine exists, so e can be null here.
        if (e) qarn::VQCLEAN(*e);
    }

    // Builds a data directory from rows and points the engine at it.
    void data(const std::vector<std::string>& rows,
              const std::vector<std::string>& params = {"mail.p"}) {
        // A fatal assertion returns only from this helper, not from the calling test. After a
        // failed build the directory is never set, so callers also check the result of init().
        ASSERT_TRUE(testdata::build(dir / "d", rows, params));
        // The trailing "/" is part of the required format: VQINIT refuses a directory without it.
        qarn::VQENV(*e, 0, (dir / "d").string() + "/");
    }
    // The mode picks the parameter file: 1 wants pmail.p, while 0 and 2 want mail.p.
    int init(int mode = 0) { return qarn::VQINIT(*e, msg, mode); }

    std::unique_ptr<Engine> e;
    // VQINIT overwrites this on each start, so a test must check it before calling init() again.
    qarn::StartMessage msg = {};
    std::filesystem::path dir;
};

// Tests that start the engine on a data directory built by ruvo-mkdata.
class VqInitData : public VqInit {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from this function, so the check has to come before the base SetUp
        // for a skipped test to leave no engine and no scratch directory behind.
        if (!testdata::have_mkdata()) GTEST_SKIP() << "ruvo-mkdata not built";
        VqInit::SetUp();
    }
};

// A directory of exactly len characters ending in "/", naming base.
std::string padded_dir(const std::string& base, std::size_t len) {
    std::string d = base;
    // Repeated slashes at the end of a path name the same directory, so the length can be set
    // exactly without changing the target. For "/tmp/x" and 1009 this appends 1003 slashes. The
    // base must be shorter than len, or it would be cut instead of padded.
    d.resize(len, '/');
    return d;
}

TEST_F(VqInit, EnvSlotZeroKeeps1023Characters) {
    EXPECT_EQ(qarn::VQENV(*e, 0, std::string(1500, 'x')), 1);
    EXPECT_EQ(e->start.vqenv_data.size(), 1023u);
    // Setting another slot also returns 1 but must leave the data directory as it was.
    EXPECT_EQ(qarn::VQENV(*e, 3, "/other/"), 1);
    EXPECT_EQ(e->start.vqenv_data.size(), 1023u);
}

TEST_F(VqInit, DataDirectoryChecks) {
    ::unsetenv("VQ_DATA");
    // VQENV has not been called on this engine, so start-up falls back on the environment
    // variable, which is missing too.
    EXPECT_EQ(init(), 0);
    EXPECT_STREQ(msg.c_str(), "VQ_DATA not set.");
    EXPECT_EQ(qarn::VQERROR(*e), 2);

    ::setenv("VQ_DATA", "/tmp/no-slash", 1);
    EXPECT_EQ(init(), 0);
    EXPECT_STREQ(msg.c_str(), "VQ_DATA not formatted correctly.");
    ::setenv("VQ_DATA", "", 1);
    // A variable that is set but empty counts as badly formatted, not as unset.
    EXPECT_EQ(init(), 0);
    EXPECT_STREQ(msg.c_str(), "VQ_DATA not formatted correctly.");
    ::unsetenv("VQ_DATA");

    // The path ends in "/", so only its length can be at fault; 1009 is the first length refused.
    qarn::VQENV(*e, 0, padded_dir("/tmp/x", 1009));
    EXPECT_EQ(init(), 0);
    EXPECT_STREQ(msg.c_str(), "VQ_DATA path is too long.");

    // 1008 passes the length test and reaches the parameter file.
    qarn::VQENV(*e, 0, padded_dir("/nonexistent-ruvo-dir", 1008));
    EXPECT_EQ(init(), 0);
    // rfind with position 0 is a prefix test: it yields 0 only when the message begins with this
    // text. What follows "Err: " is left unchecked.
    EXPECT_EQ(std::string(msg.c_str()).rfind("Parameter mail.p error. File name: mail.p  Err: ", 0), 0u)
        << msg.c_str();
    EXPECT_EQ(qarn::VQERROR(*e), 2);
}

TEST_F(VqInit, CleanTwiceAndErrorClassAfterClean) {
    qarn::VQENV(*e, 0, "relative");
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(qarn::VQERROR(*e), 2);
    EXPECT_EQ(qarn::VQCLEAN(*e), 0);
    EXPECT_EQ(qarn::VQCLEAN(*e), 0);
    // Cleaning resets the error class from 2 to 0 but keeps the configured directory, so the
    // engine can be started again without another VQENV.
    EXPECT_EQ(qarn::VQERROR(*e), 0);
    EXPECT_STREQ(e->start.vqenv_data.c_str(), "relative");
}

TEST_F(VqInitData, StartsOn1008CharacterDirectory) {
    data({row("SUITE ", "APT", 'E', "APT")});
    // Replaces the path that data() has just set with a longer spelling of the same directory, at
    // the greatest length accepted.
    qarn::VQENV(*e, 0, padded_dir((dir / "d").string(), 1008));
    ASSERT_EQ(init(), 1) << msg.c_str();
    // A successful start leaves a single blank in the message, not an empty string.
    EXPECT_STREQ(msg.c_str(), " ");
    EXPECT_EQ(qarn::VQERROR(*e), 0);
}

TEST_F(VqInitData, ModeOneStillNamesMailP) {
    data({row("SUITE ", "APT")}, {"mail.p"});
    // Mode 1 fails because only mail.p was built, yet the message names mail.p and not the file
    // that was wanted.
    EXPECT_EQ(init(1), 0);
    EXPECT_EQ(std::string(msg.c_str()).rfind("Parameter mail.p error. File name: mail.p  Err: ", 0), 0u)
        << msg.c_str();
    // The failed start does not block a later one on the same engine.
    EXPECT_EQ(init(0), 1) << msg.c_str();
}

TEST_F(VqInitData, PmailSelectedByModeOne) {
    data({row("SUITE ", "APT")}, {"mail.p", "pmail.p"});
    // With only pmail.p left on disk, a start succeeds only if the mode really selected that file.
    std::filesystem::remove(dir / "d" / "mail.p");
    EXPECT_EQ(init(0), 0);
    EXPECT_EQ(init(2), 0);  // only mode 1 selects pmail.p
    EXPECT_EQ(init(1), 1) << msg.c_str();
}

TEST_F(VqInitData, DirectoryFailuresOfAStartedEngineLeaveItRunning) {
    data({row("SUITE ", "APT")});
    ASSERT_EQ(init(), 1) << msg.c_str();
    // A marker value: if the refused start reset the statistics, the 2 would be gone at the end of
    // the test.
    e->start.VQSTAT_REC[204] = 2;
    qarn::VQENV(*e, 0, (dir / "d").string());  // no trailing "/"
    EXPECT_EQ(init(), 0);
    EXPECT_STREQ(msg.c_str(), "VQ_DATA not formatted correctly.");
    // The directory is checked before anything is released or cleared, so the open files, tables,
    // number words and statistics all survive. Compare SecondStartFailsAndReleasesTheFileSet,
    // where the directory is valid and the start gets further.
    EXPECT_TRUE(e->isam.kit.is_open());
    EXPECT_EQ(e->tables.VQSUITE.count, 1);
    EXPECT_EQ(e->tables.NUMS.ordinal_digits[2].view(), "2ND   ");
    EXPECT_EQ(e->start.VQSTAT_REC[204], 2);
}

TEST_F(VqInitData, LoadsColumnsCaseAndBlanksTheRest) {
    data({
        row("MODE  ", "rr", 'E', "RR", "R"),
        testdata::direct_row("north", 'E', "N"),
        row("INSTAL", "Station", 'F', "STN", "S"),
        row("PROV  ", "Québec", 'F', "QC", "ZZ"),
        row("SUITE ", "apt", 'E', "APT", "A"),
        testdata::errmsg_row(7, "Short text"),
    });
    ASSERT_EQ(init(), 1) << msg.c_str();
    const qarn::Tables& t = e->tables;
    EXPECT_EQ(t.VQDELIVERY.text[0].view(), testdata::pad("RR", 35));
    // Short columns are padded with blanks to six characters.
    EXPECT_EQ(t.VQDELIVERY.field_b[0].view(), "R     ");
    EXPECT_EQ(t.VQDIRECT.text[0].view(), testdata::pad("NORTH", 20));
    // Each loaded row is kept twice: in the working table and in a pristine copy, here VQDIR_DATA,
    // which Tlokup searches.
    EXPECT_EQ(t.VQDIR_DATA.text[0].view(), testdata::pad("NORTH", 20));
    EXPECT_EQ(t.VQINSTALL.code[0], 'F');
    EXPECT_EQ(t.VQINSTALL.field_a[0].view(), "STN   ");
    // Province names keep their case and have no second column.
    EXPECT_EQ(t.VQPROVINCE.text[0].view(), testdata::pad("Québec", 35));
    EXPECT_EQ(t.VQPROVINCE.field_b[0].view(), "      ");
    // The same missing column reads as six blanks in the working table but as empty in the
    // pristine copy.
    EXPECT_EQ(t.VQPROV_DATA.field_b[0].view(), "");
    EXPECT_EQ(t.VQSUITE.text[0].view(), t.VQSUI_DATA.text[0].view());
    EXPECT_EQ(t.VQSUITE.field_b[0].view(), "A     ");
    EXPECT_EQ(t.VQSUITE.count, 1);
    EXPECT_EQ(t.VQSUI_DATA.count, 1);
    // Working rows past the count are blank; pristine ones empty.
    EXPECT_EQ(t.VQSUITE.text[1].view(), std::string(30, ' '));
    EXPECT_EQ(t.VQSUITE.code[1], ' ');
    EXPECT_EQ(t.VQSUI_DATA.text[1].view(), "");
    EXPECT_EQ(t.PARAM_MSG[7].view(), testdata::pad("Short text", 70));
    EXPECT_EQ(t.PARAM_MSG[8].view(), std::string(70, ' '));
    EXPECT_EQ(t.VQSTREET.count, 0);
    // Number words.
    EXPECT_EQ(t.NUMS.ordinal_digits[1].view(), "1ST   ");
    // 12 shows that the teens take TH although the last digit is 2; 23 goes back to the ending for
    // its last digit.
    EXPECT_EQ(t.NUMS.ordinal_digits[12].view(), "12TH  ");
    EXPECT_EQ(t.NUMS.ordinal_digits[23].view(), "23RD  ");
    EXPECT_EQ(t.NUMS.ordinal_words[21].view(), testdata::pad("TWENTY FIRST", 16));
    EXPECT_EQ(t.NUMS.ordinal_words[40].view(), testdata::pad("FORTIETH", 16));
    EXPECT_EQ(t.NUMS.ordinal_words[49].view(), testdata::pad("FORTY NINTH", 16));
    EXPECT_EQ(t.NUMS.ordinal_words[0].view(), "");
}

TEST_F(VqInitData, ErrmsgLaterTextWinsAndLongTextJoins) {
    std::string sixty(60, 'M');
    // Distinct markers at offsets 0 and 30 of the 60 characters make a lost, swapped or shifted
    // piece of the text visible.
    sixty.replace(0, 5, "FIRST");
    sixty.replace(30, 6, "SECOND");
    data({testdata::errmsg_row(12, "Old text"), testdata::errmsg_row(12, sixty),
          testdata::errmsg_row(99, "Last")});
    ASSERT_EQ(init(), 1) << msg.c_str();
    EXPECT_EQ(e->tables.PARAM_MSG[12].view(), testdata::pad(sixty, 70));
    EXPECT_EQ(e->tables.PARAM_MSG[99].view(), testdata::pad("Last", 70));
}

TEST_F(VqInitData, ErrmsgHasNoCapacityTest) {
    std::vector<std::string> rows;
    // 150 records share 100 message numbers, so 0 to 49 are written twice. Record 100 replaces
    // record 0 in slot 0, while slot 60 is written once and keeps "Text 60".
    for (int i = 0; i < 150; ++i) rows.push_back(testdata::errmsg_row(i % 100, "Text " + std::to_string(i)));
    data(rows);
    ASSERT_EQ(init(), 1) << msg.c_str();
    EXPECT_EQ(e->tables.PARAM_MSG[0].view(), testdata::pad("Text 100", 70));
    EXPECT_EQ(e->tables.PARAM_MSG[60].view(), testdata::pad("Text 60", 70));
}

TEST_F(VqInitData, StreetRowsLandAtTheirNumbers) {
    data({testdata::street_row("STREET", 5, "ST"), testdata::street_row("AVENUE", 2, "AV"),
          testdata::street_row("ZONE", 225), testdata::street_row("STRASSE", 5, "STR")});
    ASSERT_EQ(init(), 1) << msg.c_str();
    const auto& s = e->tables.VQSTREET;
    // The count is of records, a reused row number included; the later record wins.
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(e->tables.VQSTR_DATA.count, 4);
    EXPECT_EQ(s.text[5].view(), testdata::pad("STRASSE", 20));
    EXPECT_EQ(s.field_a[5].view(), "STR   ");
    EXPECT_EQ(s.text[2].view(), testdata::pad("AVENUE", 20));
    EXPECT_EQ(s.field_a[2].view(), "AV    ");
    EXPECT_EQ(s.text[225].view(), testdata::pad("ZONE", 20));
    // Rows no record named stay blank over 30 characters, whereas a loaded street text reads as
    // 20.
    for (int r : {0, 1, 3, 4}) EXPECT_EQ(s.text[r].view(), std::string(30, ' ')) << r;
}

// The parse reads the street-type and direction rows through indexes packed
// at load time: they must hold the first bytes (street types in capitals) of
// exactly the rows the parse scans.
TEST_F(VqInitData, FirstByteIndexesMatchTheLoadedRows) {
    data({testdata::street_row("Street", 0, "st"), testdata::street_row("AVENUE", 1, "AV"),
          testdata::street_row("ZONE", 225), testdata::direct_row("north", 'E', "n")});
    ASSERT_EQ(init(), 1) << msg.c_str();
    const auto& x = e->tables.street_type_firsts;
    ASSERT_TRUE(x.built);
    EXPECT_EQ(x.rows, 3);
    // The index covers as many rows as there are records, counted from row 0. Three records give
    // rows 0 to 2: "S" from Street, "A" from AVENUE and a blank for the unused row 2. ZONE at row
    // 225 lies outside.
    EXPECT_EQ(std::string(x.text, 3), std::string("SA ", 3));
    EXPECT_EQ(std::string(x.a, 3), std::string("SA ", 3));
    const auto& d = e->tables.direction_firsts;
    ASSERT_TRUE(d.built);
    ASSERT_EQ(d.rows, e->tables.VQDIRECT.count);
    ASSERT_GE(d.rows, 1);
    for (int i = 0; i < d.rows; ++i) {
        // Compared with the stored row rather than a literal, because the index must agree with
        // whatever case the loader kept.
        EXPECT_EQ(d.text[i], e->tables.VQDIRECT.text[i].b[0]) << i;
        EXPECT_EQ(d.a[i], e->tables.VQDIRECT.field_a[i].b[0]) << i;
    }
    qarn::VQCLEAN(*e);
    // The flags must fall with the tables, or the indexes would still claim to describe rows that
    // have been cleared.
    EXPECT_FALSE(e->tables.street_type_firsts.built);
    EXPECT_FALSE(e->tables.direction_firsts.built);
}

// The delivery-mode and suite steps read the first bytes and trimmed lengths
// of their table rows from indexes made at load time: they must match the
// loaded rows exactly, blank rows included.
TEST_F(VqInitData, RowIndexesMatchTheLoadedRows) {
    data({row("MODE  ", "rr", 'E', "RR", "R"), row("MODE  ", "po box", 'E', "PO Box"),
          row("SUITE ", "apt", 'E', "APT"), row("SUITE ", "unit 7", 'E', "UNIT")});
    ASSERT_EQ(init(), 1) << msg.c_str();
    const qarn::Tables& t = e->tables;
    const auto& f = t.delivery_firsts;
    ASSERT_TRUE(f.built);
    // This index stops at 26 rows however many the table holds; the length index below covers the
    // whole table.
    ASSERT_EQ(f.rows, std::min(t.VQDELIVERY.count, 26));
    ASSERT_GE(f.rows, 2);
    for (int i = 0; i < f.rows; ++i) {
        const char c = t.VQDELIVERY.text[i].b[0];
        EXPECT_EQ(f.first_byte[i], c) << i;
        // Bit i of blank_first stands for row i and is set when that row begins with a blank, a
        // tab or a zero byte. A row starting with a letter leaves its bit clear.
        EXPECT_EQ((f.blank_first >> i) & 1u, (c == ' ' || c == '\t' || c == '\0') ? 1u : 0u) << i;
    }
    auto trimmed = [](const qarn::Field<35>& x) {
        std::string s(x.view());
        // For an all-blank text find_last_not_of returns npos, and adding 1 wraps it to 0, so the
        // result is empty and its length 0.
        return s.substr(0, s.find_last_not_of(" \t") + 1);
    };
    const auto& d = t.delivery_lengths;
    ASSERT_TRUE(d.built);
    EXPECT_EQ(d.rows, t.VQDELIVERY.count);
    // Runs over all 211 rows, not just the loaded ones, so unused rows must carry length 0.
    for (int i = 0; i < 211; ++i) EXPECT_EQ(d.len[i], trimmed(t.VQDELIVERY.text[i]).size()) << i;
    const auto& s = t.suite_lengths;
    ASSERT_TRUE(s.built);
    EXPECT_EQ(s.rows, t.VQSUITE.count);
    EXPECT_EQ(s.len[1], 6);  // "UNIT 7": inner blank kept
    for (int i = 0; i < 13; ++i) EXPECT_EQ(s.len[i], trimmed(t.VQSUITE.text[i]).size()) << i;
    qarn::VQCLEAN(*e);
    EXPECT_FALSE(e->tables.delivery_firsts.built);
    EXPECT_FALSE(e->tables.delivery_lengths.built);
    EXPECT_FALSE(e->tables.suite_lengths.built);
}

// Each table holds exactly its capacity; one more row, or a row number out of
// range, ends the start-up with everything zeroed.
TEST_F(VqInitData, CapacityAndRangeLimits) {
    struct Case {
        const char* name;
        int rows;
    } cases[] = {{"MODE  ", 211}, {"DIRECT", 31}, {"INSTAL", 31}, {"PROV  ", 41},
                 {"STREET", 226}, {"SUITE ", 13}};
    for (const Case& c : cases) {
        // The first pass fills the table exactly; the second adds one row. For SUITE that is W0000
        // to W0012, then W0013 as well.
        for (int extra : {0, 1}) {
            std::vector<std::string> rows;
            for (int i = 0; i < c.rows + extra; ++i) {
                char text[16];
                // Zero padding makes alphabetical order equal numeric order, which the binary
                // search in Tlokup depends on.
                std::snprintf(text, sizeof text, "W%04d", i);
                // Street rows carry their own row number. The extra record, i = 226, wraps to row
                // 0, so it breaks the limit on the number of records and not the range of row
                // numbers.
                if (std::string(c.name) == "STREET") rows.push_back(testdata::street_row(text, i % 226));
                else if (std::string(c.name) == "DIRECT") rows.push_back(testdata::direct_row(text, 'E', "X"));
                else rows.push_back(row(c.name, text));
            }
            // A fresh engine for each case keeps one table's load or failure from affecting the
            // next. TearDown does not know these engines, so the loop cleans them itself.
            auto e2 = std::make_unique<Engine>();
            auto d = dir / (std::string(c.name, 2) + std::to_string(extra));
            ASSERT_TRUE(testdata::build_unchecked(d, rows));
            qarn::VQENV(*e2, 0, d.string() + "/");
            int rc = qarn::VQINIT(*e2, msg, 0);
            if (extra == 0) {
                EXPECT_EQ(rc, 1) << c.name << msg.c_str();
                char last[16];
                std::snprintf(last, sizeof last, "W%04d", c.rows - 1);
                EXPECT_EQ(qarn::Tlokup(*e2, c.name, "W0000", 0, c.rows), 0) << c.name;
                EXPECT_EQ(qarn::Tlokup(*e2, c.name, last, 0, c.rows), c.rows - 1) << c.name;
            } else {
                EXPECT_EQ(rc, 0) << c.name;
                EXPECT_STREQ(msg.c_str(), "Could not load tables. File: vqtabl.seq");
                EXPECT_EQ(qarn::VQERROR(*e2), 2);
                // An empty view means zero bytes; a working row that was merely blanked would read
                // as spaces.
                EXPECT_EQ(e2->tables.VQSUITE.text[0].view(), "");
                EXPECT_EQ(e2->tables.PARAM_MSG[0].view(), "");
            }
            qarn::VQCLEAN(*e2);
        }
    }
    // Each value is one step outside its range: street rows run from 0 to 225 and message numbers
    // from 0 to 99.
    for (const std::string& bad : {testdata::street_row("FAR", 226), testdata::errmsg_row(100, "X"),
                                   testdata::errmsg_row(-1, "X")}) {
        auto e2 = std::make_unique<Engine>();
        auto d = dir / "range";
        ASSERT_TRUE(testdata::build_unchecked(d, {row("SUITE ", "APT"), bad}));
        qarn::VQENV(*e2, 0, d.string() + "/");
        EXPECT_EQ(qarn::VQINIT(*e2, msg, 0), 0) << bad;
        EXPECT_STREQ(msg.c_str(), "Could not load tables. File: vqtabl.seq");
        // The valid SUITE row in the same file must not survive the failure.
        EXPECT_EQ(e2->tables.VQSUI_DATA.count, 0);
        qarn::VQCLEAN(*e2);
    }
}

TEST_F(VqInitData, LoaderNamesTheTableThatOverflows) {
    std::vector<std::string> rows;
    for (int i = 0; i < 13; ++i) {
        char text[8];
        // Starting at 100 gives every name three digits, S100 to S112, so the 13 rows sort in the
        // order they are made.
        std::snprintf(text, sizeof text, "S%d", 100 + i);
        rows.push_back(row("SUITE ", text));
    }
    data(rows);
    ASSERT_EQ(init(), 1) << msg.c_str();
    // Loading again on top of the full table overflows it.
    qarn::StartMessage loader = {};
    // Called directly because VQINIT reports only the general "Could not load tables" message. The
    // loader does not clear the tables first, so the next SUITE row is one too many.
    EXPECT_EQ(qarn::Nloadfile(*e, loader), 0);
    EXPECT_STREQ(loader.c_str(), "SUITE table is too big for memory");
}

TEST_F(VqInitData, SecondStartFailsAndReleasesTheFileSet) {
    data({row("SUITE ", "APT"), row("SUITE ", "BUREAU")});
    ASSERT_EQ(init(), 1) << msg.c_str();
    // A marker that the later successful start must reset to 0.
    e->start.VQSTAT_REC[200] = 4;
    // Starting while the file set is still open fails at the parameter file, but it also releases
    // the set, which is what lets the next start succeed.
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(std::string(msg.c_str()).rfind("Parameter mail.p error. File name: mail.p  Err: ", 0), 0u);
    EXPECT_EQ(e->tables.VQSUITE.count, 2);  // the earlier tables stay in memory
    // A further start finds the set released and loads afresh, not on top.
    ASSERT_EQ(init(), 1) << msg.c_str();
    // Loading on top of the old rows would have given 4.
    EXPECT_EQ(e->tables.VQSUITE.count, 2);
    EXPECT_EQ(e->tables.VQSUI_DATA.count, 2);
    EXPECT_EQ(e->start.VQSTAT_REC[200], 0);
    EXPECT_EQ(qarn::Tlokup(*e, "SUITE ", "BUREAU", 0, 2), 1);
    EXPECT_EQ(qarn::VQCLEAN(*e), 0);
    EXPECT_EQ(e->tables.VQSUITE.count, 0);
    EXPECT_EQ(e->tables.NUMS.ordinal_digits[1].view(), "");
}

// Every byte of obj is zero.
template <class T>
bool zeroed(const T& obj) {
    // Any object may be read as unsigned char, so this also covers padding between members.
    const auto* p = reinterpret_cast<const unsigned char*>(&obj);
    for (std::size_t i = 0; i < sizeof obj; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST_F(VqInit, CleanZeroesTheWorkRecordsAndSparesAccentsAndDirectory) {
    qarn::VQENV(*e, 0, "/data/");
    // Filling with a nonzero byte makes a record that the clean-up misses stand out, since a new
    // engine could already hold zeros.
    auto fill = [](auto& obj) { std::memset(static_cast<void*>(&obj), 'x', sizeof obj); };
    fill(e->tables);
    fill(e->err.PARAM_ERR);
    fill(e->isam.VQXREF_M);
    fill(e->isam.VQXREF_S);
    fill(e->isam.VQPOST0);
    fill(e->isam.VQPOST1);
    fill(e->isam.VQPOST5);
    fill(e->isam.VQWHOLE_BUFFER);
    fill(e->parse.BEFORE);
    fill(e->parse.VALID);
    fill(e->start.VQSTAT_REC);
    // Filled as a counter-check: this record has to keep its bytes through the clean-up.
    fill(e->isam.VQACNT);
    e->parse.DIR_CHUNK = 3;
    e->start.qar_error = 2;
    EXPECT_EQ(qarn::VQCLEAN(*e), 0);
    EXPECT_TRUE(zeroed(e->tables));
    EXPECT_TRUE(zeroed(e->err.PARAM_ERR));
    EXPECT_TRUE(zeroed(e->isam.VQXREF_M));
    EXPECT_TRUE(zeroed(e->isam.VQXREF_S));
    EXPECT_TRUE(zeroed(e->isam.VQPOST0));
    EXPECT_TRUE(zeroed(e->isam.VQPOST1));
    EXPECT_TRUE(zeroed(e->isam.VQPOST5));
    EXPECT_TRUE(zeroed(e->isam.VQWHOLE_BUFFER));
    EXPECT_TRUE(zeroed(e->parse.BEFORE));
    EXPECT_TRUE(zeroed(e->parse.VALID));
    EXPECT_TRUE(zeroed(e->start.VQSTAT_REC));
    EXPECT_EQ(e->parse.DIR_CHUNK, 0);
    EXPECT_EQ(qarn::VQERROR(*e), 0);
    EXPECT_EQ(e->isam.VQACNT.plain_name.b[0], 'x');
    EXPECT_STREQ(e->start.vqenv_data.c_str(), "/data/");
}

// Tlokup over a pristine copy filled by hand.
TEST(Tlokup, BinarySearchOverPristineCopy) {
    auto e = std::make_unique<Engine>();
    // The search reads the pristine copy, so filling VQINST_DATA alone is enough and no start-up
    // or data directory is needed.
    auto& inst = e->tables.VQINST_DATA;
    // Must stay in ascending order for the binary search to find them.
    const char* words[] = {"BUREAU", "CENTRE", "POST OFFICE", "STATION", "SUCCURSALE"};
    for (int i = 0; i < 5; ++i) inst.text[i].lset(words[i]);
    inst.count = 5;
    struct {
        const char* key;
        // Number of rows to search, passed separately from the table's own count. With 4 the
        // search covers rows 0 to 3, so SUCCURSALE in row 4 is not found.
        int count;
        int want;
    } cases[] = {
        {"BUREAU", 5, 0},     {"SUCCURSALE", 5, 4}, {"STATION", 5, 3},
        {"POST OFFICE  ", 5, 2},  // trailing blanks still match
        {"CENTR", 5, -1},     {"ZZZ", 5, -1},       {"SUCCURSALE", 4, -1},
        {"BUREAU", 0, -1},    {"", 5, -1},
        {"STATION", 500, -1},  // searched over the empty rows up to capacity, never past it
    };
    for (const auto& c : cases)
        EXPECT_EQ(qarn::Tlokup(*e, "INSTAL", c.key, 0, c.count), c.want) << c.key << " " << c.count;
    // A key as long as the texts matches nothing.
    EXPECT_EQ(qarn::Tlokup(*e, "INSTAL", std::string(35, 'A'), 0, 5), -1);
    // An unknown table name gives the same -1 as a missing key.
    EXPECT_EQ(qarn::Tlokup(*e, "NOSUCH", "BUREAU", 0, 5), -1);
    EXPECT_EQ(qarn::Tlokup(*e, "SUITE ", "BUREAU", 0, 5), -1);  // empty table
}

}  // namespace
