// The ordered keyed store that holds the postal database: fixed-length data
// files with ordered indexes, read through numbered key sets. One Kit object is
// one instance; nothing is process-wide.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace store {

// Error codes left in isam_error_code() after a failed call (0: success).
// The full list, one line each, is defined with the implementation.

class Kit {
public:
    Kit();
    ~Kit();
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    // Opens the file set that the parameter file at param_path lists.
    // 0 on success; otherwise an error code, and nothing stays open.
    // Fails while a file set is open.
    int OPNISAM(std::string_view param_path);
    // Releases the instance after a failed open; closes anything still open.
    void STPUSR();
    // Makes room for n key sets (numbered 0 .. n-1).
    int ALCSET(int n);
    // Makes key set n current for the following set calls.
    int CHGSET(int n);
    // First record, by key number keyno, whose key begins with the first
    // siglen bytes of target; the current set then spans those records.
    // On success *rec views the record (valid until CLISAM).
    int FRSSET(int keyno, std::string_view target, int siglen, std::string_view* rec);
    // Next record of the current set's prefix.
    int NXTSET(int keyno, std::string_view* rec);
    // Next record, in keyno's order, after the data file's current record
    // (the one last read from that data file through any key or set).
    int NXTREC(int keyno, std::string_view* rec);
    // Closes everything; harmless when nothing is open.
    int CLISAM();

    bool is_open() const;
    // The error code and failing file number of the last failed call;
    // -1 and -1 when no instance exists.
    int isam_error_code() const;
    int isam_error_file() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace store
