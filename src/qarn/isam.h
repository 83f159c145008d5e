// Keyed reads of the postal database and record unpacking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qarn/field.h"
#include "store/kit.h"

namespace qarn {

struct Engine;

// Record kinds read through IGET and unpacked by Load_Memory(2).
inline constexpr int KIND_MUNI_XREF = 0;    // 71-byte municipality cross-reference
inline constexpr int KIND_STREET_XREF = 1;  // 139-byte street cross-reference
inline constexpr int KIND_POSTAL = 3;       // 160-byte postal record
inline constexpr int KIND_ACCENT = 8;       // 120-byte accent record

// Common view of a postal record.
struct Post0 {
    char record_type;
    char address_type;
    Field<2> province_code;
    Field<30> major_community;
    Field<30> municipality;
    char unused_67[102];
    Field<6> postal_code;
    Field<5> reserved;
    char municipality_accent;
    char lvr_flag;
    char delivery_info_flag;
    char unique_flag;
    char unused_186;
    Field<89> key_area;
};
static_assert(sizeof(Post0) == 277);
static_assert(offsetof(Post0, postal_code) == 169 && offsetof(Post0, key_area) == 187);

// Civic view.
struct Post1 {
    Field<30> street_name;
    Field<6> street_type;
    Field<2> street_direction;
    char number_code;
    Field<6> end_number;
    char end_suffix;
    Field<6> end_suite;
    char name_accent;
    char unused_58[4];
    Field<6> begin_number;
    char begin_suffix;
    Field<6> begin_suite;
    Field<12> not_read;
    Field<30> municipality;
};
static_assert(sizeof(Post1) == 121);
static_assert(offsetof(Post1, begin_number) == 62 && offsetof(Post1, municipality) == 90);

// Street-served-by-a-route view.
struct Post2 {
    Field<30> street_name;
    Field<6> street_type;
    Field<2> street_direction;
    char number_code;
    Field<6> end_number;
    char end_suffix;
    Field<5> end_box;
    char name_accent;
    Field<6> begin_number;
    char begin_suffix;
    Field<5> begin_box;
    Field<30> municipality;
    Field<2> service_type;
    Field<4> route_number;
};
static_assert(sizeof(Post2) == 110);
static_assert(offsetof(Post2, begin_box) == 65 && offsetof(Post2, route_number) == 105);

// PO-box view.
struct Post3 {
    Field<30> installation_area;
    Field<5> installation_type;
    Field<15> installation_qualifier;
    Field<5> end_box;
    Field<30> municipality;
    char name_accent;
    Field<4> aux_code;
    Field<15> aux_text;
    Field<5> begin_box;
    char lvr_flag;
    char delivery_info_flag;
    char unique_flag;
};
static_assert(sizeof(Post3) == 121);
static_assert(offsetof(Post3, name_accent) == 90 && offsetof(Post3, lvr_flag) == 118);

// Rural-route view.
struct Post4 {
    Field<30> installation_area;
    Field<5> installation_type;
    Field<15> installation_qualifier;
    Field<2> service_type;
    Field<4> route_number;
    Field<30> municipality;
    char name_accent;
    Field<4> aux_code;
    Field<15> aux_text;
    char lvr_flag;
    char delivery_info_flag;
    char unique_flag;
};
static_assert(sizeof(Post4) == 117);
static_assert(offsetof(Post4, municipality) == 61 && offsetof(Post4, lvr_flag) == 114);

// General-delivery view.
struct Post5 {
    Field<30> installation_area;
    Field<5> installation_type;
    Field<15> installation_qualifier;
    Field<30> municipality;
    char name_accent;
    Field<4> aux_code;
    Field<15> aux_text;
    char lvr_flag;
    char delivery_info_flag;
    char unique_flag;
};
static_assert(sizeof(Post5) == 109);
static_assert(offsetof(Post5, name_accent) == 84 && offsetof(Post5, lvr_flag) == 106);

// Municipality cross-reference.
struct XrefM {
    char xref_letter;
    Field<2> province_code;
    Field<30> alternate_name;
    Field<30> official_name;
    char unused_66;  // record byte 63
    char name_kind;
    Field<3> fsa;
    Field<2> official_province;
    char unused_75;  // record byte 70
};
static_assert(sizeof(XrefM) == 76);
static_assert(offsetof(XrefM, name_kind) == 67 && offsetof(XrefM, official_province) == 72);

// Street cross-reference.
struct XrefS {
    char xref_letter;
    Field<2> province_code;
    Field<30> municipality;
    Field<30> old_street_name;
    Field<6> old_street_type;
    Field<2> old_street_direction;
    Field<30> new_street_name;
    Field<6> new_street_type;
    Field<2> new_street_direction;
    Field<30> new_municipality;
};
static_assert(sizeof(XrefS) == 148);
static_assert(offsetof(XrefS, new_street_name) == 76 && offsetof(XrefS, new_municipality) == 117);

// Accent record.
struct Acnt {
    Field<60> plain_name;
    Field<60> accented_name;
};
static_assert(sizeof(Acnt) == 122);

// The keyed reads IGET makes, as the kit sees them, for a benchmark to count
// and replay bare. Fixed capacity: reads past it are counted, not kept.
struct ReadLog {
    struct Read {
        const char* rec;  // record read (a view into the store), null on failure
        std::int16_t set;
        std::int8_t keyno;
        char op;  // 'F' first of a prefix, 'N' next of the set, 'R' next record in key order
        std::uint8_t len;
        char prefix[89];
    };
    static constexpr int kCapacity = 512;
    Read reads[kCapacity];
    int count = 0;  // reads made since the last clear, kept or not
};

// The open postal database and the records its reads fill. Shut-down must
// zero the record members one by one: `kit` is an object, not bytes.
struct KeyedReads {
    store::Kit kit;
    ReadLog* log = nullptr;  // null except while a benchmark records
    // Postal-record reads tried through IGET (and Clear_Memory calls): while it
    // stands still, the store's key sets and current postal record stand still.
    std::uint64_t postal_reads = 0;
    std::string_view last_postal;  // the postal record last read (a view into the store)
    // The last first read of a postal record through set 0: asked again while
    // the set and the postal reads stand still, it finds the same record
    // where it is.
    struct FirstRead {
        std::int16_t set = -1;
        std::int8_t keyno = -1;
        std::uint8_t len = 0;
        char target[89] = {};
        std::uint64_t moved = 0;  // the set's Kit::set_moved after it
        std::uint64_t reads = 0;  // postal_reads after it
        std::string_view rec;
    } first_read;
    // What a best-candidate reload taken from its last result still owes the
    // store: set 0 to stand where reading `key` on to postal code `pc` leaves
    // it (while the set has not moved since `stamp`), and the postal file's
    // current record to be last_postal (while `file`, in session `session`).
    // Paid by the first read that depends on it.
    // `probe`: a first read of set 0 through key 0 of `probe_key` served from
    // `firsts` also owes set 0 its place (while the set has not moved since
    // `probe_stamp`).
    struct Owed {
        bool set0 = false;
        bool file = false;
        bool probe = false;
        std::uint64_t probe_stamp = 0;
        Field<89> probe_key = {};
        std::uint64_t stamp = 0;
        std::uint64_t session = 0;
        Field<89> key = {};
        Field<6> pc = {};
    } owed;
    // What first reads of set 0 through key 0 found, by target (rec empty:
    // none), in the session they were made: facts of the read-only store.
    struct Firsts {
        static constexpr int kCapacity = 16;
        struct Entry {
            std::uint64_t session = 0;
            std::uint8_t len = 0;  // target's length: entries are matched by it first
            char target[89] = {};
            std::string_view rec;
        } entry[kCapacity];
        int next = 0;
    } firsts;
    // A postal record read through key 0 and how far it heads its run of
    // the index: no record before it in key 0's order shares the first
    // `first_of` bytes of its key. A fact of the read-only store, kept
    // while the session lasts. `last0` is set 0's last such read, `best`
    // the one the best candidate was saved from.
    // `by_pc`: instead, no record of a lower number holds both its full key
    // and its postal code (found by a walk of the postal code through key 1).
    // `before` (last0 only): the record set 0 read just before it; first_of
    // is then one more than the bytes their keys share, worked out only when
    // a best candidate is noted, since most reads are never noted.
    struct KeyHead {
        std::string_view rec;
        std::size_t first_of = 0;
        std::uint64_t session = 0;
        bool by_pc = false;
        const char* before = nullptr;
    } last0, best;
    // Set 1's walk through key 1 since it entered the current postal code's
    // records: key 1 lists them in record order, so `recs` (while `whole`)
    // are all the records of that postal code up to the last read.
    struct PcRun {
        static constexpr int kCapacity = 32;
        std::uint64_t session = 0;
        bool whole = false;
        int n = 0;
        std::string_view recs[kCapacity];
    } run1;
    Field<160> VQWHOLE_BUFFER = {};
    Post0 VQPOST0 = {};
    Post1 VQPOST1 = {};
    Post2 VQPOST2 = {};
    Post3 VQPOST3 = {};
    Post4 VQPOST4 = {};
    Post5 VQPOST5 = {};
    XrefM VQXREF_M = {};
    XrefS VQXREF_S = {};
    Acnt VQACNT = {};
};

// Reads the first (pos == -1) or next record of a kind through key set `set`
// on key number keyno and unpacks it. Modes 0 and 1 continue within the set's
// prefix; mode 4 continues in key order after the data file's current record.
// Returns -1 when nothing was read (globals unchanged), 0 after a first read,
// pos + 1 after a continuation. The key text ends at its first NUL and is cut
// to the kind's key width. Unknown kinds, key numbers that the kind is not
// read through, and reads while no file set is open give -1.
std::int64_t IGET(Engine& e, std::string_view key, int mode, int kind, int keyno,
                  std::int64_t pos, std::int16_t set);
// IGET without the unpacking: rec is the record read (a view into the store,
// valid while it stays open).
std::int64_t IGET_raw(Engine& e, std::string_view key, int mode, int kind, int keyno,
                      std::int64_t pos, std::int16_t set, std::string_view& rec);
// A reload of the best candidate whose reads (IGET of key through set 0, read
// on to postal code pc) were made before and found rec: the views and
// last_postal take rec now, the store's key set and current record follow
// when a read depends on them.
void owe_reload(Engine& e, std::string_view rec, std::string_view key, std::string_view pc);
// Notes the record set 0 last read through key 0 as the best candidate's
// when its key begins with key; else the one noted before stays.
void note_best(Engine& e, std::string_view key);
// The record a reload (IGET of key through set 0, read on to postal code pc)
// is known to find without reading: the noted best when its key begins with
// key, no record before it does and its postal code is pc (or pc is blank).
bool reload_known(Engine& e, std::string_view key, std::string_view pc, std::string_view& rec);
// Unpacks a saved record text (ends at its first NUL) by kind; -1 for an
// unknown kind, else 0.
int Load_Memory(Engine& e, int kind, std::string_view text);
// Unpacks the first len bytes of rec by kind (fields past the end come out
// short or empty); -1 for an unknown kind, else 0.
int Load_Memory2(Engine& e, int kind, const char* rec, std::size_t len);
// Load_Memory2 of a postal record, with no kind to dispatch on.
void load_postal(Engine& e, const char* rec, std::size_t len);
// Whether Load_Memory2 unpacks whole postal records with 32-byte stores: set
// at start-up where the CPU has them. Tests clear it to check the 16-byte path.
extern bool unpack_wide;
// Zeroes VQXREF_M, VQXREF_S, VQWHOLE_BUFFER and VQPOST0..VQPOST5 (not VQACNT).
void Clear_Memory(Engine& e);

}  // namespace qarn
