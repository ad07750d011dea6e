/*
 * Builds the plug-in window's controls, lays them out at 100 % and keeps its painted displays
 * moving. The controls come from one table and are looked up by parameter id, so they have to
 * exist before the top bar, the hints and the band frequency are set up. A size change ends in
 * resized(), which derives the scale from the width, sets it as a transform on the children that
 * do not scale themselves, and lays them out in unscaled units. A timer tick copies the telemetry
 * into `display`, which the painters read, and repaints selected areas instead of the window.
 * View, scale and history length are also stored in the processor, which outlives the window.
 */
#include "ui/editor/VelmoraCorvaneEditor.h"

#include "dsp/stages/DynamicEq.h"
#include "plugin/FactoryPresets.h"
#include "ui/editor/EditorControls.h"
#include "ui/editor/EditorFormat.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/EditorScale.h"
#include "ui/editor/EditorSettingsFile.h"
#include "ui/kit/ControlGuide.h"
#include "ui/kit/Product.h"

VelmoraCorvaneEditor::VelmoraCorvaneEditor (VelmoraCorvaneProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p), brandPanel (velui::corvaneProduct())
{
    // Presses on the brand panel fall through to the editor beneath it.
    brandPanel.setInterceptsMouseClicks (false, false);

    setLookAndFeel (&lookAndFeel);
    // The tooltip window is a child of the editor, so the loops over getChildren() have to skip it
    // by pointer.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 250);

    addAndMakeVisible (brandPanel);
    addAndMakeVisible (topBar);
    addAndMakeVisible (hintBar);

    // Fills controlsById, which setUpTopBar(), showBandFrequency() and attachGuideHints() read.
    buildControls();
    setUpTopBar();
    setUpSizeBox();
    addAndMakeVisible (resetClipButton);
    addAndMakeVisible (resetIntButton);
    // Behind everything, so that the controls on them stay on top.
    for (auto* panel : { &signalFlow, &autoLevelPanel, &stageCards, &readouts })
        addAndMakeVisible (panel, 0);

    addAndMakeVisible (history);
    history.setWindowSeconds (processorRef.historySeconds);
    history.onWindowChange = [this] (int seconds) { processorRef.historySeconds = seconds; };

    resetClipButton.setTooltip ("Clear the latched CLIP IN / CLIP OUT lamps");
    resetClipButton.onClick = [this] { processorRef.resetClipLatches(); };
    resetIntButton.onClick = [this]
    {
        // This only asks the processor for the reset. The shown copy is blanked here as well, so
        // the repaint need not wait for a tick; the next tick overwrites it with whatever the
        // telemetry then holds.
        processorRef.requestIntegratedReset();
        display.inIntegratedLufs = TelemetryRecord::kNoLoudness;
        display.outIntegratedLufs = TelemetryRecord::kNoLoudness;
        repaint();
    };

    hintBar.onChange = [this] { repaint(); };

    showBandFrequency();

    // Runs once the controls are in place, because it finds them by walking the child components.
    attachGuideHints();

    // The drag corner and the host's resizing go through one constraint: the view's aspect ratio, 60 % to 200 %.
    setConstrainer (&sizeConstrainer);
    // Adds the drag corner as a child component, hence the ResizableCornerComponent tests in the
    // loops over the children.
    setResizable (true, true);
    setOpaque (true);

    // A tick repaints the areas that move; the controls there only change when they repaint themselves (a value,
    // a hover, a click), which clears their cached image, and in between they are copied, not drawn again. The
    // panels change on every tick and are drawn afresh; the history keeps its own picture.
    for (auto* c : getChildren())
        if (c != tooltipWindow.get() && dynamic_cast<juce::ResizableCornerComponent*> (c) == nullptr
            && dynamic_cast<EditorPanel*> (c) == nullptr && c != &history)
            c->setBufferedToImage (true);

    hintBar.setText ("Hover any control to read what it does.",
                     juce::String::fromUTF8 (u8"各コントロールにマウスを重ねると説明が表示されます。"));

    // The project's size, else the size the user last chose in any window.
    preferredScale = processorRef.uiScale > 0.0f ? editorscale::clampScale (processorRef.uiScale)
                                                 : EditorSettingsFile::forThisUser().readDefaultScale();
    scale = preferredScale;
    // Resizes the window and so lays out every child, which is why it follows all the set-up
    // above. The resize is marked as the editor's own, so opening a window does not count as the
    // user picking a size.
    setDetailView (processorRef.uiExpanded);
    startTimer (refreshIntervalMs);
}

