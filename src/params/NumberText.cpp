#include "params/NumberText.h"

#include <charconv>
#include <cmath>

namespace {
template <typename T>
QString Shortest(T value) {
    if (!std::isfinite(value))
        return QString::number(double(value));
    // Zero, including -0, is written as 0; the 400-character buffer holds the fixed form of any
    // finite double.
    if (value == 0)
        return QStringLiteral("0");
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}
}  // namespace

QString NumberText(double value) {
    return Shortest(value);
}

QString FloatText(float value) {
    return Shortest(value);
}

bool IsNumeric(const QString& text, double* out) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    if (out)
        *out = value;
    return true;
}
