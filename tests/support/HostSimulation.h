#pragma once

// What a host does to a plug-in in a long session, for the real-time, fuzz, thread-stress and editor tests: its
// editor window, random automation of the parameters through the normal host path, random block sizes, and a programme
// made of segments of silence, DC, full-scale noise, +24 dBFS bursts, denormal-range values and noise sprinkled with
// NaN and infinity. Deterministic for a given seed.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace hostsim
{
// The sample rates a session may run at.
inline const std::vector<double>& sampleRates()
{
    static const std::vector<double> rates{ 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    return rates;
}

// Half of the blocks are short (1..64 samples), the rest anywhere up to maxBlock.
inline int randomBlockSize (juce::Random& random, int maxBlock = 4096)
{
    return random.nextBool() ? 1 + random.nextInt (juce::jmin (64, maxBlock)) : 1 + random.nextInt (maxBlock);
}

// The processor's editor as a host's plug-in window holds it: made by createEditorIfNeeded and, before it is
// deleted, handed back with editorBeingDeleted, as the framework's plug-in wrappers do (the editor's destructor
// asserts that they did).
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioProcessor& processorToUse)
        : processor (processorToUse), editor (processor.createEditorIfNeeded())
    {
    }
    ~EditorWindow() { close(); }

    void close()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::AudioProcessorEditor* get() const { return editor.get(); }
    juce::AudioProcessorEditor* operator->() const { return editor.get(); }

private:
    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};

// Moves parameters to random legal values as host automation does (setValueNotifyingHost).
class RandomAutomation
{
public:
    RandomAutomation (juce::AudioProcessor& processor, juce::Random& randomToUse) : random (randomToUse)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                parameters.push_back (ranged);
    }

    int size() const { return (int) parameters.size(); }

    // Every parameter gets a new value; "preset" only with the given chance, so that the preset watcher's
    // rewrites do not hide the random settings.
    void moveAll (float presetChance = 0.05f)
    {
        for (auto* p : parameters)
            if (p->paramID != "preset" || random.nextFloat() < presetChance)
                p->setValueNotifyingHost (randomValueFor (*p));
    }

    // One parameter in its own units.
    void set (const juce::String& id, float plainValue)
    {
        for (auto* p : parameters)
            if (p->paramID == id)
                p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    float plain (const juce::String& id) const
    {
        for (auto* p : parameters)
            if (p->paramID == id)
                return p->convertFrom0to1 (p->getValue());
        return 0.0f;
    }

    bool on (const juce::String& id) const { return plain (id) > 0.5f; }

    // The limiter and its safety clip hold the output under the ceiling when both are on and neither bypass nor
    // Delta Listen passes the dry signal: that ceiling as an amplitude, or infinity when nothing holds it.
    float ceilingInForce() const
    {
        const bool held = on ("limOn") && on ("limSafeClip") && ! on ("bypass") && ! on ("deltaListen");
        return held ? float (std::pow (10.0, plain ("limCeiling") / 20.0)) : std::numeric_limits<float>::infinity();
    }

    // Half the time the settings that hold the ceiling, so that checks of it are exercised; returns whether.
    bool biasTowardsTheCeiling()
    {
        if (! random.nextBool())
            return false;
        for (const auto& [id, value] :
             { std::pair{ "limOn", 1.0f }, { "limSafeClip", 1.0f }, { "bypass", 0.0f }, { "deltaListen", 0.0f } })
            set (id, value);
        return true;
    }

private:
    // Switches and choices land on a step; continuous values are anywhere, with the range ends now and then.
    float randomValueFor (const juce::RangedAudioParameter& p)
    {
        const int steps = p.getNumSteps();
        if (steps >= 2 && steps <= 16)
            return float (random.nextInt (steps)) / float (steps - 1);
        const int pick = random.nextInt (10);
        return pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat();
    }

    juce::Random& random;
    std::vector<juce::RangedAudioParameter*> parameters;
};

// An endless programme of random segments, pulled in blocks of any size.
class TortureProgramme
{
public:
    enum Kind
    {
        silence,
        dc,
        noise,
        burst24,
        denormals,
        nonFinite,
        numKinds
    };

    explicit TortureProgramme (juce::Random& randomToUse, double sampleRateToUse = 48000.0)
        : random (randomToUse), sampleRate (sampleRateToUse)
    {
        startSegment();
    }

    void setSampleRate (double fs) { sampleRate = fs; }

    // Fills n samples of both channels; returns whether any sample written is NaN or infinite.
    bool fill (float* left, float* right, int n)
    {
        bool anyNonFinite = false;
        for (int i = 0; i < n; ++i)
        {
            if (remaining-- <= 0)
                startSegment();
            left[i] = next (0);
            right[i] = next (1);
            anyNonFinite = anyNonFinite || ! std::isfinite (left[i]) || ! std::isfinite (right[i]);
        }
        return anyNonFinite;
    }

private:
    void startSegment()
    {
        kind = (Kind) random.nextInt (numKinds);
        remaining = 16 + random.nextInt (20000);
        level[0] = (random.nextFloat() * 4.0f - 2.0f);
        level[1] = random.nextBool() ? level[0] : (random.nextFloat() * 4.0f - 2.0f);
        phase = 0.0;
        frequency = 20.0 + random.nextDouble() * 2000.0;
    }

    float next (int channel)
    {
        switch (kind)
        {
        case silence: return 0.0f;
        case dc: return level[channel];
        case noise: return random.nextFloat() * 2.0f - 1.0f;
        case burst24:
        {
            // +24 dBFS tone bursts, 30 ms on and 20 ms off, with hard edges.
            constexpr float kPlus24dB = 15.848932f;
            if (channel == 0)
                phase += frequency / sampleRate;
            const double t = std::fmod (phase / frequency, 0.05);
            const float tone = (float) std::sin (2.0 * juce::MathConstants<double>::pi * phase + channel);
            return t < 0.03 ? kPlus24dB * tone : 0.0f;
        }
        case denormals:
        {
            const float tiny = std::numeric_limits<float>::denorm_min() * float (1 + random.nextInt (1 << 20));
            return random.nextBool() ? tiny : -tiny;
        }
        case nonFinite:
        default:
        {
            const int pick = random.nextInt (64);
            if (pick == 0)
                return std::numeric_limits<float>::quiet_NaN();
            if (pick == 1)
                return std::numeric_limits<float>::infinity();
            if (pick == 2)
                return -std::numeric_limits<float>::infinity();
            return random.nextFloat() * 2.0f - 1.0f;
        }
        }
    }

    juce::Random& random;
    double sampleRate;
    Kind kind = silence;
    int remaining = 0;
    float level[2]{};
    double phase = 0.0, frequency = 100.0;
};
} // namespace hostsim
