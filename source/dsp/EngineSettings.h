#pragma once

#include "dsp/stages/AutoLevel.h"

// Everything the engine needs for one block, copied from the parameters once per block.
// Units are the engine's: fractions instead of percent, one-based detector positions, Hz for the side-chain
// filter. The values below are the plug-in's shipped defaults: what its parameters give before anyone touches
// them. The de-clipper and Auto Level constants are no parameters and keep these values always.
struct EngineSettings
{
    bool deClip = false;
    float deClipThreshold = 0.97f;      // linear full-scale amplitude that counts as clipped
    float deClipFlatTolerance = 0.002f; // how flat a clipped run must be
    int deClipMaxForwardRun = 120;      // samples

    bool deqOn = true;
    float deqFreq = 250.0f; // Hz, before the range multiplier
    int deqRange = 2;       // 0 = x0.1, 1 = x1, 2 = x10
    float deqQ = 1.2f;
    float deqGain = 0.0f; // dB
    int deqMode = 0;      // 0 ABOVE, 1 BELOW, 2 THRU, 3 MAN
    bool deqTune = false;
    bool deqPost = false;
    int deqCrest = 4; // 1..5 detector positions, 6 = AUTO
    float deqThreshold = -18.0f;
    float deqKnee = 0.0f;
    float deqAttack = 5.0f;      // ms
    float deqRelease = 400.0f;   // ms
    float deqAutoRelease = 0.0f; // s, 0 = off
    float deqDbMax = 8.0f;

    bool alOn = false;
    float alTarget = -14.0f; // LUFS
    float alRange = 3.0f;    // dB
    float alGateLufs = AutoLevel::kGateLufs;
    float alWindowSeconds = AutoLevel::kWindowSeconds;

    bool compOn = true;
    float compThreshold = -18.0f;
    float compRatio = 1.5f;
    float compKnee = 6.0f;
    int compCrest = 3;          // 1 = "1 PK" .. 6 = "6 RMS"
    float compAttack = 12.0f;   // ms per 10 dB
    float compRelease = 400.0f; // ms per 10 dB
    float compLtInt = 0.2f;     // fraction
    float compEnv = 0.3f;       // fraction
    int compScHpfHz = 90;       // 0 = off, 60, 90, 120
    float compFill = -18.0f;    // dB, -31 = off
    bool compAutogain = true;
    float compGain = 0.0f;
    float compStereoLink = 1.0f; // fraction

    bool limOn = true;
    float limThreshold = 0.0f;
    float limVernier = 0.0f;
    float limCeiling = -1.0f;    // dBFS
    float limAttack = 0.3f;      // ms per 10 dB
    float limLfAttack = 0.2f;    // fraction
    float limRelease = 150.0f;   // ms per 10 dB
    float limDynRelease = 0.25f; // fraction
    float limOutput = 0.0f;      // dB
    int limTruePeak = 1;         // 0 OFF, 1 2x, 2 4x
    bool limSafeClip = true;

    bool bypass = false;
    bool deltaListen = false;
    bool autoHandoff = false;
    bool levelMatch = false;
};
