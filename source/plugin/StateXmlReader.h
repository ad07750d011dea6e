#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reads the XML text of a saved state (inside the framework's binary wrapping) or of a preset file. The
// framework's XML reader is trusted only with text in the shape the framework's own writer gives it: before the
// reader sees any text, one linear pass refuses everything else, so that no input of any size can make a restore
// hang, recurse without end or run long. What it refuses:
// - text that is not valid UTF-8 (the reader runs past its end), or larger than any state could be;
// - processing instructions after the XML declaration (inside an element, one followed by text makes the
//   reader loop forever without consuming input), a DOCTYPE and the entities it could declare;
// - names that are not XML names (the reader asserts, then takes them) and tags that do not match;
// - references other than XML's own five and character numbers;
// - more elements, attributes or references than a state holds by far (the reader recurses once per nesting
//   level, and the work of reading attributes and references grows with the square of their count).
// Whitespace, comments, CDATA and text between elements pass: the reader handles them, and the state code drops
// the text. Whatever follows the root element is never read, so it is not screened either.
class StateXmlReader
{
public:
    // The framework's binary wrapping of plug-in state: "VC2!", a little-endian text length, the text. Null
    // when the bytes are not wrapped XML or the text is refused.
    static std::unique_ptr<juce::XmlElement> readWrapped (const void* data, int sizeInBytes);

    // Plain UTF-8 XML text (a leading byte-order mark is skipped). Null when refused or unreadable.
    static std::unique_ptr<juce::XmlElement> readText (const char* text, size_t numBytes);

    // The screen alone: true when the reader may be given `text` (its first `numBytes` bytes, up to a NUL).
    static bool isSafeText (const char* text, size_t numBytes);

    // A saved state is about 6 KB: 53 elements, at most 50 attributes on one, and no references. The limits
    // leave room for forty times that and keep the slowest text within them to a few milliseconds.
    static constexpr size_t kMaxTextBytes = 256 * 1024;
    static constexpr int kMaxElements = 1024;
    static constexpr int kMaxAttributesPerElement = 256;
    // The reader grows an attribute's value by exactly one reference at a time, copying it each time.
    static constexpr int kMaxReferencesPerValue = 256;

private:
    static std::unique_ptr<juce::XmlElement> readScreened (const char* text, size_t numBytes);
};
