// Library error code of each engine error number.
#include "ruvo.h"

extern "C" {

// The header's declaration (extern, exported) gives this definition its
// linkage and visibility.
const int kovo_ruvo_errmap[100] = {
    //  0  1  2  3  4  5  6  7  8  9
    3, 1, 1, 1, 1, 1, 1, 1, 1, 1,         //  0
    5, 4, 4, 5, 5, 5, 6, 6, 1, 8,         // 10
    7, 1, 7, 1, 7, 1, 1, 1, 1, 1,         // 20
    7, 1, 7, 1, 7, 1, 1, 1, 1, 1,         // 30
    7, 1, 7, 1, 1, 1, 1, 1, 1, 1,         // 40
    8, 1, 8, 1, 8, 1, 8, 1, 1, 1,         // 50
    9, 1, 10, 1, 11, 1, 1, 1, 1, 1,       // 60
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,         // 70
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3,         // 80
    3, 3, 3, 3, 11, 11, 1, 1, 1, 12,      // 90
};

}  // extern "C"
