/*
 * Opens a sealed LMDB store against its parameter file and serves records as views into the memory
 * map. An open parses the parameters, checks the seal, maps the store and compares its meta
 * entries, then fills tables of record bases and index handles from which Kit builds its own. A
 * read moves a cursor to an index entry, whose key ends in a four-byte record number, and deliver
 * turns that number into a view and into the data file's current record. NXTREC continues from
 * that current record, while each key set keeps its own cursors and prefix. Cursors and views hang
 * on one read transaction held for the whole session, so ALCSET must follow an open, and closing
 * goes from cursors to transaction to environment.
 */
#include "store/kit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "store/seal.h"
#include "store/store_file.h"

namespace store {

const char* error_text(int code) {
    switch (code) {
        case ERR_NONE: return "no error";
        case ERR_PARAM_OPEN: return "parameter file missing, unreadable, not a regular file or too big";
        case ERR_PARAM_SYNTAX: return "parameter file malformed";
        case ERR_ALREADY_OPEN: return "a file set is already open";
        case ERR_STORE_MISSING: return "store file missing or unreadable";
        case ERR_STORE_FOREIGN: return "not a store of this library";
        case ERR_STORE_TRUNCATED: return "store file truncated";
        case ERR_STORE_MISMATCH: return "store built from another parameter file";
        case ERR_STORE_INCOMPLETE: return "store incomplete";
        case ERR_STORE_CORRUPT: return "store contents inconsistent";
        case ERR_LMDB: return "LMDB failure";
        case ERR_NOT_OPEN: return "no file set open";
        case ERR_BAD_SET: return "key set not allocated";
        case ERR_BAD_KEY: return "key number not in the file set";
        case ERR_NO_RECORD: return "no record begins with the target";
        case ERR_END_OF_SET: return "no further record";
        case ERR_NO_CURRENT: return "no current record";
        case ERR_STORE_DAMAGED: return "store damaged (checksum mismatch)";
        case ERR_NO_MEMORY: return "out of memory";
        default: return "unknown error";
    }
}

std::string dirname_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

// Why an existing file failed to open as an LMDB environment: a file that
// starts like an LMDB meta page was cut short, anything else is foreign.
int classify_open_failure(const std::string& path, int rc, off_t size) {
    // A permission failure says nothing about the contents, so it counts as unreadable before the
    // bytes are looked at.
    if (rc == EACCES || rc == EPERM) return ERR_STORE_MISSING;
    if (size == 0) return ERR_STORE_TRUNCATED;
    unsigned char head[20] = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ERR_STORE_MISSING;
    ssize_t n = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    // The magic number follows a 16-byte page header and is compared in host byte order. A file
    // shorter than 20 bytes leaves magic at 0 and so counts as foreign; an empty one was already
    // called truncated.
    std::uint32_t magic = 0;
    if (n == static_cast<ssize_t>(sizeof head)) std::memcpy(&magic, head + 16, 4);
    return magic == 0xBEEFC0DEu ? ERR_STORE_TRUNCATED : ERR_STORE_FOREIGN;
}

// Gives false for a failed lookup as well as for an absent key. On success v points into the map
// and holds as long as the transaction does. The key is passed without its terminating zero.
bool get(MDB_txn* txn, MDB_dbi dbi, const char* key, MDB_val& v) {
    MDB_val k{std::strlen(key), const_cast<char*>(key)};
    return mdb_get(txn, dbi, &k, &v) == 0;
}

// Sizes are compared first, so a value that merely begins with s does not match and memcmp stays
// within both.
bool equals(const MDB_val& v, std::string_view s) {
    return v.mv_size == s.size() && std::memcmp(v.mv_data, s.data(), s.size()) == 0;
}

}  // namespace

// Wraps open_checked so that running out of memory becomes an error code with everything closed
// again. file stays 0 unless a particular data file is at fault.
int OpenStore::open(const std::string& param_path, int& file) {
    close();
    file = 0;
    try {
        return open_checked(param_path, file);
    } catch (const std::bad_alloc&) {
        close();
        file = 0;
        return ERR_NO_MEMORY;
    } catch (const std::length_error&) {
        close();
        file = 0;
        return ERR_NO_MEMORY;
    }
}

