#include "PluginLoader.h"

namespace
{
// The plug-in URI an LV2 bundle's manifest declares with "a lv2:Plugin".
juce::String lv2UriFromManifest (const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    juce::StringArray lines;
    lines.addLines (manifest);

    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].startsWith ("<") && lines[i + 1].trim().startsWith ("a lv2:Plugin"))
            return lines[i].fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (">", false, false);

    return {};
}

// JUCE 7's VST3 hosting loads a bundle folder only on Linux and macOS; on Windows it loads the module the
// bundle holds, so a host there is given Contents/x86_64-win/NAME.vst3.
juce::String vst3ModulePath (const juce::File& bundle)
{
#if JUCE_WINDOWS
    const auto module = bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
    if (module.existsAsFile())
        return module.getFullPathName();
#endif
    return bundle.getFullPathName();
}
} // namespace

PluginLoader::PluginLoader()
{
    formats.addFormat (new juce::VST3PluginFormat());
#if JUCE_PLUGINHOST_LV2
    formats.addFormat (new juce::LV2PluginFormat());
#endif
}

bool PluginLoader::scan (const juce::File& bundle, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no bundle at " + bundle.getFullPathName();
        return false;
    }

    const bool lv2 = bundle.getFileExtension() == ".lv2";
    auto* format = formats.getFormat (lv2 ? 1 : 0);
    if (format == nullptr)
    {
        error = "this host check was built without LV2 hosting";
        return false;
    }
    juce::String identifier = vst3ModulePath (bundle);

    if (lv2)
    {
        // LV2 hosts look plug-ins up by URI in the folders they search; search the bundle's folder.
        format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false,
                                       false);
        identifier = lv2UriFromManifest (bundle);
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);

    if (found.size() != 1)
    {
        error = "expected one plug-in in " + bundle.getFullPathName() + ", found " + juce::String (found.size());
        return false;
    }

    desc = *found[0];
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::create (double sampleRate, int blockSize, juce::String& error)
{
    return formats.createPluginInstance (desc, sampleRate, blockSize, error);
}
