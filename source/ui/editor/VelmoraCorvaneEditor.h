#pragma once

#include "plugin/VelmoraCorvaneProcessor.h"
#include "ui/editor/DisplaySnapshot.h"
#include "ui/editor/EditorPanel.h"
#include "ui/editor/HistoryView.h"
#include "ui/kit/BrandPanel.h"
#include "ui/kit/ChoiceSegment.h"
#include "ui/kit/ComboBoxFollower.h"
#include "ui/kit/HintBar.h"
#include "ui/kit/Knob.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Toggle.h"
#include "ui/kit/TopBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// The plug-in window: a compact view (1140 x 492) and a detail view (1320 x 1012) with every control, painted
// displays of the published meter values and a 41 ms refresh. Both views are laid out at 100 % and drawn at the
// scale the user picks (the size menu, the drag corner or the host's resizing): one transform scales the painting
// and every child, so text, knobs and meters stay vectors drawn at the device's resolution. Members are declared in
// construction order; destruction runs backwards, so every attachment goes before its control and the look-and-feel
// goes last.
class VelmoraCorvaneEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VelmoraCorvaneEditor (VelmoraCorvaneProcessor&);
    ~VelmoraCorvaneEditor() override;

    void setDetailView (bool detail);
    bool isDetailView() const noexcept { return detailView; }

    // The user's pick of a size (60 % to 200 %): both views follow it, the project keeps it and new editors
    // open at it.
    void setScale (float newScale);
    // Shows both views at `newScale` without taking it as the user's pick: nothing is remembered (the snapshot
    // tool's pictures).
    void showAtScale (float newScale);
    float getScale() const noexcept { return scale; }
    // The current view's size at 100 %, which the layout and the painters work in.
    int layoutWidth() const noexcept;
    int layoutHeight() const noexcept;

    void attachHint (juce::Component& component, const juce::String& hintId);
    // attachHint for every parameter control below `parent` without a hint yet, with its parameter id.
    void attachParameterHints (juce::Component& parent);
    void showHint (const juce::String& hintId);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    // One refresh tick: copies the telemetry, lets the holds fall, updates the top bar and repaints what moves;
    // after a parameter change, the painted panels too.
    void refreshDisplay();
    // What a tick redraws, in the editor's own coordinates: the parts of the painting that follow the telemetry
    // (bars, lamps, figures). The rest of the window stays as drawn until it changes itself.
    juce::RectangleList<int> getMovingAreas() const;
    // What a tick redraws after a parameter changed: the painted panels whole (their switches and ranges show
    // there) as well as the moving areas.
    juce::RectangleList<int> getPanelAreas() const;
    // The meter panel's part of the moving areas: its bars, lamps and loudness lines.
    juce::RectangleList<int> getMeterAreas() const;
    // What the last tick asked to redraw.
    const juce::RectangleList<int>& getLastTickAreas() const noexcept { return lastTickAreas; }

    const DisplaySnapshot& getDisplay() const noexcept { return display; }

    // The 37 controls shown only in the detail view, in the controls table's order.
    std::vector<juce::Component*> getDetailControls();

    VelmoraCorvaneProcessor& processorRef;

