#pragma once
// The tension tester's break command: load acquisition set up, the fiber
// pulled to its preload, then to the break under the servo while the
// load-time record is taken, and after the break, when the person wants it,
// the record analysed into one result row on the datasheet and in the data
// file, and the load-time plots.

#include "motion/RunToBreak.h"

// Runs the whole test. A run refused or ended before the break, or not
// reported, leaves no row (rows 0); the person has been told why, except
// after their own stop.
BreakReport tensionRunToBreak();
