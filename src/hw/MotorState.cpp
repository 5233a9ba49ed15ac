/*
 * The single instance of the motor state declared in hw/MotorState.h.
 */
#include "hw/MotorState.h"

MotorGlobals Motor;
