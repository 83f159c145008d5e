/*
** libruvo-1.5: checks and corrects Canadian postal addresses against a postal
** database, searches that database by postal code, splits free-form last
** lines and writes a statement of accuracy.
**
** This header is the library's reference: every exported function and datum
** is declared and documented here, and nothing else leaves the library.
**
** Threads: the library keeps one process-wide state and is not re-entrant.
** A host calls it from one thread at a time.
**
** Text: all texts are bytes in ISO 8859-1, never UTF-8.
*/
#ifndef KOVO_RUVO_H
#define KOVO_RUVO_H

#ifdef __cplusplus
extern "C" {
#endif

/* Marks the exported declarations. A build may define it beforehand; a
** compiler without GNU attributes gets plain declarations. */
#ifndef KOVO_RUVO_API
#if defined(__GNUC__) && __GNUC__ >= 4
#define KOVO_RUVO_API __attribute__((visibility("default")))
#else
#define KOVO_RUVO_API
#endif
#endif

/*
** ---------------------------------------------------------------------------
** Lifecycle, errors and version
** ---------------------------------------------------------------------------
**
** A host initialises the library once on a data directory, calls the other
** functions, and shuts the library down with kovo_ruvo_clean(). Address checks
** and postal-code searches need an initialised library; every other function
** works in either state. To change the data directory or the parameter file,
** call kovo_ruvo_clean() and initialise again: a second initialisation without
** kovo_ruvo_clean() fails with 2 and (unless its path is refused as too long)
** leaves the library not initialised.
**
** No C++ exception ever leaves a function of the library: one that cannot
** finish (for instance for lack of memory) returns its documented failure
** code instead.
*/

/* Result of kovo_ruvo_version(): major version in the high byte, minor in the low. */
#define KOVO_RUVO_VERSION_NUMBER 0x105
/* Size in bytes of the version text that kovo_ruvo_version() writes, NUL included. */
#define KOVO_RUVO_VERSION_SIZE 42
/* Flag of kovo_ruvo_init2(): open the parameter file "pmail.p" instead of "mail.p". */
#define KOVO_RUVO_INIT_PMAIL 0x1u

/*
** kovo_ruvo_init2() starts the library on the data directory at path (a
** NUL-terminated text; a "/" is always appended to it) and opens the postal
** database through the parameter file that flags select: "pmail.p" when bit 0
** (KOVO_RUVO_INIT_PMAIL) is set, else "mail.p"; the other bits are ignored.
** It returns 0 on success, 1 when path is NULL, empty, or 4094 characters or
** longer, and 2 when the engine cannot start: the directory is 1008 characters
** or longer, the parameter file or the store cannot be opened (also when the
** library is already initialised), or a reference table exceeds its capacity.
** The code and a message are kept for kovo_ruvo_geterr(): 0 and " " on
** success; 1 and "Invalid parameters"; 2 and "VQ_DATA path is too long.",
** "Parameter mail.p error. File name: mail.p  Err: <store error code> File:
** <file number>" (naming "mail.p" also for "pmail.p") or "Could not load
** tables. File: vqtabl.seq". Success clears the statistics and makes the
** statement of accuracy valid (see kovo_ruvo_report()).
**
** Store error codes in the "Parameter mail.p error" message (File: 0 is the
** parameter file or the store as a whole, n the n-th data file it lists):
**   1 parameter file missing, unreadable, not a regular file or over 1 MiB
**   2 parameter file malformed      3 the database is already open
**   4 store missing, unreadable or not a regular file
**   5 not a store of this library (also a store built before checksums)
**   6 store file cut short          7 store built from another parameter file
**   8 store incomplete              9 store contents inconsistent
**  10 other failure of LMDB
**  17 store damaged: its checksum does not match its contents; rebuild it
**     with ruvo-mkdata (checked before any of the store is used)
**  18 out of memory
** Only regular files are opened: a device or FIFO named as a parameter file
** or store is refused at once, never read from or waited on.
**
** Caveats: a call on an initialised library fails with 2 and the "Parameter
** mail.p error" message (the database is already open) and leaves it not
** initialised; the tables and statistics of the earlier initialisation then
** stay in memory until kovo_ruvo_clean(). A failed call leaves the library
** not initialised, except that a path refused before the database is reached
** (result 1, or 2 with "VQ_DATA path is too long.") changes nothing else: an
** initialised library stays initialised. Relative paths are taken from the
** current directory.
*/
KOVO_RUVO_API int kovo_ruvo_init2(const char *path, unsigned int flags);

/*
** kovo_ruvo_init() is kovo_ruvo_init2(path, 0): it opens the postal database
** through "mail.p", with the same results, kept error and caveats.
*/
KOVO_RUVO_API int kovo_ruvo_init(const char *path);

/*
** kovo_ruvo_geterr() copies the message of the last initialisation or address
** check into buf: at most len - 1 bytes, then NULs up to and including
** buf[len - 1]. When buf is NULL or len is below 1 it writes nothing. It
** returns the code of that call (0 success). Searches, the last-line splitter,
** the statement and kovo_ruvo_clean() leave code and message unchanged.
** Messages are at most 255 bytes.
*/
KOVO_RUVO_API int kovo_ruvo_geterr(char *buf, int len);

/*
** kovo_ruvo_clean() closes the postal database and empties the engine's
** tables, work records and statistics; the library is then not initialised.
** It is harmless before initialisation and may be called twice. It leaves the
** last error and the validity of the statement alone. Returns 0.
*/
KOVO_RUVO_API int kovo_ruvo_clean(void);

/*
** kovo_ruvo_version() writes the version text "Ruvomark Extension version 1.5
** (build 35)" and its NUL, KOVO_RUVO_VERSION_SIZE (42) bytes, into buf when
** buf is not NULL; buf must hold that many bytes. It returns
** KOVO_RUVO_VERSION_NUMBER (0x105, decimal 261) in every case.
*/
KOVO_RUVO_API int kovo_ruvo_version(char *buf);

/*
** Build data, read-only: the build number (35), the version ("1.5") and the
** version text ("Ruvomark Extension version 1.5 (build 35)").
*/
KOVO_RUVO_API extern int zud_build_number;
KOVO_RUVO_API extern const char *zud_build_version;
KOVO_RUVO_API extern const char *zud_build_info;

/*
** ---------------------------------------------------------------------------
** Address check
** ---------------------------------------------------------------------------
**
** kovo_ruvo_match(), kovo_ruvo_match2() and kovo_ruvo_match3() check one
** Canadian address against the postal database and correct it where they
** can. The caller gives two address lines and a last line (municipality,
** province and postal code in free form); the library splits the last line
** as kovo_ruvo_parse() does, checks the address, and writes the standardised
** address into a kovo_ruvo_addr and its components into a kovo_ruvo_detail
** (or a kovo_ruvo_detail_ext). The library must be initialised.
*/

/* Match flags. The low two bits choose the result language. */
#define KOVO_RUVO_MATCH_LANG_MASK 0x03
#define KOVO_RUVO_MATCH_LANG_RECORD 0x00  /* the language of the matched record */
#define KOVO_RUVO_MATCH_LANG_ENGLISH 0x01
#define KOVO_RUVO_MATCH_LANG_FRENCH 0x02  /* 0x03 is refused with -1 */
/* Output in capitals (the input is upper-cased before the check); else mixed case. */
#define KOVO_RUVO_MATCH_CAPITALS 0x04
/* No effect on the check; a call with either set makes the statement invalid. */
#define KOVO_RUVO_MATCH_OPTION_08 0x08
#define KOVO_RUVO_MATCH_OPTION_10 0x10
/* An address whose only error is cosmetic is reported valid, the input unchanged. */
#define KOVO_RUVO_MATCH_COSMETIC 0x20
/* Municipality and street names in their accented ISO 8859-1 form. */
#define KOVO_RUVO_MATCH_ACCENTS 0x40

/* Results of the match functions besides 0 (valid or corrected) and the
** error codes 1 to 12 of kovo_ruvo_errmap. */
#define KOVO_RUVO_MATCH_BAD_LANGUAGE (-1)
#define KOVO_RUVO_MATCH_UNKNOWN 3

/* Sizes in bytes of the caller's blocks. */
#define KOVO_RUVO_ADDR_SIZE 240
#define KOVO_RUVO_DETAIL_SIZE 144
#define KOVO_RUVO_DETAIL_EXT_SIZE 313

/*
** The standardised address. Each field is a NUL-terminated text without
** trailing blanks; the bytes after its NUL are not defined.
*/
typedef struct kovo_ruvo_addr {
    char address_line_1[80];   /*   0: at most 50 characters */
    char address_line_2[80];   /*  80: at most 50 characters */
    char municipality[32];     /* 160: at most 30 characters */
    char province[32];         /* 192: at most 25 characters (see kovo_ruvo_match2()) */
    char postal_code[16];      /* 224: "A9A 9A9" for a Canadian code, else at most 10 characters */
} kovo_ruvo_addr;

/*
** The components of the checked address, NUL-terminated texts as in
** kovo_ruvo_addr. The delivery designator and number are the general-delivery
** word (and no number), else the route's service type and route number, else
** the box type and box number, else both empty.
*/
typedef struct kovo_ruvo_detail {
    char civic_number[8];            /*   0: at most 6 characters */
    char civic_suffix[4];            /*   8: "", "1/4", "1/2", "3/4" or a letter */
    char street_name[32];            /*  12: at most 30 characters */
    char street_type[8];             /*  44: at most 6 characters */
    char street_direction[4];        /*  52: at most 2 characters */
    char unit_designator[8];         /*  56: at most 6 characters */
    char unit_number[8];             /*  64: at most 6 characters */
    char delivery_designator[8];     /*  72: at most 6 characters */
    char delivery_number[8];         /*  80: at most 6 characters */
    char installation_area[32];      /*  88: at most 30 characters */
    char installation_type[8];       /* 120: at most 6 characters */
    char installation_qualifier[16]; /* 128: at most 15 characters */
} kovo_ruvo_detail;

/*
** kovo_ruvo_detail followed by texts that kovo_ruvo_match3() builds from it.
*/
typedef struct kovo_ruvo_detail_ext {
    kovo_ruvo_detail detail;         /*   0 */
    char civic_text[16];             /* 144: civic number and suffix ("12 1/2", "12A") */
    char street_line[64];            /* 160: name, type, direction; type first in French */
    char language[3];                /* 224: "en", "fr", or "" when the result has none */
    char status[2];                  /* 227: "V" valid, "C" corrected, else "N" */
    char extra_information[80];      /* 229: at most 50 characters, the caller's bytes kept */
    char lvr[2];                     /* 309: "Y" large-volume receiver, else "N" */
    char rural[2];                   /* 311: "Y" rural postal code of an accepted address */
} kovo_ruvo_detail_ext;

#if defined(__cplusplus)
static_assert(sizeof(kovo_ruvo_addr) == KOVO_RUVO_ADDR_SIZE, "kovo_ruvo_addr layout");
static_assert(sizeof(kovo_ruvo_detail) == KOVO_RUVO_DETAIL_SIZE, "kovo_ruvo_detail layout");
static_assert(sizeof(kovo_ruvo_detail_ext) == KOVO_RUVO_DETAIL_EXT_SIZE, "kovo_ruvo_detail_ext layout");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(kovo_ruvo_addr) == KOVO_RUVO_ADDR_SIZE, "kovo_ruvo_addr layout");
_Static_assert(sizeof(kovo_ruvo_detail) == KOVO_RUVO_DETAIL_SIZE, "kovo_ruvo_detail layout");
_Static_assert(sizeof(kovo_ruvo_detail_ext) == KOVO_RUVO_DETAIL_EXT_SIZE, "kovo_ruvo_detail_ext layout");
#endif

