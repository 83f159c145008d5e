/*
 * Copies fixed-width records from a keyed store into view structs of NUL-terminated texts and
 * one-byte flags, and loads and searches small reference tables. IGET finds a record through
 * IGET_raw, then unpacks it; constexpr field tables drive the unpacking, field by field for a
 * short record and in planned wide stores for a full one. IGET_raw and its helpers share e.isam,
 * which remembers earlier reads so that a repeat needs no search. Such an answer leaves the
 * store's cursors behind, and pay_owed catches them up before a read that depends on them.
 * Nloadfile must fill the tables before Tlokup can find a row.
 */
#include "qarn/isam.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/record_layout.h"
#include "store/kit.h"
#include "qarn/vqinit.h"
#include "qarn/vmbasic.h"
#include <cstdio>

namespace qarn {

namespace {

// ---------------------------------------------------------------------------
// Field tables: where each view field sits and which record bytes fill it.
// One table per view drives both the full-record and the short-record path.

struct FieldSpec {
    std::uint16_t view;  // offset in the view
    std::uint16_t rec;   // first record byte
    std::uint16_t width;
    // A text takes width + 1 bytes in the view, the last for its NUL; a flag takes one byte in
    // both.
    bool text;  // NUL-terminated text (else a one-byte flag)
};

// A view field and the record field that fills it must be equally wide.
consteval FieldSpec text_field(std::size_t view, std::size_t width, layout::Span rec) {
    // Reached during constant evaluation, the throw is a compile error, so a mismatch stops the
    // build instead of shifting bytes at run time.
    if (width != rec.width) throw "view field and record field differ in width";
    return FieldSpec{static_cast<std::uint16_t>(view), rec.at, rec.width, true};
}
consteval FieldSpec flag_field(std::size_t view, layout::Span rec) {
    if (rec.width != 1) throw "a flag is one record byte";
    return FieldSpec{static_cast<std::uint16_t>(view), rec.at, 1, false};
}

// The width comes from the member's own type, so widening a view member without its record span
// does not compile.
#define TXT(V, m, span) text_field(offsetof(V, m), decltype(V::m)::width, span)
#define FLG(V, m, span) flag_field(offsetof(V, m), span)

// The view type travels with the table, so the unpack templates can derive the destination type
// from the table alone.
template <class V, std::size_t N>
struct ViewTable {
    using View = V;
    std::array<FieldSpec, N> f;
};
// Counts its arguments to size the array. A view member left out of the list is not written when a
// record is unpacked.
template <class V, class... F>
constexpr ViewTable<V, sizeof...(F)> table(F... f) {
    return {{f...}};
}

// Lets the raw record go through the same machinery as a single long text; unpack_postal checks
// that it has the size of the buffer it is laid over.
struct Whole {
    Field<160> b;
};

namespace post = layout::postal;
namespace civic = layout::civic;
namespace served = layout::served;
namespace station = layout::station;
namespace mxref = layout::muni_xref;
namespace sxref = layout::street_xref;
namespace acc = layout::accent;

// The record length has to equal the width of Whole::b, or text_field stops the build.
constexpr layout::Span kWholeRecord{0, static_cast<std::uint16_t>(post::length)};

constexpr auto kWhole = table<Whole>(TXT(Whole, b, kWholeRecord));
// Post0 to Post5 are different readings of one postal record. unpack_postal fills them all without
// testing the type byte, so a view is written even when the record is of another type.
constexpr auto kPost0 = table<Post0>(
    FLG(Post0, record_type, post::record_type), FLG(Post0, address_type, post::address_type),
    TXT(Post0, province_code, post::province_code), TXT(Post0, major_community, post::major_community),
    TXT(Post0, municipality, post::municipality), TXT(Post0, postal_code, post::postal_code),
    TXT(Post0, reserved, post::reserved), FLG(Post0, municipality_accent, post::municipality_accent),
    FLG(Post0, lvr_flag, post::lvr_flag), FLG(Post0, delivery_info_flag, post::delivery_info_flag),
    FLG(Post0, unique_flag, post::unique_flag), TXT(Post0, key_area, post::key_area));
constexpr auto kPost1 = table<Post1>(
    TXT(Post1, street_name, civic::street_name), TXT(Post1, street_type, civic::street_type),
    TXT(Post1, street_direction, civic::street_direction), FLG(Post1, number_code, civic::number_code),
    TXT(Post1, end_number, civic::end_number), FLG(Post1, end_suffix, civic::end_suffix),
    TXT(Post1, end_suite, civic::end_suite), FLG(Post1, name_accent, civic::name_accent),
    TXT(Post1, begin_number, civic::begin_number), FLG(Post1, begin_suffix, civic::begin_suffix),
    TXT(Post1, begin_suite, civic::begin_suite), TXT(Post1, not_read, civic::not_read),
    TXT(Post1, municipality, post::municipality));
constexpr auto kPost2 = table<Post2>(
    TXT(Post2, street_name, served::street_name), TXT(Post2, street_type, served::street_type),
    TXT(Post2, street_direction, served::street_direction), FLG(Post2, number_code, served::number_code),
    TXT(Post2, end_number, served::end_number), FLG(Post2, end_suffix, served::end_suffix),
    TXT(Post2, end_box, served::end_box), FLG(Post2, name_accent, served::name_accent),
    TXT(Post2, begin_number, served::begin_number), FLG(Post2, begin_suffix, served::begin_suffix),
    TXT(Post2, begin_box, served::begin_box), TXT(Post2, municipality, post::municipality),
    TXT(Post2, service_type, served::service_type), TXT(Post2, route_number, served::route_number));
constexpr auto kPost3 = table<Post3>(
    TXT(Post3, installation_area, station::installation_area), TXT(Post3, installation_type, station::installation_type),
    TXT(Post3, installation_qualifier, station::installation_qualifier), TXT(Post3, end_box, station::end_box),
    TXT(Post3, municipality, post::municipality), FLG(Post3, name_accent, station::name_accent),
    TXT(Post3, aux_code, station::aux_code), TXT(Post3, aux_text, station::aux_text), TXT(Post3, begin_box, station::begin_box),
    FLG(Post3, lvr_flag, post::lvr_flag), FLG(Post3, delivery_info_flag, post::delivery_info_flag),
    FLG(Post3, unique_flag, post::unique_flag));
constexpr auto kPost4 = table<Post4>(
    TXT(Post4, installation_area, station::installation_area), TXT(Post4, installation_type, station::installation_type),
    TXT(Post4, installation_qualifier, station::installation_qualifier), TXT(Post4, service_type, station::service_type),
    TXT(Post4, route_number, station::route_number), TXT(Post4, municipality, post::municipality),
    FLG(Post4, name_accent, station::name_accent), TXT(Post4, aux_code, station::aux_code),
    TXT(Post4, aux_text, station::aux_text), FLG(Post4, lvr_flag, post::lvr_flag),
    FLG(Post4, delivery_info_flag, post::delivery_info_flag), FLG(Post4, unique_flag, post::unique_flag));
constexpr auto kPost5 = table<Post5>(
    TXT(Post5, installation_area, station::installation_area), TXT(Post5, installation_type, station::installation_type),
    TXT(Post5, installation_qualifier, station::installation_qualifier), TXT(Post5, municipality, post::municipality),
    FLG(Post5, name_accent, station::name_accent), TXT(Post5, aux_code, station::aux_code),
    TXT(Post5, aux_text, station::aux_text), FLG(Post5, lvr_flag, post::lvr_flag),
    FLG(Post5, delivery_info_flag, post::delivery_info_flag), FLG(Post5, unique_flag, post::unique_flag));
// View and record offsets drift apart by one byte for each text, since the view adds a NUL: three
// texts stand before unused_66 here, which is filled from unused_63.
constexpr auto kXrefM = table<XrefM>(
    FLG(XrefM, xref_letter, mxref::xref_letter), TXT(XrefM, province_code, mxref::province_code),
    TXT(XrefM, alternate_name, mxref::alternate_name), TXT(XrefM, official_name, mxref::official_name),
    FLG(XrefM, unused_66, mxref::unused_63), FLG(XrefM, name_kind, mxref::name_kind), TXT(XrefM, fsa, mxref::fsa),
    TXT(XrefM, official_province, mxref::official_province), FLG(XrefM, unused_75, mxref::unused_70));
constexpr auto kXrefS = table<XrefS>(
    FLG(XrefS, xref_letter, sxref::xref_letter), TXT(XrefS, province_code, sxref::province_code),
    TXT(XrefS, municipality, sxref::municipality), TXT(XrefS, old_street_name, sxref::old_street_name),
    TXT(XrefS, old_street_type, sxref::old_street_type), TXT(XrefS, old_street_direction, sxref::old_street_direction),
    TXT(XrefS, new_street_name, sxref::new_street_name), TXT(XrefS, new_street_type, sxref::new_street_type),
    TXT(XrefS, new_street_direction, sxref::new_street_direction),
    TXT(XrefS, new_municipality, sxref::new_municipality));
constexpr auto kAcnt = table<Acnt>(TXT(Acnt, plain_name, acc::plain_name), TXT(Acnt, accented_name, acc::accented_name));

#undef TXT
#undef FLG

// ---------------------------------------------------------------------------
// Short records (a saved text that ends early): each field gets the bytes the
// record still has and a NUL after a text; a flag past the end is NUL.

template <class T>
void unpack_short(const T& t, typename T::View& v, const char* rec, std::size_t n) {
    char* out = reinterpret_cast<char*>(&v);
    for (const FieldSpec& f : t.f) {
        // The test against n comes first because n - f.rec is unsigned and would wrap. With n =
        // 45, a text at 30 of width 30 gets 15 bytes, and one at 60 gets none.
        std::size_t k = f.rec >= n ? 0 : std::min<std::size_t>(f.width, n - f.rec);
        if (!f.text) {
            out[f.view] = k ? rec[f.rec] : '\0';
            continue;
        }
        // With no bytes to copy rec may be null, as load_postal passes it on with length 0, so
        // memcpy is skipped.
        if (k) std::memcpy(out + f.view, rec + f.rec, k);
        // The NUL goes right after the bytes copied. What the field held beyond it from an earlier
        // record stays, so read these fields as C strings, not over their full width.
        out[f.view + k] = '\0';
    }
}

// ---------------------------------------------------------------------------
// Full records: the table is folded at compile time into runs (a flag next
// to the field it precedes in both record and view joins it), and each run
// is written with as few wide stores as its neighbourhood allows. A store
// may run past its run into bytes that later runs overwrite; it never
// touches bytes no field covers, nor reads past the record.

struct Run {
    // The data bytes lie together in both record and view, so a single copy serves all the fields
    // joined in the run.
    std::uint16_t d = 0, s = 0, len = 0;  // view offset, record offset, data bytes
    bool nul = false;                     // a NUL follows the data
    // Bytes between the run's end and the limit belong to later runs, which write them afterwards;
    // from the limit on there is a gap that must keep its content, or the end of the view.
    std::uint16_t limit = 0;              // first byte past d+len+nul a store must not reach
};

template <class T>
struct Runs {
    // Sized for the worst case, in which no field joins another; the first n entries are in use.
    std::array<Run, std::tuple_size_v<decltype(T::f)>> r{};
    std::size_t n = 0;
};

// Works out the store plan of a table at compile time. The table comes in as a reference parameter
// so that the result can itself feed template arguments.
template <auto& T>
constexpr auto make_runs() {
    using V = typename std::remove_cvref_t<decltype(T)>::View;
    constexpr std::size_t size = sizeof(V);
    auto f = T.f;
    // View order is needed twice: joining looks only at the run just before, and an overrunning
    // store is repaired only by runs that come later.
    std::sort(f.begin(), f.end(), [](const FieldSpec& a, const FieldSpec& b) { return a.view < b.view; });
    // Marks the view bytes that some field writes, NULs included. Padding and members absent from
    // the table stay false and bound the overruns.
    std::array<bool, size> covered{};
    for (const FieldSpec& x : f)
        for (std::size_t i = 0; i < x.width + (x.text ? 1u : 0u); ++i) covered[x.view + i] = true;
    Runs<std::remove_cvref_t<decltype(T)>> out;
    for (const FieldSpec& x : f) {
        if (out.n) {
            Run& p = out.r[out.n - 1];
            // A run ending in a text cannot grow, because its NUL has no byte in the record. Flags
            // at 0 and 1 followed by a two-byte text at 2, in both record and view, become one run
            // of 4 data bytes and a NUL.
            if (!p.nul && p.d + p.len == x.view && p.s + p.len == x.rec) {
                p.len = static_cast<std::uint16_t>(p.len + x.width);
                // Joining a text closes the run; joining another flag leaves it open for the next
                // field.
                p.nul = x.text;
                continue;
            }
        }
        out.r[out.n++] = Run{x.view, x.rec, x.width, x.text, 0};
    }
    for (std::size_t i = 0; i < out.n; ++i) {
        Run& p = out.r[i];
        // Starts just past the run's own bytes and moves on over covered ones. If a run ends at 31
        // and fields fill up to 40, the limit is 40, and a 32-byte store at offset 0 is allowed.
        std::size_t e = p.d + p.len + (p.nul ? 1u : 0u);
        while (e < size && covered[e]) ++e;
        p.limit = static_cast<std::uint16_t>(e);
    }
    return out;
}

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Little-endian order is required because the scalar path masks the low bytes of a word, which
// must be the first bytes in memory. The vector types need the GNU attribute.
#define QARN_WIDE_UNPACK 1
typedef unsigned char V16 __attribute__((vector_size(16)));

// Lane masks of N lanes: row k keeps the first k lanes.
template <int N>
struct LaneMasks {
    // There are N + 1 rows because both ends occur: row 0 clears every lane and row N keeps them
    // all.
    unsigned char m[N + 1][N];
};
template <int N>
constexpr LaneMasks<N> make_masks() {
    LaneMasks<N> t{};
    for (int k = 0; k <= N; ++k)
        for (int i = 0; i < N; ++i) t.m[k][i] = i < k ? 0xff : 0;
    return t;
}
alignas(16) constexpr LaneMasks<16> kLanes = make_masks<16>();

// Going through memcpy permits any alignment, which matters as fields start at arbitrary offsets.
inline V16 load16(const char* p) {
    V16 v;
    std::memcpy(&v, p, 16);
    return v;
}
inline void store16(char* p, V16 v) { std::memcpy(p, &v, 16); }
// The first k bytes at p, zeros after (16-byte load).
template <unsigned K>
inline V16 keep16(const char* p) {
    static_assert(K <= 16);
    // Sixteen bytes are read whatever K is, so the caller must have checked that they lie within
    // the record.
    V16 v = load16(p);
    if constexpr (K < 16) {
        V16 m;
        std::memcpy(&m, kLanes.m[K], 16);
        v &= m;
    }
    return v;
}

// There is no type for 16, so the scalar branch of put must stay limited to eight bytes.
template <unsigned P>
struct Word;
template <> struct Word<1> { using T = std::uint8_t; };
template <> struct Word<2> { using T = std::uint16_t; };
template <> struct Word<4> { using T = std::uint32_t; };
template <> struct Word<8> { using T = std::uint64_t; };

// Rounds a byte count up to a store size: 3 gives 4, and 7 gives 8.
constexpr unsigned word_for(unsigned t) { return t <= 1 ? 1 : t <= 2 ? 2 : t <= 4 ? 4 : t <= 8 ? 8 : 16; }

// Writes one run, choosing the cheapest form at compile time. A wide form is taken only if its
// store ends by R.limit and its load by RecLen; otherwise the exact copy at the end applies.
template <Run R, std::size_t RecLen>
inline void put(char* v, const char* rec) {
    constexpr unsigned L = R.len, T = R.len + (R.nul ? 1 : 0), P = word_for(T);
    if constexpr (T <= 8 && R.d + P <= R.limit && R.s + P <= RecLen) {
        // One scalar store: the data, then zeros (the NUL and any overrun).
        using W = typename Word<P>::T;
        W w;
        std::memcpy(&w, rec + R.s, P);
        // For six data bytes and a NUL, T is 7 and P is 8: the mask is 2^48 - 1, leaving two zero
        // bytes, the NUL and one byte of overrun. When L equals P the mask is skipped, as a shift
        // by 64 would be undefined.
        if constexpr (L < P) w &= static_cast<W>((std::uint64_t{1} << (8 * L)) - 1);
        std::memcpy(v + R.d, &w, P);
    } else if constexpr (T <= 16 && R.d + 16 <= R.limit && R.s + 16 <= RecLen) {
        // Ten data bytes and a NUL need 11 bytes; lanes 10 to 15 are stored as zeros, and the last
        // five are overrun for later runs to fill.
        store16(v + R.d, keep16<L>(rec + R.s));
    } else if constexpr (T > 16) {
        constexpr unsigned full = L / 16;
        // These chunks are pure data and lie inside the run, so they need no test against the
        // limit or the record's end.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (store16(v + R.d + 16 * I, load16(rec + R.s + 16 * I)), ...);
        }(std::make_index_sequence<full>{});
        // For a text of 30, T is 31: one full chunk, then at = 16 and rest = 15, of which 14 are
        // data.
        constexpr unsigned rest = T - 16 * full;  // bytes still to write, at most 16
        constexpr unsigned at = 16 * full;
        if constexpr (rest == 0) {
        } else if constexpr (R.d + at + 16 <= R.limit && R.s + at + 16 <= RecLen) {
            store16(v + R.d + at, keep16<L - at>(rec + R.s + at));
        } else if constexpr (R.s + T <= RecLen) {
            // End-aligned: the last 16 bytes, whose top lane is the NUL.
            store16(v + R.d + T - 16, keep16<L - (T - 16)>(rec + R.s + T - 16));
        } else {
            // Loading T bytes would pass the record's end here, as happens when a text closes the
            // record: its NUL has no byte there. The data is copied exactly and the NUL written by
            // hand.
            std::memcpy(v + R.d + at, rec + R.s + at, L - at);
            if constexpr (R.nul) v[R.d + L] = '\0';
        }
    } else {
        // Too close to a gap or to the record's end for a wide store, so exactly the run's bytes
        // are written.
        std::memcpy(v + R.d, rec + R.s, L);
        if constexpr (R.nul) v[R.d + L] = '\0';
    }
}

// The record must hold at least RecLen bytes. The comma fold runs left to right, hence in view
// order, and that order is what lets later runs overwrite the overrun of earlier ones.
template <auto& T, std::size_t RecLen>
inline void unpack_full(typename std::remove_cvref_t<decltype(T)>::View& view, const char* rec) {
    static constexpr auto runs = make_runs<T>();
    char* v = reinterpret_cast<char*>(&view);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (put<runs.r[I], RecLen>(v, rec), ...);
    }(std::make_index_sequence<runs.n>{});
}

