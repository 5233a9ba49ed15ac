#pragma once
// Reading and writing single settings by key: the program-type section when
// `inProgramSection` is true, the shared section "AllApps" otherwise.

#include <QString>

void SaveSettingValue(bool inProgramSection, const QString& key, const QString& text);
QString GetSettingValue(bool inProgramSection, const QString& key, const QString& defaultText);

// "True"/"False" as the store keeps Booleans.
QString BoolText(bool value);
// Accepts "True"/"False" in any letter case, and numbers (non-zero is True).
bool TextToBool(const QString& text, bool& out);
