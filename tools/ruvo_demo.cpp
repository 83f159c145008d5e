// A host program: starts the library on a data directory, splits a few last
// lines, lists what the database holds behind a few postal codes, writes the
// statement of accuracy and shuts down. Linked against the shared library.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ruvo.h"

namespace {

void show_error(const char* what) {
    char msg[256];
    kovo_ruvo_geterr(msg, sizeof msg);
    std::fprintf(stderr, "ruvo-demo: %s: %s\n", what, msg);
}

void split(const char* line) {
    char muni[64], prov[32], code[16];
    int r = kovo_ruvo_parse(line, muni, sizeof muni, prov, sizeof prov, code, sizeof code);
    std::printf("  %-34s -> [%s] [%s] [%s]%s\n", line, muni, prov, code, r == 1 ? " (US)" : "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ruvo-demo DATA_DIR [STATEMENT_FILE]\n");
        return 2;
    }
    char version[KOVO_RUVO_VERSION_SIZE];
    kovo_ruvo_version(version);
    std::printf("%s\n", version);

    if (kovo_ruvo_init(argv[1]) != 0) {
        show_error("initialisation failed");
        return 1;
    }
    std::printf("initialised on %s\n", argv[1]);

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
            std::printf("  %-8s type %c  %s %s  %s %s %s  %s %s %s\n", code, rec.record_type,
                        rec.municipality, rec.province, rec.begin_number, rec.street_name,
                        rec.street_type, rec.service, rec.route_number, rec.installation_area);
    }

    if (argc > 2) {
        int r = kovo_ruvo_report(argv[2], "SAMPLE CUSTOMER", "1 MAIN ST", nullptr, nullptr,
                                 "0000000", "ruvo-demo", 1);
        std::printf("statement %s: %d\n", argv[2], r);
    }
    kovo_ruvo_clean();
    std::printf("done\n");
    return 0;
}
