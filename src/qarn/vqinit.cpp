// Engine start-up and shut-down.
#include "qarn/vqinit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "qarn/engine.h"
#include "store/kit.h"

namespace qarn {

namespace {

// VQINIT and VQCLEAN both memset the whole struct, so a member that owns memory or has a
// nontrivial copy must not be added to it.
static_assert(std::is_trivially_copyable_v<Tables>, "tables are zeroed bytewise");

template <int N>
void blank_rows(RefTable<N>& t) {
    for (int i = 0; i < N; ++i) {
        t.text[i].set("                              ");  // 30 blanks
        t.code[i] = ' ';
        t.field_a[i].lset("");
        t.field_b[i].lset("");
    }
}

// Fills entries 1 to 49 in two forms, so 21 gives "TWENTY FIRST" and "21ST". Entry 0 is not
// written and stays zeroed from VQINIT's memset.
void fill_nums(Nums& n) {
    static constexpr const char* units[] = {
        "",          "FIRST",      "SECOND",     "THIRD",       "FOURTH",
        "FIFTH",     "SIXTH",      "SEVENTH",    "EIGHTH",      "NINTH",
        "TENTH",     "ELEVENTH",   "TWELFTH",    "THIRTEENTH",  "FOURTEENTH",
        "FIFTEENTH", "SIXTEENTH",  "SEVENTEENTH", "EIGHTEENTH", "NINETEENTH"};
    static constexpr const char* tens[] = {"", "", "TWENTY", "THIRTY", "FORTY"};
    static constexpr const char* tenths[] = {"", "", "TWENTIETH", "THIRTIETH", "FORTIETH"};
    for (int i = 1; i <= 49; ++i) {
        Text<16> word;
        if (i < 20) {
            word.assign(units[i]);
        } else if (i % 10 == 0) {
            // A round ten has its own ordinal: 30 takes tenths[3], "THIRTIETH", where 31 joins
            // tens[3] and units[1] as "THIRTY FIRST".
            word.assign(tenths[i / 10]);
        } else {
            word.assign(tens[i / 10]);
            word.push_back(' ');
            word.append(units[i % 10]);
        }
        n.ordinal_words[i].lset(word);

        const char* suffix = "TH";
        // 11, 12 and 13 keep "TH" despite their last digit: 12 becomes "12TH", 22 becomes "22ND".
        if (i % 100 < 11 || i % 100 > 13) {
            if (i % 10 == 1) suffix = "ST";
            if (i % 10 == 2) suffix = "ND";
            if (i % 10 == 3) suffix = "RD";
        }
        char digits[8];
        std::snprintf(digits, sizeof digits, "%d%s", i, suffix);
        n.ordinal_digits[i].lset(digits);
    }
}

// Returns 0, VQINIT's failure value, so that a caller can report and leave in one statement.
int fail(Engine& e, StartMessage& message, const char* text) {
    message.set(text);
    e.start.qar_error = 2;
    return 0;
}

}  // namespace

int VQENV(Engine& e, int slot, std::string_view text) {
    if (slot == 0) e.start.vqenv_data.set(text);
    return 1;
}

int VQERROR(const Engine& e) { return e.start.qar_error; }

void VQCLRST(Engine& e) {
    std::memset(e.start.VQSTAT_REC, 0, sizeof e.start.VQSTAT_REC);
}

int VQINIT(Engine& e, StartMessage& message, int mode) {
    message.set(" Done OK");

    // A directory set through VQENV wins; the environment is read only when that one is empty.
    std::string_view dir = e.start.vqenv_data.view();
    if (dir.empty()) {
        const char* env = std::getenv("VQ_DATA");
        if (env == nullptr) return fail(e, message, "VQ_DATA not set.");
        dir = env;
    }
    // Accepts at most 1008 characters, which leaves room in the 1023-character param for the file
    // name appended below.
    if (dir.size() + 16 > 1024) return fail(e, message, "VQ_DATA path is too long.");
    // The variable may be set but empty, and back() must not be called on an empty view. The
    // closing slash is required because the file name is appended directly.
    if (dir.empty() || dir.back() != '/') return fail(e, message, "VQ_DATA not formatted correctly.");

    Text<1023> param(dir);
    param.append(mode == 1 ? "pmail.p" : "mail.p");
    if (e.isam.kit.OPNISAM(param) != 0) {
        int code = e.isam.kit.isam_error_code();
        int file = e.isam.kit.isam_error_file();
        std::snprintf(message.b, sizeof message.b,
                      "Parameter mail.p error. File name: %s  Err: %d File: %d", "mail.p", code, file);
        e.isam.kit.STPUSR();
        e.start.qar_error = 2;
        return 0;
    }
    e.isam.kit.ALCSET(21);

    // Always load into empty tables: rows left over from an earlier start
    // would break the sorted order that Tlokup searches.
    Tables& t = e.tables;
    // Must come before blank_rows, whose spaces it would otherwise wipe out.
    std::memset(&t, 0, sizeof t);
    blank_rows(t.VQSUITE);
    blank_rows(t.VQSTREET);
    blank_rows(t.VQDIRECT);
    blank_rows(t.VQINSTALL);
    blank_rows(t.VQDELIVERY);
    blank_rows(t.VQPROVINCE);
    for (auto& row : t.PARAM_MSG) row.lset("");

    StartMessage loader = {};
    if (Nloadfile(e, loader) == 0) {
        VQCLEAN(e);
        // Message and error class are set after VQCLEAN, which resets qar_error to 0.
        std::snprintf(message.b, sizeof message.b, "Could not load tables. File: %s", "vqtabl.seq");
        e.start.qar_error = 2;
        return 0;
    }

    fill_nums(t.NUMS);
    index_tables(t);
    VQCLRST(e);
    message.set(" ");
    e.start.qar_error = 0;
    return 1;
}

// Also VQINIT's way out when the tables fail to load. The directory in vqenv_data is kept, so a
// later VQINIT can start again without another VQENV call.
int VQCLEAN(Engine& e) {
    e.isam.kit.CLISAM();
    Clear_Memory(e);
    std::memset(&e.tables, 0, sizeof e.tables);
    std::memset(e.err.PARAM_ERR, 0, sizeof e.err.PARAM_ERR);
    e.parse.BEFORE = {};
    e.parse.VALID = {};
    e.parse.DIR_CHUNK = 0;
    e.chek = CheckerState{};
    VQCLRST(e);
    e.start.qar_error = 0;
    return 0;
}

}  // namespace qarn
