// The datasheet grid on the main window, driven as a person would: opening
// a data file through the command, the comment edit box and its keys, the
// pop-up menu, Ctrl+C, column widths, and the export and copy-special
// windows.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "data/GridCommands.h"
#include "params/Parameters.h"
#include "support/MenuCaptions.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "ui/DatasheetModel.h"
#include "ui/frmCopyColumns.h"
#include "ui/frmExport.h"
#include "ui/frmMain.h"
#include "ui/grdResults.h"

namespace {

// Column titles of the data file, comma separated with a CRLF ending. The grid shows each field
// one column to the right of its place here, so the sixth title, "s (MPa)", is model column 6 and
// the comment title is column 14. The tests below check both.
const char* const kHeader =
    "N,i,g,d (\xB5m),e (%),s (MPa),v (\xB5m/s),e. (%/min),s. (MPa/s),s. nom,t (s),date,time,"
    "comments,df dc zo ga Eo Ea go/v start\r\n";

QByteArray Line(int n, const char* stress, const char* comment = "") {
    return QByteArray::number(n) + ",1,2,1234.5,4.123," + stress +
           ",100,12.5,60.2,60,12.34,24/05/17,13:45:1" + QByteArray::number(n % 10) + "," + comment +
           ",125 250 0\r\n";
}

QByteArray FourLines() {
    return QByteArray(kHeader) + Line(1, "5200.1", "first") + Line(2, "980") +
           Line(3, "12000", "third") + Line(4, "-3.5");
}


}  // namespace

