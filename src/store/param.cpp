/*
 * Parses the line-based parameter file into a ParamFile, and reads whole files into memory under a
 * size bound. Each line loses its comment, is split into blank-separated fields and is handled by
 * its first word. Keys are held back until the last line has been read, so a key may stand before
 * the file it names; then their file names become indexes and their segments are checked against
 * the record length. fingerprint() writes the result out as fixed text, which the opening code
 * compares with the layout kept in a store.
 */
#include "store/param.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace store {

namespace {

// Counting the carriage return as blank lets lines that end in CR LF parse like the others.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line (comment already cut) into blank-separated fields.
std::vector<std::string_view> fields_of(std::string_view s) {
    // The fields are views into s and hold no text of their own.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_blank(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !is_blank(s[j])) ++j;
        // Trailing blanks leave j equal to i, so no empty field is produced.
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Decimal digits only, at most max.
bool parse_uint(std::string_view s, std::uint32_t max, std::uint32_t& v) {
    // Nine digits reach at most 999999999, which fits in 32 bits, so the sum below cannot
    // overflow. Leading zeros are accepted: "007" is 7.
    if (s.empty() || s.size() > 9) return false;
    std::uint32_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (n > max) return false;
    // v is written on success alone; a refused number leaves the caller's value as it was.
    v = n;
    return true;
}

std::string quoted(std::string_view s) {
    std::string q = "\"";
    // Cut at 64 bytes so that a very long field does not swell the message.
    q.append(s.substr(0, 64));
    q += '"';
    return q;
}

}  // namespace

// The allowed characters leave out the slash, so a name joined to a directory stays inside it, and
// blanks and '#', which the parser gives a meaning.
bool valid_name(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '.' || c == '-';
        if (!ok) return false;
    }
    // Two dots in a row are refused anywhere, so "a..b" fails as well as "..".
    return name != "." && name.find("..") == std::string_view::npos;
}

// Covers file names, record lengths and key segments in the order of their lines. The store name,
// source names and line numbers are left out, so changing them keeps a built store usable, while
// reordering files or keys does not. Changing this text makes existing stores fail with
// ERR_STORE_MISMATCH.
std::string ParamFile::fingerprint() const {
    std::string s = "ruvo-layout 1\n";
    for (const FileDecl& f : files) {
        s.append("file ").append(f.name).append(" ").append(std::to_string(f.length)).append("\n");
    }
    for (const KeyDecl& k : keys) {
        // Needs k.file to be a valid index into files, which parse_param sets before it adds the
        // key.
        s.append("key ").append(std::to_string(k.number)).append(" ").append(files[k.file].name);
        for (const Segment& g : k.segs) {
            s.append(" ").append(std::to_string(g.offset)).append("+").append(std::to_string(g.length));
        }
        s.append("\n");
    }
    return s;
}

