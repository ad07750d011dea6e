#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <functional>

// Shared by the renderer's tests: running the built program, writing and reading fixtures.
namespace rendertest
{
struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

// Runs `command` (the program, then its arguments) and waits for it.
Run runCommand (const juce::StringArray& command);

// corvane-render and `args`, as a command.
juce::StringArray rendererCommand (const juce::StringArray& args);

// Runs corvane-render with `args` and waits for it.
Run runRenderer (const juce::StringArray& args);

// A program running in the background, its output thrown away; killed if still running when this goes.
class BackgroundProcess
{
public:
    explicit BackgroundProcess (const juce::StringArray& command);
    ~BackgroundProcess();
    BackgroundProcess (const BackgroundProcess&) = delete;
    BackgroundProcess& operator= (const BackgroundProcess&) = delete;

    bool started() const { return pid > 0; }
    bool isRunning();
    void signal (int number);
    // Waits for the end; the wait status.
    int wait();

private:
    int pid = -1;
    int status = 0;
    bool finished = false;
};

// Waits up to a generous bound (a minute) for `done`; whether it came.
bool waitFor (const std::function<bool()>& done);

// The names in `folder`, hidden ones too, sorted.
juce::StringArray namesIn (const juce::File& folder);

// Writes a WAV (32-bit float by default) or, for a name ending in .aiff, an AIFF file.
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 32);
juce::AudioBuffer<float> readAudio (const juce::File& file, double& sampleRate);

// Debian's flac tool, an encoder and decoder independent of the renderer's own.
void encodeFlac (const juce::File& wav, const juce::File& flac);
void decodeFlac (const juce::File& flac, const juce::File& wav);

// Cuts the file's tail off, as a recorder that stopped mid-write leaves it: `bytes` fewer at the end.
void cutTail (const juce::File& file, size_t bytes);

// Two more names for `input` beside it: the symbolic link link.wav and the hard link hard.wav.
struct InputLinks
{
    juce::File symbolic, hard;
};
void linkInput (const juce::File& input, InputLinks& links);

// Uniform noise within +-0.9, the same for the same seed.
juce::AudioBuffer<float> noise (int channels, int length, unsigned seed);

// Each test gets an empty folder of its own, removed afterwards.
struct RendererTest : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override;
    void TearDown() override;
    // The names in `folder`, sorted.
    juce::StringArray folderContents() const;
};
} // namespace rendertest
