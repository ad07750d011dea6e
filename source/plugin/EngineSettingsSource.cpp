#include "plugin/EngineSettingsSource.h"

#include <algorithm>

namespace
{
// Indices into the cached pointer table; the order matches parameterIds().
enum Source
{
    deClip,
    deqOn, deqFreq, deqRange, deqQ, deqGain, deqMode, deqTune, deqPost, deqCrest, deqThreshold, deqKnee,
    deqAttack, deqRelease, deqAutoRelease, deqDbMax,
    alOn, alTarget, alRange,
    compOn, compThreshold, compRatio, compKnee, compCrest, compAttack, compRelease, compLtInt, compEnv,
    compScHpf, compFill, compAutogain, compGain, compStereoLink,
    limOn, limThreshold, limVernier, limCeiling, limAttack, limLfAttack, limRelease, limDynRelease,
    limOutput, limTruePeak, limSafeClip,
    bypass, deltaListen, autoHandoff, levelMatch,
    numSources
};

static_assert (numSources == EngineSettingsSource::kNumSources, "every source needs an id");
} // namespace

const std::array<const char*, EngineSettingsSource::kNumSources>& EngineSettingsSource::parameterIds()
{
    static const std::array<const char*, kNumSources> ids {
        "deClip",
        "deqOn", "deqFreq", "deqRange", "deqQ", "deqGain", "deqMode", "deqTune", "deqPost", "deqCrest",
        "deqThreshold", "deqKnee", "deqAttack", "deqRelease", "deqAutoRelease", "deqDbMax",
        "alOn", "alTarget", "alRange",
        "compOn", "compThreshold", "compRatio", "compKnee", "compCrest", "compAttack", "compRelease",
        "compLtInt", "compEnv", "compScHpf", "compFill", "compAutogain", "compGain", "compStereoLink",
        "limOn", "limThreshold", "limVernier", "limCeiling", "limAttack", "limLfAttack", "limRelease",
        "limDynRelease", "limOutput", "limTruePeak", "limSafeClip",
        "bypass", "deltaListen", "autoHandoff", "levelMatch"
    };
    return ids;
}

EngineSettingsSource::EngineSettingsSource (juce::AudioProcessorValueTreeState& parameters)
{
    const auto& ids = parameterIds();
    for (int i = 0; i < kNumSources; ++i)
        raw[(size_t) i] = parameters.getRawParameterValue (ids[(size_t) i]);
}

float EngineSettingsSource::read (int index) const noexcept
{
    const auto* value = raw[(size_t) index];
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

int sidechainHpfHzFromChoice (float rawValue) noexcept
{
    static constexpr int kHz[] = { 0, 60, 90, 120 };
    return kHz[std::clamp ((int) rawValue, 0, 3)];
}

EngineSettings EngineSettingsSource::makeEngineSettings() const noexcept
{
    const auto on = [this] (int i) { return read (i) > 0.5f; };
    const auto choice = [this] (int i) { return (int) read (i); }; // truncation toward zero
    const auto percent = [this] (int i) { return read (i) * 0.01f; };

    EngineSettings s; // the de-clipper and Auto Level constants keep the record's own values

    s.deClip = on (deClip);

    s.deqOn = on (deqOn);
    s.deqFreq = read (deqFreq);
    s.deqRange = choice (deqRange);
    s.deqQ = read (deqQ);
    s.deqGain = read (deqGain);
    s.deqMode = choice (deqMode);
    s.deqTune = on (deqTune);
    s.deqPost = on (deqPost);
    s.deqCrest = choice (deqCrest) + 1;
    s.deqThreshold = read (deqThreshold);
    s.deqKnee = read (deqKnee);
    s.deqAttack = read (deqAttack);
    s.deqRelease = read (deqRelease);
    s.deqAutoRelease = read (deqAutoRelease);
    s.deqDbMax = read (deqDbMax);

    s.alOn = on (alOn);
    s.alTarget = read (alTarget);
    s.alRange = read (alRange);

    s.compOn = on (compOn);
    s.compThreshold = read (compThreshold);
    s.compRatio = read (compRatio);
    s.compKnee = read (compKnee);
    s.compCrest = choice (compCrest) + 1;
    s.compAttack = read (compAttack);
    s.compRelease = read (compRelease);
    s.compLtInt = percent (compLtInt);
    s.compEnv = percent (compEnv);
    s.compScHpfHz = sidechainHpfHzFromChoice (read (compScHpf));
    s.compFill = read (compFill);
    s.compAutogain = on (compAutogain);
    s.compGain = read (compGain);
    s.compStereoLink = percent (compStereoLink);

    s.limOn = on (limOn);
    s.limThreshold = read (limThreshold);
    s.limVernier = read (limVernier);
    s.limCeiling = read (limCeiling);
    s.limAttack = read (limAttack);
    s.limLfAttack = percent (limLfAttack);
    s.limRelease = read (limRelease);
    s.limDynRelease = percent (limDynRelease);
    s.limOutput = read (limOutput);
    s.limTruePeak = choice (limTruePeak);
    s.limSafeClip = on (limSafeClip);

    s.bypass = on (bypass);
    s.deltaListen = on (deltaListen);
    s.autoHandoff = on (autoHandoff);
    s.levelMatch = on (levelMatch);
    return s;
}

EngineSettings makeEngineSettings (const EngineSettingsSource& source) noexcept
{
    return source.makeEngineSettings();
}

EngineSettings makeEngineSettings (juce::AudioProcessorValueTreeState& parameters)
{
    return EngineSettingsSource (parameters).makeEngineSettings();
}
