// The program's dialog windows driven as the person would: keys and clicks on
// the open modal windows, on the offscreen platform.

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>

#include "program/WritableProgramGlobals.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "platform/QtEventPump.h"
#include "sim/VirtualClock.h"
#include "support/TestDoubles.h"
#include "support/UiTest.h"
#include "ui/MyMsgBox.h"
#include "ui/Progress.h"
#include "ui/QtDialogs.h"
#include "ui/Status.h"
#include "ui/WindowPosition.h"
#include "ui/frmShowLongString.h"
#include "ui/frmWait.h"

namespace {

// The real dialogs, except that the platform message box can be answered
// from a queue without showing, so that the boxes other windows raise can be
// read back.
class RecordingDialogs : public QtDialogs {
public:
    // With interception off the call goes straight to the real platform box. With it on, the text
    // and style are recorded (the title is not) and the front queued answer is returned and
    // dropped; an empty queue answers Mb::Ok, so a box nobody planned for still lets the caller go
    // on.
    int MsgBox(const QString& text, int style, const QString& title) override {
        if (!intercept)
            return QtDialogs::MsgBox(text, style, title);
        texts << text;
        styles << style;
        if (answers.empty())
            return Mb::Ok;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Reset to false by init for every test; set only by tests whose dialogs raise a platform box
    // of their own, which would otherwise sit there as a real modal window.
    bool intercept = false;
    // Consumed front first, one per intercepted box.
    std::deque<int> answers;
    QStringList texts;
    QList<int> styles;
};

// Filled by WhenShown on its deadline and by the guard timer. It is cleared in init and must be
// empty in cleanup, so a missed window fails the test that waited for it.
QStringList timeouts;  // modal windows that never came

// Runs `action` on the modal window of type W as soon as it is up. Should it
// never come, the failure is noted and whatever modal window is open is
// closed so that the test cannot hang.
template <typename W>
void WhenShown(std::function<void(W*)> action) {
    // The timer has no parent and deletes itself through deleteLater on both ending branches. It
    // polls every 10 ms, so WhenShown must be called before the blocking call that opens the
    // window.
    auto* timer = new QTimer;
    // Captured by value and started when WhenShown is called, not when the window appears: the
    // window has 5 s from registration.
    const QDeadlineTimer deadline(5000);
    QObject::connect(timer, &QTimer::timeout, [timer, action, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        // The window must be the active modal one and visible. qobject_cast of a null modal gives
        // null, so the poll just tries again.
        if (W* window = qobject_cast<W*>(modal); window && window->isVisible()) {
            // Stopped before the action runs, because actions spin the event loop (key clicks,
            // qWait, closing the box). Another timeout during that would run the action a second
            // time on the same window.
            timer->stop();
            timer->deleteLater();
            action(window);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            // Only the expected type's class name is noted, not the type of whatever window was
            // open instead.
            timeouts << W::staticMetaObject.className();
            // Any open QDialog is ended with result 0, even one of another type, so the exec the
            // test is blocked in returns.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(0);
        }
    });
    timer->start(10);
}

// Types the name into the dialog's file name box, as the person would.
void ChooseFile(QFileDialog* dialog, const QString& name) {
    // Finds the file dialog's own name box by object name. A failing QVERIFY here returns only
    // from this helper; the caller still goes on and accepts the dialog.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    edit->setText(name);
}

// Keys go to the focused widget when there is one, so access keys and the default button react as
// they would to typing; otherwise they go to the window itself.
QWidget* KeyTarget(QWidget* window) {
    return window->focusWidget() ? window->focusWidget() : window;
}

// How wide the label's text is once wrapped at the label's width: wider when
// a word cannot be broken.
int WrappedWidth(const QLabel* label) {
    // A missing label counts as zero width.
    if (!label)
        return 0;
    // The room is the label's width and all but unbounded in height, so only the width can
    // overflow. boundingRect with word wrap returns more than the room's width when a single word
    // cannot be broken.
    const QRect room(0, 0, label->width(), 1 << 20);
    return label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text()).width();
}

// The message uses CRLF line ends so that tests can check the box shows plain newlines. An icon of
// 0 asks for none, and with it no beep is expected.
MyMsgBoxRequest Request(const QString& title, std::array<QString, 4> buttons, int icon = 0) {
    MyMsgBoxRequest request;
    request.message = QStringLiteral("Line one\r\nLine two");
    request.buttons = std::move(buttons);
    request.icon = icon;
    request.title = title;
    return request;
}

}  // namespace

