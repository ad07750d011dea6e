#pragma once

#include "dsp/meters/MeterTelemetry.h"

#include <array>

// The editor's copy of the published meter record plus the falling peak holds. Every painter reads this record;
// only the refresh tick, RESET INT and the clip-lamp click write it.
struct DisplaySnapshot : TelemetryRecord
{
    std::array<float, 2> inHoldDb{ kNoLevel, kNoLevel };
    std::array<float, 2> outHoldDb{ kNoLevel, kNoLevel };

    bool clipIn() const noexcept { return clipInLatched[0] || clipInLatched[1]; }
    bool clipOut() const noexcept { return clipOutLatched[0] || clipOutLatched[1]; }
    std::array<float, 3> handoffShares() const noexcept
    {
        return { handoffShareEq, handoffShareComp, handoffShareLim };
    } // EQ, COMP, LIM
};

// A hold marker falls 60 dB in 100 ticks of 41 ms.
constexpr int refreshIntervalMs = 41;
constexpr float holdFallDbPerTick = 0.6f;
