#include "Interruption.h"
#include "RenderCommand.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;
    juce::String error;
    if (args.isEmpty())
    {
        std::cerr << renderUsage();
        return 2;
    }
    if (! parseRenderOptions (args, options, error))
    {
        std::cerr << "corvane-render: error: " << error << std::endl;
        return 2;
    }

    installInterruptHandlers();
    int exitCode = 0;
    {
        // The processor is a JUCE object with a message-thread timer; this thread plays the message thread.
        juce::ScopedJuceInitialiser_GUI juce;
        exitCode = runRenderCommand (options);
    }
    if (interruptRequested())
        exitAsInterrupted();
    return exitCode;
}
