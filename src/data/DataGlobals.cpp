/*
 * Defines the one program-wide DataGlobals object, named Data, that the data-file code reads and
 * changes.
 */
#include "data/DataGlobals.h"

DataGlobals Data;
