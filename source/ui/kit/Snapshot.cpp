/*
 * Resizes a component, paints it into an image and can save that as a PNG. The component keeps the
 * new size afterwards.
 */
#include "ui/kit/Snapshot.h"

namespace velui
{

juce::Image renderSnapshot (juce::Component& component, int width, int height, float scale)
{
    component.setSize (width, height);
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

bool writeSnapshotPng (juce::Component& component, int width, int height, const juce::File& file, float scale)
{
    const auto image = renderSnapshot (component, width, height, scale);

    if (! image.isValid() || ! file.getParentDirectory().createDirectory())
        return false;

    // FileOutputStream opens an existing file at its end, so without the delete the new image
    // would follow the old bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

} // namespace velui
