/*
 * Plays a whole programme through the plugin processor block by block, collecting the aligned
 * output and the stage readings. Each pass fills a block, processes it in place, merges its
 * telemetry into the timeline steps it covers and copies out the part that lines up with the
 * input. The loop runs for the latency beyond the input's length so the delayed end is flushed
 * out. The overall extremes are merged from the steps afterwards.
 */
#include "RenderCore.h"

#include "Interruption.h"

#include "plugin/VelmoraCorvaneProcessor.h"

#include <algorithm>
#include <cmath>

StageMaxima StageMaxima::of (const TelemetryRecord& t)
{
    StageMaxima m;
    // The gain is signed, so a block at -3 dB reads as cut 3 and boost -3. The negative half
    // vanishes once merged with a stretch that starts from 0.
    m.deqMaxCutDb = -t.deqGainDb;
    m.deqMaxBoostDb = t.deqGainDb;
    m.alMinGainDb = t.alGainDb;
    m.alMaxGainDb = t.alGainDb;
    m.compMaxGrDb = t.compGrDb;
    m.limMaxGrDb = t.limGrDb;
    m.safetyClipMaxDb = t.safetyClipDb;
    return m;
}

void StageMaxima::include (const StageMaxima& o)
{
    deqMaxCutDb = std::max (deqMaxCutDb, o.deqMaxCutDb);
    deqMaxBoostDb = std::max (deqMaxBoostDb, o.deqMaxBoostDb);
    // The only field that widens downwards; the others keep the larger value.
    alMinGainDb = std::min (alMinGainDb, o.alMinGainDb);
    alMaxGainDb = std::max (alMaxGainDb, o.alMaxGainDb);
    compMaxGrDb = std::max (compMaxGrDb, o.compMaxGrDb);
    limMaxGrDb = std::max (limMaxGrDb, o.limMaxGrDb);
    safetyClipMaxDb = std::max (safetyClipMaxDb, o.safetyClipMaxDb);
}

int timelineStepSamples (double sampleRate)
{
    // 4410 samples at 44.1 kHz. The floor of 1 keeps the divisions by this step valid at tiny
    // rates.
    return std::max (1, (int) std::lround (sampleRate * kTimelineStepSeconds));
}

int timelineSteps (int lengthSamples, double sampleRate)
{
    const int step = timelineStepSamples (sampleRate);
    // Rounds up so a partial last step counts: 10000 samples in steps of 4410 make 3. An empty
    // programme has 0 steps.
    return (lengthSamples + step - 1) / step;
}

namespace
{
// The block's stereo input from `start` on: a mono input on both channels, silence past the programme's end.
void fillBlock (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& input, int start)
{
    const int n = block.getNumSamples();
    const int length = input.getNumSamples();
    const int inputChannels = input.getNumChannels();
    for (int c = 0; c < 2; ++c)
    {
        const int source = std::min (c, inputChannels - 1);
        // With 1000 input samples, a 512-sample block from 768 takes 232 and clears the other 280.
        // Past the end the difference is negative and clamps to 0.
        const int available = std::clamp (length - start, 0, n);
        if (available > 0)
            block.copyFrom (c, 0, input, source, start, available);
        // The buffer is reused, so without this the previous block's processed output would be fed
        // in again.
        if (available < n)
            block.clear (c, available, n - available);
    }
}

// The block's readings belong to every step it touched; the tail after the programme to the last.
void includeInSteps (std::vector<StageMaxima>& stageSteps, std::vector<bool>& stepTouched, const StageMaxima& reading,
                     int start, int n, int stepSamples)
{
    const int steps = (int) stageSteps.size();
    // Needs at least one step, or the index would be -1. With steps of 4410, a block covering
    // samples 4096 to 4607 counts in steps 0 and 1.
    const int first = std::min (start / stepSamples, steps - 1);
    const int last = std::min ((start + n - 1) / stepSamples, steps - 1);
    for (int s = first; s <= last; ++s)
    {
        // The first reading replaces the default zeros; merging with them would report 0 as the
        // highest gain of a step that stayed at -2 dB.
        if (stepTouched[(size_t) s])
            stageSteps[(size_t) s].include (reading);
        else
            stageSteps[(size_t) s] = reading;
        stepTouched[(size_t) s] = true;
    }
}

// Copies the processed block into the output where it lines up with the input: output sample k of the block
// belongs to input sample start + k - latency, and what falls outside the input's length is dropped.
void keepAligned (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& block, int start, int latency)
{
    const int n = block.getNumSamples();
    const int length = output.getNumSamples();
    // With a latency of 300 and blocks of 256, the first block keeps nothing (its count is -44),
    // the second skips 44 samples and writes 212 from position 0, and the third continues at 212.
    const int firstKept = std::max (0, latency - start);
    const int destination = start + firstKept - latency;
    const int count = std::min (n - firstKept, length - destination);
    if (count > 0)
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, destination, block, c, firstKept, count);
}
} // namespace

RenderResult renderThroughProcessor (VelmoraCorvaneProcessor& processor, const juce::AudioBuffer<float>& input,
                                     double sampleRate, int blockSize, const RenderProgress& progress)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    RenderResult result;
    // Read after prepareToPlay, as a processor may set its latency there for the given rate.
    result.latencySamples = processor.getLatencySamples();
    const int length = input.getNumSamples();
    const int latency = result.latencySamples;
    const int total = length + latency;
    result.output.setSize (2, length);
    // setSize does not promise zeroed memory; clearing leaves silence wherever an interrupted
    // render never arrived.
    result.output.clear();

    const int stepSamples = timelineStepSamples (sampleRate);
    const int steps = timelineSteps (length, sampleRate);
    result.stageSteps.resize ((size_t) steps);
    std::vector<bool> stepTouched ((size_t) steps, false);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int nextReport = 0;

    for (int start = 0; start < total; start += blockSize)
    {
        if (interruptRequested())
        {
            result.interrupted = true;
            break;
        }
        const int n = std::min (blockSize, total - start);
        // The final block may be shorter. The last argument reuses the memory already allocated,
        // and the old contents need not survive because fillBlock writes every sample.
        block.setSize (2, n, false, false, true);
        fillBlock (block, input, start);

        processor.processBlock (block, midi);

        // The telemetry must be read after processBlock to belong to this block. An empty input
        // has no steps but may still run blocks for the latency.
        if (steps > 0)
            includeInSteps (result.stageSteps, stepTouched, StageMaxima::of (processor.telemetry.load()), start, n,
                            stepSamples);
        keepAligned (result.output, block, start, latency);

        // Reports come at block starts at least half a second of audio apart, 24000 samples at 48
        // kHz, beginning with 0.
        if (progress && start >= nextReport)
        {
            progress ((double) start / (double) total);
            nextReport = start + (int) std::max (1.0, sampleRate * 0.5);
        }
    }
    if (progress && ! result.interrupted)
        progress (1.0);

    // The total starts from zeros, so if alGainDb ran only between 2 and 3 dB, its overall minimum
    // is still 0.
    for (const auto& step : result.stageSteps)
        result.maxima.include (step);
    result.finalTelemetry = processor.telemetry.load();
    result.settings = makeEngineSettings (processor.parameters); // what every block of the render read
    processor.releaseResources();
    return result;
}
