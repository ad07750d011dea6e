#include "dsp/StageSettings.h"

#include "dsp/EngineSettings.h"

#include <cstring>

namespace
{
// Bit for bit, so that -0 and 0 count as different and a NaN never counts as unchanged.
template <typename T>
bool same (const T& a, const T& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}
} // namespace

DeClipper::Settings deClipperSettings (const EngineSettings& s)
{
    DeClipper::Settings d;
    d.on = s.deClip;
    d.threshold = s.deClipThreshold;
    d.flatTolerance = s.deClipFlatTolerance;
    d.maxForwardRun = s.deClipMaxForwardRun;
    return d;
}

DynamicEq::Settings dynamicEqSettings (const EngineSettings& s, float thresholdOffsetDb)
{
    DynamicEq::Settings d;
    d.on = s.deqOn;
    d.frequencyHz = s.deqFreq;
    d.range = s.deqRange;
    d.q = s.deqQ;
    d.gainDb = s.deqGain;
    d.mode = s.deqMode;
    d.tune = s.deqTune;
    d.post = s.deqPost;
    d.detectorPosition = s.deqCrest;
    d.threshold = s.deqThreshold + thresholdOffsetDb;
    d.knee = s.deqKnee;
    d.attackMs = s.deqAttack;
    d.releaseMs = s.deqRelease;
    d.autoReleaseSeconds = s.deqAutoRelease;
    d.dbMax = s.deqDbMax;
    return d;
}

AutoLevel::Settings autoLevelSettings (const EngineSettings& s)
{
    AutoLevel::Settings d;
    d.on = s.alOn;
    d.targetLufs = s.alTarget;
    d.rangeDb = s.alRange;
    d.gateLufs = s.alGateLufs;
    d.windowSeconds = s.alWindowSeconds;
    return d;
}

Compressor::Settings compressorSettings (const EngineSettings& s, float thresholdOffsetDb)
{
    Compressor::Settings d;
    d.on = s.compOn;
    d.threshold = s.compThreshold + thresholdOffsetDb;
    d.ratio = s.compRatio;
    d.knee = s.compKnee;
    d.detectorPosition = s.compCrest;
    d.attackMs = s.compAttack;
    d.releaseMs = s.compRelease;
    d.ltInt = s.compLtInt;
    d.env = s.compEnv;
    d.sideChainHpfHz = s.compScHpfHz;
    d.fillDb = s.compFill;
    d.autogain = s.compAutogain;
    d.gainDb = s.compGain;
    d.stereoLink = s.compStereoLink;
    return d;
}

Limiter::Settings limiterSettings (const EngineSettings& s, float thresholdOffsetDb)
{
    Limiter::Settings d;
    d.on = s.limOn;
    d.threshold = s.limThreshold + thresholdOffsetDb;
    d.vernier = s.limVernier;
    d.ceiling = s.limCeiling;
    d.attackMs = s.limAttack;
    d.lfAttack = s.limLfAttack;
    d.releaseMs = s.limRelease;
    d.dynRelease = s.limDynRelease;
    d.outputDb = s.limOutput;
    d.truePeakMode = s.limTruePeak;
    d.safeClip = s.limSafeClip;
    return d;
}

// A field added to a stage's settings must join its comparison below; these sizes (with the padding after the
// bools) are the reminder.
static_assert (sizeof (DynamicEq::Settings) == 56, "compare the new field in sameSettings");
static_assert (sizeof (Compressor::Settings) == 56, "compare the new field in sameSettings");
static_assert (sizeof (Limiter::Settings) == 44, "compare the new field in sameSettings");

bool sameSettings (const DynamicEq::Settings& a, const DynamicEq::Settings& b) noexcept
{
    return same (a.on, b.on) && same (a.frequencyHz, b.frequencyHz) && same (a.range, b.range) && same (a.q, b.q)
           && same (a.gainDb, b.gainDb) && same (a.mode, b.mode) && same (a.tune, b.tune) && same (a.post, b.post)
           && same (a.detectorPosition, b.detectorPosition) && same (a.threshold, b.threshold)
           && same (a.knee, b.knee) && same (a.attackMs, b.attackMs) && same (a.releaseMs, b.releaseMs)
           && same (a.autoReleaseSeconds, b.autoReleaseSeconds) && same (a.dbMax, b.dbMax);
}

bool sameSettings (const Compressor::Settings& a, const Compressor::Settings& b) noexcept
{
    return same (a.on, b.on) && same (a.threshold, b.threshold) && same (a.ratio, b.ratio) && same (a.knee, b.knee)
           && same (a.detectorPosition, b.detectorPosition) && same (a.attackMs, b.attackMs)
           && same (a.releaseMs, b.releaseMs) && same (a.ltInt, b.ltInt) && same (a.env, b.env)
           && same (a.sideChainHpfHz, b.sideChainHpfHz) && same (a.fillDb, b.fillDb)
           && same (a.autogain, b.autogain) && same (a.gainDb, b.gainDb) && same (a.stereoLink, b.stereoLink);
}

bool sameSettings (const Limiter::Settings& a, const Limiter::Settings& b) noexcept
{
    return same (a.on, b.on) && same (a.threshold, b.threshold) && same (a.vernier, b.vernier)
           && same (a.ceiling, b.ceiling) && same (a.attackMs, b.attackMs) && same (a.lfAttack, b.lfAttack)
           && same (a.releaseMs, b.releaseMs) && same (a.dynRelease, b.dynRelease) && same (a.outputDb, b.outputDb)
           && same (a.truePeakMode, b.truePeakMode) && same (a.safeClip, b.safeClip);
}

DeClipper::Settings defaultDeClipperSettings()
{
    return deClipperSettings (EngineSettings{});
}
DynamicEq::Settings defaultDynamicEqSettings()
{
    return dynamicEqSettings (EngineSettings{}, 0.0f);
}
AutoLevel::Settings defaultAutoLevelSettings()
{
    return autoLevelSettings (EngineSettings{});
}
Compressor::Settings defaultCompressorSettings()
{
    return compressorSettings (EngineSettings{}, 0.0f);
}
Limiter::Settings defaultLimiterSettings()
{
    return limiterSettings (EngineSettings{}, 0.0f);
}
