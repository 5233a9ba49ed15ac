#pragma once
// The "Open data file" command: asks for a data file until one is open.
// The person can pick an existing file or name a new one; a cancel keeps
// the current data file, and with none there is no way round choosing one.

// Runs the command. True when a new file was opened; false when the person
// kept the current one.
bool OpenDataFileCommand();
