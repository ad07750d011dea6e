/*
 * Reads a rectangle of an on-screen window back over a separate X connection and counts the pixels
 * close to a given colour. The error guard goes up before the image is requested and comes down
 * after the connection has closed, so a refused request gives no count instead of ending the
 * process. On other platforms there is no count and the guard does nothing.
 */
#include "ScreenPixels.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <cstdlib>

#if JUCE_LINUX
namespace
{
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace
#endif

std::optional<int> countShownPixels (juce::Component& onScreen, juce::Rectangle<int> area, juce::Colour colour)
{
#if JUCE_LINUX
    auto* peer = onScreen.getPeer();
    if (peer == nullptr || area.isEmpty())
        return std::nullopt;
    // A connection of our own: the server answers with what it shows, whichever client drew it.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;
    const auto window = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    const auto topLeft = peer->getComponent().getLocalPoint (&onScreen, area.getPosition()); // in the window
    peer->localToGlobal (onScreen.localPointToGlobal (area.getPosition())) - peer->getBounds().getPosition();
    // Xlib has one error handler for the whole process, so this covers other connections too. The
    // server refuses XGetImage when, for example, the window is not viewable.
    const ScopedXErrorsIgnored ignored;
    XImage* image = XGetImage (display, window, topLeft.x, topLeft.y, (unsigned) area.getWidth(),
                               (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    XSync (display, False);
    std::optional<int> count;
    if (image != nullptr)
    {
        // A pixel matches when each channel is within 6 of the colour: the fill, not the anti-aliased rim.
        const auto near = [] (unsigned long a, unsigned long b) { return std::abs ((int) a - (int) b) <= 6; };
        // Set only once an image exists: zero means no pixel matched, an empty result that nothing
        // could be read.
        count = 0;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Read as 8 bits a channel, red highest: 0x336699 gives 0x33, 0x66 and 0x99.
                const auto p = XGetPixel (image, x, y);
                *count += near ((p >> 16) & 0xff, colour.getRed()) && near ((p >> 8) & 0xff, colour.getGreen())
                                  && near (p & 0xff, colour.getBlue())
                              ? 1
                              : 0;
            }
        XDestroyImage (image);
    }
    XCloseDisplay (display);
    return count;
#else
    juce::ignoreUnused (onScreen, area, colour);
    return std::nullopt;
#endif
}

#if JUCE_LINUX
using ErrorHandler = int (*) (Display*, XErrorEvent*);
ScopedXErrorsIgnored::ScopedXErrorsIgnored() : previous ((void*) XSetErrorHandler (ignoreError)) {}
ScopedXErrorsIgnored::~ScopedXErrorsIgnored()
{
    XSetErrorHandler ((ErrorHandler) previous);
}
#else
ScopedXErrorsIgnored::ScopedXErrorsIgnored() = default;
ScopedXErrorsIgnored::~ScopedXErrorsIgnored() = default;
#endif
