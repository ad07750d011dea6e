#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace velui
{

// One row of the bilingual control guide. All three texts are UTF-8: read them with juce::String::fromUTF8.
struct ControlGuideEntry
{
    const char* id;
    const char* textEn;
    const char* textJa;
};

constexpr int kNumControlGuideEntries = 58;

// The guide in the order the editor attaches its hints: parameter controls by parameter id, buttons without
// a parameter by an "act:" key.
extern const std::array<ControlGuideEntry, kNumControlGuideEntries> controlGuide;

// The first row whose id equals `id` exactly (case-sensitive), or nullptr.
const ControlGuideEntry* findGuideEntry (const juce::String& id);

} // namespace velui
