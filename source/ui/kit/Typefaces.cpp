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

namespace
{
// Created on first use. Released with the framework's other shut-down objects (when the last plug-in
// instance goes, before the module unloads), so no glyph outlives the framework; created again if a font
// is asked for after that.
struct TypefaceTable : private juce::DeletedAtShutdown
{
    TypefaceTable()
    {
        for (int i = 0; i < (int) faces.size(); ++i)
        {
            auto data = typefaceData (i);

            if (! data.isEmpty())
                faces[(size_t) i] = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        }
    }

    ~TypefaceTable() override { clearSingletonInstance(); }

    Typefaces faces;

    JUCE_DECLARE_SINGLETON (TypefaceTable, false)
};

JUCE_IMPLEMENT_SINGLETON (TypefaceTable)
} // namespace

const Typefaces& typefaces()
{
    return TypefaceTable::getInstance()->faces; // the singleton's creation is locked, so any thread may ask
}

} // namespace velui
