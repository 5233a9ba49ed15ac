#pragma once
// The program's own modal message box with up to four caller-named buttons,
// in one row (Go) or stacked with a description beside each (GoVertical).
// A bare letter key clicks the visible button whose caption marks that
// letter with "&", so the person can answer without the mouse or Alt.

#include <QDialog>
#include <array>

#include "seams/Dialogs.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QFontMetrics;
class QPushButton;
class QScrollArea;

class MyMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit MyMsgBox(QWidget* parent = nullptr);

    // Lays the box out for the request (row or stacked per request.vertical),
    // shows it modally and returns the number (1-4) of the button clicked.
    int Go(const MyMsgBoxRequest& request);
    // Lays the box out without showing it.
    void Setup(const MyMsgBoxRequest& request);

    // The standard button: 1260 twips wide, 100 twips apart, at 15 twips a
    // pixel; a caption that needs more widens its button.
    static constexpr int ButtonWidth = 84;
    static constexpr int ButtonGap = 7;
    // Width of the message area at width factor 1.0.
    static constexpr int MessageWidth = 360;

    // Room kept on the screen for the title bar and frame of a box.
    static constexpr int FrameAllowance = 40;

    // The text with every word wider than `width` made breakable between its
    // characters, so that a long path wraps instead of widening the box.
    static QString BreakableWords(const QString& text, const QFontMetrics& metrics, int width);

    // The letter that follows the "&" in a caption, or a null char.
    static QChar AccessKey(const QString& caption);
    // How many buttons are laid out: up to the first empty caption.
    static int ButtonCount(const std::array<QString, 4>& captions);

    QScrollArea* messageArea;  // holds lblMessage; scrolls a message taller than the screen
    QLabel* lblMessage;
    QLabel* picIcon;
    std::array<QPushButton*, 4> cmdButton{};
    std::array<QLabel*, 4> lblButtonInfo{};
    int result = 0;  // number of the button clicked

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void SetIcon(int icon);
    void SetMessage(const QString& message, int width);
    void CapMessageHeight();
    int FittedButtonWidth(int index) const;
    void LayOutRow(int count, bool fitCaptions);
    void LayOutStacked();
    void ButtonClicked(int index);

    QGridLayout* buttonArea_;
    bool beepOnOpen_ = false;
};
