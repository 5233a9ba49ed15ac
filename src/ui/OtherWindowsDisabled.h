#pragma once
// While a non-modal Status or Progress window is up, the caller's loop keeps
// running and the person may only use that window's own buttons. This
// disables every other top-level window for as long as it lives and then
// gives each back the enabled state it had before.

#include <QPointer>
#include <QWidget>
#include <vector>

class OtherWindowsDisabled {
public:
    explicit OtherWindowsDisabled(QWidget* keep);
    ~OtherWindowsDisabled();
    OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
    OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

private:
    struct Saved {
        QPointer<QWidget> window;
        bool disabledItself;  // disabled in its own right, not just through its owner
    };
    std::vector<Saved> saved_;
};
