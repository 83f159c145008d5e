// Small data directories made on the fly for the store, builder and read tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/build.h"
#include "store/postal_param.h"

namespace fixture {

// A fresh directory under the system's temporary folder, removed afterwards.
struct TempDir {
    std::string path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ruvo-test-XXXXXX").string();
        path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(std::string_view name) const { return path + "/" + std::string(name); }
};

inline void write_file(const std::string& path, std::string_view text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A blank record of len bytes with the given texts placed at their offsets.
inline std::string record(std::size_t len, std::initializer_list<std::pair<std::size_t, std::string_view>> at) {
    std::string r(len, ' ');
    for (const auto& [off, text] : at) r.replace(off, text.size(), text);
    r.resize(len);
    return r;
}

// A postal record: type pair, province, major community, street or
// installation area, municipality, postal code and large-volume flag.
inline std::string postal(std::string_view type, std::string_view prov, std::string_view major,
                          std::string_view street, std::string_view muni, std::string_view code,
                          std::string_view lvr = " ") {
    return record(160, {{0, type}, {2, prov}, {4, major}, {34, street}, {115, muni}, {145, code},
                        {157, lvr}});
}

inline constexpr std::string_view kPostalParam = store::kPostalParameterFile;

// Builds out from src in-process; the message on failure.
inline std::string build(const std::string& src, const std::string& out) {
    std::string msg;
    return store::build_data(src, out, store::BuildOptions{}, msg) ? std::string() : msg;
}

// The records, each on a line of its own.
inline std::string lines(const std::vector<std::string>& recs) {
    std::string s;
    for (const std::string& r : recs) s += r + "\n";
    return s;
}

// The contents of a data directory's source files; those not given are empty.
struct Sources {
    std::string postal{}, street_xref{}, muni_xref{}, accent{}, tables{};
};

// A data directory built in-process from its sources under the postal
// parameter file: error is empty when the build succeeded, param names the
// built parameter file.
struct BuiltDir {
    TempDir src, out;
    std::string error, param;
    explicit BuiltDir(const Sources& s) {
        write_file(src / "mail.p", kPostalParam);
        write_file(src / "postal.dat", s.postal);
        write_file(src / "street_xref.dat", s.street_xref);
        write_file(src / "muni_xref.dat", s.muni_xref);
        write_file(src / "accent.dat", s.accent);
        write_file(src / "vqtabl.seq", s.tables);
        error = build(src.path, out.path);
        param = out / "mail.p";
    }
};

}  // namespace fixture
