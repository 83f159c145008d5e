/*
 * Turns parameter files and the flat source files they name into LMDB stores, and checks finished
 * stores entry by entry. build_data parses the parameter files, loads the flat files into memory
 * as fixed-length records, and hands each distinct store to write_store, which writes the records,
 * one sorted index per key, and a completion mark. Results are written into a staging folder and
 * renamed into the output folder only after the optional caller's check passes. verify_data goes
 * the other way: it opens a store through its parameter file and compares the indexes with the
 * records. Failures are mostly reported as false with a text in msg.
 */
#include "store/build.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "store/kit.h"
#include "store/seal.h"
#include "store/store_file.h"

namespace store {

namespace {

// An empty dir stands for the current directory and must not gain a slash, which would turn the
// name into a path from the root.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Follows links, and any stat failure counts as absent, so a dangling link or an unsearchable
// folder gives false too.
bool exists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void progress(const BuildOptions& opt, const char* what, const std::string& name, std::size_t n,
              Clock::time_point t0) {
    if (!opt.progress) return;
    double s = seconds_since(t0);
    std::fprintf(stderr, "ruvo-mkdata: %s %s: %zu records (%.0f records/s)\n", what, name.c_str(), n,
                 s > 0 ? static_cast<double>(n) / s : 0.0);
}

// One parsed parameter file. The raw text is kept beside the parsed form because build_data writes
// exactly these bytes to the output.
struct ParamSource {
    std::string name;  // "mail.p" or "pmail.p"
    std::string text;
    ParamFile p;
};

// Records lie back to back without separators: record r starts at byte r * length, where the
// length comes from the matching FileDecl.
struct FileData {
    std::string records;  // count * length bytes
    std::uint64_t count = 0;
};

// Splits a flat file into fixed-length records: one per LF-terminated line,
// a CR before the LF dropped, short lines blank-padded.
bool load_flat(const std::string& path, const std::string& shown, std::uint32_t len, FileData& out,
               std::string& msg) {
    std::string text, why;
    if (!read_file(path, text, MAX_SOURCE_BYTES, why)) {
        msg = "cannot read " + shown + ": " + why;
        return false;
    }
    // A first pass counts the lines so that the record buffer is allocated once. A last line
    // without LF still counts: "a\nb" gives 2, "a\n" gives 1, an empty file 0.
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        ++lines;
        at = nl + 1;
    }
    // Tested before the buffer below is sized from the line count.
    if (lines > MAX_RECORDS) {
        msg = shown + ": more than " + std::to_string(MAX_RECORDS) + " records";
        return false;
    }
    // Filling with blanks up front does the padding; the copy below overwrites only the bytes a
    // line really has.
    out.records.assign(lines * len, ' ');
    out.count = lines;
    std::size_t r = 0;
    for (std::size_t at = 0; at < text.size(); ++r) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::size_t end = nl;
        // A CR goes only when an LF follows it. At the end of an unterminated last line it stays
        // as data and counts towards the length.
        if (end > at && nl < text.size() && text[end - 1] == '\r') --end;
        std::size_t n = end - at;
        // An overlong line fails the whole load instead of being cut, since a cut could change a
        // key without notice.
        if (n > len) {
            msg = shown + ":" + std::to_string(r + 1) + ": line of " + std::to_string(n) +
                  " bytes is longer than the record length " + std::to_string(len);
            return false;
        }
        std::memcpy(&out.records[r * len], text.data() + at, n);
        at = nl + 1;
    }
    return true;
}

