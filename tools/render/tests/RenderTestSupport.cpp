/*
 * Runs the renderer and other command line tools as child processes, and makes, reads and cuts the
 * audio files the tests need. One way of starting a program blocks until it ends and collects its
 * output; the other spawns it through POSIX calls, so that a test can watch or signal it
 * meanwhile. The fixture gives these files a folder that lasts for one test.
 */
#include "RenderTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rendertest
{
Run runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    Run run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // The output is read to its end before the wait, since a child that fills the pipe blocks
    // until somebody reads it.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

juce::StringArray rendererCommand (const juce::StringArray& args)
{
    juce::StringArray command{ CORVANE_RENDER_BINARY };
    command.addArray (args);
    return command;
}

Run runRenderer (const juce::StringArray& args)
{
    return runCommand (rendererCommand (args));
}

BackgroundProcess::BackgroundProcess (const juce::StringArray& command)
{
    // argv points into these strings, so all of them are stored before a pointer is taken: a
    // growing vector moves its elements.
    std::vector<std::string> storage;
    for (const auto& a : command)
        storage.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t spawned = -1;
    // posix_spawn takes argv[0] as a path and does not search PATH. On failure pid stays -1, which
    // started() reads as not started.
    if (posix_spawn (&spawned, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        pid = spawned;
    posix_spawn_file_actions_destroy (&actions);
}

BackgroundProcess::~BackgroundProcess()
{
    if (started() && ! finished)
    {
        // The wait after the kill reaps the child, which would otherwise stay as a zombie.
        kill (pid, SIGKILL);
        wait();
    }
}

bool BackgroundProcess::isRunning()
{
    if (! started() || finished)
        return false;
    // With WNOHANG the result is 0 while the child runs and its pid once it has ended, which also
    // reaps it. After that, finished keeps the other methods from using a pid the system may have
    // given to another process.
    const auto result = waitpid (pid, &status, WNOHANG);
    finished = result == pid;
    return result == 0;
}

void BackgroundProcess::signal (int number)
{
    if (started() && ! finished)
        kill (pid, number);
}

int BackgroundProcess::wait()
{
    // If isRunning() has reaped the child already, the status stored then is returned. It is the
    // raw wait status, to be taken apart with WIFEXITED and its relatives.
    if (started() && ! finished && waitpid (pid, &status, 0) == pid)
        finished = true;
    return status;
}

bool waitFor (const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    // juce::FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::AudioFormat& format = file.hasFileExtension ("aiff") ? (juce::AudioFormat&) aiff : (juce::AudioFormat&) wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        new juce::FileOutputStream (file), sampleRate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readAudio (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> audio;
    // An unreadable file gives an empty buffer and leaves sampleRate as it was.
    if (reader == nullptr)
        return audio;
    sampleRate = reader->sampleRate;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

void encodeFlac (const juce::File& wav, const juce::File& flac)
{
    const auto run =
        runCommand ({ "flac", "--silent", "--force", "-o", flac.getFullPathName(), wav.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << "flac: " << run.output;
}

void decodeFlac (const juce::File& flac, const juce::File& wav)
{
    const auto run =
        runCommand ({ "flac", "--decode", "--silent", "--force", "-o", wav.getFullPathName(), flac.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << "flac: " << run.output;
}

void cutTail (const juce::File& file, size_t bytes)
{
    juce::MemoryBlock content;
    ASSERT_TRUE (file.loadFileAsData (content));
    ASSERT_GT (content.getSize(), bytes);
    // The start of the file is kept byte for byte, so a header there still announces the full
    // length.
    ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize() - bytes));
}

void linkInput (const juce::File& input, InputLinks& links)
{
    links.symbolic = input.getSiblingFile ("link.wav");
    links.hard = input.getSiblingFile ("hard.wav");
    const auto target = input.getFullPathName().toStdString();
    ASSERT_EQ (symlink (target.c_str(), links.symbolic.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::link (target.c_str(), links.hard.getFullPathName().toRawUTF8()), 0);
}

juce::AudioBuffer<float> noise (int channels, int length, unsigned seed)
{
    // The standard fixes this engine's sequence but not the distribution's, so the samples may
    // differ between standard libraries.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.9f, 0.9f);
    juce::AudioBuffer<float> audio (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, dist (rng));
    return audio;
}

void RendererTest::SetUp()
{
    // juce::TemporaryFile only picks an unused name; the folder is made here.
    folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());
}

void RendererTest::TearDown()
{
    folder.deleteRecursively();
}

juce::StringArray RendererTest::folderContents() const
{
    return namesIn (folder);
}
} // namespace rendertest