private:
    void timerCallback() override;

    // The constructor's parts: the preset box, A/B, copy and view buttons in the top bar, and the guide's rows.
    void setUpTopBar();
    void attachGuideHints();

    // Painters, in paint order (each reads `display` and the stage switches only). Those of a panel draw in
    // its own coordinates.
    void paintReadouts (juce::Graphics&);
    void paintReadoutCard (juce::Graphics&, float x, float y, float width, const juce::String& title,
                           const juce::String& value, const juce::String& unit, const juce::String& caption,
                           bool highlighted);
    void paintStageCards (juce::Graphics&);
    void paintAutoLevelPanel (juce::Graphics&);
    void paintHandoffShares (juce::Graphics&);
    void paintMeters (juce::Graphics&);         // the MASTER panel's frame, then its parts:
    void paintMeterPanelRule (juce::Graphics&); // over the panels: the Auto Level panel's edge meets it
    void paintPeakMeters (juce::Graphics&);
    void paintLoudnessMeters (juce::Graphics&);
    void paintClipLamps (juce::Graphics&);
    void paintLoudnessLines (juce::Graphics&);
    void drawMeterBar (juce::Graphics&, float x, float value, float floorDb, juce::Colour fill);
    void paintDetailPage (juce::Graphics&);
    void paintSignalFlow (juce::Graphics&);
    void paintStatusLine (juce::Graphics&);
    // Each painter's parts that follow the telemetry, in layout coordinates at 100 %.
    void addMeterMovingAreas (juce::RectangleList<float>&) const;
    void addStageCardMovingAreas (juce::RectangleList<float>&) const;
    void addReadoutAndStatusMovingAreas (juce::RectangleList<float>&) const;
    void addSignalFlowMovingAreas (juce::RectangleList<float>&) const;
    // The status line's rate and latency, which a tick redraws only when they change.
    juce::String statusReadingText() const;
    juce::Rectangle<float> statusReadingArea() const;
    juce::RectangleList<int> toEditorArea (const juce::RectangleList<float>& layoutAreas) const;
    // True when a parameter moved since the last call (the panels draw the stage switches and Auto Level's range).
    bool parametersMovedSinceLastTick();

    bool isClipLampHit (juce::Point<int> position) const;
    void setUpSizeBox();
    // The size limits and aspect ratio of the current view, for the drag corner and the host.
    void updateSizeLimits();
    // Resizes the window to the current view at `newScale` (the layout follows in resized()).
    void resizeToScale (float newScale);
    void showScaleInSizeBox();
    void layOutControls();
    // The work area of the display the editor is on (or will open on), in the editor's own units; empty when no
    // display is known.
    juce::Rectangle<int> workArea() const;
    void showBandFrequency();
    int latencySamples() const { return processorRef.getLatencySamples(); }
    float publishedSampleRate() const { return processorRef.telemetry.load().sampleRate; }

public:
    velui::LookAndFeel lookAndFeel{ velui::sage, velui::paper };
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    velui::BrandPanel brandPanel;
    velui::TopBar topBar;
    velui::HintBar hintBar;
    juce::ComboBox presetBox;
    std::unique_ptr<velui::ComboBoxFollower> presetAttachment;
    juce::ComboBox sizeBox;

    // The parameter controls, built from the controls table (EditorControls) in its order, by parameter id.
    juce::Component& control (const juce::String& parameterId);
    velui::Knob& knob (const juce::String& parameterId);
    velui::Toggle& toggle (const juce::String& parameterId);
    velui::ChoiceSegment& segment (const juce::String& parameterId);

    juce::TextButton resetClipButton{ "RESET CLIP" }, resetIntButton{ "RESET INT" };

    // The painted panels, behind the controls that sit on them.
    EditorPanel readouts{ [this] (juce::Graphics& g) { paintReadouts (g); } };
    EditorPanel stageCards{ [this] (juce::Graphics& g) { paintStageCards (g); } };
    EditorPanel autoLevelPanel{ [this] (juce::Graphics& g) { paintAutoLevelPanel (g); } };
    EditorPanel signalFlow{ [this] (juce::Graphics& g) { paintSignalFlow (g); } };
    // Laid out in device pixels by itself, not scaled by a transform.
    HistoryView history{ lookAndFeel.getAccent() };

private:
    void buildControls();

    std::vector<std::unique_ptr<juce::Component>> controls;
    std::map<juce::String, juce::Component*> controlsById;
    bool detailView = false;
    float scale = 1.0f;
    // Set while the editor sizes itself, so that resized() tells its own changes from the user's and the host's.
    bool resizingItself = false;
    // Whether the user picked a size in this window: the last one becomes the default for new editors.
    bool userPickedScale = false;
    // The scale the user asked for; a view that does not fit the screen at it opens smaller.
    float preferredScale = 1.0f;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    DisplaySnapshot display;
    std::vector<float> parameterValuesSeen;
    juce::RectangleList<int> lastTickAreas;
    juce::String statusReadingSeen;
    HistoryView::Guides historyGuides() const;
    // Refreshes the frequency knob's text when the range multiplier changes.
    std::unique_ptr<velui::ParameterFollower> deqRangeWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraCorvaneEditor)
};
