// The ordered keyed store that holds the postal database: fixed-length data
// files with ordered indexes, read through numbered key sets. One Kit object is
// one instance; nothing is process-wide.
//
// A file set is one read-only LMDB file (built by ruvo-mkdata) described by a
// parameter file. Records are handed out as views into the memory map: no
// copy and no allocation per read. Views stay valid until CLISAM/STPUSR.
//
// Every call leaves an error code and a failing-file number behind (0 and 0 on
// success). File numbers: 0 the parameter file or the store as a whole,
// n >= 1 the n-th data file of the parameter file.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace store {

// Error codes left in isam_error_code() after a call.
inline constexpr int ERR_NONE = 0;              // success
inline constexpr int ERR_PARAM_OPEN = 1;        // parameter file missing, unreadable, not a regular file or too big
inline constexpr int ERR_PARAM_SYNTAX = 2;      // parameter file malformed
inline constexpr int ERR_ALREADY_OPEN = 3;      // OPNISAM while a file set is open
inline constexpr int ERR_STORE_MISSING = 4;     // store file missing or unreadable
inline constexpr int ERR_STORE_FOREIGN = 5;     // store file is not a store of this library
inline constexpr int ERR_STORE_TRUNCATED = 6;   // store file shorter than its contents
inline constexpr int ERR_STORE_MISMATCH = 7;    // store built from another parameter file
inline constexpr int ERR_STORE_INCOMPLETE = 8;  // store lacks data or an index (of file n)
inline constexpr int ERR_STORE_CORRUPT = 9;     // store contents inconsistent (of file n)
inline constexpr int ERR_LMDB = 10;             // any other failure of LMDB itself
inline constexpr int ERR_NOT_OPEN = 11;         // read or set call while no file set is open
inline constexpr int ERR_BAD_SET = 12;          // key set not allocated, or no set current
inline constexpr int ERR_BAD_KEY = 13;          // key number not in the file set, or not the set's
inline constexpr int ERR_NO_RECORD = 14;        // FRSSET: no key begins with the target
inline constexpr int ERR_END_OF_SET = 15;       // NXTSET/NXTREC: no further record
inline constexpr int ERR_NO_CURRENT = 16;       // NXTSET without a live set, NXTREC without a current record
inline constexpr int ERR_STORE_DAMAGED = 17;    // store file fails its checksum: damaged since it was built
inline constexpr int ERR_NO_MEMORY = 18;        // not enough memory to open the file set

// Short English text of an error code ("unknown error" for others).
const char* error_text(int code);

class Kit {
public:
    Kit();
    ~Kit();
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    // Opens the file set that the parameter file at param_path lists.
    // 0 on success; otherwise an error code, and nothing stays open.
    // Fails (ERR_ALREADY_OPEN) while a file set is open, leaving it open.
    // The store must match the parameter file's files, lengths and key
    // segments, be completely built and pass its checksum, which is
    // verified before LMDB reads any of it.
    int OPNISAM(std::string_view param_path);
    // Releases the instance after a failed open; closes anything still open.
    void STPUSR();
    // Makes room for n key sets (numbered 0 .. n-1), replacing earlier ones;
    // set 0 is then current.
    int ALCSET(int n);
    // Makes key set n current for the following set calls. An invalid n
    // leaves no set current, so later set calls fail instead of moving
    // another set.
    int CHGSET(int n);
    // First record, by key number keyno, whose key begins with the first
    // siglen bytes of target; the current set then spans those records.
    // siglen is clamped to the target's size and to the key's length; 0 (or
    // less) spans the whole index. On success *rec views the record.
    int FRSSET(int keyno, std::string_view target, int siglen, std::string_view* rec);
    // Next record of the current set's prefix. keyno must be the set's key.
    int NXTSET(int keyno, std::string_view* rec);
    // CHGSET(set), then FRSSET or NXTSET when it succeeds: one call for the
    // reads that name their set each time.
    int FRSSET(int set, int keyno, std::string_view target, int siglen, std::string_view* rec);
    int NXTSET(int set, int keyno, std::string_view* rec);
    // Next record, in keyno's order, after the data file's current record
    // (the one last read from that data file through any key or set).
    // Moves no key set.
    int NXTREC(int keyno, std::string_view* rec);
    // When key set n was last positioned or moved by FRSSET or NXTSET, as a
    // stamp that no later call repeats; 0 when it never was (or n is no set).
    // While it stands still, so do the set's cursor and prefix.
    std::uint64_t set_moved(int n) const;
    // A stamp of the open file set that no later open repeats; 0 while none is open.
    std::uint64_t session() const { return session_; }
    // Makes rec, a whole record of keyno's data file that a read of this
    // session handed out, that file's current record again, as reading it
    // again would. Moves no key set.
    int RESEAT(int keyno, std::string_view rec);
    // Closes everything; harmless when nothing is open.
    int CLISAM();

    bool is_open() const;
    // The error code and failing file number of the last call;
    // -1 and -1 when no instance exists (before OPNISAM, after CLISAM/STPUSR).
    int isam_error_code() const;
    int isam_error_file() const;
    // Device and inode of the open store file; false when nothing is open.
    bool store_identity(std::uint64_t& dev, std::uint64_t& ino) const;

private:
    int open_set(std::string_view param_path);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint64_t session_ = 0;  // session(), kept here to be read inline on every read
};

}  // namespace store
