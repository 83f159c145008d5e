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

#ifdef __cplusplus
}
#endif

#endif /* KOVO_RUVO_H */
