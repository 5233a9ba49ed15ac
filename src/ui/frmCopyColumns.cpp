/*
 * Builds the copy-special dialog: five lists of datasheet columns and two row options. Each list
 * item carries its grid column number as data, with 0 for "[nothing]". The lists start from the
 * stored choice, and a label beside each one shows the chosen number. Choice gathers the five
 * numbers in list order. cmdCopy_Click passes them, the row option and the selection kept at
 * construction to CopySpecial, and closes the window only when that returns true.
 */
#include "ui/frmCopyColumns.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/DataGlobals.h"

frmCopySpecial::frmCopySpecial(const GridSelection& selection, QWidget* parent)
    : QDialog(parent), selection_(selection) {
    setObjectName("frmCopySpecial");
    setWindowTitle("COPY DATA SPECIAL");

    auto* explanation = new QLabel(
        "Choose up to five datasheet columns in the order they are to be pasted. The chosen "
        "cells of each row are copied to the clipboard separated by tabs, one line per row, "
        "ready to be pasted into a spreadsheet. The choice is remembered for next time.",
        this);
    explanation->setWordWrap(true);

    auto* columns = new QGroupBox("Select Output Columns", this);
    auto* columnsLayout = new QGridLayout(columns);
    const CopySpecialChoice stored = StoredCopySpecialColumns();
    const DatasheetGrid& grid = Data.grdResults;
    for (int i = 0; i < 5; ++i) {
        QComboBox* list = new QComboBox(columns);
        list->setObjectName(QStringLiteral("comDataColumn%1").arg(i));
        list->addItem("[nothing]", 0);
        // Column 0 is left out; the names come from header row 0, and each item's data is its
        // column index.
        for (int c = 1; c < grid.Cols(); ++c) list->addItem(grid.TextMatrix(0, c), c);
        // A stored column the grid no longer has gives -1 from findData, so the list falls back to
        // "[nothing]".
        list->setCurrentIndex(std::max(list->findData(stored[size_t(i)]), 0));
        comDataColumn[size_t(i)] = list;
        lblColNum[size_t(i)] = new QLabel(columns);
        lblColNum[size_t(i)]->setObjectName(QStringLiteral("lblColNum%1").arg(i));
        // Wide enough for two digits plus a margin, so the label keeps its width as numbers come
        // and go.
        lblColNum[size_t(i)]->setMinimumWidth(fontMetrics().horizontalAdvance("00") + 4);
        columnsLayout->addWidget(new QLabel(QString::number(i + 1) + ".", columns), i, 0);
        columnsLayout->addWidget(list, i, 1);
        columnsLayout->addWidget(lblColNum[size_t(i)], i, 2);
        connect(list, &QComboBox::currentIndexChanged, this, [this, i] { ShowColumnNumber(i); });
        // The starting index was set before the connection, so the first label is filled here.
        ShowColumnNumber(i);
    }

    columnsLayout->setColumnStretch(1, 1);

    auto* rows = new QGroupBox("Select Output Rows", this);
    auto* rowsLayout = new QVBoxLayout(rows);
    // The first option describes the rows the selection holds.
    const bool anySelected = SelectionHasDataRows(selection_);
    optRows[0] = new QRadioButton(
        anySelected ? CopySpecialRowsCaption(selection_) : QStringLiteral("(no rows selected)"),
        rows);
    optRows[1] = new QRadioButton("Copy all rows", rows);
    for (int i = 0; i < 2; ++i) {
        optRows[size_t(i)]->setObjectName(QStringLiteral("optRows%1").arg(i));
        rowsLayout->addWidget(optRows[size_t(i)]);
    }
    // With no data rows selected, only "Copy all rows" can be chosen.
    optRows[0]->setEnabled(anySelected);
    // A selection of several rows is most likely what is to be copied.
    const bool severalRows = anySelected && selection_.row1 != selection_.row2;
    // A single row or no selection starts with all rows checked.
    optRows[severalRows ? 0 : 1]->setChecked(true);

    cmdCopy = new QPushButton("C&opy", this);
    cmdCopy->setObjectName("cmdCopy");
    cmdCopy->setDefault(true);
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    connect(cmdCopy, &QPushButton::clicked, this, &frmCopySpecial::cmdCopy_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(columns);
    layout->addWidget(rows);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

CopySpecialChoice frmCopySpecial::Choice() const {
    CopySpecialChoice choice{};
    // Zeros stay in place, so positions match the five lists.
    for (size_t i = 0; i < choice.size(); ++i) choice[i] = comDataColumn[i]->currentData().toInt();
    return choice;
}

void frmCopySpecial::ShowColumnNumber(int list) {
    const int col = comDataColumn[size_t(list)]->currentData().toInt();
    // "[nothing]" leaves the label blank.
    lblColNum[size_t(list)]->setText(col > 0 ? QString::number(col) : QString());
}

void frmCopySpecial::cmdCopy_Click() {
    // When CopySpecial returns false the window stays open for another try.
    if (CopySpecial(Choice(), optRows[0]->isChecked(), selection_))
        accept();
}
