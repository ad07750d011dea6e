#pragma once

#include "dsp/math/DynamicsLaws.h"

// Sample-peak envelope and 300 ms mean square of one channel. The peak rises instantly and falls with a
// 350 ms time constant. Alongside, the largest magnitude of the current block is kept, so a clip lamp can
// see a full-scale sample anywhere in the block, not only what is left of it in the envelope at the end.
struct LevelMeter
{
    float peak = 0.0f;
    float meanSquare = 0.0f;
    float rmsCoefficient = 1.0f;
    float decay = 0.0f;
    float blockMax = 0.0f;

    void prepare (double sampleRate);
    void reset();
    void startBlock() { blockMax = 0.0f; }

    void process (float x)
    {
        const float a = x < 0.0f ? -x : x;
        if (a > peak)
            peak = a;
        else
            peak *= decay;
        if (a > blockMax)
            blockMax = a;
        DynamicsLaws::follow (meanSquare, x * x, rmsCoefficient);
    }

    // process() for every sample of a block on both channels' meters, a non-finite sample as silence. The two
    // run side by side in vector lanes, each with exactly process()'s arithmetic.
    static void processBlock (LevelMeter& leftMeter, LevelMeter& rightMeter, const float* left, const float* right,
                              int numSamples);

    float peakDb() const;
    float rmsDb() const;
    float blockMaxDb() const;
};
