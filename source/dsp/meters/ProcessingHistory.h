#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// What the processor did over one span of audio: the figures a history display draws for it.
struct HistorySpan
{
    enum Flags : std::uint32_t
    {
        bypassed = 1u << 0,    // the output was the dry input
        deltaListen = 1u << 1, // the output was what the chain took away
        autoLevelOn = 1u << 2,
    };

    float inPeak = 0.0f;              // largest magnitude of either input channel, linear, aligned with the output
    float outPeak = 0.0f;             // largest magnitude of either output channel, linear
    float deqGainDb = 0.0f;           // the dynamic EQ's largest change, signed (a cut is negative)
    float compGrDb = 0.0f;            // the compressor's largest reduction, dB, not negative
    float limGrDb = 0.0f;             // the limiter's largest reduction, dB, not negative
    float alGainDb = 0.0f;            // Auto Level's gain at the span's end
    float outShortTermLufs = -120.0f; // the output's short-term loudness at the span's end
    float ceilingTakenDb = 0.0f;      // the most the safety clip or the true-peak guard took, dB
    std::uint32_t flags = 0;

    // Takes in a span that follows this one, as one longer span: the largest levels, reductions and ceiling
    // taken, the dynamic EQ's larger change, the later ride and loudness, and the flags of either.
    void include (const HistorySpan& later) noexcept;
};

// The last spans of audio the engine processed, each 1/80 s long, in a fixed ring the audio thread writes and
// the editor reads without a lock. A span is numbered from the first one written; the ring keeps the last
// kCapacity of them, well over the longest history shown (30 s, 2400 spans).
class ProcessingHistory
{
public:
    static constexpr int kSpansPerSecond = 80;
    static constexpr int kCapacity = 4096;

    ProcessingHistory();

    // Audio thread: publishes the next span.
    void write (const HistorySpan& span) noexcept;

    // Any thread: how many spans have been written; the newest is number spansWritten() - 1.
    std::uint64_t spansWritten() const noexcept { return written.load (std::memory_order_acquire); }
    // Copies span `number` into `span`: false if it is not written yet, or already overwritten (or being
    // overwritten while it was read).
    bool read (std::uint64_t number, HistorySpan& span) const noexcept;

private:
    // One slot, every field atomic so that a reader racing the writer is well defined; `number` brackets the
    // fields as a sequence lock: the span's number once it is complete, kWriting while it is written.
    struct Slot
    {
        static constexpr std::uint64_t kWriting = ~std::uint64_t (0);
        std::atomic<std::uint64_t> number{ kWriting };
        std::atomic<float> inPeak{ 0.0f }, outPeak{ 0.0f }, deqGainDb{ 0.0f }, compGrDb{ 0.0f }, limGrDb{ 0.0f },
            alGainDb{ 0.0f }, outShortTermLufs{ -120.0f }, ceilingTakenDb{ 0.0f };
        std::atomic<std::uint32_t> flags{ 0 };
    };

    std::unique_ptr<Slot[]> slots;
    std::atomic<std::uint64_t> written{ 0 };
};
