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

#define KOVO_RUVO_API __attribute__((visibility("default")))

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
