// The store file's layout, shared by the reader, the builder and the checker.
//
// One LMDB environment in one file (MDB_NOSUBDIR), with named databases:
//   "meta"     "format" -> FORMAT_MAGIC, "layout" -> ParamFile::fingerprint(),
//              "complete" -> "1" (written last).
//   "d:NAME"   "count" -> record count (8 bytes, little-endian),
//              "records" -> all records of data file NAME, back to back in
//              source order (record r at r * length).
//   "k:N"      one entry per record of index N: the key bytes (segments
//              joined) followed by the record number (4 bytes, big-endian),
//              empty value. Equal keys thus keep source order.
// The LMDB image is followed by a seal, its checksum (store/seal.h).
#pragma once

#include <lmdb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/param.h"

namespace store {

inline constexpr char FORMAT_MAGIC[] = "ruvo-store 1";
inline constexpr std::uint64_t MAX_RECORDS = 0xffffffffu;

inline std::string data_db_name(const std::string& file) { return "d:" + file; }
inline std::string index_db_name(int number) { return "k:" + std::to_string(number); }

inline void put_be32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}
inline std::uint32_t get_be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The folder part of a path, with its trailing '/' ("" for a bare name).
std::string dirname_of(const std::string& path);

// A store opened read-only and checked against its parameter file. The read
// transaction lives as long as the object, so record pointers stay valid.
struct OpenStore {
    struct Data {
        const unsigned char* base = nullptr;
        std::uint64_t count = 0;
        std::uint32_t length = 0;
    };
    ParamFile param;
    MDB_env* env = nullptr;
    MDB_txn* txn = nullptr;
    std::vector<Data> data;      // per data file
    std::vector<MDB_dbi> index;  // per key, in param.keys order
    std::uint64_t dev = 0, ino = 0;  // the store file's identity

    OpenStore() = default;
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;
    ~OpenStore() { close(); }

    // Reads the parameter file and opens its store; 0 or an error code of
    // kit.h, with the failing file number in file.
    int open(const std::string& param_path, int& file);
    void close();

private:
    int open_checked(const std::string& param_path, int& file);
};

}  // namespace store
