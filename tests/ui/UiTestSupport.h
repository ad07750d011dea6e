#pragma once

#include "plugin/ParameterLayout.h"
#include "support/BareProcessor.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Snapshot.h"

#include <gtest/gtest.h>

namespace uitest
{

// The plug-in's 49 parameters on a bare processor, counting the gestures the controls open and close.
class ParameterHost : public testsupport::BareProcessor, private juce::AudioProcessorListener
{
public:
    ParameterHost() { addListener (this); }
    ~ParameterHost() override { removeListener (this); }

    juce::AudioProcessorValueTreeState tree{ *this, nullptr, "PARAMETERS", createParameterLayout() };
    int gesturesBegun = 0;
    int gesturesEnded = 0;

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.getParameter (id); }
    float plainValue (const juce::String& id) { return tree.getRawParameterValue (id)->load(); }

    // Sets a parameter the way a host automation change does.
    void hostSet (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gesturesBegun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gesturesEnded; }
};

// A click as the user makes it (the button toggles itself if it does so on click), delivered at once.
inline void click (juce::Button& button)
{
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

// A mouse event at `position` in `component`, as the main mouse source delivers it.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::Point<float> downPosition, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                             clicks, position != downPosition);
}

// Where rendered PNGs go: a folder next to the test program in the build tree, never the source tree.
inline juce::File snapshotFile (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("ui-snapshots")
        .getChildFile (name + ".png");
}

// Renders the component with the look-and-feel the editor uses over a paper background (as in the editor),
// writes the PNG for a person to look at and returns the image.
inline juce::Image render (juce::Component& component, juce::LookAndFeel& lookAndFeel, int width, int height,
                           const juce::String& name)
{
    component.setLookAndFeel (&lookAndFeel);
    const auto snapshot = velui::renderSnapshot (component, width, height);
    component.setLookAndFeel (nullptr);

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        g.fillAll (velui::paper);
        g.drawImageAt (snapshot, 0, 0);
    }

    const auto file = snapshotFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream));
    return image;
}

// True when every channel of `actual` is within `tolerance` of `expected` (both opaque colours).
inline bool near (juce::Colour actual, juce::Colour expected, int tolerance = 6)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// Pixels in `area` within `tolerance` of `colour`.
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 40)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++n;

    return n;
}

// Text colours are told apart at four times the size: glyph stems then cover whole pixels, so the darkest pixel
// of a text is the text's own colour. At the editor's size small text covers no pixel fully, and ink and soft ink
// (about 25 apart on each channel) are closer than any tolerance that counts anti-aliased text pixels.
constexpr int kTextColourScale = 4;

// True when the darkest pixel in `area` of `image` is `colour` (within a few steps) and nearer to it than to
// `other`: text over a lighter background, rendered at kTextColourScale, is drawn in `colour`.
inline ::testing::AssertionResult darkestIs (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                                             juce::Colour other)
{
    const auto sum = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
    juce::Colour darkest = juce::Colours::white;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (sum (image.getPixelAt (x, y)) < sum (darkest))
                darkest = image.getPixelAt (x, y);

    const auto distance = [darkest] (juce::Colour c)
    {
        return std::abs (darkest.getRed() - c.getRed()) + std::abs (darkest.getGreen() - c.getGreen())
               + std::abs (darkest.getBlue() - c.getBlue());
    };
    if (near (darkest, colour, 4) && distance (colour) < distance (other))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the darkest pixel in " << area.toString() << " is "
                                         << darkest.toDisplayString (false) << ", not "
                                         << colour.toDisplayString (false);
}

// The component as render() draws it, at kTextColourScale: its text in `area` (in the component's own
// coordinates) is drawn in `colour`, not in `other`.
inline ::testing::AssertionResult textIsDrawnIn (juce::Component& component, juce::LookAndFeel& lookAndFeel, int width,
                                                 int height, juce::Rectangle<int> area, juce::Colour colour,
                                                 juce::Colour other)
{
    component.setLookAndFeel (&lookAndFeel);
    const auto snapshot = velui::renderSnapshot (component, width, height, (float) kTextColourScale);
    component.setLookAndFeel (nullptr);
    juce::Image image (juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (velui::paper);
        g.drawImageAt (snapshot, 0, 0);
    }
    return darkestIs (image, area * kTextColourScale, colour, other);
}

// A laid-out part under a name, in the coordinates of the area it is laid out in.
struct Placed
{
    juce::String name;
    juce::Rectangle<int> bounds;
};

// Every part lies inside `area`, and no two overlap by more than `sharedBorder` pixels across (neighbouring
// buttons that draw one line between them share that many). A part squeezed to no area shows nothing and may
// sit anywhere.
inline void expectInsideWithoutOverlaps (const std::vector<Placed>& parts, juce::Rectangle<int> area,
                                         int sharedBorder = 0)
{
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (parts[i].bounds.isEmpty())
            continue;
        EXPECT_TRUE (area.contains (parts[i].bounds))
            << parts[i].name << " " << parts[i].bounds.toString() << " outside " << area.toString();
        for (size_t j = i + 1; j < parts.size(); ++j)
        {
            const auto common = parts[i].bounds.getIntersection (parts[j].bounds);
            EXPECT_TRUE (std::min (common.getWidth(), common.getHeight()) <= sharedBorder)
                << parts[i].name << " " << parts[i].bounds.toString() << " overlaps " << parts[j].name << " "
                << parts[j].bounds.toString();
        }
    }
}

// Parts in a row share their top edge (`edge` = top) or parts in a column their left edge (`edge` = left).
enum class Edge
{
    top,
    left
};
inline void expectAligned (const std::vector<Placed>& parts, Edge edge)
{
    const auto at = [edge] (const Placed& p) { return edge == Edge::top ? p.bounds.getY() : p.bounds.getX(); };
    for (const auto& p : parts)
        EXPECT_EQ (at (p), at (parts.front()))
            << p.name << " against " << parts.front().name << (edge == Edge::top ? " (top edge)" : " (left edge)");
}

} // namespace uitest
