/*
 * Builds the person-readable port report. DescribeParports takes the ports from ListParports and
 * writes one section per port, with sections separated by a blank line. Each section reads the
 * port's proc files directly, shows base addresses in hex, and ends with the /dev node lines from
 * DeviceNodeLines. A missing or empty proc file shows as "not given".
 */
#include "platform/ParportReport.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/ParportListing.h"

namespace {

// The first line of a small proc file, or `missing`.
QString ReadField(const QString& path, const QString& missing) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return missing;
    // simplified() turns tabs and newlines into single spaces, so a file of several lines shows as
    // one line, capped at 4096 bytes.
    const QString text = QString::fromLatin1(file.read(4096)).simplified();
    return text.isEmpty() ? missing : text;
}

QString HexAddresses(const QString& baseAddrText) {
    QStringList shown;
    for (const QString& field : baseAddrText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Decimal fields become hex; for example, "888 1912" shows as "0x378, 0x778".
        const qulonglong value = field.toULongLong(&ok, 10);
        // A field that is not a decimal number is shown unchanged.
        shown << (ok ? QStringLiteral("0x%1").arg(value, 0, 16) : field);
    }
    return shown.join(QLatin1String(", "));
}

QString PermissionText(QFileDevice::Permissions p) {
    // Owner, group, then other, read and write only; mode 0660 shows as "rwrw--".
    const std::pair<QFileDevice::Permission, char> bits[] = {
        {QFileDevice::ReadOwner, 'r'}, {QFileDevice::WriteOwner, 'w'},
        {QFileDevice::ReadGroup, 'r'}, {QFileDevice::WriteGroup, 'w'},
        {QFileDevice::ReadOther, 'r'}, {QFileDevice::WriteOther, 'w'}};
    QString text;
    for (const auto& [bit, letter] : bits)
        text += (p & bit) ? QLatin1Char(letter) : QLatin1Char('-');
    return text;
}

QString DeviceNodeLines(const QString& node) {
    const QFileInfo info(node);
    if (!info.exists())
        return "  Device node: " + node +
               " is missing (load the ppdev module: sudo modprobe ppdev)\n";
    QString lines = "  Device node: " + node + ", owner " + info.owner() + ", group " +
                    info.group() + ", permissions " + PermissionText(info.permissions()) + "\n";
    const QByteArray path = QFile::encodeName(node);
    // Checks read and write together for the process's real user and group, which is what opening
    // the node for the program needs.
    if (::access(path.constData(), R_OK | W_OK) == 0)
        lines += "  This user may open it.\n";
    else
        lines += "  This user may not open it (add the user to the group " + info.group() +
                 " and log in again).\n";
    return lines;
}

QString PortSection(const QString& procDir, const QString& devDir, const ParportEntry& port) {
    const QString dir = QStringLiteral("%1/parport%2/").arg(procDir).arg(port.index);
    const QString unknown = QStringLiteral("not given");
    // An empty fallback here lets the line below tell "missing" apart and skip the hex conversion.
    const QString base = ReadField(dir + "base-addr", QString());
    QString text =
        QStringLiteral("Printer port parport%1 (LPT%2)\n").arg(port.index).arg(port.index + 1);
    text += "  Base address: " + (base.isEmpty() ? unknown : HexAddresses(base)) + "\n";
    text += "  IRQ: " + ReadField(dir + "irq", unknown) + "\n";
    text += "  DMA: " + ReadField(dir + "dma", unknown) + "\n";
    text += "  Modes: " + ReadField(dir + "modes", unknown) + "\n";
    text += "  In use by: " + ReadField(dir + "devices/active", unknown) + "\n";
    text += DeviceNodeLines(QStringLiteral("%1/parport%2").arg(devDir).arg(port.index));
    return text;
}

}  // namespace

QString DescribeParports(const QString& procDir, const QString& sysDir, const QString& devDir) {
    const std::vector<ParportEntry> ports = ListParports(procDir, sysDir);
    QStringList sections;
    for (const ParportEntry& port : ports) sections << PortSection(procDir, devDir, port);
    // An empty port list joins to an empty string.
    return sections.join(QLatin1Char('\n'));
}
