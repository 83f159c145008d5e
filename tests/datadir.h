// Small data directories for tests, built with ruvo-mkdata from table rows.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/build.h"
#include "store/postal_param.h"

namespace testdata {

namespace fs = std::filesystem;

inline const char* kMkdata = RUVO_BINARY_DIR "/ruvo-mkdata";

inline bool have_mkdata() { return ::access(kMkdata, X_OK) == 0; }

inline std::string pad(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

// A 78-byte table row: name, entry text (bytes 6-40), code, two short columns.
inline std::string row(const std::string& name, const std::string& text, char code = 'E',
                       const std::string& a = "", const std::string& b = "") {
    return pad(name, 6) + pad(text, 35) + code + pad(a, 6) + pad(b, 6) + std::string(24, ' ');
}
// A DIRECT row: its text sits at bytes 9-28.
inline std::string direct_row(const std::string& text, char code, const std::string& a) {
    return row("DIRECT", "   " + text, code, a, "");
}
// A STREET row placed at row number n (bytes 26-28).
inline std::string street_row(const std::string& text, int n, const std::string& a = "") {
    char num[4];
    std::snprintf(num, sizeof num, "%3d", n);
    return row("STREET", pad(text, 20) + num, 'E', a, "");
}
// An ERRMSG row: first 30 characters, error number, next 30 characters.
inline std::string errmsg_row(int n, const std::string& text) {
    std::string head = text.substr(0, std::min<std::size_t>(30, text.size()));
    std::string tail = text.size() > 30 ? text.substr(30, 30) : "";
    char num[8];
    std::snprintf(num, sizeof num, "%6d", n);
    return pad("ERRMSG", 6) + pad(head, 30) + std::string(6, ' ') + num + pad(tail, 30);
}

inline const char* const kParam = store::kPostalParameterFile.data();

// A fresh empty folder under the build tree.
inline fs::path scratch(const std::string& name) {
    fs::path p = fs::path(RUVO_BINARY_DIR) / "test-scratch" / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Builds a data directory at out from the table rows; the parameter files
// written are those named in params ("mail.p", "pmail.p"). True on success.
inline bool build(const fs::path& out, const std::vector<std::string>& table_rows,
                  const std::vector<std::string>& params = {"mail.p"}) {
    fs::path src = out.string() + ".src";
    fs::remove_all(src);
    fs::remove_all(out);
    fs::create_directories(src);
    for (const auto& p : params) std::ofstream(src / p) << kParam;
    for (const char* f : {"postal.dat", "street_xref.dat", "muni_xref.dat", "accent.dat"})
        std::ofstream(src / f).flush();
    {
        std::ofstream t(src / "vqtabl.seq");
        for (const auto& r : table_rows) t << r << '\n';
    }
    std::string cmd = std::string(kMkdata) + " --quiet '" + src.string() + "' '" + out.string() +
                      "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The same, built in-process without the builder's start-up check, for the
// tests of what start-up refuses (ruvo-mkdata will not write such a directory).
inline bool build_unchecked(const fs::path& out, const std::vector<std::string>& table_rows) {
    fs::path src = out.string() + ".src";
    fs::remove_all(src);
    fs::remove_all(out);
    fs::create_directories(src);
    std::ofstream(src / "mail.p") << kParam;
    for (const char* f : {"postal.dat", "street_xref.dat", "muni_xref.dat", "accent.dat"})
        std::ofstream(src / f).flush();
    {
        std::ofstream t(src / "vqtabl.seq");
        for (const auto& r : table_rows) t << r << '\n';
    }
    std::string msg;
    return store::build_data(src.string(), out.string(), store::BuildOptions{}, msg);
}

}  // namespace testdata
