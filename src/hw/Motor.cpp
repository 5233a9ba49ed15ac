/*
 * The single instance of the motor state declared in hw/Motor.h.
 */
#include "hw/Motor.h"

MotorGlobals Motor;