void VelmoraCorvaneEditor::setUpTopBar()
{
    // Item ids start at 1 because a ComboBox uses 0 for no selection: preset 0 gets id 1, and
    // "Custom" takes the id after the last preset.
    for (int i = 0; i < kNumFactoryPresets; ++i)
        presetBox.addItem (factoryPresetName (i), i + 1);
    presetBox.addItem ("Custom", kNumFactoryPresets + 1);
    presetBox.setTooltip ("Factory preset");

    if (auto* preset = processorRef.parameters.getParameter ("preset"))
        presetAttachment =
            std::make_unique<velui::ComboBoxFollower> (*preset, presetBox, processorRef.parameters.undoManager);

    topBar.setLeading (presetBox);
    topBar.setTrailing (toggle ("bypass"));

    topBar.aButton.onClick = [this]
    {
        processorRef.abSlots.selectSlot (processorRef.parameters, 0);
        topBar.setActiveSlot (0);
    };
    topBar.bButton.onClick = [this]
    {
        processorRef.abSlots.selectSlot (processorRef.parameters, 1);
        topBar.setActiveSlot (1);
    };
    topBar.copyButton.onClick = [this] { processorRef.abSlots.copyActiveToOther (processorRef.parameters); };
    topBar.detailButton.onClick = [this] { setDetailView (! detailView); };

    topBar.setActiveSlot (processorRef.abSlots.getActiveSlot());
}

void VelmoraCorvaneEditor::attachGuideHints()
{
    // The buttons without a parameter (and BYPASS, whose guide row is its action's); every parameter control
    // then gets the row of its parameter id.
    const std::pair<juce::Component*, const char*> hints[] = {
        { &presetBox, "preset" },
        { &sizeBox, "act:size" },
        { &history, "act:history" },
        { &toggle ("bypass"), "act:bypass" },
        { &topBar.aButton, "act:a" },
        { &topBar.bButton, "act:b" },
        { &topBar.copyButton, "act:copy" },
        { &topBar.detailButton, "act:detail" },
        { &hintBar.languageButton, "act:lang" },
        { &hintBar.guideButton, "act:guide" },
        { &resetClipButton, "act:resetClip" },
        { &resetIntButton, "act:resetInt" },
    };
    for (const auto& [component, id] : hints)
        attachHint (*component, id);
    // Has to follow the loop: it passes over components that already carry a hint id, so BYPASS
    // keeps "act:bypass" instead of getting its parameter id.
    attachParameterHints (*this);
}

VelmoraCorvaneEditor::~VelmoraCorvaneEditor()
{
    // Stopped first, so that no tick reaches an editor that is being taken apart.
    stopTimer();
    // A size dragged to (the size menu writes its pick at once) becomes the default for new editors.
    if (userPickedScale)
        EditorSettingsFile::forThisUser().writeDefaultScale (preferredScale);

    // The editor must let go of the look-and-feel before that member is destroyed.
    setLookAndFeel (nullptr);
}

void VelmoraCorvaneEditor::buildControls()
{
    using editorcontrols::Kind;
    // Each kind needs its case in the switch: without one `c` stays null, and it is dereferenced
    // when the row is added to a view.
    for (const auto& row : editorcontrols::rows())
    {
        auto& tree = processorRef.parameters;
        std::unique_ptr<juce::Component> c;
        switch (row.kind)
        {
        case Kind::knob: c = std::make_unique<velui::Knob> (tree, row.parameterId, row.label, false); break;
        case Kind::compactKnob: c = std::make_unique<velui::Knob> (tree, row.parameterId, row.label, true); break;
        case Kind::toggle: c = std::make_unique<velui::Toggle> (tree, row.parameterId, row.label, row.role); break;
        case Kind::segment: c = std::make_unique<velui::ChoiceSegment> (tree, row.parameterId); break;
        }
        // The top bar takes its own; the detail page's show with the detail view.
        if (row.view == editorcontrols::View::both)
            addAndMakeVisible (*c);
        else if (row.view == editorcontrols::View::detail)
            addChildComponent (*c);
        // The map keeps a plain pointer and `controls` owns the component. The pointer is taken
        // before the move, which empties `c` but leaves the component at its address.
        controlsById[row.parameterId] = c.get();
        controls.push_back (std::move (c));
    }
}

