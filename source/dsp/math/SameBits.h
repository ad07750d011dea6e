#pragma once

#include <cstring>

// Whether two values hold the same bits. A stage compares its settings field by field this way, so that one
// given the settings it already has skips recomputing its coefficients (which matters at small host blocks):
// -0 and 0 count as different, and the same NaN as unchanged.
template <typename T>
inline bool sameBits (const T& a, const T& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}
