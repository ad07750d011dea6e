#pragma once

#include "dsp/meters/ProcessingHistory.h"

#include <cstdint>
#include <vector>

// The editor's copy of the last 30 s of the processor's history, merged into the columns a history display
// draws: a fixed number of columns over the window the user picks, each a whole number of spans, so a column is
// always the same stretch of audio (12.5, 25 or 75 ms) whatever the refresh rate or the host's block size.
class HistoryColumns
{
public:
    static constexpr int kColumns = 400;
    static constexpr int kWindows[] = { 5, 10, 30 }; // seconds
    static constexpr int kLongestWindowSpans = 30 * ProcessingHistory::kSpansPerSecond;

    HistoryColumns();

    // Copies the spans written since the last call (at most the longest window's); returns how many arrived.
    int takeNewSpans (const ProcessingHistory& source);

    void setWindowSeconds (int seconds);
    int getWindowSeconds() const noexcept { return windowSeconds; }
    int spansPerColumn() const noexcept { return windowSeconds * ProcessingHistory::kSpansPerSecond / kColumns; }

    // Columns are numbered from the start of the history; the newest complete one is newestColumn() (-1 while
    // there is none).
    std::int64_t newestColumn() const noexcept;
    // Column `number` merged from its spans: the largest levels, reductions and ceiling taken, the dynamic EQ's
    // largest change, the ride and loudness of its last span, every flag any span had. False when its spans are
    // not all held (before the history began, or older than 30 s).
    bool column (std::int64_t number, HistorySpan& merged) const;

private:
    bool span (std::uint64_t number, HistorySpan& out) const;

    std::vector<HistorySpan> spans; // a ring of the last kLongestWindowSpans spans, by span number
    std::uint64_t spansHeld = 0;    // the number of the next span to take
    std::uint64_t oldestHeld = 0;   // the first span copied (the history may have begun before the editor)
    int windowSeconds = 10;
};
