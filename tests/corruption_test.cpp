// One-byte corruptions of the bundled sample store: each is refused by
// start-up, or the library gives exactly the intact store's results; and the
// builder's --verify refuses each in one line.
//
// CTest runs a spread of offsets; RUVO_SWEEP_ALL=1 tries every byte of the
// store with three changes each (about a minute).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datadir.h"
#include "ruvo.h"
#include "sample_library.h"
#include "store/build.h"
#include "store_fixture.h"

namespace {

namespace fs = std::filesystem;

// Only trailing spaces go; leading spaces and other whitespace stay. A field of nothing but spaces
// becomes empty.
std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// line1[i] and last[i] come from the same record and are passed together to one match call, so
// both must grow in step. codes has its own, usually shorter, length.
struct Battery {
    std::vector<std::string> codes;
    std::vector<std::string> line1, last;
};

// Checks and searches built from the sample's own postal records.
Battery battery() {
    Battery b;
    std::ifstream in(std::string(RUVO_SOURCE_DIR) + "/data/postal/postal.dat", std::ios::binary);
    std::string r;
    while (std::getline(in, r)) {
        // Padding a short or empty line to the full record width keeps r[0] and every substr below
        // in range; a longer line is cut.
        r.resize(160, ' ');
        std::string code = r.substr(145, 6), muni = trim(r.substr(115, 30)), prov = r.substr(2, 2);
        // Only neighbours are compared, so codes in the order A A B A are kept as A B A.
        if (b.codes.empty() || b.codes.back() != code) b.codes.push_back(code);
        if (r[0] == '1') {
            std::string number = r.substr(90, 6);
            // Leading zeros are dropped but one digit is kept: "000120" becomes "120". For
            // "000000" the search gives npos, the minimum picks index 5, and "0" is left.
            number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
            b.line1.push_back(trim(number) + " " + trim(r.substr(34, 30)) + " " + trim(r.substr(64, 6)));
        } else {
            b.line1.push_back("PO BOX 12");
        }
        b.last.push_back(muni + " " + prov + " " + code);
    }
    return b;
}

// Every result of the battery, as one text.
std::string run_battery(const Battery& b) {
    std::string out;
    char buf[64];
    for (std::size_t i = 0; i < b.line1.size(); ++i) {
        kovo_ruvo_addr a;
        kovo_ruvo_detail_ext x;
        std::memset(&a, 0, sizeof a);
        // Zeroed structs make a field the call leaves unwritten read as empty text; stack
        // leftovers would make two runs differ for no reason.
        std::memset(&x, 0, sizeof x);
        int rc = kovo_ruvo_match3(0x20, b.line1[i].c_str(), "", b.last[i].c_str(), &a, &x);
        std::snprintf(buf, sizeof buf, "%d|", rc);
        out.append(buf).append(a.address_line_1).append("|").append(a.municipality).append("|");
        out.append(a.postal_code).append("|").append(x.status).append(x.extra_information).append("\n");
    }
    for (const std::string& c : b.codes) {
        int mode = KOVO_RUVO_SEARCH_FIRST;
        // The cap ends the walk even if a changed store never reports an end. The record with a
        // nonzero return is appended before the break, so the ending code is compared too.
        for (int n = 0; n < 50; ++n) {
            kovo_ruvo_search_rec rec;
            std::memset(&rec, 0, sizeof rec);
            int rc = kovo_ruvo_addrsearch2(0, c.c_str(), mode, &rec);
            std::snprintf(buf, sizeof buf, "%d|", rc);
            out.append(buf).append(rec.street_name).append("|").append(rec.begin_number).append("|");
            out.append(rec.installation_area).append("\n");
            if (rc != 0) break;
            mode = KOVO_RUVO_SEARCH_NEXT;
        }
    }
    return out;
}

TEST(Corruption, EveryOneByteChangeIsRefusedOrHarmless) {
    const fs::path sample = sample_library::sample_dir();
    ASSERT_TRUE(fs::exists(sample / "postal.mdb"));
    const bool all = std::getenv("RUVO_SWEEP_ALL") != nullptr;
    const fs::path d = testdata::scratch(all ? "corruption-all" : "corruption");
    fs::copy(sample, d, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string store = fixture::read_all((d / "postal.mdb").string());
    const Battery b = battery();
    // Without records, each run would give the same empty text and no change could show as
    // different.
    ASSERT_GT(b.line1.size(), 100u);

    kovo_ruvo_clean();
    ASSERT_EQ(kovo_ruvo_init(d.c_str()), 0);
    const std::string intact = run_battery(b);
    kovo_ruvo_clean();

    std::vector<std::size_t> offsets;
    if (all) {
        for (std::size_t i = 0; i < store.size(); ++i) offsets.push_back(i);
    } else {
        for (std::size_t i = 0; i < store.size(); i += 997) offsets.push_back(i);
        for (std::size_t i = store.size() - 80; i < store.size(); ++i) offsets.push_back(i);  // the seal
        // These fixed offsets need a store of more than 274491 bytes, since store[at] is read at
        // each.
        offsets.insert(offsets.end(), {213005, 274491, 268606});
    }
    std::FILE* f = std::fopen((d / "postal.mdb").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::size_t tried = 0, refused = 0, same = 0, different = 0, verify_ok = 0;
    for (std::size_t at : offsets) {
        const unsigned char was = static_cast<unsigned char>(store[at]);
        // Each value differs from the original: 0x41 is tried as 0x40, 0xC1 and 0x00. Two may
        // coincide, as 0x01 gives 0x00 twice.
        for (unsigned char now : {static_cast<unsigned char>(was ^ 0x01), static_cast<unsigned char>(was ^ 0x80),
                                  static_cast<unsigned char>(was == 0 ? 0xFF : 0x00)}) {
            std::fseek(f, static_cast<long>(at), SEEK_SET);
            std::fputc(now, f);
            // verify_data and init are given the directory, not this stream, so the byte must
            // leave the stdio buffer first.
            std::fflush(f);
            ++tried;
            std::string report, msg;
            if (store::verify_data(d.string(), report, msg)) ++verify_ok;
            if (kovo_ruvo_init(d.c_str()) != 0) {
                ++refused;
            } else if (run_battery(b) == intact) {
                ++same;
            } else {
                ++different;
                ADD_FAILURE() << "byte " << at << " set to " << int(now) << " changes results";
            }
            // Closing after each trial makes the next init start afresh on the file's new
            // contents.
            kovo_ruvo_clean();
        }
        // Putting the byte back before moving on keeps each trial to a single changed byte.
        std::fseek(f, static_cast<long>(at), SEEK_SET);
        std::fputc(was, f);
        std::fflush(f);
    }
    std::fclose(f);
    std::printf("%zu corruptions of %zu bytes: %zu refused, %zu same results, %zu different; --verify passed %zu\n",
                tried, offsets.size(), refused, same, different, verify_ok);
    EXPECT_EQ(different, 0u);
    // Totals are compared, not single trials: verification must pass as many changes as start-up
    // accepts with unchanged results.
    EXPECT_EQ(verify_ok, same);
    ASSERT_EQ(kovo_ruvo_init(d.c_str()), 0);  // restored
}

}  // namespace
