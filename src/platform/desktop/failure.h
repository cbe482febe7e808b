// The lines the layer writes to standard error, and the one way it ends a run that cannot go on: a bad
// setting, a capture that cannot be written, a picker that cannot start.
#pragma once

#include <string>

// Writes the program's name, ": " and the line, in its visible form, to standard error.
void sayLine(const std::string& line);

// Says the line, keeps what the program printed so far, and ends the process with `status` at once:
// nothing is torn down and no exit capture is attempted, since what failed may be what it would need.
[[noreturn]] void failRun(int status, const std::string& line);
