/*
 * Stores a window's four geometry values as float text under the window's name plus a suffix and
 * reads each back separately; WholePixels then turns a restored value into an int for the window.
 */
#include "params/FormPosition.h"

#include <cmath>

#include "params/NumberText.h"
#include "program/Settings.h"
#include "params/Utilities.h"

namespace {
float Restore(const QString& key, float current) {
    double value = 0;
    // The current value's text is passed along with the key; any text IsNumeric rejects leaves
    // current unchanged for that one value.
    if (!IsNumeric(GetSettingValue(true, key, FloatText(current)), &value))
        return current;
    return ToSingle(value);
}
}  // namespace

void SaveFormPosition(const QString& windowName, const FormGeometry& geometry) {
    SaveSettingValue(true, windowName + "_Top", FloatText(geometry.top));
    SaveSettingValue(true, windowName + "_Left", FloatText(geometry.left));
    SaveSettingValue(true, windowName + "_Width", FloatText(geometry.width));
    SaveSettingValue(true, windowName + "_Height", FloatText(geometry.height));
}

FormGeometry RestoreFormPosition(const QString& windowName, const FormGeometry& current) {
    FormGeometry g;
    g.top = Restore(windowName + "_Top", current.top);
    g.left = Restore(windowName + "_Left", current.left);
    g.width = Restore(windowName + "_Width", current.width);
    g.height = Restore(windowName + "_Height", current.height);
    return g;
}

int WholePixels(float stored, int current) {
    // The largest size a window may have; anything beyond it (or not a number
    // at all) was never a position of this window.
    constexpr float largest = 16777215.0f;
    if (!std::isfinite(stored) || std::fabs(stored) > largest)
        return current;
    // Truncates towards zero: 12.9 gives 12 and -3.7 gives -3.
    return int(stored);
}
