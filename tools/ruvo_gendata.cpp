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

#include "qarn/record_layout.h"
#include "store/postal_param.h"

namespace {

using qarn::layout::Span;
namespace post = qarn::layout::postal;
namespace civic = qarn::layout::civic;
namespace served = qarn::layout::served;
namespace station = qarn::layout::station;
namespace mxref = qarn::layout::muni_xref;
namespace sxref = qarn::layout::street_xref;
namespace acc = qarn::layout::accent;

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
    void put(Span f, std::string_view t) {
        std::memcpy(b + f.at, t.data(), t.size() < f.width ? t.size() : f.width);
    }
    void num(Span f, uint64_t v) {
        for (size_t i = f.width; i-- > 0; v /= 10) b[f.at + i] = static_cast<char>('0' + v % 10);
    }
    void set(Span f, char c) { b[f.at] = c; }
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

void common(Rec<post::length>& r, char type, const Muni& m, const char* pc) {
    r.set(post::record_type, type);
    r.set(post::address_type, type <= '2' ? '1' : '2');
    r.put(post::province_code, m.prov->code);
    r.put(post::major_community, m.name);
    r.put(post::municipality, m.name);
    r.put(post::postal_code, std::string_view(pc, 6));
    r.set(post::lvr_flag, 'N');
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
    Rec<acc::length> a;
    a.put(acc::plain_name, name);
    a.put(acc::accented_name, accented(name));
    a.write(w.accent);
    ++w.accents;
}

// One municipality: civic streets in blocks, a few route-served streets,
// box ranges, rural routes and general delivery, until `budget` records.
void municipality(Writer& w, Rng& rng, Muni& m, uint64_t budget) {
    const bool fr = m.prov->french;
    // A municipality cross-reference from alternate to this name, of the given kind.
    auto muni_xref = [&](const std::string& alternate, const char* kind) {
        Rec<mxref::length> xm;
        xm.put(mxref::xref_letter, "M");
        xm.put(mxref::province_code, m.prov->code);
        xm.put(mxref::alternate_name, alternate);
        xm.put(mxref::official_name, m.name);
        xm.put(mxref::name_kind, kind);
        xm.put(mxref::official_province, m.prov->code);
        xm.write(w.muni_xref);
        ++w.xrefs_m;
    };
    muni_xref("ST-" + m.name, "1");
    if (rng.below(4) == 0) muni_xref("OLD " + m.name, "2");
    const bool muni_accent = fr && rng.below(8) == 0;
    if (muni_accent) accent_record(w, m.name);
    char pc[7];
    uint64_t made = 0;
    auto emit = [&](Rec<post::length>& r) {
        if (muni_accent) r.set(post::municipality_accent, 'B');
        r.write(w.postal);
        ++made;
    };
    // Station records first: boxes, general delivery, rural routes.
    const char* inst = fr ? kFrenchInstallations[rng.below(4)] : kInstallations[rng.below(4)];
    const uint32_t box_ranges = 1 + static_cast<uint32_t>(budget / 40);
    for (uint32_t i = 0; i < box_ranges && made < budget; ++i) {
        Rec<post::length> r;
        postal_code(m, pc, false);
        common(r, '3', m, pc);
        r.put(station::installation_area, m.name);
        r.put(station::installation_type, inst);
        r.put(station::installation_qualifier, fr ? "BUREAU-CHEF" : "MAIN");
        r.num(station::begin_box, i * 500 + 1);
        r.num(station::end_box, i * 500 + 500);
        emit(r);
    }
    for (uint32_t i = 0; i < 1 + budget / 60 && made < budget; ++i) {
        Rec<post::length> r;
        postal_code(m, pc, true);
        common(r, '4', m, pc);
        r.put(station::installation_area, m.name);
        r.put(station::installation_type, fr ? "BDP" : "PO");
        r.put(station::service_type, "RR");
        r.num(station::route_number, i + 1);
        emit(r);
    }
    if (made < budget) {
        Rec<post::length> r;
        postal_code(m, pc, false);
        common(r, '5', m, pc);
        r.put(station::installation_area, m.name);
        r.put(station::installation_type, inst);
        r.put(station::installation_qualifier, fr ? "BUREAU-CHEF" : "MAIN");
        r.set(post::lvr_flag, 'F');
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
            Rec<sxref::length> x;
            x.put(sxref::xref_letter, "S");
            x.put(sxref::province_code, m.prov->code);
            x.put(sxref::municipality, m.name);
            x.put(sxref::old_street_name, "OLD " + street);
            x.put(sxref::old_street_type, type);
            x.put(sxref::new_street_name, street);
            x.put(sxref::new_street_type, type);
            x.put(sxref::new_municipality, m.name);
            x.write(w.street_xref);
            ++w.xrefs_s;
        }
        if (rng.below(20) == 0) {  // street served by a rural route
            Rec<post::length> r;
            postal_code(m, pc, true);
            common(r, '2', m, pc);
            r.put(served::street_name, street);
            r.put(served::street_type, type);
            r.put(served::street_direction, dir);
            r.set(served::number_code, '3');
            r.num(served::end_number, 999999);
            r.num(served::begin_number, 1);
            r.put(served::service_type, "RR");
            r.num(served::route_number, 1 + rng.below(4));
            if (accent) r.set(served::name_accent, 'Y');
            emit(r);
            continue;
        }
        const uint32_t blocks = 1 + rng.below(12);
        for (uint32_t b = 0; b < blocks && made < budget; ++b) {
            for (char side : {'1', '2'}) {
                if (made >= budget) break;
                Rec<post::length> r;
                postal_code(m, pc, false);
                common(r, '1', m, pc);
                r.put(civic::street_name, street);
                r.put(civic::street_type, type);
                r.put(civic::street_direction, dir);
                r.set(civic::number_code, side);
                const uint64_t lo = b * 100 + (side == '1' ? 1 : 2);
                r.num(civic::begin_number, lo);
                r.num(civic::end_number, b * 100 + (side == '1' ? 99 : 98));
                if (accent) r.set(civic::name_accent, 'Y');
                if (rng.below(50) == 0) {  // one building with suites
                    r.num(civic::end_number, lo);
                    r.num(civic::begin_suite, 1);
                    r.num(civic::end_suite, 10 + rng.below(300));
                    r.set(post::lvr_flag, rng.below(3) == 0 ? 'X' : 'A');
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
