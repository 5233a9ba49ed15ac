#include "data/DataGlobals.h"

DataGlobals Data;

QString ColWidthsString() {
    return QString();
}
