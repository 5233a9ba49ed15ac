/*
 * Sends the datasheet's cells out as delimited text. ForEachExportLine walks the header and the
 * data rows of the chosen range and hands each joined line to a sink. ExportText collects those
 * lines into one string for the clipboard, while WriteExportFile encodes them and writes them in
 * chunks. ExportGrid settles the source and the delimiter, then either fills the clipboard or asks
 * for a file name in a loop until a file is written or a cancel is accepted. A save-as then makes
 * the written file the data file, and file exports of every data row are tallied in
 * completeExports.
 */
#include "data/Export.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "data/DataFileWindows.h"
#include "seams/Services.h"
#include "data/DataGlobals.h"
#include "data/DataLine.h"
#include "data/Datasheet.h"
#include "data/DatasheetView.h"
#include "params/SafeFile.h"
#include "params/TextCodec.h"
#include "params/Parameters.h"
#include "program/Settings.h"

namespace {

CompleteExports completeExports;

const char* const kFilter =
    "Data files (*.dat)|*.dat|Comma separated values (*.csv)|*.csv|All files (*.*)|*.*";
// Encoded text is written each time the buffer reaches this size (1 MiB), so a large sheet's file
// text is held only about one chunk at a time.
constexpr qsizetype kExportChunk = 1 << 20;

struct Range {
    int firstRow, lastRow, firstCol, lastCol;
};

// Only data rows are exported, never row 1's column numbers, and columns start at 1, so the
// line-number column 0 never goes out. For selected cells the corners are ordered and clamped:
// rows 5 and 0 with columns 3 and 0 give rows 2 to 5 and columns 1 to 3. The default selection
// gives lastRow 0, which is below firstRow 2, so no data row is emitted.
Range RangeFor(ExportSource source, const GridSelection& s) {
    const int lastRow = Data.grdResults.Rows() - 1;
    const int lastCol = Data.NumCols - 1;
    Range r{2, lastRow, 1, lastCol};
    if (source != ExportSource::SelectedCells)
        return r;
    r.firstRow = std::max(2, std::min(s.row1, s.row2));
    r.lastRow = std::min(lastRow, std::max(s.row1, s.row2));
    r.firstCol = std::max(1, std::min(s.col1, s.col2));
    r.lastCol = std::min(lastCol, std::max(s.col1, s.col2));
    return r;
}

// "D:/runs/a.b.dat" gives "D:/runs/a.b_new.dat"; a name without a suffix gets "_new.dat".
QString NewNameBeside(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("dat") : info.suffix();
    return info.absolutePath() + "/" + info.completeBaseName() + "_new." + suffix;
}

// A save-as is written in the data file's encoding, since it becomes the
// data file; other exports in Windows-1252, as spreadsheet programs expect.
// A save-as over an existing file keeps that file as its backup.
std::optional<FileError> WriteExportFile(const QString& fileName, ExportSource source,
                                         const QString& delimiter, bool includeHeaders,
                                         const GridSelection& selection, bool saveAs) {
    const FileEncoding encoding = saveAs ? Data.Encoding : FileEncoding::Windows1252;
    FileReplacement out(fileName);
    QByteArray buffer;
    // Each line is encoded on its own and ended by CR LF on any platform; whatever remains below a
    // chunk is written after the walk.
    ForEachExportLine(source, delimiter, includeHeaders, selection, [&](const QString& line) {
        AppendEncoded(line, encoding, buffer);
        buffer.append("\r\n");
        if (buffer.size() >= kExportChunk) {
            out.Write(buffer);
            buffer.clear();
        }
    });
    out.Write(buffer);
    out.Commit(saveAs ? BackupFileName(fileName) : QString());
    return out.Error();
}

// Only part of the data file is in the grid: saving it over the data file
// would lose the rest, as a rewrite would.
bool RefusePartialSaveOver(const QString& fileName) {
    // Refused only when the grid holds part of the file and the chosen name is that data file.
    if (!Data.PartialRead || !SameFile(fileName, Param.DataFileName))
        return false;
    MsgBox(
        QStringLiteral("Only the first part of the data file could be read, so it can not be\r"
                       "saved over without losing the rest. The data file has not been changed;\r"
                       "save the datasheet under another name."),
        Mb::Exclamation, QStringLiteral("DATA FILE NOT REWRITTEN"));
    return true;
}

// An export has its own columns and quoting: it must not take the place of
// the data file or of its backup.
bool RefuseExportOverDataFile(const QString& fileName) {
    const QString dataFile = Param.DataFileName;
    // With no data file there is nothing to protect; otherwise both the data file and its backup
    // name are checked.
    if (dataFile.isEmpty() ||
        (!SameFile(fileName, dataFile) && !SameFile(fileName, BackupFileName(dataFile))))
        return false;
    MsgBox("The export can not be written to\r\"" + fileName +
               "\"\r"
               "because it is the data file or its backup, which the export would\r"
               "replace. Choose another file for the export.",
           Mb::Exclamation, QStringLiteral("EXPORT FILE NOT WRITTEN"));
    return true;
}

void ShowNotSaved() {
    Go("The data have not been saved because you clicked the Cancel button. The data must be "
       "saved or they will be lost and/or the current data file will be corrupted. Try again!",
       {"&Ok"}, Mb::Exclamation, "DATA HAVE NOT BEEN SAVED");
}

// PartialRead is cleared because the new file was written from the whole grid; the windows are
// told last, once the name, directory and setting are in place.
void BecomeDataFile(const QString& fileName) {
    Param.DataFileName = fileName;
    Data.DataDirectory = QFileInfo(fileName).absolutePath();
    Data.PartialRead = false;
    SaveSettingValue(true, QStringLiteral("DataFileName"), fileName);
    DataWindows().DataFileChanged();
}

}  // namespace

