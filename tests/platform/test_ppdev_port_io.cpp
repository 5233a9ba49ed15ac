/*
 * Checks how parallel ports are found in a made-up proc/sys tree, how the first base address is
 * parsed, and that PpdevPortIo stays inactive when the device node is missing or is not a real
 * port. FakeSystem points the driver at three temporary folders instead of the real system paths.
 * Each driver test calls Open and then reads its state, so the reads show what Open found.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ParportListing.h"
#include "platform/PpdevPortIo.h"

namespace {

// Creates the parent folders before writing, so a deep path such as proc/parport3/devices/active
// can be written in one call.
void WriteSysFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A system's listings, made up: the proc tree with base addresses, the sys
// class folder, and a device folder.
class FakeSystem {
public:
    // All three folders exist from the start, so a test that writes nothing still gives the driver
    // empty listings rather than missing paths.
    FakeSystem() {
        for (const char* name : {"proc", "sys", "dev"}) QDir(dir.path()).mkpath(name);
    }
    QString Path(const QString& sub) const { return dir.path() + "/" + sub; }
    // The Folders values are given in the order proc, sys, dev.
    PpdevPortIo::Folders Folders() const { return {Path("proc"), Path("sys"), Path("dev")}; }
    QTemporaryDir dir;
};

TEST(ParportListing, ReadsPortsAndBaseAddressesFromBothListings) {
    FakeSystem system;
    WriteSysFile(system.Path("proc/parport0/base-addr"), "888\t1912\n");
    WriteSysFile(system.Path("proc/parport2/base-addr"), "632\t-1\n");
    WriteSysFile(system.Path("proc/parport3/devices/active"), "none\n");  // no base-addr file
    WriteSysFile(system.Path("proc/parportx/base-addr"), "1\n");          // not a port
    WriteSysFile(system.Path("proc/parport4"), "");                       // a file, not a port
    QDir(system.Path("sys")).mkpath("parport0");
    QDir(system.Path("sys")).mkpath("parport1");  // known only to the class folder

    const std::vector<ParportEntry> ports = ListParports(system.Path("proc"), system.Path("sys"));
    // Each entry is {port number, base address}. The two listings are merged and sorted by number,
    // and parport0, which appears in both, is listed once. A port that has no base-addr file, or
    // that is known only to sys, gets base 0. The non-numeric "parportx" and the plain file
    // "parport4" are skipped.
    EXPECT_EQ(ports, (std::vector<ParportEntry>{{0, 888}, {1, 0}, {2, 632}, {3, 0}}));
}

TEST(ParportListing, NoListingsNoPorts) {
    EXPECT_TRUE(ListParports("/nonexistent/proc", "/nonexistent/sys").empty());
}

TEST(ParportListing, BaseAddressIsTheFirstNumber) {
    // Only the first number counts, whether it is separated by a tab or by spaces. A "0x" prefix
    // is read as hex. Empty or non-numeric text gives 0, and so does a number too large for 32
    // bits, which is not truncated.
    const std::pair<const char*, uint32_t> cases[] = {
        {"888\t1912\n", 888}, {"  632 -1", 632},  {"0x378\n", 0x378}, {"", 0},
        {"none", 0},          {"99999999999", 0},
    };
    for (const auto& [text, base] : cases) EXPECT_EQ(ParseBaseAddress(text), base) << text;
}

// The plain file opens like any file but is not a parallel port, so Open still returns 0 while no
// hardware becomes active.
TEST(PpdevPortIo, FilesThatAreNotPortDevicesLeaveTheDriverInactive) {
    FakeSystem system;
    WriteSysFile(system.Path("proc/parport0/base-addr"), "888\t1912\n");
    WriteSysFile(system.Path("dev/parport0"), "");  // opens, but is no parallel port
    PpdevPortIo driver(system.Folders());
    EXPECT_EQ(driver.Open("HW32Device1"), 0);
    EXPECT_EQ(driver.GetActiveHW(), 0);
    EXPECT_EQ(driver.GetLPTNumPorts(), 0);
    driver.SetLPTNumber(1);
    EXPECT_EQ(driver.GetLPTBasePort(), 0u);
    // GetPortByte gives 0xFF when there is no port. ReadPortByte returns an empty optional
    // instead, so a caller can tell a failed read from a real value of 0xFF on the lines.
    EXPECT_EQ(driver.GetPortByte(889), 0xFF);
    EXPECT_FALSE(driver.ReadPortByte(889).has_value());  // a failure, not a line state
    driver.SetPortByte(890, 0x0A);  // nobody there: ignored
    EXPECT_EQ(driver.Close(), 0);
}

// The port is listed in proc, but there is no dev/parport0 to open, so the driver stays inactive.
TEST(PpdevPortIo, ListedPortWithoutDeviceFileIsNotActive) {
    FakeSystem system;
    WriteSysFile(system.Path("proc/parport0/base-addr"), "888\t1912\n");
    PpdevPortIo driver(system.Folders());
    EXPECT_EQ(driver.Open("HW32Device0"), 0);
    EXPECT_EQ(driver.GetActiveHW(), 0);
}

// The default constructor looks at this machine's real folders. The test is skipped when a real
// port exists, since the driver would then become active.
TEST(PpdevPortIo, ThisMachine) {
    if (QFile::exists("/dev/parport0"))
        GTEST_SKIP() << "this machine has a parallel port";
    PpdevPortIo driver;
    EXPECT_EQ(driver.Open("HW32Device1"), 0);
    EXPECT_EQ(driver.GetActiveHW(), 0);
    EXPECT_EQ(driver.GetLPTNumPorts(), 0);
}

}  // namespace