// The checks run from the outside in: parameter file, seal, mapping, file identity, meta entries,
// data, indexes. Each step relies on the ones before it, so their order matters.
int OpenStore::open_checked(const std::string& param_path, int& file) {
    std::string text, why;
    if (!read_file(param_path, text, MAX_PARAM_BYTES, why)) return ERR_PARAM_OPEN;
    int line = 0;
    std::string msg;
    if (!parse_param(text, param, line, msg)) return ERR_PARAM_SYNTAX;

    // The store is checked against its seal with plain reads before LMDB
    // maps it: LMDB trusts every page, and a damaged one can crash it.
    std::string path = dirname_of(param_path) + param.store;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ERR_STORE_MISSING;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ERR_STORE_MISSING;
    }
    // check_seal fills this with the byte count that is later held against LMDB's own page count.
    std::uint64_t image = 0;
    int sealed = check_seal(fd, static_cast<std::uint64_t>(st.st_size), &image);
    ::close(fd);
    if (sealed != ERR_NONE) return sealed;

    // LMDB wants the environment closed even when mdb_env_open failed, which close() does here.
    // file is set after closing, 0 for the store as a whole or n for the n-th data file.
    auto fail = [&](int code, int f) {
        close();
        file = f;
        return code;
    };
    if (mdb_env_create(&env) != 0) return fail(ERR_LMDB, 0);
    // One named database per data file, one per index and one for "meta": 2 files and 3 keys make
    // 6. LMDB takes this limit only before the environment is opened.
    mdb_env_set_maxdbs(env, static_cast<MDB_dbi>(param.files.size() + param.keys.size() + 1));
    // No lock file: the store is never written once built, and the data
    // directory may be read-only.
    int rc = mdb_env_open(env, path.c_str(), MDB_RDONLY | MDB_NOSUBDIR | MDB_NOLOCK, 0);
    if (rc != 0) return fail(classify_open_failure(path, rc, st.st_size), 0);

    // LMDB must have opened the very file that was checked, unchanged.
    struct stat now{};
    mdb_filehandle_t lfd;
    // The path was opened a second time by name, so a rename in between could have put another
    // file there. Device and inode show that it is the same file; size and modification time show
    // that it was not rewritten since the seal was read.
    if (mdb_env_get_fd(env, &lfd) != 0 || ::fstat(lfd, &now) != 0 || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino || now.st_size != st.st_size || now.st_mtim.tv_sec != st.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
        return fail(ERR_STORE_DAMAGED, 0);
    dev = static_cast<std::uint64_t>(st.st_dev);
    ino = static_cast<std::uint64_t>(st.st_ino);

    // Pages past the end of a cut file would fault when touched.
    MDB_envinfo info{};
    MDB_stat es{};
    if (mdb_env_info(env, &info) != 0 || mdb_env_stat(env, &es) != 0) return fail(ERR_LMDB, 0);
    // Page numbers start at 0, hence the + 1: a last page 9 with 4096-byte pages needs 40960 bytes
    // of image.
    if (image < (static_cast<std::uint64_t>(info.me_last_pgno) + 1) * es.ms_psize)
        return fail(ERR_STORE_TRUNCATED, 0);

    // This transaction stays open until close(). The record bases below and Kit's cursors belong
    // to it.
    if (mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn) != 0) return fail(ERR_LMDB, 0);
    MDB_dbi meta;
    if (mdb_dbi_open(txn, "meta", 0, &meta) != 0) return fail(ERR_STORE_FOREIGN, 0);
    MDB_val v;
    if (!get(txn, meta, "format", v) || !equals(v, FORMAT_MAGIC)) return fail(ERR_STORE_FOREIGN, 0);
    // A layout that is present but different means another parameter file, whatever the complete
    // mark says. A missing layout is reported as an unfinished build, together with a missing or
    // wrong complete mark.
    bool has_layout = get(txn, meta, "layout", v);
    if (has_layout && !equals(v, param.fingerprint())) return fail(ERR_STORE_MISMATCH, 0);
    if (!has_layout || !get(txn, meta, "complete", v) || !equals(v, "1"))
        return fail(ERR_STORE_INCOMPLETE, 0);

    data.assign(param.files.size(), Data{});
    for (std::size_t i = 0; i < param.files.size(); ++i) {
        // Error file numbers start at 1 because 0 stands for the store as a whole.
        int fno = static_cast<int>(i) + 1;
        MDB_dbi d;
        if (mdb_dbi_open(txn, data_db_name(param.files[i].name).c_str(), 0, &d) != 0)
            return fail(ERR_STORE_INCOMPLETE, fno);
        if (!get(txn, d, "count", v) || v.mv_size != 8) return fail(ERR_STORE_INCOMPLETE, fno);
        std::uint64_t count = 0;
        // The count is stored with its lowest byte first, so the loop starts at the top byte:
        // bytes 2, 1 and then six zeros give 258.
        for (int b = 7; b >= 0; --b) count = (count << 8) | static_cast<const unsigned char*>(v.mv_data)[b];
        std::uint32_t len = param.files[i].length;
        // An absurd count is turned away before it is multiplied by the record length.
        if (count > MAX_RECORDS) return fail(ERR_STORE_CORRUPT, fno);
        if (!get(txn, d, "records", v)) return fail(ERR_STORE_INCOMPLETE, fno);
        // One value holds the file's records end to end. Its exact size is what makes base + r *
        // len a whole record for each r below count.
        if (v.mv_size != count * len) return fail(ERR_STORE_CORRUPT, fno);
        // base points into the map; nothing is copied.
        data[i] = Data{static_cast<const unsigned char*>(v.mv_data), count, len};
    }
    index.assign(param.keys.size(), 0);
    // index[i] belongs to param.keys[i], and Kit relies on the two running in parallel.
    for (std::size_t i = 0; i < param.keys.size(); ++i) {
        const KeyDecl& k = param.keys[i];
        int fno = k.file + 1;
        if (mdb_dbi_open(txn, index_db_name(k.number).c_str(), 0, &index[i]) != 0)
            return fail(ERR_STORE_INCOMPLETE, fno);
        MDB_stat s{};
        if (mdb_stat(txn, index[i], &s) != 0) return fail(ERR_LMDB, fno);
        // Each record has exactly one entry in each index, so a differing entry count means the
        // index is not whole.
        if (s.ms_entries != data[static_cast<std::size_t>(k.file)].count) return fail(ERR_STORE_INCOMPLETE, fno);
    }
    return ERR_NONE;
}