/*
** kovo_ruvo_match2() checks the address of line1, line2 and last_line
** (NUL-terminated texts; NULL counts as empty) and copies the result into
** addr and detail, each of which may be NULL (nothing is copied there; the
** check still runs and counts in the statistics).
**
** The lines are read as kovo_ruvo_parse() writes its outputs (white space
** squeezed, accents folded to plain letters) and at most 50 characters of
** each are used; the last line is split into municipality (30), province (25)
** and postal code (10). The country is always Canada.
**
** flags: KOVO_RUVO_MATCH_LANG_* (result language), KOVO_RUVO_MATCH_CAPITALS,
** KOVO_RUVO_MATCH_COSMETIC, KOVO_RUVO_MATCH_ACCENTS; KOVO_RUVO_MATCH_OPTION_08
** and _10 change nothing in the check. Other bits are ignored.
**
** Returns 0 when the address is valid or was corrected; 1 to 12, the code that
** kovo_ruvo_errmap gives the smallest error number of the result's messages,
** when it is not valid (12: not processable, i.e. a US ZIP code, or neither a
** Canadian postal code nor a known province); 3 with "Unknown error" when the
** result carries no usable error number; and KOVO_RUVO_MATCH_BAD_LANGUAGE (-1)
** for language bits 3, at once: no check, addr, detail and the statement
** untouched, and kovo_ruvo_geterr() then gives 0 and "No error" (not the
** error of an earlier call). Every other result is kept for
** kovo_ruvo_geterr(): 0 with "No error", or the code with the text of the
** error's message after its number (at most 26 characters).
**
** The blocks are filled also when the address is not valid: then with the
** address as the checker gives it back (mostly the caller's input) and
** components that are mostly empty, without accent conversion. The province
** is the two-letter code in a valid or corrected result, but an old
** abbreviation as written ("ONT", "PQ") comes back as written unless the
** province itself was changed or filled in; a rural address accepted as
** entered gives the caller's province; a refused one gives the caller's
** province in capitals (an old abbreviation as its code). With
** KOVO_RUVO_MATCH_ACCENTS a valid or corrected result has its accented
** letters in ISO 8859-1 (capitals with KOVO_RUVO_MATCH_CAPITALS; in mixed case
** a capital only after a blank).
**
** The statement of accuracy becomes invalid unless the language bits are 0,
** KOVO_RUVO_MATCH_COSMETIC is set and KOVO_RUVO_MATCH_OPTION_08, _10 and
** KOVO_RUVO_MATCH_ACCENTS are clear (KOVO_RUVO_MATCH_CAPITALS may be either).
**
** Caveats: when the library is not initialised the call returns 3, keeps 3
** and "Unknown error" for kovo_ruvo_geterr(), and touches neither the blocks
** nor the statement (language bits 3 still give -1 first). The engine writes
** accented letters as the keys $ = < % * > ! @ ? ; + # and 0xA2, so in a valid
** or corrected result such a byte in a text built from the postal data comes
** back as an accented letter ("!" as e with diaeresis), also without
** KOVO_RUVO_MATCH_ACCENTS. The caller's own text keeps the bytes typed: the
** extra information, lines and municipality given back as typed, the
** province, and the civic, unit and delivery numbers; only a number typed
** with such a byte inside a rebuilt address line is converted there. A check
** reads the postal data, so it moves the position of a running
** kovo_ruvo_addrsearch().
** A postal code typed with its inner blank ("K7L 1A3") makes an otherwise
** valid address come back corrected (error 80, form of the address changed),
** also with KOVO_RUVO_MATCH_COSMETIC; typed without the blank it stays valid.
** A street served by a route whose route matches but whose street the data
** do not know is read as the route alone: with a civic number the street
** words go to the extra information; without one they are taken for the
** station's type and qualifier, which the matched record's replace, so they
** are not given back. A station address written with an accepted short name
** of its municipality ("ST-JEAN") keeps that name as the municipality and
** has the station's own area written into its line ("CP 150
** Saint-Jean-Sur-Richelieu Succ Bureau-Chef").
*/
KOVO_RUVO_API int kovo_ruvo_match2(int flags, const char *line1, const char *line2,
                                   const char *last_line, kovo_ruvo_addr *addr,
                                   kovo_ruvo_detail *detail);

