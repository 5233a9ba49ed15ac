#pragma once
// The file text codec lives with the parameters, which read and write
// configuration files with it; the data file uses it from there.

#include "params/TextCodec.h"
