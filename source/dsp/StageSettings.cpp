/*
 * Copies one EngineSettings record, field by field, into a freshly built settings struct for a
 * single stage and returns it by value, so the functions share no state and may be called in any
 * order. Nothing is clamped or rescaled on the way. A stage field that is not assigned here keeps
 * its struct's own initial value, so a new control reaches its stage only once a line is added.
 * The default builders send a default EngineSettings through the same mappings, so the two cannot
 * drift apart.
 */
#include "dsp/StageSettings.h"

#include "dsp/EngineSettings.h"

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
    // A threshold of -20 with an offset of -3 gives the stage -23. The record is const and stays
    // untouched, so offsets do not pile up from call to call.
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
    // The offset moves the threshold alone; ceiling and output gain pass through as set.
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

DeClipper::Settings defaultDeClipperSettings()
{
    return deClipperSettings (EngineSettings{});
}
DynamicEq::Settings defaultDynamicEqSettings()
{
    // An offset of 0 leaves the record's default threshold as it is.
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
