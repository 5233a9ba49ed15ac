/*
 * Finds the system's parallel ports by scanning two folders for parportN entries. The proc folder
 * also supplies each port's base address from its base-addr file, while the sys folder only adds
 * indices the proc folder lacks. ListParports merges both through AddOnce, which keeps the first
 * entry seen for an index, then sorts the ports by index.
 */
#include "platform/ParportListing.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Indices of the "parportN" entries of a folder.
std::vector<int> PortIndices(const QString& folder) {
    // Only digits may follow "parport", so "parport" alone or "parport1a" is ignored.
    static const QRegularExpression name(QStringLiteral("^parport(\\d+)$"));
    std::vector<int> indices;
    const QStringList entries =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        bool ok = false;
        // toInt fails on a number too large for int, and that entry is skipped.
        const int index = match.hasMatch() ? match.captured(1).toInt(&ok) : -1;
        if (ok && index >= 0)
            indices.push_back(index);
    }
    return indices;
}

uint32_t ReadBase(const QString& procDir, int index) {
    QFile file(QStringLiteral("%1/parport%2/base-addr").arg(procDir).arg(index));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Only the first 256 bytes are read, which is enough for the address line.
    return ParseBaseAddress(QString::fromLatin1(file.read(256)));
}

void AddOnce(std::vector<ParportEntry>& ports, int index, uint32_t base) {
    for (const ParportEntry& port : ports)
        if (port.index == index)
            return;
    ports.push_back({index, base});
}

}  // namespace

uint32_t ParseBaseAddress(const QString& text) {
    const QStringList fields = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.isEmpty())
        return 0;
    const QString& first = fields.first();
    bool ok = false;
    // A "0x" prefix means hex; otherwise decimal. For example, "888\t1912" simplifies to "888
    // 1912" and gives 888.
    const qulonglong value = first.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                 ? first.mid(2).toULongLong(&ok, 16)
                                 : first.toULongLong(&ok, 10);
    // An unparsable value, or one above 32 bits, gives 0, the same as no address.
    return ok && value <= 0xFFFFFFFFull ? uint32_t(value) : 0;
}

std::vector<ParportEntry> ListParports(const QString& procDir, const QString& sysDir) {
    std::vector<ParportEntry> ports;
    for (int index : PortIndices(procDir)) AddOnce(ports, index, ReadBase(procDir, index));
    // The sys folder comes second, so a base read from the proc folder is never replaced by 0.
    for (int index : PortIndices(sysDir)) AddOnce(ports, index, 0);
    std::sort(ports.begin(), ports.end(),
              [](const ParportEntry& a, const ParportEntry& b) { return a.index < b.index; });
    return ports;
}