#if defined(__x86_64__)
// With AVX2 a 30-character field and its NUL take one 32-byte store instead
// of two 16-byte ones: the postal record's views are mostly such fields.
#define QARN_AVX2_UNPACK 1
typedef unsigned char V32 __attribute__((vector_size(32)));

alignas(32) constexpr LaneMasks<32> kLanes32 = make_masks<32>();

// The target attribute allows AVX2 in this function while the rest of the file is built for the
// plain platform. Code carrying it may run only after cpu_has_avx2 has said yes.
[[gnu::target("avx2"), gnu::always_inline]] inline V32 load32(const char* p) {
    V32 v;
    std::memcpy(&v, p, 32);
    return v;
}
[[gnu::target("avx2"), gnu::always_inline]] inline void store32(char* p, V32 v) { std::memcpy(p, &v, 32); }
template <unsigned K>
[[gnu::target("avx2"), gnu::always_inline]] inline V32 keep32(const char* p) {
    static_assert(K <= 32);
    V32 v = load32(p);
    if constexpr (K < 32) {
        V32 m;
        std::memcpy(&m, kLanes32.m[K], 32);
        v &= m;
    }
    return v;
}

// put with 32-byte stores where the run's neighbourhood allows them, else put.
template <Run R, std::size_t RecLen>
[[gnu::target("avx2"), gnu::always_inline]] inline void put32(char* v, const char* rec) {
    constexpr unsigned L = R.len, T = R.len + (R.nul ? 1 : 0);
    if constexpr (T <= 16) {
        put<R, RecLen>(v, rec);
    } else if constexpr (T <= 32) {
        // For a text of 30 the store covers 32 bytes, so besides its 31 it needs one more covered
        // byte before the limit and 32 readable bytes in the record. Without them put splits it
        // into 16-byte stores.
        if constexpr (R.d + 32 <= R.limit && R.s + 32 <= RecLen) store32(v + R.d, keep32<L>(rec + R.s));
        else put<R, RecLen>(v, rec);
    } else {
        // For 35 data bytes and a NUL, T is 36: one full chunk, then at = 32 and rest = 4.
        constexpr unsigned full = L / 32;
        for (unsigned i = 0; i < full; ++i) store32(v + R.d + 32 * i, load32(rec + R.s + 32 * i));
        constexpr unsigned rest = T - 32 * full;  // bytes still to write, at most 32
        constexpr unsigned at = 32 * full;
        if constexpr (rest == 0) {
        } else if constexpr (R.d + at + 32 <= R.limit && R.s + at + 32 <= RecLen) {
            store32(v + R.d + at, keep32<L - at>(rec + R.s + at));
        } else if constexpr (rest <= 16 && R.d + at + 16 <= R.limit && R.s + at + 16 <= RecLen) {
            // A short tail often fits a 16-byte store where a 32-byte one would pass the limit or
            // the record's end.
            store16(v + R.d + at, keep16<L - at>(rec + R.s + at));
        } else if constexpr (R.s + T <= RecLen) {
            // End-aligned: the last 32 bytes, whose top lane is the NUL.
            store32(v + R.d + T - 32, keep32<L - (T - 32)>(rec + R.s + T - 32));
        } else {
            // The whole-record text ends here: 160 bytes take five full chunks, rest is 1 for the
            // NUL, and there is nothing left in the record to load. The copy has length 0 and only
            // the NUL is written.
            std::memcpy(v + R.d + at, rec + R.s + at, L - at);
            if constexpr (R.nul) v[R.d + L] = '\0';
        }
    }
}

