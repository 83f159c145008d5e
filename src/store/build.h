// Building a data directory's store from flat files, and checking one.
#pragma once

#include <string>

namespace store {

struct BuildOptions {
    bool progress = false;  // per-file and per-index lines on standard error
};

// Reads src_dir's parameter file(s) (mail.p, and pmail.p when present), loads
// every flat file they list, builds every index and writes out_dir's
// parameter file(s) and store(s). Everything is written to temporary files
// first and renamed into place only when all succeeded; any fault leaves
// out_dir as it was and gives false with a one-line message.
bool build_data(const std::string& src_dir, const std::string& out_dir, const BuildOptions& opt,
                std::string& msg);

// Opens every parameter file of a built directory as the engine would and
// walks every index against the records. report gets one line per store.
bool verify_data(const std::string& dir, std::string& report, std::string& msg);

}  // namespace store
