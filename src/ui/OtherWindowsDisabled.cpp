#include "ui/OtherWindowsDisabled.h"

#include <QApplication>
#include <algorithm>

namespace {
int OwnerDepth(const QWidget* window) {
    int depth = 0;
    for (const QWidget* w = window->parentWidget(); w; w = w->parentWidget()) ++depth;
    return depth;
}
}  // namespace

OtherWindowsDisabled::OtherWindowsDisabled(QWidget* keep) {
    QWidgetList windows = QApplication::topLevelWidgets();
    // Owners before the windows they own, so that they are restored first.
    std::stable_sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        return OwnerDepth(a) < OwnerDepth(b);
    });
    for (QWidget* window : windows) {
        if (window == keep)
            continue;
        saved_.push_back({window, window->testAttribute(Qt::WA_ForceDisabled)});
    }
    for (const Saved& s : saved_) s.window->setEnabled(false);
}

OtherWindowsDisabled::~OtherWindowsDisabled() {
    for (const Saved& s : saved_) {
        QWidget* window = s.window;
        if (!window)
            continue;
        const QWidget* owner = window->parentWidget();
        if (s.disabledItself) {
            window->setEnabled(false);
        } else if (owner && !owner->isEnabled()) {
            // It was disabled only through its owner: leave it disabled but
            // let it follow the owner again (enabling a window would not).
            window->setAttribute(Qt::WA_ForceDisabled, false);
        } else {
            window->setEnabled(true);
        }
    }
}
