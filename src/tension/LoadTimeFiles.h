#pragma once
// The files a tension result's load-time plots leave beside the data file:
// the record as text (.dat) and the plots' picture (.jpg), named after the
// result's identifier. A name another test's file already has is never
// written over; the result gets the first free "_2", "_3", ... instead.

#include <QString>

// The folder of the current data file; empty when no data file is open.
QString LoadTimeFolder();

// The path without extension for the files of result `identifier` in
// `folder`: <folder>/<identifier>, or <identifier>_<k> with the smallest
// k >= 2 for which neither the .dat nor the .jpg exists. The result that was
// last given a name keeps it, so closing its plots again rewrites its own
// files rather than making new ones.
QString LoadTimeFileBase(const QString& folder, const QString& identifier);

// Writes `text` to `fileName` in the data file's encoding, whole or not at
// all; the reason when it could not.
struct LoadTimeWrite {
    bool ok = false;
    QString reason;
};
LoadTimeWrite WriteLoadTimeText(const QString& fileName, const QString& text);

// Saves `text` as <base>.dat, telling the person when it could not.
void SaveLoadTimeData(const QString& base, const QString& text);

// Saves `text` as the .dat of result `identifier` beside the data file
// (free name as above): what a run without windows keeps of a result's
// plots. Tells the person when no data file is open or the write failed.
void SaveResultDataBesideDataFile(const QString& identifier, const QString& text);
