// The built-in faces load from the binary data, every font the kit hands out uses them, and every character of
// every text the kit and the editor draw has a glyph in the face that draws it.
#include "UiTestSupport.h"

#include "ui/kit/BrandPanel.h"
#include "ui/kit/ControlGuide.h"
#include "ui/kit/HintBar.h"
#include "ui/kit/Knob.h"
#include "ui/kit/Product.h"
#include "ui/kit/TopBar.h"
#include "ui/kit/Typefaces.h"

namespace
{

// Reads the character map of an OpenType file: does `c` map to a real glyph (not .notdef)?
// Framework typefaces fall back to another face for missing characters, so the file itself is asked.
class CharacterMap
{
public:
    // Takes the file's bytes by value and moves them in, so the map owns its copy and stays valid
    // in the test's vector.
    explicit CharacterMap (juce::MemoryBlock fontData) : data (std::move (fontData)) {}

    // Walks the encoding subtables of the "cmap" table and asks those in format 4 or 12; other
    // formats are skipped. A miss in one subtable does not end the search, because a later one may
    // cover more characters.
    bool hasGlyph (juce::juce_wchar c) const
    {
        const auto cmap = findTable ("cmap");

        // Zero can stand for "no such table" because offset 0 holds the file header, so a table
        // cannot start there.
        if (cmap == 0)
            return false;

        // The table opens with a 16-bit version, hence the count at +2 and the first record at +4.
        const auto numSubtables = u16 (cmap + 2);

        for (size_t i = 0; i < numSubtables; ++i)
        {
            // A record is 8 bytes: platform, encoding, then a 32-bit offset counted from the start
            // of the cmap table, not of the file. For i = 1 that offset is read at cmap + 16.
            const auto subtable = cmap + u32 (cmap + 4 + i * 8 + 4);
            const auto format = u16 (subtable);

            if ((format == 4 && glyphFormat4 (subtable, (juce::uint32) c) != 0)
                || (format == 12 && glyphFormat12 (subtable, (juce::uint32) c) != 0))
                return true;
        }

        return false;
    }

private:
    // Reads a big-endian 16-bit number. A read past the end gives 0, so truncated data ends as
    // zero counts or "no glyph" here rather than as an out-of-range access. It returns size_t so
    // that results can be added to offsets directly.
    size_t u16 (size_t at) const
    {
        if (at + 2 > data.getSize())
            return 0;

        auto* b = static_cast<const juce::uint8*> (data.getData()) + at;
        return (size_t) ((b[0] << 8) | b[1]);
    }

    // Joins two 16-bit halves, high half first: the bytes 00 01 00 10 give 0x00010010, or 65552.
    size_t u32 (size_t at) const { return (u16 (at) << 16) | u16 (at + 2); }

    // Searches the table directory for a four-character tag and returns the table's offset from
    // the start of the file, or 0 when it is not listed. With empty data the count reads as 0 and
    // the loop does not run.
    size_t findTable (const char* tag) const
    {
        const auto numTables = u16 (4);

        for (size_t i = 0; i < numTables; ++i)
        {
            // Records of 16 bytes follow a 12-byte header. Each holds the tag, a checksum, the
            // offset at +8 and the length.
            const auto record = 12 + i * 16;

            if (std::memcmp (static_cast<const char*> (data.getData()) + record, tag, 4) == 0)
                return u32 (record + 8);
        }

        return 0;
    }

    // Looks `c` up in a segment table, which describes ranges of 16-bit codes by four parallel
    // arrays. Characters above 0xFFFF lie past every segment end and so give 0.
    size_t glyphFormat4 (size_t table, juce::uint32 c) const
    {
        // The file stores twice the segment count.
        const auto segCount = u16 (table + 6) / 2;
        const auto ends = table + 14;
        // Two padding bytes separate the end codes from the start codes. With 3 segments the ends
        // begin at +14, the starts at +22, the deltas at +28 and the range offsets at +34.
        const auto starts = ends + segCount * 2 + 2;
        const auto deltas = starts + segCount * 2;
        const auto rangeOffsets = deltas + segCount * 2;

        for (size_t i = 0; i < segCount; ++i)
        {
            const auto start = u16 (starts + i * 2);

            // The first segment that contains `c` decides the result; the loop does not go on to
            // later ones after that.
            if (c < start || c > u16 (ends + i * 2))
                continue;

            const auto delta = u16 (deltas + i * 2);
            const auto rangeOffset = u16 (rangeOffsets + i * 2);

            // Without a range offset the glyph is the code plus the delta, modulo 65536, which
            // lets a delta act as a negative number. For example, 0x41 with delta 0xFFE3 sums to
            // 0x10024 and gives glyph 0x24.
            if (rangeOffset == 0)
                return (c + delta) & 0xffff;

            // The range offset counts from its own position in the file, so the address starts at
            // that entry and then steps two bytes for each character past `start`.
            const auto glyph = u16 (rangeOffsets + i * 2 + rangeOffset + (c - start) * 2);
            // A stored 0 means no glyph and must stay 0; adding the delta first would make an
            // absent character look present.
            return glyph == 0 ? 0 : (glyph + delta) & 0xffff;
        }

        return 0;
    }

