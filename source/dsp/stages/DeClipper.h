#pragma once

#include "dsp/stages/StageBlock.h"

#include <cstdint>

// Repairs flat-topped digital clipping: every sample of a clipped run is replaced by its value on a cubic
// Hermite curve drawn between the unclipped samples around the run. The stage always outputs the sample
// 128 positions behind the newest one, on or off, so a whole run is in view before its first sample leaves.
class DeClipper
{
public:
    static constexpr int kRingSize = 320;
    static constexpr int kCentreDelay = 128;
    static constexpr int kMaxBackwardRun = 128;

    // The de-clipper's configuration in its own terms, filled from the engine's record by deClipperSettings()
    // (StageSettings.h). A new de-clipper starts from these zeros: switched off.
    struct Settings
    {
        bool on = false;
        float threshold = 0.0f;     // linear full-scale amplitude that counts as clipped
        float flatTolerance = 0.0f; // how flat a clipped run must be
        int maxForwardRun = 0;      // samples

        auto fields() const noexcept { return std::tie (on, threshold, flatTolerance, maxForwardRun); }
    };

    DeClipper();

    void prepare (double sampleRate);
    void reset();
    // Settings equal to the last ones cost nothing.
    void configure (const Settings& settings);

    // The block in place: sample by sample while on, the delay alone while off.
    void processBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept
    {
        if (! on)
        {
            delayBlock (left, right, numSamples);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            processSample (left[i], right[i]);
    }

private:
    void processSample (float& left, float& right)
    {
        writeIndex = writeIndex + 1 == kRingSize ? 0 : writeIndex + 1;
        ringL[writeIndex] = left;
        ringR[writeIndex] = right;
        ++centrePosition;
        const int centre = wrap (writeIndex - kCentreDelay);
        left = outputFor (ringL, centre, runL);
        right = outputFor (ringR, centre, runR);
    }

    // What is known about the clipped run the centre sample belongs to. Every sample of a run gets the same
    // verdict and lies on the same cubic, so the run is searched once, not once per sample.
    struct RunMemo
    {
        std::int64_t first = 1, last = 0; // positions of the run's samples covered by this verdict
        bool repair = false;
        bool tooLong = false; // rejected for its length: a clipped neighbour of the same sign extends it
        bool positive = true;
        float a0 = 0, a1 = 0, m0 = 0, m1 = 0, d = 1;
    };

    static int wrap (int index)
    {
        return index < 0 ? index + kRingSize : (index >= kRingSize ? index - kRingSize : index);
    }

    float outputFor (const float* ring, int centre, RunMemo& memo)
    {
        const float x = ring[centre];
        if (! on || (x < 0.0f ? -x : x) < threshold)
            return x;
        return repair (ring, centre, x, memo);
    }

    float repair (const float* ring, int centre, float x, RunMemo& memo);
    // What processBlock does while the stage is off: the ring moves on and the centre sample goes out as it is.
    void delayBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept;
    float search (const float* ring, int centre, float x, RunMemo& memo) const;
    static float cubicAt (const RunMemo& memo, std::int64_t position);

    ConfigureOnChange<Settings> settings;
    bool on = false;
    float threshold = 0.0f;
    float flatTolerance = 0.0f;
    int maxForwardRun = 0;

    float ringL[kRingSize]{};
    float ringR[kRingSize]{};
    int writeIndex = 0;
    std::int64_t centrePosition = 0; // counts the samples that reached the centre
    RunMemo runL, runR;
};