juce::Component& VelmoraCorvaneEditor::control (const juce::String& parameterId)
{
    // Every id asked for is a row of the table: a missing one is a programming error.
    const auto found = controlsById.find (parameterId);
    jassert (found != controlsById.end());
    return *found->second;
}

velui::Knob& VelmoraCorvaneEditor::knob (const juce::String& parameterId)
{
    // The row's kind must match the accessor: asking here for a toggle's id makes the reference
    // cast throw std::bad_cast. toggle() and segment() work the same way.
    return dynamic_cast<velui::Knob&> (control (parameterId));
}

velui::Toggle& VelmoraCorvaneEditor::toggle (const juce::String& parameterId)
{
    return dynamic_cast<velui::Toggle&> (control (parameterId));
}

velui::ChoiceSegment& VelmoraCorvaneEditor::segment (const juce::String& parameterId)
{
    return dynamic_cast<velui::ChoiceSegment&> (control (parameterId));
}

std::vector<juce::Component*> VelmoraCorvaneEditor::getDetailControls()
{
    std::vector<juce::Component*> detail;
    // Walks the table, not the map, because the map is sorted by id and would lose the table's
    // order.
    for (const auto& row : editorcontrols::rows())
        if (row.view == editorcontrols::View::detail)
            detail.push_back (controlsById[row.parameterId]);
    return detail;
}

void VelmoraCorvaneEditor::setDetailView (bool detail)
{
    // Set before anything below, since layoutWidth() and layoutHeight() choose their sizes by it.
    detailView = detail;
    processorRef.uiExpanded = detail;

    brandPanel.compact = ! detail;
    brandPanel.repaint();

    const juce::String buttonText = detail ? "COMPACT" : "DETAIL";
    if (topBar.detailButton.getButtonText() != buttonText)
    {
        topBar.detailButton.setButtonText (buttonText);
        topBar.detailButton.repaint();
    }

    for (auto* c : getDetailControls())
        c->setVisible (detail);

    // The limits switch to the new view first, so that the resize after them is measured against
    // the view it belongs to.
    updateSizeLimits();
    // The fitted scale is not written back to preferredScale, so a view that had to open smaller
    // does not shrink the other one. At 150 % the detail view needs 1980 x 1518 and the compact
    // view 1710 x 738: on a 1920 x 1080 area only the detail view is reduced, and going back to
    // compact restores 150 %.
    resizeToScale (editorscale::fittingScale (preferredScale, layoutWidth(), layoutHeight(), workArea()));
    repaint();
}

int VelmoraCorvaneEditor::layoutWidth() const noexcept
{
    return detailView ? editorlayout::detailWidth : editorlayout::compactWidth;
}

int VelmoraCorvaneEditor::layoutHeight() const noexcept
{
    return detailView ? editorlayout::detailHeight : editorlayout::compactHeight;
}

void VelmoraCorvaneEditor::setUpSizeBox()
{
    for (size_t i = 0; i < editorscale::kSteps.size(); ++i)
        sizeBox.addItem (editorscale::describe (editorscale::kSteps[i]), (int) i + 1);
    sizeBox.setTooltip ("Window size");
    sizeBox.onChange = [this]
    {
        // The index is -1 while the box shows a scale between the steps as plain text, so it is
        // checked before it is used.
        const int index = sizeBox.getSelectedItemIndex();
        if (index >= 0 && index < (int) editorscale::kSteps.size())
            setScale (editorscale::kSteps[(size_t) index]);
    };
    topBar.setSizeControl (sizeBox);
}

void VelmoraCorvaneEditor::setScale (float newScale)
{
    // Clamps the value into preferredScale first, so the lines below store the clamped scale and
    // not the argument. resized() ignores this resize as the editor's own, which is why the pick
    // is recorded here.
    showAtScale (newScale);
    processorRef.uiScale = preferredScale;
    userPickedScale = true;
    EditorSettingsFile::forThisUser().writeDefaultScale (preferredScale);
}