    // Looks `c` up in a table of 32-bit groups, which can also cover characters above 0xFFFF.
    size_t glyphFormat12 (size_t table, juce::uint32 c) const
    {
        const auto numGroups = u32 (table + 12);

        for (size_t i = 0; i < numGroups; ++i)
        {
            // Groups of 12 bytes follow a 16-byte header: first code, last code, and the glyph of
            // the first code.
            const auto group = table + 16 + i * 12;

            if (c >= u32 (group) && c <= u32 (group + 4))
                return u32 (group + 8) + (c - u32 (group));
        }

        return 0;
    }

    // The whole font file, since table offsets count from its first byte.
    juce::MemoryBlock data;
};

// Bits of a mask, so a text drawn by both families carries 1 | 2 = 3 and is looked up in all four
// faces.
enum Faces
{
    textFaces = 1,    // Noto Sans JP Regular and Bold: textFont, drawLabel, section headers, guide, tooltips
    displayFaces = 2, // Space Grotesk Medium and Bold: displayFont, buttons, value texts, readouts
    allFaces = 3
};

// One text together with the `Faces` bits of the families that must cover it.
struct DrawnText
{
    juce::String text;
    int faces;
};

// Decodes a literal as UTF-8. juce::String's plain constructor from char pointers expects ASCII,
// so Japanese texts and the middle dot have to come through here.
juce::String utf8 (const char* s)
{
    return juce::String::fromUTF8 (s);
}

// Collects the texts to check. Guide entries, brand lines and parameter texts are read from their
// sources and follow changes there, but the literals below are copies: a new or altered label has
// to be entered here too, or its characters go unchecked. Duplicates do no harm beyond repeated
// lookups.
std::vector<DrawnText> everyDrawnText()
{
    std::vector<DrawnText> texts;
    const auto add = [&texts] (const juce::String& text, int faces) { texts.push_back ({ text, faces }); };

    juce::String ascii;
    // Covers the 95 printable ASCII characters; 0x7f is left out because it is a control
    // character.
    for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
        ascii += juce::String::charToString (c);
    add (ascii, allFaces); // digits, units, typed values, every English word

    // The control guide and the hint bar.
    for (const auto& entry : velui::controlGuide)
    {
        add (utf8 (entry.textEn), textFaces);
        add (utf8 (entry.textJa), textFaces);
    }

    add (velui::HintBar::offMessageEn, textFaces);
    add (utf8 (velui::HintBar::offMessageJa), textFaces);
    add ("Hover any control to read what it does.", textFaces);
    add (utf8 (u8"各コントロールにマウスを重ねると説明が表示されます。"), textFaces);

    // The brand panel.
    const auto product = velui::corvaneProduct();
    for (const auto& s :
         { product.title, product.category, juce::String (velui::BrandPanel::tagline),
           juce::String (velui::BrandPanel::originLine), juce::String (velui::BrandPanel::verticalMark) })
        add (s, textFaces);
    add ("VELMORA", displayFaces);

    // Status texts, the editor's text lines and headers (textFont and drawLabel).
    for (const auto* s : { "BYPASSED",
                           u8"AUTO-HANDOFF \u00b7 1+2+3",
                           "1  Dynamic EQ",
                           "2  Compressor",
                           "3  Limiter",
                           "Signal flow",
                           u8"Stereo  \u00b7  48.0 kHz  \u00b7  latency 224 smp",
                           u8"STEREO  \u00b7  44.1 kHz  \u00b7  latency 212 smp",
                           u8"Shift+drag fine \u00b7 click value to type \u00b7 double-click default",
                           "DETAIL shows every control of the three stages on one page",
                           "MASTER",
                           "GAIN RIDING",
                           "HOLD",
                           "SLOW RIDE",
                           "DYNAMIC EQ",
                           "COMPRESSOR",
                           "LIMITER",
                           "EQ",
                           "COMP",
                           "LIM",
                           "boost / cut",
                           "gain reduction",
                           "Crest factor",
                           "Ceiling hit",
                           "Total reduction",
                           "FREQ RANGE",
                           "MODE",
                           "DETECTOR",
                           "SIDE-CHAIN HPF",
                           "TRUE PEAK" })
        add (utf8 (s), textFaces);

    // Display-face texts of the editor: lamps, figures, units and captions.
    for (const auto* s : { "CLIP IN",
                           "CLIP OUT",
                           "-inf",
                           "M -14.0   S -inf   I -inf   LUFS out",
                           "M -inf   S -inf   I -inf   LUFS in",
                           "-3.2 dB",
                           "+0.0 dB",
                           "-3.0 / +3.0 dB range",
                           "55%",
                           "dB  peak / rms",
                           "dB of safe-clip",
                           "dB  three stages",
                           "1 + 2 + 3",
                           "restoring flat tops",
                           "auto-handoff is listening",
                           "peak over rms",
                           "kept apart from limiter GR",
                           "DE-CLIP",
                           "AUTO LEVEL",
                           "off",
                           "0.00",
                           "+3.0 dB",
                           "2.50 kHz",
                           "25.0 Hz" })
        add (s, displayFaces);

    // Buttons (displayFont) and their tooltips (textFont).
    for (const auto* s :
         { "A", "B", "COPY", "DETAIL", "COMPACT", "EN", "JP", "GUIDE ON", "GUIDE OFF", "BYPASS", "ON", "AUTO-HANDOFF",
           "LEVEL MATCH", "RESET CLIP", "RESET INT", "TUNE", "POST FILTER", "AUTOGAIN", "SAFE CLIP" })
        add (s, allFaces);

    // Every parameter's name (tooltips, preset box) and its value texts at the ends and the default (knob text boxes).
    uitest::ParameterHost host;
    // The parameters come from the test host, so a new parameter there is covered without an edit
    // here.
    for (auto* p : host.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            add (ranged->getName (80), textFaces);
            // These are normalised positions, not plain values: both ends, the default and one
            // point between.
            for (float v : { 0.0f, ranged->getDefaultValue(), 0.37f, 1.0f })
                add (ranged->getText (v, 64), allFaces);

            // Four positions can reach at most four choices, so the names are also added one by
            // one.
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
                for (const auto& name : choice->choices)
                    add (name, allFaces);
        }
    }

