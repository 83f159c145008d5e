// The address check: kovo_ruvo_match2 over a table of varied addresses drawn
// from the postal records (valid ones, ones the check corrects and ones it
// refuses), against bare baselines over the same addresses in the same
// process: kovo_ruvo_parse of their last lines, the engine's parse_st of
// their address lines, and the check's own keyed reads (recorded once per
// address, then replayed on a bare LMDB cursor per key set). Their sum is the
// check's floor. Once on the bundled sample data, once on each synthetic
// database. Every heap allocation inside a timed loop fails the run.
//
//   cmake --preset bench && cmake --build --preset bench -j6
//   build/bench/bench/match_bench       (RUVO_BENCH_RECORDS=n[,n...] sizes the synthetic
//                                        databases, default 10000,100000,1000000, 0 skips
//                                        them; RUVO_SAMPLE_DATA=dir/ for another sample
//                                        data directory; RUVO_BENCH_DUMP=file writes
//                                        every result under several flag settings;
//                                        RUVO_BENCH_DIR=dir keeps the synthetic
//                                        databases there for later runs;
//                                        RUVO_BENCH_COUNT=1 runs each table once for
//                                        valgrind --tool=callgrind --collect-atstart=no;
//                                        RUVO_BENCH_READS=1 lists the reads a check by
//                                        key set)
#include <benchmark/benchmark.h>
#include <lmdb.h>
#include <stdlib.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <array>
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
#include "store/store_file.h"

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

// One keyed read of a check as the store saw it, the record as an offset
// into the store file (so that another mapping of the file can find it).
struct Read {
    std::int16_t set;
    std::int8_t keyno;
    char op;  // 'F' first of a prefix, 'N' next of the set, 'R' next record in key order
    std::uint8_t len;
    char prefix[89];
    std::int64_t at;  // -1 when the read found nothing
};

struct Address {
    std::string line1, last_line;
    std::string province;  // as kovo_ruvo_parse splits the last line
    std::string text;      // the address line as the checker hands it to the parser
    std::vector<Read> reads;  // the keyed reads of its check (flags 0)
};

constexpr int kSample = 0;  // set 0; sets 1.. are the synthetic databases

// Start of a mapping of the store file in dir other than `other` (LMDB maps
// the file whole, once per environment).
const unsigned char* store_map(const std::string& dir, const unsigned char* other = nullptr) {
    std::error_code ec;
    const std::string want = fs::canonical(dir + "/postal.mdb", ec).string();
    std::ifstream maps("/proc/self/maps");
    std::uintptr_t best = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.size() < want.size() || line.compare(line.size() - want.size(), want.size(), want) != 0)
            continue;
        std::uintptr_t lo = std::strtoul(line.c_str(), nullptr, 16);
        if (lo != reinterpret_cast<std::uintptr_t>(other) && (!best || lo < best)) best = lo;
    }
    return reinterpret_cast<const unsigned char*>(best);
}

// A bare reader of a data directory's store: one cursor per key set and
// index, as the store keeps them, and one plain cursor per index.
struct Bare {
    store::OpenStore st;
    const unsigned char* map = nullptr;
    std::vector<MDB_cursor*> cur;    // [set * keys + index]
    std::vector<MDB_cursor*> plain;  // [index]
    std::vector<std::int64_t> plain_at;  // record the plain cursor stands on, -1 none
    std::vector<std::int64_t> current;   // per data file: offset of the record last read
    std::vector<std::array<unsigned char, 96>> pre;  // [set * keys + index]: prefix of the set
    std::vector<std::size_t> plen;
    std::vector<char> live;
    std::size_t keys = 0;
    unsigned char key[512];
    char rec[512];  // the bare copy of each record read

