#include "dsp/DynamicsEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// A non-finite input sample enters the wet chain and the meters as silence, so it cannot poison a filter
// or an envelope for the rest of the session. The dry path keeps it as given.
inline float finiteOrZero (float x) { return std::isfinite (x) ? x : 0.0f; }

constexpr float kClipLampDb = -0.05f;
} // namespace

void DynamicsEngine::DelayLine::resize (int length)
{
    left.assign ((size_t) std::max (1, length), 0.0f);
    right.assign ((size_t) std::max (1, length), 0.0f);
    index = 0;
}

void DynamicsEngine::DelayLine::clear()
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    index = 0;
}

DynamicsEngine::DynamicsEngine()
{
    prepareToPlay (sampleRate, 512);
}

int DynamicsEngine::lookAheadSamplesFor (double fs)
{
    return Limiter::lookAheadSamplesFor (fs);
}

void DynamicsEngine::prepareToPlay (double fs, int)
{
    sampleRate = fs;
    deClipper.prepare (fs);
    dynamicEq.prepare (fs);
    // autoLevel.prepare (fs);
    compressor.prepare (fs);
    limiter.prepare (fs);
    lookAhead = limiter.lookAheadSamples();
    dryDelay.resize (latencySamples());
    for (auto& m : inMeters)
        m.prepare (fs);
    for (auto& m : outMeters)
        m.prepare (fs);
    // inLoudness.prepare (fs); outLoudness.prepare (fs);
    reset();
}

void DynamicsEngine::reset()
{
    deClipper.reset();
    dynamicEq.reset();
    // autoLevel.reset();
    compressor.reset();
    limiter.reset();
    dryDelay.clear();
    for (auto& m : inMeters)
        m.reset();
    for (auto& m : outMeters)
        m.reset();
    // inLoudness.reset(); outLoudness.reset();

    std::fill (std::begin (handoffOffsetDb), std::end (handoffOffsetDb), 0.0f);
    handoffShare[0] = 0.2f;
    handoffShare[1] = 0.55f;
    handoffShare[2] = 0.25f;
    crestDb = 0.0f;
    levelMatchDb = 0.0f;
    integratedResetRequested.store (false);

    for (auto& latch : clipLatches)
        latch.store (false, std::memory_order_relaxed);
    record = TelemetryRecord {};
    record.sampleRate = (float) sampleRate;
}

void DynamicsEngine::applySettings (const EngineSettings& s)
{
    if (s.autoHandoff != settings.autoHandoff)
        std::fill (std::begin (handoffOffsetDb), std::end (handoffOffsetDb), 0.0f);
    settings = s;

    // Stage configuration in chain order; the Auto-Handoff offsets move the three thresholds while it is on.
    deClipper.configure (settings);
    dynamicEq.configure (settings, settings.autoHandoff ? handoffOffsetDb[0] : 0.0f);
    // autoLevel.configure (settings);
    compressor.configure (settings, settings.autoHandoff ? handoffOffsetDb[1] : 0.0f);
    limiter.configure (settings, settings.autoHandoff ? handoffOffsetDb[2] : 0.0f);
}

void DynamicsEngine::resetClipLatches()
{
    for (auto& latch : clipLatches)
        latch.store (false, std::memory_order_relaxed);
}

void DynamicsEngine::processBlock (const EngineSettings& blockSettings, float* left, float* right, int numSamples) noexcept
{
    applySettings (blockSettings);

    if (integratedResetRequested.exchange (false))
    {
        // inLoudness.resetIntegrated(); outLoudness.resetIntegrated();
    }

    updateAutoHandoff();

    const float dryGain = settings.bypass && settings.levelMatch ? std::pow (10.0f, levelMatchDb / 20.0f) : 1.0f;
    const bool bypass = settings.bypass;
    const bool deltaListen = settings.deltaListen;

    startBlock();
    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i], inR = right[i];
        float l = finiteOrZero (inL), r = finiteOrZero (inR);

        inMeters[0].process (l);
        inMeters[1].process (r);
        // inLoudness.addSample (l, r);

        deClipper.processSample (l, r);
        dynamicEq.processSample (l, r);
        // autoLevel.processSample (l, r);
        compressor.processSample (l, r);
        limiter.processSample (l, r);

        float dryL = inL, dryR = inR;
        dryDelay.exchange (dryL, dryR);

        float outL = l, outR = r;
        if (bypass)
        {
            outL = dryL * dryGain;
            outR = dryR * dryGain;
        }
        else if (deltaListen)
        {
            outL = dryL - l;
            outR = dryR - r;
        }
        left[i] = outL;
        right[i] = outR;

        outMeters[0].process (finiteOrZero (outL));
        outMeters[1].process (finiteOrZero (outR));
        // outLoudness.addSample (finiteOrZero (outL), finiteOrZero (outR));
    }

    fillBlockRecord();
    latchClipLamps();
    finishBlockRules();
}

void DynamicsEngine::startBlock()
{
    for (auto& m : inMeters)
        m.startBlock();
    for (auto& m : outMeters)
        m.startBlock();
}

void DynamicsEngine::fillBlockRecord()
{
    for (int c = 0; c < 2; ++c)
    {
        record.inPeakDb[c] = inMeters[c].peakDb();
        record.outPeakDb[c] = outMeters[c].peakDb();
        record.inRmsDb[c] = inMeters[c].rmsDb();
    }
    // Loudness readings: -120 (no reading) until the loudness meters are in the chain.
    record.inMomentaryLufs = record.outMomentaryLufs = -120.0f;
    record.inShortTermLufs = record.outShortTermLufs = -120.0f;
    record.inIntegratedLufs = record.outIntegratedLufs = -120.0f;
    record.deqGainDb = dynamicEq.deqGainDb();
    record.alGainDb = 0.0f;       // autoLevel
    record.alGateHolding = true;  // autoLevel
    record.deClipActive = settings.deClip;
    record.compGrDb = compressor.compGrDb();
    record.limGrDb = limiter.limGrDb();
    record.safetyClipDb = limiter.safetyClipDb();
    record.sampleRate = (float) sampleRate;
}

void DynamicsEngine::latchClipLamps()
{
    // A lamp lights when any sample of the block came above -0.05 dBFS on its channel, so a full-scale
    // sample early in a long block is not lost to the decay of the peak envelope.
    for (int c = 0; c < 2; ++c)
    {
        if (inMeters[c].blockMaxDb() > kClipLampDb)
            clipLatches[c].store (true, std::memory_order_relaxed);
        if (outMeters[c].blockMaxDb() > kClipLampDb)
            clipLatches[2 + c].store (true, std::memory_order_relaxed);
        record.clipInLatched[c] = clipLatches[c].load (std::memory_order_relaxed);
        record.clipOutLatched[c] = clipLatches[2 + c].load (std::memory_order_relaxed);
    }
}

void DynamicsEngine::updateAutoHandoff()
{
    // Auto-Handoff: moves handoffOffsetDb from the previous block's readings in `record`.
    if (! settings.autoHandoff)
        std::fill (std::begin (handoffOffsetDb), std::end (handoffOffsetDb), 0.0f);
}

void DynamicsEngine::finishBlockRules()
{
    // Crest factor and Level Match learning belong here, after the clip lamps and before publishing.
    record.crestDb = crestDb;
    record.handoffShareEq = handoffShare[0];
    record.handoffShareComp = handoffShare[1];
    record.handoffShareLim = handoffShare[2];
    record.handoffActive = settings.autoHandoff;
}
