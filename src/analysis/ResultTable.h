#pragma once
// The per-group results as a table of text cells: the window's table, its
// tab-separated copy, the report's table and the headless listing all show
// the same columns with the same figures.

#include <QString>
#include <QStringList>
#include <vector>

#include "analysis/StrengthAnalysis.h"

namespace Analysis {

// Column titles (with units from the quantity: MPa or %).
QStringList ResultColumns(const StrengthAnalysis& analysis);
// One row of cells per group; a figure that cannot be computed shows its
// reason in short ("—" in the cell, the reason in ResultNotes).
std::vector<QStringList> ResultRows(const StrengthAnalysis& analysis);
// The reasons behind the missing figures, one line each ("100 µm/s: fewer than 3 rows").
QStringList ResultNotes(const StrengthAnalysis& analysis);
// Header and rows joined by tabs and line feeds (the clipboard copy).
QString ResultTsv(const StrengthAnalysis& analysis);
// The fatigue result in lines of text (which rate, n_d with its interval
// for every estimate, or why there is none).
QStringList FatigueLines(const StrengthAnalysis& analysis);

}  // namespace Analysis