// The transaction must end before its environment closes. Pointers are reset as they are released,
// so a second call does nothing harmful; param keeps its last contents.
void OpenStore::close() {
    if (txn) mdb_txn_abort(txn);
    txn = nullptr;
    if (env) mdb_env_close(env);
    env = nullptr;
    data.clear();
    index.clear();
    dev = ino = 0;
}

// ---------------------------------------------------------------------------

struct Kit::Impl {
    // A copy of the store's table entry plus the reading position. current means nothing until
    // has_current is set.
    struct File {
        const unsigned char* base = nullptr;
        std::uint64_t count = 0;
        std::uint32_t length = 0;
        bool has_current = false;
        std::uint32_t current = 0;  // the record last read from this file
    };
    struct Index {
        int file = 0;
        std::uint32_t keylen = 0;
        // Points into st.param.keys, so that vector must not change while the set is open. NXTREC
        // reads the segments through it.
        const KeyDecl* decl = nullptr;
        MDB_dbi dbi = 0;
        MDB_cursor* plain = nullptr;  // NXTREC's own cursor
        bool plain_on = false;        // plain sits on plain_rec's entry
        std::uint32_t plain_rec = 0;
    };
    // idx and live together tell three states apart: idx -1 was never positioned, live can go on,
    // and idx set without live means that the last read found nothing more or failed.
    struct Set {
        int idx = -1;       // index of the last FRSSET
        bool live = false;  // positioned inside its prefix
        std::uint64_t moved_at = 0;  // `stamp` of its last FRSSET or NXTSET, 0 for none
        std::uint32_t plen = 0;
        // A pointer into set_cur's storage, so set_cur must not be resized while sets exist.
        MDB_cursor** cursors = nullptr;  // its row of set_cur, by index
        // The target is copied here, so the caller's bytes need not outlive FRSSET.
        unsigned char prefix[MAX_KEY_LENGTH];
    };

