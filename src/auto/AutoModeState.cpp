/*
 * The one program-wide automatic-mode state, starting from its declared defaults.
 */
#include "auto/AutoModeState.h"

AutoModeGlobals AutoMode;
