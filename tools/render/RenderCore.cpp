#include "RenderCore.h"

#include "plugin/VelmoraCorvaneProcessor.h"

#include <algorithm>

namespace
{
void track (StageMaxima& m, const MeterTelemetry& t)
{
    const float deq = t.deqGainDb.load();
    m.deqMaxCutDb = std::max (m.deqMaxCutDb, -deq);
    m.deqMaxBoostDb = std::max (m.deqMaxBoostDb, deq);
    m.alMinGainDb = std::min (m.alMinGainDb, t.alGainDb.load());
    m.alMaxGainDb = std::max (m.alMaxGainDb, t.alGainDb.load());
    m.compMaxGrDb = std::max (m.compMaxGrDb, t.compGrDb.load());
    m.limMaxGrDb = std::max (m.limMaxGrDb, t.limGrDb.load());
    m.safetyClipMaxDb = std::max (m.safetyClipMaxDb, t.safetyClipDb.load());
}
} // namespace

RenderResult renderThroughProcessor (VelmoraCorvaneProcessor& processor, const juce::AudioBuffer<float>& input,
                                     double sampleRate, int blockSize, const RenderProgress& progress)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    RenderResult result;
    result.latencySamples = processor.getLatencySamples();
    const int length = input.getNumSamples();
    const int latency = result.latencySamples;
    const int total = length + latency;
    result.output.setSize (2, length);
    result.output.clear();

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const int inputChannels = input.getNumChannels();
    int nextReport = 0;

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        block.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
        {
            const int source = std::min (c, inputChannels - 1);
            const int available = std::clamp (length - start, 0, n);
            if (available > 0)
                block.copyFrom (c, 0, input, source, start, available);
            if (available < n)
                block.clear (c, available, n - available);
        }

        processor.processBlock (block, midi);
        track (result.maxima, processor.telemetry);

        // Output sample k of this block belongs to input sample start + k - latency.
        const int firstKept = std::max (0, latency - start);
        const int destination = start + firstKept - latency;
        const int count = std::min (n - firstKept, length - destination);
        if (count > 0)
            for (int c = 0; c < 2; ++c)
                result.output.copyFrom (c, destination, block, c, firstKept, count);

        if (progress && start >= nextReport)
        {
            progress ((double) start / (double) total);
            nextReport = start + (int) std::max (1.0, sampleRate * 0.5);
        }
    }
    if (progress)
        progress (1.0);

    result.finalTelemetry = processor.telemetry.load();
    processor.releaseResources();
    return result;
}