    OpenStore st;
    bool open = false;
    bool instance = false;
    int err = 0;
    int errfile = 0;
    std::vector<File> files;
    std::vector<Index> idx;
    // Key number to position in idx, -1 where the file set has no such key.
    signed char by_key[MAX_KEY_NUMBER + 1];
    std::vector<Set> sets;
    std::vector<MDB_cursor*> set_cur;  // sets.size() x idx.size(), row per set
    int cur_set = -1;
    std::uint64_t stamp = 0;  // set calls and opens made in the Kit's life: never repeats
    std::uint64_t opened_at = 0;  // `stamp` of the open
    // Room for the longest key and the four-byte record number after it.
    unsigned char keybuf[MAX_KEY_LENGTH + 4];

    // Returns the code it records, so a caller can report and leave in one statement.
    int fail(int code, int file) {
        err = code;
        errfile = file;
        return code;
    }
    int ok() {
        err = 0;
        errfile = 0;
        return 0;
    }
    // The range test comes first because keyno arrives unchecked from the caller and indexes an
    // array.
    int index_of(int keyno) const {
        return keyno < 0 || keyno > MAX_KEY_NUMBER ? -1 : by_key[keyno];
    }
    // Cursors are closed before the vectors that hold them are cleared. Null slots, left by an
    // ALCSET that stopped halfway, are skipped.
    void free_sets() {
        for (MDB_cursor* c : set_cur)
            if (c) mdb_cursor_close(c);
        set_cur.clear();
        sets.clear();
        cur_set = -1;
    }
    // Ending a read-only transaction does not free its cursors, so they are closed here while the
    // environment still exists. stamp is left alone, which keeps later sessions and moves distinct
    // from earlier ones.
    void close_all() {
        free_sets();
        for (Index& i : idx)
            if (i.plain) mdb_cursor_close(i.plain);
        idx.clear();
        files.clear();
        st.close();
        open = false;
    }
    // The bodies of CHGSET, FRSSET and NXTSET, shared with the calls that
    // name their set.
    int chgset(int n) {
        if (!open) return fail(ERR_NOT_OPEN, 0);
        if (n < 0 || static_cast<std::size_t>(n) >= sets.size()) {
            cur_set = -1;
            return fail(ERR_BAD_SET, 0);
        }
        cur_set = n;
        return ok();
    }

    // The current set and the index of keyno for a read that moves the set;
    // nullptr after recording the failure.
    Set* moving_set(int keyno, int& i) {
        // by_key is filled by an open, so it is consulted only once one has succeeded. The failure
        // named is the first that applies: no open file set, then no current set, then an unknown
        // key.
        i = open && cur_set >= 0 ? index_of(keyno) : -1;
        if (i < 0) {
            fail(!open ? ERR_NOT_OPEN : cur_set < 0 ? ERR_BAD_SET : ERR_BAD_KEY, 0);
            return nullptr;
        }
        Set& s = sets[static_cast<std::size_t>(cur_set)];
        // Stamped before the outcome is known, so a read that fails after this point also counts
        // as a move.
        s.moved_at = ++stamp;
        return &s;
    }

    int frsset(int keyno, std::string_view target, int siglen, std::string_view* rec) {
        int i;
        Set* sp = moving_set(keyno, i);
        if (!sp) return err;
        Set& s = *sp;
        const Index& ix = idx[static_cast<std::size_t>(i)];
        std::size_t n = siglen < 0 ? 0 : static_cast<std::size_t>(siglen);
        // With siglen 10, a 5-byte target and an 8-byte key, n becomes 5. This also keeps the copy
        // below within both target and prefix.
        n = std::min({n, target.size(), std::size_t{ix.keylen}});
        s.idx = i;
        // Cleared before the seek, so each failure below leaves a set on which NXTSET reports its
        // end.
        s.live = false;
        s.plen = static_cast<std::uint32_t>(n);
        if (n) std::memcpy(s.prefix, target.data(), n);

        MDB_cursor* c = s.cursors[i];
        MDB_val k{n, s.prefix}, v;
        // MDB_SET_RANGE finds the first entry not below the prefix, but LMDB refuses an empty key
        // there, so an empty prefix starts at the first entry instead.
        int rc = mdb_cursor_get(c, &k, &v, n ? MDB_SET_RANGE : MDB_FIRST);
        if (rc == MDB_NOTFOUND) return fail(ERR_NO_RECORD, ix.file + 1);
        if (rc != 0) return fail(ERR_LMDB, ix.file + 1);
        // The seek may land past the prefix: for "12" with no such key it can stop at "13...",
        // which is not a match.
        if (k.mv_size < n || std::memcmp(k.mv_data, s.prefix, n) != 0) return fail(ERR_NO_RECORD, ix.file + 1);
        rc = deliver(ix, k, rec);
        s.live = rc == 0;
        return rc;
    }

