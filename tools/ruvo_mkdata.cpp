// ruvo-mkdata: builds a data directory's store from flat files, or checks one.
//
//   ruvo-mkdata [--quiet] SOURCE_DIR OUTPUT_DIR
//   ruvo-mkdata --verify OUTPUT_DIR
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "store/build.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: ruvo-mkdata [--quiet] SOURCE_DIR OUTPUT_DIR\n"
                 "       ruvo-mkdata [--quiet] --verify OUTPUT_DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool quiet = false;
    bool verify = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0 || std::strcmp(argv[i], "-q") == 0) quiet = true;
        else if (std::strcmp(argv[i], "--verify") == 0) verify = true;
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage();
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "ruvo-mkdata: unknown option %s\n", argv[i]);
            return usage();
        } else args.push_back(argv[i]);
    }
    std::string msg;
    if (verify) {
        if (args.size() != 1) return usage();
        std::string report;
        if (!store::verify_data(args[0], report, msg)) {
            std::fprintf(stderr, "ruvo-mkdata: %s\n", msg.c_str());
            return 1;
        }
        if (!quiet) std::fputs(report.c_str(), stdout);
        return 0;
    }
    if (args.size() != 2) return usage();
    store::BuildOptions opt;
    opt.progress = !quiet && ::isatty(2);
    if (!store::build_data(args[0], args[1], opt, msg)) {
        std::fprintf(stderr, "ruvo-mkdata: %s\n", msg.c_str());
        return 1;
    }
    return 0;
}
