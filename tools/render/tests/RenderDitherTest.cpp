// Integer output through the real renderer: the word length, the dither's noise and its spectrum, the ceiling,
// and runs that repeat byte for byte.
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace rendertest;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kLength = 65536; // one FFT frame
// 1365 cycles in the frame: close to 1 kHz, and every harmonic on a bin of its own.
constexpr int kSineBin = 1365;
constexpr double kSineHz = kSineBin * kRate / kLength;
const juce::StringArray kEveryStageOff{ "--set",  "deClip=0", "--set",    "deqOn=0", "--set",
                                        "alOn=0", "--set",    "compOn=0", "--set",   "limOn=0" };

// The power of each bin of one channel, as a fraction of a full-scale sine's power (a full-scale sine on a bin
// reads 1.0, 0 dB).
std::vector<double> powerSpectrum (const juce::AudioBuffer<float>& audio, int channel)
{
    std::vector<std::complex<double>> x ((size_t) kLength);
    for (int i = 0; i < kLength; ++i)
        x[(size_t) i] = audio.getSample (channel, i);
    // Iterative radix-2 FFT.
    for (size_t i = 1, j = 0; i < x.size(); ++i)
    {
        size_t bit = x.size() >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t length = 2; length <= x.size(); length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / (double) length);
        for (size_t start = 0; start < x.size(); start += length)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto a = x[start + k], b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }
    std::vector<double> power ((size_t) kLength / 2);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = 4.0 * std::norm (x[k]) / ((double) kLength * (double) kLength);
    return power;
}

bool nearHarmonic (int bin)
{
    const int nearest = (bin + kSineBin / 2) / kSineBin * kSineBin;
    return nearest > 0 && std::abs (bin - nearest) <= 2;
}

double toDb (double power)
{
    return 10.0 * std::log10 (std::max (power, 1e-30));
}

// Noise power in a band, leaving out the sine and its harmonics, in dB against a full-scale sine.
double bandNoiseDb (const std::vector<double>& power, double lowHz, double highHz)
{
    double sum = 0.0;
    for (int k = (int) std::ceil (lowHz * kLength / kRate); k < (int) (highHz * kLength / kRate); ++k)
        sum += nearHarmonic (k) ? 0.0 : power[(size_t) k];
    return toDb (sum);
}

// The mean power of the bins between 200 Hz and 20 kHz away from the harmonics: the noise floor of one bin.
double binNoiseFloorDb (const std::vector<double>& power)
{
    double sum = 0.0;
    int count = 0;
    for (int k = (int) (200.0 * kLength / kRate); k < (int) (20000.0 * kLength / kRate); ++k)
        if (! nearHarmonic (k))
        {
            sum += power[(size_t) k];
            ++count;
        }
    return toDb (sum / count);
}

// The strongest of harmonics 2 to 10, in dB against a full-scale sine.
double strongestHarmonicDb (const std::vector<double>& power)
{
    double strongest = 0.0;
    for (int h = 2; h <= 10; ++h)
        strongest = std::max (strongest, power[(size_t) (h * kSineBin)]);
    return toDb (strongest);
}

struct DitherRender : RendererTest
{
    juce::File input;

    void SetUp() override
    {
        RendererTest::SetUp();
        // A sine at -90 dBFS, about one 16-bit step: rounding alone turns it into a string of harmonics.
        juce::AudioBuffer<float> sine (2, kLength);
        const double amplitude = std::pow (10.0, -90.0 / 20.0);
        for (int i = 0; i < kLength; ++i)
            for (int ch = 0; ch < 2; ++ch)
                sine.setSample (
                    ch, i,
                    (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * kSineBin * i / kLength)));
        input = folder.getChildFile ("sine.wav");
        writeAudio (input, sine, kRate);
    }

    // Renders the sine with every stage off at 16 bits and the dither given; the output as read back.
    juce::AudioBuffer<float> render (const juce::String& dither, const juce::String& name)
    {
        const auto out = folder.getChildFile (name);
        juce::StringArray args{ input.getFullPathName(), out.getFullPathName(), "--bits", "16", "--dither", dither };
        args.addArray (kEveryStageOff);
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        double rate = 0.0;
        return readAudio (out, rate);
    }
};
} // namespace