    bool open(const std::string& dir, const unsigned char* store) {
        int file = 0;
        if (st.open(dir + "/mail.p", file) != 0) return false;
        map = store_map(dir, store);
        if (!map) return false;
        keys = st.param.keys.size();
        cur.assign(32 * keys, nullptr);
        plain.assign(keys, nullptr);
        plain_at.assign(keys, -1);
        current.assign(st.param.files.size(), -1);
        pre.assign(32 * keys, {});
        plen.assign(32 * keys, 0);
        live.assign(32 * keys, 0);
        for (std::size_t i = 0; i < keys; ++i) {
            if (mdb_cursor_open(st.txn, st.index[i], &plain[i]) != 0) return false;
            for (std::size_t set = 0; set < 32; ++set)
                if (mdb_cursor_open(st.txn, st.index[i], &cur[set * keys + i]) != 0) return false;
        }
        return true;
    }
    void close() {
        for (MDB_cursor* c : cur)
            if (c) mdb_cursor_close(c);
        for (MDB_cursor* c : plain)
            if (c) mdb_cursor_close(c);
        cur.clear();
        plain.clear();
        st.close();
    }
    int index_of(int keyno) const {
        for (std::size_t i = 0; i < keys; ++i)
            if (st.param.keys[i].number == keyno) return static_cast<int>(i);
        return -1;
    }
    // The record an index entry names; -1 when there is none.
    std::int64_t deliver(std::size_t i, int rc, const MDB_val& k, std::size_t plen, const void* prefix) {
        if (rc != 0 || k.mv_size < plen || std::memcmp(k.mv_data, prefix, plen) != 0) return -1;
        const int f = st.param.keys[i].file;
        const auto& d = st.data[static_cast<std::size_t>(f)];
        const std::uint32_t r = store::get_be32(static_cast<const unsigned char*>(k.mv_data) + k.mv_size - 4);
        const unsigned char* p = d.base + std::size_t{r} * d.length;
        std::memcpy(rec, p, d.length);
        return current[static_cast<std::size_t>(f)] = p - map;
    }
    // Replays one read the way the store makes it.
    std::int64_t replay(const Read& r) {
        const int ii = index_of(r.keyno);
        if (ii < 0) return -1;
        const std::size_t i = static_cast<std::size_t>(ii);
        MDB_val k, v;
        const std::size_t si = static_cast<std::size_t>(r.set) * keys + i;
        if (r.op == 'F') {
            std::size_t n = std::min<std::size_t>(r.len, st.param.keys[i].length);
            std::memcpy(pre[si].data(), r.prefix, n);
            plen[si] = n;
            k = MDB_val{n, pre[si].data()};
            int rc = mdb_cursor_get(cur[si], &k, &v, n ? MDB_SET_RANGE : MDB_FIRST);
            std::int64_t got = deliver(i, rc, k, n, pre[si].data());
            live[si] = got >= 0;
            return got;
        }
        if (r.op == 'N') {
            if (!live[si]) return -1;
            int rc = mdb_cursor_get(cur[si], &k, &v, MDB_NEXT);
            std::int64_t got = deliver(i, rc, k, plen[si], pre[si].data());
            live[si] = got >= 0;
            return got;
        }
        const store::KeyDecl& kd = st.param.keys[i];
        const std::int64_t at = current[static_cast<std::size_t>(kd.file)];
        if (at < 0) return -1;
        if (plain_at[i] != at) {
            const auto& d = st.data[static_cast<std::size_t>(kd.file)];
            const unsigned char* p = map + at;
            std::size_t n = 0;
            for (const store::Segment& g : kd.segs) {
                std::memcpy(key + n, p + g.offset, g.length);
                n += g.length;
            }
            store::put_be32(key + n, static_cast<std::uint32_t>((p - d.base) / d.length));
            k = MDB_val{n + 4, key};
            if (mdb_cursor_get(plain[i], &k, &v, MDB_SET_RANGE) != 0) return -1;
        }
        int rc = mdb_cursor_get(plain[i], &k, &v, MDB_NEXT);
        std::int64_t got = deliver(i, rc, k, 0, key);
        plain_at[i] = got;
        return got;
    }
};

