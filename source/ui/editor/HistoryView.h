#pragma once

#include "ui/editor/HistoryColumns.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The history strip: the last 5, 10 or 30 s of what the processor did, newest at the right. The output's level
// as a filled envelope with the input's behind it, the limiter's reduction as an area from the top, the
// compressor's and the dynamic EQ's as lines, Auto Level's ride, the output's short-term loudness, the ceiling
// (and Auto Level's target while it rides), and a mark under every column where the ceiling took anything.
//
// It lays itself out in device pixels at the editor's scale (it is not scaled by a transform like the rest), so
// the columns, drawn once each into a cached image that scrolls, are copied to the screen pixel for pixel. The
// pointer over the plot reads the column under it; a click freezes the picture or lets it follow again.
class HistoryView : public juce::Component
{
public:
    // What the strip draws beside the history: the limiter's ceiling, and Auto Level's target while it is on.
    struct Guides
    {
        float ceilingDb = -1.0f;
        bool autoLevelOn = false;
        float targetLufs = -14.0f;
        bool operator!= (const Guides& o) const
        {
            return ceilingDb != o.ceilingDb || autoLevelOn != o.autoLevelOn || targetLufs != o.targetLufs;
        }
    };

    explicit HistoryView (juce::Colour accent);

    // Places the strip over `layoutArea` (the editor's coordinates at 100 %) at `scale`.
    void setLayout (juce::Rectangle<int> layoutArea, float scale);
    // One refresh tick: takes what the processor wrote since the last and redraws the plot when a column is
    // complete (or the guides moved). Nothing arrives while the host is stopped, so the picture stays.
    void refresh (const ProcessingHistory& source, const Guides& guides);

    void setWindowSeconds (int seconds);
    int getWindowSeconds() const noexcept { return columns.getWindowSeconds(); }
    std::function<void (int seconds)> onWindowChange;
    void setFrozen (bool shouldFreeze);
    bool isFrozen() const noexcept { return frozen; }

    const HistoryColumns& getColumns() const noexcept { return columns; }
    // The newest column the picture shows, and the plot's area in the strip's own (device) pixels.
    std::int64_t getNewestShown() const noexcept { return newestShown; }
    juce::Rectangle<int> getPlotBounds() const noexcept { return plot; }
    // The figures of the column under `position` as the strip's top line shows them; empty off the plot.
    juce::String describeColumnAt (juce::Point<int> position) const;
    // The area a tick redraws: the plot, and the top line while it reads the pointer's column.
    juce::Rectangle<int> getTickArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    // Places at 100 % in the strip, which scale() takes to device pixels.
    float scaled (float layoutValue) const noexcept { return layoutValue * scale; }
    juce::Rectangle<float> scaled (juce::Rectangle<float> r) const noexcept { return r * scale; }
    juce::Rectangle<int> windowCell (int index) const;
    float bottomLineTop() const noexcept;    // the times and the legend
    int ringX (int position) const noexcept; // left edge of a ring position in the image
    std::int64_t columnAt (juce::Point<int> position) const;

    void rebuildImage();
    void drawColumn (std::int64_t number);
    void paintHeader (juce::Graphics&);
    void paintScales (juce::Graphics&);
    void paintPlot (juce::Graphics&);

    juce::Colour accent;
    HistoryColumns columns;
    juce::Image image; // kColumns columns at ring positions number % kColumns, plot-sized in device pixels
    juce::Rectangle<int> plot;
    float scale = 1.0f;
    float layoutHeight = 124.0f; // the strip's height at 100 %
    float imageScale = 1.0f;     // the screen's pixels per pixel of the strip: a host's content scale
    std::int64_t newestShown = -1;
    std::int64_t hoverColumn = -1;
    bool frozen = false;
    bool catchingUp = false; // unfrozen: the next refresh redraws every column

    Guides guides;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryView)
};
