/*
 * Defines the single program-wide motor state object declared in the header.
 */
#include "motion/MotorState.h"

MotorGlobals Motor;
