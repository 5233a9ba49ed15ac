#pragma once
// What the system knows of its printer ports, as text for the person: for
// each port its base addresses, IRQ, DMA, modes and the driver holding it
// (from `procDir`, normally /proc/sys/dev/parport), and its device node in
// `devDir` (normally /dev) with owner, group, permissions and whether this
// user may open it.

#include <QString>

// Empty when the system shows no printer port at all.
QString DescribeParports(const QString& procDir, const QString& sysDir, const QString& devDir);
