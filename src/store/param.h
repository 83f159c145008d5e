// The parameter file that describes a file set: the store file, the data
// files (fixed record lengths, flat sources) and the indexes over them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// LMDB keys hold at most 511 bytes; every index key carries a 4-byte record
// number after the key bytes.
inline constexpr std::uint32_t MAX_KEY_LENGTH = 507;
inline constexpr std::uint32_t MAX_RECORD_LENGTH = 65535;
inline constexpr int MAX_KEY_NUMBER = 63;

struct Segment {
    std::uint32_t offset;
    std::uint32_t length;
};

struct FileDecl {
    std::string name;
    std::uint32_t length = 0;
    std::string source;
    int line = 0;
};

struct KeyDecl {
    int number = 0;
    int file = 0;  // index into ParamFile::files
    std::vector<Segment> segs;
    std::uint32_t length = 0;  // sum of the segment lengths
    int line = 0;
};

struct ParamFile {
    std::string store;
    std::vector<FileDecl> files;
    std::vector<KeyDecl> keys;

    // Canonical text of files, lengths and key segments: what a store built
    // from this parameter file must record. Source names are not part of it.
    std::string fingerprint() const;
};

// Letters, digits, '_', '.' and '-' only, not empty, no "..".
bool valid_name(std::string_view name);

// Parses a parameter file's text. On a fault returns false with the 1-based
// line number (0 for faults of the whole file) and a one-line message.
bool parse_param(std::string_view text, ParamFile& out, int& line, std::string& msg);

// Largest parameter file read.
inline constexpr std::uint64_t MAX_PARAM_BYTES = std::uint64_t{1} << 20;

// Reads the whole file at path, at most max_bytes long, into text. Only a
// regular file is read: a device, a FIFO or a folder is refused without
// blocking or reading from it. False with a short reason in why on failure.
bool read_file(const std::string& path, std::string& text, std::uint64_t max_bytes, std::string& why);

}  // namespace store