// Each test starts with the recorders empty. A test that answers a modal window registers
// WhenShown before making the blocking call, then checks what the callback captured once the call
// returns.
class TstDialogs : public QObject {
    Q_OBJECT

private:
    // The dialogs under test and, with interception on, the recorder of the platform boxes they
    // raise.
    RecordingDialogs dialogs;
    // Time moves only when a test advances it, so frmWait's countdown changes only through its
    // buttons or an explicit AdvanceSeconds.
    VirtualClock clock;
    QtEventPump pump;
    // Records sound requests, so tests can require a Beep for an exclamation box and silence
    // otherwise.
    RecordingSound sound;
    // Started for 20 s in init and stopped in cleanup; it only acts on a test that is still
    // running then.
    QTimer guard;  // closes a modal window a failing test left waiting

private Q_SLOTS:
    // The services are installed once for the whole run. The application title set here is what a
    // box with an empty title shows, as several tests check.
    void initTestCase() {
        Svc().dialogs = &dialogs;
        Svc().clock = &clock;
        Svc().pump = &pump;
        Svc().sound = &sound;
        ApTimer::Initialise();
        WritableProgramGlobals().ApplicationTitle = QStringLiteral("Korvane Test");
        // After the first 20 s the interval drops to 100 ms, so any further windows left stacked
        // are closed quickly one after another. Each one is recorded as left open, which fails the
        // test in cleanup.
        connect(&guard, &QTimer::timeout, this, [this] {
            guard.setInterval(100);
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                timeouts << QStringLiteral("%1 left open").arg(dialog->metaObject()->className());
                dialog->done(0);
            }
        });
    }

    // Every recorder is reset, so no queued answer or recorded text leaks from one test into the
    // next.
    void init() {
        dialogs.intercept = false;
        dialogs.answers.clear();
        dialogs.texts.clear();
        dialogs.styles.clear();
        sound.calls.clear();
        timeouts.clear();
        // start() with an interval resets it to 20 s, even if the previous test's guard had
        // dropped to 100 ms.
        guard.start(20000);
    }

    void cleanup() {
        guard.stop();
        QVERIFY2(timeouts.isEmpty(), qPrintable(timeouts.join(", ")));
    }

    // --- MyMsgBox ----------------------------------------------------------

    void letterKeyClicksItsButton_data() {
        // The keys are typed in order and only the last may close the box; expected is the 1-based
        // number of the button it clicks.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("expected");
        QTest::newRow("i imports") << "i" << 1;
        QTest::newRow("capital I imports") << "I" << 1;
        QTest::newRow("s stops") << "s" << 2;
        // x matches no access key, so the box stays open and s then picks the second button, 2.
        QTest::newRow("x is no access key") << "xs" << 2;
    }
    void letterKeyClicksItsButton() {
        QFETCH(QString, keys);
        QFETCH(int, expected);
        bool stillOpenAfterEachKey = true;
        WhenShown<MyMsgBox>([&](MyMsgBox* box) {
            // Every key but the last, checking after each that the box is still up.
            for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
                QTest::keyClick(KeyTarget(box), keys[i].toLatin1());
                stillOpenAfterEachKey = stillOpenAfterEachKey && box->isVisible();
            }
            QTest::keyClick(KeyTarget(box), keys.back().toLatin1());
        });
        // The exclamation icon is what makes the single Beep that is expected below.
        const int result = dialogs.MyMsgBox(Request(
            "DATA FILE FORMAT ERROR", {"&Import", "&Stop reading file", "", ""}, Mb::Exclamation));
        // MyMsgBox returns the 1-based position of the clicked button: &Import is 1, &Stop reading
        // file is 2.
        QCOMPARE(result, expected);
        QVERIFY(stillOpenAfterEachKey);
        QCOMPARE(sound.calls, QStringList{"Beep"});
    }

    // defaultButton is 1-based. Row 4 points at the empty fourth caption, so Return clicks the
    // first button and gives 1.
    void enterClicksDefaultButton_data() {
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("expected");
        QTest::newRow("first") << 1 << 1;
        QTest::newRow("third") << 3 << 3;
        QTest::newRow("beyond the buttons falls back to the first") << 4 << 1;
    }
    void enterClicksDefaultButton() {
        QFETCH(int, defaultButton);
        QFETCH(int, expected);
        MyMsgBoxRequest request =
            Request("System Controller", {"&Scan", "&Exit program", "&Continue", ""});
        request.defaultButton = defaultButton;
        WhenShown<MyMsgBox>([](MyMsgBox* box) { QTest::keyClick(KeyTarget(box), Qt::Key_Return); });
        QCOMPARE(dialogs.MyMsgBox(request), expected);
        // No icon was asked for, so no sound is played.
        QVERIFY(sound.calls.isEmpty());
    }

    void onlyOkShowsOneButton() {
        QList<bool> visible;
        QString title, message;
        int width = 0;
        // Everything is read inside the callback, while the box is still up; the button click then
        // closes it and ends the call.
        WhenShown<MyMsgBox>([&](MyMsgBox* box) {
            for (QPushButton* button : box->cmdButton) visible << button->isVisible();
            title = box->windowTitle();
            message = box->lblMessage->text();
            width = box->cmdButton[0]->width();
            box->cmdButton[0]->click();
        });
        // An empty title is shown as the application title, CRLF is shown as a newline, and a
        // short caption gets the standard width of 84.
        QCOMPARE(dialogs.MyMsgBox(Request("", {"&Ok", "", "", ""})), 1);
        QCOMPARE(visible, (QList<bool>{true, false, false, false}));
        QCOMPARE(title, QStringLiteral("Korvane Test"));
        QCOMPARE(message, QStringLiteral("Line one\nLine two"));
        QCOMPARE(width, 84);
    }

    // Buttons are shown up to the first empty caption only: in the last row one gap hides C and D,
    // although they have captions.
    void buttonsLaidOutUpToFirstEmptyCaption_data() {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<bool>>("visible");
        QTest::newRow("four") << QStringList{"&A", "&B", "&C", "&D"}
                              << QList<bool>{true, true, true, true};
        QTest::newRow("three") << QStringList{"&A", "&B", "&C", ""}
                               << QList<bool>{true, true, true, false};
        QTest::newRow("gap hides the rest")
            << QStringList{"&A", "", "&C", "&D"} << QList<bool>{true, false, false, false};
    }
    void buttonsLaidOutUpToFirstEmptyCaption() {
        QFETCH(QStringList, captions);
        QFETCH(QList<bool>, visible);
        MyMsgBox box;
        // Setup lays the box out without running it. show() is needed because isVisible is false
        // for a widget whose window was never shown.
        box.Setup(Request("T", {captions[0], captions[1], captions[2], captions[3]}));
        box.show();
        QList<bool> shown;
        for (QPushButton* button : box.cmdButton) shown << button->isVisible();
        QCOMPARE(shown, visible);
        // One row, standard width, standard spacing.
        for (int i = 1; i < 4; ++i) {
            if (!visible[i])
                continue;
            QCOMPARE(box.cmdButton[i]->y(), box.cmdButton[0]->y());
            // One row: each button starts 84 (the width) plus 7 (the gap) after the one before.
            QCOMPARE(box.cmdButton[i]->x() - box.cmdButton[i - 1]->x(), 84 + 7);
        }
        box.hide();
    }

    // With vertical set, buttons are stacked with a description beside each one. The third
    // description is not shown because its button's caption is empty, and a width factor of 2.0
    // gives a 720-wide message.
    void verticalStacksButtonsWithDescriptions() {
        MyMsgBoxRequest request = Request("T", {"&Scan", "&Exit program", "", ""});
        request.descriptions = {"Look on every port", "Stop here", "unused", ""};
        request.vertical = true;
        request.widthFactor = 2.0;
        MyMsgBox box;
        box.Setup(request);
        box.show();
        QVERIFY(box.lblButtonInfo[0]->isVisible());
        QVERIFY(box.lblButtonInfo[1]->isVisible());
        QVERIFY(!box.lblButtonInfo[2]->isVisible());
        QVERIFY(!box.cmdButton[2]->isVisible());
        QCOMPARE(box.lblButtonInfo[1]->text(), QStringLiteral("Stop here"));
        QCOMPARE(box.cmdButton[1]->x(), box.cmdButton[0]->x());
        QVERIFY(box.cmdButton[1]->y() > box.cmdButton[0]->y());
        // The description starts past the right edge of its 84-wide button.
        QVERIFY(box.lblButtonInfo[0]->x() > box.cmdButton[0]->x() + 84 - 1);
        QCOMPARE(box.lblMessage->width(), 720);
        box.hide();
    }

    // Interception is on so that the box reporting the bad icon is recorded instead of blocking as
    // a real window. The box is still shown, without an icon, and 'o' picks &Ok.
    void invalidIconIsReportedAndLeftOut() {
        dialogs.intercept = true;
        bool iconShown = true;
        WhenShown<MyMsgBox>([&](MyMsgBox* box) {
            iconShown = box->picIcon->isVisible();
            QTest::keyClick(KeyTarget(box), 'o');
        });
        QCOMPARE(dialogs.MyMsgBox(Request("SAVE DATA", {"&Ok", "", "", ""}, 56)), 1);
        // The report quotes the icon value that was passed in, and it is shown with the
        // Information style.
        QCOMPARE(dialogs.texts, QStringList{"Invalid Icons bit in MyMsgBox.Go: 56 (remnant 48)"});
        QCOMPARE(dialogs.styles, QList<int>{Mb::Information});
        QVERIFY(!iconShown);
        QVERIFY(sound.calls.isEmpty());
    }

    // The long captions are wider than the standard button, so the buttons must grow; the stacked
    // row checks that stacked buttons share one width.
    void buttonsFitTheirCaptions_data() {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("data file format error")
            << QStringList{"&Import", "&Stop reading file", "", ""} << false;
        QTest::newRow("controller search")
            << QStringList{"&Scan", "&Exit program", "&Continue", ""} << false;
        QTest::newRow("four long captions")
            << QStringList{"&Keep the old data file", "&Replace it with the new one",
                           "Save it under a &different name", "&Cancel"}
            << false;
        QTest::newRow("stacked") << QStringList{"&Scan", "&Stop reading file", "", ""} << true;
    }
    void buttonsFitTheirCaptions() {
        QFETCH(QStringList, captions);
        QFETCH(bool, vertical);
        MyMsgBoxRequest request =
            Request("DATA FILE FORMAT ERROR", {captions[0], captions[1], captions[2], captions[3]});
        request.vertical = vertical;
        MyMsgBox box;
        box.Setup(request);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QPushButton* previous = nullptr;
        for (QPushButton* button : box.cmdButton) {
            if (!button->isVisible())
                continue;
            QString caption = button->text();
            // & only marks the access key and is not drawn, so it does not count towards the text
            // width.
            caption.remove('&');
            const int textWidth = button->fontMetrics().horizontalAdvance(caption);
            QVERIFY2(button->width() >= textWidth,
                     qPrintable(
                         QString("%1: %2 < %3").arg(caption).arg(button->width()).arg(textWidth)));
            // All the style needs for the caption, its access key mark included.
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(caption));
            // Growing for a long caption is allowed; shrinking below the standard width is not.
            QVERIFY(button->width() >= MyMsgBox::ButtonWidth);
            if (previous && !vertical) {
                QCOMPARE(button->y(), previous->y());
                // Side by side: same row, no overlap, and at least the standard gap between
                // buttons.
                QVERIFY(button->x() >= previous->x() + previous->width() + MyMsgBox::ButtonGap);
            }
            if (previous && vertical) {
                // Stacked: one common width, and no button overlapping the one above it.
                QCOMPARE(button->width(), previous->width());
                QVERIFY(button->y() >= previous->y() + previous->height());
            }
            QVERIFY(box.rect().contains(button->geometry()));
            previous = button;
        }
        box.hide();
    }

    // Seventy lines must scroll. The long path is a single unbreakable word that must neither
    // scroll nor be cut off at the side; both together must scroll.
    void longMessagesFitTheScreen_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("scrolls");
        QStringList lines;
        for (int i = 1; i <= 70; ++i)
            lines << QStringLiteral("Row %1 of the data file could not be read").arg(i);
        // One word with no place to break it.
        const QString path =
            "/home/lab/" + QString("ResultsOfTheLongStaticFatigueSeries").repeated(8) + ".dat";
        QTest::newRow("70 lines") << lines.join("\r\n") << true;
        QTest::newRow("long path") << "Cannot open the data file\r\n" + path << false;
        QTest::newRow("both") << path + "\r\n" + lines.join("\r\n") << true;
    }
    void longMessagesFitTheScreen() {
        QFETCH(QString, message);
        QFETCH(bool, scrolls);
        // The available geometry leaves out the panels the platform reserves.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QSize mySize, platformSize;
        QRect myFrame, platformFrame;
        bool myScrolls = false, platformScrolls = false;
        int myLabelWidth = 0, myViewportWidth = 0, platformLabelWidth = 0,
            platformViewportWidth = 0, myTextWidth = 0, platformTextWidth = 0;
        // The same message goes first through MyMsgBox, then through the platform box
        // (interception is off), and both are measured the same way.
        WhenShown<MyMsgBox>([&](MyMsgBox* box) {
            mySize = box->size();
            myFrame = box->frameGeometry();
            myScrolls = box->messageArea->verticalScrollBar()->maximum() > 0;
            myLabelWidth = box->lblMessage->width();
            myTextWidth = WrappedWidth(box->lblMessage);
            myViewportWidth = box->messageArea->viewport()->width();
            box->cmdButton[0]->click();
        });
        MyMsgBoxRequest request = Request("DATA FILE FORMAT ERROR", {"&Ok", "", "", ""});
        request.message = message;
        QCOMPARE(dialogs.MyMsgBox(request), 1);

        WhenShown<QMessageBox>([&](QMessageBox* box) {
            platformSize = box->size();
            platformFrame = box->frameGeometry();
            // If the platform box has no scroll area, its values stay false and 0, so the scroll
            // check fails for the rows that must scroll.
            if (auto* area = box->findChild<QScrollArea*>()) {
                platformScrolls = area->verticalScrollBar()->maximum() > 0;
                platformLabelWidth = area->widget()->width();
                platformTextWidth = WrappedWidth(qobject_cast<QLabel*>(area->widget()));
                platformViewportWidth = area->viewport()->width();
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(dialogs.MsgBox(message, Mb::Critical, "OPEN DATA FILE"), Mb::Ok);

        // Only the size is tested, placed at the origin, so a window that fits but is placed
        // off-centre still passes.
        for (const QRect& frame : {myFrame, platformFrame}) {
            // The whole window fits, and the box itself leaves room for a
            // window manager's title bar (the offscreen frame is thin).
            QVERIFY2(screen.contains(QRect(QPoint(0, 0), frame.size())),
                     qPrintable(QString("%1x%2 on %3x%4")
                                    .arg(frame.width())
                                    .arg(frame.height())
                                    .arg(screen.width())
                                    .arg(screen.height())));
        }
        // FrameAllowance is the height kept back for a title bar that the thin offscreen frame
        // does not add.
        for (const QSize& size : {mySize, platformSize})
            QVERIFY2(
                size.height() + MyMsgBox::FrameAllowance <= screen.height(),
                qPrintable(QString("height %1 of %2").arg(size.height()).arg(screen.height())));
        // Scrolling happens only when the rows need it: the long path alone must not scroll.
        QCOMPARE(myScrolls, scrolls);
        QCOMPARE(platformScrolls, scrolls);
        // Wrapped, never cut at the side.
        QVERIFY(myLabelWidth <= myViewportWidth);
        QVERIFY(platformLabelWidth <= platformViewportWidth);
        QVERIFY2(myTextWidth <= myLabelWidth, qPrintable(QString::number(myTextWidth)));
        QVERIFY2(platformTextWidth <= platformLabelWidth,
                 qPrintable(QString::number(platformTextWidth)));
    }

    // The keys are the program type, then the window's object name and edge. 1e30, -3e9 and nan
    // are not used and the current values stay; 250 is taken, so only the height changes, from 200
    // to 250.
    void restoredPositionsKeepNumbersNoWindowCouldHave() {
        MemorySettings memory;
        SettingsStore* saved = Svc().settings;
        // Swapped for an in-memory store and put back before the QCOMPARE, because a failing
        // QCOMPARE returns at once and would leave the local store installed.
        Svc().settings = &memory;
        WritableProgramGlobals().ProgramType = QStringLiteral("BIVANE Direct");
        memory.values["BIVANE Direct/frmBigPlot_Left"] = "1e30";
        memory.values["BIVANE Direct/frmBigPlot_Top"] = "-3e9";
        memory.values["BIVANE Direct/frmBigPlot_Width"] = "nan";
        memory.values["BIVANE Direct/frmBigPlot_Height"] = "250";
        QWidget window;
        window.setObjectName("frmBigPlot");
        window.setGeometry(40, 30, 320, 200);
        RestoreWindowPosition(&window);
        Svc().settings = saved;
        QCOMPARE(window.geometry(), QRect(40, 30, 320, 250));
    }

    // --- frmWait -----------------------------------------------------------

    void waitIncrementsChangeTheTimeLeft() {
        // The labels collect the time left: 30 at the start, then 30 + 60 - 10 = 80.
        QStringList captions, labels;
        bool openWhileTimeLeft = false;
        frmWait wait;
        wait.Init("WAIT BEFORE BREAK", 30);
        labels << wait.lblTimeLeft->text();
        WhenShown<frmWait>([&](frmWait* w) {
            for (QPushButton* button : w->cmdIncrement) captions << button->text();
            w->cmdIncrement[1]->click();  // +60
            w->cmdIncrement[2]->click();  // -10
            // The wait lets the window's timer tick and redraw the label. The virtual clock has
            // not moved, so only the buttons change the time left.
            QTest::qWait(250);
            labels << w->lblTimeLeft->text();
            openWhileTimeLeft = w->isVisible();
            w->cmdIncrement[3]->click();  // -60
            // 80 - 120 leaves the time below zero, so the next tick ends the wait as if it ran
            // out: Accepted, no cancel, timer stopped.
            w->cmdIncrement[3]->click();  // -60: ends at the next tick
        });
        QCOMPARE(wait.exec(), int(QDialog::Accepted));
        QCOMPARE(captions, (QStringList{"+10", "+60", "-10", "-60"}));
        QCOMPARE(labels, (QStringList{"Waiting for 30 seconds", "Waiting for 80 seconds"}));
        QVERIFY(openWhileTimeLeft);
        QCOMPARE(wait.cancelFlag, false);
        QVERIFY(!wait.frmWaitTimer->isActive());
    }

    // 30 - 60 = -30 ends the wait at the next tick without the clock moving.
    void minusSixtyOnThirtySecondsEndsAtNextTick() {
        frmWait wait;
        wait.Init("WAIT", 30);
        WhenShown<frmWait>([](frmWait* w) { w->cmdIncrement[3]->click(); });
        // The virtual clock hardly moves: only the -60 can end this wait.
        QCOMPARE(wait.exec(), int(QDialog::Accepted));
        QCOMPARE(wait.cancelFlag, false);
    }

    // 5 s to wait. After 2.5 s the label shows 3 seconds; after another 3 s, 5.5 s in all, the
    // wait is over.
    void waitRunsOutByItself() {
        frmWait wait;
        wait.Init("WAIT", 5);
        QString halfway;
        WhenShown<frmWait>([&](frmWait* w) {
            clock.AdvanceSeconds(2.5);
            QTest::qWait(250);
            halfway = w->lblTimeLeft->text();
            clock.AdvanceSeconds(3);
        });
        QCOMPARE(wait.exec(), int(QDialog::Accepted));
        QCOMPARE(halfway, QStringLiteral("Waiting for 3 seconds"));
        QCOMPARE(wait.cancelFlag, false);
    }

    void continueAndCancelSetTheFlag_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Continue") << false;
        QTest::newRow("Cancel") << true;
    }
    // The caption check shows which button was clicked: Continue or Cancel.
    void continueAndCancelSetTheFlag() {
        QFETCH(bool, cancel);
        QString caption, title;
        WhenShown<frmWait>([&](frmWait* w) {
            title = w->windowTitle();
            QPushButton* button = cancel ? w->CancelButton : w->ContinueButton;
            caption = button->text();
            button->click();
        });
        // WaitWindow returns true only for Cancel. At 600 s the wait cannot run out during the
        // test, so the click is what ends it.
        QCOMPARE(dialogs.WaitWindow("WAIT BEFORE BREAK", 600), cancel);
        QCOMPARE(caption, cancel ? QStringLiteral("&Cancel") : QStringLiteral("C&ontinue"));
        QCOMPARE(title, QStringLiteral("WAIT BEFORE BREAK"));
    }

    // --- Status and Progress -------------------------------------------------

    void statusDisablesOtherWindowsAndRestoresThem() {
        // Two windows and a dialog owned by each; one owner is disabled before the status window
        // opens, to check it is not enabled by mistake when the others are restored.
        QWidget enabledWindow, disabledWindow;
        QDialog ownedByEnabled(&enabledWindow), ownedByDisabled(&disabledWindow);
        disabledWindow.setEnabled(false);
        for (QWidget* w : {&enabledWindow, &disabledWindow, static_cast<QWidget*>(&ownedByEnabled),
                           static_cast<QWidget*>(&ownedByDisabled)})
            w->show();

        Status& status = dialogs.StatusWindow();
        // The status text uses CRLF, as in the scan, and is shown with plain newlines. At this
        // stage the Done button is hidden.
        dialogs.ShowStatus("COM1\r\nCOM2\r\n", "Scanning COM ports for System Controller", false,
                           "OK");
        QVERIFY(status.isVisible());
        QVERIFY(status.isEnabled());
        QVERIFY(!status.cmdDone->isVisible());
        QVERIFY(!enabledWindow.isEnabled());
        QVERIFY(!ownedByEnabled.isEnabled());
        QCOMPARE(status.windowTitle(), QStringLiteral("Scanning COM ports for System Controller"));

        dialogs.AppendStatus("COM3");
        QCOMPARE(status.lblStatus->text(), QStringLiteral("COM1\nCOM2\nCOM3"));
        dialogs.UpdateStatus("Found on COM3");
        QCOMPARE(status.lblStatus->text(), QStringLiteral("Found on COM3"));

        bool doneShown = false;
        QString doneCaption;
        // Queued before WaitForClick, whose event loop runs it; the click on Done ends the wait
        // and hides the window.
        QTimer::singleShot(0, &status, [&] {
            doneShown = status.cmdDone->isVisible();
            doneCaption = status.cmdDone->text();
            status.cmdDone->click();
        });
        dialogs.WaitForClick();
        QVERIFY(doneShown);
        QCOMPARE(doneCaption, QStringLiteral("OK"));
        QVERIFY(!status.isVisible());

        // Windows that were enabled before are enabled again; those that were disabled stay
        // disabled.
        QVERIFY(enabledWindow.isEnabled());
        QVERIFY(ownedByEnabled.isEnabled());
        QVERIFY(!disabledWindow.isEnabled());
        QVERIFY(!ownedByDisabled.isEnabled());
        // Still disabled only through its owner, as before.
        disabledWindow.setEnabled(true);
        QVERIFY(ownedByDisabled.isEnabled());
    }

    // The range is 10 to 20: 25 is shown as 20 and 3 as 10; values inside it, such as 15, are
    // shown as given.
    void progressClampsAndReportsCancel() {
        QWidget other;
        other.show();
        Progress& progress = dialogs.ProgressWindow();
        dialogs.ShowProgress("EXPORT", "Writing rows", 10, 20);
        QVERIFY(progress.isVisible());
        QVERIFY(!other.isEnabled());
        QCOMPARE(progress.lblLabel2->text(), QStringLiteral("Writing rows"));
        QCOMPARE(progress.cmdCancel->text(), QStringLiteral("Cancel"));

        // false means not cancelled so far.
        QCOMPARE(dialogs.UpdateProgress(25, "row 25"), false);
        QCOMPARE(progress.Bar->value(), 20);
        QCOMPARE(dialogs.UpdateProgress(3, "row 3"), false);
        QCOMPARE(progress.Bar->value(), 10);
        QCOMPARE(dialogs.UpdateProgress(15, "row 15"), false);
        QCOMPARE(progress.Bar->value(), 15);
        QCOMPARE(progress.lblStatus->text(), QStringLiteral("row 15"));
        dialogs.ProgressAppend(", more");
        QCOMPARE(progress.lblStatus->text(), QStringLiteral("row 15, more"));

        // The click is pending when the update lets events run.
        QTimer::singleShot(0, progress.cmdCancel, &QPushButton::click);
        // The click runs when the update lets events through. From then on every update answers
        // true until ProgressDone.
        QCOMPARE(dialogs.UpdateProgress(16, ""), true);
        QCOMPARE(dialogs.UpdateProgress(17, ""), true);

        dialogs.ProgressDone();
        QVERIFY(!progress.isVisible());
        QVERIFY(other.isEnabled());

        // A new ShowProgress starts with no cancel, so the first update answers false again.
        dialogs.ShowProgress("EXPORT", "Again", 0, 5);
        QCOMPARE(dialogs.UpdateProgress(1, ""), false);
        dialogs.ProgressDone();
    }

    // --- Platform boxes ------------------------------------------------------

    void msgBoxButtonSetsAndDefaults_data() {
        // Styles are sums of Mb flags: button set, icon and default button. The columns give the
        // number of buttons, the platform icon and what Return answers, which is the default
        // button or the first one when none is named.
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("enterAnswer");
        QTest::newRow("OkOnly") << Mb::OkOnly << 1 << int(QMessageBox::NoIcon) << Mb::Ok;
        QTest::newRow("OkCancel critical")
            << Mb::OkCancel + Mb::Critical << 2 << int(QMessageBox::Critical) << Mb::Ok;
        QTest::newRow("AbortRetryIgnore, second") << Mb::AbortRetryIgnore + Mb::DefaultButton2 << 3
                                                  << int(QMessageBox::NoIcon) << Mb::Retry;
        QTest::newRow("YesNoCancel, third")
            << Mb::YesNoCancel + Mb::Exclamation + Mb::DefaultButton3 << 3
            << int(QMessageBox::Warning) << Mb::Cancel;
        QTest::newRow("YesNo question")
            << Mb::YesNo + Mb::Question << 2 << int(QMessageBox::Question) << Mb::Yes;
        QTest::newRow("YesNo, second") << Mb::YesNo + Mb::Information + Mb::DefaultButton2 << 2
                                       << int(QMessageBox::Information) << Mb::No;
        QTest::newRow("RetryCancel")
            << Mb::RetryCancel << 2 << int(QMessageBox::NoIcon) << Mb::Retry;
    }
    void msgBoxButtonSetsAndDefaults() {
        QFETCH(int, style);
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(int, enterAnswer);
        int shownButtons = 0, shownIcon = -1;
        QString text, title;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            shownButtons = int(box->buttons().size());
            shownIcon = int(box->icon());
            text = box->text();
            title = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // CR, LF and CRLF all become a single newline, and the empty title becomes the application
        // title.
        QCOMPARE(dialogs.MsgBox("First\r\nSecond\rThird", style, ""), enterAnswer);
        QCOMPARE(shownButtons, buttons);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(text, QStringLiteral("First\nSecond\nThird"));
        QCOMPARE(title, QStringLiteral("Korvane Test"));
    }

    // A text broken into lines by its author, each line wider than the usual
    // box, keeps its lines whole: no word is left on a line of its own.
    void authoredLinesAreNotWrappedIntoOrphanWords() {
        // Each line is built to be just under 40 pixels short of the wider box width: three
        // quarters of the screen, at most 720. The text is three such lines with an empty line
        // between the second and third, so four lines are expected unless some are wrapped.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const int roomy = qMin(screen.width() * 3 / 4, 720);
        const QFontMetricsF metrics(QApplication::font());
        QString line = "Check the port";
        while (metrics.horizontalAdvance(line + " by monitoring") < roomy - 40)
            line += " by monitoring";
        const QString text = line + "\r\n" + line + "\r\n\r\n" + line;
        int linesShown = 0;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            // The label is looked up by the first name, and by the second when the first is
            // missing or hidden.
            auto* label = box->findChild<QLabel*>("messageText");
            if (!label || !label->isVisible())
                label = box->findChild<QLabel*>("qt_msgbox_label");
            const QRect room(0, 0, label->width(), 1 << 20);
            const QRect wrapped =
                label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text());
            // Wrapped height divided by line spacing, rounded, gives the number of lines shown.
            linesShown = qRound(double(wrapped.height()) / label->fontMetrics().lineSpacing());
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(dialogs.MsgBox(text, Mb::Exclamation, "SELECT PORT"), Mb::Ok);
        QCOMPARE(linesShown, 4);
    }

    void inputBoxGivesTextOrEmpty_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        // On Cancel the box gives an empty string, even though its text was changed to 1250.
        QTest::newRow("OK") << true << "1250";
        QTest::newRow("Cancel") << false << "";
    }
    void inputBoxGivesTextOrEmpty() {
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        QString shownDefault, label;
        WhenShown<QInputDialog>([&](QInputDialog* box) {
            shownDefault = box->textValue();
            label = box->labelText();
            box->setTextValue("1250");
            accept ? box->accept() : box->reject();
        });
        QCOMPARE(
            dialogs.InputBox("Goto faceplate separation (in steps)", "GO TO POSITION", "800", 0),
            expected);
        QCOMPARE(shownDefault, QStringLiteral("800"));
        QCOMPARE(label, QStringLiteral("Goto faceplate separation (in steps)"));
    }

    // Description and pattern pairs separated by | become ;; joined Qt filters. A description that
    // already shows its patterns is kept as is. A bare description gets its patterns added in
    // parentheses, with ; turned into spaces. An empty filter gives an empty one.
    void filterStringsBecomeQtFilters() {
        QCOMPARE(QtDialogs::QtFilter("Data files (*.dat)|*.dat|All files (*.*)|*.*"),
                 QStringLiteral("Data files (*.dat);;All files (*.*)"));
        QCOMPARE(QtDialogs::QtFilter("Text|*.txt;*.csv"), QStringLiteral("Text (*.txt *.csv)"));
        QCOMPARE(QtDialogs::QtFilter(""), QString());
    }

    // The first pick is read-only, so it is refused with a recorded box and the dialog opens
    // again. The second WhenShown is registered inside the first callback, before accept, so it is
    // already polling when the new dialog appears. filterIndex 2 is 1-based and selects All files.
    void openRefusesReadOnlyFileAndAsksAgain() {
        QTemporaryDir dir;
        const QString readOnly = dir.filePath("locked.dat"), writable = dir.filePath("open.dat");
        for (const QString& name : {readOnly, writable}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Read permission only, for the owner and the group.
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        dialogs.intercept = true;

        QString shownFilter;
        WhenShown<QFileDialog>([&](QFileDialog* d) {
            shownFilter = d->selectedNameFilter();
            ChooseFile(d, readOnly);
            WhenShown<QFileDialog>([&](QFileDialog* again) {
                ChooseFile(again, writable);
                static_cast<QDialog*>(again)->accept();
            });
            static_cast<QDialog*>(d)->accept();  // QFileDialog hides its override
        });
        FileDialogRequest request;
        request.title = "OPEN DATA FILE";
        request.directory = dir.path();
        request.filter = "Data files (*.dat)|*.dat|All files (*.*)|*.*";
        request.filterIndex = 2;
        request.mustExist = true;
        request.refuseReadOnly = true;
        QCOMPARE(dialogs.OpenFileName(request), writable);
        QCOMPARE(shownFilter, QStringLiteral("All files (*.*)"));
        // Exactly one refusal box, naming the file on its first line and saying it is read-only.
        QCOMPARE(dialogs.texts.size(), 1);
        QVERIFY(dialogs.texts[0].startsWith(readOnly + "\r\n"));
        QVERIFY(dialogs.texts[0].contains("read-only"));
    }

    // The chosen file does not exist. The first No brings the dialog back, the second pick is
    // answered Yes, and the name is returned without the file being created.
    void openOffersToCreateMissingFile() {
        QTemporaryDir dir;
        const QString missing = dir.filePath("new.dat");
        dialogs.intercept = true;
        dialogs.answers = {Mb::No, Mb::Yes};
        int shows = 0;
        // The callback registers itself again only on its first run, so exactly two dialogs are
        // answered; it does so before accept, so the poll is already running when the dialog
        // reopens.
        std::function<void(QFileDialog*)> choose = [&](QFileDialog* d) {
            if (++shows < 2)
                WhenShown<QFileDialog>(choose);
            ChooseFile(d, missing);
            static_cast<QDialog*>(d)->accept();  // QFileDialog hides its override
        };
        WhenShown<QFileDialog>(choose);
        FileDialogRequest request;
        request.directory = dir.path();
        request.promptToCreate = true;
        QCOMPARE(dialogs.OpenFileName(request), missing);
        QCOMPARE(shows, 2);
        // Both offers to create the file were Yes/No questions.
        QCOMPARE(dialogs.styles, (QList<int>{Mb::YesNo + Mb::Question, Mb::YesNo + Mb::Question}));
        QVERIFY(!QFile::exists(missing));
    }

    // A name typed without an extension gets that of the chosen filter: lc77 becomes lc77.cal. A
    // typed extension is kept even when it differs from the filter, and with All files (index 2)
    // nothing is added.
    void aNameSavedWithoutExtensionGetsThatOfTheChosenType() {
        QTemporaryDir dir;
        const struct {
            const char* filter;
            int filterIndex;
            const char* typed;
            const char* saved;
        } cases[] = {
            {"Calibration files (*.cal)|*.cal|All files (*.*)|*.*", 1, "lc77", "lc77.cal"},
            {"Loader script file (*.LDR)|*.LDR|All files (*.*)|*.*", 1, "run", "run.LDR"},
            {"Calibration files (*.cal)|*.cal|All files (*.*)|*.*", 1, "lc77.txt", "lc77.txt"},
            {"Calibration files (*.cal)|*.cal|All files (*.*)|*.*", 2, "lc77", "lc77"},
        };
        for (const auto& c : cases) {
            // The callback captures the loop's case by reference; this is sound only because
            // SaveFileName blocks until the dialog is answered, within the same pass of the loop.
            WhenShown<QFileDialog>([&](QFileDialog* d) {
                ChooseFile(d, dir.filePath(c.typed));
                static_cast<QDialog*>(d)->accept();  // QFileDialog hides its override
            });
            FileDialogRequest request;
            request.directory = dir.path();
            request.filter = c.filter;
            request.filterIndex = c.filterIndex;
            QCOMPARE(dialogs.SaveFileName(request), dir.filePath(c.saved));
        }
    }

    void fileDialogCancelGivesEmpty() {
        // A rejected dialog gives an empty name, even with a default request.
        WhenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
        QCOMPARE(dialogs.SaveFileName(FileDialogRequest{}), QString());
    }

    void clipboardRoundTrip() {
        // Tab and CRLF come back exactly as written: the clipboard text is not converted.
        dialogs.SetClipboardText("12\t34\r\n");
        QCOMPARE(dialogs.ClipboardText(), QStringLiteral("12\t34\r\n"));
    }

    // The text is shown read-only with plain newlines, under the given title, and the single OK
    // button closes the window.
    void longStringShownReadOnly() {
        QString text, title, caption;
        bool readOnly = false;
        WhenShown<frmShowLongString>([&](frmShowLongString* w) {
            text = w->Text1->toPlainText();
            title = w->windowTitle();
            readOnly = w->Text1->isReadOnly();
            caption = w->cmdOptions->text();
            w->cmdOptions->click();
        });
        dialogs.ShowLongString("FAILED TO SEND EMAIL MESSAGE", "550 refused\r\nbye", 0);
        QCOMPARE(text, QStringLiteral("550 refused\nbye"));
        QCOMPARE(title, QStringLiteral("FAILED TO SEND EMAIL MESSAGE"));
        QVERIFY(readOnly);
        QCOMPARE(caption, QStringLiteral("OK"));
    }
};

KORVANE_UI_TEST(TstDialogs)
#include "tst_dialogs.moc"
