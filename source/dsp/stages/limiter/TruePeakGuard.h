#pragma once

#include "dsp/stages/limiter/InterSamplePeakEstimator.h"
#include "dsp/stages/StageBlock.h"

// The limiter's true-peak guard. With true-peak detection and the safety clip on, the ceiling is a ceiling for
// the waveform a converter reconstructs, not only for the samples. The guard reads the limiter's output between
// samples wherever a sample comes near the ceiling, and where a peak would pass it, dips the gain around that
// peak: flat across it, rising and falling in dB over about 0.4 ms each side, so it adds far fewer products
// than a clip of single samples. Audio with no such peak passes untouched, bit for bit.
//
// A dip has to start before its peak, and the reading of a peak needs the 16 samples after it, so the guard
// works on a piece of output together with the samples predicted to follow it (samplesAhead() of them), which
// the limiter works out from its look-ahead. The guard adds no latency.
class TruePeakGuard
{
public:
    // The longest ramp, in samples (0.2 ms at 192 kHz and above), and the most samples ahead the guard reads.
    static constexpr int kMaxRamp = 40;
    static constexpr int kMaxAhead = 2 * kMaxRamp + InterSamplePeakEstimator::kReachAfter + 1;
    // The guard aims 0.02 dB under the ceiling. The safety clip may still bend a sample next to a peak the guard
    // left alone by up to 0.02 dB, which moves the reconstruction between them by a quarter of that; and the
    // limiter's fast gain changes put a little energy between 20 kHz and Nyquist, which the close reading weighs
    // less than an ideal reconstruction does.
    static constexpr double kMarginDb = 0.02;

    TruePeakGuard();

    // Sizes the ramp for the rate and resets. Not on the audio thread.
    void prepare (double sampleRate);
    // Forgets the past output and the dips under way.
    void reset() noexcept;
    // A new ceiling acts from the next piece on; the past is read as if it had left under it.
    void setCeiling (float ceilingGain) noexcept;
    // Predicted samples process() reads after the piece.
    int samplesAhead() const noexcept { return 2 * ramp + InterSamplePeakEstimator::kReachAfter + 1; }

    // Dips a piece of at most kStageBlock samples in place so its reconstruction stays under the ceiling; `aheadL`
    // and `aheadR` hold the samplesAhead() samples predicted to follow. dipDb receives each sample's dip in dB
    // (exactly 0 where the sample is untouched).
    void process (float* left, float* right, int n, const float* aheadL, const float* aheadR, float* dipDb) noexcept;
    // The piece as it finally left the limiter: the past the next piece's peaks are read against.
    void remember (const float* left, const float* right, int n) noexcept;

private:
    using Lanes = InterSamplePeakEstimator::Lanes;

    // Output samples kept before a piece: enough for the reading of the intervals just before it.
    static constexpr int kPast = InterSamplePeakEstimator::kReachBefore + 5;
    // Intervals kept before a piece whose dips still reach into it.
    static constexpr int kPastNeeds = 2 * kMaxRamp + 3;
    static constexpr int kWorkSize = kPast + kStageBlock + kMaxAhead + 8;
    static constexpr int kNeedSize = kPastNeeds + kStageBlock + kMaxAhead + 8;
    static constexpr int kMaxGroups = kNeedSize / 4;

    // Output around the piece, from kPast samples before it (index kPast is its first sample) to the last predicted
    // one, then zeros.
    struct Stereo
    {
        alignas (16) float left[kWorkSize]{};
        alignas (16) float right[kWorkSize]{};

        void take (const float* l, const float* r, int count, int at) noexcept;
        void clearFrom (int at) noexcept;
        // Moves the last `past` samples of a piece of n to the front, as the past of the next.
        void keepPast (int n, int past) noexcept;
        void scalePast (float gain, int past) noexcept;
    };

    // The passes.
    bool markNearCeiling (int firstInterval, int endInterval) noexcept;
    void readPeaks (const Stereo& signal, int firstInterval, int endInterval, bool correction) noexcept;
    float needOf (float peak) const noexcept;
    bool shapeDips (int endSample, bool correction) noexcept;
    void applyDips (int endSample, bool correction) noexcept;

    InterSamplePeakEstimator estimator;
    int ramp = 10;
    float target = 1.0f;            // the ceiling, less the guard's margin
    float nearCeiling = 0.7f;       // samples under this cannot make a reading pass the target
    float worthReadingLevel = 0.9f; // a first look under this cannot come from a peak over the target

    // The limiter's output before the guard, and as it leaves (dipped; for the past, after the safety clip too).
    Stereo raw, out;

    // Per group of four intervals from the second before the piece: near the ceiling; then, in the pass under way,
    // looked at, its first look, and worth the close reading.
    bool groupNear[kMaxGroups]{};
    bool looked[kMaxGroups]{};
    bool worthReading[kMaxGroups]{};
    InterSamplePeakEstimator::FirstLook looksL[kMaxGroups]{}, looksR[kMaxGroups]{};
    Lanes runLargest[kMaxGroups + 16]{}; // the larger magnitude of the two channels, four samples at a time

    // Per interval (index kPastNeeds is the one after the piece's first sample): the reduction its peak needs, and
    // in a correction what is still over, in dB.
    float need[kNeedSize]{};
    float stillOver[kNeedSize]{};

    // Per sample, on the same indices: the need it carries, that held over the ramp (from the largest so far in
    // runs of the hold's length, forward and backward), the running sum for the average, the dip, and what a
    // correction adds to it.
    float sampleNeed[kNeedSize]{};
    float forward[kNeedSize]{}, backward[kNeedSize]{};
    float held[kNeedSize]{};
    double runningSum[kNeedSize + 1]{};
    float dip[kNeedSize]{};
    float added[kNeedSize]{};
    alignas (16) float dipGain[kNeedSize]{}; // from the piece's first sample: the gain a dip leaves
};
