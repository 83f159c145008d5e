// ruvo-gendata: writes a large synthetic source folder for ruvo-mkdata.
//
//   ruvo-gendata [--records N] [--seed S] [--tables FILE] OUTPUT_DIR
//
// N postal records (default 1,000,000) spread over many municipalities and
// streets and over all five record types, with municipality and street
// cross-references and accent records in proportion, plus the reference
// tables copied from FILE (default data/postal/vqtabl.seq, so run it from the
// source tree) and the postal database's mail.p. The same N and seed always
// give the same bytes. The records are invented, for benchmarks and scale
// tests; build the store with `ruvo-mkdata OUTPUT_DIR STORE_DIR`.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "store/postal_param.h"

namespace {

constexpr std::string_view kMailPHeader = "# Parameter file of a synthetic postal database (ruvo-gendata).\n";

// splitmix64: small, fast and the same on every platform.
struct Rng {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
};

// One fixed-width record being filled; text longer than its field is cut.
template <size_t N>
struct Rec {
    char b[N + 1];
    Rec() {
        std::memset(b, ' ', N);
        b[N] = '\n';
    }
    void put(size_t off, size_t width, std::string_view t) {
        std::memcpy(b + off, t.data(), t.size() < width ? t.size() : width);
    }
    void num(size_t off, size_t width, uint64_t v) {
        for (size_t i = width; i-- > 0; v /= 10) b[off + i] = static_cast<char>('0' + v % 10);
    }
    void write(FILE* f) const { std::fwrite(b, 1, N + 1, f); }
};

struct Province {
    const char* code;
    const char* letters;  // first letters of its postal codes
    bool french;
};

const Province kProvinces[] = {
    {"NL", "A", false}, {"NS", "B", false}, {"PE", "C", false}, {"NB", "E", false},
    {"QC", "GHJ", true}, {"ON", "KLMNP", false}, {"MB", "R", false}, {"SK", "S", false},
    {"AB", "T", false}, {"BC", "V", false}, {"NT", "X", false}, {"YT", "Y", false},
    {"NU", "X", false},
};
// Weights roughly like the population, in tenths of a percent.
const int kWeights[] = {15, 27, 4, 21, 225, 385, 36, 31, 115, 135, 3, 3, 3};

const char kLetters[] = "ABCEGHJKLMNPRSTVXY";  // no D F I O Q U, no W Z
const char* const kSyllables[] = {"BEL", "MONT", "RIV", "LAC", "VAL", "NOR", "BRO", "CAR", "DUN",
                                  "FER", "GLEN", "HAR", "KIN", "LOR", "MAR", "PEL", "ROS", "SAN",
                                  "TAL", "VER", "WIN", "ASH", "BRI", "CLA"};
const char* const kEnglishTypes[] = {"ST", "RD", "AVE", "DR", "CRES", "BLVD", "CRT", "PL", "LANE", "WAY"};
const char* const kFrenchTypes[] = {"RUE", "BOUL", "CH", "AV", "RANG", "MONTEE", "PLACE", "CROIS"};
const char* const kDirections[] = {"", "", "", "", "", "", "N", "S", "E", "W"};
const char* const kInstallations[] = {"STN", "RPO", "PO", "LCD"};
const char* const kFrenchInstallations[] = {"SUCC", "CSP", "BDP", "PDF"};

// A distinct name for every index: syllables as digits of a number.
std::string name_of(uint64_t i, int min_parts) {
    const uint64_t n = sizeof kSyllables / sizeof *kSyllables;
    std::string s;
    int parts = 0;
    do {
        s += kSyllables[i % n];
        i /= n;
        ++parts;
    } while (i > 0 || parts < min_parts);
    return s;
}

struct Writer {
    FILE* postal;
    FILE* street_xref;
    FILE* muni_xref;
    FILE* accent;
    uint64_t records = 0, streets = 0, munis = 0, xrefs_s = 0, xrefs_m = 0, accents = 0;
};

struct Muni {
    std::string name;
    const Province* prov;
    char fsa[4];
    uint32_t next_ldu = 0;
};

// Codes beginning X0A, X0B or X0C belong to Nunavut, every other X code to
// the Northwest Territories: a Nunavut municipality has only those codes.
bool nunavut(const Muni& m) { return std::strcmp(m.prov->code, "NU") == 0; }

void postal_code(Muni& m, char out[7], bool rural) {
    uint32_t k = m.next_ldu++ % 1800;
    out[0] = m.fsa[0];
    out[1] = rural || nunavut(m) ? '0' : m.fsa[1];
    out[2] = m.fsa[2];
    out[3] = static_cast<char>('1' + (k / 180) % 9);
    out[4] = kLetters[(k / 10) % 18];
    out[5] = static_cast<char>('0' + k % 10);
    out[6] = '\0';
}

void common(Rec<160>& r, char type, const Muni& m, const char* pc) {
    r.b[0] = type;
    r.b[1] = type <= '2' ? '1' : '2';
    r.put(2, 2, m.prov->code);
    r.put(4, 30, m.name);
    r.put(115, 30, m.name);
    r.put(145, 6, std::string_view(pc, 6));
    r.b[157] = 'N';
}

// The name with one vowel written as its accent key (E as É, else A as Â,
// I as Î, O as Ô, U as Û), so the plain name stays the key of the record.
std::string accented(const std::string& name) {
    std::string keyed = name;
    size_t at = keyed.find('E');
    if (at == std::string::npos) at = keyed.find_first_of("AIOU");
    if (at == std::string::npos) return keyed;
    static const char kPlain[] = "EAIOU";
    static const char kKey[] = "*$@#\xa2";
    keyed[at] = kKey[std::strchr(kPlain, keyed[at]) - kPlain];
    return keyed;
}

// The accent record of a name.
void accent_record(Writer& w, const std::string& name) {
    Rec<120> a;
    a.put(0, 60, name);
    a.put(60, 60, accented(name));
    a.write(w.accent);
    ++w.accents;
}

// One municipality: civic streets in blocks, a few route-served streets,
// box ranges, rural routes and general delivery, until `budget` records.
void municipality(Writer& w, Rng& rng, Muni& m, uint64_t budget) {
    const bool fr = m.prov->french;
    // A municipality cross-reference from alternate to this name, of the given kind.
    auto muni_xref = [&](const std::string& alternate, const char* kind) {
        Rec<71> xm;
        xm.put(0, 1, "M");
        xm.put(1, 2, m.prov->code);
        xm.put(3, 30, alternate);
        xm.put(33, 30, m.name);
        xm.put(64, 1, kind);
        xm.put(68, 2, m.prov->code);
        xm.write(w.muni_xref);
        ++w.xrefs_m;
    };
    muni_xref("ST-" + m.name, "1");
    if (rng.below(4) == 0) muni_xref("OLD " + m.name, "2");
    const bool muni_accent = fr && rng.below(8) == 0;
    if (muni_accent) accent_record(w, m.name);
    char pc[7];
    uint64_t made = 0;
    auto emit = [&](Rec<160>& r) {
        if (muni_accent) r.b[156] = 'B';
        r.write(w.postal);
        ++made;
    };
    // Station records first: boxes, general delivery, rural routes.
    const char* inst = fr ? kFrenchInstallations[rng.below(4)] : kInstallations[rng.below(4)];
    const uint32_t box_ranges = 1 + static_cast<uint32_t>(budget / 40);
    for (uint32_t i = 0; i < box_ranges && made < budget; ++i) {
        Rec<160> r;
        postal_code(m, pc, false);
        common(r, '3', m, pc);
        r.put(34, 30, m.name);
        r.put(64, 5, inst);
        r.put(69, 15, fr ? "BUREAU-CHEF" : "MAIN");
        r.num(110, 5, i * 500 + 1);
        r.num(84, 5, i * 500 + 500);
        emit(r);
    }
    for (uint32_t i = 0; i < 1 + budget / 60 && made < budget; ++i) {
        Rec<160> r;
        postal_code(m, pc, true);
        common(r, '4', m, pc);
        r.put(34, 30, m.name);
        r.put(64, 5, fr ? "BDP" : "PO");
        r.put(84, 2, "RR");
        r.num(86, 4, i + 1);
        emit(r);
    }
    if (made < budget) {
        Rec<160> r;
        postal_code(m, pc, false);
        common(r, '5', m, pc);
        r.put(34, 30, m.name);
        r.put(64, 5, inst);
        r.put(69, 15, fr ? "BUREAU-CHEF" : "MAIN");
        r.b[157] = 'F';
        emit(r);
    }
    // Streets: odd and even sides in blocks of 100, some served by a route.
    while (made < budget) {
        const uint64_t sid = w.streets++;
        const std::string street = name_of(sid, 2);
        const char* type = fr ? kFrenchTypes[rng.below(8)] : kEnglishTypes[rng.below(10)];
        const char* dir = kDirections[rng.below(10)];
        if (fr && dir[0] == 'W') dir = "O";
        const bool accent = fr && rng.below(20) == 0;
        if (accent) accent_record(w, street);
        if (rng.below(100) == 0) {
            Rec<139> x;
            x.put(0, 1, "S");
            x.put(1, 2, m.prov->code);
            x.put(3, 30, m.name);
            x.put(33, 30, "OLD " + street);
            x.put(63, 6, type);
            x.put(71, 30, street);
            x.put(101, 6, type);
            x.put(109, 30, m.name);
            x.write(w.street_xref);
            ++w.xrefs_s;
        }
        if (rng.below(20) == 0) {  // street served by a rural route
            Rec<160> r;
            postal_code(m, pc, true);
            common(r, '2', m, pc);
            r.put(34, 30, street);
            r.put(64, 6, type);
            r.put(70, 2, dir);
            r.b[72] = '3';
            r.num(73, 6, 999999);
            r.num(90, 6, 1);
            r.put(102, 2, "RR");
            r.num(104, 4, 1 + rng.below(4));
            if (accent) r.b[85] = 'Y';
            emit(r);
            continue;
        }
        const uint32_t blocks = 1 + rng.below(12);
        for (uint32_t b = 0; b < blocks && made < budget; ++b) {
            for (char side : {'1', '2'}) {
                if (made >= budget) break;
                Rec<160> r;
                postal_code(m, pc, false);
                common(r, '1', m, pc);
                r.put(34, 30, street);
                r.put(64, 6, type);
                r.put(70, 2, dir);
                r.b[72] = side;
                const uint64_t lo = b * 100 + (side == '1' ? 1 : 2);
                r.num(90, 6, lo);
                r.num(73, 6, b * 100 + (side == '1' ? 99 : 98));
                if (accent) r.b[86] = 'Y';
                if (rng.below(50) == 0) {  // one building with suites
                    r.num(73, 6, lo);
                    r.num(97, 6, 1);
                    r.num(80, 6, 10 + rng.below(300));
                    r.b[157] = rng.below(3) == 0 ? 'X' : 'A';
                }
                emit(r);
            }
        }
    }
    w.records += made;
}

int usage() {
    std::fputs("usage: ruvo-gendata [--records N] [--seed S] [--tables FILE] OUTPUT_DIR\n", stderr);
    return 2;
}

FILE* open_out(const std::string& dir, const char* name) {
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::fprintf(stderr, "ruvo-gendata: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return f;
}

// Reads the whole of a small file.
bool read_file(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "ruvo-gendata: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = !std::ferror(f);
    if (!ok) std::fprintf(stderr, "ruvo-gendata: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    std::fclose(f);
    return ok;
}

// Creates dir and any missing parents.
bool make_dirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        const std::string part = dir.substr(0, i);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool parse_u64(const char* s, uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (errno || end == s || *end || s[0] == '-') return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t records = 1000000, seed = 1;
    std::string tables = "data/postal/vqtabl.seq", out;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if ((a == "--records" || a == "--seed" || a == "--tables") && i + 1 < argc) {
            const char* v = argv[++i];
            if (a == "--tables") tables = v;
            else if (!parse_u64(v, a == "--records" ? records : seed)) return usage();
        } else if (a.size() > 0 && a[0] == '-') {
            return usage();
        } else if (out.empty()) {
            out = argv[i];
        } else {
            return usage();
        }
    }
    if (out.empty() || records == 0) return usage();
    // The tables first: a run that cannot read them touches no output.
    std::string table_bytes;
    if (!read_file(tables, table_bytes)) return 1;
    if (!make_dirs(out)) {
        std::fprintf(stderr, "ruvo-gendata: cannot create %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    Writer w{};
    FILE* table = open_out(out, "vqtabl.seq");
    FILE* mailp = open_out(out, "mail.p");
    w.postal = open_out(out, "postal.dat");
    w.street_xref = open_out(out, "street_xref.dat");
    w.muni_xref = open_out(out, "muni_xref.dat");
    w.accent = open_out(out, "accent.dat");
    bool ok = table && mailp && w.postal && w.street_xref && w.muni_xref && w.accent;
    if (ok) ok = std::fwrite(table_bytes.data(), 1, table_bytes.size(), table) == table_bytes.size();
    if (ok) {
        std::fwrite(kMailPHeader.data(), 1, kMailPHeader.size(), mailp);
        std::fwrite(store::kPostalParameterFile.data(), 1, store::kPostalParameterFile.size(), mailp);
        Rng rng{seed};
        int total_weight = 0;
        for (int wt : kWeights) total_weight += wt;
        // About 2,000 records a municipality, at least one municipality.
        const uint64_t munis = records / 2000 + 1;
        uint64_t left = records;
        for (uint64_t i = 0; i < munis && left > 0; ++i) {
            int pick = static_cast<int>(rng.below(static_cast<uint32_t>(total_weight))), p = 0;
            while (pick >= kWeights[p]) pick -= kWeights[p++];
            Muni m;
            m.prov = &kProvinces[p];
            m.name = name_of(i, 3);
            if (m.prov->french && rng.below(3) == 0) m.name = "SAINT-" + m.name;
            const char* letters = m.prov->letters;
            m.fsa[0] = letters[rng.below(static_cast<uint32_t>(std::strlen(letters)))];
            m.fsa[1] = static_cast<char>('1' + rng.below(9));
            m.fsa[2] = kLetters[rng.below(18)];
            // Keep X0A-X0C (the rural codes of an X municipality) for Nunavut.
            if (m.fsa[0] == 'X') m.fsa[2] = nunavut(m) ? "ABC"[rng.below(3)] : kLetters[3 + rng.below(15)];
            m.fsa[3] = '\0';
            const uint64_t budget = i + 1 == munis ? left : std::min<uint64_t>(left, 1000 + rng.below(2001));
            municipality(w, rng, m, budget);
            left -= budget;
            ++w.munis;
        }
    }
    for (FILE* f : {table, mailp, w.postal, w.street_xref, w.muni_xref, w.accent})
        if (f && (std::ferror(f) != 0) + (std::fclose(f) != 0) > 0) ok = false;
    if (!ok) {
        // A folder with some of its files cut short would build a wrong store.
        for (const char* name : {"vqtabl.seq", "mail.p", "postal.dat", "street_xref.dat", "muni_xref.dat",
                                 "accent.dat"})
            std::remove((out + "/" + name).c_str());
        std::fprintf(stderr, "ruvo-gendata: writing %s failed\n", out.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "ruvo-gendata: %llu postal records, %llu municipalities, %llu streets, "
                 "%llu street and %llu municipality cross-references, %llu accents\n",
                 static_cast<unsigned long long>(w.records), static_cast<unsigned long long>(w.munis),
                 static_cast<unsigned long long>(w.streets), static_cast<unsigned long long>(w.xrefs_s),
                 static_cast<unsigned long long>(w.xrefs_m), static_cast<unsigned long long>(w.accents));
    return 0;
}
