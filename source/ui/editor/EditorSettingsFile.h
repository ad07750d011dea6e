#pragma once

#include <juce_core/juce_core.h>

// The user's own editor settings, shared by every instance: the size the user last chose, which new instances
// open at. A small XML file in the user's settings folder (Windows: the roaming application data folder;
// elsewhere the XDG config folder), read through the saved state's guarded reader and written atomically.
// Anything unreadable reads as the defaults.
class EditorSettingsFile
{
public:
    explicit EditorSettingsFile (juce::File fileToUse) : file (std::move (fileToUse)) {}

    // settings.xml in the user's settings folder (velmora/corvane, or Velmora\Corvane on Windows).
    static EditorSettingsFile forThisUser();

    // The scale new editors open at: the default when the file is missing, unreadable or holds no valid scale.
    float readDefaultScale() const;

    // Replaces the file in one step (a crash or a full disk leaves the old one); false when it could not.
    bool writeDefaultScale (float scale) const;

    const juce::File& getFile() const noexcept { return file; }

    // A settings file is a line or two; anything larger is not one of ours.
    static constexpr juce::int64 kMaxFileBytes = 4096;

private:
    juce::File file;
};
