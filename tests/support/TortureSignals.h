#pragma once

// Signals that try to push a limiter past its ceiling: loud noise, full-scale sines near fs/4 and near
// Nyquist at phases that hide their peaks between samples, a loud sweep and bass bursts far over full scale.
// Deterministic, no framework; used by the engine tests and by the benchmarks. Also the limiter alone over
// them, as the engine runs it.

#include "dsp/StageSettings.h"
#include "support/DspTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace torture
{
struct Signal
{
    std::string name;
    std::vector<float> left, right;
    double frequency = 0.0; // a sine's, in Hz; 0 for anything else
};

inline std::vector<Signal> makeSet (double fs, double seconds = 0.5)
{
    constexpr double pi = 3.14159265358979323846;
    const auto n = (size_t) std::lround (seconds * fs);
    std::vector<Signal> set;

    const auto sine = [&] (std::string name, double frequency, double amplitude, double phaseDeg, double rightPhaseDeg)
    {
        set.push_back ({ std::move (name), dsptest::sine ((int) n, frequency, fs, amplitude, phaseDeg * pi / 180.0),
                         dsptest::sine ((int) n, frequency, fs, amplitude, rightPhaseDeg * pi / 180.0), frequency });
    };

    {
        // +6 dBFS peak white noise, independent channels.
        Signal s{ "noise +6 dBFS", std::vector<float> (n), std::vector<float> (n) };
        dsptest::Xorshift32 noise{ 0x9e3779b9u };
        for (size_t i = 0; i < n; ++i)
        {
            s.left[i] = float (2.0 * noise());
            s.right[i] = float (2.0 * noise());
        }
        set.push_back (std::move (s));
    }

    sine ("sine fs/4 0 deg", 0.25 * fs, 1.0, 0.0, 90.0);
    sine ("sine fs/4 45 deg", 0.25 * fs, 1.0, 45.0, 45.0);
    sine ("sine fs/4 22.5 deg", 0.25 * fs, 1.0, 22.5, 67.5);
    sine ("sine 0.249 fs", 0.249 * fs, 1.0, 0.0, 45.0);
    sine ("sine 0.45 fs 45 deg", 0.45 * fs, 1.0, 45.0, 45.0);
    sine ("sine 0.49 fs", 0.49 * fs, 1.0, 30.0, 60.0);
    sine ("sine 0.4995 fs 90 deg", 0.4995 * fs, 1.0, 90.0, 0.0);

    {
        // Exponential sweep 20 Hz to 20 kHz (or just below Nyquist) at +6 dBFS.
        Signal s{ "sweep +6 dBFS", std::vector<float> (n), std::vector<float> (n) };
        const double f0 = 20.0, f1 = std::min (20000.0, 0.49 * fs);
        const double k = std::log (f1 / f0);
        double phase = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double f = f0 * std::exp (k * double (i) / double (n));
            s.left[i] = s.right[i] = float (2.0 * std::sin (phase));
            phase += 2.0 * pi * f / fs;
        }
        set.push_back (std::move (s));
    }

    {
        // +12 dBFS bass bursts: 40 Hz and 70 Hz, 60 ms on, 40 ms off, hard onsets.
        Signal s{ "bass bursts +12 dBFS", std::vector<float> (n), std::vector<float> (n) };
        const auto period = (size_t) std::lround (0.1 * fs), onLength = (size_t) std::lround (0.06 * fs);
        for (size_t i = 0; i < n; ++i)
        {
            if (i % period >= onLength)
                continue;
            const double t = double (i) / fs;
            s.left[i] = float (4.0 * std::sin (2.0 * pi * 40.0 * t + 1.0));
            s.right[i] = float (4.0 * (0.6 * std::sin (2.0 * pi * 70.0 * t) + 0.4 * std::sin (2.0 * pi * 40.0 * t)));
        }
        set.push_back (std::move (s));
    }
    return set;
}

// Loud programme: noise, a 55 Hz tone and a kick-like drum hit at a steady rate. The default shape peaks near
// +6 dBFS; a shape with `peakDb` set is scaled to that sample peak.
struct ProgrammeShape
{
    double seconds = 1.0;
    double hitPeriod = 0.25; // seconds between hits
    double noiseLevel = 0.5;
    double toneLevel = 0.45; // the 55 Hz bass
    double hitLevel = 1.0;
    double clickLevel = 0.5; // the noise click at the start of each hit, relative to the hit's body
    double peakDb = 0.0;
    bool normalise = false;
    const char* name = "programme +6 dBFS";
};

inline Signal loudProgramme (double fs, const ProgrammeShape& shape)
{
    constexpr double pi = 3.14159265358979323846;
    const auto n = (size_t) std::lround (shape.seconds * fs);
    Signal s{ shape.name, std::vector<float> (n), std::vector<float> (n) };
    dsptest::Xorshift32 noise{ 0x2545f491u };
    const auto hitPeriod = (size_t) std::lround (shape.hitPeriod * fs);
    const double hitLeft = 1.1 * shape.hitLevel, hitRight = 1.0 * shape.hitLevel;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double (i) / fs;
        const double sinceHit = double (i % hitPeriod) / fs;
        // The hit: a 2 ms click of noise, then a body falling in pitch from 120 Hz to 50 Hz that swells in over
        // 4 ms and decays over 60 ms, as a kick drum's does.
        const double hitPhase = 2.0 * pi * (50.0 * sinceHit + 70.0 * 0.03 * (1.0 - std::exp (-sinceHit / 0.03)));
        const double swell = sinceHit < 0.004 ? 0.5 - 0.5 * std::cos (pi * sinceHit / 0.004) : 1.0;
        const double hit = swell * std::exp (-sinceHit / 0.06) * std::sin (hitPhase)
                           + (sinceHit < 0.002 ? shape.clickLevel * noise() : 0.0);
        const double tone = shape.toneLevel * std::sin (2.0 * pi * 55.0 * t);
        s.left[i] = float (shape.noiseLevel * noise() + tone + hitLeft * hit);
        s.right[i] = float (shape.noiseLevel * noise() + 0.9 * tone + hitRight * hit);
    }
    if (shape.normalise)
    {
        const float gain = dsptest::dbToGain (shape.peakDb) / dsptest::peakOf (s.left, s.right);
        for (size_t i = 0; i < n; ++i)
        {
            s.left[i] *= gain;
            s.right[i] *= gain;
        }
    }
    return s;
}

