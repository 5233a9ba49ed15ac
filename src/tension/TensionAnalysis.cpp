#include "tension/TensionAnalysis.h"

TensionResultGlobals TensionResult;
