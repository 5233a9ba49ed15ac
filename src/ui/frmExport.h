#pragma once
// The export window: which part of the datasheet (all, the visible columns
// or the selected cells), where to (the clipboard tab-delimited or a file
// comma-delimited), with or without the column names. It stays open for
// several exports until Done.

#include <QDialog>
#include <array>

#include "data/Export.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

class frmExport : public QDialog {
    Q_OBJECT
public:
    // `selection` is the grid's selected rectangle, for the selected cells.
    explicit frmExport(const GridSelection& selection, QWidget* parent = nullptr);

    std::array<QRadioButton*, 3> optSource{};
    std::array<QRadioButton*, 2> optDestination{};
    QCheckBox* chkIncHeaders = nullptr;
    QPushButton* cmdGo = nullptr;
    QPushButton* cmdDone = nullptr;

    void cmdGo_Click();

private:
    int SourceIndex() const;
    GridSelection selection_;
};
