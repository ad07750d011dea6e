#include "dsp/DynamicsEngine.h"

#include "dsp/math/LevelMath.h"
#include "dsp/StageSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// A non-finite input sample enters the wet chain and the meters as silence, so it cannot poison a filter
// or an envelope for the rest of the session. The dry path keeps it as given.
inline float finiteOrZero (float x)
{
    return LevelMath::finiteOrZero (x);
}

constexpr float kClipLampDb = -0.05f;

// The smallest amplitude whose level in dB (as the meters take it) is above `db`: comparing a block's largest
// magnitude with it lights the lamps exactly as comparing its level would, without a logarithm per block.
float smallestAmplitudeAbove (float db)
{
    std::uint32_t low = 0, high = 0x7f800000u; // from +0 to +infinity, in the order of their bits
    while (low < high)
    {
        const std::uint32_t middle = low + (high - low) / 2;
        float amplitude;
        std::memcpy (&amplitude, &middle, sizeof amplitude);
        if (LevelMath::amplitudeToDb (amplitude) > db)
            high = middle;
        else
            low = middle + 1;
    }
    float amplitude;
    std::memcpy (&amplitude, &low, sizeof amplitude);
    return amplitude;
}

const float kClipLampAmplitude = smallestAmplitudeAbove (kClipLampDb);
} // namespace

static_assert (
    isDynamicsStage<
        DeClipper> && isDynamicsStage<DynamicEq> && isDynamicsStage<AutoLevel> && isDynamicsStage<Compressor> && isDynamicsStage<Limiter>,
    "every stage has the shape StageBlock.h describes");

DynamicsEngine::DynamicsEngine()
{
    prepareToPlay (sampleRate);
}

void DynamicsEngine::prepareToPlay (double fs)
{
    sampleRate = fs;
    deClipper.prepare (fs);
    dynamicEq.prepare (fs);
    autoLevel.prepare (fs);
    compressor.prepare (fs);
    limiter.prepare (fs);
    lookAhead = limiter.lookAheadSamples();
    dryDelay.resize (latencySamples());
    for (auto& m : inMeters)
        m.prepare (fs);
    for (auto& m : outMeters)
        m.prepare (fs);
    // Level Match compares the output with the input as it was one latency earlier: the same audio.
    inLoudness.prepare (fs, latencySamples());
    outLoudness.prepare (fs);
    historyRecorder.prepare (fs);
    reset();
}

void DynamicsEngine::reset()
{
    deClipper.reset();
    dynamicEq.reset();
    autoLevel.reset();
    compressor.reset();
    limiter.reset();
    dryDelay.clear();
    for (auto& m : inMeters)
        m.reset();
    for (auto& m : outMeters)
        m.reset();
    inLoudness.reset();
    outLoudness.reset();
    historyRecorder.reset();

    handoff.reset();
    levelMatch.reset();
    integratedResetRequested.store (false);

    for (auto& latch : clipLatches)
        latch.store (false, std::memory_order_relaxed);
    record = TelemetryRecord{};
    record.sampleRate = (float) sampleRate;
}

void DynamicsEngine::applySettings (const EngineSettings& s)
{
    if (s.autoHandoff != settings.autoHandoff)
        handoff.clearOffsets();
    settings = s;
    configureStages();
}

// Stage configuration in chain order; the Auto-Handoff offsets move the three thresholds while it is on.
void DynamicsEngine::configureStages()
{
    const auto offset = [this] (AutoHandoff::Stage stage)
    { return settings.autoHandoff ? handoff.offsetDb (stage) : 0.0f; };
    deClipper.configure (deClipperSettings (settings));
    dynamicEq.configure (dynamicEqSettings (settings, offset (AutoHandoff::dynamicEq)));
    autoLevel.configure (autoLevelSettings (settings));
    compressor.configure (compressorSettings (settings, offset (AutoHandoff::compressor)));
    limiter.configure (limiterSettings (settings, offset (AutoHandoff::limiter)));
}

void DynamicsEngine::resetClipLatches()
{
    for (auto& latch : clipLatches)
        latch.store (false, std::memory_order_relaxed);
}

void DynamicsEngine::processBlock (const EngineSettings& blockSettings, float* left, float* right,
                                   int numSamples) noexcept
{
    applySettings (blockSettings);

    if (integratedResetRequested.exchange (false))
    {
        inLoudness.resetIntegrated();
        outLoudness.resetIntegrated();
    }

    updateAutoHandoff (numSamples);

    const float dryGain = levelMatch.dryGain (settings.bypass, settings.levelMatch);

    startBlock();
    // The input meters read nothing but the input: they take the whole block before the chain overwrites it.
    LevelMeter::processBlock (inMeters[0], inMeters[1], left, right, numSamples);
    inLoudness.addSamples (left, right, numSamples);

    // No stage reads another's state within a block, so running the chain stage by stage over a piece passes
    // every sample through the stages in the same order as running it sample by sample.
    forEachStagePiece (numSamples, [&] (int start, int n) { processPiece (left + start, right + start, n, dryGain); });

    // The output meters, over what the block sends out.
    LevelMeter::processBlock (outMeters[0], outMeters[1], left, right, numSamples);
    outLoudness.addSamples (left, right, numSamples);

    fillBlockRecord();
    latchClipLamps();
    finishBlockRules (numSamples);
}

