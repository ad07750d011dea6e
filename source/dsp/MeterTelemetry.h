#pragma once

#include <atomic>

// The engine's results of one block, kept as plain values between blocks. The Auto-Handoff rule of the next
// block reads the input peaks and stage reductions from here; inRmsDb is never published.
struct TelemetryRecord
{
    float inPeakDb[2] = { -140.0f, -140.0f };
    float outPeakDb[2] = { -140.0f, -140.0f };
    float inRmsDb[2] = { -140.0f, -140.0f };
    float inMomentaryLufs = -120.0f, outMomentaryLufs = -120.0f;
    float inShortTermLufs = -120.0f, outShortTermLufs = -120.0f;
    float inIntegratedLufs = -120.0f, outIntegratedLufs = -120.0f;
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
    float handoffShareEq = 0.2f, handoffShareComp = 0.55f, handoffShareLim = 0.25f;
    bool handoffActive = false;
    bool deClipActive = false;
};

// The published values: one atomic per field, written by the audio thread at the end of every processed
// block and of prepareToPlay, read by the editor whenever it likes. Fields of two blocks may mix.
struct MeterTelemetry
{
    std::atomic<float> inPeakDb[2] { -140.0f, -140.0f };
    std::atomic<float> outPeakDb[2] { -140.0f, -140.0f };
    std::atomic<float> inMomentaryLufs { -120.0f }, outMomentaryLufs { -120.0f };
    std::atomic<float> inShortTermLufs { -120.0f }, outShortTermLufs { -120.0f };
    std::atomic<float> inIntegratedLufs { -120.0f }, outIntegratedLufs { -120.0f };
    std::atomic<float> deqGainDb { 0.0f };
    std::atomic<float> alGainDb { 0.0f };
    std::atomic<bool> alGateHolding { true };
    std::atomic<float> compGrDb { 0.0f };
    std::atomic<float> limGrDb { 0.0f };
    std::atomic<float> safetyClipDb { 0.0f };
    std::atomic<bool> clipInLatched[2] { false, false };
    std::atomic<bool> clipOutLatched[2] { false, false };
    std::atomic<float> sampleRate { 48000.0f };
    std::atomic<float> crestDb { 0.0f };
    std::atomic<float> handoffShareEq { 0.2f }, handoffShareComp { 0.55f }, handoffShareLim { 0.25f };
    std::atomic<bool> handoffActive { false };
    std::atomic<bool> deClipActive { false };

    // One store per field.
    void store (const TelemetryRecord& record);
    void clearClipLamps();
    // A plain copy of the current values, for readers that want one record.
    TelemetryRecord load() const;
};