template <auto& T>
inline constexpr auto kRuns = make_runs<T>();

template <auto& T, std::size_t RecLen, std::size_t I = 0>
[[gnu::target("avx2"), gnu::always_inline]] inline void put_runs32(char* v, const char* rec) {
    // The recursion goes up through the run numbers, keeping the view order that the overruns rely
    // on, and ends at n because the entries after it are unused.
    if constexpr (I < kRuns<T>.n) {
        put32<kRuns<T>.r[I], RecLen>(v, rec);
        put_runs32<T, RecLen, I + 1>(v, rec);
    }
}

template <auto& T, std::size_t RecLen>
[[gnu::target("avx2"), gnu::always_inline]] inline void unpack_full32(
    typename std::remove_cvref_t<decltype(T)>::View& view, const char* rec) {
    put_runs32<T, RecLen>(reinterpret_cast<char*>(&view), rec);
}

bool cpu_has_avx2() {
    // The check runs while unpack_wide is being initialised, so the CPU data is set up explicitly
    // before it is asked for.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif
#else
// Elsewhere the field table is walked at run time. With n equal to RecLen each field gets its full
// width, so the views come out the same.
template <auto& T, std::size_t RecLen>
inline void unpack_full(typename std::remove_cvref_t<decltype(T)>::View& view, const char* rec) {
    unpack_short(T, view, rec, RecLen);
}
#endif

// Unpacks a record of a kind: the wide path when it holds every field.
template <auto& T, std::size_t RecLen>
inline void unpack(typename std::remove_cvref_t<decltype(T)>::View& view, const char* rec, std::size_t n) {
    // A longer record is accepted and its surplus ignored; one byte too few sends it down the
    // short path, since the wide loads assume RecLen readable bytes.
    if (n >= RecLen) unpack_full<T, RecLen>(view, rec);
    else unpack_short(T, view, rec, n);
}

#ifdef QARN_AVX2_UNPACK
// Call this only when unpack_wide is set and the record has its full length; neither is tested
// here.
[[gnu::target("avx2")]] void unpack_postal32(KeyedReads& k, const char* rec) {
    unpack_full32<kWhole, post::length>(reinterpret_cast<Whole&>(k.VQWHOLE_BUFFER), rec);
    unpack_full32<kPost0, post::length>(k.VQPOST0, rec);
    unpack_full32<kPost1, post::length>(k.VQPOST1, rec);
    unpack_full32<kPost2, post::length>(k.VQPOST2, rec);
    unpack_full32<kPost3, post::length>(k.VQPOST3, rec);
    unpack_full32<kPost4, post::length>(k.VQPOST4, rec);
    unpack_full32<kPost5, post::length>(k.VQPOST5, rec);
}
#endif

[[gnu::noinline]] void unpack_postal(KeyedReads& k, const char* rec, std::size_t n) {
    // The cast below is laid over the buffer, so a size mismatch would let a store run into the
    // neighbouring member.
    static_assert(sizeof(Whole) == sizeof k.VQWHOLE_BUFFER);
    unpack<kWhole, post::length>(reinterpret_cast<Whole&>(k.VQWHOLE_BUFFER), rec, n);
    unpack<kPost0, post::length>(k.VQPOST0, rec, n);
    unpack<kPost1, post::length>(k.VQPOST1, rec, n);
    unpack<kPost2, post::length>(k.VQPOST2, rec, n);
    unpack<kPost3, post::length>(k.VQPOST3, rec, n);
    unpack<kPost4, post::length>(k.VQPOST4, rec, n);
    unpack<kPost5, post::length>(k.VQPOST5, rec, n);
}

// The key numbers each record kind is read through.
bool kind_reads(int kind, int keyno) {
    // IGET_raw refuses other pairs before it touches the store or the remembered state, so a new
    // key has to be admitted here first.
    switch (kind) {
        case KIND_MUNI_XREF: return keyno == 10 || keyno == 16;
        case KIND_STREET_XREF: return keyno == 3;
        case KIND_POSTAL: return keyno >= 0 && keyno <= 2;
        case KIND_ACCENT: return keyno == 12;
        default: return false;
    }
}

}  // namespace

