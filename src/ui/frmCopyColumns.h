#pragma once
// The copy-special window: up to five datasheet columns in a chosen order,
// of all data rows or of the selected ones, to the clipboard. The lists
// start with the columns chosen last time.

#include <QDialog>
#include <array>

#include "data/ChosenColumnsCopy.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmCopySpecial : public QDialog {
    Q_OBJECT
public:
    explicit frmCopySpecial(const GridSelection& selection, QWidget* parent = nullptr);

    std::array<QComboBox*, 5> comDataColumn{};
    std::array<QLabel*, 5> lblColNum{};
    // 0: only the rows of the selected region; 1: all rows.
    std::array<QRadioButton*, 2> optRows{};
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The grid column chosen in each list (0 for "[nothing]").
    CopySpecialChoice Choice() const;
    void cmdCopy_Click();

private:
    void ShowColumnNumber(int list);
    GridSelection selection_;
};