struct SetData {
    std::string name;
    std::string dir;  // data directory
    std::string tmp;  // what to remove at the end
    std::size_t records = 0;
    std::vector<Address> addr;
    std::unique_ptr<Bare> bare = std::make_unique<Bare>();
    bool bare_ok = false;
};

struct Data {
    std::vector<SetData> set;  // 0 the sample data, then the synthetic ones
    int open = -1;  // the set the library is initialised on
    qarn::ParsedAddress blank{};
    qarn::ReadLog log{};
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
    return {line1, last, {}, {}, {}};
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
    v.push_back({"123 MAIN ST", "BUFFALO NY 14201", {}, {}, {}});
    v.push_back({"123 MAIN ST", "BUFFALO NY 14201-1234", {}, {}, {}});
    v.push_back({"", "", {}, {}, {}});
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
    SetData& d = g->set.emplace_back();
    d.records = records;
    d.name = "synthetic-" + std::to_string(records);
    fs::path bin = exe_dir().parent_path();
    std::string root;
    if (const char* keep = std::getenv("RUVO_BENCH_DIR")) {
        root = std::string(keep) + "/" + std::to_string(records);
    } else {
        std::string tmpl = (fs::temp_directory_path() / "ruvo-match-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return;
        root = d.tmp = tmpl;
    }
    const std::string src = root + "/src", out = root + "/out";
    if (!fs::exists(out + "/postal.mdb")) {
        fs::remove_all(root);
        fs::create_directories(root);
        std::string cmd = (bin / "ruvo-gendata").string() + " --records " + std::to_string(records) +
                          " --tables '" + (kSource / "data/postal/vqtabl.seq").string() + "' '" + src +
                          "' >/dev/null && " + (bin / "ruvo-mkdata").string() + " --quiet '" + src + "' '" +
                          out + "'";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "synthetic database not built: %s\n", cmd.c_str());
            return;
        }
    }
    d.dir = out;
    d.addr = make_table(src + "/postal.dat", 600);
}

// The library initialised on set s; false when that set is not there.
bool use(int s) {
    if (g->open == s) return true;
    kovo_ruvo_clean();
    g->open = -1;
    const SetData& d = g->set[static_cast<std::size_t>(s)];
    if (d.dir.empty() || d.addr.empty() || kovo_ruvo_init(d.dir.c_str()) != 0) return false;
    g->open = s;
    return true;
}

// Records the keyed reads of each address's check, then opens the bare reader.
void record_reads(int s) {
    if (!use(s)) return;
    SetData& d = g->set[static_cast<std::size_t>(s)];
    const unsigned char* map = store_map(d.dir);
    if (!map) return;
    qarn::KeyedReads& k = ruvo::lib().engine.isam;
    kovo_ruvo_addr addr;
    kovo_ruvo_detail det;
    bool ok = true;
    for (Address& a : d.addr) {
        g->log.count = 0;
        k.log = &g->log;
        kovo_ruvo_match2(0, a.line1.c_str(), "", a.last_line.c_str(), &addr, &det);
        k.log = nullptr;
        if (g->log.count > qarn::ReadLog::kCapacity) ok = false;
        a.reads.clear();
        for (int i = 0; i < std::min(g->log.count, qarn::ReadLog::kCapacity); ++i) {
            const qarn::ReadLog::Read& r = g->log.reads[i];
            Read& w = a.reads.emplace_back();
            w.set = r.set;
            w.keyno = r.keyno;
            w.op = r.op;
            w.len = r.len;
            std::memcpy(w.prefix, r.prefix, r.len);
            w.at = r.rec ? reinterpret_cast<const unsigned char*>(r.rec) - map : -1;
        }
    }
    if (!ok) std::fprintf(stderr, "%s: a check made more reads than the log keeps\n", d.name.c_str());
    if (std::getenv("RUVO_BENCH_READS")) {  // reads a check by kind, key set and key
        std::map<std::string, std::size_t> n;
        for (const Address& a : d.addr)
            for (const Read& r : a.reads)
                ++n[std::string(1, r.op) + " set " + std::to_string(r.set) + " key " + std::to_string(r.keyno)];
        for (const auto& [what, count] : n)
            std::fprintf(stderr, "%s: %s %.2f\n", d.name.c_str(), what.c_str(),
                         static_cast<double>(count) / static_cast<double>(d.addr.size()));
    }
    d.bare_ok = ok && d.bare->open(d.dir, map);
    if (!d.bare_ok) {
        std::fprintf(stderr, "%s: no bare reader\n", d.name.c_str());
        return;
    }
    // The replay must find the records the check read.
    for (const Address& a : d.addr)
        for (const Read& r : a.reads)
            if (std::int64_t got = d.bare->replay(r); got != r.at) {
                std::fprintf(stderr, "%s: the bare replay differs from the check's reads (%c key %d set %d)\n",
                             d.name.c_str(), r.op, r.keyno, r.set);
                d.bare_ok = false;
                return;
            }
}

