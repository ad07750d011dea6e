#pragma once

// What a host must see when it loads Corvane: identity and the 49 parameters in order.
namespace expected
{
constexpr const char* name = "Velmora Corvane";
constexpr const char* vendor = "VELMORA";
constexpr const char* version = "2.2.0";
constexpr const char* vst3Category = "Fx";
constexpr int numParameters = 49;

struct Parameter
{
    const char* id;
    const char* name;
    float defaultValue;      // plain units
    const char* defaultText; // the text a host shows for the default
};

constexpr Parameter parameters[numParameters] = {
    { "preset", "Preset", 0, "Default" },
    { "deqOn", "Dynamic EQ On", 1, "On" },
    { "deqFreq", "DEQ Frequency", 250, "250 Hz" },
    { "deqRange", "DEQ Range", 2, "x10" },
    { "deqQ", "DEQ Q", 1.2f, "1.20" },
    { "deqGain", "DEQ Gain Change", 0, "0.0 dB" },
    { "deqMode", "DEQ Mode", 0, "ABOVE" },
    { "deqTune", "DEQ Tune", 0, "Off" },
    { "deqPost", "DEQ Post Filter", 0, "Off" },
    { "deqCrest", "DEQ Crest", 3, "4" },
    { "deqThreshold", "DEQ Threshold", -18, "-18.0 dB" },
    { "deqKnee", "DEQ Knee", 0, "0.0 dB" },
    { "deqAttack", "DEQ Attack", 5, "5.00 ms" },
    { "deqRelease", "DEQ Static Release", 400, "400 ms" },
    { "deqAutoRelease", "DEQ Auto Release", 0, "OFF" },
    { "deqDbMax", "DEQ dB-Max", 8, "8.0 dB" },
    { "compOn", "Compressor On", 1, "On" },
    { "compThreshold", "Comp Threshold", -18, "-18.0 dB" },
    { "compRatio", "Comp Ratio", 1.5f, "1.50 :1" },
    { "compKnee", "Comp Knee", 6, "6.0 dB" },
    { "compCrest", "Comp Crest", 2, "3" },
    { "compAttack", "Comp Attack", 12, "12.00 ms" },
    { "compRelease", "Comp Release", 400, "400 ms" },
    { "compLtInt", "Comp LT-INT", 20, "20 %" },
    { "compEnv", "Comp ENV", 30, "30 %" },
    { "compScHpf", "Comp Sidechain HPF", 2, "90 Hz" },
    { "compFill", "Comp FILL", -18, "-18.0 dB" },
    { "compAutogain", "Comp Autogain", 1, "On" },
    { "compGain", "Comp Gain", 0, "0.0 dB" },
    { "compStereoLink", "Comp Stereo Link", 100, "100 %" },
    { "limOn", "Limiter On", 1, "On" },
    { "limThreshold", "Lim Threshold", 0, "0.0 dB" },
    { "limVernier", "Lim Vernier", 0, "0.00 dB" },
    { "limCeiling", "Lim Ceiling", -1, "-1.00 dBFS" },
    { "limAttack", "Lim Static Attack", 0.3f, "0.30 ms" },
    { "limLfAttack", "Lim LF-Attack", 20, "20 %" },
    { "limRelease", "Lim Static Release", 150, "150 ms" },
    { "limDynRelease", "Lim Dynamic Release", 25, "25 %" },
    { "limOutput", "Lim Output", 0, "0.0 dB" },
    { "limTruePeak", "Lim True Peak", 1, "2x" },
    { "limSafeClip", "Lim Safety Clip", 1, "On" },
    { "alOn", "Auto Level On", 0, "Off" },
    { "alTarget", "Auto Level Target", -14, "-14.0 LUFS" },
    { "alRange", "Auto Level Range", 3, "3.0 dB" },
    { "deClip", "De-Clipper", 0, "Off" },
    { "bypass", "Bypass", 0, "Off" },
    { "deltaListen", "Delta Listen", 0, "Off" },
    { "autoHandoff", "Auto-Handoff Trio", 0, "Off" },
    { "levelMatch", "Level Match", 0, "Off" },
};

// Latency in samples at a sample rate: a 2 ms look-ahead (at least 8 samples) plus the de-clipper's 128.
inline int latencyAt (double sampleRate)
{
    const long lookAhead = (long) (0.002 * sampleRate + 0.5);
    return int ((lookAhead > 8 ? lookAhead : 8) + 128);
}
} // namespace expected
