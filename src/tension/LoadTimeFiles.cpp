/*
 * Saves a result's load-time data beside the current data file. LoadTimeFolder gives that file's
 * folder. LoadTimeFileBase picks a base path that no existing .dat or .jpg uses. WriteLoadTimeText
 * writes the text in the data's encoding through a save file. SaveLoadTimeData and
 * SaveResultDataBesideDataFile chain these steps and show a message box when no data file is open
 * or the write fails. The last name handed out is kept in lastNamed, so the same folder and
 * identifier get the same base again.
 */
#include "tension/LoadTimeFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "data/DataGlobals.h"
#include "params/Parameters.h"
#include "params/TextCodec.h"
#include "seams/Services.h"

namespace {

struct NamedResult {
    QString folder;
    QString identifier;
    QString base;
};
// Holds only one entry. Naming another folder or identifier replaces it, so going back to an
// earlier result searches for a free name afresh.
NamedResult lastNamed;

bool NameTaken(const QString& base) {
    return QFileInfo::exists(base + ".dat") || QFileInfo::exists(base + ".jpg");
}

}  // namespace

QString LoadTimeFolder() {
    if (Param.DataFileName.isEmpty())
        return {};
    return QFileInfo(Param.DataFileName).absolutePath();
}

QString LoadTimeFileBase(const QString& folder, const QString& identifier) {
    if (lastNamed.folder == folder && lastNamed.identifier == identifier && !lastNamed.base.isEmpty())
        return lastNamed.base;
    const QString plain = QDir(folder).filePath(identifier);
    QString base = plain;
    // For example, with T1.dat and T1_2.jpg present, T1 and then T1_2 are tried and T1_3 is
    // returned.
    for (int k = 2; NameTaken(base); ++k)
        base = plain + "_" + QString::number(k);
    lastNamed = {folder, identifier, base};
    return base;
}

LoadTimeWrite WriteLoadTimeText(const QString& fileName, const QString& text) {
    QByteArray bytes;
    AppendEncoded(text, Data.Encoding, bytes);
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
    // leaves any earlier file unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

void SaveLoadTimeData(const QString& base, const QString& text) {
    const QString fileName = base + ".dat";
    const LoadTimeWrite written = WriteLoadTimeText(fileName, text);
    if (!written.ok)
        MsgBox("The load/time data could not be saved as\r\n" + fileName + "\r\n" + written.reason,
               Mb::Exclamation, "LOAD/TIME DATA NOT SAVED");
}

void SaveResultDataBesideDataFile(const QString& identifier, const QString& text) {
    const QString folder = LoadTimeFolder();
    if (folder.isEmpty()) {
        MsgBox("No data file is open, so the load/time data of " + identifier +
                   " has not been saved.",
               Mb::Exclamation, "LOAD/TIME FILES NOT SAVED");
        return;
    }
    SaveLoadTimeData(LoadTimeFileBase(folder, identifier), text);
}
