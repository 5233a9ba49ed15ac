#pragma once
// F1 anywhere in the program: opens the manual at the section of the window
// that has the focus (the section's anchor is the window's objectName),
// falling back to the window it was opened from, then to the contents.

#include <QObject>

class HelpKey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The anchor F1 opens for `window`: its objectName (or else its class name)
// when the manual has it, else that of the window it belongs to, and so on;
// empty for the contents.
class QWidget;
class frmHelp;
QString HelpAnchorFor(QWidget* window, const frmHelp& manual);
