/*
 * Defines the single program-wide Parameters instance that the rest of the program reads and
 * writes.
 */
#include "params/Parameters.h"

Parameters Param;