/*
** kovo_ruvo_match() is kovo_ruvo_match2() with flags 0: result language of
** the matched record, mixed case, no cosmetic rule, no accents. It always
** makes the statement of accuracy invalid.
*/
KOVO_RUVO_API int kovo_ruvo_match(const char *line1, const char *line2, const char *last_line,
                                  kovo_ruvo_addr *addr, kovo_ruvo_detail *detail);

/*
** kovo_ruvo_match3() is kovo_ruvo_match2() whose component block is a
** kovo_ruvo_detail_ext (KOVO_RUVO_DETAIL_EXT_SIZE bytes): it also fills the
** civic text, the street line in the order of the result's language, the
** language, the status letter ("N" for every result that is not "V" or "C"),
** the extra information of the address (the caller's words that are no
** component, cased like the result, accent keys never converted), the
** large-volume-receiver flag and the rural flag ("Y" when the status letter
** is not "N" and the second character of the postal code is "0"). detail may
** be NULL as for kovo_ruvo_match2().
*/
KOVO_RUVO_API int kovo_ruvo_match3(int flags, const char *line1, const char *line2,
                                   const char *last_line, kovo_ruvo_addr *addr,
                                   kovo_ruvo_detail_ext *detail);

/*
** kovo_ruvo_errmap gives, for an error number 0 to 99 (the number with which
** a result's message begins), the code that the match functions return:
** 3 for 0 and 80-93; 4 for 11, 12; 5 for 10, 13-15; 6 for 16, 17; 7 for 20,
** 22, 24, 30, 32, 34, 40, 42; 8 for 19, 50, 52, 54, 56; 9 for 60; 10 for 62;
** 11 for 64, 94, 95; 12 for 99; 1 for every other number.
*/
KOVO_RUVO_API extern const int kovo_ruvo_errmap[100];

