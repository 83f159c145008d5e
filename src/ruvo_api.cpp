// Exported entry points of the library.
#include "ruvo.h"

#include "qarn/engine.h"