inline Signal loudProgramme (double fs, double seconds = 1.0)
{
    ProgrammeShape shape;
    shape.seconds = seconds;
    return loudProgramme (fs, shape);
}

// A dance mix mastered by clipping: dense kicks, bass and noise 9 dB over +3 dBFS, flattened there. Its edges put
// energy up to Nyquist.
inline Signal hardClippedMix (double fs, double seconds = 6.0)
{
    ProgrammeShape shape;
    shape.name = "hard-clipped mix";
    shape.seconds = seconds;
    shape.hitPeriod = 0.125;
    shape.noiseLevel = 0.4;
    shape.toneLevel = 0.7;
    shape.peakDb = 12.0;
    shape.normalise = true;
    auto s = loudProgramme (fs, shape);
    const float clip = dsptest::dbToGain (3.0);
    for (auto* channel : { &s.left, &s.right })
        for (auto& x : *channel)
            x = std::clamp (x, -clip, clip);
    return s;
}

// Noise tilted toward the treble (rising 6 dB an octave, no bass) with a loud sine sweeping slowly across fs/4,
// where inter-sample peaks are largest for the detector's points, at +6 dBFS sample peak.
inline Signal trebleNoiseWithSweep (double fs, double seconds = 6.0)
{
    constexpr double pi = 3.14159265358979323846;
    const auto n = (size_t) std::lround (seconds * fs);
    Signal s{ "treble noise, sweep near fs/4", std::vector<float> (n), std::vector<float> (n) };
    dsptest::Xorshift32 noise{ 0x68e31da4u };
    float lastL = 0.0f, lastR = 0.0f;
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const float whiteL = float (noise()), whiteR = float (noise());
        const double f = fs * (0.23 + 0.04 * double (i) / double (n));
        const float sweep = float (0.6 * std::sin (phase));
        phase += 2.0 * pi * f / fs;
        s.left[i] = 0.5f * (whiteL - lastL) + sweep;
        s.right[i] = 0.5f * (whiteR - lastR) + sweep;
        lastL = whiteL;
        lastR = whiteR;
    }
    const float gain = dsptest::dbToGain (6.0) / dsptest::peakOf (s.left, s.right);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] *= gain;
        s.right[i] *= gain;
    }
    return s;
}

// A bass line the LF split gives its own, slower reduction: plucked notes from 41 to 82 Hz with a kick on every
// beat, at +6 dBFS sample peak.
inline Signal bassLine (double fs, double seconds = 6.0)
{
    constexpr double pi = 3.14159265358979323846;
    const auto n = (size_t) std::lround (seconds * fs);
    Signal s{ "bass line", std::vector<float> (n), std::vector<float> (n) };
    const double notes[] = { 41.2, 55.0, 61.7, 82.4, 73.4, 55.0, 49.0, 41.2 };
    const auto noteLength = (size_t) std::lround (0.25 * fs);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double sinceNote = double (i % noteLength) / fs;
        const double f = notes[(i / noteLength) % std::size (notes)];
        phase += 2.0 * pi * f / fs;
        const double pluck = (1.0 - std::exp (-sinceNote / 0.003)) * std::exp (-sinceNote / 0.4);
        const double bass = pluck * (std::sin (phase) + 0.3 * std::sin (2.0 * phase));
        const double kickPhase = 2.0 * pi * (50.0 * sinceNote + 60.0 * 0.02 * (1.0 - std::exp (-sinceNote / 0.02)));
        const double kick = std::exp (-sinceNote / 0.05) * std::sin (kickPhase);
        s.left[i] = float (bass + 0.8 * kick);
        s.right[i] = float (0.9 * bass + 0.8 * kick);
    }
    const float gain = dsptest::dbToGain (6.0) / dsptest::peakOf (s.left, s.right);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] *= gain;
        s.right[i] *= gain;
    }
    return s;
}

// The set above with the loud programme: what the limiter's ceiling tests and figures run over.
inline std::vector<Signal> ceilingSet (double fs)
{
    auto set = makeSet (fs);
    set.push_back (loudProgramme (fs));
    return set;
}

// The limiter alone over a signal, configured once per 512-sample block as in the engine.
inline Signal throughLimiter (const Signal& in, const EngineSettings& settings, double fs)
{
    Limiter limiter;
    limiter.prepare (fs);
    auto out = in;
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        if (i % 512 == 0)
            limiter.configure (limiterSettings (settings, 0.0f));
        dsptest::processOneSample (limiter, out.left[i], out.right[i]);
    }
    return out;
}
} // namespace torture