    int nxtset(int keyno, std::string_view* rec) {
        int i;
        Set* sp = moving_set(keyno, i);
        if (!sp) return err;
        Set& s = *sp;
        const Index& ix = idx[static_cast<std::size_t>(i)];
        // Three different answers: the set was never positioned, it was positioned by another key,
        // or it has already run out.
        if (s.idx < 0) return fail(ERR_NO_CURRENT, ix.file + 1);
        if (s.idx != i) return fail(ERR_BAD_KEY, ix.file + 1);
        if (!s.live) return fail(ERR_END_OF_SET, ix.file + 1);

        MDB_cursor* c = s.cursors[i];
        MDB_val k, v;
        int rc = mdb_cursor_get(c, &k, &v, MDB_NEXT);
        // Leaving the prefix is treated like the end of the index. With plen 0 the comparison
        // passes for each entry, so the set runs through the whole index.
        if (rc == 0 && (k.mv_size < s.plen || std::memcmp(k.mv_data, s.prefix, s.plen) != 0)) rc = MDB_NOTFOUND;
        if (rc != 0) {
            // The cursor may already stand beyond the prefix, so the set must not be continued
            // from here.
            s.live = false;
            return fail(rc == MDB_NOTFOUND ? ERR_END_OF_SET : ERR_LMDB, ix.file + 1);
        }
        rc = deliver(ix, k, rec);
        s.live = rc == 0;
        return rc;
    }

    // Hands out the record an index entry points at; it becomes its data
    // file's current record.
    int deliver(const Index& ix, const MDB_val& k, std::string_view* rec) {
        File& f = files[static_cast<std::size_t>(ix.file)];
        // An entry is the key bytes followed by the record number: for a 5-byte key it has 9
        // bytes, with the number in the last four. The number also keeps records with equal keys
        // apart and in record order.
        if (k.mv_size != ix.keylen + 4) return fail(ERR_STORE_CORRUPT, ix.file + 1);
        std::uint32_t r = get_be32(static_cast<const unsigned char*>(k.mv_data) + ix.keylen);
        // Checked before the address is formed, so a bad entry cannot lead outside the file's
        // records.
        if (r >= f.count) return fail(ERR_STORE_CORRUPT, ix.file + 1);
        f.current = r;
        f.has_current = true;
        // rec may be null: the record then becomes current without being handed out.
        if (rec)
            *rec = std::string_view(reinterpret_cast<const char*>(f.base) + std::size_t{r} * f.length, f.length);
        return ok();
    }
};

Kit::Kit() : impl_(std::make_unique<Impl>()) {}
// The cursors are plain LMDB handles that no destructor of the vectors would close.
Kit::~Kit() { impl_->close_all(); }

// Only OPNISAM, STPUSR and CLISAM open or close the file set: each leaves
// session_ following it.
int Kit::OPNISAM(std::string_view param_path) {
    Impl& m = *impl_;
    // Set before the attempt, so after a failed open the error code can be read until STPUSR or
    // CLISAM.
    m.instance = true;
    // Returns before session_ is touched; the open session goes on unchanged.
    if (m.open) return m.fail(ERR_ALREADY_OPEN, 0);
    int rc;
    try {
        // Copying the path or growing the tables may throw, possibly with the store already open,
        // so the handler closes everything.
        rc = open_set(param_path);
    } catch (const std::exception&) {
        m.close_all();
        rc = m.fail(ERR_NO_MEMORY, 0);
    }
    session_ = m.open ? m.opened_at : 0;
    return rc;
}

