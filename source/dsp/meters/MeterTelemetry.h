#pragma once

#include "dsp/rules/AutoHandoff.h"
#include "dsp/math/LevelMath.h"
#include "dsp/meters/LoudnessMeter.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The engine's results of one block, kept as plain values between blocks. The Auto-Handoff rule of the next
// block reads the input peaks and stage reductions from here; inRmsDb is never published.
struct TelemetryRecord
{
    static constexpr float kNoLevel = LevelMath::kNoLevelDb;
    static constexpr float kNoLoudness = LoudnessMeter::kNoReading;
    float inPeakDb[2] = { kNoLevel, kNoLevel };
    float outPeakDb[2] = { kNoLevel, kNoLevel };
    float inRmsDb[2] = { kNoLevel, kNoLevel };
    float inMomentaryLufs = kNoLoudness, outMomentaryLufs = kNoLoudness;
    float inShortTermLufs = kNoLoudness, outShortTermLufs = kNoLoudness;
    float inIntegratedLufs = kNoLoudness, outIntegratedLufs = kNoLoudness;
    float deqGainDb = 0.0f;
    float alGainDb = 0.0f;
    bool alGateHolding = true;
    float compGrDb = 0.0f;
    float limGrDb = 0.0f;
    float safetyClipDb = 0.0f;
    bool clipInLatched[2] = { false, false };
    bool clipOutLatched[2] = { false, false };
    float sampleRate = 48000.0f;
    float crestDb = 0.0f;
    float handoffShareEq = AutoHandoff::kStartShares[0], handoffShareComp = AutoHandoff::kStartShares[1],
          handoffShareLim = AutoHandoff::kStartShares[2];
    bool handoffActive = false;
    bool deClipActive = false;
};

// The published record: written by the audio thread at the end of every processed block and of prepareToPlay,
// read by the editor whenever it likes, both in one call. The record is held as 32-bit words, each its own
// lock-free atomic, so fields of two blocks may mix but no value is ever torn.
class MeterTelemetry
{
public:
    MeterTelemetry();

    void store (const TelemetryRecord& record) noexcept;
    TelemetryRecord load() const noexcept;
    // Turns the four clip lamps off without touching the other fields.
    void clearClipLamps() noexcept;

private:
    static_assert (std::is_trivially_copyable_v<TelemetryRecord> && std::is_standard_layout_v<TelemetryRecord>);
    static constexpr std::size_t kNumWords = (sizeof (TelemetryRecord) + 3) / 4;
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);

    void storeWords (const TelemetryRecord& record, std::size_t firstByte, std::size_t numBytes) noexcept;

    std::atomic<std::uint32_t> words[kNumWords];
};
