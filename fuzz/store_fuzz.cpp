// Fuzz target of the engine over arbitrary record contents: bytes patched
// into the records of an intact sample store, then checks and searches.
//
// A damaged store file is refused at start-up by its checksum; what remains
// is a store whose checksum holds but whose records say anything. Two ways:
//   byte 0 bit 0 clear: the bytes are patched into the records inside the
//     built store and the store is sealed again, so the indexes no longer
//     agree with the records they point at;
//   bit 0 set: the bytes are patched into the source files and the store is
//     rebuilt, so indexes and records agree.
// Then patches follow, each: file byte (postal, street_xref, muni_xref,
// accent, table), offset (3 bytes, little-endian, taken modulo the file's
// size), length byte, bytes. Start-up may refuse the result (2); otherwise a
// fixed set of checks and searches runs twice and must repeat.
#include <fcntl.h>
#include <lmdb.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "ruvo.h"
#include "store/build.h"
#include "store/seal.h"

#ifndef RUVO_SAMPLE_SOURCE
#define RUVO_SAMPLE_SOURCE "data/postal"
#endif

const char* const fuzz_support::kTarget = "store_fuzz";

namespace {

using fuzz_support::require;
namespace fs = std::filesystem;

constexpr const char* kFiles[] = {"postal.dat", "street_xref.dat", "muni_xref.dat", "accent.dat", "vqtabl.seq"};
constexpr const char* kData[] = {"postal", "street_xref", "muni_xref", "accent", "table"};
constexpr int kNFiles = 5;

std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_all(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Setup {
    std::string root, src, out, store;
    std::string param, sources[kNFiles];
    std::string pristine;              // the built store's bytes
    std::uint64_t rec_at[kNFiles]{};   // file offset of each data file's records
    std::uint64_t rec_len[kNFiles]{};  // and their length
};

Setup& setup() {
    static Setup* s = nullptr;
    if (s) return *s;
    s = new Setup;
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/ruvo-store-fuzz-XXXXXX";
    require(::mkdtemp(tmpl.data()) != nullptr, "no temporary folder");
    s->root = tmpl;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(setup().root, ec);
    });
    s->src = s->root + "/src";
    s->out = s->root + "/out";
    s->store = s->out + "/postal.mdb";
    fs::create_directories(s->src);
    s->param = read_all(std::string(RUVO_SAMPLE_SOURCE) + "/mail.p");
    write_all(s->src + "/mail.p", s->param);
    for (int i = 0; i < kNFiles; ++i) {
        s->sources[i] = read_all(std::string(RUVO_SAMPLE_SOURCE) + "/" + kFiles[i]);
        write_all(s->src + "/" + kFiles[i], s->sources[i]);
    }
    store::BuildOptions opt;
    opt.sync = false;
    std::string msg;
    require(store::build_data(s->src, s->out, opt, msg), "cannot build the sample store");
    s->pristine = read_all(s->store);

    // Where each data file's records lie in the file: LMDB keeps a large
    // value in contiguous pages, so its bytes appear whole in the file.
    MDB_env* env = nullptr;
    MDB_txn* txn = nullptr;
    require(mdb_env_create(&env) == 0, "lmdb");
    mdb_env_set_maxdbs(env, 32);
    require(mdb_env_open(env, s->store.c_str(), MDB_RDONLY | MDB_NOSUBDIR | MDB_NOLOCK, 0) == 0, "lmdb open");
    require(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn) == 0, "lmdb txn");
    for (int i = 0; i < kNFiles; ++i) {
        MDB_dbi d;
        MDB_val k{7, const_cast<char*>("records")}, v;
        require(mdb_dbi_open(txn, (std::string("d:") + kData[i]).c_str(), 0, &d) == 0, "lmdb dbi");
        if (mdb_get(txn, d, &k, &v) != 0) continue;
        std::size_t at = std::string_view(s->pristine).find(
            std::string_view(static_cast<const char*>(v.mv_data), v.mv_size));
        if (v.mv_size == 0 || at == std::string_view::npos) continue;
        s->rec_at[i] = at;
        s->rec_len[i] = v.mv_size;
    }
    mdb_txn_abort(txn);
    mdb_env_close(env);
    return *s;
}

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    unsigned byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