// Record numbers in index order: by key bytes, equal keys by record number.
std::vector<std::uint32_t> sort_index(const KeyDecl& k, const FileData& d, std::uint32_t len) {
    const std::size_t kl = k.length;
    // Each record's key segments are gathered into one flat array, so that a comparison is a
    // single memcmp. With segments of 3 and 2 bytes, kl is 5 and the key of record 4 starts at
    // byte 20. The segment lengths must add up to k.length, or keys would overlap.
    std::string keys(d.count * kl, '\0');
    for (std::uint64_t r = 0; r < d.count; ++r) {
        std::size_t at = 0;
        for (const Segment& g : k.segs) {
            std::memcpy(&keys[r * kl + at], &d.records[r * len + g.offset], g.length);
            at += g.length;
        }
    }
    std::vector<std::uint32_t> order(d.count);
    std::iota(order.begin(), order.end(), 0u);
    const char* base = keys.data();
    // The record number breaks ties, which makes the order total and independent of std::sort
    // being unstable. It is also the order in which write_store must append its entries.
    std::sort(order.begin(), order.end(), [base, kl](std::uint32_t a, std::uint32_t b) {
        int c = std::memcmp(base + a * kl, base + b * kl, kl);
        return c < 0 || (c == 0 && a < b);
    });
    return order;
}

// Work for one store. src points into the params vector of build_data, which must not grow or move
// while jobs exist. data[i] belongs to files[i] of the parameter file, and tmp is set just before
// writing.
struct StoreJob {
    const ParamSource* src;  // first parameter file naming this store
    std::vector<FileData> data;
    std::string tmp;
};

