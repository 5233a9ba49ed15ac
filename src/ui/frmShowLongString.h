#pragma once
// A modal window that shows a long text (an error report, a transcript) in a
// scrolling read-only box, so that the person can read and copy it.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class frmShowLongString : public QDialog {
    Q_OBJECT
public:
    explicit frmShowLongString(QWidget* parent = nullptr);

    // Shows the text under the title and returns when the window is closed.
    // `option` has no effect; it is kept for the callers that pass it.
    void Go(const QString& title, const QString& text, int option);
    void Setup(const QString& title, const QString& text);

    QPlainTextEdit* Text1;
    QPushButton* cmdOptions;
};
