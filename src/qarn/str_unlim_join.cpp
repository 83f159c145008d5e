// Joining texts into a caller's buffer, bounded by its capacity.
#include <cstring>

#include "qarn/vmbasic.h"

namespace qarn {

std::size_t str_unlim_join(char* target, std::size_t cap,
                           std::initializer_list<std::string_view> texts) {
    if (target == nullptr || cap == 0) return 0;
    std::size_t n = 0;
    for (std::string_view t : texts) {
        const std::size_t k = std::min(t.size(), cap - 1 - n);
        // memmove: a text may be a view of the target itself; an empty view
        // may carry a null pointer, which memmove must not see.
        if (k) std::memmove(target + n, t.data(), k);
        n += k;
        if (n == cap - 1) break;
    }
    target[n] = '\0';
    return n;
}

}  // namespace qarn
