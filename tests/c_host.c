/* A host written in C: the public header must compile as C and the shared
** library must serve it, in the build tree and once installed. Exits non-zero
** on the first unexpected result. */
#include <stdio.h>
#include <string.h>

#include "ruvo.h"

#define CHECK(cond)                                                  \
    do {                                                             \
        if (!(cond)) {                                               \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            return 1;                                                \
        }                                                            \
    } while (0)

int main(int argc, char **argv) {
    char version[KOVO_RUVO_VERSION_SIZE];
    char muni[40], prov[8], code[12], msg[256];
    kovo_ruvo_search_rec rec;
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext detail;

    CHECK(argc == 2);
    CHECK(kovo_ruvo_version(version) == KOVO_RUVO_VERSION_NUMBER);
    CHECK(strlen(version) == KOVO_RUVO_VERSION_SIZE - 1);

    CHECK(kovo_ruvo_parse("KINGSTON ON K7L 3N6", muni, sizeof muni, prov, sizeof prov,
                          code, sizeof code) == 0);
    CHECK(strcmp(muni, "KINGSTON") == 0 && strcmp(prov, "ON") == 0);

    CHECK(kovo_ruvo_addrsearch(0, "K7K1H7", KOVO_RUVO_SEARCH_FIRST, &rec) ==
          KOVO_RUVO_SEARCH_INVALID);
    CHECK(kovo_ruvo_init(argv[1]) == 0);
    CHECK(kovo_ruvo_geterr(msg, sizeof msg) == 0);
    CHECK(kovo_ruvo_addrsearch(0, "K7K1H7", KOVO_RUVO_SEARCH_FIRST, &rec) == 0);
    CHECK(rec.record_type == '1');
    CHECK(kovo_ruvo_report(NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1) == 0);
    /* Misspelt street, wrong street type and misspelt municipality: corrected
    ** from the postal database. */
    CHECK(kovo_ruvo_match3(0, "150 PRINSESS AVE", "", "KINGSTN ON K7L1A3", &addr, &detail) == 0);
    CHECK(strcmp(detail.status, "C") == 0);
    CHECK(strcmp(addr.address_line_1, "150 Princess St") == 0);
    CHECK(strcmp(addr.municipality, "Kingston") == 0 && strcmp(addr.province, "ON") == 0);
    CHECK(strcmp(addr.postal_code, "K7L 1A3") == 0);
    CHECK(kovo_ruvo_clean() == 0);
    CHECK(zud_build_number > 0 && zud_build_version != NULL && zud_build_info != NULL);
    return 0;
}