/*
** ---------------------------------------------------------------------------
** Statement of Accuracy
** ---------------------------------------------------------------------------
*/

/* Results of kovo_ruvo_report() besides 0. */
#define KOVO_RUVO_REPORT_NOT_VALID 13
#define KOVO_RUVO_REPORT_FILE_ERROR 2

/*
** kovo_ruvo_report() writes, resets or queries the "SERP Statement of
** Accuracy", a text file that summarises the addresses checked since the
** statistics were last cleared (by initialisation, kovo_ruvo_clean() or a
** reset). The statement is valid from a successful initialisation or a reset
** until an address check runs with flags other than the statement's settings.
**
**   path NULL, keep not 0: query; returns 0 when the statement is valid, 13
**     when it is not.
**   path NULL, keep 0: reset; clears the statistics, makes the statement
**     valid, returns 0.
**   path given: when the statement is not valid, returns 13 and touches no
**     file. When path names a file of the open data directory (by any name:
**     a link, another path; compared by device and inode), returns 2 and
**     touches no file. Otherwise creates or truncates the file at path and writes the
**     statement: the customer's name (customer; a line of underscores when
**     NULL), up to three address lines (line1, line2, line3; NULL lines are
**     left out), the CPC number (cpc; "N/A" when NULL), the software name
**     (software; "N/A" when NULL), the number of records processed, the
**     accuracy level and the shares of questionable apartment, questionable
**     rural and excluded apartment addresses, and an expiry date one year
**     from today's local date. Then, when keep is 0, it clears the statistics.
**     Returns 0, or 2 when the file cannot be opened or fully written and
**     closed; on 2 the statistics are kept whatever keep says.
**
** Writing leaves the statement's validity unchanged. The function works
** whether or not the library is initialised (after kovo_ruvo_clean() the
** figures are zero) and leaves kovo_ruvo_geterr()'s code and message alone.
** Caveats: counts and shares are computed in 64 bits; with no record
** processed the shares print as 0.0; the expiry date keeps month and day, so
** a statement written on 29 February expires on a 29 February that does not
** exist; after a result of 2 the file may hold a partial statement.
*/
KOVO_RUVO_API int kovo_ruvo_report(const char *path, const char *customer,
                                   const char *line1, const char *line2,
                                   const char *line3, const char *cpc,
                                   const char *software, int keep);

