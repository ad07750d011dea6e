#pragma once

#include "dsp/AutoLevel.h"
#include "dsp/Compressor.h"
#include "dsp/DeClipper.h"
#include "dsp/DynamicEq.h"
#include "dsp/Limiter.h"

struct EngineSettings;

// The one place where the engine's per-block record becomes each stage's own settings. The Dynamic EQ,
// compressor and limiter take Auto-Handoff's offset for their threshold, added here.
DeClipper::Settings deClipperSettings (const EngineSettings& settings);
DynamicEq::Settings dynamicEqSettings (const EngineSettings& settings, float thresholdOffsetDb);
AutoLevel::Settings autoLevelSettings (const EngineSettings& settings);
Compressor::Settings compressorSettings (const EngineSettings& settings, float thresholdOffsetDb);
Limiter::Settings limiterSettings (const EngineSettings& settings, float thresholdOffsetDb);

// Whether two records hold the same bits in every field: a stage that gets the settings it already has skips
// recomputing its coefficients, which matters at small host blocks.
bool sameSettings (const DynamicEq::Settings& a, const DynamicEq::Settings& b) noexcept;
bool sameSettings (const Compressor::Settings& a, const Compressor::Settings& b) noexcept;
bool sameSettings (const Limiter::Settings& a, const Limiter::Settings& b) noexcept;

// Each stage's settings at the plug-in's shipped defaults, EngineSettings {}: where a new stage starts.
DeClipper::Settings defaultDeClipperSettings();
DynamicEq::Settings defaultDynamicEqSettings();
AutoLevel::Settings defaultAutoLevelSettings();
Compressor::Settings defaultCompressorSettings();
Limiter::Settings defaultLimiterSettings();
