#include "HostCheck.h"

#include <iostream>

// corvane-hostcheck BUNDLE: loads a built .vst3 or .lv2 bundle as a DAW does and checks what the host sees.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: corvane-hostcheck PATH/TO/Velmora\\ Corvane.vst3|.lv2" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    PluginLoader loader;
    juce::String error;

    if (! loader.scan (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), error))
    {
        std::cerr << "corvane-hostcheck: " << error << std::endl;
        return 1;
    }

    HostCheck check (loader);
    const int failures = check.run();

    if (failures > 0)
        std::cout << "FAILED: " << failures << " mismatch(es)" << std::endl;
    else
        std::cout << "PASSED" << std::endl;

    return failures > 0 ? 1 : 0;
}