// TPDF leaves no harmonic above its noise floor where plain rounding shows a row of them; the shaped dither
// takes at least 10 dB of noise out of 1 to 4 kHz against TPDF; every sample is a whole 16-bit step; and the
// same render twice gives the same bytes.
TEST_F (DitherRender, SixteenBitDitherRemovesTheHarmonicsAndShapesTheNoise)
{
    const auto tpdf = render ("tpdf", "tpdf.wav"), off = render ("off", "off.wav"),
               shaped = render ("shaped", "shaped.wav");
    for (const auto* audio : { &tpdf, &off, &shaped })
    {
        ASSERT_EQ (audio->getNumSamples(), kLength);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kLength; ++i)
            {
                const double steps = audio->getSample (ch, i) * 32768.0;
                ASSERT_EQ (steps, std::round (steps)) << "channel " << ch << ", sample " << i;
            }
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto t = powerSpectrum (tpdf, ch), o = powerSpectrum (off, ch), s = powerSpectrum (shaped, ch);
        const double floorDb = binNoiseFloorDb (t);
        std::cout << "[ dither  ] channel " << ch << ": sine " << juce::String (toDb (t[kSineBin]), 1)
                  << " dBFS; strongest harmonic with TPDF " << juce::String (strongestHarmonicDb (t), 1)
                  << ", without dither " << juce::String (strongestHarmonicDb (o), 1) << "; TPDF floor per bin "
                  << juce::String (floorDb, 1) << std::endl;
        EXPECT_NEAR (toDb (t[kSineBin]), -90.0, 0.5) << "the sine passes at its level";
        // One bin of noise passes its mean by 10 dB once in 22,000 bins.
        EXPECT_LT (strongestHarmonicDb (t), floorDb + 10.0) << "channel " << ch;
        EXPECT_GT (strongestHarmonicDb (o), floorDb + 20.0) << "rounding without dither makes harmonics";

        struct Band
        {
            double low, high;
        };
        juce::String table;
        for (const auto& band : { Band{ 20, 1000 }, Band{ 1000, 4000 }, Band{ 4000, 10000 }, Band{ 10000, 16000 },
                                  Band{ 16000, 20000 }, Band{ 20000, 24000 } })
            table << "  " << juce::String (band.low / 1000.0, 2) << "-" << juce::String (band.high / 1000.0, 0)
                  << " kHz: " << juce::String (bandNoiseDb (t, band.low, band.high), 1) << " / "
                  << juce::String (bandNoiseDb (s, band.low, band.high), 1);
        std::cout << "[ dither  ] channel " << ch << " noise in dBFS, TPDF / shaped:" << table << std::endl;
        EXPECT_LT (bandNoiseDb (s, 1000, 4000), bandNoiseDb (t, 1000, 4000) - 10.0) << "channel " << ch;
    }

    render ("tpdf", "again.wav");
    juce::MemoryBlock first, second;
    ASSERT_TRUE (folder.getChildFile ("tpdf.wav").loadFileAsData (first));
    ASSERT_TRUE (folder.getChildFile ("again.wav").loadFileAsData (second));
    EXPECT_TRUE (first == second) << "the dither's noise is the same on every run";
}

