// The simulated apparatus's panel: the fibers of the present load, intact
// and broken, and the last break, as the rig really saw them; the faults it
// arms on request.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "support/UiTest.h"
#include "sim/BendRig.h"
#include "sim/VirtualClock.h"
#include "ui/frmSimulator.h"

// Checks the simulator's panel against a BendRig run on a VirtualClock, moving the rig's motor
// directly instead of through a program. Each test moves the rig with Step, calls Refresh, and
// compares the panel's fiber list and labels with what the rig reports through Breaks, Fibers and
// its pending counts. The fault test also clicks the panel's buttons, then lets the clock run past
// a scheduled control change to show it taking effect without any port reads.
class SimulatorPanelTest : public QObject {
    Q_OBJECT

private:
    // Drives the rig's motor one step at a time, 1 mm/s, like a program would.
    static void Step(VirtualClock& clock, BendRig& rig, bool close) {
        // The direction bit is set only when closing.
        const uint8_t direction = close ? 0x08 : 0x00;
        // The clock moves before the writes, so each step is a millisecond after the previous one.
        clock.AdvanceSeconds(0.001);
        // The 0x02 bit is written set and then cleared, with the direction bit held through both
        // writes.
        rig.WriteControl(direction | 0x02);
        rig.WriteControl(direction);
    }

    // Collects the item texts in order so a whole list can be compared at once.
    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }

private Q_SLOTS:
    // The broken fiber's expected line and the last-break label are built from rig.Breaks(), not
    // fixed numbers.
    void showsTheLoadedFibersBreaking() {
        VirtualClock clock;
        BendRigConfig config;
        config.seed = 7;
        config.fibersPerLoad = [] { return 3; };
        BendRig rig(clock, config);
        std::mutex bus;
        frmSimulator panel(rig, bus);
        // Before any load the list is empty and the last-break label reads "none".
        QCOMPARE(panel.lstFibers->count(), 0);
        QCOMPARE(panel.lblLastBreak->text(), QString("none"));

        while (rig.Separation() >= config.loadingGap) Step(clock, rig, true);
        while (rig.Separation() < config.loadingGap) Step(clock, rig, false);
        // The panel is compared only after Refresh has read the rig.
        panel.Refresh();
        QCOMPARE(Lines(panel.lstFibers),
                 QStringList({"Fiber 1: intact", "Fiber 2: intact", "Fiber 3: intact"}));

        while (rig.Breaks().empty()) Step(clock, rig, true);
        panel.Refresh();
        const RigBreak first = rig.Breaks().front();
        const QString broken =
            QString("Fiber %1: broken at %2 MPa").arg(first.fiber).arg(first.stress, 0, 'f', 0);
        QStringList expected{"Fiber 1: intact", "Fiber 2: intact", "Fiber 3: intact"};
        // Fiber numbers start at 1, so fiber 2's line is expected[1].
        expected[first.fiber - 1] = broken;
        QCOMPARE(Lines(panel.lstFibers), expected);
        // Separation is divided by 1000 and shown with three decimals: 1234 becomes "1.234 mm".
        QCOMPARE(panel.lblLastBreak->text(), QString("fiber %1 of load 1 at %2 MPa, %3 mm")
                                                 .arg(first.fiber)
                                                 .arg(first.stress, 0, 'f', 0)
                                                 .arg(first.separation / 1000, 0, 'f', 3));
        QCOMPARE(panel.lblBreaks->text(), QString("1"));

        while (rig.Fibers().Intact() > 0) Step(clock, rig, true);
        panel.Refresh();
        // Once no fiber is intact, all three lines say broken and the count reads 3.
        QCOMPARE(Lines(panel.lstFibers).filter("broken at").size(), 3);
        QCOMPARE(panel.lblBreaks->text(), QString("3"));

        // A new load starts a fresh list.
        while (rig.Separation() < config.loadingGap) Step(clock, rig, false);
        // Reopening to the loading gap starts load 2 with every fiber intact again.
        panel.Refresh();
        QCOMPARE(Lines(panel.lstFibers),
                 QStringList({"Fiber 1: intact", "Fiber 2: intact", "Fiber 3: intact"}));
    }

    void buttonsArmFaultsAndThePanelShowsThemComing() {
        VirtualClock clock;
        BendRigConfig config;
        config.fibersPerLoad = [] { return 2; };
        BendRig rig(clock, config);
        std::mutex bus;
        frmSimulator panel(rig, bus);
        panel.show();
        QCOMPARE(panel.lblFaults->text(), QString("none"));
        // The button names the change it will make: local control before, remote after the switch.
        QCOMPARE(panel.cmdSwitchControlSoon->text(), QString("Local control in 2 s"));

        QTest::mouseClick(panel.cmdMissFeed, Qt::LeftButton);
        QTest::mouseClick(panel.cmdMissFeed, Qt::LeftButton);
        QTest::mouseClick(panel.cmdUnbreakable, Qt::LeftButton);
        // Each click adds one missed feed, so two clicks leave 2 pending.
        QCOMPARE(rig.MissedFeedsPending(), 2);
        QCOMPARE(rig.UnbreakableFibersPending(), 1);
        QTest::mouseClick(panel.cmdSwitchControlSoon, Qt::LeftButton);
        QVERIFY(rig.LocalControlChangePending());
        QVERIFY(rig.LocalControlChangeTo());
        QCOMPARE(panel.lblFaults->text(),
                 QString("2 missed feeds, 1 unbreakable fiber, local control in 2.0 s"));

        // The change comes on the rig's clock, with nothing reading the port.
        clock.AdvanceSeconds(2.1);
        panel.Refresh();
        QVERIFY(rig.LocalControl());
        QVERIFY(panel.chkLocal->isChecked());
        QCOMPARE(panel.cmdSwitchControlSoon->text(), QString("Remote control in 2 s"));
        // Once the change has happened it leaves the fault label.
        QCOMPARE(panel.lblFaults->text(), QString("2 missed feeds, 1 unbreakable fiber"));

        // The operator's next load: the first fiber is the unbreakable one.
        rig.SetLocalControl(false);
        while (rig.Separation() >= config.loadingGap) Step(clock, rig, true);
        while (rig.Separation() < config.loadingGap) Step(clock, rig, false);
        panel.Refresh();
        QCOMPARE(Lines(panel.lstFibers),
                 QStringList({"Fiber 1: intact (unbreakable)", "Fiber 2: intact"}));
        // The load used up the unbreakable fiber, so only the missed feeds remain listed.
        QCOMPARE(panel.lblFaults->text(), QString("2 missed feeds"));

        // Clearing sets the pending counts to zero and the label back to "none".
        QTest::mouseClick(panel.cmdClearFaults, Qt::LeftButton);
        QCOMPARE(rig.MissedFeedsPending(), 0);
        QCOMPARE(panel.lblFaults->text(), QString("none"));
    }
};

KORVANE_UI_TEST(SimulatorPanelTest)
#include "tst_simulator.moc"
