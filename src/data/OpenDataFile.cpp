/*
 * Runs the open-data-file command: it picks a starting folder once, then shows the open dialog
 * repeatedly until Param.DataFileName is no longer empty. A chosen name goes to file2grd, whose
 * result becomes the return value. An empty answer (a cancel) ends the command when a data file is
 * already named, and otherwise brings a message and asks again.
 */
#include "data/OpenDataFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "params/Parameters.h"

namespace {

const char* const kFilter =
    "Data files (*.dat)|*.dat|Comma separated values (*.csv)|*.csv|All files (*.*)|*.*";

QString StartingFolder() {
    // In debug mode the dialog starts beside the program, or in the executable's own folder when
    // Prog.AppPath is empty.
    if (Param.DebugMode)
        return Prog.AppPath.isEmpty() ? QCoreApplication::applicationDirPath() : Prog.AppPath;
    // A new account may have no documents folder yet; a dialog told to start
    // in a folder that does not exist starts in the working directory.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    return documents;
}

FileDialogRequest OpenRequest() {
    FileDialogRequest request;
    request.title = QStringLiteral("OPEN DATA FILE");
    request.fileName = Param.DataFileName;
    request.directory = Data.DataDirectory;
    request.filter = QString::fromLatin1(kFilter);
    request.refuseReadOnly = true;
    request.promptToCreate = true;
    return request;
}

}  // namespace

bool OpenDataFileCommand() {
    // The starting folder is picked only while no data directory is set.
    if (Data.DataDirectory.isEmpty())
        Data.DataDirectory = StartingFolder();
    bool opened = false;
    do {
        const QString fileName = Svc().dialogs->OpenFileName(OpenRequest());
        if (fileName.isEmpty()) {
            if (!Param.DataFileName.isEmpty())
                break;
            MsgBox(QStringLiteral("A data file name must be given"), Mb::Information);
            // In a do-while loop, continue jumps to the condition; the name is still empty, so the
            // dialog shows again.
            continue;
        }
        opened = file2grd(fileName);
    } while (Param.DataFileName.isEmpty());
    return opened;
}
