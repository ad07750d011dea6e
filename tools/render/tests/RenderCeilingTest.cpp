#include "ParameterAssignment.h"
#include "RenderCore.h"
#include "dsp/math/LevelMath.h"
#include "plugin/VelmoraCorvaneProcessor.h"
#include "support/TortureSignals.h"

#include <gtest/gtest.h>

#include <cmath>

// The limiter's ceiling holds through the renderer's real processor, on the plug-in's own defaults (ceiling
// -1 dBFS, LF-Attack 20 %, safety clip on) and with the other true-peak modes, at three rates.
TEST (RenderCeiling, tortureSetNeverPassesTheCeiling)
{
    const float ceiling = LevelMath::settingDbToGain (-1.0f);
    for (const char* mode : { "", "limTruePeak=OFF", "limTruePeak=4x" })
    {
        // Each render prepares the processor afresh, so one processor serves every signal.
        VelmoraCorvaneProcessor processor;
        ParameterAssignment assignment;
        if (*mode != 0)
        {
            ASSERT_TRUE (parseAssignment (mode, assignment));
            ASSERT_TRUE (applyAssignment (processor.parameters, assignment).isEmpty());
        }
        for (double fs : { 44100.0, 48000.0, 96000.0 })
        {
            for (const auto& sig : torture::makeSet (fs, 0.25))
            {

                juce::AudioBuffer<float> input (2, (int) sig.left.size());
                input.copyFrom (0, 0, sig.left.data(), input.getNumSamples());
                input.copyFrom (1, 0, sig.right.data(), input.getNumSamples());
                const auto result = renderThroughProcessor (processor, input, fs, 512);

                const float peak = std::max (result.output.getMagnitude (0, 0, result.output.getNumSamples()),
                                             result.output.getMagnitude (1, 0, result.output.getNumSamples()));
                EXPECT_LE (peak, ceiling) << sig.name << " at " << fs << " Hz " << mode;
                EXPECT_GT (result.maxima.limMaxGrDb, 0.0f) << sig.name << " at " << fs << " Hz " << mode;
            }
        }
    }
}
