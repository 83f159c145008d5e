// Fuzz target of the postal-code search interleaved with address checks on
// the sample postal database: a search continues after the store's current
// record, which every check moves, so the two share state.
//
// Input: a program of operations, each one opcode byte and its operands:
//   op & 7 == 0  first search of a sample code (next byte picks it)
//   op & 7 == 1  first search of the raw code that follows (up to '\n')
//   op & 7 == 2  next search
//   op & 7 == 3  search with the mode in the next byte (any value)
//   op & 7 == 4  address check: flags byte, then line 1 and the last line, each up to '\n'
//   op & 7 == 5  address check of a sample code's first civic record ("1 " + its street)
//   op & 7 == 6  statement query (no file)
//   op & 7 == 7  the same check twice must agree
// Bit 3 picks kovo_ruvo_addrsearch2, bit 4 the accents flag of a search.
// The program runs twice from the same start; every result must repeat.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "ruvo.h"

#ifndef RUVO_SAMPLE_DATA
#define RUVO_SAMPLE_DATA "sample-data"
#endif

const char* const fuzz_support::kTarget = "search_fuzz";

namespace {

using fuzz_support::Guarded;
using fuzz_support::require;

constexpr const char* kCodes[] = {
    "H1P1A0", "H2V1A0", "H4L1A0", "H7X1A4", "J2W1A5", "J2W1B7", "J2W1C9", "J2X1A8", "J2X1C0", "J2X1E2",
    "J2X1G4", "J3A1A4", "J3A1B6", "J3A1C8", "J3A1G0", "J3B1A6", "J3B1B8", "J3B1E0", "J3B1G2", "J3B1H4",
    "J3B1J6", "J3B1K8", "J3B1M0", "K0H1A3", "K7K1A9", "K7K1C1", "K7K1E3", "K7K1G5", "K7K1H7", "K7L1B0",
    "K7L1C2", "K7L1E4", "K7L1G6", "K7L1H8", "K7L1K0", "K7L1L2", "K7L1M4", "K7L1N6", "K7L1P8", "K7L1S0",
    "K7L4W1", "K7M1B0", "K7M1C2", "K7M1E4", "K7M1G6", "K7M1H8", "K7M1K0", "K7M1L2", "K7M1M4", "K7P1A1",
    "K7P1B3", "K7P1C5", "K7P2V1", "V6X1B1", "V6X1C3", "V6X1E5", "V6Y1B1", "V6Y1C3"};
constexpr std::size_t kNCodes = sizeof kCodes / sizeof kCodes[0];

// One text field: NUL within its size; its text appended to the trace.
void field(std::string& trace, const char* f, std::size_t size) {
    const void* nul = std::memchr(f, '\0', size);
    require(nul != nullptr, "field without NUL");
    trace.append(f, static_cast<const char*>(nul) - f).push_back('|');
}

struct Reader {
    std::string_view in;
    unsigned byte() {
        if (in.empty()) return 0;
        unsigned b = static_cast<unsigned char>(in[0]);
        in.remove_prefix(1);
        return b;
    }
    std::string line(std::size_t max) {
        std::size_t nl = in.find('\n');
        std::string s(in.substr(0, std::min(nl, max)));
        in.remove_prefix(nl == std::string_view::npos ? in.size() : std::min(nl + 1, in.size()));
        return s;
    }
};

void search(std::string& trace, unsigned op, const std::string& code, int mode) {
    const bool two = (op & 0x08) != 0;
    const int flags = (op & 0x10) ? KOVO_RUVO_SEARCH_ACCENTS : 0;
    Guarded<kovo_ruvo_search_rec> rec;
    int r = two ? kovo_ruvo_addrsearch2(flags, code.c_str(), mode, rec.get())
                : kovo_ruvo_addrsearch(flags, code.c_str(), mode, rec.get());
    require(r == 0 || r == KOVO_RUVO_SEARCH_INVALID || r == KOVO_RUVO_SEARCH_END, "search result out of range");
    rec.check(two ? KOVO_RUVO_SEARCH_REC2_SIZE : KOVO_RUVO_SEARCH_REC_SIZE);
    if (r == KOVO_RUVO_SEARCH_INVALID) require(rec.untouched(), "refused search wrote the record");
    trace += 's';
    trace += std::to_string(r);
    trace += ':';
    if (r == 0) {
        const kovo_ruvo_search_rec& s = *rec.get();
        field(trace, s.municipality, sizeof s.municipality);
        field(trace, s.postal_code, sizeof s.postal_code);
        field(trace, s.street_name, sizeof s.street_name);
        field(trace, s.begin_number, sizeof s.begin_number);
        field(trace, s.end_number, sizeof s.end_number);
        field(trace, s.installation_area, sizeof s.installation_area);
        field(trace, s.route_number, sizeof s.route_number);
        trace.push_back(s.record_type);
    }
    trace.push_back('\n');
}

std::string check(int flags, const std::string& l1, const std::string& last) {
    Guarded<kovo_ruvo_addr> addr;
    Guarded<kovo_ruvo_detail_ext> ext;
    int r = kovo_ruvo_match3(flags, l1.c_str(), "", last.c_str(), addr.get(), ext.get());
    addr.check(sizeof(kovo_ruvo_addr));
    ext.check(sizeof(kovo_ruvo_detail_ext));
    std::string trace = "c";
    trace += std::to_string(r);
    trace += ':';
    if ((flags & KOVO_RUVO_MATCH_LANG_MASK) == 3) {
        require(r == KOVO_RUVO_MATCH_BAD_LANGUAGE && addr.untouched() && ext.untouched(), "bad language");
    } else {
        require(r >= 0 && r <= 12, "check result out of range");
        field(trace, addr.get()->address_line_1, sizeof addr.get()->address_line_1);
        field(trace, addr.get()->municipality, sizeof addr.get()->municipality);
        field(trace, addr.get()->postal_code, sizeof addr.get()->postal_code);
        field(trace, ext.get()->status, sizeof ext.get()->status);
    }
    return trace + "\n";
}

std::string run(std::string_view program) {
    // A fixed start: a finished search, a check and a valid statement, so
    // that nothing of an earlier input carries over.
    kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    std::string trace, discard;
    search(discard, 0, "K7L1E4", KOVO_RUVO_SEARCH_FIRST);
    check(0x20, "1 BROCK ST", "KINGSTON ON K7L 1E4");
    Reader rd{program};
    for (int steps = 0; !rd.in.empty() && steps < 64; ++steps) {
        unsigned op = rd.byte();
        switch (op & 7) {
            case 0: search(trace, op, kCodes[rd.byte() % kNCodes], KOVO_RUVO_SEARCH_FIRST); break;
            case 1: search(trace, op, rd.line(16), KOVO_RUVO_SEARCH_FIRST); break;
            case 2: search(trace, op, kCodes[0], KOVO_RUVO_SEARCH_NEXT); break;
            case 3: search(trace, op, kCodes[rd.byte() % kNCodes], static_cast<int>(rd.byte()) - 128); break;
            case 4: {
                int flags = static_cast<int>(rd.byte());
                std::string l1 = rd.line(200);
                trace += check(flags, l1, rd.line(200));
                break;
            }
            case 5: {
                const char* code = kCodes[rd.byte() % kNCodes];
                trace += check(0x20, "1 " + rd.line(40), std::string("KINGSTON ON ") + code);
                break;
            }
            case 6:
                trace += 'q';
                trace += std::to_string(kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1));
                trace += '\n';
                break;
            default: {
                std::string l1 = rd.line(80), last = rd.line(80);
                std::string a = check(0x20, l1, last);
                require(a == check(0x20, l1, last), "the same check gave another result");
                trace += a;
            }
        }
    }
    return trace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::init_once(RUVO_SAMPLE_DATA);
    std::string_view program(reinterpret_cast<const char*>(data), size);
    std::string first = run(program);
    require(first == run(program), "the same program gave other results");
    if (std::getenv("RUVO_FUZZ_VERBOSE")) std::fputs(first.c_str(), stderr);
    return 0;
}
