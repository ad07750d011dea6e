#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace velui
{

// The four built-in faces, in this order: Noto Sans JP Regular, Noto Sans JP Bold, Space Grotesk Medium,
// Space Grotesk Bold. Created from the compiled-in font data on first use, released with the framework's
// shut-down objects (so no glyph outlives the framework) and created again if asked for after that.
// A face whose data is missing from the build is null; fonts then fall back to the framework's default face.
using Typefaces = std::array<juce::Typeface::Ptr, 4>;
const Typefaces& typefaces();

enum TypefaceIndex
{
    notoSansJPRegular = 0,
    notoSansJPBold = 1,
    spaceGroteskMedium = 2,
    spaceGroteskBold = 3
};

// The raw font file bytes of one face (empty block when not compiled in); used by the typeface table and by tests.
juce::MemoryBlock typefaceData (int index);

} // namespace velui
