// The editor's size as a VST3 host sees it: the host's content scale (a Windows display at 125 %, 150 % or 200 %)
// enlarges the editor by that much, and a window the host resizes keeps the view's shape within its limits.
#include "HostCheck.h"

#include "HostedEditor.h"
#include "ScreenPixels.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/EditorSettingsFile.h"

#include <cmath>
#include <iostream>

namespace
{
juce::String sizeOf (const juce::Component& c)
{
    return juce::String (c.getWidth()) + " x " + juce::String (c.getHeight());
}

// The check resizes the editor as a user's host window would, and the plug-in remembers that as the user's
// default size: the user's settings file is put back as it was found.
class KeptSettingsFile
{
public:
    KeptSettingsFile() : file (EditorSettingsFile::forThisUser().getFile()), existed (file.existsAsFile())
    {
        if (existed)
            file.loadFileAsData (bytes);
    }
    ~KeptSettingsFile()
    {
        if (existed)
            file.replaceWithData (bytes.getData(), bytes.getSize());
        else
            file.deleteFile();
    }
    KeptSettingsFile (const KeptSettingsFile&) = delete;
    KeptSettingsFile& operator= (const KeptSettingsFile&) = delete;

private:
    juce::File file;
    bool existed;
    juce::MemoryBlock bytes;
};
} // namespace

void HostCheck::checkEditorSize()
{
    if (loader.isLv2())
        return; // LV2 hosts have no content scale; the plug-in's own size menu is checked in its tests
    std::cout << "Editor size: the host's content scale and its resizing\n";
    if (! hasDisplayFor ("show the VST3 editor on"))
        return;

    auto instance = createInstance (48000.0, 512);
    if (instance == nullptr)
        return;
    prepare (*instance, 48000.0, 512);
    const KeptSettingsFile usersSettings;
    const ScopedXErrorsIgnored ignored;
    auto editor = openHostedEditor (*instance);
    expect (editor != nullptr, "the VST3 editor opens");
    if (editor == nullptr)
        return;

    using namespace editorlayout;
    const auto settlesAt = [&] (int width, int height)
    { return pumpMessagesUntil ([&] { return editor->getWidth() == width && editor->getHeight() == height; }, 5000); };
    expect (settlesAt (compactWidth, compactHeight), "at 100 % the editor is 1140 x 628: " + sizeOf (*editor));

    for (const float scale : { 1.25f, 1.5f, 2.0f, 1.0f })
    {
        editor->setScaleFactor (scale);
        const int width = juce::roundToInt ((float) compactWidth * scale);
        const int height = juce::roundToInt ((float) compactHeight * scale);
        const bool settled = settlesAt (width, height);
        expect (settled, "content scale " + juce::String (scale) + ": " + sizeOf (*editor) + " (asked "
                             + juce::String (width) + " x " + juce::String (height) + ")");
    }

    // The host drags its window to a square: the editor keeps its shape, 1500 px wide.
    editor->setSize (1500, 1500);
    const int height = juce::roundToInt (1500.0 * compactHeight / compactWidth);
    const bool kept = pumpMessagesUntil (
        [&] { return editor->getWidth() == 1500 && std::abs (editor->getHeight() - height) <= 1; }, 5000);
    expect (kept, "a square window asked for: " + sizeOf (*editor) + " (the view's shape is 1500 x "
                      + juce::String (height) + ")");

    closeHostedEditor (*instance, editor);
    instance->releaseResources();
}
