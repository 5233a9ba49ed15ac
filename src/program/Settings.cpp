/*
 * Sends each setting to the program type's section or the shared section of the settings store,
 * and converts Booleans to and from their stored text.
 */
#include "program/Settings.h"

#include "program/ProgramGlobals.h"
#include "seams/Services.h"

namespace {
QString Section(bool inProgramSection) {
    return inProgramSection ? Prog.ProgramType : QStringLiteral("AllApps");
}
}  // namespace

void SaveSettingValue(bool inProgramSection, const QString& key, const QString& text) {
    Svc().settings->Set(Section(inProgramSection), key, text);
}

QString GetSettingValue(bool inProgramSection, const QString& key, const QString& defaultText) {
    return Svc().settings->Get(Section(inProgramSection), key, defaultText);
}

QString BoolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Words are tried before numbers. Example: " 0.0 " reads false, "2" reads true, and "yes" returns
// false, leaving out unchanged.
bool TextToBool(const QString& text, bool& out) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok)
        out = number != 0;
    return ok;
}
