// The printer-port report of the About window, from listings laid out the
// way the system lays them out.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/ParportReport.h"
#include "support/QtPrinters.h"

namespace {

// Creates the parent folders first, because the fake proc, sys and dev trees do not exist inside
// the fresh temporary directory.
void Write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The port number plus one gives the LPT name, so parport1 is shown as LPT2. Both numbers in
// base-addr are shown in hex: 888 becomes 0x378 and 1912 becomes 0x778. Mode 0660 prints as
// "rwrw--", two characters each for owner, group and others. The owner and group are read back
// from the file because the test runs as whoever started it. That same user owns the node and can
// read and write it, which is why the report says it may be opened.
TEST(ParportReport, DescribesEachPortAndItsDeviceNode) {
    QTemporaryDir root;
    const QString proc = root.filePath("proc"), sys = root.filePath("sys"),
                  dev = root.filePath("dev");
    Write(proc + "/parport0/base-addr", "888\t1912\n");
    Write(proc + "/parport0/irq", "7\n");
    Write(proc + "/parport0/dma", "-1\n");
    Write(proc + "/parport0/modes", "PCSPP,TRISTATE,EPP\n");
    Write(proc + "/parport0/devices/active", "ppdev0\n");
    Write(dev + "/parport0", "");
    QFile::setPermissions(dev + "/parport0", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    // Because parport1 appears only under sys, every detail line reads "not given" and the report
    // points at the missing device node.
    QDir().mkpath(sys + "/parport1");  // known to the system, no node, no details

    const QString report = DescribeParports(proc, sys, dev);
    const QString owner = QFileInfo(dev + "/parport0").owner();
    const QString group = QFileInfo(dev + "/parport0").group();
    EXPECT_EQ(report,
              "Printer port parport0 (LPT1)\n"
              "  Base address: 0x378, 0x778\n"
              "  IRQ: 7\n"
              "  DMA: -1\n"
              "  Modes: PCSPP,TRISTATE,EPP\n"
              "  In use by: ppdev0\n"
              "  Device node: " +
                  dev + "/parport0, owner " + owner + ", group " + group +
                  ", permissions rwrw--\n"
                  "  This user may open it.\n"
                  "\n"
                  "Printer port parport1 (LPT2)\n"
                  "  Base address: not given\n"
                  "  IRQ: not given\n"
                  "  DMA: not given\n"
                  "  Modes: not given\n"
                  "  In use by: not given\n"
                  "  Device node: " +
                  dev + "/parport1 is missing (load the ppdev module: sudo modprobe ppdev)\n");
}

// When none of the three trees exist, the whole report is an empty string, with no header and no
// blank line.
TEST(ParportReport, NothingWhenTheSystemShowsNoPort) {
    QTemporaryDir root;
    EXPECT_EQ(DescribeParports(root.filePath("proc"), root.filePath("sys"), root.filePath("dev")),
              QString());
}

}  // namespace