/*
** ---------------------------------------------------------------------------
** Search by postal code
** ---------------------------------------------------------------------------
**
** A search reads, one call at a time, the delivery records behind a postal
** code: a first call (KOVO_RUVO_SEARCH_FIRST) gives the first record of the
** code, each next call (KOVO_RUVO_SEARCH_NEXT) the one after it, until
** KOVO_RUVO_SEARCH_END. The search keeps no position of its own: a next call
** continues after the record that the library last read from the postal
** data, so an address check between a first and a next call changes where the
** next call continues. Run the first and next calls of one code without
** address checks in between to get all of its records.
*/

/* Modes of kovo_ruvo_addrsearch(). */
#define KOVO_RUVO_SEARCH_NEXT 0
#define KOVO_RUVO_SEARCH_FIRST 1
/* Flag of kovo_ruvo_addrsearch(): names in their accented ISO 8859-1 form. */
#define KOVO_RUVO_SEARCH_ACCENTS 0x40
/* Results of kovo_ruvo_addrsearch() besides 0. */
#define KOVO_RUVO_SEARCH_INVALID 11
#define KOVO_RUVO_SEARCH_END 14
/* Bytes of the record that each search function writes into. */
#define KOVO_RUVO_SEARCH_REC_SIZE 796
#define KOVO_RUVO_SEARCH_REC2_SIZE 812

