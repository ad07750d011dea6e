// The editor's size: the steps and limits one constraint keeps for the menu, the drag corner and the host; the
// size a view opens at on a given screen; the size the project and the user's settings file remember.
#include "EditorTestSupport.h"

#include "ui/editor/EditorLayout.h"
#include "ui/editor/EditorScale.h"
#include "ui/editor/EditorSettingsFile.h"

#include <cmath>
#include <limits>

using editortest::EditorFixture;
using namespace editorscale;

namespace
{
constexpr int kCompact[] = { editorlayout::compactWidth, editorlayout::compactHeight };
constexpr int kDetail[] = { editorlayout::detailWidth, editorlayout::detailHeight };

EditorSettingsFile settingsFile()
{
    return EditorSettingsFile::forThisUser();
}

} // namespace

TEST (EditorScale, EveryStepSizesBothViewsAndReadsBackFromTheWidth)
{
    for (const float step : kSteps)
        for (const auto* view : { kCompact, kDetail })
        {
            const auto size = sizeAt (view[0], view[1], step);
            EXPECT_NEAR (scaleForWidth (size.getWidth(), view[0]), step, 0.001f) << step;
            // The aspect ratio stays the view's within a pixel of rounding.
            EXPECT_NEAR ((double) size.getHeight(), (double) size.getWidth() * view[1] / view[0], 1.0) << step;
        }
    EXPECT_EQ (sizeAt (1140, 492, 1.5f), juce::Rectangle<int> (1710, 738));
    EXPECT_EQ (describe (1.25f), "125 %");
}

TEST (EditorScale, ScalesOutsideTheLimitsAreHeldToThem)
{
    const struct
    {
        float given, held;
    } cases[] = {
        { 0.3f, kMinScale },
        { 0.6f, 0.6f },
        { 1.13f, 1.13f },
        { 2.0f, 2.0f },
        { 7.0f, kMaxScale },
        { 0.0f, kDefaultScale },
        { -1.5f, kDefaultScale },
        { std::numeric_limits<float>::quiet_NaN(), kDefaultScale },
        { std::numeric_limits<float>::infinity(), kDefaultScale },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (clampScale (c.given), c.held) << c.given;
    EXPECT_FLOAT_EQ (scaleForWidth (100, 1140), kMinScale);
    EXPECT_FLOAT_EQ (scaleForWidth (9000, 1140), kMaxScale);
}

// The work areas users master on: a 1080p screen under a taskbar at 100 %, 125 % and 150 % (its logical size),
// a 1280 x 720 laptop, a 4K screen, and one too small for anything.
TEST (EditorScale, AViewOpensAtTheLargestStepThatFitsUnderATitleBar)
{
    const struct
    {
        const char* screen;
        juce::Rectangle<int> area;
        float wanted, compact, detail;
    } cases[] = {
        { "1920 x 1040", { 0, 0, 1920, 1040 }, 1.0f, 1.0f, 0.9f },
        { "1080p at 125 %", { 0, 0, 1536, 832 }, 1.0f, 1.0f, 0.6f },
        { "1080p at 150 %", { 0, 0, 1280, 693 }, 1.0f, 1.0f, 0.6f },
        { "1280 x 720", { 0, 0, 1280, 720 }, 1.25f, 1.0f, 0.6f },
        { "4K", { 0, 0, 3840, 2100 }, 1.75f, 1.75f, 1.75f },
        { "4K, a size between the steps", { 0, 0, 3840, 2100 }, 1.13f, 1.13f, 1.13f },
        { "1080p, 200 % asked", { 0, 0, 1920, 1040 }, 2.0f, 1.5f, 0.9f },
        { "too small", { 0, 0, 500, 300 }, 1.0f, 0.6f, 0.6f },
        { "no display", {}, 1.5f, 1.5f, 1.5f },
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (fittingScale (c.wanted, kCompact[0], kCompact[1], c.area), c.compact) << c.screen;
        EXPECT_FLOAT_EQ (fittingScale (c.wanted, kDetail[0], kDetail[1], c.area), c.detail) << c.screen;
    }
}

TEST_F (EditorFixture, OneConstraintHoldsTheDragCornerAndTheHostToTheViewsShape)
{
    for (const bool detail : { false, true })
    {
        editor->setDetailView (detail);
        const auto* view = detail ? kDetail : kCompact;
        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), sizeAt (view[0], view[1], kMinScale).getWidth());
        EXPECT_EQ (constrainer->getMaximumWidth(), sizeAt (view[0], view[1], kMaxScale).getWidth());
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), (double) view[0] / view[1]);

        // What a host's window or the corner asks for is held to the view's shape and limits.
        for (const auto& asked : { juce::Rectangle<int> (0, 0, 4000, 300), juce::Rectangle<int> (0, 0, 200, 900),
                                   juce::Rectangle<int> (0, 0, 1500, 1500) })
        {
            auto bounds = asked;
            constrainer->checkBounds (bounds, editor->getBounds(),
                                      juce::Desktop::getInstance().getDisplays().getTotalBounds (true), false, false,
                                      true, true);
            EXPECT_GE (bounds.getWidth(), constrainer->getMinimumWidth()) << asked.toString();
            EXPECT_LE (bounds.getWidth(), constrainer->getMaximumWidth()) << asked.toString();
            EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), (double) view[0] / view[1], 0.01)
                << asked.toString();
        }
    }
}

