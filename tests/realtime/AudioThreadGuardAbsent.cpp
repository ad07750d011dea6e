// The real-time test's scenarios without the guard, for a sanitizer that replaces the allocation functions and
// interposes the pthread calls itself (ThreadSanitizer): nothing is counted, the scenarios run for the races.
#include "AudioThreadGuard.h"

namespace audioguard
{
void arm() {}

Counts disarm()
{
    return {};
}

bool countOnlyWithinLibraryOf (const void*)
{
    return false;
}

bool counting()
{
    return false;
}
} // namespace audioguard