// On failure out may be partly filled, and line is 0 when the fault belongs to no single line.
// line and msg are not touched on success.
bool parse_param(std::string_view text, ParamFile& out, int& line, std::string& msg) {
    out = ParamFile{};
    int store_line = 0;
    // Keeps the file's name beside the key until it can be looked up.
    struct PendingKey {
        KeyDecl key;
        std::string file;
    };
    std::vector<PendingKey> pending;
    int lineno = 0;
    std::size_t at = 0;
    auto fail = [&](int ln, std::string m) {
        line = ln;
        msg = std::move(m);
        return false;
    };
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view l = text.substr(at, end - at);
        // Without a final newline this goes one past the size, which still ends the loop.
        at = end + 1;
        ++lineno;
        // The mark works inside a field too: "store a#b" names the store "a".
        if (std::size_t h = l.find('#'); h != std::string_view::npos) l = l.substr(0, h);
        std::vector<std::string_view> f = fields_of(l);
        if (f.empty()) continue;
        if (f[0] == "store") {
            if (f.size() != 2) return fail(lineno, "expected: store NAME");
            // Lines count from 1, so store_line also serves as the flag that a store line was
            // seen.
            if (store_line) return fail(lineno, "second store line (first on line " + std::to_string(store_line) + ")");
            if (!valid_name(f[1])) return fail(lineno, "invalid store name " + quoted(f[1]));
            out.store = std::string(f[1]);
            store_line = lineno;
        } else if (f[0] == "file") {
            if (f.size() != 4) return fail(lineno, "expected: file NAME LENGTH SOURCE");
            FileDecl d;
            if (!valid_name(f[1])) return fail(lineno, "invalid file name " + quoted(f[1]));
            if (!parse_uint(f[2], MAX_RECORD_LENGTH, d.length) || d.length == 0)
                return fail(lineno, "invalid record length " + quoted(f[2]) + " (1 to " +
                                        std::to_string(MAX_RECORD_LENGTH) + ")");
            if (!valid_name(f[3])) return fail(lineno, "invalid source name " + quoted(f[3]));
            // Keys refer to files by name, so a name must be unique.
            for (const FileDecl& o : out.files)
                if (o.name == f[1]) return fail(lineno, "duplicate file name " + quoted(f[1]));
            d.name = std::string(f[1]);
            d.source = std::string(f[3]);
            d.line = lineno;
            out.files.push_back(std::move(d));
        } else if (f[0] == "key") {
            if (f.size() < 4) return fail(lineno, "expected: key NUMBER FILE OFFSET+LENGTH...");
            PendingKey p;
            std::uint32_t n = 0;
            if (!parse_uint(f[1], MAX_KEY_NUMBER, n))
                return fail(lineno, "invalid key number " + quoted(f[1]) + " (0 to 63)");
            // Kit maps each key number to one index, so a number may appear once.
            for (const PendingKey& o : pending)
                if (o.key.number == static_cast<int>(n))
                    return fail(lineno, "duplicate key number " + std::to_string(n));
            p.key.number = static_cast<int>(n);
            p.key.line = lineno;
            p.file = std::string(f[2]);
            // "0+5" splits at the first plus. "5" has none, "+5" has an empty offset and "1+2+3"
            // leaves a plus in the length, so these three are refused.
            for (std::size_t i = 3; i < f.size(); ++i) {
                std::size_t plus = f[i].find('+');
                Segment g{};
                if (plus == std::string_view::npos ||
                    !parse_uint(f[i].substr(0, plus), MAX_RECORD_LENGTH, g.offset) ||
                    !parse_uint(f[i].substr(plus + 1), MAX_RECORD_LENGTH, g.length) || g.length == 0)
                    return fail(lineno, "invalid segment " + quoted(f[i]) + " (expected OFFSET+LENGTH)");
                p.key.segs.push_back(g);
                p.key.length += g.length;
            }
            // Kit's prefix and key buffers are sized by this limit.
            if (p.key.length > MAX_KEY_LENGTH)
                return fail(lineno, "key " + std::to_string(n) + " is " + std::to_string(p.key.length) +
                                        " bytes long (at most " + std::to_string(MAX_KEY_LENGTH) + ")");
            pending.push_back(std::move(p));
        } else {
            return fail(lineno, "unknown directive " + quoted(f[0]));
        }
    }
    if (!store_line) return fail(0, "no store line");
    if (out.files.empty()) return fail(0, "no file line");
    for (PendingKey& p : pending) {
        int fi = -1;
        for (std::size_t i = 0; i < out.files.size(); ++i)
            if (out.files[i].name == p.file) fi = static_cast<int>(i);
        if (fi < 0) return fail(p.key.line, "unknown file name " + quoted(p.file));
        // Counted from 0, unlike the file numbers in error reports.
        p.key.file = fi;
        std::uint32_t reclen = out.files[static_cast<std::size_t>(fi)].length;
        // In a 20-byte record 15+5 ends exactly at the edge and passes; 18+3 would end at 21 and
        // is refused. NXTREC copies these bytes without another check.
        for (const Segment& g : p.key.segs)
            if (g.offset + g.length > reclen)
                return fail(p.key.line, "segment " + std::to_string(g.offset) + "+" + std::to_string(g.length) +
                                            " lies outside the " + std::to_string(reclen) + "-byte record of " +
                                            p.file);
        out.keys.push_back(std::move(p.key));
    }
    return true;
}

// On failure text is left empty and why holds the reason; on success why is not touched.
bool read_file(const std::string& path, std::string& text, std::uint64_t max_bytes, std::string& why) {
    text.clear();
    // Non-blocking, so that opening a FIFO cannot hang; regular files ignore it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    auto fail = [&](std::string w) {
        ::close(fd);
        why = std::move(w);
        text.clear();
        return false;
    };
    struct stat st{};
    // The error text is formed before fail closes the descriptor, so the close cannot change errno
    // first.
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file");
    auto too_big = [&] { return fail("larger than " + std::to_string(max_bytes) + " bytes"); };
    // Tested before reserve, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return too_big();
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) break;
        // A file that grows while it is read is still cut off at the bound.
        if (text.size() + static_cast<std::size_t>(n) > max_bytes) return too_big();
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace store