/*
** One delivery record found by a search. Every field is a NUL-terminated text
** in the bytes given; the caller reads each up to its NUL. The first 553
** bytes are laid out as an address block followed by an extended component
** block of the address check; the bytes named reserved are never written.
** Texts come as the postal data hold them; with KOVO_RUVO_SEARCH_ACCENTS the
** municipality, street name and installation qualifier come in their
** accented form where the postal data have one, accented letters as ISO
** 8859-1 capitals. Fixed-width values of the postal data keep their
** trailing blanks (municipality, street name, type and direction,
** installation area and type, boxes, suites); the qualifier loses them.
**
** By record type ("1" civic, "2" street served by a route, "3" PO box,
** "4" rural route, "5" general delivery), the search fills: every type the
** municipality, province and postal code; types 1 and 2 the street, the
** number range with suffix texts and number_code; type 1 the suite range;
** type 2 the box range, the route's service type and route number; type 3
** the installation, the box range and service "PO"; type 4 the
** installation, the service type and route number; type 5 the installation
** and service "GD". Fields of other types are left empty.
*/
typedef struct kovo_ruvo_search_rec {
    char reserved_0[160];
    char municipality[32];           /* 160: at most 30 characters */
    char province[32];               /* 192: two-letter province code */
    char postal_code[16];            /* 224: "A9A 9A9", or the code as searched */
    char reserved_240[12];
    char street_name[32];            /* 252: at most 30 characters */
    char street_type[8];             /* 284: at most 6 characters */
    char street_direction[4];        /* 292: at most 2 characters */
    char reserved_296[16];
    char service[8];                 /* 312: route service type (RR, SS...), "PO" or "GD" */
    char route_number[8];            /* 320: without leading zeros */
    char installation_area[32];      /* 328: at most 30 characters */
    char installation_type[8];       /* 360: at most 5 characters */
    char installation_qualifier[16]; /* 368: at most 15 characters */
    char reserved_384[83];
    char record_type;                /* 467: "1" to "5", one byte, no NUL */
    char reserved_468[284];
    char begin_number[8];            /* 752: without leading zeros; 7 bytes written */
    char begin_suffix[4];            /* 760: "1/4", "1/2", "3/4", a letter and a blank, or two blanks */
    char begin_box[8];               /* 764: at most 5 characters */
    char end_number[8];              /* 772: without leading zeros; 7 bytes written */
    char end_suffix[4];              /* 780: as begin_suffix */
    char end_box[8];                 /* 784: at most 5 characters */
    int number_code;                 /* 792: -1 not applicable, 1 odd, 2 even, 3 consecutive */
    char begin_suite[8];             /* 796: kovo_ruvo_addrsearch2() only */
    char end_suite[8];               /* 804: kovo_ruvo_addrsearch2() only */
} kovo_ruvo_search_rec;

