#pragma once

#include "dsp/rules/AutoHandoff.h"
#include "dsp/stages/AutoLevel.h"
#include "dsp/stages/Compressor.h"
#include "dsp/stages/DeClipper.h"
#include "dsp/stages/DynamicEq.h"
#include "dsp/EngineSettings.h"
#include "dsp/rules/LevelMatch.h"
#include "dsp/meters/HistoryRecorder.h"
#include "dsp/meters/LevelMeter.h"
#include "dsp/stages/limiter/Limiter.h"
#include "dsp/meters/LoudnessMeter.h"
#include "dsp/meters/MeterTelemetry.h"
#include "dsp/meters/ProcessingHistory.h"
#include "dsp/stages/StageBlock.h"
#include "dsp/filters/StereoDelayLine.h"

#include <atomic>
#include <cstddef>
#include <iterator>
#include <vector>

// The whole audio chain of the plug-in on two raw channels: input meters, De-Clipper, Dynamic EQ,
// Auto Level, Compressor, Limiter, the latency-matched dry path for bypass and Delta Listen, output meters,
// and the per-block readings the processor publishes. The latency is the limiter's look-ahead plus the
// de-clipper's 128 samples and depends on the sample rate only.
class DynamicsEngine
{
public:
    DynamicsEngine();

    // Sizes every buffer for the rate and resets all state. Called while audio is stopped. Any block size
    // works: the chain runs in pieces of at most kStageBlock samples.
    void prepareToPlay (double sampleRate);
    // Clears all running state and keeps the buffers.
    void releaseResources() { reset(); }
    void reset();

    // Takes the block's settings; a stage recomputes its coefficients only when its own settings changed.
    void applySettings (const EngineSettings& newSettings);

    // One block in place: applySettings, then the chain stage by stage over pieces of the block, then the
    // block-end readings.
    // Both pointers must be valid for numSamples (at least 1) samples.
    void processBlock (const EngineSettings& blockSettings, float* left, float* right, int numSamples) noexcept;

    int lookAheadSamples() const { return lookAhead; }
    int latencySamples() const { return lookAhead + DeClipper::kCentreDelay; }

    // The plain results of the last processed block (or of the last reset).
    const TelemetryRecord& blockRecord() const { return record; }
    // What the chain did over the last 50 s of processed audio, span by span; read from any thread.
    const ProcessingHistory& history() const { return processingHistory; }

    // Message thread.
    void requestIntegratedReset() { integratedResetRequested.store (true); }
    bool integratedResetPending() const { return integratedResetRequested.load(); }
    void resetClipLatches();

    const AutoHandoff& autoHandoff() const { return handoff; }
    float levelMatchDb() const { return levelMatch.learnedDifferenceDb(); }

private:
    void processPiece (float* left, float* right, int numSamples, float dryGain) noexcept;
    void recordPiece (const float* left, const float* right, int numSamples) noexcept;
    void startBlock();
    void fillBlockRecord();
    void latchClipLamps();
    void configureStages();
    void updateAutoHandoff (int numSamples);
    void finishBlockRules (int numSamples);

    EngineSettings settings;

    DeClipper deClipper;
    DynamicEq dynamicEq;
    AutoLevel autoLevel;
    Compressor compressor;
    Limiter limiter;
    StereoDelayLine dryDelay; // the dry input delayed by the whole latency

    // The chain runs stage by stage over pieces of the block; the dry path's delayed input waits here meanwhile.
    float dryLeft[kStageBlock]{}, dryRight[kStageBlock]{};

    LevelMeter inMeters[2], outMeters[2];
    LoudnessMeter inLoudness, outLoudness;

    TelemetryRecord record;
    HistoryRecorder historyRecorder;
    ProcessingHistory processingHistory;
    std::atomic<bool> clipLatches[4]{ false, false, false, false }; // in L, in R, out L, out R

    double sampleRate = 48000.0;
    int lookAhead = 96;

    AutoHandoff handoff;   // threshold offsets, shares and the smoothed input crest factor
    LevelMatch levelMatch; // learned output-minus-input loudness, trims the dry signal in bypass

    std::atomic<bool> integratedResetRequested{ false };
};
