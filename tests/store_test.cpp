// The keyed store: prefix sets, independent key sets, next-after-current,
// and refusal of broken data directories.
#include <gtest/gtest.h>
#include <lmdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "store/kit.h"
#include "store/param.h"
#include "store/seal.h"
#include "store/store_file.h"
#include "store_fixture.h"

namespace {

using fixture::TempDir;
using fixture::write_file;

// Each test builds a real store from text files in temporary folders, opens it through store::Kit
// and checks which records the reads return and which code a refused call leaves. The calls depend
// on their order: OPNISAM opens the file set, ALCSET provides the key sets, FRSSET places a set on
// a key prefix and NXTSET continues it, while NXTREC steps on from a data file's current record.
// The refusal tests damage a freshly built Store and expect both OPNISAM and verify_data to reject
// it. Where a case needs chosen meta entries, write_lmdb makes the LMDB file by hand.
constexpr std::string_view kParam =
    "# two data files\n"
    "store s.mdb\n"
    "file a 10 a.dat\n"
    "file b 8 b.dat   # second file\n"
    "key 0 a 0+3\n"
    "key 1 a 3+2\n"
    "key 5 b 0+2\n";

// Record tags r0..r4 sit at bytes 5-6; key 0 is bytes 0-2, key 1 bytes 3-4.
constexpr std::string_view kA =
    "AAB01r0\n"
    "AAA02r1\n"
    "AAB03r2\n"
    "ABC01r3\n"
    "BBB02r4\n";

// A complete data directory, built anew for every object. Sources and result lie in separate
// folders, so damage done under out leaves the source text alone. A constructor cannot hold
// ASSERT_*, which returns from the function, so a failed build is reported by EXPECT_EQ and the
// test still runs on.
struct Store {
    TempDir src, out;
    std::string param;
    Store() {
        write_file(src / "mail.p", kParam);
        write_file(src / "a.dat", kA);
        write_file(src / "b.dat", "XXb0\nYYb1\n");
        std::string msg = fixture::build(src.path, out.path);
        EXPECT_EQ(msg, "");
        // The build puts the parameter file beside the store, and tests open this copy, not the
        // one in src.
        param = out / "mail.p";
    }
};

// Bytes 5-6 of a file a record: "AAB01r0   " gives "r0". The length check keeps substr from
// throwing on an empty or short view and yields "?", which matches no expected tag. Records of
// file b carry their tag at bytes 2-3, so they are compared whole instead.
std::string tag(std::string_view rec) { return rec.size() >= 7 ? std::string(rec.substr(5, 2)) : "?"; }

// Opens the store with four key sets before each test. The member order matters: kit is declared
// after s and is therefore destroyed first, while the folders it reads from still exist.
class KitTest : public ::testing::Test {
protected:
    Store s;
    store::Kit kit;
    std::string_view rec;
    void SetUp() override {
        ASSERT_EQ(kit.OPNISAM(s.param), 0);
        // The sets are numbered 0 to 3, so 4 is the lowest number the tests can use for a set that
        // does not exist. Set 0 is current from here on.
        ASSERT_EQ(kit.ALCSET(4), 0);
    }
};

TEST_F(KitTest, PrefixSetRunsInKeyOrderAndDuplicatesKeepSourceOrder) {
    // Key 0 order is AAA r1, AAB r0, AAB r2, ABC r3, BBB r4. The prefix AA covers the first three,
    // and r0 comes before r2 because its line stands earlier in a.dat.
    ASSERT_EQ(kit.FRSSET(0, "AA", 2, &rec), 0);
    EXPECT_EQ(tag(rec), "r1");
    EXPECT_EQ(rec.size(), 10u);
    EXPECT_EQ(rec.substr(7), "   ");  // short lines are blank-padded
    ASSERT_EQ(kit.NXTSET(0, &rec), 0);
    EXPECT_EQ(tag(rec), "r0");
    ASSERT_EQ(kit.NXTSET(0, &rec), 0);
    EXPECT_EQ(tag(rec), "r2");
    // The index goes on with ABC, but that key does not start with AA, so the set ends here and
    // not at the end of the index.
    EXPECT_EQ(kit.NXTSET(0, &rec), store::ERR_END_OF_SET);
    EXPECT_EQ(kit.isam_error_code(), store::ERR_END_OF_SET);
    // 1 stands for file a, the first one in the parameter file; 0 means that no data file is
    // concerned.
    EXPECT_EQ(kit.isam_error_file(), 1);
    // The end is stable: a further step neither wraps round to r1 nor changes the code.
    EXPECT_EQ(kit.NXTSET(0, &rec), store::ERR_END_OF_SET);
    // Success clears the error.
    ASSERT_EQ(kit.FRSSET(5, "YY", 2, &rec), 0);
    EXPECT_EQ(kit.isam_error_code(), 0);
    EXPECT_EQ(kit.isam_error_file(), 0);
    EXPECT_EQ(rec, "YYb1    ");
}

TEST_F(KitTest, SignificantLengthOfTheTarget) {
    // siglen says how many bytes of the target count. It is held between 0 and the shorter of
    // target and key: 99 with "AAB" becomes 3, 5 with "AAB01" becomes 3 because key 0 has three
    // bytes, and -4 becomes 0. With 0 bytes nothing is compared, so the first record of the index,
    // r1, is found whatever the target says.
    struct Case {
        std::string_view target;
        int siglen;
        const char* first;  // nullptr: no record
    } cases[] = {
        {"AAB", 3, "r0"},    {"AABxyz", 3, "r0"}, {"AAB", 99, "r0"},  // clamped to the target
        {"AAB01", 5, "r0"},  // clamped to the key's length
        {"", 0, "r1"},       {"ZZZ", 0, "r1"},    {"AAB", -4, "r1"},  // whole index
        {"A", 1, "r1"},      {"B", 1, "r4"},      {"ZZ", 2, nullptr}, {"AAC", 3, nullptr},
        {"AB", 2, "r3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + "/" + std::to_string(c.siglen));
        int rc = kit.FRSSET(0, c.target, c.siglen, &rec);
        if (!c.first) {
            // There is no rounding up to a later key: AAC would sort between AAB and ABC, yet the
            // read fails instead of returning r3.
            EXPECT_EQ(rc, store::ERR_NO_RECORD);
            EXPECT_EQ(kit.isam_error_file(), 1);
            // After a failed first read the set counts as finished, so this is the end of the set
            // and not ERR_NO_CURRENT.
            EXPECT_EQ(kit.NXTSET(0, &rec), store::ERR_END_OF_SET);
        } else {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(tag(rec), c.first);
        }
    }
}

TEST_F(KitTest, KeySetsKeepTheirOwnKeyPrefixAndPosition) {
    ASSERT_EQ(kit.CHGSET(0), 0);
    ASSERT_EQ(kit.FRSSET(0, "AA", 2, &rec), 0);  // r1
    ASSERT_EQ(kit.CHGSET(1), 0);
    // Key 1 order is 01 r0, 01 r3, 02 r1, 02 r4, 03 r2, so the prefix 01 holds r0 and then r3.
    ASSERT_EQ(kit.FRSSET(1, "01", 2, &rec), 0);
    EXPECT_EQ(tag(rec), "r0");
    ASSERT_EQ(kit.CHGSET(2), 0);
    ASSERT_EQ(kit.FRSSET(0, "B", 1, &rec), 0);  // same key as set 0, other prefix
    EXPECT_EQ(tag(rec), "r4");
    // Only BBB starts with B, so set 2 is used up after a single record.
    EXPECT_EQ(kit.NXTSET(0, &rec), store::ERR_END_OF_SET);
    ASSERT_EQ(kit.CHGSET(0), 0);
    // Set 0 goes on after its own r1, although set 2 has meanwhile read r4 through the same key.
    ASSERT_EQ(kit.NXTSET(0, &rec), 0);
    EXPECT_EQ(tag(rec), "r0");
    ASSERT_EQ(kit.CHGSET(1), 0);
    ASSERT_EQ(kit.NXTSET(1, &rec), 0);
    EXPECT_EQ(tag(rec), "r3");
    // Key 0 exists, but set 1 was placed on key 1. The key passed to NXTSET has to be the one the
    // current set was positioned with.
    EXPECT_EQ(kit.NXTSET(0, &rec), store::ERR_BAD_KEY);  // not this set's key
    ASSERT_EQ(kit.CHGSET(0), 0);
    // The refused call moved nothing: set 0 still stood on r0 and now reaches r2.
    ASSERT_EQ(kit.NXTSET(0, &rec), 0);
    EXPECT_EQ(tag(rec), "r2");
    // A set that never had a first read has nothing to continue.
    ASSERT_EQ(kit.CHGSET(3), 0);
    EXPECT_EQ(kit.NXTSET(0, &rec), store::ERR_NO_CURRENT);
}

TEST_F(KitTest, ReadsNamingTheirSetMakeItCurrentFirst) {
    // The form with a leading set number does the work of CHGSET and the read in one call.
    ASSERT_EQ(kit.FRSSET(1, 0, "AA", 2, &rec), 0);
    EXPECT_EQ(tag(rec), "r1");
    ASSERT_EQ(kit.FRSSET(2, 0, "AB", 2, &rec), 0);
    EXPECT_EQ(tag(rec), "r3");
    // Set 2 was read last, yet set 1 resumes after its own r1. The call also leaves set 1 current,
    // which the plain NXTSET below relies on.
    ASSERT_EQ(kit.NXTSET(1, 0, &rec), 0);
    EXPECT_EQ(tag(rec), "r0");
    ASSERT_EQ(kit.NXTSET(0, &rec), 0);  // set 1 is still current
    EXPECT_EQ(tag(rec), "r2");
    // Set 2 has the prefix AB, which only r3 matches. This call makes set 2 current even though it
    // fails to find a record.
    EXPECT_EQ(kit.NXTSET(2, 0, &rec), store::ERR_END_OF_SET);
    // A set that does not exist leaves none current, as CHGSET does.
    EXPECT_EQ(kit.NXTSET(4, 0, &rec), store::ERR_BAD_SET);
    EXPECT_EQ(kit.FRSSET(0, "B", 1, &rec), store::ERR_BAD_SET);
    EXPECT_EQ(kit.FRSSET(-1, 0, "B", 1, &rec), store::ERR_BAD_SET);
    EXPECT_EQ(kit.isam_error_code(), store::ERR_BAD_SET);
    // Naming an existing set is enough to recover from the refused calls; no separate CHGSET is
    // needed.
    ASSERT_EQ(kit.FRSSET(3, 0, "B", 1, &rec), 0);
    EXPECT_EQ(tag(rec), "r4");
}

TEST_F(KitTest, NextRecordFollowsTheDataFilesCurrentRecord) {
    // Nothing has been read from file a yet, so there is no record to step from.
    EXPECT_EQ(kit.NXTREC(0, &rec), store::ERR_NO_CURRENT);
    ASSERT_EQ(kit.CHGSET(0), 0);
    ASSERT_EQ(kit.FRSSET(0, "AA", 2, &rec), 0);  // r1
    ASSERT_EQ(kit.CHGSET(1), 0);
    ASSERT_EQ(kit.FRSSET(1, "03", 2, &rec), 0);  // r2 is now file a's current record
    EXPECT_EQ(tag(rec), "r2");
    ASSERT_EQ(kit.FRSSET(5, "XX", 2, &rec), 0);  // another data file: no effect on file a
    ASSERT_EQ(kit.CHGSET(0), 0);
    ASSERT_EQ(kit.NXTREC(0, &rec), 0);  // after r2 in key 0 order, past set 0's prefix
    EXPECT_EQ(tag(rec), "r3");
    // The key passed in decides the order, not the current set: in key 1 order 01 r3 is followed
    // by 02 r1, though set 0 is current and stands on key 0.
    ASSERT_EQ(kit.NXTREC(1, &rec), 0);  // after r3 in key 1 order
    EXPECT_EQ(tag(rec), "r1");
    // This read also makes r0 the current record of file a, so the NXTREC after it continues from
    // r0 and finds r2.
    ASSERT_EQ(kit.NXTSET(0, &rec), 0);  // set 0 was not moved
    EXPECT_EQ(tag(rec), "r0");
    ASSERT_EQ(kit.NXTREC(0, &rec), 0);
    EXPECT_EQ(tag(rec), "r2");
    // From r2 these two steps pass r3 and land on r4, the last record in key 0 order.
    ASSERT_EQ(kit.NXTREC(0, &rec), 0);
    ASSERT_EQ(kit.NXTREC(0, &rec), 0);
    EXPECT_EQ(tag(rec), "r4");
    EXPECT_EQ(kit.NXTREC(0, &rec), store::ERR_END_OF_SET);
    // Running off the end keeps reporting the end; the file does not lose its current record and
    // fall back to ERR_NO_CURRENT.
    EXPECT_EQ(kit.NXTREC(0, &rec), store::ERR_END_OF_SET);
    EXPECT_EQ(kit.NXTREC(7, &rec), store::ERR_BAD_KEY);
}

TEST_F(KitTest, SetStampsChangeOnlyWhenTheSetIsPositionedOrMoved) {
    // 0 is kept for "no position", so a set that has been placed must have a stamp other than 0.
    EXPECT_EQ(kit.set_moved(0), 0u);  // never positioned
    EXPECT_EQ(kit.set_moved(4), 0u);  // no such set
    ASSERT_EQ(kit.FRSSET(0, "AA", 2, &rec), 0);
    const std::uint64_t first = kit.set_moved(0);
    EXPECT_NE(first, 0u);
    ASSERT_EQ(kit.CHGSET(1), 0);
    ASSERT_EQ(kit.FRSSET(1, "03", 2, &rec), 0);  // another set, the same data file
    // NXTREC changes file a's current record while set 1 is current, but neither this nor the read
    // through set 1 may touch the stamp of set 0.
    ASSERT_EQ(kit.NXTREC(0, &rec), 0);           // moves no set
    EXPECT_EQ(kit.set_moved(0), first);
    ASSERT_EQ(kit.CHGSET(0), 0);
    ASSERT_EQ(kit.NXTSET(0, &rec), 0);
    const std::uint64_t next = kit.set_moved(0);
    // Stamps grow, they do not merely differ, so a later position can be told from an earlier one
    // by comparing.
    EXPECT_GT(next, first);
    // A failed step moves the stamp too; stamps never come back after a reopen.
    while (kit.NXTSET(0, &rec) == 0) {
    }
    EXPECT_GT(kit.set_moved(0), next);
    const std::uint64_t last = kit.set_moved(0);
    ASSERT_EQ(kit.CLISAM(), 0);
    EXPECT_EQ(kit.set_moved(0), 0u);
    ASSERT_EQ(kit.OPNISAM(s.param), 0);
    ASSERT_EQ(kit.ALCSET(4), 0);
    EXPECT_EQ(kit.set_moved(0), 0u);
    ASSERT_EQ(kit.FRSSET(0, "AA", 2, &rec), 0);
    // The numbering continues across CLISAM and OPNISAM. If it began again, a stamp kept from
    // before the close could equal one of a new position, and stale data would pass for current.
    EXPECT_GT(kit.set_moved(0), last);
}

TEST_F(KitTest, RecordsAreViewsIntoTheMap) {
    std::string_view first, again;
    ASSERT_EQ(kit.FRSSET(1, "03", 2, &first), 0);
    // Both first reads use set 0, and the second gives it another key and prefix without
    // disturbing the view in first. Only AAB counts here, so this finds r0 and one more step is
    // needed to reach r2.
    ASSERT_EQ(kit.FRSSET(0, "AAB03", 3, &again), 0);
    ASSERT_EQ(kit.NXTSET(0, &again), 0);
    EXPECT_EQ(tag(again), "r2");
    // Comparing addresses, not contents, shows that both keys lead to the very same bytes and that
    // a read makes no copy of its own.
    EXPECT_EQ(first.data(), again.data());
}

TEST(Kit, LifecycleAndRefusedCalls) {
    // A separate Store and Kit are used because KitTest would already have opened the file set and
    // allocated the sets.
    Store s;
    store::Kit kit;
    std::string_view rec;
    // -1 says that there is no instance to ask, in contrast to 0, which means that the last call
    // succeeded.
    EXPECT_EQ(kit.isam_error_code(), -1);  // no instance yet
    EXPECT_EQ(kit.isam_error_file(), -1);
    EXPECT_EQ(kit.CLISAM(), 0);  // harmless when nothing is open
    EXPECT_EQ(kit.FRSSET(0, "AA", 2, &rec), store::ERR_NOT_OPEN);
    EXPECT_EQ(kit.NXTREC(0, &rec), store::ERR_NOT_OPEN);
    EXPECT_EQ(kit.ALCSET(3), store::ERR_NOT_OPEN);

    EXPECT_EQ(kit.session(), 0u);
    ASSERT_EQ(kit.OPNISAM(s.param), 0);
    EXPECT_TRUE(kit.is_open());
    const std::uint64_t session = kit.session();
    EXPECT_NE(session, 0u);
    // Opening alone gives no current set; until ALCSET has run, even a valid key is refused for
    // want of a set.
    EXPECT_EQ(kit.FRSSET(0, "AA", 2, &rec), store::ERR_BAD_SET);  // no sets yet
    ASSERT_EQ(kit.ALCSET(2), 0);
    ASSERT_EQ(kit.FRSSET(0, "AA", 2, &rec), 0);  // set 0 is current after ALCSET
    // The parameter file numbers its keys 0, 1 and 5. A number in a gap is refused with the same
    // code as one that is too high or negative.
    EXPECT_EQ(kit.FRSSET(3, "AA", 2, &rec), store::ERR_BAD_KEY);
    EXPECT_EQ(kit.FRSSET(64, "AA", 2, &rec), store::ERR_BAD_KEY);
    EXPECT_EQ(kit.FRSSET(-1, "AA", 2, &rec), store::ERR_BAD_KEY);
    // An invalid set leaves none current: no call can move another set.
    EXPECT_EQ(kit.CHGSET(2), store::ERR_BAD_SET);
    EXPECT_EQ(kit.FRSSET(0, "B", 1, &rec), store::ERR_BAD_SET);
    EXPECT_EQ(kit.CHGSET(-1), store::ERR_BAD_SET);
    ASSERT_EQ(kit.CHGSET(0), 0);
    // Set 0 still stands on r1, since the refused calls for sets 2 and -1 and the read between
    // them left it alone.
    ASSERT_EQ(kit.NXTSET(0, &rec), 0);
    EXPECT_EQ(tag(rec), "r0");

    // A second open fails and leaves the first file set readable.
    EXPECT_EQ(kit.OPNISAM(s.param), store::ERR_ALREADY_OPEN);
    EXPECT_EQ(kit.isam_error_code(), store::ERR_ALREADY_OPEN);
    EXPECT_EQ(kit.isam_error_file(), 0);
    // The position survives the refused open as well: set 0 moves from r0 to r2.
    ASSERT_EQ(kit.NXTSET(0, &rec), 0);
    EXPECT_EQ(tag(rec), "r2");
    EXPECT_EQ(kit.session(), session);
    // STPUSR ends the session just as CLISAM does: the session number returns to 0 and reads are
    // refused.
    kit.STPUSR();
    EXPECT_FALSE(kit.is_open());
    EXPECT_EQ(kit.session(), 0u);
    EXPECT_EQ(kit.isam_error_code(), -1);
    EXPECT_EQ(kit.NXTSET(0, &rec), store::ERR_NOT_OPEN);

    ASSERT_EQ(kit.OPNISAM(s.param), 0);
    const std::uint64_t again = kit.session();
    EXPECT_NE(again, 0u);
    // A caller that remembers the session number can tell a reopened file set from the one it
    // knew, even when the path is the same.
    EXPECT_NE(again, session);  // each open its own
    EXPECT_EQ(kit.CLISAM(), 0);
    EXPECT_EQ(kit.session(), 0u);
    EXPECT_EQ(kit.CLISAM(), 0);
    EXPECT_EQ(kit.isam_error_code(), -1);
    EXPECT_NE(kit.OPNISAM(s.out / "none.p"), 0);  // a failed open opens no session
    EXPECT_EQ(kit.session(), 0u);
}

// Writes an LMDB file with the given meta entries (none: no meta database),
// sealed as the builder seals a store when seal is set.
void write_lmdb(const std::string& path, std::initializer_list<std::pair<const char*, std::string>> meta,
                bool seal = false) {
    MDB_env* env = nullptr;
    MDB_txn* txn = nullptr;
    MDB_dbi dbi;
    // An ASSERT_* that fails in here returns from this helper only; the calling test carries on
    // and records the failure.
    ASSERT_EQ(mdb_env_create(&env), 0);
    // LMDB needs this for named databases such as "meta", and it has to be set between creating
    // and opening the environment.
    mdb_env_set_maxdbs(env, 4);
    // MDB_NOSUBDIR makes path the data file itself instead of a folder, and MDB_NOLOCK avoids a
    // lock file beside it.
    ASSERT_EQ(mdb_env_open(env, path.c_str(), MDB_NOSUBDIR | MDB_NOLOCK, 0644), 0);
    ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, &txn), 0);
    // Without meta entries the file is still valid LMDB, with one named database, so it is refused
    // for its content and not for its format.
    const char* db = meta.size() ? "meta" : "other";
    ASSERT_EQ(mdb_dbi_open(txn, db, MDB_CREATE, &dbi), 0);
    for (const auto& [k, v] : meta) {
        // Lengths leave out the terminating zero. The casts are needed because MDB_val holds plain
        // void pointers; mdb_put only reads through them.
        MDB_val kv{std::strlen(k), const_cast<char*>(k)}, vv{v.size(), const_cast<char*>(v.data())};
        ASSERT_EQ(mdb_put(txn, dbi, &kv, &vv, 0), 0);
    }
    if (meta.size() == 0) {
        MDB_val kv{1, const_cast<char*>("x")}, vv{1, const_cast<char*>("y")};
        ASSERT_EQ(mdb_put(txn, dbi, &kv, &vv, 0), 0);
    }
    ASSERT_EQ(mdb_txn_commit(txn), 0);
    mdb_env_close(env);
    std::string msg;
    if (seal) {
        // Sealing comes after the commit and the close because the seal covers the finished bytes
        // of the file; a later write would invalidate it.
        ASSERT_TRUE(store::seal_store(path, false, msg)) << msg;
    }
}

