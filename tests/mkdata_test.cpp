// The data builder: flat-file rules, refusals that write nothing, --verify.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "store/build.h"
#include "store/kit.h"
#include "store_fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::read_all;
using fixture::TempDir;
using fixture::write_file;

// Builds stores from small source folders in temporary directories and checks what is left on disk
// afterwards. fixture::build runs the builder inside the test and returns an empty string or the
// message; run starts the ruvo-mkdata program, which also tries a start-up on the result.
// Successful builds are read back through store::Kit or verified, and after refusals the output
// folder is compared with its state before. This layout, shared by several tests, has one store
// with file a of 10-byte records and key 0 on bytes 0 to 2.
constexpr std::string_view kParam =
    "store s.mdb\n"
    "file a 10 a.dat\n"
    "key 0 a 0+3\n";

// Sorted, because a directory is listed in no particular order and the tests compare whole lists.
// With the error code argument, a folder that cannot be opened gives an empty list and no
// exception. A leftover temporary file would show up here too.
std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& d : fs::directory_iterator(dir, ec)) names.push_back(d.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Mkdata, FlatFileLinesBecomeFixedRecords) {
    TempDir src, out;
    // Mixes what the parameter file allows: an indented comment, an empty line, a tab as
    // separator, a trailing comment and a CR before the LF. The key has two segments, bytes 0 to 2
    // and then byte 5.
    write_file(src / "mail.p", "  # comment line\n\nstore\ts.mdb   # trailing comment\r\nfile a 10 a.dat\nkey 0 a 0+3 5+1\n");
    // CR before LF dropped, short lines padded, exact length kept, Latin-1
    // bytes untouched, no final newline.
    write_file(src / "a.dat", "BBB\r\nAAA45\xe9\n0123456789\nAAA");
    ASSERT_EQ(fixture::build(src.path, out.path), "");
    EXPECT_EQ(listing(out.path), (std::vector<std::string>{"mail.p", "s.mdb"}));
    // The parameter file is copied byte for byte, comments and CR included.
    EXPECT_EQ(read_all(out / "mail.p"), read_all(src / "mail.p"));
    store::Kit kit;
    ASSERT_EQ(kit.OPNISAM(out / "mail.p"), 0);
    ASSERT_EQ(kit.ALCSET(1), 0);
    std::string_view rec;
    std::vector<std::string> got;
    // An empty key of length 0 starts at the first record, and NXTSET then steps in key order
    // until it returns something other than 0. Since rec is only a view, each record is copied
    // into got.
    for (int rc = kit.FRSSET(0, "", 0, &rec); rc == 0; rc = kit.NXTSET(0, &rec)) got.emplace_back(rec);
    // Key order, not the order of the source lines. Two records begin with AAA, so the second
    // segment decides: byte 5 is a blank in one and 0xE9 in the other, and the bytes compare as
    // unsigned, so the blank comes first.
    EXPECT_EQ(got, (std::vector<std::string>{"0123456789", "AAA       ", "AAA45\xe9    ", "BBB       "}));
    std::string report, msg;
    EXPECT_TRUE(store::verify_data(out.path, report, msg)) << msg;
    EXPECT_EQ(report, "mail.p: s.mdb: a 4, key 0 ok\n");
}