bool write_store(const StoreJob& job, const BuildOptions& opt, std::string& msg) {
    const ParamFile& p = job.src->p;
    // LMDB refuses writes beyond the map size, so the size is estimated generously: 16 MiB, the
    // records plus 8192 per file, and per index entry the key, 4 bytes of record number and 16 of
    // overhead, all doubled. One file of 1000 records of 80 bytes with one 10-byte key gives
    // 16895408, doubled to 33790816.
    std::uint64_t estimate = 1u << 24;
    for (std::size_t i = 0; i < p.files.size(); ++i) estimate += job.data[i].records.size() + 8192;
    for (const KeyDecl& k : p.keys) estimate += job.data[static_cast<std::size_t>(k.file)].count * (k.length + 4 + 16);
    estimate = estimate * 2;

    MDB_env* env = nullptr;
    MDB_txn* txn = nullptr;
    int rc = 0;
    // Shared failure exit. It reads rc by reference, so the failing code must be stored there
    // first. The transaction is aborted before its environment closes, and txn must be null once a
    // commit was tried, because LMDB frees the handle even when the commit fails.
    auto lmdb_fail = [&](const char* what) {
        if (txn) mdb_txn_abort(txn);
        if (env) mdb_env_close(env);
        ::unlink(job.tmp.c_str());
        msg = "cannot write " + job.tmp + ": " + what + ": " + mdb_strerror(rc);
        return false;
    };
    ::unlink(job.tmp.c_str());
    if ((rc = mdb_env_create(&env)) != 0) return lmdb_fail("create");
    if ((rc = mdb_env_set_mapsize(env, estimate)) != 0) return lmdb_fail("map size");
    // One named database per file and per key, plus "meta". LMDB takes this limit only before the
    // environment is opened.
    if ((rc = mdb_env_set_maxdbs(env, static_cast<MDB_dbi>(p.files.size() + p.keys.size() + 1))) != 0)
        return lmdb_fail("databases");
    // MDB_NOSUBDIR makes the path the store file itself, and MDB_NOLOCK avoids a lock file,
    // leaving exclusive use to the caller. With MDB_NOSYNC commits do not flush; the explicit sync
    // near the end does that when asked.
    if ((rc = mdb_env_open(env, job.tmp.c_str(), MDB_NOSUBDIR | MDB_NOLOCK | MDB_NOSYNC, 0644)) != 0)
        return lmdb_fail("open");

    auto put = [&](MDB_dbi dbi, std::string_view key, std::string_view val) {
        MDB_val k{key.size(), const_cast<char*>(key.data())};
        MDB_val v{val.size(), const_cast<char*>(val.data())};
        return mdb_put(txn, dbi, &k, &v, 0);
    };
    // The handle stays valid after the commit of the transaction that opened it, so the last
    // transaction uses it again without reopening.
    MDB_dbi meta;
    if ((rc = mdb_txn_begin(env, nullptr, 0, &txn)) != 0) return lmdb_fail("begin");
    if ((rc = mdb_dbi_open(txn, "meta", MDB_CREATE, &meta)) != 0) return lmdb_fail("meta");
    if ((rc = put(meta, "format", FORMAT_MAGIC)) != 0) return lmdb_fail("meta");
    if ((rc = mdb_txn_commit(txn)) != 0) { txn = nullptr; return lmdb_fail("commit"); }
    txn = nullptr;

    for (std::size_t i = 0; i < p.files.size(); ++i) {
        const FileData& d = job.data[i];
        MDB_dbi dbi;
        if ((rc = mdb_txn_begin(env, nullptr, 0, &txn)) != 0) return lmdb_fail("begin");
        if ((rc = mdb_dbi_open(txn, data_db_name(p.files[i].name).c_str(), MDB_CREATE, &dbi)) != 0)
            return lmdb_fail("data");
        char count[8];
        // Lowest byte first whatever the host's byte order: a count of 258 is stored as 2, 1 and
        // six zero bytes.
        for (int b = 0; b < 8; ++b) count[b] = static_cast<char>(d.count >> (8 * b));
        if ((rc = put(dbi, "count", std::string_view(count, 8))) != 0) return lmdb_fail("data");
        // All records go in as one value, so a reader can reach record r by offset alone, as
        // verify_data does.
        if ((rc = put(dbi, "records", d.records)) != 0) return lmdb_fail("data");
        if ((rc = mdb_txn_commit(txn)) != 0) { txn = nullptr; return lmdb_fail("commit"); }
        txn = nullptr;
    }

    // Room for the longest key followed by its 4-byte record number; reused for every entry.
    std::vector<unsigned char> key(MAX_KEY_LENGTH + 4);
    for (const KeyDecl& k : p.keys) {
        auto t0 = Clock::now();
        const FileData& d = job.data[static_cast<std::size_t>(k.file)];
        std::uint32_t len = p.files[static_cast<std::size_t>(k.file)].length;
        std::vector<std::uint32_t> order = sort_index(k, d, len);
        MDB_dbi dbi = 0;
        if ((rc = mdb_txn_begin(env, nullptr, 0, &txn)) != 0) return lmdb_fail("begin");
        if ((rc = mdb_dbi_open(txn, index_db_name(k.number).c_str(), MDB_CREATE, &dbi)) != 0)
            return lmdb_fail("index");
        char empty = 0;
        for (std::size_t n = 0; n < order.size(); ++n) {
            // Moderate transactions keep the dirty-page list short.
            if (n && n % 262144 == 0) {
                // txn is cleared before rc is looked at, so that a failed commit is not followed
                // by an abort of the same handle.
                rc = mdb_txn_commit(txn);
                txn = nullptr;
                if (rc != 0) return lmdb_fail("commit");
                if ((rc = mdb_txn_begin(env, nullptr, 0, &txn)) != 0) return lmdb_fail("begin");
            }
            std::uint32_t r = order[n];
            std::size_t at = 0;
            for (const Segment& g : k.segs) {
                std::memcpy(key.data() + at, &d.records[std::size_t{r} * len + g.offset], g.length);
                at += g.length;
            }
            // Big-endian, so that LMDB's bytewise key order equals numeric order: 255 ends in 00
            // FF and sorts before 256, which ends in 01 00. The number also keeps entries with
            // equal keys distinct.
            put_be32(key.data() + at, r);
            MDB_val kv{at + 4, key.data()}, vv{0, &empty};
            // MDB_APPEND adds at the end without searching and fails if a key is not greater than
            // the last one, so this depends on the order from sort_index.
            if ((rc = mdb_put(txn, dbi, &kv, &vv, MDB_APPEND)) != 0) return lmdb_fail("index");
        }
        rc = mdb_txn_commit(txn);
        txn = nullptr;
        if (rc != 0) return lmdb_fail("commit");
        progress(opt, "key", std::to_string(k.number) + " of " + p.files[static_cast<std::size_t>(k.file)].name,
                 order.size(), t0);
    }

    if ((rc = mdb_txn_begin(env, nullptr, 0, &txn)) != 0) return lmdb_fail("begin");
    // The layout and the completion mark go in last, after every data and index commit, so a store
    // whose writing stopped earlier lacks the mark.
    if ((rc = put(meta, "layout", p.fingerprint())) != 0) return lmdb_fail("meta");
    if ((rc = put(meta, "complete", "1")) != 0) return lmdb_fail("meta");
    if ((rc = mdb_txn_commit(txn)) != 0) { txn = nullptr; return lmdb_fail("commit"); }
    txn = nullptr;
    if (opt.sync && (rc = mdb_env_sync(env, 1)) != 0) return lmdb_fail("sync");
    mdb_env_close(env);
    env = nullptr;
    // Sealing works on the path, so the environment is closed first. From here on lmdb_fail no
    // longer applies, and the file is removed directly.
    if (!seal_store(job.tmp, opt.sync, msg)) {
        ::unlink(job.tmp.c_str());
        return false;
    }
    return true;
}

