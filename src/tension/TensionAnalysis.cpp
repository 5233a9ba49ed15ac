#include "tension/TensionAnalysis.h"

#include "tension/LoadTimePlotsView.h"

TensionResultGlobals TensionResult;

LoadTimePlotsView* TensionPlotsView = nullptr;