// Gives the layout text that a store for this parameter file must carry. Hand-made stores use it
// so that they agree with mail.p and fail for the reason under test, not with ERR_STORE_MISMATCH.
std::string fingerprint_of(std::string_view param) {
    store::ParamFile p;
    int line;
    std::string msg;
    EXPECT_TRUE(store::parse_param(param, p, line, msg)) << msg;
    return p.fingerprint();
}

TEST(Kit, RefusesBrokenDataDirectories) {
    namespace fs = std::filesystem;
    // Each damage function captures nothing, so a plain function pointer can hold it. The expected
    // codes separate similar damage: losing one byte gives ERR_STORE_TRUNCATED, while losing
    // exactly SEAL_SIZE bytes removes the seal whole and gives ERR_STORE_FOREIGN, the same as a
    // file that was never sealed.
    struct Case {
        const char* name;
        void (*damage)(const Store&);
        int code;
        int file;
    } cases[] = {
        {"no parameter file", [](const Store& s) { fs::remove(s.param); }, store::ERR_PARAM_OPEN, 0},
        {"parameter file is a folder",
         [](const Store& s) { fs::remove(s.param); fs::create_directory(s.param); }, store::ERR_PARAM_OPEN, 0},
        {"bad parameter line", [](const Store& s) { write_file(s.param, "store s.mdb\nfile a ten a.dat\n"); },
         store::ERR_PARAM_SYNTAX, 0},
        {"store outside the folder",
         [](const Store& s) { write_file(s.param, std::string("store ../s.mdb\n") + std::string(kParam.substr(kParam.find("file a")))); },
         store::ERR_PARAM_SYNTAX, 0},
        {"no store", [](const Store& s) { fs::remove(s.out / "s.mdb"); }, store::ERR_STORE_MISSING, 0},
        {"store is a folder",
         [](const Store& s) { fs::remove(s.out / "s.mdb"); fs::create_directory(s.out / "s.mdb"); },
         store::ERR_STORE_MISSING, 0},
        {"empty store", [](const Store& s) { fs::resize_file(s.out / "s.mdb", 0); }, store::ERR_STORE_TRUNCATED, 0},
        {"store cut inside its meta pages", [](const Store& s) { fs::resize_file(s.out / "s.mdb", 100); },
         store::ERR_STORE_TRUNCATED, 0},
        {"store cut in half",
         [](const Store& s) { fs::resize_file(s.out / "s.mdb", fs::file_size(s.out / "s.mdb") / 2); },
         store::ERR_STORE_TRUNCATED, 0},
        {"text file as store", [](const Store& s) { write_file(s.out / "s.mdb", std::string(20000, 'z')); },
         store::ERR_STORE_FOREIGN, 0},
        {"foreign LMDB file",
         [](const Store& s) { fs::remove(s.out / "s.mdb"); write_lmdb(s.out / "s.mdb", {}); },
         store::ERR_STORE_FOREIGN, 0},
        {"sealed foreign LMDB file",
         [](const Store& s) { fs::remove(s.out / "s.mdb"); write_lmdb(s.out / "s.mdb", {}, true); },
         store::ERR_STORE_FOREIGN, 0},
        {"store without its seal (as an earlier builder wrote it)",
         [](const Store& s) {
             fs::remove(s.out / "s.mdb");
             // All three meta entries are right, which leaves the absent seal as the only reason
             // to refuse this file.
             write_lmdb(s.out / "s.mdb", {{"format", store::FORMAT_MAGIC}, {"layout", fingerprint_of(kParam)}, {"complete", "1"}});
         },
         store::ERR_STORE_FOREIGN, 0},
        {"store cut by its seal's length",
         [](const Store& s) { fs::resize_file(s.out / "s.mdb", fs::file_size(s.out / "s.mdb") - store::SEAL_SIZE); },
         store::ERR_STORE_FOREIGN, 0},
        {"store cut by one byte",
         [](const Store& s) { fs::resize_file(s.out / "s.mdb", fs::file_size(s.out / "s.mdb") - 1); },
         store::ERR_STORE_TRUNCATED, 0},
        {"store with a byte appended",
         [](const Store& s) { std::ofstream(s.out / "s.mdb", std::ios::app | std::ios::binary) << 'x'; },
         store::ERR_STORE_TRUNCATED, 0},
        {"store is a FIFO",
         [](const Store& s) { fs::remove(s.out / "s.mdb"); ASSERT_EQ(::mkfifo((s.out / "s.mdb").c_str(), 0600), 0); },
         store::ERR_STORE_MISSING, 0},
        {"parameter file is a FIFO",
         [](const Store& s) { fs::remove(s.param); ASSERT_EQ(::mkfifo(s.param.c_str(), 0600), 0); },
         store::ERR_PARAM_OPEN, 0},
        {"parameter file is /dev/zero",
         [](const Store& s) { fs::remove(s.param); fs::create_symlink("/dev/zero", s.param); },
         store::ERR_PARAM_OPEN, 0},
        {"parameter file over its bound",
         [](const Store& s) { write_file(s.param, std::string(kParam) + std::string(store::MAX_PARAM_BYTES, '#')); },
         store::ERR_PARAM_OPEN, 0},
        {"unfinished store",
         [](const Store& s) {
             fs::remove(s.out / "s.mdb");
             // The seal and the layout are right here; only the "complete" entry is left out.
             write_lmdb(s.out / "s.mdb", {{"format", store::FORMAT_MAGIC}, {"layout", fingerprint_of(kParam)}}, true);
         },
         store::ERR_STORE_INCOMPLETE, 0},
        {"store without a data file",
         [](const Store& s) {
             fs::remove(s.out / "s.mdb");
             // The meta entries and the seal pass, but no database for file a exists, so this row
             // alone expects a data file number, 1.
             write_lmdb(s.out / "s.mdb", {{"format", store::FORMAT_MAGIC}, {"layout", fingerprint_of(kParam)}, {"complete", "1"}}, true);
         },
         store::ERR_STORE_INCOMPLETE, 1},
        {"another key segment",
         [](const Store& s) { write_file(s.param, "store s.mdb\nfile a 10 a.dat\nfile b 8 b.dat\nkey 0 a 0+3\nkey 1 a 3+1\nkey 5 b 0+2\n"); },
         store::ERR_STORE_MISMATCH, 0},
        {"another record length",
         [](const Store& s) { write_file(s.param, "store s.mdb\nfile a 11 a.dat\nfile b 8 b.dat\nkey 0 a 0+3\nkey 1 a 3+2\nkey 5 b 0+2\n"); },
         store::ERR_STORE_MISMATCH, 0},
        {"one key fewer",
         [](const Store& s) { write_file(s.param, "store s.mdb\nfile a 10 a.dat\nfile b 8 b.dat\nkey 0 a 0+3\nkey 5 b 0+2\n"); },
         store::ERR_STORE_MISMATCH, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The damage is permanent, so every row needs a store of its own.
        Store s;
        c.damage(s);
        store::Kit kit;
        EXPECT_EQ(kit.OPNISAM(s.param), c.code);
        // A failed open keeps its code for the caller to ask about although nothing is open. It is
        // read before the calls below, which fail with ERR_NOT_OPEN.
        EXPECT_EQ(kit.isam_error_code(), c.code);
        EXPECT_EQ(kit.isam_error_file(), c.file);
        EXPECT_FALSE(kit.is_open());
        std::string_view rec;
        EXPECT_EQ(kit.ALCSET(2), store::ERR_NOT_OPEN);
        EXPECT_EQ(kit.FRSSET(0, "A", 1, &rec), store::ERR_NOT_OPEN);
        // STPUSR also clears what a failed open left behind, after which the code is -1 again.
        kit.STPUSR();
        EXPECT_EQ(kit.isam_error_code(), -1);
        std::string report, msg;
        // verify_data takes the folder, not the parameter file, and must reject the same damage
        // with a message.
        EXPECT_FALSE(store::verify_data(s.out.path, report, msg));
        EXPECT_NE(msg, "");
    }
}

// Any byte of a built store changed, in the LMDB image or in its seal, is
// refused before LMDB reads the file; so is --verify's open.
TEST(Kit, RefusesAStoreWithAnyByteChanged) {
    // Built only to learn the file size. The offsets below are applied to other stores, which
    // works because the same input gives a file of the same size.
    Store probe;
    const std::uint64_t size = std::filesystem::file_size(probe.out / "s.mdb");
    // The seal is the tail of the file: image is the offset of its first byte and size - 1 that of
    // its last.
    const std::uint64_t image = size - store::SEAL_SIZE;
    struct Case {
        const char* name;
        std::uint64_t at;
        int code;
    } cases[] = {
        {"first byte", 0, store::ERR_STORE_DAMAGED},
        {"LMDB magic", 16, store::ERR_STORE_DAMAGED},
        {"second meta page", 4096 + 40, store::ERR_STORE_DAMAGED},
        {"middle of the image", image / 2, store::ERR_STORE_DAMAGED},
        {"last byte of the image", image - 1, store::ERR_STORE_DAMAGED},
        {"seal's name", image, store::ERR_STORE_DAMAGED},
        {"seal's name, last byte", image + 7, store::ERR_STORE_DAMAGED},
        {"seal's length", image + 8, store::ERR_STORE_DAMAGED},
        {"seal's checksum", image + 16, store::ERR_STORE_DAMAGED},
        {"seal's checksum, high half", image + 31, store::ERR_STORE_DAMAGED},
        {"seal's zero bytes", image + 40, store::ERR_STORE_DAMAGED},
        {"seal's own checksum", size - 1, store::ERR_STORE_DAMAGED},
    };
    for (const Case& c : cases) {
        // The masks flip the lowest bit, the highest bit and all eight. XOR with a value other
        // than 0 is bound to change the byte, whatever it held.
        for (unsigned char x : {0x01, 0x80, 0xFF}) {
            SCOPED_TRACE(std::string(c.name) + " ^ " + std::to_string(x));
            Store s;
            std::fstream f(s.out / "s.mdb", std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(static_cast<std::streamoff>(c.at));
            char b = static_cast<char>(f.get());
            // get() has moved the position one byte on, so it is set back before writing. A file
            // stream also needs a seek between reading and writing.
            f.seekp(static_cast<std::streamoff>(c.at));
            f.put(static_cast<char>(b ^ static_cast<char>(x)));
            // Closing flushes the changed byte to the file before the Kit opens it.
            f.close();
            store::Kit kit;
            EXPECT_EQ(kit.OPNISAM(s.param), c.code);
            EXPECT_EQ(kit.isam_error_file(), 0);
            EXPECT_FALSE(kit.is_open());
            std::string report, msg;
            EXPECT_FALSE(store::verify_data(s.out.path, report, msg));
            EXPECT_NE(msg.find(store::error_text(c.code)), std::string::npos) << msg;
        }
    }
    // Sealed again, the changed store opens (the seal covers all that LMDB reads).
    Store s;
    std::string msg;
    ASSERT_TRUE(store::seal_store(s.out / "s.mdb", false, msg)) << msg;
    // The size stays the same, so sealing a file that already has a seal replaces it and does not
    // append a second one.
    EXPECT_EQ(std::filesystem::file_size(s.out / "s.mdb"), size);
    store::Kit kit;
    EXPECT_EQ(kit.OPNISAM(s.param), 0);
}

TEST(Kit, TableRowsComeInFileOrder) {
    TempDir src, out;
    write_file(src / "mail.p", fixture::kPostalParam);
    // These files are named by the parameter file but get no records, which the last check of this
    // test makes use of.
    for (const char* f : {"postal.dat", "street_xref.dat", "muni_xref.dat", "accent.dat"}) write_file(src / f, "");
    // The STREET rows are deliberately out of alphabetical order and split by a MODE row, so
    // sorted output or a plain run over neighbouring lines would show.
    write_file(src / "vqtabl.seq", "STREET ZZZ 003\nMODE  b\nSTREET AAA 001\nSTREET MMM 002\n");
    ASSERT_EQ(fixture::build(src.path, out.path), "");
    store::Kit kit;
    ASSERT_EQ(kit.OPNISAM(out / "mail.p"), 0);
    ASSERT_EQ(kit.ALCSET(21), 0);
    std::string_view rec;
    std::string got;
    // Rows sharing the prefix STREET come back as ZZZ, AAA, MMM: they keep the order of their
    // lines and are not sorted by the word at byte 7.
    for (int rc = kit.FRSSET(14, "STREET", 6, &rec); rc == 0; rc = kit.NXTSET(14, &rec))
        got += std::string(rec.substr(7, 3)) + ";";
    EXPECT_EQ(got, "ZZZ;AAA;MMM;");
    // The loop ended on a failed NXTSET, which left rec on the last row found, padded to its full
    // length.
    EXPECT_EQ(rec.size(), 78u);
    EXPECT_EQ(kit.isam_error_code(), store::ERR_END_OF_SET);
    // A data file without records is a valid one: the first read finds nothing, but the store
    // opened without complaint.
    EXPECT_EQ(kit.FRSSET(1, "K1A0B1", 6, &rec), store::ERR_NO_RECORD);  // empty file
}

}  // namespace
