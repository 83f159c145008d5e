#include "qarn/isam.h"

#include <cstring>
#include <limits>

#include "qarn/engine.h"
#include "store/kit.h"
#include "qarn/vqinit.h"
#include "qarn/vmbasic.h"
#include <cstdio>

namespace qarn {

namespace {

// A record being unpacked: bytes p[0 .. n-1], no terminator.
struct Rec {
    const char* p;
    std::size_t n;
};

// The field gets bytes start .. start+W-1 of the record (fewer when the
// record ends first) and a NUL after them.
template <std::size_t W>
inline void cut(Field<W>& f, Rec r, std::size_t start) {
    std::size_t k = start >= r.n ? 0 : std::min(W, r.n - start);
    if (k) std::memcpy(f.b, r.p + start, k);
    f.b[k] = '\0';
}

// One-byte flags carry no terminator.
inline void flag(char& c, Rec r, std::size_t pos) { c = pos < r.n ? r.p[pos] : '\0'; }

// A record known to hold every field: fixed-size copies the compiler inlines.
struct FullRec {
    const char* p;
};
template <std::size_t W>
inline void cut(Field<W>& f, FullRec r, std::size_t start) {
    std::memcpy(f.b, r.p + start, W);
    f.b[W] = '\0';
}
inline void flag(char& c, FullRec r, std::size_t pos) { c = r.p[pos]; }

template <class R>
void unpack_postal(KeyedReads& k, R r) {
    cut(k.VQWHOLE_BUFFER, r, 0);

    Post0& p0 = k.VQPOST0;
    flag(p0.record_type, r, 0);
    flag(p0.address_type, r, 1);
    cut(p0.province_code, r, 2);
    cut(p0.major_community, r, 4);
    cut(p0.municipality, r, 115);
    cut(p0.postal_code, r, 145);
    cut(p0.reserved, r, 151);
    flag(p0.municipality_accent, r, 156);
    flag(p0.lvr_flag, r, 157);
    flag(p0.delivery_info_flag, r, 158);
    flag(p0.unique_flag, r, 159);
    cut(p0.key_area, r, 0);

    Post1& p1 = k.VQPOST1;
    cut(p1.street_name, r, 34);
    cut(p1.street_type, r, 64);
    cut(p1.street_direction, r, 70);
    flag(p1.number_code, r, 72);
    cut(p1.end_number, r, 73);
    flag(p1.end_suffix, r, 79);
    cut(p1.end_suite, r, 80);
    flag(p1.name_accent, r, 86);
    cut(p1.begin_number, r, 90);
    flag(p1.begin_suffix, r, 96);
    cut(p1.begin_suite, r, 97);
    cut(p1.not_read, r, 103);
    cut(p1.municipality, r, 115);

    Post2& p2 = k.VQPOST2;
    cut(p2.street_name, r, 34);
    cut(p2.street_type, r, 64);
    cut(p2.street_direction, r, 70);
    flag(p2.number_code, r, 72);
    cut(p2.end_number, r, 73);
    flag(p2.end_suffix, r, 79);
    cut(p2.end_box, r, 80);
    flag(p2.name_accent, r, 85);
    cut(p2.begin_number, r, 90);
    flag(p2.begin_suffix, r, 96);
    cut(p2.begin_box, r, 97);
    cut(p2.municipality, r, 115);
    cut(p2.service_type, r, 102);
    cut(p2.route_number, r, 104);

    Post3& p3 = k.VQPOST3;
    cut(p3.installation_area, r, 34);
    cut(p3.installation_type, r, 64);
    cut(p3.installation_qualifier, r, 69);
    cut(p3.end_box, r, 84);
    cut(p3.municipality, r, 115);
    flag(p3.name_accent, r, 90);
    cut(p3.aux_code, r, 91);
    cut(p3.aux_text, r, 95);
    cut(p3.begin_box, r, 110);
    flag(p3.lvr_flag, r, 157);
    flag(p3.delivery_info_flag, r, 158);
    flag(p3.unique_flag, r, 159);

    Post4& p4 = k.VQPOST4;
    cut(p4.installation_area, r, 34);
    cut(p4.installation_type, r, 64);
    cut(p4.installation_qualifier, r, 69);
    cut(p4.service_type, r, 84);
    cut(p4.route_number, r, 86);
    cut(p4.municipality, r, 115);
    flag(p4.name_accent, r, 90);
    cut(p4.aux_code, r, 91);
    cut(p4.aux_text, r, 95);
    flag(p4.lvr_flag, r, 157);
    flag(p4.delivery_info_flag, r, 158);
    flag(p4.unique_flag, r, 159);

    Post5& p5 = k.VQPOST5;
    cut(p5.installation_area, r, 34);
    cut(p5.installation_type, r, 64);
    cut(p5.installation_qualifier, r, 69);
    cut(p5.municipality, r, 115);
    flag(p5.name_accent, r, 90);
    cut(p5.aux_code, r, 91);
    cut(p5.aux_text, r, 95);
    flag(p5.lvr_flag, r, 157);
    flag(p5.delivery_info_flag, r, 158);
    flag(p5.unique_flag, r, 159);
}

template <class R>
void unpack_muni_xref(XrefM& m, R r) {
    flag(m.xref_letter, r, 0);
    cut(m.province_code, r, 1);
    cut(m.alternate_name, r, 3);
    cut(m.official_name, r, 33);
    flag(m.unused_66, r, 63);
    flag(m.name_kind, r, 64);
    cut(m.fsa, r, 65);
    cut(m.official_province, r, 68);
    flag(m.unused_75, r, 70);
}

template <class R>
void unpack_street_xref(XrefS& s, R r) {
    flag(s.xref_letter, r, 0);
    cut(s.province_code, r, 1);
    cut(s.municipality, r, 3);
    cut(s.old_street_name, r, 33);
    cut(s.old_street_type, r, 63);
    cut(s.old_street_direction, r, 69);
    cut(s.new_street_name, r, 71);
    cut(s.new_street_type, r, 101);
    cut(s.new_street_direction, r, 107);
    cut(s.new_municipality, r, 109);
}

// The key numbers each record kind is read through.
bool kind_reads(int kind, int keyno) {
    switch (kind) {
        case KIND_MUNI_XREF: return keyno == 10 || keyno == 16;
        case KIND_STREET_XREF: return keyno == 3;
        case KIND_POSTAL: return keyno >= 0 && keyno <= 2;
        case KIND_ACCENT: return keyno == 12;
        default: return false;
    }
}

}  // namespace

int Load_Memory2(Engine& e, int kind, const char* rec, std::size_t len) {
    Rec r{rec, rec ? len : 0};
    KeyedReads& k = e.isam;
    switch (kind) {
        case KIND_POSTAL:
            if (r.n >= 160) unpack_postal(k, FullRec{rec});
            else unpack_postal(k, r);
            return 0;
        case KIND_MUNI_XREF:
            if (r.n >= 71) unpack_muni_xref(k.VQXREF_M, FullRec{rec});
            else unpack_muni_xref(k.VQXREF_M, r);
            return 0;
        case KIND_STREET_XREF:
            if (r.n >= 139) unpack_street_xref(k.VQXREF_S, FullRec{rec});
            else unpack_street_xref(k.VQXREF_S, r);
            return 0;
        case KIND_ACCENT:
            cut(k.VQACNT.plain_name, r, 0);
            cut(k.VQACNT.accented_name, r, 60);
            return 0;
        default: return -1;
    }
}

int Load_Memory(Engine& e, int kind, std::string_view text) {
    return Load_Memory2(e, kind, text.data(), text.substr(0, text.find('\0')).size());
}

void Clear_Memory(Engine& e) {
    KeyedReads& k = e.isam;
    std::memset(&k.VQXREF_M, 0, sizeof k.VQXREF_M);
    std::memset(&k.VQXREF_S, 0, sizeof k.VQXREF_S);
    std::memset(&k.VQWHOLE_BUFFER, 0, sizeof k.VQWHOLE_BUFFER);
    std::memset(&k.VQPOST0, 0, sizeof k.VQPOST0);
    std::memset(&k.VQPOST1, 0, sizeof k.VQPOST1);
    std::memset(&k.VQPOST2, 0, sizeof k.VQPOST2);
    std::memset(&k.VQPOST3, 0, sizeof k.VQPOST3);
    std::memset(&k.VQPOST4, 0, sizeof k.VQPOST4);
    std::memset(&k.VQPOST5, 0, sizeof k.VQPOST5);
}

std::int64_t IGET(Engine& e, std::string_view key, int mode, int kind, int keyno, std::int64_t pos,
                  std::int16_t set) {
    if (!kind_reads(kind, keyno)) return -1;
    store::Kit& kit = e.isam.kit;
    kit.CHGSET(set);
    std::string_view rec;
    if (pos != -1) {
        if (pos == std::numeric_limits<std::int64_t>::max()) return -1;
        int rc = mode == 4 ? kit.NXTREC(keyno, &rec) : kit.NXTSET(keyno, &rec);
        if (rc != 0) return -1;
        Load_Memory2(e, kind, rec.data(), rec.size());
        return pos + 1;
    }
    // The target is cut to the kind's key width; its length is the
    // significant length of the prefix search.
    std::size_t width = kind == KIND_POSTAL ? (keyno == 0 ? 89 : keyno == 1 ? 6 : 35) : 71;
    std::string_view target = key.substr(0, key.find('\0'));
    if (target.size() > width) target = target.substr(0, width);
    if (kit.FRSSET(keyno, target, static_cast<int>(target.size()), &rec) != 0) return -1;
    Load_Memory2(e, kind, rec.data(), rec.size());
    return 0;
}

}  // namespace qarn

