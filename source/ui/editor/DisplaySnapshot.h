#pragma once

#include <array>

// The editor's copy of the published meter values plus the falling peak holds. Every painter reads this record;
// only the refresh tick, RESET INT and the clip-lamp click write it.
struct DisplaySnapshot
{
    std::array<float, 2> inLevelDb { -140.0f, -140.0f };
    std::array<float, 2> outLevelDb { -140.0f, -140.0f };
    std::array<float, 2> inHoldDb { -140.0f, -140.0f };
    std::array<float, 2> outHoldDb { -140.0f, -140.0f };
    bool clipIn = false;
    bool clipOut = false;
    float inMomentaryLufs = -120.0f, outMomentaryLufs = -120.0f;
    float inShortTermLufs = -120.0f, outShortTermLufs = -120.0f;
    float inIntegratedLufs = -120.0f, outIntegratedLufs = -120.0f;
    float deqGainDb = 0.0f;
    float compGrDb = 0.0f;
    float limGrDb = 0.0f;
    float safetyClipDb = 0.0f;
    float crestDb = 0.0f;
    std::array<float, 3> handoffShare { 0.20f, 0.55f, 0.25f }; // EQ, COMP, LIM
    bool handoffActive = false;
    bool deClipActive = false;
    float alGainDb = 0.0f;
    bool alGateHolding = true;
};

// A hold marker falls 60 dB in 100 ticks of 41 ms.
constexpr int refreshIntervalMs = 41;
constexpr float holdFallDbPerTick = 0.6f;
