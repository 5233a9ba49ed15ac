#pragma once
// What the moving window shows while a move runs. The window is one client;
// without one (tests, headless runs) the same move runs unseen.

#include <QString>
#include <cstdint>

class MovingView {
public:
    virtual ~MovingView() = default;
    // Shows the window with its caption line; the move runs while it is up.
    virtual void Open(const QString& title, bool keyboardLock) = 0;
    virtual void ShowPosition(int32_t position) = 0;
    // The break count and elapsed time; empty hides the label's text.
    virtual void ShowBreakLabel(const QString& text) = 0;
    // The load line of a load-cell move; empty hides it.
    virtual void ShowLoad(const QString& text) = 0;
    virtual void Close() = 0;
};
