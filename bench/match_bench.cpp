// The address check: kovo_ruvo_match2 over a table of varied addresses drawn
// from the postal records (valid ones, ones the check corrects and ones it
// refuses), against two bare baselines over the same addresses in the same
// process: kovo_ruvo_parse of their last lines and the engine's parse_st of
// their address lines. Once on the bundled sample data, once on a large
// synthetic database. Every heap allocation inside a timed loop fails the run.
//
//   cmake --preset bench && cmake --build --preset bench -j6
//   build/bench/bench/match_bench       (RUVO_BENCH_RECORDS=n resizes the synthetic
//                                        database, 0 skips it; RUVO_SAMPLE_DATA=dir/
//                                        for another sample data directory)
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qarn/engine.h"
#include "qarn/parse.h"
#include "ratio_reporter.h"
#include "ruvo.h"
#include "ruvo_lib.h"

// malloc, calloc and realloc of the whole process are counted (operator new
// and LMDB go through them), so any allocation of a check shows up.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}
namespace {
std::atomic<std::size_t> g_allocs{0};
}
extern "C" {
void* malloc(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t m) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, m);
}
void* realloc(void* p, std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

namespace {

namespace fs = std::filesystem;

struct Address {
    std::string line1, last_line;
    std::string province;  // as kovo_ruvo_parse splits the last line
    std::string text;      // the address line as the checker hands it to the parser
};

enum Set { kSample = 0, kSynthetic = 1 };

struct Data {
    std::string dir[2];  // data directory of each set
    std::vector<Address> addr[2];
    int open = -1;  // the set the library is initialised on
    std::string tmp;
    qarn::ParsedAddress blank{};
};
Data* g = nullptr;

// One postal record of 160 bytes.
struct Rec {
    std::string_view b;
    std::string text(std::size_t at, std::size_t w) const {
        std::string_view f = b.substr(at, w);
        while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
        return std::string(f);
    }
    long num(std::size_t at, std::size_t w) const { return std::strtol(text(at, w).c_str(), nullptr, 10); }
};

// Drops a middle letter: a misspelling the street-name correction repairs.
std::string misspelt(std::string s) {
    if (s.size() >= 5) s.erase(s.size() / 2, 1);
    return s;
}

// A table line of record r; which one of ten variants depends on k: valid
// (six in ten), misspelt street, wrong street type, postal code with its blank
// in small letters, missing direction or wrong postal code, civic number out
// of range, no such street.
Address address_of(const Rec& r, unsigned k) {
    const char type = r.b[0];
    const std::string prov = r.text(2, 2), muni = r.text(115, 30), area = r.text(34, 30);
    std::string pc = r.text(145, 6);
    const bool fr = prov == "QC";
    std::string line1;
    const unsigned v = k % 10;
    if (type == '1' || type == '2') {
        std::string name = area, stype = r.text(64, 6), dir = r.text(70, 2);
        long lo = r.num(90, 6), hi = r.num(73, 6);
        long civic = hi >= lo ? lo + 2 * ((hi - lo) / 4) : lo;
        if (civic <= 0) civic = 1;
        if (v == 4) name = misspelt(name);
        if (v == 5 && !stype.empty()) stype = fr ? (stype == "RUE" ? "BOUL" : "RUE") : (stype == "AVE" ? "ST" : "AVE");
        if (v == 7) {
            if (!dir.empty())
                dir.clear();
            else
                pc[5] = pc[5] == '9' ? '0' : static_cast<char>(pc[5] + 1);
        }
        if (v == 8 && hi + 100000 <= 999999) civic = hi + 100000;
        if (v == 9 || (v == 8 && civic <= hi)) name = "NOSUCH";
        std::string street = fr && !stype.empty() ? stype + " " + name : name + (stype.empty() ? "" : " " + stype);
        line1 = std::to_string(civic) + " " + street + (dir.empty() ? "" : " " + dir);
        long suite_lo = type == '1' ? r.num(97, 6) : 0, suite_hi = type == '1' ? r.num(80, 6) : 0;
        if (suite_hi > 0) line1 += (fr ? " APP " : " APT ") + std::to_string(suite_lo + (suite_hi - suite_lo) / 2);
    } else if (type == '3') {
        std::string station = r.text(64, 5) + " " + r.text(69, 15);
        line1 = (fr ? "CP " : "PO BOX ") + std::to_string(r.num(110, 5)) + (k % 2 ? "" : " " + station);
    } else if (type == '4') {
        line1 = r.text(84, 2) + " " + std::to_string(r.num(86, 4));
    } else {
        line1 = fr ? "POSTE RESTANTE" : "GENERAL DELIVERY";
    }
    std::string last = muni + " " + prov + " " + pc;
    if (v == 6) {
        last = muni + " " + prov + " " + pc.substr(0, 3) + " " + pc.substr(3);
        for (char& c : last) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return {line1, last, {}, {}};
}

// About `want` addresses from the records of the postal source file, spread
// evenly over it, plus lines that are not processable.
std::vector<Address> make_table(const std::string& postal_dat, std::size_t want) {
    std::ifstream f(postal_dat, std::ios::binary);
    std::vector<std::string> recs;
    for (std::string line; std::getline(f, line);)
        if (line.size() >= 160) recs.push_back(line.substr(0, 160));
    std::vector<Address> v;
    if (recs.empty()) return v;
    const std::size_t step = recs.size() > want ? recs.size() / want : 1;
    unsigned k = 0;
    for (std::size_t i = 0; i < recs.size() && v.size() < want; i += step)
        v.push_back(address_of(Rec{recs[i]}, k++));
    v.push_back({"123 MAIN ST", "BUFFALO NY 14201", {}, {}});
    v.push_back({"123 MAIN ST", "BUFFALO NY 14201-1234", {}, {}});
    v.push_back({"", "", {}, {}});
    for (Address& a : v) {
        char m[31], p[26], c[11];
        kovo_ruvo_parse(a.last_line.c_str(), m, sizeof m, p, sizeof p, c, sizeof c);
        a.province = p;
        for (char& ch : a.province) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        a.text = a.line1 + "  ^";
    }
    return v;
}

fs::path exe_dir() {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    exe[n] = '\0';
    return fs::path(exe).parent_path();
}

const fs::path kSource = fs::path(__FILE__).parent_path().parent_path();

void make_synthetic(std::size_t records) {
    fs::path bin = exe_dir().parent_path();
    std::string tmpl = (fs::temp_directory_path() / "ruvo-match-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return;
    g->tmp = tmpl;
    const std::string src = g->tmp + "/src", out = g->tmp + "/out";
    std::string cmd = (bin / "ruvo-gendata").string() + " --records " + std::to_string(records) +
                      " --tables '" + (kSource / "data/postal/vqtabl.seq").string() + "' '" + src +
                      "' >/dev/null && " + (bin / "ruvo-mkdata").string() + " --quiet '" + src + "' '" +
                      out + "'";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "synthetic database not built: %s\n", cmd.c_str());
        return;
    }
    g->dir[kSynthetic] = out;
    g->addr[kSynthetic] = make_table(src + "/postal.dat", 600);
}

// The library initialised on set s; false when that set is not there.
bool use(int s) {
    if (g->open == s) return true;
    kovo_ruvo_clean();
    g->open = -1;
    if (g->dir[s].empty() || g->addr[s].empty() || kovo_ruvo_init(g->dir[s].c_str()) != 0) return false;
    g->open = s;
    return true;
}

// How the table fares: valid, corrected, not valid. With RUVO_BENCH_DUMP=file
// every result is written there too, so that two builds can be compared.
void census(int s, const char* what) {
    if (!use(s)) return;
    int n[3] = {0, 0, 0};
    const char* dump = std::getenv("RUVO_BENCH_DUMP");
    std::FILE* f = dump ? std::fopen(dump, s == kSample ? "w" : "a") : nullptr;
    for (const Address& a : g->addr[s]) {
        kovo_ruvo_addr out;
        kovo_ruvo_detail_ext x;
        std::memset(&out, 0, sizeof out);
        std::memset(&x, 0, sizeof x);
        kovo_ruvo_match3(0, a.line1.c_str(), "", a.last_line.c_str(), &out, &x);
        ++n[x.status[0] == 'V' ? 0 : x.status[0] == 'C' ? 1 : 2];
        for (int flags : {KOVO_RUVO_MATCH_ACCENTS | KOVO_RUVO_MATCH_LANG_FRENCH,
                          KOVO_RUVO_MATCH_ACCENTS | KOVO_RUVO_MATCH_CAPITALS | KOVO_RUVO_MATCH_LANG_ENGLISH, 0}) {
            if (!f) break;
            int rc = kovo_ruvo_match3(flags, a.line1.c_str(), "", a.last_line.c_str(), &out, &x);
            std::fprintf(f, "%d: %s | %s => %d %s | %s | %s %s %s | %s %s %s %s | %s %s | %s %s\n",
                         flags, a.line1.c_str(), a.last_line.c_str(), rc, x.status, out.address_line_1,
                         out.municipality, out.province, out.postal_code, x.detail.civic_number,
                         x.detail.street_name, x.detail.street_type, x.detail.street_direction,
                         x.detail.delivery_designator, x.detail.delivery_number, x.language,
                         x.extra_information);
        }
    }
    if (f) std::fclose(f);
    std::fprintf(stderr, "%s: %zu addresses, %d valid, %d corrected, %d not valid\n", what,
                 g->addr[s].size(), n[0], n[1], n[2]);
}

bool setup() {
    // The counter must see an operator new, or a zero proves nothing.
    const std::size_t before = g_allocs.load();
    auto* probe = new std::string(100, 'x');
    benchmark::DoNotOptimize(probe);
    delete probe;
    if (g_allocs.load() == before) {
        std::fprintf(stderr, "allocation counter does not count\n");
        return false;
    }
    g = new Data;
    const char* sd = std::getenv("RUVO_SAMPLE_DATA");
    g->dir[kSample] = sd ? sd : (exe_dir().parent_path() / "sample-data").string();
    g->addr[kSample] = make_table((kSource / "data/postal/postal.dat").string(), 400);
    const char* n = std::getenv("RUVO_BENCH_RECORDS");
    const std::size_t records = n ? std::strtoul(n, nullptr, 10) : 1000000;
    if (records > 0) make_synthetic(records);

    auto& b = g->blank;  // BEFORE as the check driver blanks it
    b.record_type = b.address_type = b.civic_suffix = b.civic_parity = ' ';
    for (auto* f : {&b.suite_designator, &b.civic_number, &b.street_type, &b.box_number,
                    &b.box_type, &b.installation_type, &b.general_delivery})
        f->set(" ");
    b.suite_number.set("");
    for (auto* f : {&b.street_name, &b.installation_area, &b.municipality}) f->set(" ");
    for (auto* f : {&b.street_direction, &b.service_type, &b.province_code}) f->set(" ");
    b.installation_qualifier.set(" ");
    b.name_line.set(" ");
    b.route_number.lset("");

    census(kSample, "sample");
    census(kSynthetic, "synthetic");
    return true;
}

// Runs body(address) once an iteration over set s, the table once before the
// timed loop (so nothing is first-use), and fails on any allocation inside it.
template <class Body>
void run(benchmark::State& state, int s, Body body) {
    if (!use(s)) return state.SkipWithError("no data");
    const std::vector<Address>& v = g->addr[s];
    for (const Address& a : v) body(a);
    std::size_t i = 0;
    const std::size_t a0 = g_allocs.load();
    for (auto _ : state) {
        body(v[i]);
        if (++i == v.size()) i = 0;
    }
    const std::size_t allocs = g_allocs.load() - a0;
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs"] = static_cast<double>(allocs);
    if (allocs != 0) state.SkipWithError("heap allocation inside the timed loop");
}

void BM_Match(benchmark::State& state) {
    kovo_ruvo_addr addr;
    kovo_ruvo_detail d;
    run(state, static_cast<int>(state.range(0)), [&](const Address& a) {
        int rc = kovo_ruvo_match2(0, a.line1.c_str(), "", a.last_line.c_str(), &addr, &d);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(addr);
    });
}

// Baseline: the last-line split that the check begins with.
void BM_LastLineParse(benchmark::State& state) {
    char m[31], p[26], c[11];
    run(state, static_cast<int>(state.range(0)), [&](const Address& a) {
        int rc = kovo_ruvo_parse(a.last_line.c_str(), m, sizeof m, p, sizeof p, c, sizeof c);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(m);
    });
}

// Baseline: the address-line parser the check runs, with the driver's resets.
void BM_ParseSt(benchmark::State& state) {
    run(state, static_cast<int>(state.range(0)), [&](const Address& a) {
        qarn::ParserState& p = ruvo::lib().engine.parse;
        p.BEFORE = g->blank;
        p.BEFORE.postal_code.lset("K7L3N6");
        p.ADDR_LINES_123.set(a.text);
        p.ADDR_LEN = static_cast<int>(a.text.size());
        p.EXTRA_INFO.set("");
        p.EXTRA_SEQUENCE.set("");
        p.Orig_language.set("");
        p.GD_FLAG.set("N");
        int errors = 0;
        qarn::parse_st(ruvo::lib().engine, &errors, a.province);
        benchmark::DoNotOptimize(p.BEFORE);
    });
}

const char* const kSetName[] = {"sample", "synthetic"};

void args(benchmark::internal::Benchmark* b) { b->ArgName("set")->Arg(kSample)->Arg(kSynthetic); }

BENCHMARK(BM_LastLineParse)->Apply(args);
BENCHMARK(BM_ParseSt)->Apply(args);
BENCHMARK(BM_Match)->Apply(args);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!setup()) return 1;
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    for (int s : {kSample, kSynthetic}) {
        const std::string suffix = "/set:" + std::to_string(s);
        auto m = rep.time.find("BM_Match" + suffix);
        if (m == rep.time.end()) continue;
        std::printf("%s: match2 %.2f us per address", kSetName[s], m->second / 1000.0);
        for (const char* base : {"BM_LastLineParse", "BM_ParseSt"}) {
            auto b = rep.time.find(base + suffix);
            if (b != rep.time.end() && b->second > 0)
                std::printf(", %.1fx %s", m->second / b->second, base + 3);
        }
        std::printf("\n");
    }
    benchmark::Shutdown();
    kovo_ruvo_clean();
    if (!g->tmp.empty()) fs::remove_all(g->tmp);
    delete g;
    return 0;
}
