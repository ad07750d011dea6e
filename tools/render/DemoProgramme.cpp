#include "DemoProgramme.h"

#include <cmath>
#include <random>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

double midiToHz (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

struct Voice
{
    double time = 0.0; // seconds since the start of the note
};
} // namespace

juce::AudioBuffer<float> makeDemoProgramme (double fs, double seconds)
{
    const int length = (int) std::lround (seconds * fs);
    juce::AudioBuffer<float> out (2, length);
    out.clear();
    auto* left = out.getWritePointer (0);
    auto* right = out.getWritePointer (1);

    std::mt19937 rng (2024);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    const double beat = 0.5; // 120 bpm
    // A minor, F major, C major, G major: one bar (four beats) each.
    const int roots[4] = { 45, 41, 48, 43 };
    const int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 55, 60, 64 }, { 55, 59, 62 } };

    double kickPhase = 0.0, bassPhase = 0.0;
    double chordPhase[3] = { 0.0, 0.0, 0.0 };
    float hatPrevious = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / fs;
        const int beatIndex = (int) (t / beat);
        const double inBeat = t - beatIndex * beat;
        const int bar = (beatIndex / 4) % 4;
        const double inEighth = std::fmod (t, beat * 0.5);

        // Kick on every beat: a falling sine with a fast decay; every fourth bar it is accented.
        const double kickHz = 45.0 + 90.0 * std::exp (-inBeat / 0.03);
        kickPhase += kTwoPi * kickHz / fs;
        const double accent = (beatIndex / 4) % 4 == 3 ? 1.5 : 1.0;
        const double kick = accent * 0.9 * std::sin (kickPhase) * std::exp (-inBeat / 0.12);

        // Snare on beats two and four: noise and a 190 Hz body.
        double snare = 0.0;
        if (beatIndex % 2 == 1)
            snare = (0.45 * noise (rng) + 0.3 * std::sin (kTwoPi * 190.0 * inBeat)) * std::exp (-inBeat / 0.07);

        // Hi-hat on every eighth: differentiated noise, very short.
        const float white = noise (rng);
        const double hat = 0.12 * (white - hatPrevious) * std::exp (-inEighth / 0.02);
        hatPrevious = white;

        // Bass: the bar's root with a few harmonics, re-struck every beat.
        bassPhase += kTwoPi * midiToHz (roots[bar]) / fs;
        const double bassEnvelope = 0.4 + 0.6 * std::exp (-inBeat / 0.25);
        const double bass =
            0.32 * bassEnvelope
            * (std::sin (bassPhase) + 0.5 * std::sin (2.0 * bassPhase) + 0.25 * std::sin (3.0 * bassPhase));

        // Chords: three soft tones per bar, left and right slightly apart.
        double chordL = 0.0, chordR = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            chordPhase[k] += kTwoPi * midiToHz (chords[bar][k]) / fs;
            const double tone = 0.07 * (std::sin (chordPhase[k]) + 0.3 * std::sin (2.0 * chordPhase[k] + 0.5));
            chordL += tone * (k == 0 ? 1.2 : 0.8);
            chordR += tone * (k == 2 ? 1.2 : 0.8);
        }

        left[i] = (float) (kick + snare + 0.8 * hat + bass + chordL);
        right[i] = (float) (kick + 0.9 * snare + 1.2 * hat + bass + chordR);
    }

    // Mixed hot: the accented kicks reach past full scale and are hard-clipped there.
    const float gain = 1.25f / std::max (1.0e-6f, out.getMagnitude (0, length));
    out.applyGain (gain);
    for (int c = 0; c < 2; ++c)
    {
        auto* x = out.getWritePointer (c);
        for (int i = 0; i < length; ++i)
            x[i] = juce::jlimit (-1.0f, 1.0f, x[i]);
    }
    return out;
}
