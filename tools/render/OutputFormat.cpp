/*
 * Translates between container values, their names and path endings, and settles one output format
 * from the container, word length and dither asked for. The extension and the name parser both
 * build on containerName, so a changed name changes them too, while containerForPath keeps its own
 * list of endings.
 */
#include "OutputFormat.h"

AudioContainer containerForPath (const juce::String& path)
{
    if (path.endsWithIgnoreCase (".aif") || path.endsWithIgnoreCase (".aiff"))
        return AudioContainer::aiff;
    if (path.endsWithIgnoreCase (".flac"))
        return AudioContainer::flac;
    return AudioContainer::wav;
}

juce::String containerName (AudioContainer container)
{
    switch (container)
    {
    case AudioContainer::wav: return "WAV";
    case AudioContainer::aiff: return "AIFF";
    case AudioContainer::flac: return "FLAC";
    }
    return {};
}

juce::String containerExtension (AudioContainer container)
{
    return "." + containerName (container).toLowerCase();
}

bool parseContainerName (const juce::String& name, AudioContainer& container)
{
    // The match is on whole names, so "aif" is refused here although it works as a path ending. On
    // false the container keeps its old value.
    for (auto c : { AudioContainer::wav, AudioContainer::aiff, AudioContainer::flac })
        if (name.equalsIgnoreCase (containerName (c)))
        {
            container = c;
            return true;
        }
    return false;
}

juce::String describeOutputFormat (const OutputFormat& f)
{
    const auto name = containerName (f.container) + ", " + juce::String (f.bits) + "-bit";
    return f.isFloat() ? name + " float" : name + ", " + ditherDescription (f.dither);
}

int defaultBits (AudioContainer container)
{
    return container == AudioContainer::wav ? 32 : 24;
}

juce::String chooseOutputFormat (AudioContainer container, int bitsAsked, std::optional<DitherKind> ditherAsked,
                                 OutputFormat& format)
{
    format.container = container;
    // The defaults (32 for WAV, 24 for the others) pass the float check below, so only an explicit
    // 32 can be refused for AIFF or FLAC.
    format.bits = bitsAsked != 0 ? bitsAsked : defaultBits (container);
    if (format.isFloat() && container != AudioContainer::wav)
        return containerName (container) + " is written with 16 or 24 bits, not 32-bit float";
    if (format.isFloat())
    {
        // An explicit "off" agrees with float output and is accepted.
        if (ditherAsked.value_or (DitherKind::off) != DitherKind::off)
            return "--dither applies to 16- and 24-bit output; 32-bit float is written as it is";
        format.dither = DitherKind::off;
        return {};
    }
    format.dither = ditherAsked.value_or (DitherKind::tpdf);
    return {};
}