#ifdef QARN_AVX2_UNPACK
// Decided once at start-up. Both paths fill the views alike, so the flag affects speed and not
// results.
bool unpack_wide = cpu_has_avx2();
#else
bool unpack_wide = false;
#endif

void load_postal(Engine& e, const char* rec, std::size_t len) {
    // A null record counts as empty: every text in the views becomes "" and every flag NUL,
    // instead of the old record staying visible.
    std::size_t n = rec ? len : 0;
#ifdef QARN_AVX2_UNPACK
    // Whole records are the rule: their path saves no registers.
    if (n >= post::length && unpack_wide) [[likely]] return unpack_postal32(e.isam, rec);
#endif
    unpack_postal(e.isam, rec, n);
}

// Fills the views without touching the store or the notes on earlier reads. An unknown kind gives
// -1 and leaves the views alone.
int Load_Memory2(Engine& e, int kind, const char* rec, std::size_t len) {
    std::size_t n = rec ? len : 0;
    KeyedReads& k = e.isam;
    switch (kind) {
        case KIND_POSTAL: load_postal(e, rec, len); return 0;
        case KIND_MUNI_XREF: unpack<kXrefM, mxref::length>(k.VQXREF_M, rec, n); return 0;
        case KIND_STREET_XREF: unpack<kXrefS, sxref::length>(k.VQXREF_S, rec, n); return 0;
        case KIND_ACCENT: unpack<kAcnt, acc::length>(k.VQACNT, rec, n); return 0;
        default: return -1;
    }
}

