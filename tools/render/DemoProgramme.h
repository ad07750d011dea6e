#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// About 20 s of a small mix synthesised in code: kick, snare and hi-hat transients, a bass line and
// chords, at 120 bpm, mixed hot and hard-clipped at full scale in places, as a mastering engineer often
// receives it. Deterministic: the same buffer every time.
juce::AudioBuffer<float> makeDemoProgramme (double sampleRate, double seconds = 20.0);