bool write_text(const std::string& path, const std::string& text, std::string& msg) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may reach the disk only in fclose, so its result counts as much as that of
    // fwrite.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        msg = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(path.c_str());
    }
    return ok;
}

// Two parameter files may share a store only if this holds. The sources are compared separately
// from the fingerprint, and the loop relies on equal fingerprints meaning equally many files.
bool same_files(const ParamFile& a, const ParamFile& b) {
    if (a.fingerprint() != b.fingerprint()) return false;
    for (std::size_t i = 0; i < a.files.size(); ++i)
        if (a.files[i].source != b.files[i].source) return false;
    return true;
}

}  // namespace

bool build_data(const std::string& src_dir, const std::string& out_dir, const BuildOptions& opt,
                std::string& msg) {
    auto t_all = Clock::now();
    // Read and check everything before anything is written.
    std::vector<ParamSource> params;
    for (const char* name : {"mail.p", "pmail.p"}) {
        std::string path = join(src_dir, name);
        // Only pmail.p is optional. A missing mail.p goes on to read_file and is reported as an
        // error.
        if (std::strcmp(name, "pmail.p") == 0 && !exists(path)) continue;
        ParamSource s;
        s.name = name;
        std::string why;
        if (!read_file(path, s.text, MAX_PARAM_BYTES, why)) {
            msg = "cannot read " + path + ": " + why;
            return false;
        }
        int line = 0;
        if (!parse_param(s.text, s.p, line, why)) {
            msg = path;
            // A line of 0 means that the error belongs to no particular line, and the message then
            // names just the path.
            if (line) msg.append(":").append(std::to_string(line));
            msg.append(": ").append(why);
            return false;
        }
        // Stores and parameter files end up in the same folder, so such a store would be
        // overwritten by the parameter file or overwrite it.
        if (s.p.store == "mail.p" || s.p.store == "pmail.p") {
            msg = path + ": store name " + s.p.store + " is a parameter file's name";
            return false;
        }
        params.push_back(std::move(s));
    }

    std::vector<StoreJob> jobs;
    for (const ParamSource& s : params) {
        // A store named by both parameter files is loaded and written once; the second file only
        // has to agree with the first.
        auto same = std::find_if(jobs.begin(), jobs.end(), [&](const StoreJob& j) { return j.src->p.store == s.p.store; });
        if (same != jobs.end()) {
            if (!same_files(same->src->p, s.p)) {
                msg = join(src_dir, s.name) + ": store " + s.p.store + " is also named by " + same->src->name +
                      " with other files or keys";
                return false;
            }
            continue;
        }
        StoreJob j;
        j.src = &s;
        for (const FileDecl& f : s.p.files) {
            auto t0 = Clock::now();
            FileData d;
            std::string path = join(src_dir, f.source);
            if (!load_flat(path, path, f.length, d, msg)) return false;
            progress(opt, "file", f.name, d.count, t0);
            j.data.push_back(std::move(d));
        }
        jobs.push_back(std::move(j));
    }

    // A store renamed over one of its own sources would destroy it: the same
    // directory entry, or the file that a source (through a link) names.
    struct stat out_st{}, src_st{};
    bool out_exists = ::stat(out_dir.c_str(), &out_st) == 0;
    // Device and inode are compared rather than path texts, so "data" and "./data" count as the
    // same folder.
    bool same_dir = out_exists && ::stat(src_dir.c_str(), &src_st) == 0 && out_st.st_dev == src_st.st_dev &&
                    out_st.st_ino == src_st.st_ino;
    for (const StoreJob& j : jobs) {
        struct stat fin{};
        // lstat, because a rename replaces the directory entry itself and not what a link there
        // points to. The sources below use stat, since their content is what must survive.
        bool fin_exists = out_exists && ::lstat(join(out_dir, j.src->p.store).c_str(), &fin) == 0;
        for (const ParamSource& s : params)
            for (const FileDecl& f : s.p.files) {
                struct stat so{};
                std::string spath = join(src_dir, f.source);
                // The name test covers what the inode test cannot: a source that is itself a link
                // and sits under the store's name in the shared folder.
                bool hit = same_dir && f.source == j.src->p.store;
                if (!hit && fin_exists && ::stat(spath.c_str(), &so) == 0)
                    hit = so.st_dev == fin.st_dev && so.st_ino == fin.st_ino;
                if (hit) {
                    msg = join(src_dir, s.name) + ": store " + j.src->p.store + " would replace the source file " +
                          spath;
                    return false;
                }
            }
    }

    bool created = false;
    // Remembered so that a failed build removes the output folder only if this call made it.
    if (::mkdir(out_dir.c_str(), 0755) == 0) {
        created = true;
    } else if (errno != EEXIST) {
        msg = "cannot create " + out_dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st{};
    // EEXIST is also what mkdir reports when a plain file has that name.
    if (::stat(out_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        msg = out_dir + ": not a directory";
        return false;
    }
    // Everything is written into a folder of its own and checked there.
    std::string stage = join(out_dir, ".ruvo-mkdata." + std::to_string(::getpid()));
    std::vector<std::string> names;  // written into stage, in the order they move
    // Undoes the staging and returns false, so callers can return its result. Names never written
    // just fail to unlink, and rmdir removes only an empty folder.
    auto cleanup = [&] {
        for (const std::string& n : names) ::unlink(join(stage, n).c_str());
        ::rmdir(stage.c_str());
        if (created) ::rmdir(out_dir.c_str());
        return false;
    };
    if (::mkdir(stage.c_str(), 0755) != 0) {
        msg = "cannot create " + stage + ": " + std::strerror(errno);
        if (created) ::rmdir(out_dir.c_str());
        return false;
    }
    try {
        for (StoreJob& j : jobs) {
            j.tmp = join(stage, j.src->p.store);
            // Listed before writing starts, so that cleanup also finds a half-written file.
            names.push_back(j.src->p.store);
            if (!write_store(j, opt, msg)) return cleanup();
        }
        for (const ParamSource& s : params) {
            names.push_back(s.name);
            if (!write_text(join(stage, s.name), s.text, msg)) return cleanup();
        }
        // The check sees the complete result while the output folder still holds its former files,
        // so a refusal changes none of them.
        if (opt.check && !opt.check(stage + "/", msg)) return cleanup();
    } catch (const std::bad_alloc&) {
        msg = "out of memory";
        return cleanup();
    }
    // All written and checked: move into place, stores before the parameter
    // files that name them.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The stage lies inside out_dir, which normally keeps both names on one file system, as
        // rename requires. An existing file of that name is replaced in one step.
        std::string from = join(stage, names[i]), to = join(out_dir, names[i]);
        if (::rename(from.c_str(), to.c_str()) != 0) {
            msg = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
            // Files already moved stay in place and leave the list. If the third of three renames
            // fails, i is 2 and cleanup deletes only the third file from the stage.
            names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i));
            if (i > 0) created = false;  // something is in place already
            return cleanup();
        }
    }
    ::rmdir(stage.c_str());
    if (opt.progress)
        std::fprintf(stderr, "ruvo-mkdata: %s built in %.1f s\n", out_dir.c_str(), seconds_since(t_all));
    return true;
}