// How the table fares: valid, corrected, not valid. With RUVO_BENCH_DUMP=file
// every result is written there too, so that two builds can be compared.
void census(int s, std::FILE* f) {
    if (!use(s)) return;
    const SetData& d = g->set[static_cast<std::size_t>(s)];
    int n[3] = {0, 0, 0};
    if (f) std::fprintf(f, "# %s\n", d.name.c_str());
    for (const Address& a : d.addr) {
        kovo_ruvo_addr out;
        kovo_ruvo_detail_ext x;
        std::memset(&out, 0, sizeof out);
        std::memset(&x, 0, sizeof x);
        kovo_ruvo_match3(0, a.line1.c_str(), "", a.last_line.c_str(), &out, &x);
        ++n[x.status[0] == 'V' ? 0 : x.status[0] == 'C' ? 1 : 2];
        for (int flags : {KOVO_RUVO_MATCH_ACCENTS | KOVO_RUVO_MATCH_LANG_FRENCH,
                          KOVO_RUVO_MATCH_ACCENTS | KOVO_RUVO_MATCH_CAPITALS | KOVO_RUVO_MATCH_LANG_ENGLISH, 0,
                          KOVO_RUVO_MATCH_LANG_ENGLISH | KOVO_RUVO_MATCH_CAPITALS, KOVO_RUVO_MATCH_ACCENTS,
                          KOVO_RUVO_MATCH_COSMETIC}) {
            if (!f) break;
            std::memset(&out, 0, sizeof out);
            std::memset(&x, 0, sizeof x);
            int rc = kovo_ruvo_match3(flags, a.line1.c_str(), "", a.last_line.c_str(), &out, &x);
            char err[128];
            kovo_ruvo_geterr(err, sizeof err);
            std::fprintf(f, "%d: %s | %s => %d %s | %s | %s %s %s | %s %s %s %s | %s %s | %s %s | %s\n",
                         flags, a.line1.c_str(), a.last_line.c_str(), rc, x.status, out.address_line_1,
                         out.municipality, out.province, out.postal_code, x.detail.civic_number,
                         x.detail.street_name, x.detail.street_type, x.detail.street_direction,
                         x.detail.delivery_designator, x.detail.delivery_number, x.language,
                         x.extra_information, err);
            // Every byte of both records, so that nothing escapes the comparison.
            for (const auto* p = reinterpret_cast<const unsigned char*>(&out); p != reinterpret_cast<const unsigned char*>(&out + 1); ++p)
                std::fprintf(f, "%02x", *p);
            std::fputc(' ', f);
            for (const auto* p = reinterpret_cast<const unsigned char*>(&x); p != reinterpret_cast<const unsigned char*>(&x + 1); ++p)
                std::fprintf(f, "%02x", *p);
            std::fputc('\n', f);
        }
    }
    std::fprintf(stderr, "%s: %zu addresses, %d valid, %d corrected, %d not valid\n", d.name.c_str(),
                 d.addr.size(), n[0], n[1], n[2]);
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
    g->set.reserve(16);
    SetData& sample = g->set.emplace_back();
    sample.name = "sample";
    const char* sd = std::getenv("RUVO_SAMPLE_DATA");
    sample.dir = sd ? sd : (exe_dir().parent_path() / "sample-data").string();
    sample.addr = make_table((kSource / "data/postal/postal.dat").string(), 400);
    const char* n = std::getenv("RUVO_BENCH_RECORDS");
    for (const char* p = n ? n : "10000,100000,1000000"; *p && g->set.size() < 16;) {
        char* end = nullptr;
        const std::size_t records = std::strtoul(p, &end, 10);
        if (end == p) break;
        if (records > 0) make_synthetic(records);
        p = *end == ',' ? end + 1 : end;
    }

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

    const char* dump = std::getenv("RUVO_BENCH_DUMP");
    std::FILE* f = dump ? std::fopen(dump, "w") : nullptr;
    for (std::size_t s = 0; s < g->set.size(); ++s) {
        census(static_cast<int>(s), f);
        record_reads(static_cast<int>(s));
    }
    if (f) std::fclose(f);
    return true;
}

