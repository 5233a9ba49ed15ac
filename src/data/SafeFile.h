#pragma once
// The safe file writer lives with the parameters, which write configuration
// files through it; the data file uses it from there.

#include "params/SafeFile.h"
