#pragma once
// The parallel ports the system knows, read from its listings:
// /proc/sys/dev/parport/parportN/base-addr ("888\t1912": base, high base,
// decimal) and /sys/class/parport/parportN.

#include <QString>
#include <cstdint>
#include <vector>

struct ParportEntry {
    int index = 0;      // N of parportN, /dev/parportN
    uint32_t base = 0;  // I/O base address; 0 when the system does not give one
    bool operator==(const ParportEntry&) const = default;
};

// Every port found in either folder, once, sorted by index. A port listed
// only under `sysDir`, or with an unreadable base-addr file, has base 0.
std::vector<ParportEntry> ListParports(const QString& procDir, const QString& sysDir);

// The first number of a base-addr file's text; 0 when there is none.
uint32_t ParseBaseAddress(const QString& text);
