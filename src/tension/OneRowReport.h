#pragma once
// A tensile test's single result row, put on the datasheet and appended to
// the data file the way a bend run's rows are.

#include <QStringList>

#include "motion/RunToBreak.h"

// Adds `cells` (the row's columns after the grid's own first column) to the
// grid, advances the specimen number, appends the row to the data file, and
// offers an export when the file did not take it. Fills the report's row
// counts and export file.
void ReportOneRow(const QStringList& cells, BreakReport& report);