TEST(Mkdata, RefusesBadInputAndWritesNothing) {
    // SRC in an expected message stands for the temporary source folder, whose path is known only
    // at run time. A row without the last member has no pmail.p. The limits are tested just past
    // the edge: segment 8+3 would need bytes 8 to 10 while the record ends at byte 9, and
    // 0123456789X has 11 bytes for a length of 10.
    struct Case {
        const char* name;
        std::string param;   // empty: no mail.p
        std::string a_dat;   // "-": no a.dat
        std::string expect;  // part of the message
        std::string pmail = {};
    } cases[] = {
        {"no parameter file", "", "AAA\n", "cannot read SRC/mail.p: No such file or directory"},
        {"store without name", "store\nfile a 10 a.dat\n", "AAA\n", "SRC/mail.p:1: expected: store NAME"},
        {"two store lines", "store s.mdb\nstore t.mdb\nfile a 10 a.dat\n", "", "SRC/mail.p:2: second store line"},
        {"no store line", "file a 10 a.dat\n", "", "SRC/mail.p: no store line"},
        {"unknown directive", "store s.mdb\nfiles a 10 a.dat\n", "", "SRC/mail.p:2: unknown directive \"files\""},
        {"length not a number", "store s.mdb\nfile a 1O a.dat\n", "", "SRC/mail.p:2: invalid record length \"1O\""},
        {"zero length", "store s.mdb\nfile a 0 a.dat\n", "", "SRC/mail.p:2: invalid record length"},
        {"missing source column", "store s.mdb\nfile a 10\n", "", "SRC/mail.p:2: expected: file NAME LENGTH SOURCE"},
        {"source outside the folder", "store s.mdb\nfile a 10 ../a.dat\n", "", "SRC/mail.p:2: invalid source name \"../a.dat\""},
        {"dot-dot name", "store ..\nfile a 10 a.dat\n", "", "SRC/mail.p:1: invalid store name \"..\""},
        {"duplicate file", "store s.mdb\nfile a 10 a.dat\nfile a 12 b.dat\n", "", "SRC/mail.p:3: duplicate file name \"a\""},
        {"unknown file name", "store s.mdb\nfile a 10 a.dat\nkey 0 b 0+3\n", "", "SRC/mail.p:3: unknown file name \"b\""},
        {"duplicate key number", "store s.mdb\nfile a 10 a.dat\nkey 0 a 0+3\nkey 0 a 3+3\n", "",
         "SRC/mail.p:4: duplicate key number 0"},
        {"key number too big", "store s.mdb\nfile a 10 a.dat\nkey 64 a 0+3\n", "", "SRC/mail.p:3: invalid key number \"64\""},
        {"segment outside the record", "store s.mdb\nfile a 10 a.dat\nkey 0 a 8+3\n", "",
         "SRC/mail.p:3: segment 8+3 lies outside the 10-byte record of a"},
        {"malformed segment", "store s.mdb\nfile a 10 a.dat\nkey 0 a 3-4\n", "", "SRC/mail.p:3: invalid segment \"3-4\""},
        {"key without segments", "store s.mdb\nfile a 10 a.dat\nkey 0 a\n", "", "SRC/mail.p:3: expected: key"},
        {"over-long line", std::string(kParam), "AAA\n0123456789X\n", "SRC/a.dat:2: line of 11 bytes is longer than the record length 10"},
        {"over-long line without newline", std::string(kParam), "AAA\n0123456789X", "SRC/a.dat:2: line of 11 bytes"},
        {"unreadable file", std::string(kParam), "-", "cannot read SRC/a.dat: No such file or directory"},
        {"pmail.p with another layout for the same store", std::string(kParam), "AAA\n",
         "SRC/pmail.p: store s.mdb is also named by mail.p with other files or keys",
         "store s.mdb\nfile a 10 a.dat\nkey 0 a 0+4\n"},
        {"bad pmail.p", std::string(kParam), "AAA\n", "SRC/pmail.p:1: unknown directive", "stor s.mdb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir src, out;
        if (!c.param.empty()) write_file(src / "mail.p", c.param);
        if (!c.pmail.empty()) write_file(src / "pmail.p", c.pmail);
        if (c.a_dat != "-") write_file(src / "a.dat", c.a_dat);
        std::string expect = c.expect;
        // Replaces the first SRC, which is enough because each message contains it once.
        if (std::size_t p = expect.find("SRC"); p != std::string::npos) expect.replace(p, 3, src.path);
        // Into a missing folder: it must not even be created.
        std::string msg = fixture::build(src.path, out / "new");
        EXPECT_NE(msg.find(expect), std::string::npos) << msg;
        // A message must fit on one line, since the program prints it as a single line of error
        // output.
        EXPECT_EQ(msg.find('\n'), std::string::npos);
        EXPECT_FALSE(fs::exists(out / "new"));
        // Over an earlier good build: left exactly as it was.
        TempDir good;
        // A different record, OLD, goes into the good build, so a store that had been rewritten
        // from the bad source would differ.
        write_file(good / "mail.p", kParam);
        write_file(good / "a.dat", "OLD\n");
        ASSERT_EQ(fixture::build(good.path, out.path), "");
        std::string before = read_all(out / "s.mdb");
        EXPECT_NE(fixture::build(src.path, out.path), "");
        // The list also shows that neither the failed attempt above nor this one left a temporary
        // file or a folder behind.
        EXPECT_EQ(listing(out.path), (std::vector<std::string>{"mail.p", "s.mdb"}));
        EXPECT_EQ(read_all(out / "s.mdb"), before);
        EXPECT_EQ(read_all(out / "mail.p"), kParam);
    }
}

TEST(Mkdata, BothParameterFilesAndTheirStores) {
    TempDir src, out;
    write_file(src / "mail.p", kParam);
    // Both parameter files read the same a.dat but name different stores, so there is no clash.
    // Key 3 covers bytes 1 and 2.
    write_file(src / "pmail.p", "store p.mdb\nfile a 10 a.dat\nkey 3 a 1+2\n");
    write_file(src / "a.dat", "ABC\nBAA\n");
    ASSERT_EQ(fixture::build(src.path, out.path), "");
    EXPECT_EQ(listing(out.path), (std::vector<std::string>{"mail.p", "p.mdb", "pmail.p", "s.mdb"}));
    store::Kit kit;
    // Opening pmail.p makes just that file's store and keys known to the kit.
    ASSERT_EQ(kit.OPNISAM(out / "pmail.p"), 0);
    ASSERT_EQ(kit.ALCSET(1), 0);
    std::string_view rec;
    // BAA has AA in bytes 1 and 2, ABC has BC there, so the search finds BAA although it is the
    // second line of the source.
    ASSERT_EQ(kit.FRSSET(3, "AA", 2, &rec), 0);
    EXPECT_EQ(rec.substr(0, 3), "BAA");
    EXPECT_EQ(kit.FRSSET(0, "AB", 2, &rec), store::ERR_BAD_KEY);  // a key of mail.p only
}

// Runs ruvo-mkdata through the shell and returns its standard output followed by its error output.
// The arguments are passed unquoted, so the paths in them must contain no blanks. status receives
// the raw value of std::system: 0 is success, and an exact exit code has to be taken out with
// WEXITSTATUS.
std::string run(const std::string& args, int& status) {
    TempDir tmp;
    std::string cmd = std::string(RUVO_BINARY_DIR) + "/ruvo-mkdata " + args + " >" + (tmp / "out") + " 2>" + (tmp / "err");
    status = std::system(cmd.c_str());
    return read_all(tmp / "out") + read_all(tmp / "err");
}

TEST(Mkdata, CommandLine) {
    TempDir src, out;
    write_file(src / "mail.p", kParam);
    write_file(src / "a.dat", "AAA\nBBB\n");
    int status = 0;
    // With --quiet a successful build prints nothing on either output.
    EXPECT_EQ(run("--quiet " + src.path + " " + out.path, status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run("--verify " + out.path, status), "mail.p: s.mdb: a 2, key 0 ok\n");
    EXPECT_EQ(status, 0);

    // Half the file is missing now, so --verify must name the parameter file and report the store
    // as truncated.
    fs::resize_file(out / "s.mdb", fs::file_size(out / "s.mdb") / 2);
    std::string msg = run("--verify " + out.path, status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(msg, "ruvo-mkdata: " + (out / "mail.p") + ": store file truncated (code 6, file 0)\n");

    // The source is made invalid while the output is still damaged: the build has to fail on its
    // input before it touches the old store.
    write_file(src / "a.dat", "AAA\n0123456789X\n");
    std::string damaged = read_all(out / "s.mdb");
    msg = run(src.path + " " + out.path, status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(msg, "ruvo-mkdata: " + (src / "a.dat") + ":2: line of 11 bytes is longer than the record length 10\n");
    EXPECT_EQ(read_all(out / "s.mdb"), damaged);  // even a damaged store is left alone

    // A missing output folder and an unknown option both end with a failure status; their texts
    // are not checked.
    run(src.path, status);
    EXPECT_NE(status, 0);
    run("--bogus " + src.path + " " + out.path, status);
    EXPECT_NE(status, 0);
}

}  // namespace

namespace {

// A source folder of the postal layout with the given reference-table rows.
void postal_source(const TempDir& src, int suite_rows) {
    write_file(src / "mail.p", fixture::kPostalParam);
    for (const char* f : {"postal.dat", "street_xref.dat", "muni_xref.dat", "accent.dat"}) write_file(src / f, "");
    std::string rows;
    // Counting from 10 keeps the codes at two digits and distinct: 14 rows give S10 to S23.
    for (int i = 0; i < suite_rows; ++i) rows += "SUITE S" + std::to_string(10 + i) + "\n";
    write_file(src / "vqtabl.seq", rows);
}

TEST(Mkdata, RefusesWhatStartUpRefusesAndLeavesTheOldDirectory) {
    TempDir good, bad, out;
    postal_source(good, 13);  // the SUITE table's capacity
    // One row more than fits. As flat files these rows are correct, so the refusal has to come
    // from the start-up check and not from the builder's reading.
    postal_source(bad, 14);
    int status = 0;
    EXPECT_EQ(run("--quiet " + good.path + " " + out.path, status), "");
    ASSERT_EQ(status, 0);
    const std::string before = read_all(out / "postal.mdb");

    const std::string refusal =
        "start-up on mail.p fails: Could not load tables. File: vqtabl.seq (SUITE table is too big for memory)";
    std::string msg = run("--quiet " + bad.path + " " + out.path, status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(msg, "ruvo-mkdata: " + refusal + "\n");
    // The refused build leaves no trial file beside the old store.
    EXPECT_EQ(listing(out.path), (std::vector<std::string>{"mail.p", "postal.mdb"}));
    EXPECT_EQ(read_all(out / "postal.mdb"), before);

    // Into a new folder: the refused build removes what it created.
    msg = run("--quiet " + bad.path + " " + (out / "new"), status);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(fs::exists(out / "new"));

    // A directory written without the check does not pass --verify either.
    ASSERT_EQ(fixture::build(bad.path, out / "unchecked"), "");
    msg = run("--verify " + (out / "unchecked"), status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(msg, "ruvo-mkdata: " + refusal + "\n");
    // The first 19 characters are exactly "mail.p: postal.mdb:"; the record counts after them are
    // left open.
    EXPECT_EQ(run("--verify " + out.path, status).substr(0, 19), "mail.p: postal.mdb:");
    EXPECT_EQ(status, 0);
}

TEST(Mkdata, RefusesAStoreThatWouldReplaceItsOwnSource) {
    TempDir src;
    const std::string param = "store a.dat\nfile a 10 a.dat\nkey 0 a 0+3\n";
    write_file(src / "mail.p", param);
    write_file(src / "a.dat", "AAA\nBBB\n");
    int status = 0;
    // Source and output are the same folder and the store is called a.dat, so writing it would
    // destroy the lines it is built from. The build must refuse this and leave a.dat readable.
    std::string msg = run("--quiet " + src.path + " " + src.path, status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(msg, "ruvo-mkdata: " + (src / "mail.p") + ": store a.dat would replace the source file " +
                       (src / "a.dat") + "\n");
    EXPECT_EQ(read_all(src / "a.dat"), "AAA\nBBB\n");
    EXPECT_EQ(listing(src.path), (std::vector<std::string>{"a.dat", "mail.p"}));
    // The same folder reached by another path.
    fs::create_directory_symlink(src.path, src.path + ".link");
    EXPECT_NE(fixture::build(src.path, src.path + ".link").find("would replace the source file"), std::string::npos);
    // The link lies beside the temporary folder and not inside it, so it is removed by hand.
    // Removing a symbolic link leaves its target alone.
    fs::remove(src.path + ".link");
    // A store file that a source names through a link.
    TempDir out, src2;
    write_file(out / "s.mdb", "AAA\n");
    write_file(src2 / "mail.p", kParam);
    // Here the folders and the names differ, and only following the link shows that a.dat is the
    // very file the store would be written to.
    fs::create_symlink(out / "s.mdb", src2 / "a.dat");
    EXPECT_NE(fixture::build(src2.path, out.path).find("would replace the source file"), std::string::npos);
    EXPECT_EQ(read_all(out / "s.mdb"), "AAA\n");
    // Built in place under another name, the sources stay.
    write_file(src / "mail.p", kParam);
    EXPECT_EQ(fixture::build(src.path, src.path), "");
    EXPECT_EQ(read_all(src / "a.dat"), "AAA\nBBB\n");
    EXPECT_EQ(listing(src.path), (std::vector<std::string>{"a.dat", "mail.p", "s.mdb"}));
}

// Reading /dev/zero never ends and opening a FIFO for reading waits for a writer, so the kind of
// file must be checked before reading; otherwise this test would hang instead of failing.
TEST(Mkdata, ReadsOnlyRegularSourceFiles) {
    struct Case {
        const char* name;
        // Prepares the odd file in the source folder. A plain function pointer is enough because
        // the lambdas capture nothing.
        void (*make)(const TempDir&);
        std::string expect;
    } cases[] = {
        {"source is /dev/zero", [](const TempDir& s) { fs::create_symlink("/dev/zero", s / "a.dat"); },
         "cannot read SRC/a.dat: not a regular file"},
        {"source is a FIFO", [](const TempDir& s) { ASSERT_EQ(::mkfifo((s / "a.dat").c_str(), 0600), 0); },
         "cannot read SRC/a.dat: not a regular file"},
        {"source is a folder", [](const TempDir& s) { fs::create_directory(s / "a.dat"); },
         "cannot read SRC/a.dat: is a directory"},
        {"parameter file is a FIFO",
         [](const TempDir& s) {
             // mkfifo fails if the name exists, and mail.p was already written before this runs.
             fs::remove(s / "mail.p");
             ASSERT_EQ(::mkfifo((s / "mail.p").c_str(), 0600), 0);
         },
         "cannot read SRC/mail.p: not a regular file"},
        {"pmail.p is /dev/zero", [](const TempDir& s) { fs::create_symlink("/dev/zero", s / "pmail.p"); },
         "cannot read SRC/pmail.p: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir src, out;
        write_file(src / "mail.p", kParam);
        // Runs after mail.p is written, so it can replace that file. The two parameter file cases
        // create no a.dat, and the message must still name the parameter file, so those are judged
        // first.
        c.make(src);
        std::string expect = c.expect;
        expect.replace(expect.find("SRC"), 3, src.path);
        // The whole message is compared here, not a part of it, so any additional text fails too.
        EXPECT_EQ(fixture::build(src.path, out / "new"), expect);
        EXPECT_FALSE(fs::exists(out / "new"));
    }
}

// The damaged stores that crashed --verify: each is now one line and 1.
TEST(Mkdata, VerifyReportsADamagedStoreInOneLine) {
    const std::string sample = std::string(RUVO_BINARY_DIR) + "/sample-data";
    // The sample data must already be built; without it there is nothing to damage.
    ASSERT_TRUE(fs::exists(sample + "/postal.mdb"));
    // One byte to overwrite per run. The offsets belong to the bundled sample store, so a change
    // to that data can require new ones.
    struct Patch {
        std::uint64_t at;
        unsigned char value;
    } patches[] = {{213005, 0x10}, {274491, 0x87}, {268606, 0x3d}, {0, 0xFF}, {4096 + 16, 0x00}};
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.at);
        TempDir d;
        fs::copy_file(sample + "/mail.p", d / "mail.p");
        std::string bytes = read_all(sample + "/postal.mdb");
        // Together with the next check this keeps the patch meaningful: the offset must lie inside
        // the file and the new value must differ from the old, or the store would be undamaged and
        // pass.
        ASSERT_LT(p.at, bytes.size());
        ASSERT_NE(static_cast<unsigned char>(bytes[p.at]), p.value);
        bytes[p.at] = static_cast<char>(p.value);
        write_file(d / "postal.mdb", bytes);
        int status = 0;
        std::string msg = run("--verify " + d.path, status);
        // Demands a normal end with exit code 1. A program killed by a signal also gives a status
        // other than 0, so testing for that alone would not tell a crash from a proper refusal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        // The same text for each patch, wherever the byte lies: the checksum reports the damage,
        // and none of these bytes leads to another error first.
        EXPECT_EQ(msg, "ruvo-mkdata: " + (d / "mail.p") + ": store damaged (checksum mismatch) (code 17, file 0)\n");
    }
}

}  // namespace