// Appends one line to report per parameter file that passes, and stops at the first fault, so
// report may hold earlier lines even when the result is false.
bool verify_data(const std::string& dir, std::string& report, std::string& msg, const DirCheck& check) {
    report.clear();
    for (const char* name : {"mail.p", "pmail.p"}) {
        std::string path = join(dir, name);
        if (std::strcmp(name, "pmail.p") == 0 && !exists(path)) continue;
        OpenStore s;
        int file = 0;
        int rc = s.open(path, file);
        if (rc != 0) {
            msg = path + ": " + error_text(rc) + " (code " + std::to_string(rc) + ", file " + std::to_string(file) + ")";
            return false;
        }
        std::string line = std::string(name) + ": " + s.param.store + ":";
        for (std::size_t i = 0; i < s.param.files.size(); ++i)
            line += " " + s.param.files[i].name + " " + std::to_string(s.data[i].count);
        for (std::size_t i = 0; i < s.param.keys.size(); ++i) {
            const KeyDecl& k = s.param.keys[i];
            const OpenStore::Data& d = s.data[static_cast<std::size_t>(k.file)];
            const std::string where = path + ": key " + std::to_string(k.number);
            MDB_cursor* c = nullptr;
            if (mdb_cursor_open(s.txn, s.index[i], &c) != 0) {
                msg = where + ": cannot open a cursor";
                return false;
            }
            // Together with the final count this proves a one-to-one match: no record number
            // appears twice or out of range, and n equals the number of records, so none is left
            // out.
            std::vector<bool> seen(d.count, false);
            std::vector<unsigned char> prev, want(k.length + 4);
            std::uint64_t n = 0;
            MDB_val kv, vv;
            bool bad = false;
            // Any nonzero result ends the walk, be it the end of the index or an error. A walk
            // that stops early is caught by the count below, and an empty index passes only for a
            // file without records.
            for (int rc2 = mdb_cursor_get(c, &kv, &vv, MDB_FIRST); rc2 == 0 && !bad;
                 rc2 = mdb_cursor_get(c, &kv, &vv, MDB_NEXT), ++n) {
                const auto* kb = static_cast<const unsigned char*>(kv.mv_data);
                // Must come first, because the code below reads k.length + 4 bytes of the entry.
                if (kv.mv_size != k.length + 4) { msg = where + ": entry of wrong length"; bad = true; break; }
                std::uint32_t r = get_be32(kb + k.length);
                // The range test guards both seen[r] and the record address computed from r below.
                if (r >= d.count || seen[r]) { msg = where + ": bad or repeated record number " + std::to_string(r); bad = true; break; }
                seen[r] = true;
                std::size_t at = 0;
                for (const Segment& g : k.segs) {
                    std::memcpy(want.data() + at, d.base + std::size_t{r} * d.length + g.offset, g.length);
                    at += g.length;
                }
                if (std::memcmp(kb, want.data(), k.length) != 0) { msg = where + ": key differs from record " + std::to_string(r); bad = true; break; }
                // The whole entry is compared, record number included, and must strictly rise: key
                // "AB" with record 5 followed by "AB" with record 3 is out of order.
                if (!prev.empty() && std::memcmp(prev.data(), kb, kv.mv_size) >= 0) { msg = where + ": entries out of order"; bad = true; break; }
                prev.assign(kb, kb + kv.mv_size);
            }
            mdb_cursor_close(c);
            if (bad) return false;
            if (n != d.count) {
                msg = where + ": " + std::to_string(n) + " entries for " + std::to_string(d.count) + " records";
                return false;
            }
            line += ", key " + std::to_string(k.number) + " ok";
        }
        report += line + "\n";
    }
    // The check gets a folder with a trailing slash, as in build_data. An empty dir is passed as
    // it is, because "/" would mean the root.
    if (check && !check(dir.empty() || dir.back() == '/' ? dir : dir + "/", msg)) return false;
    return true;
}

}  // namespace store