// Runs body(address) once an iteration over set s, the table once before the
// timed loop (so nothing is first-use), and fails on any allocation inside it.
template <class Body>
void run(benchmark::State& state, int s, Body body) {
    if (static_cast<std::size_t>(s) >= g->set.size() || !use(s)) return state.SkipWithError("no data");
    const std::vector<Address>& v = g->set[static_cast<std::size_t>(s)].addr;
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

// The check driver's resets of the parser state before it parses a text.
qarn::ParserState& reset_parser(const Address& a) {
    qarn::ParserState& p = ruvo::lib().engine.parse;
    p.BEFORE = g->blank;
    p.BEFORE.postal_code.lset("K7L3N6");
    p.ADDR_LINES_123.set(a.text);
    p.ADDR_LEN = static_cast<int>(a.text.size());
    p.EXTRA_INFO.set("");
    p.EXTRA_SEQUENCE.set("");
    p.Orig_language.set("");
    p.GD_FLAG.set("N");
    return p;
}

// Baseline: the address-line parser the check runs, with the driver's resets.
void BM_ParseSt(benchmark::State& state) {
    run(state, static_cast<int>(state.range(0)), [&](const Address& a) {
        qarn::ParserState& p = reset_parser(a);
        ruvo::lib().engine.err.count = 0;
        qarn::parse_st(ruvo::lib().engine, a.province);
        benchmark::DoNotOptimize(p.BEFORE);
    });
}

// Baseline: the keyed reads of each check replayed on bare LMDB cursors.
void BM_BareReads(benchmark::State& state) {
    const int s = static_cast<int>(state.range(0));
    if (static_cast<std::size_t>(s) >= g->set.size() || !g->set[static_cast<std::size_t>(s)].bare_ok)
        return state.SkipWithError("no recorded reads");
    Bare& b = *g->set[static_cast<std::size_t>(s)].bare;
    run(state, s, [&](const Address& a) {
        for (const Read& r : a.reads) benchmark::DoNotOptimize(b.replay(r));
        benchmark::DoNotOptimize(b.rec);
    });
}

// A bare split of the address line at blanks into the word array, after the
// same resets as BM_ParseSt: the parser's own floor.
void BM_BareSplit(benchmark::State& state) {
    run(state, static_cast<int>(state.range(0)), [&](const Address& a) {
        qarn::ParserState& p = reset_parser(a);
        auto& S = p.Street;
        int wc = 0;
        const char* t = p.ADDR_LINES_123.c_str();
        while (*t && wc < qarn::WordArray::max_words) {
            while (*t == ' ') ++t;
            const char* w = t;
            while (*t && *t != ' ') ++t;
            if (t > w && *w != '^') S.word_slot[++wc].set(std::string_view(w, static_cast<std::size_t>(t - w)));
        }
        p.word_count = wc;
        benchmark::DoNotOptimize(S);
    });
}

}  // namespace

