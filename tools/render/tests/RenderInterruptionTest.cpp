// Stopping the renderer: Ctrl-C (SIGINT) and SIGTERM during a render or a batch leave the output folder as it
// was, plus the files already finished; what a killed run leaves behind does not stop the next one.
#include "RenderTestSupport.h"
#include "StagedFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using namespace rendertest;

namespace
{
// A programme that takes the renderer many seconds in one-sample blocks.
const juce::StringArray kSlow{ "--block", "1" };
constexpr int kLongFrames = 48000 * 60;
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
        BackgroundProcess render (rendererCommand (args));
        ASSERT_TRUE (render.started());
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
        BackgroundProcess batch (rendererCommand (args));
        ASSERT_TRUE (batch.started());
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