// init builds a fresh shown main window for each test. cleanup destroys that window before
// services.Finish, whose problem text must be empty for the test to pass.
class GridTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    // One folder for the life of the test object, so files such as d.BAK left by one test stay for
    // the tests after it; only Write truncates.
    QTemporaryDir dir;
    std::unique_ptr<frmMain> window;

    QString Path(const QString& name) const { return dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        // A missing file reads as "<missing>" rather than as empty bytes, so a comparison with
        // expected content fails instead of matching by chance.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    grdResults* Grid() const { return window->grid; }
    // Viewport coordinates, which the QTest mouse calls on the viewport expect.
    QPoint CellCentre(int gridRow, int col) const {
        return Grid()->visualRect(Grid()->IndexOf(gridRow, col)).center();
    }
    QString Shown(int gridRow, int col) const {
        return Grid()->IndexOf(gridRow, col).data().toString();
    }

    // The main window as start-up leaves it, with the datasheet set up, and
    // a data file of four rows opened through the "Open data file" command.
    void OpenFourRows() {
        // The scripted input answers the open prompt with this path, so clicking the command loads
        // the four lines without a real file dialog.
        Write("d.dat", FourLines());
        dialogs->ExpectInput("OPEN DATA FILE", Path("d.dat"));
        window->Button("cmdDataFile")->click();
        QCOMPARE(Param.DataFileName, Path("d.dat"));
    }

private Q_SLOTS:
    void init() {
        QVERIFY(dir.isValid());
        services.Start();
        dialogs = services.dialogs.get();
        window = std::make_unique<frmMain>();
        window->Load();
        InitDatasheet();
        // The window is shown, exposed and activated so that the simulated key and mouse events
        // reach the grid.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
    }
    void cleanup() {
        window.reset();
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Before any data file or row, the stored widths must not clip the titles.
    void theColumnTitlesAreNotClippedBeforeTheFirstRow() {
        QHeaderView* header = Grid()->horizontalHeader();
        // The header margin applies on both sides of a title, hence the factor of two.
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < Data.grdResults.Cols(); ++c) {
            const QString title = Data.grdResults.TextMatrix(0, c);
            const int needed = header->fontMetrics().horizontalAdvance(title) + margins;
            // Hidden columns are left out of the width check.
            if (!Grid()->isColumnHidden(c))
                QVERIFY2(Grid()->columnWidth(c) >= needed,
                         qPrintable(title + ": " + QString::number(Grid()->columnWidth(c)) +
                                    " < " + QString::number(needed)));
        }
    }

    void openingADataFileThroughTheCommandShowsItsRows() {
        QCOMPARE(Grid()->model()->rowCount(), 1);  // only the column-number row
        OpenFourRows();
        // One column-number row plus four data rows, so file line k sits in grid row k+1.
        QCOMPARE(Grid()->model()->rowCount(), 5);
        QCOMPARE(Grid()->model()->headerData(6, Qt::Horizontal).toString(), QString("s (MPa)"));
        QCOMPARE(Shown(1, 6), QString("6"));
        QCOMPARE(Shown(2, 0), QString("1"));
        QCOMPARE(Shown(4, 6), QString("12000"));
        QCOMPARE(Shown(5, 14), QString(""));
        QCOMPARE(Shown(2, 14), QString("first"));
        QVERIFY(window->lblDataFile->text().endsWith("d.dat"));
        QCOMPARE(window->lblDataFile->toolTip(), Path("d.dat"));
        // A result appended by an experiment shows up as a new row.
        const int row = Data.grdResults.AddRow();
        Data.grdResults.SetRowCells(row, {"5", "5", "1", "2", "", "", "777"});
        QCOMPARE(Grid()->model()->rowCount(), 6);
        QCOMPARE(Shown(6, 6), QString("777"));
    }

    void cancellingTheOpenDialogWithoutAFileAsksAgain() {
        Write("d.dat", FourLines());
        // An empty answer brings up the message and then the prompt again, and the second answer
        // opens the file.
        dialogs->ExpectInput("OPEN DATA FILE", QString())
            .Expect("A data file name must be given")
            .ExpectInput("OPEN DATA FILE", Path("d.dat"));
        window->MenuItem("mnuFileOpen")->trigger();
        QCOMPARE(Param.DataFileName, Path("d.dat"));
        QCOMPARE(Grid()->model()->rowCount(), 5);
    }

    void doubleClickEditsOnlyAComment() {
        OpenFourRows();
        // Column 6 holds a stress, so a double click there opens no editor; the comment cell at
        // column 14 does.
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(3, 6));
        QVERIFY(!Grid()->txtEdit->isVisible());
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(2, 14));
        QVERIFY(Grid()->txtEdit->isVisible());
        QCOMPARE(Grid()->txtEdit->text(), QString("first"));
        QCOMPARE(Grid()->txtEdit->toolTip(), QString("for comment editing"));
        QCOMPARE(Grid()->txtEdit->geometry().topLeft(),
                 Grid()->visualRect(Grid()->IndexOf(2, 14)).topLeft());
    }

    void escapeLeavesTheCommentAndTheFile() {
        OpenFourRows();
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(2, 14));
        QTest::keyClicks(Grid()->txtEdit, " changed");
        // Escape throws the typed text away: the datasheet and the file stay as they were, and no
        // backup is written.
        QTest::keyClick(Grid()->txtEdit, Qt::Key_Escape);
        QVERIFY(!Grid()->txtEdit->isVisible());
        QCOMPARE(Data.grdResults.TextMatrix(2, 14), QString("first"));
        QCOMPARE(Read("d.dat"), FourLines());
        QVERIFY(!QFile::exists(Path("d.BAK")));
    }

    void aTypedKeyStartsTheEditAndEnterWritesTheFile() {
        OpenFourRows();
        Grid()->setFocus();
        Grid()->setCurrentIndex(Grid()->IndexOf(3, 14));
        // A plain key on a comment cell starts the edit with that character as the text.
        QTest::keyClick(Grid(), Qt::Key_R);
        QVERIFY(Grid()->txtEdit->isVisible());
        QCOMPARE(Grid()->txtEdit->text(), QString("r"));
        QTest::keyClicks(Grid()->txtEdit, "edo, \"later\"");
        QTest::keyClick(Grid()->txtEdit, Qt::Key_Return);
        QVERIFY(!Grid()->txtEdit->isVisible());
        QCOMPARE(Data.grdResults.TextMatrix(3, 14), QString("redo, \"later\""));
        // The new comment holds a comma and quotes, so the file gets it in quotes with the inner
        // quotes doubled. The file as it was before the edit is kept as d.BAK.
        QVERIFY(
            Read("d.dat").contains("2,1,2,1234.5,4.123,980,100,12.5,60.2,60,12.34,24/05/17,"
                                   "13:45:12,\"redo, \"\"later\"\"\",125 250 0\r\n"));
        QCOMPARE(Read("d.BAK"), FourLines());
        // Keys elsewhere than in a comment are ignored.
        Grid()->setCurrentIndex(Grid()->IndexOf(3, 6));
        QTest::keyClick(Grid(), Qt::Key_X);
        QVERIFY(!Grid()->txtEdit->isVisible());
    }

    void upAndDownEndTheEditAndMoveWithinTheDataRows() {
        OpenFourRows();
        // The stored comment ends up as "x" alone, so the starting text is not kept ahead of the
        // typed key.
        Grid()->StartEdit(3, 14, " ");
        QTest::keyClicks(Grid()->txtEdit, "x");
        // Down commits the edit and moves the current cell one row down, from 3 to 4.
        QTest::keyClick(Grid()->txtEdit, Qt::Key_Down);
        QVERIFY(!Grid()->txtEdit->isVisible());
        QCOMPARE(Data.grdResults.TextMatrix(3, 14), QString("x"));
        QCOMPARE(Grid()->currentIndex(), Grid()->IndexOf(4, 14));
        Grid()->StartEdit(2, 14, " ");
        // Grid row 2 is the first data row, so Up commits but the current cell stays put.
        QTest::keyClick(Grid()->txtEdit, Qt::Key_Up);  // already the first data row
        QCOMPARE(Grid()->currentIndex(), Grid()->IndexOf(2, 14));
        QVERIFY(Read("d.dat").contains(",x,125 250 0"));
    }

    void rightClickCaptionsTheMenuForTheCell() {
        OpenFourRows();
        QTest::mousePress(Grid()->viewport(), Qt::RightButton, {}, CellCentre(4, 6));
        QMenu* menu = window->GridMenu();
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(GridCmd.PopupRow, 4);
        QCOMPARE(GridCmd.PopupCol, 6);
        QCOMPARE(Captions(menu),
                 QStringList({"&Copy selection to clipboard", "Copy S&pecial", "-",
                              "&Edit comment for row 3", "&Sort column \"s (MPa)\"", "-",
                              "&Hide column \"s (MPa)\"", "&Unhide all columns",
                              "&Fit width of column \"s (MPa)\"", "Fit all column &widths", "-",
                              "&Delete row 3", "-", "&Analysis..."}));
        menu->hide();
        // On the column-number row there is no line to delete.
        QTest::mousePress(Grid()->viewport(), Qt::RightButton, {}, CellCentre(1, 6));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(window->MenuItem("mnuGridComment")->text(), QString("&Edit comment"));
        QVERIFY(!window->MenuItem("mnuGridDel")->isEnabled());
        menu->hide();
    }

    void menuCommandsActOnThePopupCell() {
        OpenFourRows();
        // The popup cell is set directly, so the menu commands act on it without a right-click.
        GridCmd.PopupRow = 4;
        GridCmd.PopupCol = 6;
        window->MenuItem("mnuGridSort")->trigger();
        QCOMPARE(Shown(2, 6), QString("-3.5"));
        QCOMPARE(Shown(2, 0), QString("4"));
        window->MenuItem("mnuGridHide")->trigger();
        QVERIFY(Grid()->isColumnHidden(6));
        window->MenuItem("mnuGridUnhide")->trigger();
        QVERIFY(!Grid()->isColumnHidden(6));
        // Unhiding restores the stored width in twips divided by 15 and rounded to pixels.
        QCOMPARE(Grid()->columnWidth(6), int(std::lround(Data.grdResults.ColWidth(6) / 15.0)));
        // Delete the row under the mouse: line 3 after the sort.
        QTest::mousePress(Grid()->viewport(), Qt::RightButton, {}, CellCentre(5, 6));
        QTRY_VERIFY(window->GridMenu()->isVisible());
        window->GridMenu()->hide();
        QCOMPARE(window->MenuItem("mnuGridDel")->text(), QString("&Delete row 3"));
        // Both delete confirmations are answered by script. Afterwards the row is gone from the
        // grid and from the file, and the file as it was is kept in d.BAK.
        dialogs->Expect("DELETE ROW", 2).Expect("DELETE ROW", 1);
        window->MenuItem("mnuGridDel")->trigger();
        QCOMPARE(Grid()->model()->rowCount(), 4);
        QVERIFY(!Read("d.dat").contains(",12000,"));
        QVERIFY(Read("d.BAK").contains(",12000,"));
    }

    void columnWidthsFollowTheGridInTwips() {
        OpenFourRows();
        // The grid converts at 15 twips per pixel: 1500 twips give 100 pixels, and a 60-pixel drag
        // gives back 900 twips.
        Data.grdResults.SetColWidth(5, 1500);
        QCOMPARE(Grid()->columnWidth(5), 100);
        Grid()->horizontalHeader()->resizeSection(5, 60);  // as a drag of the divider does
        QCOMPARE(Data.grdResults.ColWidth(5), 900);
        // Shrinking a column to one pixel marks it hidden in both the datasheet and the grid.
        Grid()->horizontalHeader()->resizeSection(5, 1);
        QVERIFY(Data.grdResults.ColHidden(5));
        QVERIFY(Grid()->isColumnHidden(5));
        FitColumns(-1, true);  // measured in the grid's font
        // The fitted width in twips is at least the text's advance times 15, plus 100.
        const int width = Grid()->fontMetrics().horizontalAdvance("12000") * 15 + 100;
        QVERIFY(Data.grdResults.ColWidth(6) >= width);
    }

    void ctrlCCopiesTheSelectionTabDelimited() {
        OpenFourRows();
        Grid()->setFocus();
        Grid()->setCurrentIndex(Grid()->IndexOf(2, 5));
        Grid()->selectionModel()->select(
            QItemSelection(Grid()->IndexOf(2, 5), Grid()->IndexOf(3, 6)),
            QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
        // Cells are joined by tabs, and every row, the last included, ends with CRLF.
        QCOMPARE(dialogs->clipboard, QString("4.123\t5200.1\r\n4.123\t980\r\n"));
        QVERIFY(!Grid()->txtEdit->isVisible());
    }

    void exportWindowWritesTheChosenPartToAFile() {
        OpenFourRows();
        // A column of width zero is left out of this export, as the check on the first line below
        // shows.
        HideColumnForExport();
        frmExport exportWindow(GridSelection{}, window.get());
        QCOMPARE(exportWindow.windowTitle(), QString("EXPORT DATA"));
        QCOMPARE(exportWindow.optDestination[1]->text(), QString("File (comma  delimited, .csv)"));
        exportWindow.optSource[1]->setChecked(true);
        exportWindow.optDestination[1]->setChecked(true);
        exportWindow.chkIncHeaders->setChecked(true);
        dialogs->ExpectInput("OPEN FILE FOR EXPORT", Path("out.csv"));
        exportWindow.cmdGo->click();
        const QList<QByteArray> lines = Read("out.csv").split('\n');
        // Splitting on '\n' leaves an empty piece after the final CRLF, so there are five lines
        // plus one.
        QCOMPARE(lines.size(), 6);  // headers, four rows, and the end
        QVERIFY(lines[0].startsWith("N,i,g,d (\xB5m),e (%),v (\xB5m/s)"));  // no "s (MPa)"
        // Each line keeps its '\r' and has no stress field.
        QCOMPARE(lines[3], QByteArray("3,1,2,1234.5,4.123,100,12.5,60.2,60,12.34,24/05/17,"
                                      "13:45:13,third,125 250 0\r"));

        // The clipboard, whole datasheet, no headers: hidden columns too.
        exportWindow.optSource[0]->setChecked(true);
        exportWindow.optDestination[0]->setChecked(true);
        exportWindow.chkIncHeaders->setChecked(false);
        exportWindow.cmdGo->click();
        QVERIFY(dialogs->clipboard.startsWith("1\t1\t2\t1234.5\t4.123\t5200.1\t100\t"));
        // Four CRLFs are the four data rows; with headers off, no title row is copied.
        QCOMPARE(dialogs->clipboard.count("\r\n"), 4);
        exportWindow.cmdDone->click();
        QVERIFY(!exportWindow.isVisible());
    }

    void copySpecialStartsWithTheStoredColumns() {
        OpenFourRows();
        // The stored columns fill the lists in order, and a zero shows as "[nothing]" with no
        // column number.
        Param.CopySpecialColumns = {6, 5, 0, 0, 0};
        const GridSelection selection{3, 1, 4, 1};
        frmCopySpecial copy(selection, window.get());
        QCOMPARE(copy.windowTitle(), QString("COPY DATA SPECIAL"));
        QCOMPARE(copy.comDataColumn[0]->currentText(), QString("s (MPa)"));
        QCOMPARE(copy.lblColNum[0]->text(), QString("6"));
        QCOMPARE(copy.comDataColumn[2]->currentText(), QString("[nothing]"));
        QCOMPARE(copy.lblColNum[2]->text(), QString(""));
        // The selection spans grid rows 3 to 4, which the caption names rows 2 to 3.
        QCOMPARE(copy.optRows[0]->text(), QString("Copy selected columns from rows 2 to 3"));
        QVERIFY(copy.optRows[0]->isChecked());
        copy.comDataColumn[2]->setCurrentIndex(1);  // "N"
        QCOMPARE(copy.lblColNum[2]->text(), QString("1"));
        dialogs->Expect("COPY SPECIAL FINISHED");
        copy.cmdCopy->click();
        QCOMPARE(dialogs->clipboard, QString("980\t4.123\t2\r\n12000\t4.123\t3"));
        // The changed choice is written back into the stored columns.
        QCOMPARE(Param.CopySpecialColumns[2], int16_t(1));

        // With an empty selection, the selected-rows option is disabled and the all-rows option is
        // checked.
        frmCopySpecial none(GridSelection{}, window.get());
        QCOMPARE(none.optRows[0]->text(), QString("(no rows selected)"));
        QVERIFY(!none.optRows[0]->isEnabled());
        QVERIFY(none.optRows[1]->isChecked());
        for (QComboBox* list : none.comDataColumn) list->setCurrentIndex(0);
        dialogs->Expect("NO DATA COPIED TO CLIPBOARD");
        none.show();
        none.cmdCopy->click();
        // When no column is chosen, only the message is shown and the window stays open.
        QVERIFY(none.isVisible());  // stays open
    }

private:
    // Width zero hides the stress column, which the export test relies on.
    void HideColumnForExport() { Data.grdResults.SetColWidth(6, 0); }
};

KORVANE_UI_TEST(GridTest)
#include "tst_grid.moc"