int Load_Memory(Engine& e, int kind, std::string_view text) {
    // The text ends at its first NUL, or runs to its end when it has none. One shorter than the
    // record is unpacked as a short record, with its missing fields empty.
    return Load_Memory2(e, kind, text.data(), text.substr(0, text.find('\0')).size());
}

void Clear_Memory(Engine& e) {
    KeyedReads& k = e.isam;
    // IGET_raw reuses first_read only while its count equals postal_reads, so raising the count is
    // enough to retire it.
    ++k.postal_reads;  // the store may close: no record view is kept over this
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

namespace {

void log_read(ReadLog& log, char op, std::int16_t set, int keyno, std::string_view prefix, int rc,
              std::string_view rec) {
    // Reads beyond the capacity are not stored but still counted, so count can exceed the number
    // of entries and must be clamped before it is used as an index.
    if (log.count < ReadLog::kCapacity) {
        ReadLog::Read& r = log.reads[log.count];
        // Keeps the address of the record, not its bytes, and null for a read that failed.
        r.rec = rc == 0 ? rec.data() : nullptr;
        r.set = set;
        r.keyno = static_cast<std::int8_t>(keyno);
        r.op = op;
        r.len = static_cast<std::uint8_t>(std::min(prefix.size(), sizeof r.prefix));
        if (r.len) std::memcpy(r.prefix, prefix.data(), r.len);  // a next read has no prefix (null data)
    }
    ++log.count;
}

}  // namespace

namespace {

std::string_view key0_of(std::string_view rec) {
    const layout::Span k = layout::postal::key_area;
    // An empty result stands for a record too short to hold the key; callers use it to give up
    // tracking instead of reading past the end.
    return rec.size() >= std::size_t{k.at} + k.width ? rec.substr(k.at, k.width) : std::string_view{};
}

// Length of the common prefix of a and b, compared eight bytes at a time:
// it runs on every read of set 0.
std::size_t common_prefix(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            // In little-endian order the lowest set bit of the difference lies in the first
            // differing byte. If "ABCDEFGH" meets "ABCDEFXH", that bit is between 48 and 55, and
            // dividing by 8 gives 6.
            if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Keep KeyedReads::last0 after a postal read of set 0 that found rec: a
// first read heads the records that share its target; a next read of key 0
// heads those that share one byte more than it shares with the record
// before it, which was set 0's last (worked out by settled()).
void follow_set0(Engine& e, int keyno, std::string_view rec, std::size_t target_len) {
    KeyedReads::KeyHead& h = e.isam.last0;
    // A first read finds the first record starting with its target, so any longer prefix of that
    // record's key would find it too. The target's length therefore becomes first_of.
    if (keyno != 0 || key0_of(rec).empty()) h = {};
    else h = {rec, target_len, e.isam.kit.session()};
}
inline void follow_next0(Engine& e, int keyno, std::string_view rec) {
    KeyedReads::KeyHead& h = e.isam.last0;
    const std::uint64_t session = e.isam.kit.session();
    // The distance to the previous record can be measured only if that record is known, has a full
    // key and was read in the same session; otherwise the head is dropped.
    if (keyno != 0 || key0_of(rec).empty() || h.session != session || key0_of(h.rec).empty()) {
        h = {};
        return;
    }
    // Only the address of the previous record is noted, so that a long walk does not compare keys
    // at each step; settled does it when the head is wanted.
    h = {rec, 0, session, false, h.rec.data()};
}

// The head `h` with first_of worked out.
KeyedReads::KeyHead settled(const KeyedReads::KeyHead& h) {
    // Works on a copy, so last0 keeps its unsettled form and the walk can go on from it.
    KeyedReads::KeyHead s = h;
    if (s.before) {
        const layout::Span k = layout::postal::key_area;
        // If the previous key begins ABCD1 and this one ABCD2, they share 4 bytes and first_of is
        // 5: a search for ABCD stops earlier, one for ABCD2 stops here. Equal keys give the key
        // width + 1, which no prefix of the key can reach.
        s.first_of = common_prefix({s.before + k.at, k.width}, key0_of(s.rec)) + 1;
        s.before = nullptr;
    }
    return s;
}

// Keeps KeyedReads::run1 after a postal read of set 1 that found rec (empty
// when it found none): a first read of key 1 finds the first record of its
// postal code, a next read the next record of it or the first of another.
void follow_set1(Engine& e, int keyno, std::string_view rec, bool first) {
    KeyedReads::PcRun& r = e.isam.run1;
    const std::uint64_t session = e.isam.kit.session();
    if (keyno != 1 || rec.size() < layout::postal::length) {
        // Session 0 marks the run as unusable, and note_best tests for it.
        if (first || keyno != 1) r.session = 0;
        return;
    }
    // A run holds neighbouring records of one postal code; a first read, a new session or another
    // code starts it afresh.
    if (first || r.session != session || r.n == 0 ||
        std::memcmp(r.recs[r.n - 1].data() + layout::postal::postal_code.at, rec.data() + layout::postal::postal_code.at,
                    layout::postal::postal_code.width) != 0) {
        r.session = session;
        r.whole = true;
        r.n = 0;
    }
    if (r.n < KeyedReads::PcRun::kCapacity) r.recs[r.n++] = rec;
    else {
        // With the array full the run no longer lists all records of the code, so note_best must
        // not draw conclusions from it. The newest record still takes the last slot, since the
        // next read compares its postal code with that one.
        r.whole = false;
        r.recs[r.n - 1] = rec;
    }
}

}  // namespace

void note_best(Engine& e, std::string_view key) {
    KeyedReads& k = e.isam;
    // Otherwise the one noted before stays: reload_known checks it against the key.
    if (k.last0.session != 0 && k.last0.session == k.kit.session() && key0_of(k.last0.rec).starts_with(key)) {
        // This is where the postponed key comparison is paid for, once for a record worth keeping
        // instead of on each read.
        k.best = settled(k.last0);
        return;
    }
    const KeyedReads::PcRun& r = k.run1;
    // The second source needs a complete run whose newest record is also the last one read.
    // Otherwise an earlier record with the same key might have gone unseen, or the run might
    // describe another read.
    if (r.session == 0 || r.session != k.kit.session() || !r.whole || r.n == 0 ||
        r.recs[r.n - 1].data() != k.last_postal.data())
        return;
    const std::string_view full = key0_of(k.last_postal);
    // Prefixes are not enough here: the run shows nothing about keys outside this postal code, so
    // only a full key can be vouched for.
    if (full.size() != key.size() || full != key) return;
    for (int i = 0; i + 1 < r.n; ++i)
        if (key0_of(r.recs[i]) == full) return;
    // The true marks a record known to be the first with this full key within its postal code, not
    // the first with this key overall. reload_known therefore accepts it only when a postal code
    // is given.
    k.best = {k.last_postal, 0, k.kit.session(), true};
}

// Answers from memory whether a reload by key and postal code would end on the noted record. False
// means only that it is not known, and the caller then has to read.
bool reload_known(Engine& e, std::string_view key, std::string_view pc, std::string_view& rec) {
    const KeyedReads::KeyHead& b = e.isam.best;
    const std::string_view target = key.substr(0, std::min(key.find('\0'), std::size_t{89}));
    // A target shorter than first_of would stop on an earlier record: with first_of 5, ABCD is
    // refused and ABCD2 accepted. A note from another session is refused too, as its view may
    // point at memory no longer held.
    if (b.session == 0 || b.session != e.isam.kit.session() || target.empty() || target.size() < b.first_of ||
        !key0_of(b.rec).starts_with(target))
        return false;
    // Records of one full key follow in record order: the reads stop at the
    // first of them holding pc.
    if (b.by_pc && (target.size() != layout::postal::key_area.width || blanks::blank_free_empty(pc))) return false;
    if (!blanks::blank_free_empty(pc)) {
        const layout::Span f = layout::postal::postal_code;
        // If the noted record has another postal code, the real reads would step on past it, so
        // nothing is known about where they end.
        if (std::string_view(b.rec.data() + f.at, ::strnlen(b.rec.data() + f.at, f.width)) != pc) return false;
    }
    rec = b.rec;
    return true;
}

namespace {

// Pays what a reload owes before a read that depends on it: set 0's place
// before a step of set 0, the postal file's current record before a step
// in key order.
void pay_owed(Engine& e, int mode, int kind, int keyno, std::int16_t set) {
    KeyedReads& k = e.isam;
    KeyedReads::Owed& o = k.owed;
    if (o.set0 && mode != 4 && set == 0) {
        // Cleared before the replay, because its next reads go through IGET_raw and would
        // otherwise come back here and start the replay again.
        o.set0 = false;
        // An unchanged stamp shows that set 0 has not moved since the reload. If it has, a later
        // read has placed it, and the debt lapses without a replay.
        if (k.kit.set_moved(0) == o.stamp) {
            // The reads as the reload made them, on the record bytes.
            const std::string_view current = k.last_postal;
            std::string_view rec;
            // This search may itself be answered from firsts, leaving a probe owed. The next read
            // in the loop below pays it, or the probe branch further down does when no next read
            // follows.
            std::int64_t p = IGET_raw(e, o.key.view(), 0, KIND_POSTAL, 0, -1, 0, rec);
            if (p != -1 && !blanks::blank_free_empty(o.pc.view())) {
                auto text = [&rec](layout::Span f) {
                    return std::string_view(rec.data() + f.at, ::strnlen(rec.data() + f.at, f.width));
                };
                while (text(layout::postal::postal_code) != o.pc.view()) {
                    p = IGET_raw(e, o.key.view(), 1, KIND_POSTAL, 0, p, 0, rec);
                    // The walk ends when the records run out or the key no longer fits, leaving
                    // the set where a real reload would have left it.
                    if (p == -1) break;
                    if (!text(layout::postal::key_area).starts_with(o.key.view())) break;
                }
            }
            // The record current before stays current.
            k.last_postal = current;
            k.kit.RESEAT(0, current);
            // The file has just been put back on the current record, so nothing is owed for it,
            // unless the probe branch below moves it again.
            o.file = false;
        }
        k.kit.CHGSET(set);
    }
    if (o.probe && mode != 4 && set == 0) {
        o.probe = false;
        if (k.kit.set_moved(0) == o.probe_stamp) {
            // The first read as it was asked; the record current before stays
            // current, which a step in key order pays below.
            std::string_view rec;
            const std::string_view target = o.probe_key.view();
            // Goes to the store directly instead of through IGET_raw, which would find the target
            // in firsts again and only renew the debt.
            int rc = k.kit.FRSSET(0, target, static_cast<int>(target.size()), &rec);
            if (k.log) [[unlikely]]
                log_read(*k.log, 'F', 0, 0, target, rc, rec);
            if (rc == 0) {
                // The search moved the file's own place off last_postal, so a later step in key
                // order has to put it back first.
                o.file = true;
                o.session = k.kit.session();
            }
        }
        k.kit.CHGSET(set);
    }
    if (o.file && mode == 4 && kind == KIND_POSTAL) {
        // The debt is dropped even when the session has changed, since a place in a closed session
        // cannot be restored.
        o.file = false;
        if (k.kit.session() == o.session) k.kit.RESEAT(keyno, k.last_postal);
    }
}

}  // namespace

// Takes over the result of a reload without doing its reads: the record becomes current and is
// unpacked, while the store's own places are left behind and noted as owed.
void owe_reload(Engine& e, std::string_view rec, std::string_view key, std::string_view pc) {
    KeyedReads& k = e.isam;
    // Counts as a postal read, so that first_read, which describes an older position, is no longer
    // reused.
    ++k.postal_reads;
    k.last_postal = rec;
    load_postal(e, rec.data(), rec.size());
    KeyedReads::Owed& o = k.owed;
    o.set0 = true;
    o.file = true;
    // A reload begins with a first read of its own, so the place owed by an earlier remembered
    // search no longer matters.
    o.probe = false;
    o.stamp = k.kit.set_moved(0);
    o.session = k.kit.session();
    // Both search texts are kept because pay_owed may have to repeat the reload's reads.
    o.key.set(key);
    o.pc.set(pc);
}

// With pos -1 it makes a first read and returns 0; otherwise it reads on and returns pos + 1, so
// the result counts the steps since the first read. Mode 4 steps in key order, other modes step
// within the set. The result is -1 when nothing is found or the kind is not read through that key.
std::int64_t IGET_raw(Engine& e, std::string_view key, int mode, int kind, int keyno, std::int64_t pos,
                      std::int16_t set, std::string_view& rec) {
    if (!kind_reads(kind, keyno)) return -1;
    store::Kit& kit = e.isam.kit;
    if (pos != -1) {
        // Set `set` is current after every read, as CHGSET makes it.
        int rc;
        if ((kind == KIND_POSTAL || set == 0) && (e.isam.owed.set0 || e.isam.owed.file || e.isam.owed.probe))
            [[unlikely]] {
            kit.CHGSET(set);
            pay_owed(e, mode, kind, keyno, set);
        }
        // At the largest count pos + 1 would overflow, so the walk ends before another read is
        // made.
        if (mode == 4 || pos == std::numeric_limits<std::int64_t>::max()) {
            kit.CHGSET(set);
            if (pos == std::numeric_limits<std::int64_t>::max()) return -1;
            rc = kit.NXTREC(keyno, &rec);
        } else {
            rc = kit.NXTSET(set, keyno, &rec);
        }
        if (e.isam.log) [[unlikely]]
            log_read(*e.isam.log, mode == 4 ? 'R' : 'N', set, keyno, {}, rc, rec);
        if (kind == KIND_POSTAL) {
            ++e.isam.postal_reads;
            // A failed read leaves last_postal and its debt as they were. A successful one makes
            // its own record current in the file, so there is nothing left to restore.
            if (rc == 0) {
                e.isam.last_postal = rec;
                e.isam.owed.file = false;
            }
            // Steps in key order are left out, as the notes follow the walks within set 0 and set
            // 1.
            if (set == 0 && mode != 4 && rc == 0) follow_next0(e, keyno, rec);
            if (set == 1 && mode != 4 && rc == 0) follow_set1(e, keyno, rec, false);
        }
        if (rc != 0) return -1;
        return pos + 1;
    }
    kit.CHGSET(set);
    // The target is cut to the kind's key width; its length is the
    // significant length of the prefix search.
    std::size_t width = kind == KIND_POSTAL ? (keyno == 0 ? 89 : keyno == 1 ? 6 : 35) : 71;
    // A NUL ends the key, so padded buffers can be passed whole. For key 0 a 100-byte key is
    // searched by its first 89 bytes.
    std::string_view target = key.substr(0, key.find('\0'));
    if (target.size() > width) target = target.substr(0, width);
    KeyedReads::FirstRead& f = e.isam.first_read;
    if (set == 0 && kind == KIND_POSTAL && f.set == set && f.keyno == keyno && f.reads == e.isam.postal_reads &&
        target == std::string_view(f.target, f.len) && f.moved != 0 && kit.set_moved(set) == f.moved) {
        // The store is read-only: the same search from the same place ends
        // on the same record, and the set's cursor is already there.
        rec = f.rec;
        // Both counts rise together, so the entry stays valid and a third identical request is
        // answered here as well.
        f.reads = ++e.isam.postal_reads;
        e.isam.last_postal = rec;
        follow_set0(e, keyno, rec, target.size());
        return 0;
    }
    KeyedReads::Firsts::Entry* known = nullptr;
    const std::uint64_t session = kit.session();
    if (set == 0 && kind == KIND_POSTAL && keyno == 0 && !target.empty() && session != 0) {
        for (KeyedReads::Firsts::Entry& x : e.isam.firsts.entry)
            if (x.len == target.size() && x.session == session && x.target[0] == target[0] &&
                std::memcmp(x.target, target.data(), target.size()) == 0)
                known = &x;
        if (known) {
            // The same search ends on the same record; set 0's place waits
            // for a step of the set, the current record for a step in key order.
            KeyedReads::Owed& o = e.isam.owed;
            ++e.isam.postal_reads;
            // Set 0 is not standing on the result this time, so first_read must not claim that its
            // cursor is already there.
            f.set = -1;
            o.set0 = false;
            o.probe = true;
            o.probe_stamp = kit.set_moved(0);
            o.probe_key.set(target);
            // A remembered failure is answered too. The probe stays owed, while last_postal and
            // the debt for the file keep their state, as a failed search finds no new record.
            if (known->rec.empty()) return -1;
            rec = known->rec;
            e.isam.last_postal = rec;
            o.file = true;
            o.session = session;
            follow_set0(e, keyno, rec, target.size());
            return 0;
        }
    }
    int rc = kit.FRSSET(keyno, target, static_cast<int>(target.size()), &rec);
    if (e.isam.log) [[unlikely]]
        log_read(*e.isam.log, 'F', set, keyno, target, rc, rec);
    // A real first read of set 0 has just placed the set, so the place owed by a remembered search
    // is out of date.
    if (set == 0) e.isam.owed.probe = false;
    // Both "found" and "no such record" are stable answers within a session. Other return codes
    // are left out, so the search is tried again next time.
    if (set == 0 && kind == KIND_POSTAL && keyno == 0 && !target.empty() && session != 0 &&
        (rc == 0 || rc == store::ERR_NO_RECORD)) {
        KeyedReads::Firsts& t = e.isam.firsts;
        KeyedReads::Firsts::Entry& x = t.entry[t.next];
        // The entries form a ring, and once it is full the oldest answer is overwritten.
        t.next = (t.next + 1) % KeyedReads::Firsts::kCapacity;
        x.session = session;
        x.len = static_cast<std::uint8_t>(target.size());
        std::memcpy(x.target, target.data(), target.size());
        // An empty view records that the search found nothing.
        x.rec = rc == 0 ? rec : std::string_view{};
    }
    if (kind == KIND_POSTAL) {
        ++e.isam.postal_reads;
        if (rc == 0) {
            e.isam.last_postal = rec;
            e.isam.owed.file = false;
        }
        if (set == 0 && rc == 0) follow_set0(e, keyno, rec, target.size());
        // A failed search passes an empty record, which makes follow_set1 drop the run instead of
        // keeping one from an earlier postal code.
        if (set == 1) follow_set1(e, keyno, rc == 0 ? rec : std::string_view{}, true);
        // Kept for set 0 only: the street walks ask again for the street they found.
        f.set = set == 0 && rc == 0 && target.size() <= sizeof f.target ? set : std::int16_t{-1};
        if (f.set != -1) {
            f.keyno = static_cast<std::int8_t>(keyno);
            f.len = static_cast<std::uint8_t>(target.size());
            if (!target.empty()) std::memcpy(f.target, target.data(), target.size());
            // Taken after the search, so that the stamp and the count describe the position it
            // ended on; taken earlier, they would not match on the next request.
            f.moved = kit.set_moved(set);
            f.reads = e.isam.postal_reads;
            f.rec = rec;
        }
    }
    if (rc != 0) return -1;
    return 0;
}

std::int64_t IGET(Engine& e, std::string_view key, int mode, int kind, int keyno, std::int64_t pos,
                  std::int16_t set) {
    std::string_view rec;
    std::int64_t r = IGET_raw(e, key, mode, kind, keyno, pos, set, rec);
    // On failure the views keep the previous record, so a caller must test the result before using
    // them.
    if (r != -1) {
        if (kind == KIND_POSTAL) load_postal(e, rec.data(), rec.size());
        else Load_Memory2(e, kind, rec.data(), rec.size());
    }
    return r;
}

}  // namespace qarn

// Loading the reference tables from the database, and lookups in them.


namespace qarn {

namespace {

// The key number under which the table records are searched, with the six-character table name as
// prefix.
constexpr int kTableKey = 14;

// A field of a fixed-width record, cut at the record's end.
std::string_view bytes(std::string_view rec, layout::Span f) {
    // substr throws when it starts beyond the end, so a field that a short record does not reach
    // is returned as empty.
    if (f.at >= rec.size()) return {};
    return rec.substr(f.at, f.width);
}

namespace trow = layout::table_row;
namespace erow = layout::errmsg_row;

// The record's text upper-cased, trailing blanks kept.
Text<35> upper(std::string_view s) { return Text<35>(Edit(s, UPPER).view()); }

// A record too short to hold the code yields a blank.
char code_of(std::string_view rec) { return rec.size() > trow::entry_code.at ? rec[trow::entry_code.at] : ' '; }

template <int N>
void put(RefTable<N>& t, int row, std::string_view text, char code, std::string_view a,
         std::string_view b, bool with_b) {
    t.text[row].set(text);
    t.code[row] = code;
    t.field_a[row].set(a);
    // Without with_b the row keeps whatever field_b held before; store_plain uses this for the
    // provinces.
    if (with_b) t.field_b[row].set(b);
}

enum class Kind { Upper, Direct, Prov, Street, Suite, Errmsg };

// The name must be six characters with its padding blanks, because six bytes are read from it and
// compared as they are.
struct TableLoad {
    const char* name;
    Kind kind;
};

constexpr TableLoad kOrder[] = {
    {"MODE  ", Kind::Upper}, {"DIRECT", Kind::Direct}, {"ERRMSG", Kind::Errmsg},
    {"INSTAL", Kind::Upper}, {"PROV  ", Kind::Prov},   {"STREET", Kind::Street},
    {"SUITE ", Kind::Suite},
};

// Stores one record of a plain table at the working copy's count; false when full.
template <int N>
bool store_plain(RefTable<N>& work, RefTable<N>& data, std::string_view rec, Kind kind) {
    // Each record goes into two copies with counts of their own, and both must have room before
    // either is written.
    if (work.count >= N || data.count >= N) return false;
    Text<35> text;
    // The kinds differ in where the text lies and whether it is upper-cased; a province text is
    // stored as it stands.
    if (kind == Kind::Direct) text = upper(bytes(rec, trow::direct_text));
    else if (kind == Kind::Prov) text = bytes(rec, trow::entry_text);
    else text = upper(bytes(rec, trow::entry_text));
    bool with_b = kind != Kind::Prov;
    put(data, data.count, text, code_of(rec), bytes(rec, trow::field_a), bytes(rec, trow::field_b), with_b);
    put(work, work.count, text, code_of(rec), bytes(rec, trow::field_a), bytes(rec, trow::field_b), with_b);
    ++data.count;
    ++work.count;
    return true;
}

bool store_record(Tables& t, const TableLoad& load, std::string_view rec) {
    std::string_view name(load.name, 6);
    switch (load.kind) {
    case Kind::Errmsg: {
        // The error number itself is the row, so messages may arrive in any order. A number
        // outside 0 to 99 is refused like a full table and ends the load.
        long n = Val(bytes(rec, erow::error_number));
        if (n < 0 || n > 99) return false;
        Text<70> msg(bytes(rec, erow::message_head));
        msg.append(bytes(rec, erow::message_tail));
        t.PARAM_MSG[n].lset(msg);
        return true;
    }
    case Kind::Street: {
        // The record names its own row, while count says how many records came. A lookup over
        // count rows therefore needs them to fill 0 to count - 1 without gaps.
        long r = Val(bytes(rec, trow::street_row));
        if (t.VQSTREET.count >= t.VQSTREET.rows || r < 0 || r >= t.VQSTREET.rows) return false;
        std::string_view text = bytes(rec, trow::street_text);
        put(t.VQSTR_DATA, int(r), text, code_of(rec), bytes(rec, trow::field_a), bytes(rec, trow::field_b), true);
        put(t.VQSTREET, int(r), text, code_of(rec), bytes(rec, trow::field_a), bytes(rec, trow::field_b), true);
        ++t.VQSTREET.count;
        return true;
    }
    case Kind::Suite: {
        auto& data = t.VQSUI_DATA;
        auto& work = t.VQSUITE;
        if (data.count >= data.rows || work.count >= work.rows) return false;
        int i = data.count;
        put(data, i, upper(bytes(rec, trow::entry_text)), code_of(rec), bytes(rec, trow::field_a), bytes(rec, trow::field_b), true);
        // Copied from the data row just written, so that row has to be filled first.
        put(work, work.count, data.text[i], data.code[i], data.field_a[i], data.field_b[i], true);
        ++data.count;
        ++work.count;
        return true;
    }
    default:
        break;
    }
    if (name == "MODE  ") return store_plain(t.VQDELIVERY, t.VQDEL_DATA, rec, load.kind);
    if (name == "DIRECT") return store_plain(t.VQDIRECT, t.VQDIR_DATA, rec, load.kind);
    if (name == "INSTAL") return store_plain(t.VQINSTALL, t.VQINST_DATA, rec, load.kind);
    // Every other plain name ends up here, so a new entry in kOrder needs its own test above or
    // its records land among the provinces.
    return store_plain(t.VQPROVINCE, t.VQPROV_DATA, rec, load.kind);
}

template <int N>
int search(const RefTable<N>& t, std::string_view key, int count) {
    // The length of the first row serves as the width of all rows. It is 0 for a table with no
    // text loaded, and then nothing is found.
    std::size_t n = t.text[0].size();
    if (n == 0 || key.size() >= n) return -1;
    // The count comes from the caller, so it is held to the table's size.
    if (count > N) count = N;
    // Stored texts keep their trailing blanks, so the key is padded alike: with rows of 6, "AVE"
    // is compared as "AVE" and three blanks.
    Text<35> padded(key);
    while (padded.size() < n) padded.push_back(' ');
    int lo = 0, hi = count - 1;
    // Halving works only if the rows ascend in the order of strncmp. Nothing here sorts them, so
    // the records must already arrive, or be numbered, in that order.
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

// Returns 1 when the load went through and 0 with a message when a record could not be stored. The
// counts are not reset here, so a second call would add to the rows already loaded.
int Nloadfile(Engine& e, StartMessage& message) {
    Tables& t = e.tables;
    for (const TableLoad& load : kOrder) {
        std::string_view name(load.name, 6);
        std::string_view rec;
        // A table whose first read fails is left as it is and does not count as an error.
        if (e.isam.kit.FRSSET(kTableKey, name, 6, &rec) != 0)
            continue;
        do {
            if (!store_record(t, load, rec)) {
                Text<6> shown(name);
                while (!shown.empty() && shown[shown.size() - 1] == ' ') shown.truncate(shown.size() - 1);
                std::snprintf(message.b, sizeof message.b, "%s table is too big for memory", shown.c_str());
                // The load stops at the first record refused: rows stored so far remain, and the
                // tables later in kOrder are not read.
                return 0;
            }
        } while (e.isam.kit.NXTSET(kTableKey, &rec) == 0);
        // store_record raises only the working count for streets, so the lookup copy gets its
        // count here, after its last record.
        if (load.kind == Kind::Street) t.VQSTR_DATA.count = t.VQSTREET.count;
    }
    return 1;
}

// Searches the data copies, so changes to the working tables do not affect it. The table name must
// carry its padding blanks, and the key is compared as given, without upper-casing. Returns the
// row, or -1 for no match or an unknown table.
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
