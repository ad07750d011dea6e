/*
 * Copies spans from the processing history into a ring of its own and merges runs of them into
 * display columns on request. takeNewSpans() fills the ring and advances spansHeld, span() checks
 * each read against that count, and column() does the merging. Column numbers depend on the
 * current window, so changing it renumbers the columns but leaves the copied spans alone.
 */
#include "ui/editor/HistoryColumns.h"

#include <algorithm>
#include <cmath>

HistoryColumns::HistoryColumns() : spans ((size_t) kLongestWindowSpans) {}

int HistoryColumns::takeNewSpans (const ProcessingHistory& source)
{
    const auto written = source.spansWritten();
    if (written <= spansHeld)
        return 0;
    // Only the longest window's worth matters; an editor opened late starts there.
    auto first =
        std::max (spansHeld, written > (std::uint64_t) kLongestWindowSpans ? written - kLongestWindowSpans : 0);
    if (spansHeld == 0 || first > spansHeld)
        oldestHeld = first;
    int taken = 0;
    for (auto number = first; number < written; ++number)
    {
        HistorySpan s;
        if (! source.read (number, s))
            s = HistorySpan{}; // overwritten while the editor slept: shown as silence
        spans[(size_t) (number % (std::uint64_t) kLongestWindowSpans)] = s;
        ++taken;
    }
    spansHeld = written;
    return taken;
}

void HistoryColumns::setWindowSeconds (int seconds)
{
    if (std::find (std::begin (kWindows), std::end (kWindows), seconds) != std::end (kWindows))
        windowSeconds = seconds;
}

std::int64_t HistoryColumns::newestColumn() const noexcept
{
    // The division drops a column still filling: with 4 spans per column and 11 held, 11 / 4 - 1 =
    // 1, which covers spans 4 to 7.
    return (std::int64_t) (spansHeld / (std::uint64_t) spansPerColumn()) - 1;
}

bool HistoryColumns::span (std::uint64_t number, HistorySpan& out) const
{
    if (number < oldestHeld || number >= spansHeld || spansHeld - number > (std::uint64_t) kLongestWindowSpans)
        return false;
    out = spans[(size_t) (number % (std::uint64_t) kLongestWindowSpans)];
    return true;
}

bool HistoryColumns::column (std::int64_t number, HistorySpan& merged) const
{
    if (number < 0)
        return false;
    const auto k = (std::uint64_t) spansPerColumn();
    merged = HistorySpan{};
    for (std::uint64_t i = 0; i < k; ++i)
    {
        HistorySpan s;
        // A failure part way leaves the earlier spans merged in the output, so callers have to go
        // by the return value.
        if (! span ((std::uint64_t) number * k + i, s))
            return false;
        if (i == 0)
            merged = s;
        else
            merged.include (s);
    }
    return true;
}