void VelmoraCorvaneEditor::showAtScale (float newScale)
{
    preferredScale = editorscale::clampScale (newScale);
    // Not fitted to the work area, unlike a change of view: the scale asked for is the scale
    // shown.
    resizeToScale (preferredScale);
}

void VelmoraCorvaneEditor::updateSizeLimits()
{
    // A resize that arrives while the limits change counts as the editor's own. The setter
    // restores the former value on leaving, so these guards can nest.
    const juce::ScopedValueSetter<bool> itself (resizingItself, true);
    const auto smallest = editorscale::sizeAt (layoutWidth(), layoutHeight(), editorscale::kMinScale);
    const auto largest = editorscale::sizeAt (layoutWidth(), layoutHeight(), editorscale::kMaxScale);
    // Divided as doubles: 1140 / 492 is about 2.317, where integer division would give 2.
    sizeConstrainer.setFixedAspectRatio ((double) layoutWidth() / (double) layoutHeight());
    sizeConstrainer.setSizeLimits (smallest.getWidth(), smallest.getHeight(), largest.getWidth(), largest.getHeight());
}

void VelmoraCorvaneEditor::resizeToScale (float newScale)
{
    const juce::ScopedValueSetter<bool> itself (resizingItself, true);
    const auto size = editorscale::sizeAt (layoutWidth(), layoutHeight(), newScale);
    // setSize() does not call resized() when the size stays the same, so the layout is run
    // directly. Otherwise setSize() calls it before returning, while resizingItself is still true.
    if (size.getWidth() == getWidth() && size.getHeight() == getHeight())
        resized();
    else
        setSize (size.getWidth(), size.getHeight());
}

juce::Rectangle<int> VelmoraCorvaneEditor::workArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Before the editor is on screen it has no display of its own, so the primary one stands in.
    const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr)
        return {};
    // The host's content scale enlarges the editor beyond its own size.
    const auto hostScale = juce::jmax (0.1f, getTransform().getScaleFactor());
    // Only the size is divided, not the position: 1920 x 1040 under a host scale of 1.5 gives 1280
    // x 693. The 0.1 floor above keeps the divisor away from zero.
    const auto area = display->userArea.toFloat();
    return area.withSize (area.getWidth() / hostScale, area.getHeight() / hostScale).toNearestInt();
}

void VelmoraCorvaneEditor::showScaleInSizeBox()
{
    // The scale comes from a whole number of pixels and may miss a step slightly: one pixel of
    // 1140 is about 0.0009, well inside the 0.005 tolerance.
    for (size_t i = 0; i < editorscale::kSteps.size(); ++i)
        if (std::abs (editorscale::kSteps[i] - scale) < 0.005f)
        {
            // Without dontSendNotification the box would call setScale(), and a mere display of
            // the scale would be stored as the user's pick.
            sizeBox.setSelectedItemIndex ((int) i, juce::dontSendNotification);
            return;
        }
    sizeBox.setText (editorscale::describe (scale), juce::dontSendNotification);
}

void VelmoraCorvaneEditor::showBandFrequency()
{
    // The knob reads where the band is (the RANGE multiplier applied) and takes a typed band frequency; the
    // parameter keeps its own text for hosts.
    auto* range = processorRef.parameters.getParameter ("deqRange");
    auto& frequencyKnob = knob ("deqFreq");
    if (range == nullptr || ! frequencyKnob.isAttached())
        return;

    // Read from the parameter itself: this runs inside its change notification, before the tree's copy moves.
    const auto multiplier = [range]
    { return DynamicEq::rangeMultiplier (juce::roundToInt (range->convertFrom0to1 (range->getValue()))); };

    auto& slider = frequencyKnob.getSlider();
    // The two functions must stay inverses. With a multiplier of 2, a parameter value of 1000 Hz
    // reads as 2000 Hz, and typing 3000 Hz stores 1500 Hz.
    slider.textFromValueFunction = [multiplier] (double hz)
    { return editorformat::frequency ((float) hz * multiplier()); };
    slider.valueFromTextFunction = [multiplier] (const juce::String& text)
    { return (double) (editorformat::parseFrequency (text) / multiplier()); };
    slider.updateText();

    // A new range leaves the slider's value alone, so its text would go stale without this. The
    // follower holds a reference to the knob; it is declared after `controls` and is therefore
    // destroyed first.
    deqRangeWatch = std::make_unique<velui::ParameterFollower> (*range, [&frequencyKnob] (float)
                                                                { frequencyKnob.getSlider().updateText(); });
}

