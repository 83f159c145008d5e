// The engine object is a plain aggregate; this unit checks that its headers stand alone.
#include "qarn/engine.h"
