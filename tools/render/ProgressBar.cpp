#include "ProgressBar.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

bool progressBarWanted()
{
    return isatty (fileno (stderr)) != 0;
}

void drawProgressBar (double fraction, const juce::String& detail)
{
    constexpr int kWidth = 40;
    fraction = juce::jlimit (0.0, 1.0, fraction);
    const int filled = (int) (fraction * kWidth);
    std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (kWidth - filled), ' ') << "] "
              << juce::String ((int) (fraction * 100.0)).paddedLeft (' ', 3) << "%"
              << (detail.isEmpty() ? juce::String() : "  " + detail) << "\033[K" << (fraction >= 1.0 ? "\n" : "")
              << std::flush;
}
