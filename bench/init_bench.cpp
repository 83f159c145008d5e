// What the store's checksum adds to kovo_ruvo_init on a 1M-record store:
// start-up with its checksum, the checksum pass alone, a bare read of the
// same file (the memory-speed baseline) and LMDB's own open.
//
//   cmake --preset bench && cmake --build --preset bench -j6
//   build/bench/bench/init_bench               (RUVO_BENCH_RECORDS=n to resize)
//
// The source folder comes from ruvo-gendata of the same build tree.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lmdb.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "ruvo.h"
#include "store/build.h"
#include "store/kit.h"
#include "store/seal.h"

namespace {

namespace fs = std::filesystem;

struct Data {
    std::string root, out, store;
    std::uint64_t size = 0;
    bool ok = false;
};
Data* g = nullptr;

bool ready() {
    if (g) return g->ok;
    g = new Data;
    const char* n = std::getenv("RUVO_BENCH_RECORDS");
    std::size_t records = n ? std::strtoul(n, nullptr, 10) : 1000000;
    std::string tmpl = (fs::temp_directory_path() / "ruvo-init-bench-XXXXXX").string();
    g->root = ::mkdtemp(tmpl.data());
    std::string src = g->root + "/src";
    g->out = g->root + "/out";
    g->store = g->out + "/postal.mdb";
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path gen = exe.parent_path().parent_path() / "ruvo-gendata";
    fs::path tables = fs::path(__FILE__).parent_path().parent_path() / "data" / "postal" / "vqtabl.seq";
    std::string cmd = gen.string() + " --records " + std::to_string(records) + " --tables '" + tables.string() +
                      "' '" + src + "' >/dev/null 2>&1";
    if (ec || std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "ruvo-gendata failed\n");
        return false;
    }
    std::string msg;
    if (!store::build_data(src, g->out, store::BuildOptions{}, msg)) {
        std::fprintf(stderr, "build failed: %s\n", msg.c_str());
        return false;
    }
    g->size = fs::file_size(g->store);
    std::fprintf(stderr, "%zu records, store of %.1f MB\n", records, static_cast<double>(g->size) / 1e6);
    g->ok = true;
    return true;
}

void bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g->size));
}

// The exported start-up and shut-down, checksum included.
void BM_Init(benchmark::State& state) {
    if (!ready()) return state.SkipWithError("no store");
    for (auto _ : state) {
        if (kovo_ruvo_init(g->out.c_str()) != 0) return state.SkipWithError("init failed");
        kovo_ruvo_clean();
    }
    bytes(state);
}

// The checksum pass of start-up alone: every byte read and hashed.
void BM_Checksum(benchmark::State& state) {
    if (!ready()) return state.SkipWithError("no store");
    for (auto _ : state) {
        int fd = ::open(g->store.c_str(), O_RDONLY | O_CLOEXEC);
        std::uint64_t image = 0;
        int rc = store::check_seal(fd, g->size, &image);
        ::close(fd);
        if (rc != 0) return state.SkipWithError("seal refused");
        benchmark::DoNotOptimize(image);
    }
    bytes(state);
}

// Baseline: the same reads into the same 1 MiB buffer, no hash.
void BM_BareRead(benchmark::State& state) {
    if (!ready()) return state.SkipWithError("no store");
    std::vector<unsigned char> buf(1 << 20);
    for (auto _ : state) {
        int fd = ::open(g->store.c_str(), O_RDONLY | O_CLOEXEC);
        for (off_t at = 0;;) {
            ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
            if (n <= 0) break;
            at += n;
            benchmark::DoNotOptimize(buf.data());
        }
        ::close(fd);
    }
    bytes(state);
}

// LMDB's open of the same file with a read transaction, as start-up makes it.
void BM_LmdbOpen(benchmark::State& state) {
    if (!ready()) return state.SkipWithError("no store");
    for (auto _ : state) {
        MDB_env* env = nullptr;
        MDB_txn* txn = nullptr;
        mdb_env_create(&env);
        mdb_env_set_maxdbs(env, 16);
        if (mdb_env_open(env, g->store.c_str(), MDB_RDONLY | MDB_NOSUBDIR | MDB_NOLOCK, 0) != 0 ||
            mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn) != 0)
            return state.SkipWithError("lmdb open failed");
        mdb_txn_abort(txn);
        mdb_env_close(env);
    }
}

BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Checksum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LmdbOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Init)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // With --benchmark_repetitions the medians are used.
    auto t = [&](const char* name) {
        auto it = rep.time.find(std::string(name) + "_median");
        if (it == rep.time.end()) it = rep.time.find(name);
        return it == rep.time.end() ? 0.0 : it->second;
    };
    double bare = t("BM_BareRead"), sum = t("BM_Checksum"), init = t("BM_Init");
    if (g && g->ok && bare > 0 && sum > 0 && init > 0) {
        // Times are in the benchmarks' unit (ms).
        std::printf("checksum: %.2f ms for %.1f MB (%.1f GB/s), %.2fx a bare read; %.0f%% of kovo_ruvo_init (%.2f ms)\n",
                    sum, static_cast<double>(g->size) / 1e6, static_cast<double>(g->size) / (sum * 1e6),
                    sum / bare, 100.0 * sum / init, init);
    }
    benchmark::Shutdown();
    if (g && !g->root.empty()) fs::remove_all(g->root);
    return 0;
}
