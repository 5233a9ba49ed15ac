/*
 * Installs a process-wide Qt message handler: notes in a "qt." category and the runtime-folder
 * warning are dropped, and every other message goes to standard error.
 */
#include "app/QtNotes.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

namespace {

void DropQtNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool qtNote = (context.category && std::strncmp(context.category, "qt.", 3) == 0) ||
                        text.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set");
    // A fatal message is printed even when it is one of Qt's notes.
    if (qtNote && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

}  // namespace

void DropQtNotesFromStandardError() {
    qInstallMessageHandler(DropQtNotes);
}
