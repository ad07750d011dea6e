#pragma once

#include "dsp/meters/ProcessingHistory.h"

#include <cstdint>

// Gathers the engine's figures into spans of 1/80 s of audio and hands each finished span to the history. The
// levels are the largest magnitudes of every sample; the stages' readings are taken where each piece of the
// chain ends (every 256 samples at most) and the span keeps the largest. A span is measured in samples from
// prepare, so it holds the same audio whatever the host's block size.
class HistoryRecorder
{
public:
    // The stages' readings at the end of a piece.
    struct Readings
    {
        float deqGainDb = 0.0f, compGrDb = 0.0f, limGrDb = 0.0f, alGainDb = 0.0f, ceilingTakenDb = 0.0f;
        float outShortTermLufs = -120.0f;
        std::uint32_t flags = 0;
    };

    void prepare (double sampleRate) noexcept;
    // Drops the span in progress; the next one starts with the next sample.
    void reset() noexcept;

    // One piece of the chain: its input (time-aligned with the output), its output and the readings at its end.
    void addPiece (const float* inLeft, const float* inRight, const float* outLeft, const float* outRight, int n,
                   const Readings& readings, ProcessingHistory& history) noexcept;

private:
    void startSpan() noexcept;
    void finishSpan (ProcessingHistory& history) noexcept;
    void takeReadings (const Readings& readings) noexcept;

    double sampleRate = 48000.0;
    std::uint64_t spansStarted = 0; // since prepare; the span in progress ends at spanEnd (from prepare)
    std::uint64_t samplesDone = 0;  // since prepare
    std::uint64_t spanEnd = 0;
    HistorySpan current;
    bool currentHasReadings = false;
    Readings lastReadings;
};