void VelmoraCorvaneEditor::attachHint (juce::Component& component, const juce::String& hintId)
{
    component.getProperties().set ("hintId", hintId);
    // The second argument also delivers events from nested children, so a control's inner parts
    // need no hint of their own.
    component.addMouseListener (this, true);
}

void VelmoraCorvaneEditor::attachParameterHints (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        const auto& childProperties = child->getProperties();
        // A control that gets its hint here is not searched further, as its listener covers what
        // is inside it. Anything else is descended into, which is how controls nested in other
        // components are reached.
        if (childProperties.contains ("parameterId") && ! childProperties.contains ("hintId"))
            attachHint (*child, childProperties["parameterId"].toString());
        else
            attachParameterHints (*child);
    }
}

void VelmoraCorvaneEditor::showHint (const juce::String& hintId)
{
    if (const auto* entry = velui::findGuideEntry (hintId))
    {
        hintBar.setText (juce::String::fromUTF8 (entry->textEn), juce::String::fromUTF8 (entry->textJa));
        return;
    }

    // An id without a guide row clears the bar, so the previous control's text does not stay under
    // the new one.
    hintBar.setText ({}, {});
    hintBar.repaint();
}

void VelmoraCorvaneEditor::mouseEnter (const juce::MouseEvent& e)
{
    // The event may come from an inner part, such as a knob's slider, so the search climbs until a
    // component carries an id; the nearest one wins. Where none does, the bar keeps its last text.
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
    {
        const auto id = c->getProperties()["hintId"].toString();

        if (id.isNotEmpty())
        {
            showHint (id);
            repaint();
            return;
        }
    }
}

bool VelmoraCorvaneEditor::isClipLampHit (juce::Point<int> position) const
{
    const int cw = editorlayout::contentWidth (layoutWidth());
    const int o = detailView ? 0 : 20;
    // The lamps' places are in the layout's units.
    const int x = juce::roundToInt ((float) position.x / scale), y = juce::roundToInt ((float) position.y / scale);

    // Both end rows count. At a scale of 1.5 a press at pixel 165 becomes 110 and hits, while 190
    // becomes 127 and misses.
    if (y < 106 || y > 125)
        return false;

    // Two spans of 68 units with a gap of 8 between them; the right edges are exclusive. They have
    // to stay in step with where the lamps are painted.
    return (x >= cw + o - 22 && x < cw + o + 46) || (x >= cw + o + 54 && x < cw + o + 122);
}

void VelmoraCorvaneEditor::mouseDown (const juce::MouseEvent& e)
{
    // The editor also hears presses on its hinted children; only its own area holds the lamps.
    if (e.eventComponent != this || ! isClipLampHit (e.getPosition()))
        return;

    processorRef.resetClipLatches();
    // Clears the shown copy too, so the lamps go dark with this repaint and not at the next tick.
    // A press on either lamp clears input and output on both channels.
    for (int c = 0; c < 2; ++c)
        display.clipInLatched[c] = display.clipOutLatched[c] = false;
    repaint();
}

void VelmoraCorvaneEditor::resized()
{
    const float newScale = editorscale::scaleForWidth (getWidth(), layoutWidth());
    // The threshold absorbs rounding to whole pixels: at a layout width of 1140 one pixel changes
    // the scale by about 0.0009 and is ignored, two pixels change it by about 0.0018 and count as
    // a pick. The settings file is left to the destructor, so a drag does not write it at every
    // step.
    if (! resizingItself && std::abs (newScale - scale) > 0.001f)
    {
        // The drag corner or the host's window: the user's pick.
        preferredScale = newScale;
        processorRef.uiScale = newScale;
        userPickedScale = true;
    }
    // Updated before the calls below, which read it for the size box and for the history's layout.
    scale = newScale;
    const auto transform = juce::AffineTransform::scale (scale);
    for (auto* c : getChildren())
        if (c != tooltipWindow.get() && dynamic_cast<juce::ResizableCornerComponent*> (c) == nullptr && c != &history)
            c->setTransform (transform);
    showScaleInSizeBox();
    layOutControls();
}

