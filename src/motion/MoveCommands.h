#pragma once
// The main window's move commands: what Load fibers and Go to do, and the
// wait before a break. The window only calls these and shows the position.

#include <cstdint>
#include <optional>

#include "motion/RunToBreak.h"

// Opens the faceplates to the fiber load position (bend testers).
void LoadFibers();
// Brings the capstans together to their fiber load position (load-cell
// testers).
void LoadFiberCapstans();
// Asks for a target in steps and moves there; false when the user cancelled.
bool GoToPosition();
// Counts down the wait before a break when one is set; false when the user
// cancelled it (the break is abandoned).
bool WaitBeforeBreak();
// The main window's break command: the wait, then the bend test and what it
// came to. Empty when the wait was cancelled and no break was tried.
std::optional<BreakReport> BreakFibersCommand();

// The load position of the bend tester, in steps.
int32_t LoadPositionSteps();
// The capstans load a fiber at their zero, the closest they come.
inline constexpr int32_t kCapstanLoadPosition = 0;

// After a load-cell experiment: a load above kResidualLoadLimit still on the
// cell is pointed out, since the next test's loads would be off by it.
inline constexpr double kResidualLoadLimit = 0.2;  // N
void TellResidualLoad();
