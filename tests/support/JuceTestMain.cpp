#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Processors, timers and components need a message manager; this thread is the message thread.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