// Builds Kit's tables from the opened store. open is set last, after each cursor exists, and a
// failure on the way closes everything again.
int Kit::open_set(std::string_view param_path) {
    Impl& m = *impl_;
    int file = 0;
    int rc = m.st.open(std::string(param_path), file);
    if (rc != 0) {
        m.close_all();
        return m.fail(rc, file);
    }
    // Filling each byte with 0xFF makes each signed char -1, the mark for an absent key.
    std::memset(m.by_key, -1, sizeof m.by_key);
    for (std::size_t i = 0; i < m.st.data.size(); ++i) {
        const OpenStore::Data& d = m.st.data[i];
        m.files.push_back(Impl::File{d.base, d.count, d.length, false, 0});
    }
    for (std::size_t i = 0; i < m.st.param.keys.size(); ++i) {
        const KeyDecl& k = m.st.param.keys[i];
        Impl::Index ix;
        ix.file = k.file;
        ix.keylen = k.length;
        ix.decl = &k;
        ix.dbi = m.st.index[i];
        if (mdb_cursor_open(m.st.txn, ix.dbi, &ix.plain) != 0) {
            m.close_all();
            return m.fail(ERR_LMDB, k.file + 1);
        }
        m.idx.push_back(ix);
        m.by_key[k.number] = static_cast<signed char>(i);
    }
    m.open = true;
    m.opened_at = ++m.stamp;
    return m.ok();
}

// Ends the session as CLISAM does, but returns nothing. With instance false, both error calls then
// give -1.
void Kit::STPUSR() {
    impl_->close_all();
    session_ = 0;
    impl_->instance = false;
    impl_->ok();
}

int Kit::CLISAM() {
    impl_->close_all();
    session_ = 0;
    impl_->instance = false;
    return impl_->ok();
}

int Kit::ALCSET(int n) {
    Impl& m = *impl_;
    if (!m.open) return m.fail(ERR_NOT_OPEN, 0);
    // The old sets go before n is looked at, so a refused n leaves none behind. An n of 0 succeeds
    // and also leaves none.
    m.free_sets();
    if (n < 0 || n > 4096) return m.fail(ERR_BAD_SET, 0);
    try {
        m.sets.resize(static_cast<std::size_t>(n));
        // Sized once, before row pointers are taken. With 3 sets and 4 indexes there are 12 slots,
        // and set 2's cursor for index 1 is slot 2 * 4 + 1 = 9.
        m.set_cur.assign(static_cast<std::size_t>(n) * m.idx.size(), nullptr);
    } catch (const std::exception&) {
        m.free_sets();
        return m.fail(ERR_NO_MEMORY, 0);
    }
    for (std::size_t s = 0; s < m.sets.size(); ++s) {
        m.sets[s].cursors = m.set_cur.data() + s * m.idx.size();
        for (std::size_t i = 0; i < m.idx.size(); ++i)
            if (mdb_cursor_open(m.st.txn, m.idx[i].dbi, &m.set_cur[s * m.idx.size() + i]) != 0) {
                m.free_sets();
                return m.fail(ERR_LMDB, 0);
            }
    }
    // Set 0 is current until CHGSET picks another.
    m.cur_set = n > 0 ? 0 : -1;
    return m.ok();
}

int Kit::CHGSET(int n) { return impl_->chgset(n); }

int Kit::FRSSET(int keyno, std::string_view target, int siglen, std::string_view* rec) {
    return impl_->frsset(keyno, target, siglen, rec);
}

int Kit::FRSSET(int set, int keyno, std::string_view target, int siglen, std::string_view* rec) {
    Impl& m = *impl_;
    // The named set stays current after the call; a bad number leaves none current and no cursor
    // is moved.
    if (int rc = m.chgset(set); rc != 0) return rc;
    return m.frsset(keyno, target, siglen, rec);
}

int Kit::NXTSET(int keyno, std::string_view* rec) { return impl_->nxtset(keyno, rec); }

int Kit::NXTSET(int set, int keyno, std::string_view* rec) {
    Impl& m = *impl_;
    if (int rc = m.chgset(set); rc != 0) return rc;
    return m.nxtset(keyno, rec);
}

