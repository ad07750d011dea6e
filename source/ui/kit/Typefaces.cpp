#include "ui/kit/Typefaces.h"

#if CORVANE_HAS_FONTS
 #include "BinaryData.h"
#endif

namespace velui
{

juce::MemoryBlock typefaceData (int index)
{
   #if CORVANE_HAS_FONTS
    static const char* const resourceNames[] = { "NotoSansJPRegular_ttf", "NotoSansJPBold_ttf",
                                                 "SpaceGroteskMedium_ttf", "SpaceGroteskBold_ttf" };
    if (index >= 0 && index < 4)
    {
        int size = 0;

        if (auto* data = CorvaneFonts::getNamedResource (resourceNames[index], size))
            return { data, (size_t) size };
    }
   #else
    juce::ignoreUnused (index);
   #endif

    return {};
}

const Typefaces& typefaces()
{
    // A function-local static: created once, thread-safe, released at unload.
    static const Typefaces table = []
    {
        Typefaces faces;

        for (int i = 0; i < (int) faces.size(); ++i)
        {
            auto data = typefaceData (i);

            if (! data.isEmpty())
                faces[(size_t) i] = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        }

        return faces;
    }();

    return table;
}

} // namespace velui