/*
** kovo_ruvo_addrsearch() reads the first (mode KOVO_RUVO_SEARCH_FIRST) or the
** next (KOVO_RUVO_SEARCH_NEXT) delivery record of a postal code and copies it
** into rec. The code is the first six characters of code (a NUL-terminated
** text) that are not a blank, tab, newline or hyphen, so "K1A 0B1", "K1A-0B1"
** and "K1A0B1" are one code; letters keep their case and are searched as
** written. Only the flag KOVO_RUVO_SEARCH_ACCENTS is used.
**
** It returns 0 when a record was copied; KOVO_RUVO_SEARCH_END (14) when a
** next call finds no further record of the code, rec then holding the
** searched code as postal code, empty texts, number_code -1 and a NUL
** record_type; and KOVO_RUVO_SEARCH_INVALID (11), rec untouched, when the
** code has fewer than six such characters, a first call finds no record,
** code or rec is NULL, or the library is not initialised. Any mode other
** than 0 and 1 is a next call whose end gives 11 instead of 14.
**
** It writes only the first KOVO_RUVO_SEARCH_REC_SIZE (796) bytes of rec (not
** begin_suite and end_suite), so rec may point to a block of that size. It
** leaves kovo_ruvo_geterr()'s code and message and the statement alone.
*/
KOVO_RUVO_API int kovo_ruvo_addrsearch(int flags, const char *code, int mode,
                                       kovo_ruvo_search_rec *rec);

/*
** kovo_ruvo_addrsearch2() is kovo_ruvo_addrsearch() that also writes the
** suite range of a civic record (begin_suite, end_suite; empty for other
** types): all KOVO_RUVO_SEARCH_REC2_SIZE (812) bytes of rec.
*/
KOVO_RUVO_API int kovo_ruvo_addrsearch2(int flags, const char *code, int mode,
                                        kovo_ruvo_search_rec *rec);

/* ---------------------------------------------------------------------------
** Last-line splitter
*/

/*
** kovo_ruvo_parse: splits a free-form last line into municipality, province
** (or American state) and postal (or ZIP) code, without the postal database.
** It needs no initialisation, keeps no state and may be called from any
** thread at any time.
**
** line is a NUL-terminated text in ISO 8859-1, or null (three empty outputs,
** result 0). Each output is a buffer and its size in bytes: a buffer of size
** n receives at most n - 1 characters and a NUL; a size of 0 leaves the
** buffer untouched (it may then be null).
**
** Postal codes are found by shape (A9A 9A9, with or without a gap; ZIP as
** 99999, 99999-9999, 99999 9999 or nine digits); provinces and states by
** their names and abbreviations in English and French, accents ignored, with
** up to one typing error per four letters in words of four letters or more.
** The last province or state found and the last code found decide the
** split; the municipality is the text before the province (or, without one,
** before the code).
**
** Outputs: leading white space skipped, white-space runs made one blank,
** accented letters written plain, commas written as blanks, other
** punctuation kept. Caveats: a comma or blank before the province or code
** stays in that output as leading blanks ("OTTAWA, ONTARIO, K1A 0B1" gives
** "OTTAWA ", "ONTARIO" and "  K1A 0B1"); a code written before the province
** ends in the municipality and leaves the province empty; only the first 80
** tokens of the line are looked at.
**
** Returns 1 when the last province, state, postal-code or ZIP token was
** American (a state or a ZIP code), 0 otherwise (also when there was none),
** and -1 without writing anything when a size is negative or a buffer is
** null while its size is not 0.
*/
KOVO_RUVO_API int kovo_ruvo_parse(const char *line,
                                  char *municipality, int municipality_size,
                                  char *province, int province_size,
                                  char *code, int code_size);

#ifdef __cplusplus
}
#endif

#endif /* KOVO_RUVO_H */