// One pass of kovo_ruvo_match2 over each set's table with callgrind collecting
// (valgrind --tool=callgrind --collect-atstart=no), one dump per set.
void count_instructions() {
    kovo_ruvo_addr addr;
    kovo_ruvo_detail det;
    for (std::size_t s = 0; s < g->set.size(); ++s) {
        if (!use(static_cast<int>(s))) continue;
        const SetData& d = g->set[s];
        for (const Address& a : d.addr) kovo_ruvo_match2(0, a.line1.c_str(), "", a.last_line.c_str(), &addr, &det);
        CALLGRIND_TOGGLE_COLLECT;
        for (const Address& a : d.addr) kovo_ruvo_match2(0, a.line1.c_str(), "", a.last_line.c_str(), &addr, &det);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(d.name.c_str());
        std::printf("%s: %zu checks\n", d.name.c_str(), d.addr.size());
    }
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!setup()) return 1;
    if (std::getenv("RUVO_BENCH_COUNT")) {
        count_instructions();
        kovo_ruvo_clean();
        return 0;
    }
    // Set by set, so that a check and its floor run close together in time.
    for (std::size_t s = 0; s < g->set.size(); ++s)
        for (auto* b : {benchmark::RegisterBenchmark("BM_LastLineParse", BM_LastLineParse),
                        benchmark::RegisterBenchmark("BM_BareSplit", BM_BareSplit),
                        benchmark::RegisterBenchmark("BM_ParseSt", BM_ParseSt),
                        benchmark::RegisterBenchmark("BM_BareReads", BM_BareReads),
                        benchmark::RegisterBenchmark("BM_Match", BM_Match)})
            b->ArgName("set")->Arg(static_cast<int>(s));
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    for (std::size_t s = 0; s < g->set.size(); ++s) {
        const SetData& d = g->set[s];
        const std::string suffix = "/set:" + std::to_string(s);
        auto t = [&](const char* name) {
            auto it = rep.time.find(name + suffix);
            return it == rep.time.end() ? 0.0 : it->second;
        };
        const double match = t("BM_Match"), last = t("BM_LastLineParse"), parse = t("BM_ParseSt"),
                     reads = t("BM_BareReads"), split = t("BM_BareSplit");
        if (match <= 0) continue;
        std::size_t nreads = 0, nfirst = 0;
        for (const Address& a : d.addr) {
            nreads += a.reads.size();
            for (const Read& r : a.reads) nfirst += r.op == 'F';
        }
        const double per = d.addr.empty() ? 0 : 1.0 / static_cast<double>(d.addr.size());
        std::printf("%s: match2 %.2f us per address, %.1f keyed reads (%.1f first reads) per check",
                    d.name.c_str(), match / 1000.0, static_cast<double>(nreads) * per,
                    static_cast<double>(nfirst) * per);
        if (reads > 0 && parse > 0 && last > 0)
            std::printf(", %.2fx floor (bare reads %.2f + parse_st %.2f + last line %.2f us)",
                        match / (reads + parse + last), reads / 1000.0, parse / 1000.0, last / 1000.0);
        if (parse > 0 && split > 0) std::printf(", parse_st %.1fx bare split", parse / split);
        std::printf("\n");
    }
    benchmark::Shutdown();
    kovo_ruvo_clean();
    for (SetData& d : g->set) {
        d.bare->close();
        if (!d.tmp.empty()) fs::remove_all(d.tmp);
    }
    delete g;
    return 0;
}
