/*
 * Merges spans of metering figures and passes them from one writing thread to its readers through
 * a ring of atomic slots. The writer marks a slot, fills it, numbers it and then raises the count;
 * a reader checks the count, then the slot's number before and after copying. Only one thread may
 * write, as the count is loaded and stored in separate steps.
 */
#include "dsp/meters/ProcessingHistory.h"

#include <algorithm>
#include <cmath>

void HistorySpan::include (const HistorySpan& later) noexcept
{
    inPeak = std::max (inPeak, later.inPeak);
    outPeak = std::max (outPeak, later.outPeak);
    // Compares magnitudes but keeps the sign: -3 dB followed by +2 dB stays -3 dB.
    if (std::abs (later.deqGainDb) > std::abs (deqGainDb))
        deqGainDb = later.deqGainDb;
    compGrDb = std::max (compGrDb, later.compGrDb);
    limGrDb = std::max (limGrDb, later.limGrDb);
    ceilingTakenDb = std::max (ceilingTakenDb, later.ceilingTakenDb);
    // Values from a span's end replace the earlier ones, so spans must be included in time order.
    alGainDb = later.alGainDb;
    outShortTermLufs = later.outShortTermLufs;
    flags |= later.flags;
}

ProcessingHistory::ProcessingHistory() : slots (new Slot[kCapacity]) {}

void ProcessingHistory::write (const HistorySpan& span) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const auto number = written.load (relaxed);
    // Span 4096 lands in slot 0 again and replaces span 0.
    auto& slot = slots[number % kCapacity];

    slot.number.store (Slot::kWriting, relaxed);
    std::atomic_thread_fence (std::memory_order_release); // the mark lands before any field changes
    slot.inPeak.store (span.inPeak, relaxed);
    slot.outPeak.store (span.outPeak, relaxed);
    slot.deqGainDb.store (span.deqGainDb, relaxed);
    slot.compGrDb.store (span.compGrDb, relaxed);
    slot.limGrDb.store (span.limGrDb, relaxed);
    slot.alGainDb.store (span.alGainDb, relaxed);
    slot.outShortTermLufs.store (span.outShortTermLufs, relaxed);
    slot.ceilingTakenDb.store (span.ceilingTakenDb, relaxed);
    slot.flags.store (span.flags, relaxed);
    // Release order: a reader that acquires this number also sees the fields stored above.
    slot.number.store (number, std::memory_order_release);
    written.store (number + 1, std::memory_order_release);
}

bool ProcessingHistory::read (std::uint64_t number, HistorySpan& span) const noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    if (number >= spansWritten())
        return false;
    const auto& slot = slots[number % kCapacity];
    if (slot.number.load (std::memory_order_acquire) != number)
        return false;

    span.inPeak = slot.inPeak.load (relaxed);
    span.outPeak = slot.outPeak.load (relaxed);
    span.deqGainDb = slot.deqGainDb.load (relaxed);
    span.compGrDb = slot.compGrDb.load (relaxed);
    span.limGrDb = slot.limGrDb.load (relaxed);
    span.alGainDb = slot.alGainDb.load (relaxed);
    span.outShortTermLufs = slot.outShortTermLufs.load (relaxed);
    span.ceilingTakenDb = slot.ceilingTakenDb.load (relaxed);
    span.flags = slot.flags.load (relaxed);

    // The fields are the span's only if no writer started on the slot meanwhile.
    std::atomic_thread_fence (std::memory_order_acquire);
    // On false here, the output may mix two spans and must be discarded.
    return slot.number.load (relaxed) == number;
}