    return texts;
}

// Labels for failure messages, in the index order of typefaces() and typefaceData(): 0 and 1 are
// the text faces, 2 and 3 the display faces.
const char* const faceNames[] = { "Noto Sans JP Regular", "Noto Sans JP Bold", "Space Grotesk Medium",
                                  "Space Grotesk Bold" };

} // namespace

TEST (Typefaces, AllFourLoadFromTheCompiledInData)
{
    const auto& faces = velui::typefaces();

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (faceNames[i]);
        EXPECT_GT (velui::typefaceData (i).getSize(), 4000u);
        // Stops the test on null, because the next line dereferences the pointer.
        ASSERT_NE (faces[(size_t) i], nullptr);
        EXPECT_GT (faces[(size_t) i]->getAscent(), 0.5f);
    }

    // The family names tell the built-in faces from a substitute supplied by the framework.
    EXPECT_TRUE (faces[0]->getName().contains ("Noto Sans"));
    EXPECT_TRUE (faces[2]->getName().contains ("Space Grotesk"));
    // Regular and bold must be separate objects, not one face handed out twice.
    EXPECT_NE (faces[0].get(), faces[1].get());
    EXPECT_EQ (&velui::typefaces(), &faces); // created once
}

// Looks each character up in every face its text's mask selects. Failures are expectations rather
// than assertions, so one run reports all the gaps.
TEST (Typefaces, EveryDrawnCharacterHasAGlyphInTheFaceThatDrawsIt)
{
    std::vector<CharacterMap> maps;
    for (int i = 0; i < 4; ++i)
        maps.emplace_back (velui::typefaceData (i));

    int checked = 0;

    for (const auto& drawn : everyDrawnText())
    {
        for (int face = 0; face < 4; ++face)
        {
            // Faces 0 and 1 answer to the text bit, 2 and 3 to the display bit. A text marked 2
            // gives 2 & 1 = 0 for face 0 and is skipped, but is checked in face 2.
            if ((drawn.faces & (face < 2 ? textFaces : displayFaces)) == 0)
                continue;

            for (auto t = drawn.text.getCharPointer(); ! t.isEmpty();)
            {
                // Steps by whole code points, not bytes, so a Japanese character is looked up
                // once.
                const auto c = t.getAndAdvance();
                ++checked;
                EXPECT_TRUE (maps[(size_t) face].hasGlyph (c))
                    << faceNames[face] << " has no glyph for U+" << juce::String::toHexString ((int) c).toUpperCase()
                    << " in \"" << drawn.text << "\"";
            }
        }
    }

    // Guards against passing on an empty or badly shortened list.
    EXPECT_GT (checked, 10000);
    // A character that no kit text uses is really absent, so the check can fail.
    EXPECT_FALSE (maps[0].hasGlyph (0x9F8D));
}

