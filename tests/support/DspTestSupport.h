#pragma once

// Helpers the engine tests share: levels in dB, test signals, peaks, and running a stage or the whole engine
// over a signal. Plain C++ and the engine only.

#include "dsp/DynamicsEngine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace dsptest
{
constexpr double kPi = 3.14159265358979323846;

// 10^(dB / 20), worked in double as the engine's settings are.
inline float dbToGain (double db)
{
    return float (std::pow (10.0, db / 20.0));
}

// 20 log10 of a gain or amplitude; tests pass positive values only.
inline float gainToDb (float gain)
{
    return 20.0f * std::log10 (gain);
}

// White noise, uniform in [-amplitude, amplitude), the same for the same seed.
inline std::vector<float> noise (int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> v ((std::size_t) length);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Stereo white noise as above, the two channels drawn in turn from one generator.
inline Stereo stereoNoise (int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    Stereo s{ std::vector<float> ((std::size_t) length), std::vector<float> ((std::size_t) length) };
    for (std::size_t i = 0; i < s.left.size(); ++i)
    {
        s.left[i] = dist (rng);
        s.right[i] = dist (rng);
    }
    return s;
}

// Uniform noise in [-1, 1] from a 32-bit xorshift: the same numbers on every platform and standard library,
// for signals whose output a test pins bit for bit.
struct Xorshift32
{
    std::uint32_t state;

    double operator()()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double (state) / 4294967295.0 * 2.0 - 1.0;
    }
};

// A sine of `frequency` cycles per `sampleRate` samples, starting at `phase` radians.
inline std::vector<float> sine (int length, double frequency, double sampleRate, double amplitude, double phase = 0.0)
{
    const double w = 2.0 * kPi * frequency / sampleRate;
    std::vector<float> v ((std::size_t) length);
    for (int i = 0; i < length; ++i)
        v[(std::size_t) i] = float (amplitude * std::sin (w * double (i) + phase));
    return v;
}

// The largest magnitude of one channel from sample `from` on, or of two channels.
inline float peakOf (const std::vector<float>& x, std::size_t from = 0)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < x.size(); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

inline float peakOf (const std::vector<float>& left, const std::vector<float>& right)
{
    return std::max (peakOf (left), peakOf (right));
}

// One stereo sample through a stage, as a block of one: the chain runs blocks, and a stage's block of one is
// its step for a single sample.
template <typename Stage>
void processOneSample (Stage& stage, float& left, float& right)
{
    stage.processBlock (&left, &right, 1);
}

// Feeds a stage the same stereo sample `samples` times and returns its last output.
template <typename Stage>
std::pair<float, float> feedConstant (Stage& stage, float left, float right, int samples)
{
    float l = left, r = right;
    for (int i = 0; i < samples; ++i)
    {
        l = left;
        r = right;
        processOneSample (stage, l, r);
    }
    return { l, r };
}

// The engine's settings with every stage switched off: the chain is then its latency alone.
inline EngineSettings allStagesOff()
{
    EngineSettings s;
    s.deClip = false;
    s.deqOn = false;
    s.alOn = false;
    s.compOn = false;
    s.limOn = false;
    return s;
}

// Runs the engine in place over a stereo signal in blocks of `blockSize` (the last one shorter), calling
// `afterBlock()` after each block.
template <typename AfterBlock>
void processInBlocks (DynamicsEngine& engine, const EngineSettings& settings, std::vector<float>& left,
                      std::vector<float>& right, int blockSize, AfterBlock afterBlock)
{
    const int length = (int) left.size();
    for (int start = 0; start < length; start += blockSize)
    {
        engine.processBlock (settings, left.data() + start, right.data() + start, std::min (blockSize, length - start));
        afterBlock();
    }
}

inline void processInBlocks (DynamicsEngine& engine, const EngineSettings& settings, std::vector<float>& left,
                             std::vector<float>& right, int blockSize)
{
    processInBlocks (engine, settings, left, right, blockSize, [] {});
}
} // namespace dsptest
