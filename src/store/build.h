// Building a data directory's store from flat files, and checking one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace store {

// Largest source file read (a flat file of records).
inline constexpr std::uint64_t MAX_SOURCE_BYTES = std::uint64_t{1} << 34;

// A check of a finished data directory (its folder, ending in '/'): true when
// it can be used, else false with a one-line message.
using DirCheck = std::function<bool(const std::string& dir, std::string& msg)>;

struct BuildOptions {
    bool progress = false;  // per-file and per-index lines on standard error
    bool sync = true;       // flush each store to disk before it is moved into place
    DirCheck check;         // run on the new files before they replace anything
};

// Reads src_dir's parameter file(s) (mail.p, and pmail.p when present), loads
// every flat file they list, builds and seals every store and writes out_dir's
// parameter file(s) and store(s). Everything is written into a folder of its
// own inside out_dir first, checked there (opt.check), and renamed into place
// only when all succeeded; any fault leaves out_dir as it was (a folder the
// build created is removed again) and gives false with a one-line message.
// A build whose store would replace one of its own source files is refused.
bool build_data(const std::string& src_dir, const std::string& out_dir, const BuildOptions& opt,
                std::string& msg);

// Opens every parameter file of a built directory as the engine would (the
// store's checksum first) and walks every index against the records; then
// runs check, when given, on the directory. report gets one line per store.
bool verify_data(const std::string& dir, std::string& report, std::string& msg, const DirCheck& check = {});

}  // namespace store