TEST (Typefaces, KitFontsUseTheBuiltInFacesWithHeightAndKerning)
{
    const auto& faces = velui::typefaces();
    struct Case
    {
        juce::Font font;
        int face;
        float height;
        float kerning;
    };
    const Case cases[] = {
        { velui::textFont (12.0f, false, 0.0f), 0, 12.0f, 0.0f },
        { velui::textFont (13.0f, true, 0.18f), 1, 13.0f, 0.18f },
        { velui::displayFont (14.5f, false, 0.0f), 2, 14.5f, 0.0f },
        { velui::displayFont (29.0f, true, 0.06f), 3, 29.0f, 0.06f },
    };

    for (const auto& c : cases)
    {
        // Compares the objects themselves, so a face of the same name loaded elsewhere would not
        // pass.
        EXPECT_EQ (c.font.getTypefacePtr().get(), faces[(size_t) c.face].get()) << c.face;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning);
    }
}

TEST (Typefaces, SliderTextBoxAndComboBoxDrawInTheBuiltInFaces)
{
    // The framework asks only the default look-and-feel for faces of fonts it builds itself, so the text box
    // and the combo box label must carry fonts made from the table.
    velui::LookAndFeel lookAndFeel (velui::sage, velui::paper);
    uitest::ParameterHost host;
    velui::Knob knob (host.tree, "compRatio", "Ratio", false);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setSize (80, 100);

    // The slider offers its text box just as a child component, so it is found by type.
    juce::Label* valueBox = nullptr;
    for (auto* child : knob.getSlider().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            valueBox = label;

    ASSERT_NE (valueBox, nullptr);
    EXPECT_EQ (valueBox->getFont().getTypefacePtr().get(), velui::typefaces()[2].get());
    EXPECT_FLOAT_EQ (valueBox->getFont().getHeight(), 14.5f);
    EXPECT_EQ (valueBox->getText(), "1.50 :1");

    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("Mastering Glue", 1);
    // Sizing the box lays out its label, whose bounds are checked below.
    box.setSize (230, 32);
    box.setSelectedId (1, juce::dontSendNotification);

    juce::Label* boxLabel = nullptr;
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            boxLabel = label;

    ASSERT_NE (boxLabel, nullptr);
    EXPECT_EQ (boxLabel->getFont().getTypefacePtr().get(), velui::typefaces()[0].get());
    // The label ends at 8 + 196 = 204, leaving 26 of the 230 pixels free on the right and one
    // pixel above and below.
    EXPECT_EQ (boxLabel->getBounds(), juce::Rectangle<int> (8, 1, 196, 30));
    EXPECT_EQ (lookAndFeel.getLabelFont (*boxLabel).getTypefacePtr().get(), velui::typefaces()[0].get());

    // JUCE expects no component to refer to a look-and-feel when it is destroyed, so both are
    // detached while everything still exists.
    box.setLookAndFeel (nullptr);
    knob.setLookAndFeel (nullptr);
}