void VelmoraCorvaneEditor::layOutControls()
{
    using namespace editorlayout;
    const int W = layoutWidth(), H = layoutHeight();
    const int cw = contentWidth (W);
    // Measured from the content's left edge, not the window's, hence the `contentLeft +` in the
    // button bounds.
    const int resetX = resetRowX (W, detailView);

    brandPanel.setBounds (0, 0, 236, H);
    topBar.setBounds (contentLeft, topBarY, cw, topBarHeight);
    hintBar.setBounds (contentLeft, 50, cw, 32);
    resetIntButton.setBounds (contentLeft + resetX, resetRowY, 106, 22);
    resetClipButton.setBounds (contentLeft + resetX + 112, resetRowY, 120, 22);

    readouts.setBounds (contentLeft, readoutsY, readoutsWidth, readoutsHeight);
    // Index 2 is the third card. Its right edge is a window coordinate, so the content's left edge
    // is taken off again to get the panel's width.
    const int lastCardRight = stageCardX (2, detailView) + stageCardWidth (detailView);
    stageCards.setBounds (contentLeft, stageCardY, lastCardRight - contentLeft, stageCardHeight);
    // Ends 14 units before the reset buttons or at the content's width, whichever comes first.
    autoLevelPanel.setBounds (contentLeft, autoLevelPanelY, std::min (cw, resetX - 14), autoLevelPanelHeight);
    signalFlow.setBounds (signalFlowX, signalFlowY, contentLeft + cw - signalFlowX, signalFlowHeight);
    // Visibility is set here because the constructor adds this panel as visible along with the
    // others, and getDetailControls() covers only rows of the table.
    signalFlow.setVisible (detailView);
    history.setLayout ({ contentLeft, historyY (detailView), historyWidth, historyHeight (detailView) }, scale);

    // Hidden detail controls keep the places they last had.
    for (const auto& row : editorcontrols::rows())
        if (row.view == editorcontrols::View::both || (row.view == editorcontrols::View::detail && detailView))
            controlsById[row.parameterId]->setBounds (detailView ? row.detail : row.compact);
}

void VelmoraCorvaneEditor::timerCallback()
{
    refreshDisplay();
}

void VelmoraCorvaneEditor::refreshDisplay()
{
    // Assigns only the telemetry part of `display`, so the hold values survive from one tick to
    // the next.
    static_cast<TelemetryRecord&> (display) = processorRef.telemetry.load();
    for (size_t ch = 0; ch < 2; ++ch)
    {
        // A hold sinks by a fixed step but never below the current peak. With a step of 0.5 dB, a
        // hold of -6 dB over a peak of -10 dB falls to -6.5 dB, and a peak of -3 dB lifts it to -3
        // dB at once.
        display.inHoldDb[ch] = juce::jmax (display.inHoldDb[ch] - holdFallDbPerTick, display.inPeakDb[ch]);
        display.outHoldDb[ch] = juce::jmax (display.outHoldDb[ch] - holdFallDbPerTick, display.outPeakDb[ch]);
    }

    // The host's own bypass lights BYPASS too, while "bypass" itself stays as the user set it.
    const auto* bypass = processorRef.parameters.getRawParameterValue ("bypass");
    const bool bypassedByHost = processorRef.isBypassedByHost();
    const bool bypassed = (bypass != nullptr && bypass->load() > 0.5f) || bypassedByHost;
    toggle ("bypass").getProperties().set ("velHeldOn", bypassedByHost);
    // Bypass wins over the handoff text; with neither, the status is empty.
    const juce::String status = bypassed                ? juce::String ("BYPASSED")
                                : display.handoffActive ? juce::String::fromUTF8 (u8"AUTO-HANDOFF \u00b7 1+2+3")
                                                        : juce::String();

    // The top bar is drawn from a cached image, and a repaint discards it, so it is repainted only
    // when the status really differs.
    if (status != topBar.getStatusText() || bypassed != topBar.isStatusEmphasised())
    {
        topBar.setStatus (status, bypassed);
        topBar.repaint();
    }

    topBar.setActiveSlot (processorRef.abSlots.getActiveSlot());
    history.refresh (processorRef.engine.history(), historyGuides());
    // Call parametersMovedSinceLastTick() once per tick: it records the values as it compares
    // them, so a second call would find nothing moved.
    lastTickAreas = parametersMovedSinceLastTick() ? getPanelAreas() : getMovingAreas();
    if (const auto reading = statusReadingText(); reading != statusReadingSeen)
    {
        statusReadingSeen = reading;
        lastTickAreas.add (toEditorArea (juce::RectangleList<float> (statusReadingArea())));
    }
    for (const auto& area : lastTickAreas)
        repaint (area);
}

