#pragma once

// Counts heap calls and blocking calls made by one thread between arm() and disarm(). The counting comes from
// replacement allocation functions and interposed pthread calls linked into this test program only (Linux).

namespace audioguard
{
struct Counts
{
    long allocations = 0; // operator new/delete, malloc, calloc, realloc, free and the aligned forms
    long locks = 0;       // mutex, rwlock, spin lock, condition and semaphore waits, sched_yield, sleeps
    const char* firstCall = nullptr;
};

// Starts counting on the calling thread. With CORVANE_RT_ABORT=1 in the environment the first counted call
// aborts instead, so a debugger shows who made it; CORVANE_RT_ABORT=allocations aborts on the first allocation.
void arm();
// Stops counting on the calling thread and returns what was counted since arm().
Counts disarm();
// From now on count only the calls made while code of the shared library holding `addressInLibrary` is on the
// calling thread's stack (a plug-in's library loaded by a host: the host's own calls around the plug-in's do not
// count). False when no library holds the address.
bool countOnlyWithinLibraryOf (const void* addressInLibrary);
// False in a build that links AudioThreadGuardAbsent.cpp instead (the ThreadSanitizer run, which interposes the
// same calls itself): arm() and disarm() then count nothing.
bool counting();
} // namespace audioguard
