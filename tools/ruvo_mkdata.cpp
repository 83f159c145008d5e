// ruvo-mkdata: builds a data directory's store from flat files, or checks one.
//
//   ruvo-mkdata [--quiet] SOURCE_DIR OUTPUT_DIR
//   ruvo-mkdata --verify OUTPUT_DIR
//
// Both start the engine on the result, as the library's initialisation does,
// so that a directory the library would refuse is never put in place (nor
// passes --verify).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qarn/engine.h"
#include "qarn/vqinit.h"
#include "store/build.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: ruvo-mkdata [--quiet] SOURCE_DIR OUTPUT_DIR\n"
                 "       ruvo-mkdata [--quiet] --verify OUTPUT_DIR\n");
    return 2;
}

// Starts an engine of its own on dir (ending in '/') through each parameter
// file there, with the library's start-up, and shuts it down again.
bool engine_starts(const std::string& dir, std::string& msg) {
    for (int mode : {0, 1}) {
        const char* name = mode == 1 ? "pmail.p" : "mail.p";
        struct stat st{};
        if (mode == 1 && ::stat((dir + name).c_str(), &st) != 0) continue;
        auto e = std::make_unique<qarn::Engine>();
        qarn::VQENV(*e, 0, dir);
        qarn::StartMessage m = {};
        if (qarn::VQINIT(*e, m, mode) == 1) {
            qarn::VQCLEAN(*e);
            continue;
        }
        msg = std::string("start-up on ") + name + " fails: " + m.c_str();
        // The start-up message names no table; the loader's own does.
        qarn::StartMessage why = {};
        if (e->isam.kit.OPNISAM(dir + name) == 0 && e->isam.kit.ALCSET(21) == 0 && qarn::Nloadfile(*e, why) == 0)
            msg += std::string(" (") + why.c_str() + ")";
        qarn::VQCLEAN(*e);
        return false;
    }
    return true;
}

int run(int argc, char** argv) {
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
        if (!store::verify_data(args[0], report, msg, engine_starts)) {
            std::fprintf(stderr, "ruvo-mkdata: %s\n", msg.c_str());
            return 1;
        }
        if (!quiet) std::fputs(report.c_str(), stdout);
        return 0;
    }
    if (args.size() != 2) return usage();
    store::BuildOptions opt;
    opt.progress = !quiet && ::isatty(2);
    opt.check = engine_starts;
    if (!store::build_data(args[0], args[1], opt, msg)) {
        std::fprintf(stderr, "ruvo-mkdata: %s\n", msg.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ruvo-mkdata: out of memory\n");
    } catch (const std::exception& x) {
        std::fprintf(stderr, "ruvo-mkdata: %s\n", x.what());
    }
    return 1;
}