// The chain over one piece, with the dry path beside it for bypass and Delta Listen.
void DynamicsEngine::processPiece (float* l, float* r, int n, float dryGain) noexcept
{
    // The dry path takes the input as given; the chain takes it with non-finite samples as silence.
    std::copy (l, l + n, dryLeft);
    std::copy (r, r + n, dryRight);
    dryDelay.exchangeBlock (dryLeft, dryRight, n);
    for (int i = 0; i < n; ++i)
    {
        l[i] = finiteOrZero (l[i]);
        r[i] = finiteOrZero (r[i]);
    }

    deClipper.processBlock (l, r, n);
    dynamicEq.processBlock (l, r, n);
    autoLevel.processBlock (l, r, n);
    compressor.processBlock (l, r, n);
    limiter.processBlock (l, r, n);

    if (settings.bypass)
    {
        for (int i = 0; i < n; ++i)
        {
            l[i] = dryLeft[i] * dryGain;
            r[i] = dryRight[i] * dryGain;
        }
    }
    else if (settings.deltaListen)
    {
        for (int i = 0; i < n; ++i)
        {
            l[i] = dryLeft[i] - l[i];
            r[i] = dryRight[i] - r[i];
        }
    }
    recordPiece (l, r, n);
}

// The piece into the history: the dry input as delayed to meet the output, the output, the limiter's largest
// reduction in the piece (it can peak and let go between two pieces' ends) and the other readings at the piece's
// end (the short-term loudness as of the last block, the meter's own step).
void DynamicsEngine::recordPiece (const float* l, const float* r, int n) noexcept
{
    HistoryRecorder::Readings readings;
    readings.deqGainDb = dynamicEq.deqGainDb();
    readings.compGrDb = compressor.compGrDb();
    readings.limGrDb = limiter.largestGrDbOfPiece();
    readings.alGainDb = autoLevel.gainDb();
    readings.ceilingTakenDb = limiter.ceilingTakenDb();
    readings.outShortTermLufs = record.outShortTermLufs;
    readings.flags = (settings.bypass ? HistorySpan::bypassed : 0u)
                     | (settings.deltaListen && ! settings.bypass ? HistorySpan::deltaListen : 0u)
                     | (settings.alOn ? HistorySpan::autoLevelOn : 0u);
    historyRecorder.addPiece (dryLeft, dryRight, l, r, n, readings, processingHistory);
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
    record.inMomentaryLufs = inLoudness.momentary();
    record.outMomentaryLufs = outLoudness.momentary();
    record.inShortTermLufs = inLoudness.shortTerm();
    record.outShortTermLufs = outLoudness.shortTerm();
    record.inIntegratedLufs = inLoudness.integrated();
    record.outIntegratedLufs = outLoudness.integrated();
    record.deqGainDb = dynamicEq.deqGainDb();
    record.alGainDb = autoLevel.gainDb();
    record.alGateHolding = autoLevel.gateHolding();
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
        if (inMeters[c].blockMax >= kClipLampAmplitude)
            clipLatches[c].store (true, std::memory_order_relaxed);
        if (outMeters[c].blockMax >= kClipLampAmplitude)
            clipLatches[2 + c].store (true, std::memory_order_relaxed);
        record.clipInLatched[c] = clipLatches[c].load (std::memory_order_relaxed);
        record.clipOutLatched[c] = clipLatches[2 + c].load (std::memory_order_relaxed);
    }
}

// Moves the three thresholds from the previous block's readings in `record`; a step above 0.002 dB
// reconfigures the stages so it acts within this block.
void DynamicsEngine::updateAutoHandoff (int numSamples)
{
    AutoHandoff::Inputs in;
    in.on = settings.autoHandoff;
    in.stageOn[AutoHandoff::dynamicEq] = settings.deqOn;
    in.stageOn[AutoHandoff::compressor] = settings.compOn;
    in.stageOn[AutoHandoff::limiter] = settings.limOn;
    in.limCeilingDb = settings.limCeiling;
    in.inPeakDb[0] = record.inPeakDb[0];
    in.inPeakDb[1] = record.inPeakDb[1];
    in.deqGainDb = record.deqGainDb;
    in.compGrDb = record.compGrDb;
    in.limGrDb = record.limGrDb;
    in.numSamples = numSamples;
    in.sampleRate = sampleRate;
    if (handoff.update (in))
        configureStages();
}

// After the clip lamps and before publishing: crest factor, shares and Level Match learning.
void DynamicsEngine::finishBlockRules (int numSamples)
{
    handoff.updateCrest (record.inPeakDb, record.inRmsDb, numSamples, sampleRate);
    record.crestDb = handoff.crestDb();
    record.handoffShareEq = handoff.share (AutoHandoff::dynamicEq);
    record.handoffShareComp = handoff.share (AutoHandoff::compressor);
    record.handoffShareLim = handoff.share (AutoHandoff::limiter);
    record.handoffActive = settings.autoHandoff;
    levelMatch.learn (settings.bypass, settings.deltaListen, inLoudness.delayedMomentary(), record.outMomentaryLufs,
                      numSamples, sampleRate);
}
