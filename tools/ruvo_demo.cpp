// A host program: starts the library on a data directory, checks and corrects
// a few addresses, splits a few last lines, lists what the database holds
// behind a few postal codes, writes the statement of accuracy and shuts down.
// Linked against the shared library.
//
// The library's texts are ISO 8859-1; on a terminal whose locale is UTF-8
// they are converted for display (the library is not asked for anything else).
#include <langinfo.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "ruvo.h"

namespace {

bool utf8_terminal = false;

// Library text as the terminal shows it.
std::string shown(const char* latin1) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(latin1); *p; ++p) {
        if (*p < 0x80 || !utf8_terminal) {
            out += static_cast<char>(*p);
        } else {
            out += static_cast<char>(0xC0 | (*p >> 6));
            out += static_cast<char>(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

// Formats a line of library text in ISO 8859-1, so that field widths count
// characters, then writes it converted for the terminal.
[[gnu::format(printf, 2, 3)]] void say(FILE* to, const char* fmt, ...) {
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, fmt, again);
    va_end(again);
    std::fputs(shown(line.c_str()).c_str(), to);
}

void usage(FILE* to) {
    std::fputs(
        "usage: ruvo-demo [--] DATA_DIR [STATEMENT_FILE]\n"
        "       ruvo-demo --help\n"
        "Starts the library on DATA_DIR (a data directory built by ruvo-mkdata), checks\n"
        "and corrects a few addresses, splits a few last lines, lists the records behind\n"
        "a few postal codes and, given STATEMENT_FILE, writes a statement of accuracy\n"
        "there.\n",
        to);
}

void show_error(const char* what) {
    char msg[256];
    kovo_ruvo_geterr(msg, sizeof msg);
    say(stderr, "ruvo-demo: %s: %s\n", what, msg);
}

void check(int flags, const char* line1, const char* last_line) {
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext d;
    int r = kovo_ruvo_match3(flags, line1, "", last_line, &addr, &d);
    char msg[256];
    kovo_ruvo_geterr(msg, sizeof msg);
    say(stdout, "  %-22s %-36s -> %s %d %-26s | %s, %s %s  %s\n", line1, last_line, d.status, r, msg,
        addr.address_line_1, addr.municipality, addr.province, addr.postal_code);
}

void split(const char* line) {
    char muni[64], prov[32], code[16];
    int r = kovo_ruvo_parse(line, muni, sizeof muni, prov, sizeof prov, code, sizeof code);
    say(stdout, "  %-34s -> [%s] [%s] [%s]%s\n", line, muni, prov, code, r == 1 ? " (US)" : "");
}

// Line 1 and last line of each address of the statement batch.
const char* const kBatch[] = {
    "151 PRINCESS ST",  "KINGSTON ON K7L1A2", "150 PRINSESS ST",  "KINGSTON ON K7L1A3",
    "PO BOX 600 STN MAIN", "KINGSTON ON K7L4V2", "9999 PRINCESS ST", "KINGSTON ON K7L1A3",
};

}  // namespace

int main(int argc, char** argv) {
    const char* operands[2] = {};
    int count = 0;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        if (options && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
            usage(stdout);
            return 0;
        }
        if (options && std::strcmp(argv[i], "--") == 0) {
            options = false;
        } else if (options && argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "ruvo-demo: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        } else if (count == 2) {
            usage(stderr);
            return 2;
        } else {
            operands[count++] = argv[i];
        }
    }
    if (count == 0) {
        usage(stderr);
        return 2;
    }
    const char* const data_dir = operands[0];
    const char* const statement = operands[1];

    std::setlocale(LC_CTYPE, "");
    utf8_terminal = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    char version[KOVO_RUVO_VERSION_SIZE];
    kovo_ruvo_version(version);
    say(stdout, "%s\n", version);

    if (kovo_ruvo_init(data_dir) != 0) {
        show_error("initialisation failed");
        return 1;
    }
    std::printf("initialised on %s\n", data_dir);

    std::printf("address checks (status, result, message | address):\n");
    check(0, "151 PRINCESS ST", "KINGSTON ON K7L1A2");
    check(0, "150 PRINSESS AVE", "KINGSTN ON K7L1A3");
    check(0, "150 KING ST", "KINGSTON ON K7L1C7");
    check(KOVO_RUVO_MATCH_ACCENTS, "11 RUE FRECHETTE", "SAINT-JEAN-SUR-RICHELIEU QC J3B1G4");
    check(KOVO_RUVO_MATCH_LANG_ENGLISH, "150 RUE CHAMPLAIN", "IBERVILLE QC J3B1C5");
    check(KOVO_RUVO_MATCH_CAPITALS, "9999 PRINCESS ST", "KINGSTON ON K7L1A3");
    check(0, "PO BOX 12 STN MAIN", "KINGSTON ON K7L4V1");
    check(0, "1 MAIN ST", "BUFFALO NY 14201");

    std::printf("last lines:\n");
    for (const char* line : {"KINGSTON ON K7L 3N6", "ST-JEAN-SUR-RICHELIEU, QC J3B1A1",
                             "OTTAWA, ONTARIO, K1A 0B1", "BUFFALO NY 14201-1234"})
        split(line);

    std::printf("postal codes:\n");
    for (const char* code : {"K0H 2T0", "K7K1H7", "J3B 1A1", "Z9Z9Z9"}) {
        kovo_ruvo_search_rec rec;
        int r = kovo_ruvo_addrsearch2(KOVO_RUVO_SEARCH_ACCENTS, code, KOVO_RUVO_SEARCH_FIRST, &rec);
        if (r != 0) std::printf("  %-8s not found (%d)\n", code, r);
        for (; r == 0; r = kovo_ruvo_addrsearch2(KOVO_RUVO_SEARCH_ACCENTS, code, KOVO_RUVO_SEARCH_NEXT, &rec))
            say(stdout, "  %-8s type %c  %s %s  %s %s %s  %s %s %s\n", code, rec.record_type,
                rec.municipality, rec.province, rec.begin_number, rec.street_name, rec.street_type,
                rec.service, rec.route_number, rec.installation_area);
    }

    if (statement) {
        // The statement covers only checks made with its settings (record
        // language, cosmetic rule): reset it, run such a batch, then write it.
        kovo_ruvo_report(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        std::printf("statement batch:\n");
        for (const char* const* a : {kBatch, kBatch + 2, kBatch + 4, kBatch + 6})
            check(KOVO_RUVO_MATCH_COSMETIC, a[0], a[1]);
        int r = kovo_ruvo_report(statement, "SAMPLE CUSTOMER", "1 MAIN ST", nullptr, nullptr,
                                 "0000000", "ruvo-demo", 1);
        std::printf("statement %s: %d\n", statement, r);
    }
    kovo_ruvo_clean();
    std::printf("done\n");
    return 0;
}
