#include "program/DatasheetLayout.h"

#include "program/ProgramGlobals.h"

namespace {

DatasheetLayout BendLayout() {
    DatasheetLayout l;
    l.NumCols = 16;
    l.NumCheckedCols = 13;
    l.DateCol = 12;
    l.CommentCol = 14;
    l.ParamCol = 15;
    l.HeaderText = QString::fromUtf8(
                       "N,i,g,d (µm),e (%),s (MPa),v (µm/s),e. (%/min),s. (MPa/s), s. nom,t (s),"
                       "date,time,comments,") +
                   QStringLiteral("df dc zo ga Eo Ea go/v start");
    l.ImportsOldFormat = true;
    return l;
}

// The tension testers. The nominal-rate column holds a number with its unit
// ("2000 µm/s"), so only the columns before it are checked for numbers.
DatasheetLayout TensionLayout() {
    DatasheetLayout l;
    l.NumCols = 18;
    l.NumCheckedCols = 5;
    l.DateCol = 14;
    l.CommentCol = 16;
    l.ParamCol = 17;
    l.HeaderText = QString::fromUtf8(
                       "N,Lt (N),Lf (N),s (MPa),e (%),nom rate,v (µm/s),±,e. (%/min),±,"
                       "s. (MPa/s),±,t (s),date,time,comments,") +
                   QStringLiteral("df GL EA Eo Ea Preload start");
    return l;
}

DatasheetLayout StripPulloutLayout() {
    DatasheetLayout l;
    l.NumCols = 12;
    l.NumCheckedCols = 9;
    l.DateCol = 8;
    l.CommentCol = 10;
    l.ParamCol = 11;
    l.HeaderText = QString::fromUtf8(
        "N,max (N),mean (N),std dev,v (µm/s),v (mm/min),L (mm),date,time,comments,"
        "[from-to]% min");
    return l;
}

// The proof tester's stored column widths are those of the bend datasheet
// without the nominal stress-rate column, and so is its datasheet.
DatasheetLayout ProofTesterLayout() {
    DatasheetLayout l;
    l.NumCols = 15;
    l.NumCheckedCols = 12;
    l.DateCol = 11;
    l.CommentCol = 13;
    l.ParamCol = 14;
    l.HeaderText = QString::fromUtf8(
                       "N,i,g,d (µm),e (%),s (MPa),v (µm/s),e. (%/min),s. (MPa/s),t (s),"
                       "date,time,comments,") +
                   QStringLiteral("df dc zo ga Eo Ea go/v start");
    return l;
}

}  // namespace

const DatasheetLayout& CurrentDatasheetLayout() {
    static const DatasheetLayout bend = BendLayout();
    static const DatasheetLayout tension = TensionLayout();
    static const DatasheetLayout strip = StripPulloutLayout();
    static const DatasheetLayout proof = ProofTesterLayout();
    if (Prog.IsBendTest)
        return bend;
    if (Prog.KortelType)
        return tension;
    if (Prog.MavekType || Prog.DraxoType)
        return strip;
    return proof;
}
