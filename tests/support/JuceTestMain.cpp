#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

namespace
{
// The test programs are built with the framework's assertions logged (JUCE_LOG_ASSERTIONS): a failed one fails
// the test that ran into it, on whichever thread, and its line still reaches the output that CTest watches.
class AssertionsFailTests final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
    }
};

// The editor reads and writes the user's settings (the size new windows open at) in the user's settings folder:
// each test program gets a fresh, empty one of its own, so no test sees a developer's settings or leaves any.
struct OwnSettingsFolder
{
    OwnSettingsFolder()
    {
#if JUCE_LINUX || JUCE_BSD
        folder = juce::File::createTempFile ("settings");
        folder.createDirectory();
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
#endif
    }
    ~OwnSettingsFolder()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    juce::File folder;
};
} // namespace

// Processors, timers and components need a message manager; this thread is the message thread.
int main (int argc, char** argv)
{
    const OwnSettingsFolder settings;
    AssertionsFailTests assertions;
    juce::Logger::setCurrentLogger (&assertions);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
