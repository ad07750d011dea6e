#pragma once

// Ctrl-C and SIGTERM (on Windows the console's Ctrl-C, Ctrl-Break and close) ask the renderer to stop. The work
// under way sees interruptRequested(), unwinds and leaves no unfinished file behind; outputs that were already
// complete stay. A second Ctrl-C ends the program at once.
void installInterruptHandlers();
bool interruptRequested();

// The reason a job that saw the request gives.
constexpr const char* kInterruptedMessage = "interrupted";

// Ends the program as one stopped by the request: on Linux by the same signal (so the shell reports 128 plus
// its number, 130 for Ctrl-C), on Windows with exit code 130.
[[noreturn]] void exitAsInterrupted();
