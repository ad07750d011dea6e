#pragma once

#include "dsp/EngineSettings.h"

// Repairs flat-topped digital clipping: every sample of a clipped run is replaced by its value on a cubic
// Hermite curve drawn between the unclipped samples around the run. The stage always outputs the sample
// 128 positions behind the newest one, on or off, so a whole run is in view before its first sample leaves.
class DeClipper
{
public:
    static constexpr int kRingSize = 320;
    static constexpr int kCentreDelay = 128;
    static constexpr int kMaxBackwardRun = 128;

    void prepare (double sampleRate);
    void reset();
    void configure (const EngineSettings& settings);

    void processSample (float& left, float& right)
    {
        writeIndex = writeIndex + 1 == kRingSize ? 0 : writeIndex + 1;
        ringL[writeIndex] = left;
        ringR[writeIndex] = right;
        const int centre = wrap (writeIndex - kCentreDelay);
        left = outputFor (ringL, centre);
        right = outputFor (ringR, centre);
    }

private:
    static int wrap (int index) { return index < 0 ? index + kRingSize : (index >= kRingSize ? index - kRingSize : index); }

    float outputFor (const float* ring, int centre) const
    {
        const float x = ring[centre];
        if (! on || (x < 0.0f ? -x : x) < threshold)
            return x;
        return repair (ring, centre, x);
    }

    float repair (const float* ring, int centre, float x) const;

    bool on = false;
    float threshold = 0.97f;
    float flatTolerance = 0.002f;
    int maxForwardRun = 120;

    float ringL[kRingSize] {};
    float ringR[kRingSize] {};
    int writeIndex = 0;
};
