// The history the real processor keeps, over a scripted programme: two seconds of silence, a three-second burst
// the limiter alone reduces, then silence again. The burst's spans sit where it played, its reduction matches
// the renderer's timeline, and the silences hold nothing, at small and large blocks and at two rates.
#include "RenderCore.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double kBurstStart = 2.0, kBurstEnd = 5.0, kLength = 7.5;

juce::AudioBuffer<float> scriptedProgramme (double fs)
{
    juce::AudioBuffer<float> programme (2, (int) (kLength * fs));
    programme.clear();
    for (int i = (int) (kBurstStart * fs); i < (int) (kBurstEnd * fs); ++i)
    {
        // A 997 Hz sine peaking at +6 dBFS.
        const auto x = (float) (2.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / fs));
        programme.setSample (0, i, x);
        programme.setSample (1, i, x);
    }
    return programme;
}

// The span that holds the sample at `seconds` of processing.
std::uint64_t spanAt (double seconds)
{
    return (std::uint64_t) (seconds * ProcessingHistory::kSpansPerSecond);
}

std::vector<HistorySpan> readAll (const ProcessingHistory& history)
{
    std::vector<HistorySpan> spans ((size_t) history.spansWritten());
    for (size_t k = 0; k < spans.size(); ++k)
        EXPECT_TRUE (history.read (k, spans[k])) << k;
    return spans;
}
} // namespace

TEST (ProcessingHistory, ABurstThroughTheProcessorLandsWhereItPlayedWithTheRenderersReduction)
{
    for (const double fs : { 44100.0, 96000.0 })
    {
        // The renderer's timeline is finest in small blocks, where it reads the limiter every 32 samples.
        VelmoraCorvaneProcessor reference;
        driver::setParameter (reference, "compOn", 0.0f);
        driver::setParameter (reference, "deqOn", 0.0f);
        const auto render = renderThroughProcessor (reference, scriptedProgramme (fs), fs, 32);
        const double latency = render.latencySamples / fs;

        for (const int block : { 32, 4096 })
        {
            SCOPED_TRACE (std::to_string ((int) fs) + " Hz, blocks of " + std::to_string (block));
            VelmoraCorvaneProcessor processor;
            driver::setParameter (processor, "compOn", 0.0f);
            driver::setParameter (processor, "deqOn", 0.0f);
            renderThroughProcessor (processor, scriptedProgramme (fs), fs, block);
            const auto spans = readAll (processor.engine.history());
            ASSERT_GE (spans.size(), (size_t) spanAt (kLength));

            // The output is loud from the burst's start to its end, each as late as the latency, within a span.
            std::vector<size_t> loud;
            for (size_t k = 0; k < spans.size(); ++k)
                if (spans[k].outPeak > 0.1f)
                    loud.push_back (k);
            ASSERT_FALSE (loud.empty());
            EXPECT_NEAR ((double) loud.front(), (double) spanAt (kBurstStart + latency), 1.0);
            EXPECT_NEAR ((double) loud.back(), (double) spanAt (kBurstEnd + latency), 1.0);
            EXPECT_EQ (loud.size(), loud.back() - loud.front() + 1) << "no gap inside the burst";

            // The reduction: the largest over the burst, and the largest of each 100 ms of the timeline where
            // the burst holds steady, against the spans of the same stretch.
            float largest = 0.0f;
            for (const auto& span : spans)
                largest = std::max (largest, span.limGrDb);
            EXPECT_GT (largest, 5.0f);
            EXPECT_NEAR (largest, render.maxima.limMaxGrDb, 0.1f);
            for (int step = 25; step < 45; ++step)
            {
                float inStep = 0.0f;
                for (auto k = spanAt (step * kTimelineStepSeconds); k < spanAt ((step + 1) * kTimelineStepSeconds); ++k)
                    inStep = std::max (inStep, spans[k].limGrDb);
                EXPECT_NEAR (inStep, render.stageSteps[(size_t) step].limMaxGrDb, 0.1f) << "step " << step;
            }

            // The silences: nothing before the burst, and after it nothing a -60 dB scale shows once the
            // chain's tail has passed, nor any reduction once the limiter has let go.
            for (auto k = (size_t) 0; k < spanAt (kBurstStart); ++k)
                EXPECT_TRUE (spans[k].inPeak == 0.0f && spans[k].outPeak == 0.0f && spans[k].limGrDb == 0.0f) << k;
            for (auto k = spanAt (kBurstEnd + latency) + 3; k < spanAt (kLength); ++k)
                EXPECT_TRUE (spans[k].inPeak == 0.0f && spans[k].outPeak < 0.001f) << k;
            for (auto k = spanAt (kBurstEnd + 1.5); k < spanAt (kLength); ++k)
                EXPECT_LT (spans[k].limGrDb, 0.05f) << k;
        }
    }
}
