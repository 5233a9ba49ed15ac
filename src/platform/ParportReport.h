#pragma once
// What the system knows of its printer ports, as text for the person: for
// each port its base addresses, IRQ, DMA, modes and the driver holding it
// (from `procDir`, normally /proc/sys/dev/parport), and its device node in
// `devDir` (normally /dev) with owner, group, permissions and whether this
// user may open it.

#include <QString>
#include <utility>

#include "seams/PrinterPortInfo.h"

// Empty when the system shows no printer port at all.
QString DescribeParports(const QString& procDir, const QString& sysDir, const QString& devDir);

// The report from the system's own listings, or from folders laid out the
// same way.
class ParportReport : public PrinterPortInfo {
public:
    ParportReport(QString procDir = QStringLiteral("/proc/sys/dev/parport"),
                  QString sysDir = QStringLiteral("/sys/class/parport"),
                  QString devDir = QStringLiteral("/dev"))
        : procDir_(std::move(procDir)), sysDir_(std::move(sysDir)), devDir_(std::move(devDir)) {}

    QString Describe() const override { return DescribeParports(procDir_, sysDir_, devDir_); }

private:
    QString procDir_;
    QString sysDir_;
    QString devDir_;
};
