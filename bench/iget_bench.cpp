// Keyed reads: IGET prefix scans against a bare LMDB cursor loop over the same
// store, and the time to build a million-record postal store.
//
//   cmake --preset bench && cmake --build --preset bench -j6
//   build/bench/bench/iget_bench            (RUVO_BENCH_RECORDS=n to resize)
#include <benchmark/benchmark.h>
#include <lmdb.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qarn/engine.h"
#include "qarn/isam.h"
#include "ratio_reporter.h"
#include "store/build.h"
#include "store/postal_param.h"
#include "store/store_file.h"

namespace {

constexpr std::string_view kParam = store::kPostalParameterFile;

// State shared by all the benchmarks, created by the first one that needs it and released at the
// end of main(). The same store is opened twice, once through the engine and once as a plain LMDB
// environment, so both kinds of scan read identical data.
struct Data {
    std::string root, src, out;
    std::size_t records = 0;
    // key0 holds the first 34 bytes of sampled records (type, province, community), key1 their
    // six-byte postal codes.
    std::vector<std::string> key0, key1;  // scan prefixes
    std::unique_ptr<qarn::Engine> engine;
    // Bare LMDB view of the same store.
    MDB_env* env = nullptr;
    MDB_txn* txn = nullptr;
    MDB_dbi k0 = 0, k1 = 0;
    // Points into LMDB's memory map, so it is valid only while txn stays open. Record r starts at
    // base + r * 160.
    const unsigned char* base = nullptr;
};
Data* g = nullptr;

// Overwrites as many bytes as s has, so a record keeps its 160 bytes as long as s ends within it.
void put(std::string& r, std::size_t at, const std::string& s) { r.replace(at, s.size(), s); }

// Writes the flat files: synthetic postal records in source order.
void make_source() {
    g = new Data;
    const char* n = std::getenv("RUVO_BENCH_RECORDS");
    g->records = n ? std::strtoul(n, nullptr, 10) : 1000000;
    std::string tmpl = (std::filesystem::temp_directory_path() / "ruvo-bench-XXXXXX").string();
    g->root = ::mkdtemp(tmpl.data());
    g->src = g->root + "/src";
    g->out = g->root + "/out";
    std::filesystem::create_directories(g->src);
    std::ofstream(g->src + "/mail.p") << kParam;
    for (const char* f : {"street_xref.dat", "muni_xref.dat", "accent.dat", "vqtabl.seq"})
        std::ofstream(g->src + "/" + f) << "";
    static const char* provs[] = {"ON", "QC", "BC", "AB", "MB", "SK", "NS", "NB", "NL", "PE", "NT", "YT", "NU"};
    std::ofstream f(g->src + "/postal.dat", std::ios::binary);
    // A fixed seed gives every run the same records. It must not be zero, because a xorshift state
    // of zero stays zero.
    std::uint64_t x = 88172645463325252ull;
    std::string r(160, ' ');
    char buf[64];
    for (std::size_t i = 0; i < g->records; ++i) {
        x ^= x << 13; x ^= x >> 7; x ^= x << 17;
        r.assign(160, ' ');
        // Each run of 500 records shares one community: records 500 to 999 get 7919 % 2003 = 1910.
        // As 2003 is prime, communities repeat only after 2003 runs (1,001,500 records), so a
        // larger data set has more than 500 records in some of them.
        std::size_t community = (i / 500 * 7919) % 2003;  // about 500 records a community
        static const char* types[] = {"11", "11", "11", "11", "11", "11", "11", "21", "32", "42"};
        put(r, 0, types[i % 10]);
        // The province follows from the community number, so one community never spreads over two
        // provinces and a 34-byte prefix finds all its records of one type.
        put(r, 2, provs[community % 13]);
        std::snprintf(buf, sizeof buf, "COMMUNITY %05zu", community);
        put(r, 4, buf);
        std::snprintf(buf, sizeof buf, "STREET %06u", static_cast<unsigned>(x % 200000));
        put(r, 34, buf);
        put(r, 64, "ST");
        std::snprintf(buf, sizeof buf, "%06u%c%06u", static_cast<unsigned>(x % 9999), 'A', static_cast<unsigned>(x % 99));
        put(r, 73, buf);
        std::snprintf(buf, sizeof buf, "COMMUNITY %05zu", community);
        put(r, 115, buf);
        // Three consecutive records share a code, and the multiplier scatters neighbouring groups
        // over the 26*10*26*10*26*10 = 17576000 possible codes, so code order differs from record
        // order. For i = 3, c is 459761 and the code becomes D3A8G0.
        std::uint64_t c = (i / 3) * 2654435761u % 17576000;  // about 3 records a code
        buf[0] = static_cast<char>('A' + c % 26); buf[1] = static_cast<char>('0' + c / 26 % 10);
        buf[2] = static_cast<char>('A' + c / 260 % 26); buf[3] = static_cast<char>('0' + c / 6760 % 10);
        buf[4] = static_cast<char>('A' + c / 67600 % 26); buf[5] = static_cast<char>('0' + c / 1757600 % 10);
        buf[6] = 0;
        put(r, 145, buf);
        put(r, 156, "ANNN");
        f << r << '\n';
        // 4999 is one short of a multiple of ten, so successive samples step back through the ten
        // type slots: "11", "42", "32", "21", then "11" six times. A "11" prefix covers about 350
        // records, the others about 50. A million records are enough to reach the cap of 200
        // prefixes.
        if (i % 4999 == 0 && g->key0.size() < 200) {
            g->key0.push_back(r.substr(0, 34));
            g->key1.push_back(r.substr(145, 6));
        }
    }
}

bool build(const std::string& out) {
    std::string msg;
    if (!store::build_data(g->src, out, store::BuildOptions{}, msg)) {
        std::fprintf(stderr, "build failed: %s\n", msg.c_str());
        return false;
    }
    return true;
}

void open_store() {
    g->engine = std::make_unique<qarn::Engine>();
    g->engine->isam.kit.OPNISAM(g->out + "/mail.p");
    g->engine->isam.kit.ALCSET(21);
    mdb_env_create(&g->env);
    // The key and data tables are named databases, which LMDB opens only if their number was set
    // before mdb_env_open().
    mdb_env_set_maxdbs(g->env, 16);
    // NOSUBDIR makes the path name the file itself. With NOLOCK, LMDB does no locking, so nothing
    // may write the store while the scans run.
    mdb_env_open(g->env, (g->out + "/postal.mdb").c_str(), MDB_RDONLY | MDB_NOSUBDIR | MDB_NOLOCK, 0);
    mdb_txn_begin(g->env, nullptr, MDB_RDONLY, &g->txn);
    MDB_dbi d;
    mdb_dbi_open(g->txn, "k:0", 0, &g->k0);
    mdb_dbi_open(g->txn, "k:1", 0, &g->k1);
    mdb_dbi_open(g->txn, "d:postal", 0, &d);
    // The key length 7 leaves out the NUL of "records".
    MDB_val k{7, const_cast<char*>("records")}, v;
    mdb_get(g->txn, d, &k, &v);
    g->base = static_cast<const unsigned char*>(v.mv_data);
}

// Prepares whatever is still absent: source files, store, open handles. A store already put at
// g->out by BM_Build is used as it is; when a filter leaves BM_Build out, the store is built here.
bool ready() {
    if (!g) make_source();
    if (!g->engine) {
        if (!std::filesystem::exists(g->out + "/mail.p") && !build(g->out)) return false;
        open_store();
    }
    return true;
}

void BM_Build(benchmark::State& state) {
    if (!g) make_source();
    for (auto _ : state) {
        std::string out = g->root + "/built";
        std::filesystem::remove_all(out);
        auto t0 = std::chrono::steady_clock::now();
        if (!build(out)) {
            state.SkipWithError("build failed");
            return;
        }
        // Only the build lies between the two clock readings, so records/s leaves out the removal
        // of the previous output, which the iteration time includes.
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["records/s"] = static_cast<double>(g->records) / s;
        // The first store built is moved to where ready() looks, which spares the scans a second
        // build.
        if (!std::filesystem::exists(g->out)) std::filesystem::rename(out, g->out);
    }
}

void iget_scan(benchmark::State& state, int keyno, const std::vector<std::string>& prefixes) {
    if (!ready()) return state.SkipWithError("no store");
    qarn::Engine& e = *g->engine;
    std::int16_t set = static_cast<std::int16_t>(keyno);
    std::size_t reads = 0;
    for (auto _ : state) {
        for (const std::string& p : prefixes) {
            // A position of -1 starts the scan, each returned position is passed back to get the
            // following record, and a negative result ends it.
            for (std::int64_t pos = IGET(e, p, 0, 3, keyno, -1, set); pos >= 0; pos = IGET(e, p, 0, 3, keyno, pos, set))
                ++reads;
            benchmark::DoNotOptimize(e.isam.VQPOST0);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(reads));
}

// The same scans straight on LMDB: position, step, check the prefix, then
// either copy the record out or unpack it into the views as IGET must.
void bare_scan(benchmark::State& state, MDB_dbi dbi, const std::vector<std::string>& prefixes, bool unpack) {
    if (!ready()) return state.SkipWithError("no store");
    MDB_cursor* c = nullptr;
    mdb_cursor_open(g->txn, dbi, &c);
    // A separate engine receives the unpacked fields, so the shared engine's state is not
    // disturbed. It is created outside the timed loop.
    auto views = std::make_unique<qarn::Engine>();
    char rec[161];
    std::size_t reads = 0;
    for (auto _ : state) {
        for (const std::string& p : prefixes) {
            // k is set anew for each prefix because the cursor overwrites it with the key it
            // found.
            MDB_val k{p.size(), const_cast<char*>(p.data())}, v;
            // SET_RANGE lands on the first key not below the prefix. Keys are sorted, so the first
            // one that does not match ends the scan; the length test keeps memcmp within the key.
            for (int rc = mdb_cursor_get(c, &k, &v, MDB_SET_RANGE);
                 rc == 0 && k.mv_size >= p.size() && std::memcmp(k.mv_data, p.data(), p.size()) == 0;
                 rc = mdb_cursor_get(c, &k, &v, MDB_NEXT)) {
                // The last four bytes of a key are the record number, high byte first.
                std::uint32_t r = store::get_be32(static_cast<const unsigned char*>(k.mv_data) + k.mv_size - 4);
                // Widening r before the multiplication avoids 32-bit wraparound, which would begin
                // at record 26,843,546.
                const char* p0 = reinterpret_cast<const char*>(g->base) + std::size_t{r} * 160;
                if (unpack) {
                    qarn::Load_Memory2(*views, 3, p0, 160);
                    benchmark::DoNotOptimize(views->isam.VQPOST0);
                } else {
                    std::memcpy(rec, p0, 160);
                    rec[160] = 0;
                    benchmark::DoNotOptimize(rec);
                }
                ++reads;
            }
        }
    }
    mdb_cursor_close(c);
    state.SetItemsProcessed(static_cast<std::int64_t>(reads));
}

// In this and the next five functions ready() must come first: g is null until then, and k0 and k1
// are passed by value, so they have to be open already. Its result is tested again inside the
// scan, which reports the skip.
void BM_IGET_Key0Community(benchmark::State& s) { ready(); iget_scan(s, 0, g->key0); }
void BM_BareUnpack_Key0Community(benchmark::State& s) { ready(); bare_scan(s, g->k0, g->key0, true); }
void BM_BareCopy_Key0Community(benchmark::State& s) { ready(); bare_scan(s, g->k0, g->key0, false); }
void BM_IGET_Key1PostalCode(benchmark::State& s) { ready(); iget_scan(s, 1, g->key1); }
void BM_BareUnpack_Key1PostalCode(benchmark::State& s) { ready(); bare_scan(s, g->k1, g->key1, true); }
void BM_BareCopy_Key1PostalCode(benchmark::State& s) { ready(); bare_scan(s, g->k1, g->key1, false); }

// One iteration rebuilds the whole store, so the count is fixed at one. It is registered ahead of
// the scans so that they can use its output.
BENCHMARK(BM_Build)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IGET_Key0Community)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareUnpack_Key0Community)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCopy_Key0Community)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IGET_Key1PostalCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareUnpack_Key1PostalCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCopy_Key1PostalCode)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // The target: IGET's keyed-read machinery (key sets, kit calls) over a
    // bare cursor loop that fills the same views. The copy-only ratio adds
    // the unpacking itself, which every read must do.
    for (const char* pair : {"Key0Community", "Key1PostalCode"}) {
        auto a = rep.time.find(std::string("BM_IGET_") + pair);
        auto b = rep.time.find(std::string("BM_BareUnpack_") + pair);
        auto c = rep.time.find(std::string("BM_BareCopy_") + pair);
        // A name is absent when a filter left that benchmark out; its ratios are then not printed.
        if (a == rep.time.end()) continue;
        if (b != rep.time.end() && b->second > 0)
            std::printf("IGET / bare LMDB + unpack, %s: %.2fx (target < 1.5x)\n", pair, a->second / b->second);
        if (c != rep.time.end() && c->second > 0)
            std::printf("IGET / bare LMDB copy,     %s: %.2fx\n", pair, a->second / c->second);
    }
    benchmark::Shutdown();
    // g is still null if no benchmark ran. The transaction has to end before its environment is
    // closed, and both views are released before the directory is deleted.
    if (g) {
        if (g->txn) mdb_txn_abort(g->txn);
        if (g->env) mdb_env_close(g->env);
        g->engine.reset();
        std::filesystem::remove_all(g->root);
    }
    return 0;
}