TEST_F (EditorFixture, BothViewsFollowTheSizeTheUserPicks)
{
    EXPECT_FLOAT_EQ (editor->getScale(), 1.0f);
    EXPECT_EQ (editor->sizeBox.getText(), "100 %");

    editor->setScale (1.5f);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1710, 942));
    EXPECT_EQ (editor->sizeBox.getText(), "150 %");
    EXPECT_FLOAT_EQ (processor.uiScale, 1.5f);
    // The layout stays at 100 %; one transform draws it larger.
    EXPECT_EQ (editor->topBar.getBounds(),
               juce::Rectangle<int> (editorlayout::contentLeft, editorlayout::topBarY,
                                     editorlayout::contentWidth (1140), editorlayout::topBarHeight));
    EXPECT_EQ (editor->getLocalArea (&editor->topBar, editor->topBar.getLocalBounds()).getX(),
               juce::roundToInt (1.5f * editorlayout::contentLeft));

    editor->setDetailView (true);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1980, 1680));
    editor->setDetailView (false);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1710, 942));

    // The drag corner (or a host's window) resizes to a size between the steps: the user's pick too.
    editor->setSize (1288, 556);
    EXPECT_NEAR (editor->getScale(), 1288.0f / 1140.0f, 0.001f);
    EXPECT_EQ (editor->sizeBox.getText(), "113 %");
    EXPECT_NEAR (processor.uiScale, 1.13f, 0.001f);
}

TEST_F (EditorFixture, AProjectReopensAtItsSizeAndAnOlderOneAtTheUsersDefault)
{
    editor->setScale (1.25f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    editor.reset();

    settingsFile().writeDefaultScale (0.75f);
    {
        VelmoraCorvaneProcessor reopened;
        reopened.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_FLOAT_EQ (reopened.uiScale, 1.25f);
        VelmoraCorvaneEditor window (reopened);
        EXPECT_FLOAT_EQ (window.getScale(), 1.25f);
    }

    // A state without the field (every state before it) opens at the user's default, and saves none back.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    xml->removeAttribute ("uiScale");
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);
    VelmoraCorvaneProcessor old;
    old.setStateInformation (older.getData(), (int) older.getSize());
    EXPECT_FLOAT_EQ (old.uiScale, 0.0f);
    {
        VelmoraCorvaneEditor window (old);
        EXPECT_FLOAT_EQ (window.getScale(), 0.75f);
    }
    juce::MemoryBlock saved;
    old.getStateInformation (saved);
    auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (savedXml, nullptr);
    EXPECT_FALSE (savedXml->hasAttribute ("uiScale"));
}

TEST_F (EditorFixture, TheSizeLastPickedBecomesTheDefaultForNewWindows)
{
    editor->setScale (1.75f);
    EXPECT_FLOAT_EQ (settingsFile().readDefaultScale(), 1.75f);

    // A size dragged to is written when its window closes.
    editor->setSize (1368, 590);
    editor.reset();
    EXPECT_NEAR (settingsFile().readDefaultScale(), 1.2f, 0.001f);

    VelmoraCorvaneProcessor another;
    VelmoraCorvaneEditor window (another);
    EXPECT_NEAR (window.getScale(), 1.2f, 0.001f);
    // The A/B slots do not carry the size: recalling one leaves it.
    another.abSlots.selectSlot (another.parameters, 1);
    EXPECT_NEAR (window.getScale(), 1.2f, 0.001f);
}

// What the user's settings folder may hold instead of our file: each reads as the default size, never a crash.
TEST (EditorSettingsFileTest, AnUnreadableFileReadsAsTheDefaults)
{
    const juce::TemporaryFile temporary;
    const auto file = temporary.getFile();
    const EditorSettingsFile settings (file);
    const auto valid = [] (const char* scale) {
        return juce::String ("<?xml version=\"1.0\"?>\n<CorvaneSettings version=\"1\" editorScale=\"") + scale
               + "\"/>\n";
    };
    const auto bytes = [] (const juce::String& text)
    { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    juce::MemoryBlock binary;
    for (int i = 0; i < 512; ++i)
        binary.append (&i, 1);
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "empty", {} },
        { "truncated", juce::MemoryBlock (valid ("1.5").toRawUTF8(), 40) },
        { "binary", binary },
        { "huge", bytes (valid ("1.5").paddedRight (' ', 100000)) },
        { "another root", bytes ("<PARAMETERS editorScale=\"1.5\"/>") },
        { "a word", bytes (valid ("big")) },
        { "negative", bytes (valid ("-1.5")) },
        { "outside the limits", bytes (valid ("1e9")) },
        { "not a number", bytes (valid ("nan")) },
        { "a hang for the XML parser", bytes ("<CorvaneSettings editorScale=\"1.5\"><?x?>a</CorvaneSettings>") },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.what;
        EXPECT_FLOAT_EQ (settings.readDefaultScale(), kDefaultScale) << c.what;
    }

    ASSERT_TRUE (file.deleteFile());
    EXPECT_FLOAT_EQ (settings.readDefaultScale(), kDefaultScale) << "missing";
    ASSERT_TRUE (file.replaceWithText (valid ("1.5")));
    EXPECT_FLOAT_EQ (settings.readDefaultScale(), 1.5f);
}

TEST (EditorSettingsFileTest, WritingReplacesTheFileInOneStep)
{
    const juce::TemporaryFile folder;
    const auto file = folder.getFile().getChildFile ("velmora").getChildFile ("settings.xml");
    const EditorSettingsFile settings (file);

    EXPECT_TRUE (settings.writeDefaultScale (1.25f)); // the folder is made as needed
    EXPECT_FLOAT_EQ (settings.readDefaultScale(), 1.25f);
    EXPECT_TRUE (settings.writeDefaultScale (0.9f));
    EXPECT_FLOAT_EQ (settings.readDefaultScale(), 0.9f);
    // Nothing is left beside it, and a scale outside the limits writes nothing.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_FALSE (settings.writeDefaultScale (5.0f));
    EXPECT_FLOAT_EQ (settings.readDefaultScale(), 0.9f);
    folder.getFile().deleteRecursively();
}
