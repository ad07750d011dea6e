// The processed path through the real processor at the rates hosts run: with every stage on and the signal under
// every threshold, the output is the input at exactly the reported latency, through one gain (with the
// limiter's LF split on, through the split's all-pass too); with the stages working, Delta Listen is the aligned
// dry input minus the processed output, sample for sample.
#include "DemoProgramme.h"
#include "support/DspTestSupport.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
const double kRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
constexpr int kBlock = 512;

std::string rateName (double fs)
{
    return std::to_string (fs / 1000.0).substr (0, 6) + " kHz";
}

// A reference signal in double: the input moved later by `latency` samples, zeros before it.
std::vector<double> delayed (const std::vector<double>& x, int latency)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t i = (size_t) latency; i < x.size(); ++i)
        y[i] = x[i - (size_t) latency];
    return y;
}

// The second-order all-pass at `hz` with Q = 1/sqrt(2) (bilinear transform, prewarped at `hz`), in double: the
// sum of the low and high bands of a fourth-order Linkwitz-Riley split at `hz`.
std::vector<double> linkwitzRileySum (const std::vector<float>& x, double hz, double fs)
{
    const double w0 = 2.0 * dsptest::kPi * hz / fs;
    const double alpha = std::sin (w0) / (2.0 * std::sqrt (0.5));
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 - alpha) / a0, b1 = -2.0 * std::cos (w0) / a0, b2 = 1.0;
    const double a1 = b1, a2 = b0;
    std::vector<double> y (x.size());
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double in = x[i];
        y[i] = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = y[i];
    }
    return y;
}

std::vector<double> toDouble (const std::vector<float>& x)
{
    return { x.begin(), x.end() };
}

// The one gain that maps `reference` best onto `output` (least squares), and what is left of the output after
// it, in dB under the output's power.
struct OneGain
{
    double gain = 0.0;
    double residualDb = 0.0;
};

OneGain fitOneGain (const std::vector<float>& output, const std::vector<double>& reference)
{
    double cross = 0.0, referencePower = 0.0, outputPower = 0.0;
    for (size_t i = 0; i < output.size(); ++i)
    {
        cross += output[i] * reference[i];
        referencePower += reference[i] * reference[i];
        outputPower += double (output[i]) * output[i];
    }
    OneGain fit;
    fit.gain = cross / referencePower;
    double residual = 0.0;
    for (size_t i = 0; i < output.size(); ++i)
    {
        const double e = output[i] - fit.gain * reference[i];
        residual += e * e;
    }
    fit.residualDb = 10.0 * std::log10 (std::max (residual, 1.0e-300) / outputPower);
    return fit;
}
} // namespace

