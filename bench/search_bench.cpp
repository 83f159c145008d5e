// Search by postal code: first and next over every code of a synthetic
// database, through the exported search and through VQSRCH, against a bare
// LMDB cursor walk over the same records.
//
//   cmake --preset bench && cmake --build --preset bench -j6
//   build/bench/bench/search_bench            (RUVO_BENCH_RECORDS=n to resize)
//   RUVO_BENCH_DUMP=file build/bench/bench/search_bench   (every search's output, no timing)
//
// The source folder comes from ruvo-gendata of the same build tree when it is
// there, else from a small generator of its own.
#include <benchmark/benchmark.h>
#include <lmdb.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qarn/engine.h"
#include "qarn/vqsrch.h"
#include "ruvo.h"
#include "ruvo_lib.h"
#include "store/build.h"
#include "store/postal_param.h"
#include "store/store_file.h"
#include "ratio_reporter.h"

// Every operator new in the process is counted, so that a search call that
// allocates shows up in the allocs/record counter.
#include "../tests/alloc_counter.h"

namespace {

constexpr std::string_view kParam = store::kPostalParameterFile;

struct Data {
    std::string root, src, out;
    std::size_t records = 0;
    std::vector<std::string> codes;  // every code, each once
    MDB_env* env = nullptr;
    MDB_txn* txn = nullptr;
    MDB_dbi k1 = 0;
    const unsigned char* base = nullptr;
    bool ok = false;
};
Data* g = nullptr;

void put(std::string& r, std::size_t at, const std::string& s) { r.replace(at, s.size(), s); }

// Code number c as A9A9A9; distinct numbers give distinct codes.
std::string code_of(std::uint64_t c) {
    std::string s(6, ' ');
    s[0] = static_cast<char>('A' + c % 26);
    s[1] = static_cast<char>('0' + c / 26 % 10);
    s[2] = static_cast<char>('A' + c / 260 % 26);
    s[3] = static_cast<char>('0' + c / 6760 % 10);
    s[4] = static_cast<char>('A' + c / 67600 % 26);
    s[5] = static_cast<char>('0' + c / 1757600 % 10);
    return s;
}

// Synthetic records of every type, one to five a code (three on average),
// codes scattered over the source order.
void make_own_source() {
    std::filesystem::create_directories(g->src);
    std::ofstream(g->src + "/mail.p") << kParam;
    for (const char* f : {"street_xref.dat", "muni_xref.dat", "accent.dat"})
        std::ofstream(g->src + "/" + f) << "";
    std::ofstream(g->src + "/vqtabl.seq") << "SUITE APT                                EAPT" << std::string(33, ' ') << "\n";

    std::ofstream f(g->src + "/postal.dat", std::ios::binary);
    std::string r;
    char buf[64];
    std::size_t i = 0;
    for (std::uint64_t code = 0; i < g->records; ++code) {
        std::string pc = code_of(code * 2654435761u % 17576000);
        for (std::size_t k = 0; k < 1 + code % 5 && i < g->records; ++k, ++i) {
            r.assign(160, ' ');
            char type = static_cast<char>('1' + (i * 7 + k) % 5);
            r[0] = type;
            r[1] = type == '1' ? '1' : '2';
            put(r, 2, "QC");
            std::snprintf(buf, sizeof buf, "COMMUNITY %05u", static_cast<unsigned>(code % 2003));
            put(r, 4, buf);
            put(r, 115, buf);
            if (type == '1' || type == '2') {
                std::snprintf(buf, sizeof buf, "STREET %06u", static_cast<unsigned>(i % 200000));
                put(r, 34, buf);
                put(r, 64, "ST");
                std::snprintf(buf, sizeof buf, "%c%06u2", "123"[i % 3], static_cast<unsigned>(i % 9999));
                put(r, 72, buf);
                put(r, 90, "000001A");
                put(r, 97, type == '1' ? "101" : "00001RR0012");
            } else {
                put(r, 34, "STATION AREA");
                put(r, 64, "STN");
                put(r, 69, "QUALIFIER");
                put(r, 84, type == '3' ? "00300" : "RR0003");
                put(r, 110, "00100");
            }
            put(r, 145, pc);
            put(r, 156, "ANNN");
            f << r << '\n';
        }
    }
}

// ruvo-gendata beside this benchmark's folder, with the sample tables.
bool make_gendata_source() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path gen = exe.parent_path().parent_path() / "ruvo-gendata";
    fs::path tables = fs::path(__FILE__).parent_path().parent_path() / "data" / "postal" / "vqtabl.seq";
    if (ec || !fs::exists(gen) || !fs::exists(tables)) return false;
    std::string cmd = gen.string() + " --records " + std::to_string(g->records) + " --tables '" +
                      tables.string() + "' '" + g->src + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Every distinct code of index 1, in key order.
void collect_codes() {
    MDB_cursor* c = nullptr;
    mdb_cursor_open(g->txn, g->k1, &c);
    MDB_val k, v;
    for (int rc = mdb_cursor_get(c, &k, &v, MDB_FIRST); rc == 0; rc = mdb_cursor_get(c, &k, &v, MDB_NEXT)) {
        std::string pc(static_cast<const char*>(k.mv_data), 6);
        if (g->codes.empty() || g->codes.back() != pc) g->codes.push_back(pc);
    }
    mdb_cursor_close(c);
}

bool ready() {
    if (g) return g->ok;
    g = new Data;
    const char* n = std::getenv("RUVO_BENCH_RECORDS");
    g->records = n ? std::strtoul(n, nullptr, 10) : 1000000;
    std::string tmpl = (std::filesystem::temp_directory_path() / "ruvo-search-bench-XXXXXX").string();
    g->root = ::mkdtemp(tmpl.data());
    g->src = g->root + "/src";
    g->out = g->root + "/out";
    if (make_gendata_source()) {
        std::fprintf(stderr, "source: ruvo-gendata, %zu records\n", g->records);
    } else {
        std::filesystem::remove_all(g->src);
        make_own_source();
        std::fprintf(stderr, "source: own generator, %zu records\n", g->records);
    }
    std::string msg;
    if (!store::build_data(g->src, g->out, store::BuildOptions{}, msg)) {
        std::fprintf(stderr, "build failed: %s\n", msg.c_str());
        return false;
    }
    if (kovo_ruvo_init(g->out.c_str()) != 0) {
        std::fprintf(stderr, "kovo_ruvo_init failed\n");
        return false;
    }
    mdb_env_create(&g->env);
    mdb_env_set_maxdbs(g->env, 16);
    mdb_env_open(g->env, (g->out + "/postal.mdb").c_str(), MDB_RDONLY | MDB_NOSUBDIR | MDB_NOLOCK, 0);
    mdb_txn_begin(g->env, nullptr, MDB_RDONLY, &g->txn);
    MDB_dbi d;
    mdb_dbi_open(g->txn, "k:1", 0, &g->k1);
    mdb_dbi_open(g->txn, "d:postal", 0, &d);
    MDB_val k{7, const_cast<char*>("records")}, v;
    if (mdb_get(g->txn, d, &k, &v) != 0) return false;
    g->base = static_cast<const unsigned char*>(v.mv_data);
    collect_codes();
    std::fprintf(stderr, "%zu codes\n", g->codes.size());
    g->ok = true;
    return true;
}

void finish(benchmark::State& state, std::size_t records, std::size_t allocs) {
    state.SetItemsProcessed(static_cast<std::int64_t>(records));
    state.counters["allocs/record"] =
        records ? static_cast<double>(allocs) / static_cast<double>(records) : 0.0;
}

// Every code through the exported search: first, then next until 14.
void BM_Addrsearch(benchmark::State& state) {
    if (!ready()) return state.SkipWithError("no store");
    kovo_ruvo_search_rec rec;
    std::size_t records = 0, allocs = 0;
    for (auto _ : state) {
        std::size_t a0 = alloc_counter::count();
        for (const std::string& pc : g->codes) {
            int mode = KOVO_RUVO_SEARCH_FIRST;
            while (kovo_ruvo_addrsearch2(0, pc.c_str(), mode, &rec) == 0) {
                benchmark::DoNotOptimize(rec);
                mode = KOVO_RUVO_SEARCH_NEXT;
                ++records;
            }
        }
        allocs += alloc_counter::count() - a0;
    }
    finish(state, records, allocs);
}

// The same through the engine's VQSRCH, without the copy into the caller's record.
void BM_Vqsrch(benchmark::State& state) {
    if (!ready()) return state.SkipWithError("no store");
    qarn::Engine& e = ruvo::lib().engine;
    qarn::search_report rep;
    std::size_t records = 0, allocs = 0;
    for (auto _ : state) {
        std::size_t a0 = alloc_counter::count();
        for (const std::string& pc : g->codes) {
            int mode = 1;
            for (;;) {
                std::memset(&rep, 0, sizeof rep);
                rep.number_code = -1;
                if (qarn::VQSRCH(e, pc, mode, rep) != 1) break;
                benchmark::DoNotOptimize(rep);
                mode = 0;
                ++records;
            }
        }
        allocs += alloc_counter::count() - a0;
    }
    finish(state, records, allocs);
}

// Bare LMDB: position on each code, step while the key carries it, copy the record out.
void BM_BareWalk(benchmark::State& state) {
    if (!ready()) return state.SkipWithError("no store");
    MDB_cursor* c = nullptr;
    mdb_cursor_open(g->txn, g->k1, &c);
    char rec[161];
    std::size_t records = 0, allocs = 0;
    for (auto _ : state) {
        std::size_t a0 = alloc_counter::count();
        for (const std::string& pc : g->codes) {
            MDB_val k{pc.size(), const_cast<char*>(pc.data())}, v;
            for (int rc = mdb_cursor_get(c, &k, &v, MDB_SET_RANGE);
                 rc == 0 && k.mv_size >= 6 && std::memcmp(k.mv_data, pc.data(), 6) == 0;
                 rc = mdb_cursor_get(c, &k, &v, MDB_NEXT)) {
                std::uint32_t r = store::get_be32(static_cast<const unsigned char*>(k.mv_data) + k.mv_size - 4);
                std::memcpy(rec, g->base + std::size_t{r} * 160, 160);
                rec[160] = 0;
                benchmark::DoNotOptimize(rec);
                ++records;
            }
        }
        allocs += alloc_counter::count() - a0;
    }
    mdb_cursor_close(c);
    finish(state, records, allocs);
}

BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vqsrch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Addrsearch)->Unit(benchmark::kMillisecond);

