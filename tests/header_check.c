/* Compiled as every C and C++ standard a host may use: only the public
** header and what it declares. */
#include "ruvo.h"

int header_check(void);

int header_check(void) {
    kovo_ruvo_addr addr;
    kovo_ruvo_detail_ext detail;
    kovo_ruvo_search_rec rec;
    char buf[KOVO_RUVO_VERSION_SIZE];
    (void)rec;
    return kovo_ruvo_version(buf) + kovo_ruvo_match3(KOVO_RUVO_MATCH_ACCENTS, "", "", "", &addr, &detail) +
           zud_build_number;
}