// Quiet noise (-40 dBFS) under every threshold, with the de-clipper, dynamic EQ, compressor and limiter on at
// their defaults otherwise. The LF split's crossover moves with LF-Attack from 25 Hz at 0 % to 120 Hz at 100 %.
// Without the split, what is left after the one gain is the float chain's rounding (measured: -151 dB); with it,
// the split's sections have float coefficients, which move its sum off the exact all-pass by -70 to -113 dB
// (measured). A sample too early or too late leaves the whole noise (0 dB), the split missing -11 to -25 dB.
TEST (ProcessedPath, UnderEveryThresholdTheOutputIsTheInputAtTheReportedLatency)
{
    struct Case
    {
        float lfAttackPercent;
        double splitHz; // 0: no split
        double mostResidualDb;
    };
    const Case cases[] = { { 0.0f, 0.0, -130.0 }, { 20.0f, 44.0, -60.0 }, { 100.0f, 120.0, -60.0 } };
    constexpr double kLeastResidualWhenWrongDb = -40.0;

    for (double fs : kRates)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (rateName (fs) + ", LF-Attack " + std::to_string ((int) c.lfAttackPercent) + " %");
            VelmoraCorvaneProcessor p;
            driver::setParameter (p, "deClip", 1.0f);
            driver::setParameter (p, "limLfAttack", c.lfAttackPercent);
            p.prepareToPlay (fs, kBlock);
            const int latency = p.getLatencySamples();
            EXPECT_EQ (latency, juce::jmax (8, (int) std::lround (0.002 * fs)) + 128);

            const auto input = dsptest::stereoNoise ((int) (0.25 * fs), 21, 0.01f);
            auto out = input;
            driver::processInBlocks (p, out.left, out.right, kBlock, [] {});

            const std::vector<float>* in[] = { &input.left, &input.right };
            const std::vector<float>* processed[] = { &out.left, &out.right };
            for (int ch = 0; ch < 2; ++ch)
            {
                SCOPED_TRACE ("channel " + std::to_string (ch));
                const auto plain = toDouble (*in[ch]);
                const auto shaped = c.splitHz > 0.0 ? linkwitzRileySum (*in[ch], c.splitHz, fs) : plain;
                const auto fit = fitOneGain (*processed[ch], delayed (shaped, latency));
                EXPECT_LT (fit.residualDb, c.mostResidualDb) << "gain " << fit.gain;
                // The compressor's make-up and FILL at the defaults: about +6 dB.
                EXPECT_GT (fit.gain, 1.5);
                EXPECT_LT (fit.gain, 4.0);

                for (int offBy : { -1, 1 })
                    EXPECT_GT (fitOneGain (*processed[ch], delayed (shaped, latency + offBy)).residualDb,
                               kLeastResidualWhenWrongDb)
                        << "off by " << offBy;
                if (c.splitHz > 0.0)
                    EXPECT_GT (fitOneGain (*processed[ch], delayed (plain, latency)).residualDb,
                               kLeastResidualWhenWrongDb)
                        << "the split is not in the path";
            }
        }
}

// The demo programme 6 dB hot, so that the de-clipper, dynamic EQ, Auto Level, compressor and limiter all act:
// Delta Listen gives the input delayed by the latency minus what the same processor gives without it.
TEST (ProcessedPath, DeltaListenIsTheAlignedDryMinusTheProcessedOutput)
{
    for (double fs : kRates)
    {
        SCOPED_TRACE (rateName (fs));
        VelmoraCorvaneProcessor wet, delta;
        for (auto* p : { &wet, &delta })
        {
            driver::setParameter (*p, "deClip", 1.0f);
            driver::setParameter (*p, "alOn", 1.0f);
            p->prepareToPlay (fs, kBlock);
        }
        driver::setParameter (delta, "deltaListen", 1.0f);
        const int latency = delta.getLatencySamples();

        const auto programme = makeDemoProgramme (fs, 2.0);
        std::vector<float> input[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            input[ch].assign (programme.getReadPointer (ch), programme.getReadPointer (ch) + programme.getNumSamples());
            for (auto& x : input[ch])
                x *= 2.0f;
        }
        std::vector<float> wetOut[2] = { input[0], input[1] }, deltaOut[2] = { input[0], input[1] };
        float mostLimiting = 0.0f, mostCompression = 0.0f;
        driver::processInBlocks (wet, wetOut[0], wetOut[1], kBlock,
                                 [&]
                                 {
                                     const auto readings = wet.telemetry.load();
                                     mostLimiting = std::max (mostLimiting, readings.limGrDb);
                                     mostCompression = std::max (mostCompression, readings.compGrDb);
                                 });
        driver::processInBlocks (delta, deltaOut[0], deltaOut[1], kBlock, [] {});
        EXPECT_GT (mostLimiting, 3.0f) << "the limiter is not working";
        EXPECT_GT (mostCompression, 1.0f) << "the compressor is not working";

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto dry = delayed (toDouble (input[ch]), latency);
            double differencePower = 0.0, dryPower = 0.0;
            for (size_t i = 0; i < dry.size(); ++i)
            {
                const float expected = (float) dry[i] - wetOut[ch][i];
                ASSERT_EQ (deltaOut[ch][i], expected) << "channel " << ch << ", sample " << i;
                differencePower += double (expected) * expected;
                dryPower += dry[i] * dry[i];
            }
            // The stages change the programme by far more than rounding: the difference is there to hear.
            EXPECT_GT (10.0 * std::log10 (differencePower / dryPower), -30.0) << "channel " << ch;
        }
    }
}
