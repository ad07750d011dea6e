// Stopping the renderer: Ctrl-C (SIGINT) and SIGTERM during a render or a batch leave the output folder as it
// was, plus the files already finished; what a killed run leaves behind does not stop the next one.
#include "RenderTestSupport.h"
#include "StagedFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace rendertest;

namespace
{
// The renderer running in the background, its output thrown away.
class BackgroundRender
{
public:
    explicit BackgroundRender (const juce::StringArray& args)
    {
        std::vector<std::string> storage{ CORVANE_RENDER_BINARY };
        for (const auto& a : args)
            storage.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back (s.data());
        argv.push_back (nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        started = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
    }
    ~BackgroundRender()
    {
        if (started && ! finished)
        {
            kill (pid, SIGKILL);
            wait();
        }
    }

    bool isRunning()
    {
        if (! started || finished)
            return false;
        const auto result = waitpid (pid, &status, WNOHANG);
        finished = result == pid;
        return result == 0;
    }
    void signal (int number) { kill (pid, number); }
    // Waits for the end; the wait status.
    int wait()
    {
        if (started && ! finished && waitpid (pid, &status, 0) == pid)
            finished = true;
        return status;
    }

    bool started = false;

private:
    pid_t pid = -1;
    int status = 0;
    bool finished = false;
};

// Waits up to a generous bound for `done`.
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

// A programme that takes the renderer many seconds in one-sample blocks.
const juce::StringArray kSlow{ "--block", "1" };
constexpr int kLongFrames = 48000 * 60;

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST_F (RendererTest, InterruptedRenderLeavesTheFolderAsItWas)
{
    const auto in = folder.getChildFile ("long.wav");
    writeAudio (in, noise (2, kLongFrames, 61), 48000.0);
    const auto out = folder.getChildFile ("out"), previous = out.getChildFile ("master.wav");
    ASSERT_TRUE (out.createDirectory());
    ASSERT_TRUE (previous.replaceWithText ("the master from before"));

    for (const int number : { SIGINT, SIGTERM })
    {
        juce::StringArray args{ in.getFullPathName(), previous.getFullPathName(), "--plot",
                                out.getChildFile ("master.png").getFullPathName() };
        args.addArray (kSlow);
        BackgroundRender render (args);
        ASSERT_TRUE (render.started);
        juce::Thread::sleep (300);
        ASSERT_TRUE (render.isRunning()) << "the render ended before it could be interrupted";
        render.signal (number);
        const int status = render.wait();

        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == number)
            << strsignal (number) << ": ends by its signal, as the shell shows it (128 + " << number << ")";
        EXPECT_EQ (namesIn (out).joinIntoString (" "), "master.wav") << strsignal (number);
        EXPECT_EQ (previous.loadFileAsString(), "the master from before") << strsignal (number);
    }
}

TEST_F (RendererTest, InterruptedBatchKeepsTheFilesAlreadyFinished)
{
    const auto in = folder.getChildFile ("in"), out = folder.getChildFile ("out");
    ASSERT_TRUE (in.createDirectory());
    writeAudio (in.getChildFile ("a-short.wav"), noise (2, 4800, 62), 48000.0);
    writeAudio (in.getChildFile ("b-long.wav"), noise (2, kLongFrames, 63), 48000.0);
    writeAudio (in.getChildFile ("c-long.wav"), noise (2, kLongFrames, 64), 48000.0);

    for (const int number : { SIGINT, SIGTERM })
    {
        out.deleteRecursively();
        juce::StringArray args{ "--batch", out.getFullPathName(), in.getFullPathName(), "--json" };
        args.addArray (kSlow);
        BackgroundRender batch (args);
        ASSERT_TRUE (batch.started);
        ASSERT_TRUE (waitFor ([&] { return out.getChildFile ("a-short.json").existsAsFile() || ! batch.isRunning(); }));
        ASSERT_TRUE (batch.isRunning()) << "the batch ended before it could be interrupted";
        batch.signal (number);
        const int status = batch.wait();

        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == number) << strsignal (number);
        EXPECT_EQ (namesIn (out).joinIntoString (" "), "a-short.json a-short.wav") << strsignal (number);
    }
}

// A run killed outright (SIGKILL, a power cut) may leave a temporary beside its target. The next render of the
// same target goes ahead, and a batch over that folder takes no temporary for an input.
TEST_F (RendererTest, TemporaryOfAKilledRunStopsNothing)
{
    const auto in = folder.getChildFile ("in.wav"), out = folder.getChildFile ("out"),
               target = out.getChildFile ("master.wav");
    writeAudio (in, noise (2, 24000, 65), 48000.0);
    ASSERT_TRUE (out.createDirectory());

    // The temporary exactly as the renderer names it, left as a killed run leaves it.
    juce::File stale;
    {
        StagedFile staged (target);
        stale = staged.temporary();
    }
    ASSERT_TRUE (stale.replaceWithText ("half a file"));
    ASSERT_TRUE (stale.getParentDirectory() == out);

    const auto run = runRenderer ({ in.getFullPathName(), target.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (target.existsAsFile());

    const auto batch =
        runRenderer ({ "--batch", folder.getChildFile ("masters").getFullPathName(), out.getFullPathName() });
    EXPECT_EQ (batch.exitCode, 0) << batch.output;
    EXPECT_TRUE (batch.output.contains ("1 file: 1 rendered, 0 failed"))
        << "only master.wav is an input: " << batch.output;
    EXPECT_EQ (stale.loadFileAsString(), "half a file") << "another run's file is never touched";
}