int Kit::NXTREC(int keyno, std::string_view* rec) {
    Impl& m = *impl_;
    if (!m.open) return m.fail(ERR_NOT_OPEN, 0);
    int i = m.index_of(keyno);
    if (i < 0) return m.fail(ERR_BAD_KEY, 0);
    Impl::Index& ix = m.idx[static_cast<std::size_t>(i)];
    const Impl::File& f = m.files[static_cast<std::size_t>(ix.file)];
    if (!f.has_current) return m.fail(ERR_NO_CURRENT, ix.file + 1);

    MDB_val k, v;
    int rc;
    // When the cursor already sits on the current record's entry, one step is enough. A read
    // through another key or set, or RESEAT, may have changed the current record, and then the
    // entry must be sought first.
    if (!(ix.plain_on && ix.plain_rec == f.current)) {
        // Seek this index's entry of the current record: its key bytes and number.
        const unsigned char* r = f.base + std::size_t{f.current} * f.length;
        std::size_t at = 0;
        // Segments are joined in declared order: 0+5 and 20+3 give 8 key bytes, and the record
        // number makes the sought entry 12 bytes long.
        for (const Segment& g : ix.decl->segs) {
            std::memcpy(m.keybuf + at, r + g.offset, g.length);
            at += g.length;
        }
        put_be32(m.keybuf + at, f.current);
        k = MDB_val{at + 4, m.keybuf};
        rc = mdb_cursor_get(ix.plain, &k, &v, MDB_SET_RANGE);
        // The seek has moved the cursor, so the old position no longer holds even if the entry is
        // not found.
        ix.plain_on = false;
        // Only the exact entry will do. A neighbouring one means that the index lacks a record the
        // data file has.
        if (rc != 0 || k.mv_size != at + 4 || std::memcmp(k.mv_data, m.keybuf, at + 4) != 0)
            return m.fail(rc == 0 || rc == MDB_NOTFOUND ? ERR_STORE_CORRUPT : ERR_LMDB, ix.file + 1);
    }
    rc = mdb_cursor_get(ix.plain, &k, &v, MDB_NEXT);
    if (rc != 0) {
        // The cursor stays on the last entry, so the current record's entry
        // is found again by the seek above.
        ix.plain_on = false;
        return m.fail(rc == MDB_NOTFOUND ? ERR_END_OF_SET : ERR_LMDB, ix.file + 1);
    }
    rc = m.deliver(ix, k, rec);
    ix.plain_on = rc == 0;
    // deliver has just made the new record current, so the next call can step without seeking.
    if (rc == 0) ix.plain_rec = m.files[static_cast<std::size_t>(ix.file)].current;
    return rc;
}

// A fresh ALCSET starts each set at 0 again, and closing the file set makes the answer 0 too.
std::uint64_t Kit::set_moved(int n) const {
    const Impl& m = *impl_;
    if (!m.open || n < 0 || static_cast<std::size_t>(n) >= m.sets.size()) return 0;
    return m.sets[static_cast<std::size_t>(n)].moved_at;
}

int Kit::RESEAT(int keyno, std::string_view rec) {
    Impl& m = *impl_;
    if (!m.open) return m.fail(ERR_NOT_OPEN, 0);
    int i = m.index_of(keyno);
    if (i < 0) return m.fail(ERR_BAD_KEY, 0);
    Impl::File& f = m.files[static_cast<std::size_t>(m.idx[static_cast<std::size_t>(i)].file)];
    const int file = m.idx[static_cast<std::size_t>(i)].file + 1;
    // Only a whole record of the file, at a record boundary.
    const auto at = reinterpret_cast<std::uintptr_t>(rec.data()), base = reinterpret_cast<std::uintptr_t>(f.base);
    // The order of tests matters: a zero length would break the remainder, and an address below
    // base would wrap in the subtraction. With 100-byte records, an offset of 250 is refused,
    // while 300 is record 3 if count is above 3.
    if (f.length == 0 || rec.size() != f.length || at < base || (at - base) % f.length != 0 ||
        (at - base) / f.length >= f.count)
        return m.fail(ERR_NO_CURRENT, file);
    f.current = static_cast<std::uint32_t>((at - base) / f.length);
    // The index cursors stay where they are; NXTREC compares plain_rec with current and seeks when
    // they differ.
    f.has_current = true;
    return m.ok();
}

bool Kit::is_open() const { return impl_->open; }
int Kit::isam_error_code() const { return impl_->instance ? impl_->err : -1; }
int Kit::isam_error_file() const { return impl_->instance ? impl_->errfile : -1; }

// dev and ino are left untouched when the answer is false.
bool Kit::store_identity(std::uint64_t& dev, std::uint64_t& ino) const {
    if (!impl_->open) return false;
    dev = impl_->st.dev;
    ino = impl_->st.ino;
    return true;
}

}  // namespace store
