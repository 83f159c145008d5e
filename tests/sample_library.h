// The bundled sample data, which the build always makes with ruvo-mkdata, and
// a fixture that starts the library on it around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "ruvo.h"

namespace sample_library {

// The sample-data directory of the build tree.
inline std::string sample_dir() {
    return (std::filesystem::path(RUVO_BINARY_DIR) / "sample-data").string();
}

// The library's last error text, read through a buffer of len bytes that is
// first filled with 'Z', so that a missing terminator shows; its code goes to
// *code when given.
inline std::string geterr(int* code = nullptr, int len = 256) {
    char buf[256];
    std::memset(buf, 'Z', sizeof buf);
    int c = kovo_ruvo_geterr(buf, len);
    if (code) *code = c;
    return std::string(buf, std::strlen(buf));
}

// Starts the library on the sample data before each test and shuts it down
// after. Missing sample data fails the test: the build always makes them, so
// their absence means a broken build, not a test to skip.
class SampleLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        kovo_ruvo_clean();
        ASSERT_TRUE(std::filesystem::exists(sample_dir() + "/mail.p")) << sample_dir();
        ASSERT_EQ(kovo_ruvo_init(sample_dir().c_str()), 0) << geterr();
    }
    void TearDown() override { kovo_ruvo_clean(); }
};

}  // namespace sample_library
