#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The editor's parameter controls, one row each: which parameter, what the control says, what kind it is, in
// which view it shows and where it sits at 100 %. The editor builds, binds, shows and places its controls from
// this table alone, and the detail page captions its segment rows from it.
namespace editorcontrols
{

enum class Kind
{
    knob,        // a knob with its value and caption under the face
    compactKnob, // a smaller knob with its value beside the face (the Auto Level panel)
    toggle,      // a labelled switch
    segment      // a row of choice buttons, captioned above
};

enum class View
{
    topBar, // placed by the top bar (BYPASS)
    both,
    detail // shown only in the detail view
};

struct Row
{
    const char* parameterId;
    const char* label; // a knob's caption, a switch's text, or the caption over a segment row
    Kind kind;
    View view;
    juce::Rectangle<int> compact, detail; // the place in each view (a detail-only row has none in the compact one)
    const char* role = "ink";             // a switch's fill when on: "ink" or "danger"
};

// In construction order: the rows shown in both views, then the detail page's.
const std::vector<Row>& rows();

const Row* find (const juce::String& parameterId);

} // namespace editorcontrols
