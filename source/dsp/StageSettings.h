#pragma once

#include "dsp/stages/AutoLevel.h"
#include "dsp/stages/Compressor.h"
#include "dsp/stages/DeClipper.h"
#include "dsp/stages/DynamicEq.h"
#include "dsp/stages/limiter/Limiter.h"

struct EngineSettings;

// The one place where the engine's per-block record becomes each stage's own settings. The Dynamic EQ,
// compressor and limiter take Auto-Handoff's offset for their threshold, added here.
DeClipper::Settings deClipperSettings (const EngineSettings& settings);
DynamicEq::Settings dynamicEqSettings (const EngineSettings& settings, float thresholdOffsetDb);
AutoLevel::Settings autoLevelSettings (const EngineSettings& settings);
Compressor::Settings compressorSettings (const EngineSettings& settings, float thresholdOffsetDb);
Limiter::Settings limiterSettings (const EngineSettings& settings, float thresholdOffsetDb);

// Each stage's settings at the plug-in's shipped defaults, EngineSettings {}: what tests and benchmarks start
// from.
DeClipper::Settings defaultDeClipperSettings();
DynamicEq::Settings defaultDynamicEqSettings();
AutoLevel::Settings defaultAutoLevelSettings();
Compressor::Settings defaultCompressorSettings();
Limiter::Settings defaultLimiterSettings();
