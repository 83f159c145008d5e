// Fuzz target of the last-line splitter: arbitrary bytes as the line, output
// sizes (and null buffers) taken from the first bytes of the input.
//
// Input: byte 0 holds flags, bytes 1-3 the three output sizes, the rest the
// line. Every output buffer is allocated with exactly its size, so a write
// past it is caught by AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ruvo.h"

namespace {

constexpr unsigned char kFill = 0xA5;

void require(bool ok) {
    if (!ok) std::abort();
}

// Size from one input byte: mostly small, sometimes 0, sometimes negative.
int size_of(unsigned char b) {
    if (b == 0xFF) return -1;
    if (b == 0xFE) return -1000;
    return b % 40;
}

struct Out {
    std::vector<char> storage;
    char* buf = nullptr;
    int size = 0;
};

Out make_out(int size, bool null_buffer) {
    Out o;
    o.size = size;
    if (!null_buffer && size > 0) {
        o.storage.assign(static_cast<std::size_t>(size), static_cast<char>(kFill));
        o.storage.shrink_to_fit();
        o.buf = o.storage.data();
    }
    return o;
}

bool untouched(const Out& o) {
    for (char c : o.storage)
        if (static_cast<unsigned char>(c) != kFill) return false;
    return true;
}

// The output is NUL-terminated within its size, has no comma, and is a
// prefix of the same output written into a buffer that cannot cut it.
void check_output(const Out& o, const std::string& full) {
    if (o.size <= 0 || !o.buf) return;
    const void* nul = std::memchr(o.buf, '\0', static_cast<std::size_t>(o.size));
    require(nul != nullptr);
    std::string got(o.buf);
    require(got.find(',') == std::string::npos);
    require(full.compare(0, got.size(), got) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char flags = size > 0 ? data[0] : 0;
    int sizes[3] = {39, 39, 39};
    std::size_t skip = 0;
    if (size >= 4) {
        for (int i = 0; i < 3; ++i) sizes[i] = size_of(data[1 + i]);
        skip = 4;
    }
    std::string line(reinterpret_cast<const char*>(data) + skip, size - skip);
    const char* text = (flags & 0x80) ? nullptr : line.c_str();

    // Reference split into buffers as large as the line: nothing is cut.
    std::size_t big = line.size() + 1;
    std::vector<char> rm(big), rp(big), rc(big);
    int want = kovo_ruvo_parse(text, rm.data(), static_cast<int>(big), rp.data(), static_cast<int>(big),
                               rc.data(), static_cast<int>(big));
    require(want == 0 || want == 1);
    require(text || (want == 0 && rm[0] == '\0' && rp[0] == '\0' && rc[0] == '\0'));
    const std::string full[3] = {rm.data(), rp.data(), rc.data()};

    Out out[3];
    bool bad = false;
    for (int i = 0; i < 3; ++i) {
        bool null_buffer = (flags >> i) & 1;
        out[i] = make_out(sizes[i], null_buffer);
        bad = bad || sizes[i] < 0 || (null_buffer && sizes[i] > 0);
    }
    int got = kovo_ruvo_parse(text, out[0].buf, out[0].size, out[1].buf, out[1].size, out[2].buf,
                              out[2].size);
    if (bad) {
        require(got == -1);
        for (const Out& o : out) require(untouched(o));
        return 0;
    }
    require(got == want);
    for (int i = 0; i < 3; ++i) check_output(out[i], full[i]);
    return 0;
}
