/*
 * Checks that a default-constructed Biquad returns a first sample of 1 unchanged.
 */
#include "dsp/Biquad.h"

#include <gtest/gtest.h>
#include <cmath>

TEST (Biquad, placeholder) { Biquad b; EXPECT_FLOAT_EQ (b.process (1.0f), 1.0f); }
