// The error-number list of the current address.
#include "qarn/uniq_err.h"

#include <algorithm>
#include <cmath>

#include "qarn/engine.h"

namespace qarn {

namespace {

constexpr int kShown = 16;  // slots that a check clears and shows

// Whether entry v is one that appending r replaces.
bool replaced_by(int r, int v) {
    if (v == r) return true;
    if (r == 25) return v == 24 || v == 31;  // one way: 31 does not replace 25
    if (r == 94) return v == 50 || v == 51;
    if (r >= 2 && r <= 53) {
        const bool even = std::fmod(static_cast<double>(r), 2.0) == 0.0;
        return v == (even ? r + 1 : r - 1);
    }
    return false;
}

// Zeroes the slots [from, to) that a shortened list has vacated.
void zero_slots(std::int32_t* list, int from, int to) {
    std::fill(list + from, list + to, 0);
}

}  // namespace

void Unique_err(Engine& e, int code) {
    if (code == 0) return;
    int* const count = &e.err.count;
    std::int32_t* list = e.err.PARAM_ERR;
    constexpr int cap = ErrorList::capacity;
    int n = std::clamp(*count, 0, cap);

    // A postal-code number is not recorded while 94 is listed.
    if (list[0] != 0 && (code == 50 || code == 51)) {
        if (std::find(list, list + n, 94) != list + n) return;
    }

    if (code > 0) {
        if (list[0] == 0) {
            list[0] = code;
            *count = 1;
            return;
        }
        if (code == 1 || code == 99) {  // stands for the whole address
            zero_slots(list, 0, std::max(n, kShown));
            list[0] = code;
            *count = 1;
            return;
        }
        // Drop the earlier entries that code replaces. A slot that has just
        // received the next entry is not examined, so of two neighbouring
        // partners only the first goes.
        int i = 0;
        while (i < n) {
            if (replaced_by(code, list[i])) {
                std::copy(list + i + 1, list + n, list + i);
                --n;
                list[n] = 0;
            }
            ++i;
        }
        // A full list refuses the number rather than write past its end.
        if (n < cap) list[n++] = code;
        *count = n;
        return;
    }

    if (code == -1) {
        zero_slots(list, 0, std::max(n, kShown));
        *count = 0;
        return;
    }

    // Below -1: remove the last entry equal to the code's absolute value.
    const long long want = -static_cast<long long>(code);
    for (int i = n - 1; i >= 0; --i) {
        if (list[i] == want) {
            std::copy(list + i + 1, list + n, list + i);
            --n;
            list[n] = 0;
            *count = n;
            return;
        }
    }
}

}  // namespace qarn
