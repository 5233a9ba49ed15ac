#pragma once
// What the person can do to the datasheet: sort, edit a comment, hide, show
// and fit columns, delete a row, and copy cells. Every change to the data is
// written back to the data file at once. The grid widget only forwards the
// mouse and keys here.

#include <QString>
#include <QStringView>

#include "data/Export.h"

struct GridCommandGlobals {
    // The cell under the mouse at the last right click; the "Data sheet"
    // menu's commands act on it.
    int PopupCol = 0;
    int PopupRow = 0;
    // The grid row whose comment is being edited.
    int EditRow = 0;
    // The last sorted column (-1: none yet) and its direction.
    int SortCol = -1;
    bool SortAscending = true;
    // The check mark of "include column Headers" in the "Export data" menu.
    bool IncludeHeaders = true;
};
extern GridCommandGlobals GridCmd;

// The sort order of two cells: negative, zero or positive. Numbers compare
// as numbers, "yy/mm/dd" dates and "hh:mm:ss" times (and the automatic
// mode's "loop:index") in time order; then any other text, ignoring case.
// Across kinds: numbers, dates, times, text, and empty cells last.
// `asText` compares everything as text, ignoring case.
int CompareCells(QStringView a, QStringView b, bool asText);

// Sorts the data rows by the column; the same column again reverses the
// order. The file keeps its order: column 0 holds each row's line number.
void SortGrid(int col);

// Only the comment of a data row can be edited.
bool IsEditableCell(int row, int col);
// True when the data file's encoding can hold every character of the
// comment; otherwise the person is told which characters it can not hold
// and the comment is not taken (a character must never silently become
// "?" in the file).
bool CommentFitsDataFile(const QString& text);
// Puts the edited comment into the row, widens the comment column where
// needed and rewrites the data file. A comment left as it was does not
// rewrite the file (which would replace the backup with the same text).
// False when the comment was refused (CommentFitsDataFile) or the file could
// not be rewritten.
bool EndCommentEdit(int row, const QString& text);

void HideColumn(int col);
// Every hidden column gets a width again, fitted to its contents.
void UnhideAllColumns();

// Deletes the data row after both questions, renumbers the rows after it
// and rewrites the data file. False when nothing was deleted.
bool DeleteDataRow(int row);

// The captions of the "Data sheet" menu for the cell under the mouse.
struct GridMenuCaptions {
    QString comment;
    QString sort;
    QString hide;
    QString fit;
    QString del;
};
GridMenuCaptions PopupMenuCaptions(int row, int col);

// Ctrl+C and "Copy selection to clipboard": the selected cells, tab
// delimited, without headers.
void CopySelectionToClipboard(const GridSelection& selection);
// The "Export data" menu's copy and export commands: to the clipboard (tab
// delimited) or to a file ("," delimited), with the headers when checked.
void ExportDataCommand(ExportSource source, bool toFile, const GridSelection& selection);
