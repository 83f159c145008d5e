/*
 * Computes, writes and verifies the checksum trailer of a store file, using positioned reads on a
 * plain descriptor. Sealing hashes the image in chunks, builds the trailer in memory and writes it
 * directly behind the image. Checking goes from cheap to costly: the trailer's name, its own
 * checksum and recorded length, and only then the hash of the whole image. A file whose last bytes
 * don't carry the name is sorted by its LMDB header and its size instead.
 */
#include "store/seal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library's runtime choice of the widest vector unit (AVX2, AVX-512).
#include <xxh_x86dispatch.h>
#endif

#include "store/kit.h"

namespace store {

namespace {

constexpr char kMagic[8] = {'R', 'U', 'V', 'O', 'S', 'E', 'A', 'L'};
constexpr std::size_t kChunk = std::size_t{1} << 20;

void put_le64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint64_t get_le64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Loops because pread may return fewer bytes than asked. End of file before n bytes counts as
// failure, so a true result means buf is completely filled.
bool read_at(int fd, unsigned char* buf, std::size_t n, std::uint64_t at) {
    while (n > 0) {
        ssize_t got = ::pread(fd, buf, n, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buf += got;
        n -= static_cast<std::size_t>(got);
        at += static_cast<std::uint64_t>(got);
    }
    return true;
}

// XXH3-128 of the first n bytes of fd, read in chunks.
bool hash_image(int fd, std::uint64_t n, XXH128_hash_t& out) {
    std::unique_ptr<XXH3_state_t, XXH_errorcode (*)(XXH3_state_t*)> state(XXH3_createState(), XXH3_freeState);
    XXH3_state_t* st = state.get();
    if (!st) return false;
    // The buffer never exceeds one chunk plus a byte, so memory use stays flat however large the
    // image is.
    std::vector<unsigned char> buf(static_cast<std::size_t>(std::min<std::uint64_t>(n, kChunk)) + 1);
    bool ok = XXH3_128bits_reset(st) == XXH_OK;
    for (std::uint64_t at = 0; ok && at < n;) {
        std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(n - at, kChunk));
        ok = read_at(fd, buf.data(), len, at) && XXH3_128bits_update(st, buf.data(), len) == XXH_OK;
        at += len;
    }
    if (ok) out = XXH3_128bits_digest(st);
    return ok;
}

// The order matters: the memset supplies the zero bytes 32-55, and the last hash covers bytes
// 0-55, so it must follow every other field.
void make_trailer(unsigned char* t, std::uint64_t image, XXH128_hash_t h) {
    std::memset(t, 0, SEAL_SIZE);
    std::memcpy(t, kMagic, 8);
    put_le64(t + 8, image);
    put_le64(t + 16, h.low64);
    put_le64(t + 24, h.high64);
    put_le64(t + 56, XXH3_64bits(t, 56));
}

// Without a seal: an LMDB file of whole pages and a seal's room has a damaged
// seal; one whose size is not a whole number of its pages was cut; anything
// else (another LMDB file, any other file) is foreign.
int classify_unsealed(int fd, std::uint64_t size) {
    if (size == 0) return ERR_STORE_TRUNCATED;
    unsigned char head[44] = {};
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head));
    if (!read_at(fd, head, n, 0)) return ERR_STORE_MISSING;
    std::uint32_t magic = 0, psize = 0;
    // A file under 20 bytes leaves magic at 0 and so comes out as foreign.
    if (n >= 20) std::memcpy(&magic, head + 16, 4);
    if (magic != 0xBEEFC0DEu) return ERR_STORE_FOREIGN;
    if (n >= 44) std::memcpy(&psize, head + 40, 4);  // the free database's md_pad holds the page size
    // A page size must be a power of two, and LMDB starts a file with two meta pages. With
    // 4096-byte pages, 8256 bytes leave 64 over (damaged), 8192 leave 0 (foreign) and 10000 leave
    // 1808 (truncated).
    if (psize < 512 || psize > 65536 || (psize & (psize - 1)) != 0 || size < 2 * std::uint64_t{psize})
        return ERR_STORE_TRUNCATED;
    // Whole pages and a seal's room: the seal is there, its name damaged.
    if (size % psize == SEAL_SIZE) return ERR_STORE_DAMAGED;
    return size % psize == 0 ? ERR_STORE_FOREIGN : ERR_STORE_TRUNCATED;
}

}  // namespace

int check_seal(int fd, std::uint64_t size, std::uint64_t* image) {
    unsigned char t[SEAL_SIZE];
    if (size < SEAL_SIZE) return classify_unsealed(fd, size);
    if (!read_at(fd, t, SEAL_SIZE, size - SEAL_SIZE)) return ERR_STORE_MISSING;
    if (std::memcmp(t, kMagic, 8) != 0) return classify_unsealed(fd, size);
    std::uint64_t n = get_le64(t + 8);
    // Comparing the length here rejects a mismatched file before its whole image is read.
    if (get_le64(t + 56) != XXH3_64bits(t, 56) || n != size - SEAL_SIZE) return ERR_STORE_DAMAGED;
    for (std::size_t i = 32; i < 56; ++i)
        if (t[i] != 0) return ERR_STORE_DAMAGED;
    XXH128_hash_t h;
    if (!hash_image(fd, n, h)) return ERR_STORE_MISSING;
    if (h.low64 != get_le64(t + 16) || h.high64 != get_le64(t + 24)) return ERR_STORE_DAMAGED;
    if (image) *image = n;
    return ERR_NONE;
}

bool seal_store(const std::string& path, bool sync, std::string& msg) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // The message is built before close, which could overwrite errno.
    auto fail = [&](const char* what) {
        msg = "cannot seal " + path + ": " + what + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    };
    if (fd < 0) return fail("open");
    struct stat st{};
    if (::fstat(fd, &st) != 0) return fail("stat");
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t image = size;
    unsigned char t[SEAL_SIZE];
    // Without this test a second sealing would hash the old trailer as image data: 8256 bytes with
    // a recorded length of 8192 give an image of 8192, not 8256.
    if (size >= SEAL_SIZE && read_at(fd, t, SEAL_SIZE, size - SEAL_SIZE) && std::memcmp(t, kMagic, 8) == 0 &&
        get_le64(t + 8) == size - SEAL_SIZE)
        image = size - SEAL_SIZE;  // sealed before: replace its trailer
    XXH128_hash_t h;
    if (!hash_image(fd, image, h)) return fail("read");
    make_trailer(t, image, h);
    if (::pwrite(fd, t, SEAL_SIZE, static_cast<off_t>(image)) != static_cast<ssize_t>(SEAL_SIZE)) {
        if (errno == 0) errno = EIO;
        return fail("write");
    }
    if (::ftruncate(fd, static_cast<off_t>(image + SEAL_SIZE)) != 0) return fail("truncate");
    if (sync && ::fsync(fd) != 0) return fail("sync");
    if (::close(fd) != 0) {
        // Keeps fail from closing the descriptor a second time.
        fd = -1;
        return fail("close");
    }
    return true;
}

}  // namespace store
