#include "sim/BreakTruthFile.h"

#include <QFile>
#include <QFileInfo>

#include "sim/BendRig.h"

namespace {

// CR LF like every other file the program writes, for spreadsheet programs.
constexpr char kLineEnd[] = "\r\n";

QString Fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

}  // namespace

QString BreakTruthFile::HeaderLine() {
    return QStringLiteral(
        "Load,Fiber,InertStrengthMPa,SeparationMicrons,StressMPa,TruePositionSteps,"
        "ClockSeconds");
}

QString BreakTruthFile::Line(const RigBreak& b) {
    return QStringList{QString::number(b.load),   QString::number(b.fiber),
                       Fixed(b.inertStrength, 3), Fixed(b.separation, 3),
                       Fixed(b.stress, 3),        QString::number(b.truePosition),
                       Fixed(b.seconds, 6)}
        .join(',');
}

bool BreakTruthFile::Append(const RigBreak& rigBreak) {
    return AppendLine(HeaderLine(), Line(rigBreak));
}

bool BreakTruthFile::AppendLine(const QString& header, const QString& line) {
    // The header goes into a file that has nothing in it yet; a file that
    // already holds lines is carried on from one run to the next.
    const bool fresh = QFileInfo(path_).size() == 0;
    QByteArray text;
    if (fresh)
        text += header.toLatin1() + kLineEnd;
    text += line.toLatin1() + kLineEnd;
    return Write(text);
}

bool BreakTruthFile::AppendBlock(const QString& header, const QStringList& lines) {
    QByteArray text = header.toLatin1() + kLineEnd;
    for (const QString& line : lines) text += line.toLatin1() + kLineEnd;
    return Write(text);
}

bool BreakTruthFile::Write(const QByteArray& text) {
    QFile file(path_);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Append) &&
                         file.write(text) == text.size() && file.flush();
    const QString error = file.errorString();
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return true;
    if (failures_++ == 0)
        qWarning("The simulated apparatus cannot write its breaks to %s: %s", qPrintable(path_),
                 qPrintable(error));
    return false;
}
