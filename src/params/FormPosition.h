#pragma once
// Remembering where a window was and how large, in the program type's own
// settings section, under the window's name + "_Top", "_Left", "_Width" and
// "_Height". The windows pass their geometry in their own units.

#include <QString>

struct FormGeometry {
    float top = 0;
    float left = 0;
    float width = 0;
    float height = 0;
};

void SaveFormPosition(const QString& windowName, const FormGeometry& geometry);
// The stored geometry; a value never stored (or not a number) keeps the
// current one.
FormGeometry RestoreFormPosition(const QString& windowName, const FormGeometry& current);
// A stored coordinate or size as whole pixels (cut towards zero); one that is
// not a finite number a window could have keeps `current`.
int WholePixels(float stored, int current);
