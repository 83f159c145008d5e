// The Statement of Accuracy: query, reset and write.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <utility>
#include <vector>
#include <cstdio>
#include <ctime>

#include "qarn/engine.h"
#include "ruvo.h"
#include "ruvo_lib.h"

namespace ruvo {

Ymd local_today() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

TodayFn report_today = local_today;

namespace {

constexpr const char* kRule =
    "------------------------------------------------------------------------";

// Share of count in total, in percent; 0 when nothing was processed.
double share(std::int64_t count, std::int64_t total) {
    return total == 0 ? 0.0 : double(count * 100) / double(total);
}

bool write_statement(std::FILE* f, const char* customer, const char* line1, const char* line2,
                     const char* line3, const char* cpc, const char* software,
                     const std::int64_t* stat) {
    // Counts kept in 64 bits: 32-bit products overflow past 21 million records.
    std::int64_t total = stat[200] + stat[202] + stat[204] + stat[206];
    Ymd today = report_today();
    int fails = 0;
    auto put = [&](int written) { fails += written < 0; };
    put(std::fprintf(f, "\n%s\n\n", kRule));
    put(std::fprintf(f, "SERP Statement of Accuracy\n\n"));
    put(std::fprintf(f, "%s\n\n", kRule));
    put(std::fprintf(f, "Customer:    %s\n", customer ? customer : "_______________"));
    for (const char* l : {line1, line2, line3})
        if (l) put(std::fprintf(f, "             %s\n", l));
    put(std::fprintf(f, "CPC Number:  %s\n", cpc ? cpc : "N/A"));
    put(std::fprintf(f, "\n%s\n\n", kRule));
    put(std::fprintf(f, "Total Number of Records Processed:  %" PRId64 "\n", total));
    put(std::fprintf(f, "Address Accuracy Level:             %3.1f%%\n",
                     share(stat[200] + stat[202], total)));
    put(std::fprintf(f, "Questionable Apartment Addresses:   %3.1f%%\n", share(stat[201], total)));
    put(std::fprintf(f, "Questionable Rural Addresses:       %3.1f%%\n", share(stat[203], total)));
    put(std::fprintf(f, "Excluded Apartment Addresses:       %3.1f%%\n", share(stat[205], total)));
    put(std::fprintf(f, "Address Accuracy Expiry Date:       %04d/%02d/%02d\n", today.year + 1,
                     today.month, today.day));
    put(std::fprintf(f, "\n%s\n\n", kRule));
    put(std::fprintf(f, "Software Company: Veltrane Corporation LLC\n"));
    put(std::fprintf(f, "                  1180 Harbour Gate Drive, Suite 400\n"));
    put(std::fprintf(f, "                  Wilmington, DE 19801, USA\n"));
    put(std::fprintf(f, "Software:         %s\n", software ? software : "N/A"));
    put(std::fprintf(f, "\n%s\n\n", kRule));
    return fails == 0;
}

}  // namespace

}  // namespace ruvo

namespace ruvo {

namespace {

// The files of the open data directory: the open store itself (wherever a
// link to it lies) and every entry of the folder. Writing a statement over
// one would truncate a file the engine has mapped or needs to start.
using FileId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

std::vector<FileId> open_data_files() {
    Library& L = lib();
    std::vector<FileId> ids;
    std::uint64_t dev = 0, ino = 0;
    if (!L.engine.isam.kit.store_identity(dev, ino)) return ids;
    ids.emplace_back(dev, ino);
    if (DIR* d = ::opendir(L.env_path.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            struct stat es{};
            if (::fstatat(::dirfd(d), e->d_name, &es, 0) == 0)
                ids.emplace_back(static_cast<std::uint64_t>(es.st_dev), static_cast<std::uint64_t>(es.st_ino));
        }
        ::closedir(d);
    }
    return ids;
}

bool among(const std::vector<FileId>& ids, const struct stat& st) {
    FileId id(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

int report(const char* path, const char* customer, const char* line1, const char* line2, const char* line3,
           const char* cpc, const char* software, int keep) {
    Library& L = lib();
    if (path == nullptr) {
        if (keep != 0) return L.kovo_ruvo_soa_valid ? 0 : KOVO_RUVO_REPORT_NOT_VALID;
        qarn::VQCLRST(L.engine);
        L.kovo_ruvo_soa_valid = 1;
        return 0;
    }
    if (!L.kovo_ruvo_soa_valid) return KOVO_RUVO_REPORT_NOT_VALID;

    // Refused before anything is opened for writing; checked again on the
    // opened file, before it is truncated, in case the name moved meanwhile.
    const std::vector<FileId> data_files = open_data_files();
    struct stat st{};
    if (::stat(path, &st) == 0 && among(data_files, st)) return KOVO_RUVO_REPORT_FILE_ERROR;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return KOVO_RUVO_REPORT_FILE_ERROR;
    if (::fstat(fd, &st) != 0 || among(data_files, st) || (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return KOVO_RUVO_REPORT_FILE_ERROR;
    }
    std::FILE* f = ::fdopen(fd, "w");
    if (f == nullptr) {
        ::close(fd);
        return KOVO_RUVO_REPORT_FILE_ERROR;
    }
    bool ok = write_statement(f, customer, line1, line2, line3, cpc, software, L.engine.start.VQSTAT_REC);
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // A statement that did not reach the file must not cost the counts.
    if (!ok) return KOVO_RUVO_REPORT_FILE_ERROR;
    if (keep == 0) qarn::VQCLRST(L.engine);
    return 0;
}

}  // namespace

}  // namespace ruvo

extern "C" KOVO_RUVO_API int kovo_ruvo_report(const char* path, const char* customer,
                                              const char* line1, const char* line2,
                                              const char* line3, const char* cpc,
                                              const char* software, int keep) {
    return ruvo::guarded([&] { return ruvo::report(path, customer, line1, line2, line3, cpc, software, keep); },
                         [] { return KOVO_RUVO_REPORT_FILE_ERROR; });
}