juce::RectangleList<int> VelmoraCorvaneEditor::toEditorArea (const juce::RectangleList<float>& layoutAreas) const
{
    juce::RectangleList<int> areas;
    // Rounded outwards, so no edge keeps stale pixels: 10 to 15 at a scale of 1.25 is 12.5 to
    // 18.75 and becomes 12 to 19. Empty areas are left out because rounding could turn them into a
    // pixel-wide strip.
    for (const auto& area : layoutAreas)
        if (! area.isEmpty())
            areas.add ((area * scale).getSmallestIntegerContainer());
    return areas;
}

juce::RectangleList<int> VelmoraCorvaneEditor::getMovingAreas() const
{
    // A painted part that follows the telemetry has to be reported by one of these helpers, or a
    // tick will not redraw it.
    juce::RectangleList<float> layoutAreas;
    addMeterMovingAreas (layoutAreas);
    addStageCardMovingAreas (layoutAreas);
    addReadoutAndStatusMovingAreas (layoutAreas);
    addSignalFlowMovingAreas (layoutAreas);
    return toEditorArea (layoutAreas);
}

juce::RectangleList<int> VelmoraCorvaneEditor::getMeterAreas() const
{
    juce::RectangleList<float> layoutAreas;
    addMeterMovingAreas (layoutAreas);
    return toEditorArea (layoutAreas);
}

juce::RectangleList<int> VelmoraCorvaneEditor::getPanelAreas() const
{
    juce::RectangleList<float> layoutAreas;
    // getBounds() leaves out the transform, so these are layout units and still need
    // toEditorArea(). A hidden panel, such as the signal flow in the compact view, adds nothing.
    for (const auto* panel : { &readouts, &stageCards, &autoLevelPanel, &signalFlow })
        if (panel->isVisible())
            layoutAreas.add (panel->getBounds().toFloat());
    auto areas = toEditorArea (layoutAreas);
    // Already in editor units, so it joins after the conversion. It brings in the meters, which
    // are not one of the panels above.
    areas.add (getMovingAreas());
    return areas;
}

HistoryView::Guides VelmoraCorvaneEditor::historyGuides() const
{
    const auto value = [this] (const char* id, float fallback)
    {
        const auto* raw = processorRef.parameters.getRawParameterValue (id);
        return raw != nullptr ? raw->load() : fallback;
    };
    // The defaults of Guides double as the fallbacks, so a missing parameter leaves its guide
    // unchanged.
    HistoryView::Guides guides;
    guides.ceilingDb = value ("limCeiling", guides.ceilingDb);
    guides.autoLevelOn = value ("alOn", 0.0f) > 0.5f;
    guides.targetLufs = value ("alTarget", guides.targetLufs);
    return guides;
}

bool VelmoraCorvaneEditor::parametersMovedSinceLastTick()
{
    const auto& parameters = processorRef.getParameters();
    // New entries start at -1, outside the normalised 0 to 1 range, so the first call reports a
    // change and the panels get drawn.
    parameterValuesSeen.resize ((size_t) parameters.size(), -1.0f);
    bool moved = false;
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto value = parameters.getUnchecked (i)->getValue();
        // There is no early exit once a change is found, because the remaining values still have
        // to be recorded for the next call.
        moved = moved || value != parameterValuesSeen[(size_t) i];
        parameterValuesSeen[(size_t) i] = value;
    }
    return moved;
}