// Loud programme through the limiter at 16 and 24 bits, each dither: no written sample passes the ceiling by
// more than one step. Bypassed, the programme passes full scale, and the written samples stop at the word's
// ends without wrapping round.
TEST_F (RendererTest, DitheredOutputStaysWithinOneStepOfTheCeiling)
{
    auto loud = noise (2, 48000, 41);
    loud.applyGain (2.0f); // +6 dBFS peaks
    const auto in = folder.getChildFile ("loud.wav"), out = folder.getChildFile ("out.wav");
    writeAudio (in, loud, kRate);

    struct Case
    {
        const char* bits;
        const char* dither;
        const char* setting;
        double ceilingDb; // 0: bypassed, the word's own range
    };
    for (const auto& c : { Case{ "16", "tpdf", "limCeiling=-1", -1.0 }, Case{ "16", "shaped", "limCeiling=-0.1", -0.1 },
                           Case{ "16", "shaped", "limCeiling=-3", -3.0 }, Case{ "24", "tpdf", "limCeiling=-0.1", -0.1 },
                           Case{ "16", "shaped", "bypass=1", 0.0 }, Case{ "24", "tpdf", "bypass=1", 0.0 } })
    {
        const auto what = juce::String (c.bits) + "-bit " + c.dither + ", " + c.setting;
        const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--bits", c.bits, "--dither",
                                        c.dither, "--set", c.setting });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        double rate = 0.0;
        const auto output = readAudio (out, rate);
        const double step = std::ldexp (1.0, 1 - juce::String (c.bits).getIntValue());
        const double allowed = c.ceilingDb < 0.0 ? std::pow (10.0, c.ceilingDb / 20.0) + step : 1.0;
        double peak = 0.0;
        int wrapped = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const float x = output.getSample (ch, i);
                peak = std::max (peak, (double) std::abs (x));
                // Near full scale a sample keeps the sign of the programme.
                wrapped += std::abs (loud.getSample (ch, i)) > 0.9f && x * loud.getSample (ch, i) < 0.0f ? 1 : 0;
            }
        EXPECT_LE (peak, allowed) << what;
        EXPECT_GT (peak, 0.8 * allowed) << "the programme reaches the ceiling: " << what;
        EXPECT_EQ (wrapped, 0) << what;
    }
}

// The report and the JSON name the type, the word length and the dither of what was written.
TEST_F (RendererTest, ReportNamesTheOutputFormatAndDither)
{
    const auto in = folder.getChildFile ("in.wav");
    writeAudio (in, noise (2, 24000, 42), kRate);
    struct Case
    {
        juce::StringArray options;
        const char* outName;
        const char* text;
        const char* type;
        int bits;
        const char* dither;
    };
    for (const auto& c :
         { Case{ {}, "a.wav", "(WAV, 32-bit float)", "WAV", 32, "off" },
           Case{ { "--bits", "24" }, "b.wav", "(WAV, 24-bit, TPDF dither)", "WAV", 24, "tpdf" },
           Case{ { "--bits", "16", "--dither", "shaped" },
                 "c.flac",
                 "(FLAC, 16-bit, noise-shaped dither)",
                 "FLAC",
                 16,
                 "shaped" },
           Case{ {}, "d.aiff", "(AIFF, 24-bit, TPDF dither)", "AIFF", 24, "tpdf" },
           Case{ { "--bits", "16", "--dither", "off" }, "e.aif", "(AIFF, 16-bit, no dither)", "AIFF", 16, "off" } })
    {
        juce::StringArray args{ in.getFullPathName(), folder.getChildFile (c.outName).getFullPathName() };
        args.addArray (c.options);
        const auto text = runRenderer (args);
        ASSERT_EQ (text.exitCode, 0) << text.output;
        EXPECT_TRUE (text.output.contains (c.outName + juce::String ("  ") + c.text)) << text.output;

        args.add ("--json");
        const auto json = juce::JSON::parse (runRenderer (args).output);
        ASSERT_TRUE (json.isObject()) << c.outName;
        EXPECT_EQ (json["outputFormat"]["type"].toString(), c.type);
        EXPECT_EQ ((int) json["outputFormat"]["bits"], c.bits);
        EXPECT_EQ ((bool) json["outputFormat"]["float"], c.bits == 32);
        EXPECT_EQ (json["outputFormat"]["dither"].toString(), c.dither);
    }
    const auto demo = juce::JSON::parse (runRenderer ({ "--demo", "--json" }).output);
    EXPECT_TRUE (demo["outputFormat"].isVoid()) << "no output, no format";
}
