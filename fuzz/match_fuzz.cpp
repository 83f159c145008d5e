// Fuzz target of the exported address check: arbitrary bytes as flags, two
// address lines and a last line, checked against the sample postal database
// with kovo_ruvo_match, kovo_ruvo_match2 and kovo_ruvo_match3, with postal-code
// searches in between.
//
// Input: byte 0 the match flags, byte 1 the options below, the rest split at
// '\n' into line 1, line 2, the last line and the code of a search. Every
// caller block lies between guard bytes that the library must leave alone;
// the blocks themselves are prefilled so that a field left unterminated shows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "ruvo.h"

#ifndef RUVO_SAMPLE_DATA
#define RUVO_SAMPLE_DATA "sample-data"
#endif

const char* const fuzz_support::kTarget = "match_fuzz";

namespace {

using fuzz_support::Guarded;
using fuzz_support::kFill;
using fuzz_support::require;

// Options (byte 1).
constexpr unsigned kWhichMask = 0x03;  // 0 match, 1 match2, 2 match3, 3 all three
constexpr unsigned kNullAddr = 0x04;
constexpr unsigned kNullDetail = 0x08;
constexpr unsigned kNullLine1 = 0x10;
constexpr unsigned kNullLine2 = 0x20;
constexpr unsigned kNullLast = 0x40;
constexpr unsigned kSearch = 0x80;  // a search before and after the checks
// Flag bit 7, ignored by the checks, picks kovo_ruvo_addrsearch2.
constexpr int kSearch2 = 0x80;

// RUVO_FUZZ_VERBOSE set: each check's result on stderr, to read a replay.
bool verbose() {
    static const bool on = std::getenv("RUVO_FUZZ_VERBOSE") != nullptr;
    return on;
}

// One text field of a block: where it lies, and the longest text it may hold.
struct FieldSpec {
    std::size_t offset, size, longest;
};

constexpr FieldSpec kAddrFields[] = {
    {offsetof(kovo_ruvo_addr, address_line_1), 80, 50},
    {offsetof(kovo_ruvo_addr, address_line_2), 80, 50},
    {offsetof(kovo_ruvo_addr, municipality), 32, 30},
    {offsetof(kovo_ruvo_addr, province), 32, 25},
    {offsetof(kovo_ruvo_addr, postal_code), 16, 10},
};

constexpr FieldSpec kDetailFields[] = {
    {offsetof(kovo_ruvo_detail, civic_number), 8, 6},
    {offsetof(kovo_ruvo_detail, civic_suffix), 4, 3},
    {offsetof(kovo_ruvo_detail, street_name), 32, 30},
    {offsetof(kovo_ruvo_detail, street_type), 8, 6},
    {offsetof(kovo_ruvo_detail, street_direction), 4, 2},
    {offsetof(kovo_ruvo_detail, unit_designator), 8, 6},
    {offsetof(kovo_ruvo_detail, unit_number), 8, 6},
    {offsetof(kovo_ruvo_detail, delivery_designator), 8, 6},
    {offsetof(kovo_ruvo_detail, delivery_number), 8, 6},
    {offsetof(kovo_ruvo_detail, installation_area), 32, 30},
    {offsetof(kovo_ruvo_detail, installation_type), 8, 6},
    {offsetof(kovo_ruvo_detail, installation_qualifier), 16, 15},
};

constexpr FieldSpec kExtFields[] = {
    {offsetof(kovo_ruvo_detail_ext, civic_text), 16, 15},
    {offsetof(kovo_ruvo_detail_ext, street_line), 64, 63},
    {offsetof(kovo_ruvo_detail_ext, language), 3, 2},
    {offsetof(kovo_ruvo_detail_ext, status), 2, 1},
    {offsetof(kovo_ruvo_detail_ext, extra_information), 80, 50},
    {offsetof(kovo_ruvo_detail_ext, lvr), 2, 1},
    {offsetof(kovo_ruvo_detail_ext, rural), 2, 1},
};

template <std::size_t N>
void check_fields(const unsigned char* block, const FieldSpec (&fields)[N], std::string* texts) {
    for (std::size_t i = 0; i < N; ++i) {
        const char* f = reinterpret_cast<const char*>(block + fields[i].offset);
        const void* nul = std::memchr(f, '\0', fields[i].size);
        require(nul != nullptr, "field without NUL");
        std::size_t len = static_cast<const char*>(nul) - f;
        require(len <= fields[i].longest, "field longer than its documented maximum");
        if (texts) texts[i].assign(f, len);
    }
}

// What one check returned and wrote.
struct Outcome {
    int code = 0;
    std::string err;
    std::string addr[5], detail[12], ext[7];
    bool operator==(const Outcome&) const = default;
};

std::string geterr(int* code) {
    char buf[300];
    std::memset(buf, kFill, sizeof buf);
    int c = kovo_ruvo_geterr(buf, 256);
    for (std::size_t i = 256; i < sizeof buf; ++i)
        require(static_cast<unsigned char>(buf[i]) == kFill, "kovo_ruvo_geterr wrote past len");
    require(buf[255] == '\0', "kovo_ruvo_geterr left its last byte");
    if (code) *code = c;
    return std::string(buf);
}

// Which match function: 0 match, 1 match2, 2 match3.
Outcome run_check(int which, int flags, unsigned opts, const char* l1, const char* l2,
                  const char* last) {
    Guarded<kovo_ruvo_addr> addr;
    Guarded<kovo_ruvo_detail_ext> ext;  // match and match2 write its first part only
    kovo_ruvo_addr* a = (opts & kNullAddr) ? nullptr : addr.get();
    kovo_ruvo_detail_ext* x = (opts & kNullDetail) ? nullptr : ext.get();

    Outcome o;
    if (which == 0) {
        flags = 0;
        o.code = kovo_ruvo_match(l1, l2, last, a, x ? &x->detail : nullptr);
    } else if (which == 1) {
        o.code = kovo_ruvo_match2(flags, l1, l2, last, a, x ? &x->detail : nullptr);
    } else {
        o.code = kovo_ruvo_match3(flags, l1, l2, last, a, x);
    }
    addr.check();
    ext.check(which == 2 ? sizeof(kovo_ruvo_detail_ext) : sizeof(kovo_ruvo_detail));
    int code = 0;
    o.err = geterr(&code);

    if ((flags & KOVO_RUVO_MATCH_LANG_MASK) == 3) {
        require(o.code == KOVO_RUVO_MATCH_BAD_LANGUAGE, "language bits 3 not refused");
        require(addr.untouched() && ext.untouched(), "refused check wrote a block");
        // The refusal comes after the error is cleared.
        require(code == 0 && o.err == "No error", "refused check left another error");
        return o;
    }
    require(o.code >= 0 && o.code <= 12, "result out of range");
    require(code == o.code, "kept code differs from the result");
    require(o.err.size() <= 26 || o.code == 0, "message longer than 26 characters");
    if (a) check_fields(addr.raw(), kAddrFields, o.addr);
    else require(addr.untouched(), "NULL address block, yet the block was written");
    if (x) {
        check_fields(ext.raw(), kDetailFields, o.detail);
        if (which == 2) check_fields(ext.raw(), kExtFields, o.ext);
    } else {
        require(ext.untouched(), "NULL component block, yet the block was written");
    }
    return o;
}

// A search on code; the record must be written within its documented size.
int search(int flags, const char* code, int mode) {
    const bool two = (flags & kSearch2) != 0;
    Guarded<kovo_ruvo_search_rec> rec;
    int r = two ? kovo_ruvo_addrsearch2(flags & 0x7F, code, mode, rec.get())
                : kovo_ruvo_addrsearch(flags & 0x7F, code, mode, rec.get());
    rec.check(two ? KOVO_RUVO_SEARCH_REC2_SIZE : KOVO_RUVO_SEARCH_REC_SIZE);
    require(r == 0 || r == KOVO_RUVO_SEARCH_INVALID || r == KOVO_RUVO_SEARCH_END,
            "search result out of range");
    if (r == KOVO_RUVO_SEARCH_INVALID) require(rec.untouched(), "refused search wrote the record");
    static constexpr std::size_t reserved[][2] = {
        {offsetof(kovo_ruvo_search_rec, reserved_0), 160},
        {offsetof(kovo_ruvo_search_rec, reserved_240), 12},
        {offsetof(kovo_ruvo_search_rec, reserved_296), 16},
        {offsetof(kovo_ruvo_search_rec, reserved_384), 83},
        {offsetof(kovo_ruvo_search_rec, reserved_468), 284},
    };
    for (const auto& r2 : reserved)
        for (std::size_t i = 0; i < r2[1]; ++i)
            require(rec.raw()[r2[0] + i] == kFill, "search wrote a reserved byte");
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::init_once(RUVO_SAMPLE_DATA);
    int flags = size > 0 ? data[0] : 0;
    unsigned opts = size > 1 ? data[1] : kWhichMask;
    std::size_t skip = size > 1 ? 2 : size;
    std::string_view rest(reinterpret_cast<const char*>(data) + skip, size - skip);

    std::string part[4];
    for (int i = 0; i < 4; ++i) {
        std::size_t nl = i < 3 ? rest.find('\n') : std::string_view::npos;
        part[i] = std::string(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (nl == std::string_view::npos) break;
    }
    const char* l1 = (opts & kNullLine1) ? nullptr : part[0].c_str();
    const char* l2 = (opts & kNullLine2) ? nullptr : part[1].c_str();
    const char* last = (opts & kNullLast) ? nullptr : part[2].c_str();
    // Without a code of its own the search takes the end of the last line.
    std::string code = part[3].empty() && part[2].size() >= 7 ? part[2].substr(part[2].size() - 7)
                                                              : part[3];

    if (opts & kSearch) search(flags, code.c_str(), KOVO_RUVO_SEARCH_FIRST);

    const unsigned which = opts & kWhichMask;
    for (int w = 0; w < 3; ++w) {
        if (which != 3 && static_cast<unsigned>(w) != which) continue;
        Outcome first = run_check(w, flags, opts, l1, l2, last);
        if (verbose())
            std::fprintf(stderr, "match%d %d %s | %s | %s | %s %s\n", w + 1, first.code,
                         first.err.c_str(), first.addr[0].c_str(), first.addr[2].c_str(),
                         first.addr[4].c_str(), first.ext[3].c_str());
        if (opts & kSearch) search(flags, code.c_str(), KOVO_RUVO_SEARCH_NEXT);
        // A check depends on its input only: nothing of the one before leaks in.
        Outcome again = run_check(w, flags, opts, l1, l2, last);
        require(first == again, "the same check gave another result");
    }

    if (opts & kSearch) {
        // Run the rest of the code's records, boundedly.
        for (int i = 0; i < 4; ++i)
            if (search(flags, code.c_str(), i == 3 ? 7 : KOVO_RUVO_SEARCH_NEXT) != 0) break;
    }
    return 0;
}
