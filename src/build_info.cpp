// Version data of the build.
#include "ruvo.h"
#include "ruvo_lib.h"

namespace ruvo {
const char kovo_ruvo_build_info[] = "Ruvomark Extension version 1.5 (build 35)";
// The size counts the NUL, 41 characters plus 1, so a longer version or build number stops
// compilation until the constant follows.
static_assert(sizeof kovo_ruvo_build_info == KOVO_RUVO_VERSION_SIZE);
}  // namespace ruvo

extern "C" {
// Repeats the 35 in the text above; change both together.
KOVO_RUVO_API int zud_build_number = 35;
KOVO_RUVO_API const char* zud_build_version = "1.5";
KOVO_RUVO_API const char* zud_build_info = ruvo::kovo_ruvo_build_info;
}
