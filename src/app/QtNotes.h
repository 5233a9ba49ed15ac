#pragma once
// A run without windows prints only the program's own lines on standard
// error: Qt's notes about its own workings (the runtime folder it defaulted
// to, a platform plugin's remarks) are dropped.

void DropQtNotesFromStandardError();