// Every record of every code through both exported searches, with and
// without accents: each call's result and all bytes of the caller's record
// (filled with 0xA5 before a code's first call); the code written with a gap
// and cut short too. Two builds that write the same file search alike.
bool dump_searches(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const int flags[] = {0, KOVO_RUVO_SEARCH_ACCENTS};
    for (const std::string& pc : g->codes) {
        const std::string forms[] = {pc, pc.substr(0, 3) + " " + pc.substr(3), pc.substr(0, 5)};
        for (const std::string& code : forms) {
            for (int fl : flags) {
                for (auto* search : {kovo_ruvo_addrsearch, kovo_ruvo_addrsearch2}) {
                    kovo_ruvo_search_rec rec;
                    std::memset(&rec, 0xA5, sizeof rec);
                    int mode = KOVO_RUVO_SEARCH_FIRST;
                    for (int rc = 0; rc == 0; mode = KOVO_RUVO_SEARCH_NEXT) {
                        rc = search(fl, code.c_str(), mode, &rec);
                        std::fprintf(f, "%s|%d|%d|%d|", code.c_str(), fl, mode, rc);
                        std::fwrite(&rec, sizeof rec, 1, f);
                        std::fputc('\n', f);
                    }
                }
            }
        }
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* dump = std::getenv("RUVO_BENCH_DUMP")) {
        const bool ok = ready() && dump_searches(dump);
        kovo_ruvo_clean();
        if (g && !g->root.empty()) std::filesystem::remove_all(g->root);
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // Time a record; with --benchmark_repetitions the medians are used.
    auto per_record = [&](const char* name) {
        auto it = rep.per_item.find(std::string(name) + "_median");
        if (it == rep.per_item.end()) it = rep.per_item.find(name);
        return it == rep.per_item.end() ? 0.0 : it->second;
    };
    if (const double bare = per_record("BM_BareWalk"); bare > 0) {
        for (const char* name : {"BM_Vqsrch", "BM_Addrsearch"}) {
            if (const double t = per_record(name); t > 0)
                std::printf("%s / bare LMDB walk, per record: %.2fx%s\n", name + 3, t / bare,
                            std::string_view(name) == "BM_Addrsearch" ? " (target: at most 3x)" : "");
        }
    }
    benchmark::Shutdown();
    kovo_ruvo_clean();
    if (g) {
        if (g->txn) mdb_txn_abort(g->txn);
        if (g->env) mdb_env_close(g->env);
        if (!g->root.empty()) std::filesystem::remove_all(g->root);
    }
    return 0;
}