void ForEachExportLine(ExportSource source, const QString& delimiter, bool includeHeaders,
                       const GridSelection& selection,
                       const std::function<void(const QString& line)>& line) {
    const DatasheetGrid& grid = Data.grdResults;
    const Range range = RangeFor(source, selection);
    // The whole datasheet keeps hidden columns; visible columns and selected cells skip them.
    auto included = [&](int col) {
        return source == ExportSource::WholeDatasheet || !grid.ColHidden(col);
    };
    auto emitRow = [&](int row) {
        // grd2arr fills Data.Fields for this row, and the loop below reads the cells from there
        // right after the call.
        grd2arr(row, delimiter);
        QString text;
        bool first = true;
        for (int c = range.firstCol; c <= range.lastCol; ++c) {
            if (!included(c))
                continue;
            if (!first)
                text += delimiter;
            text += Data.Fields[size_t(c)];
            first = false;
        }
        line(text);
    };
    // The header row 0 uses the same column range as the data, so a selection's headers match its
    // cells.
    if (includeHeaders)
        emitRow(0);
    for (int r = range.firstRow; r <= range.lastRow; ++r) emitRow(r);
}

QString ExportText(ExportSource source, const QString& delimiter, bool includeHeaders,
                   const GridSelection& selection) {
    QString text;
    ForEachExportLine(source, delimiter, includeHeaders, selection,
                      [&](const QString& line) { text += line + "\r\n"; });
    return text;
}

bool ExportGrid(ExportSource source, const QString& delimiter, bool includeHeaders, bool saveAs,
                bool cancelAllowed, const GridSelection& selection) {
    QString delim = delimiter;
    if (saveAs) {
        // The saved file becomes the data file, which full rows are appended
        // to and which is read against the full header: every column goes.
        source = ExportSource::WholeDatasheet;
        delim = QStringLiteral(",");
        includeHeaders = true;
    }
    // A save-as continues with no data rows and writes the header alone.
    if (DataRowCount() == 0 && !saveAs) {
        MsgBox(QStringLiteral("No data to export!"), Mb::Information,
               QStringLiteral("EMPTY DATASHEET"));
        return false;
    }
    // A tab delimiter means the clipboard: no dialog and no file, and the result is always true.
    // The clipboard is emptied before the text is built.
    if (delim == QStringLiteral("\t")) {
        Svc().dialogs->SetClipboardText(QString());
        Svc().dialogs->SetClipboardText(ExportText(source, delim, includeHeaders, selection));
        return true;
    }
    FileDialogRequest request;
    request.title =
        saveAs ? QStringLiteral("SAVE DATASHEET AS") : QStringLiteral("OPEN FILE FOR EXPORT");
    request.filter = QString::fromLatin1(kFilter);
    request.directory = Data.DataDirectory;
    request.refuseReadOnly = true;
    request.confirmOverwrite = true;
    // A name beside the data file, such as "run_new.dat" for "run.dat", is offered only when a
    // cancel is refused.
    if (!cancelAllowed && !Param.DataFileName.isEmpty())
        request.fileName = NewNameBeside(Param.DataFileName);
    // A refused name always leads back to the dialog. A cancel or a write error does so only when
    // cancelAllowed is false; otherwise it returns false.
    for (;;) {
        const QString fileName = Svc().dialogs->SaveFileName(request);
        if (fileName.isEmpty()) {
            if (cancelAllowed)
                return false;
            ShowNotSaved();
            continue;
        }
        if (saveAs ? RefusePartialSaveOver(fileName) : RefuseExportOverDataFile(fileName))
            continue;
        const auto error =
            WriteExportFile(fileName, source, delim, includeHeaders, selection, saveAs);
        if (error) {
            MsgBox("Error " + QString::number(error->number) + ": " + error->description +
                       "\rencountered while exporting data to file.",
                   Mb::Exclamation, QStringLiteral("ERROR WRITING EXPORT FILE"));
            if (cancelAllowed)
                return false;
            continue;
        }
        // Selected cells are not counted, since they need not hold every data row.
        if (source != ExportSource::SelectedCells) {
            ++completeExports.count;
            completeExports.lastFile = fileName;
        }
        if (saveAs)
            BecomeDataFile(fileName);
        return true;
    }
}

bool SaveDatasheetAs(bool mustSave) {
    return ExportGrid(ExportSource::WholeDatasheet, QStringLiteral(","), true, true, !mustSave);
}

const CompleteExports& CompleteFileExports() {
    return completeExports;
}
