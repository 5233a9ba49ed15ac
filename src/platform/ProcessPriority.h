#pragma once
// Raises the program's own process above normal scheduling priority so the
// motion loops run smoothly. Where the system does not allow it, the current
// priority is only read. Returns the priority (nice value) now in force.

int RaiseProcessPriority();