// The checks and searches run on the patched store, as one text.
std::string battery() {
    static const char* const kChecks[][2] = {
        {"1 BROCK ST", "KINGSTON ON K7L 1E4"},      {"150 KING ST", "KINGSTON ON K7L1C7"},
        {"151 PRINCESS ST", "KINGSTON ON K7L1A2"},  {"150 RUE CHAMPLAIN", "SAINT-JEAN-SUR-RICHELIEU QC J3B1C5"},
        {"PO BOX 12 STN MAIN", "KINGSTON ON K7L 4V0"}, {"RR 1", "SYDENHAM ON K0H 2T0"},
        {"GENERAL DELIVERY", "KINGSTON ON K7L 4V1"}, {"810 NO 3 RD", "RICHMOND BC V6X 1B1"},
        {"10 ST-JEAN ST", "ST-JEAN QC J3B 1G4"},     {"1 MAIN ST", "NOWHERE ON K0A 2Z0"},
    };
    static const char* const kSearches[] = {"K7L1E4", "K7L1C7", "J3B1C5", "K0H1V0", "K7L4V0", "V6X1B1", "K1A0B1"};
    std::string out;
    for (const auto& c : kChecks) {
        for (int flags : {0x20, 0x44, 0x62}) {
            kovo_ruvo_addr a;
            kovo_ruvo_detail_ext x;
            int r = kovo_ruvo_match3(flags, c[0], "", c[1], &a, &x);
            require(r >= 0 && r <= 12, "check result out of range");
            require(std::memchr(a.address_line_1, 0, sizeof a.address_line_1) &&
                        std::memchr(a.municipality, 0, sizeof a.municipality) &&
                        std::memchr(x.extra_information, 0, sizeof x.extra_information),
                    "field without NUL");
            out += std::to_string(r) + a.address_line_1 + "|" + a.municipality + "|" + x.status + "\n";
        }
    }
    for (const char* code : kSearches) {
        int mode = KOVO_RUVO_SEARCH_FIRST;
        for (int n = 0; n < 40; ++n) {
            kovo_ruvo_search_rec rec;
            int r = kovo_ruvo_addrsearch2(KOVO_RUVO_SEARCH_ACCENTS, code, mode, &rec);
            require(r == 0 || r == KOVO_RUVO_SEARCH_INVALID || r == KOVO_RUVO_SEARCH_END, "search result");
            out += std::to_string(r);
            if (r != 0) break;
            require(std::memchr(rec.street_name, 0, sizeof rec.street_name) != nullptr, "field without NUL");
            out += rec.street_name;
            mode = KOVO_RUVO_SEARCH_NEXT;
        }
        out += "\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup& s = setup();
    Reader rd{data, size};
    const bool rebuild = rd.byte() & 1;
    std::string files[kNFiles];
    std::string image = s.pristine;
    if (rebuild)
        for (int i = 0; i < kNFiles; ++i) files[i] = s.sources[i];
    for (int k = 0; k < 16 && rd.n > 0; ++k) {
        int f = static_cast<int>(rd.byte() % kNFiles);
        std::uint64_t at = rd.byte() | (rd.byte() << 8) | (rd.byte() << 16);
        unsigned len = rd.byte() % 64;
        if (rebuild) {
            std::string& t = files[f];
            if (t.empty()) t.assign(1, ' ');
            at %= t.size();
            for (unsigned j = 0; j < len; ++j) t[(at + j) % t.size()] = static_cast<char>(rd.byte());
        } else {
            if (s.rec_len[f] == 0) continue;
            at %= s.rec_len[f];
            for (unsigned j = 0; j < len; ++j)
                image[s.rec_at[f] + (at + j) % s.rec_len[f]] = static_cast<char>(rd.byte());
        }
    }

    kovo_ruvo_clean();
    if (rebuild) {
        for (int i = 0; i < kNFiles; ++i) write_all(s.src + "/" + kFiles[i], files[i]);
        store::BuildOptions opt;
        opt.sync = false;
        std::string msg;
        bool built = store::build_data(s.src, s.out, opt, msg);
        for (int i = 0; i < kNFiles; ++i) write_all(s.src + "/" + kFiles[i], s.sources[i]);
        if (!built) return 0;  // e.g. a line made longer than its record
    } else {
        write_all(s.store, image);
        std::string msg;
        require(store::seal_store(s.store, false, msg), "cannot seal the patched store");
    }
    int rc = kovo_ruvo_init(s.out.c_str());
    require(rc == 0 || rc == 2, "start-up result out of range");
    if (rc == 0) {
        std::string first = battery();
        require(first == battery(), "the same checks gave other results");
        if (std::getenv("RUVO_FUZZ_VERBOSE")) std::fputs(first.c_str(), stderr);
    }
    kovo_ruvo_clean();
    write_all(s.store, s.pristine);
    return 0;
}
