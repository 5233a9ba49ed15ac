#pragma once
// The one way to end the program from anywhere.

#include <QString>

// Releases what the shut-down hook holds, shows the message (unless empty or
// in debug mode) and unloads every window. Never returns.
[[noreturn]] void EndProgram(const QString& message, const QString& title);