// Loading the reference tables from the database, and lookups in them.


namespace qarn {

namespace {

constexpr int kTableKey = 14;

// Bytes start .. start+count-1 of a fixed-width record, cut at its end.
std::string_view bytes(std::string_view rec, std::size_t start, std::size_t count) {
    if (start >= rec.size()) return {};
    return rec.substr(start, count);
}

// The record's text upper-cased, trailing blanks kept.
Text<35> upper(std::string_view s) { return Text<35>(Edit(s, 32).view()); }

char code_of(std::string_view rec) { return rec.size() > 41 ? rec[41] : ' '; }

template <int N>
void put(RefTable<N>& t, int row, std::string_view text, char code, std::string_view a,
         std::string_view b, bool with_b) {
    t.text[row].set(text);
    t.code[row] = code;
    t.field_a[row].set(a);
    if (with_b) t.field_b[row].set(b);
}

enum class Kind { Upper, Direct, Prov, Street, Suite, Errmsg };

struct Spec {
    const char* name;
    Kind kind;
};

constexpr Spec kOrder[] = {
    {"MODE  ", Kind::Upper}, {"DIRECT", Kind::Direct}, {"ERRMSG", Kind::Errmsg},
    {"INSTAL", Kind::Upper}, {"PROV  ", Kind::Prov},   {"STREET", Kind::Street},
    {"SUITE ", Kind::Suite},
};

// Stores one record of a plain table at the working copy's count; false when full.
template <int N>
bool store_plain(RefTable<N>& work, RefTable<N>& data, std::string_view rec, Kind kind) {
    if (work.count >= N || data.count >= N) return false;
    Text<35> text;
    if (kind == Kind::Direct) text = upper(bytes(rec, 9, 20));
    else if (kind == Kind::Prov) text = bytes(rec, 6, 35);
    else text = upper(bytes(rec, 6, 35));
    bool with_b = kind != Kind::Prov;
    put(data, data.count, text, code_of(rec), bytes(rec, 42, 6), bytes(rec, 48, 6), with_b);
    put(work, work.count, text, code_of(rec), bytes(rec, 42, 6), bytes(rec, 48, 6), with_b);
    ++data.count;
    ++work.count;
    return true;
}

bool store_record(Tables& t, const Spec& spec, std::string_view rec) {
    std::string_view name(spec.name, 6);
    switch (spec.kind) {
    case Kind::Errmsg: {
        long n = Val(bytes(rec, 42, 6));
        if (n < 0 || n > 99) return false;
        Text<70> msg(bytes(rec, 6, 30));
        msg.append(bytes(rec, 48, 30));
        t.PARAM_MSG[n].lset(msg);
        return true;
    }
    case Kind::Street: {
        long r = Val(bytes(rec, 26, 3));
        if (t.VQSTREET.count >= t.VQSTREET.rows || r < 0 || r >= t.VQSTREET.rows) return false;
        std::string_view text = bytes(rec, 6, 20);
        put(t.VQSTR_DATA, int(r), text, code_of(rec), bytes(rec, 42, 6), bytes(rec, 48, 6), true);
        put(t.VQSTREET, int(r), text, code_of(rec), bytes(rec, 42, 6), bytes(rec, 48, 6), true);
        ++t.VQSTREET.count;
        return true;
    }
    case Kind::Suite: {
        auto& data = t.VQSUI_DATA;
        auto& work = t.VQSUITE;
        if (data.count >= data.rows || work.count >= work.rows) return false;
        int i = data.count;
        put(data, i, upper(bytes(rec, 6, 35)), code_of(rec), bytes(rec, 42, 6), bytes(rec, 48, 6), true);
        put(work, work.count, data.text[i], data.code[i], data.field_a[i], data.field_b[i], true);
        ++data.count;
        ++work.count;
        return true;
    }
    default:
        break;
    }
    if (name == "MODE  ") return store_plain(t.VQDELIVERY, t.VQDEL_DATA, rec, spec.kind);
    if (name == "DIRECT") return store_plain(t.VQDIRECT, t.VQDIR_DATA, rec, spec.kind);
    if (name == "INSTAL") return store_plain(t.VQINSTALL, t.VQINST_DATA, rec, spec.kind);
    return store_plain(t.VQPROVINCE, t.VQPROV_DATA, rec, spec.kind);
}

template <int N>
int search(const RefTable<N>& t, std::string_view key, int count) {
    std::size_t n = t.text[0].size();
    if (n == 0 || key.size() >= n) return -1;
    if (count > N) count = N;
    Text<35> padded(key);
    while (padded.size() < n) padded.push_back(' ');
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = std::strncmp(padded.c_str(), t.text[mid].c_str(), n);
        if (c == 0) return mid;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}

}  // namespace

int Nloadfile(Engine& e, StartMessage& message) {
    Tables& t = e.tables;
    for (const Spec& spec : kOrder) {
        std::string_view name(spec.name, 6);
        std::string_view rec;
        if (e.isam.kit.FRSSET(kTableKey, name, 6, &rec) != 0)
            continue;
        do {
            if (!store_record(t, spec, rec)) {
                Text<6> shown(name);
                while (!shown.empty() && shown[shown.size() - 1] == ' ') shown.truncate(shown.size() - 1);
                std::snprintf(message.b, sizeof message.b, "%s table is too big for memory", shown.c_str());
                return 0;
            }
        } while (e.isam.kit.NXTSET(kTableKey, &rec) == 0);
        if (spec.kind == Kind::Street) t.VQSTR_DATA.count = t.VQSTREET.count;
    }
    return 1;
}

int Tlokup(const Engine& e, std::string_view table, std::string_view key, int /*mode*/, int count) {
    const Tables& t = e.tables;
    if (table == "SUITE ") return search(t.VQSUI_DATA, key, count);
    if (table == "STREET") return search(t.VQSTR_DATA, key, count);
    if (table == "DIRECT") return search(t.VQDIR_DATA, key, count);
    if (table == "INSTAL") return search(t.VQINST_DATA, key, count);
    if (table == "MODE  ") return search(t.VQDEL_DATA, key, count);
    if (table == "PROV  ") return search(t.VQPROV_DATA, key, count);
    return -1;
}

}  // namespace qarn
