// The seal at the end of a store file: a checksum of everything before it.
//
// LMDB keeps no checksums and trusts every page it reads, so one damaged byte
// can crash a reader. The builder therefore appends a 64-byte trailer to the
// finished LMDB image, and a reader checks it, reading the file with plain
// reads, before LMDB maps a single page:
//
//   bytes  0-7   "RUVOSEAL"
//   bytes  8-15  length of the image before the trailer (little-endian)
//   bytes 16-31  XXH3-128 of the image (low half, then high half, little-endian)
//   bytes 32-55  zero
//   bytes 56-63  XXH3-64 of bytes 0-55
#pragma once

#include <cstdint>
#include <string>

namespace store {

inline constexpr std::size_t SEAL_SIZE = 64;

// Checks the seal of the open file fd of size bytes. ERR_NONE with the
// image's length in *image; ERR_STORE_DAMAGED when a seal is there but does
// not match (also when only the seal's name is damaged); without a seal,
// ERR_STORE_TRUNCATED for a file that begins like an LMDB file but ends
// inside a page (cut short), else ERR_STORE_FOREIGN;
// ERR_STORE_MISSING when the file cannot be read.
int check_seal(int fd, std::uint64_t size, std::uint64_t* image);

// Seals the store file at path: appends the trailer, or replaces the one it
// has. sync: flush the file to disk. False with a one-line message on failure.
bool seal_store(const std::string& path, bool sync, std::string& msg);

}  // namespace store
