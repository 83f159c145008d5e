// Loading the reference tables from the database, and lookups in them.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "qarn/engine.h"
#include "qarn/vqinit.h"
#include "qarn/kit_call.h"

namespace qarn {

namespace {

// Fills the engine's reference tables from the record store and finds rows in them by text.
// Nloadfile walks kOrder, opens each table's set of records and hands every record to
// store_record, which cuts it at fixed columns and writes a working copy and a _DATA copy of the
// row, or a message text for ERRMSG. Tlokup then runs a binary search over the _DATA copies, so
// their rows must lie in ascending text order.
constexpr int kTableKey = 14;

// Bytes start .. start+count-1 of a fixed-width record, cut at its end.
std::string_view bytes(std::string_view rec, std::size_t start, std::size_t count) {
    // substr throws when start lies past the end, so a short record yields an empty field here
    // instead.
    if (start >= rec.size()) return {};
    return rec.substr(start, count);
}

// The record's text upper-cased, trailing blanks kept.
Text<35> upper(std::string_view s) {
    Text<35> t(s);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i])));
    return t;
}

// Leading decimal number of a short field, as atol reads it.
long number(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    // A field without digits stays 0, so a blank row or message number means entry 0.
    long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1000000000L; ++i) v = v * 10 + (s[i] - '0');
    return neg ? -v : v;
}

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

// Names are padded to six characters because the code reads exactly six bytes from each.
constexpr Spec kOrder[] = {
    {"MODE  ", Kind::Upper}, {"DIRECT", Kind::Direct}, {"ERRMSG", Kind::Errmsg},
    {"INSTAL", Kind::Upper}, {"PROV  ", Kind::Prov},   {"STREET", Kind::Street},
    {"SUITE ", Kind::Suite},
};

// Stores one record of a plain table at the working copy's count; false when full.
template <int N>
bool store_plain(RefTable<N>& work, RefTable<N>& data, std::string_view rec, Kind kind) {
    // Both copies are checked before either is written, so a refused record leaves them in step.
    if (work.count >= N || data.count >= N) return false;
    Text<35> text;
    // DIRECT text starts three bytes later than the others; PROV text alone keeps its case.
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
        long n = number(bytes(rec, 42, 6));
        // A number outside 0 to 99 also returns false, which Nloadfile reports as a table too big.
        if (n < 0 || n > 99) return false;
        // The message comes in two pieces, bytes 6 to 35 and 48 to 77, with its number between
        // them.
        Text<70> msg(bytes(rec, 6, 30));
        msg.append(bytes(rec, 48, 30));
        t.PARAM_MSG[n].lset(msg);
        return true;
    }
    case Kind::Street: {
        // The record names its own row in bytes 26 to 28, so records may arrive in any order. The
        // count only tallies records; scans bounded by it reach every row only if the numbers run
        // from 0 without gaps.
        long r = number(bytes(rec, 26, 3));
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
    // Row 0 sets the compare length n. A key must be shorter than n and is blank-padded to it:
    // with n at 20, a one-letter key gets 19 blanks.
    if (n == 0 || key.size() >= n) return -1;
    // The count comes from the caller, so it is capped to keep mid inside the array; a count of 0
    // skips the loop.
    if (count > N) count = N;
    Text<35> padded(key);
    while (padded.size() < n) padded.push_back(' ');
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = std::strncmp(padded.c_str(), t.text[mid].c_str(), n);
        // Among equal rows this may be any one, not necessarily the first.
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
        // A failed open, including kit_call's -1 without a kit, skips the table and is no load
        // error.
        if (kit_call(e.isam, [&](auto& kit) -> int { return kit.FRSSET(kTableKey, name, 6, &rec); }) != 0)
            continue;
        // The open has already delivered the first record, so it is stored before the next is
        // read.
        do {
            if (!store_record(t, spec, rec)) {
                Text<6> shown(name);
                while (!shown.empty() && shown[shown.size() - 1] == ' ') shown.truncate(shown.size() - 1);
                std::snprintf(message.b, sizeof message.b, "%s table is too big for memory", shown.c_str());
                return 0;
            }
        } while (kit_call(e.isam, [&](auto& kit) -> int { return kit.NXTSET(kTableKey, &rec); }) == 0);
        // store_record raises only the working count for STREET, so the other copy gets it here.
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
