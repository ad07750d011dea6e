#include "ProgressBar.h"

#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

bool progressBarWanted()
{
#if defined(_WIN32)
    // The C library calls the NUL device a terminal too; only a console has a console mode.
    DWORD mode = 0;
    return GetConsoleMode (GetStdHandle (STD_ERROR_HANDLE), &mode) != 0;
#else
    return isatty (fileno (stderr)) != 0;
#endif
}

juce::String progressBarLine (double fraction, const juce::String& detail, int& previousLength)
{
    constexpr int kWidth = 40;
    fraction = juce::jlimit (0.0, 1.0, fraction);
    const int filled = (int) (fraction * kWidth);
    const auto line = "[" + juce::String::repeatedString ("#", filled)
                      + juce::String::repeatedString (" ", kWidth - filled) + "] "
                      + juce::String ((int) (fraction * 100.0)).paddedLeft (' ', 3) + "%"
                      + (detail.isEmpty() ? juce::String() : "  " + detail);
    const int leftOver = std::max (0, previousLength - line.length());
    previousLength = fraction >= 1.0 ? 0 : line.length();
    return "\r" + line + juce::String::repeatedString (" ", leftOver) + (fraction >= 1.0 ? "\n" : "");
}

void drawProgressBar (double fraction, const juce::String& detail)
{
    static int previousLength = 0; // the bar is drawn from one thread at a time
    std::cerr << progressBarLine (fraction, detail, previousLength) << std::flush;
}
