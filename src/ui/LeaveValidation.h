#pragma once
// Checks a text box when the user leaves it, the way the set-up fields have
// always worked: a rejected entry brings the focus back to the box (the
// check shows its own message and puts the stored value back in the text).

#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;

class LeaveValidation : public QObject {
    Q_OBJECT
public:
    // `rejects` gets the box's text; it returns true to refuse the entry and
    // may rewrite the text (the box then shows it).
    using Check = std::function<bool(QString& text)>;
    LeaveValidation(QLineEdit* box, Check rejects);

    // Runs the check now; false when the entry was refused (the focus is
    // then on its way back to the box).
    bool Validate();
    // The last check refused the entry and no later one accepted it.
    bool Refused() const { return refused_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    Check rejects_;
    bool checking_ = false;  // the check's own message box takes the focus too
    bool refused_ = false;
};
