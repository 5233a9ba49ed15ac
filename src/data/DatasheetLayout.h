#pragma once
// How many columns the datasheet of the running program type has, counting
// the fixed line-number column 0. The bend datasheet has 16; the stored
// column-width lists of the tensile types give theirs.

#include "core/ProgramGlobals.h"

inline int DatasheetColumnCount() {
    if (Prog.IsBendTest) return 16;
    if (Prog.KortelType) return 18;
    if (Prog.MavekType || Prog.DraxoType) return 12;
    return 15;  // the proof tester
}
