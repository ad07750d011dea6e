/*
 * Draws the kit's widgets in a flat style of ink, paper and one accent colour, and supplies the
 * fonts and helpers that other components paint with. Buttons take their colours from two
 * component properties, velRole and velHeldOn, together with toggle and enabled state. Knobs are
 * painted in layers: shadow, body, then value ring and pointer. The body is kept as an image per
 * size, so a moving value repaints the cheap layers and copies the rest. The geometry of those
 * layers hangs on one scale factor, which has to agree between them.
 */
#include "ui/kit/LookAndFeel.h"

#include "ui/kit/TextRecorder.h"
#include "ui/kit/Typefaces.h"

namespace velui
{

namespace
{
juce::Font fontFrom (int typefaceIndex, float height, float kerning)
{
    const auto& face = typefaces()[(size_t) typefaceIndex];
    // A typeface that is null falls back to the default font, still at the requested height and
    // kerning.
    const juce::Font base = face != nullptr ? juce::Font (face) : juce::Font();
    return base.withHeight (height).withExtraKerningFactor (kerning);
}

bool isLitRole (const juce::String& role)
{
    return role == "accent" || role == "danger";
}

void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to, float thickness,
                juce::PathStrokeType::EndCapStyle ends)
{
    juce::Path arc;
    // Angles are in radians, clockwise from twelve o'clock; the final true starts a new sub-path
    // at the arc instead of joining it to an earlier point.
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, ends));
}

void fillCircle (juce::Graphics& g, juce::Point<float> c, float radius)
{
    g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
}

void strokeCircle (juce::Graphics& g, juce::Point<float> c, float radius, float thickness)
{
    g.drawEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius, thickness);
}
} // namespace

juce::Font textFont (float height, bool bold, float kerning)
{
    return fontFrom (bold ? notoSansJPBold : notoSansJPRegular, height, kerning);
}

juce::Font displayFont (float height, bool bold, float kerning)
{
    return fontFrom (bold ? spaceGroteskBold : spaceGroteskMedium, height, kerning);
}

// A component without the property counts as "ink", so a plain button needs no setup.
juce::String getRole (const juce::Component& component)
{
    const auto* role = component.getProperties().getVarPointer ("velRole");
    return role != nullptr ? role->toString() : juce::String ("ink");
}

// velHeldOn lets an owner show a button as on without touching its toggle state, and so without a
// toggle notification.
bool isDrawnOn (const juce::Button& button)
{
    return button.getToggleState() || (bool) button.getProperties().getWithDefault ("velHeldOn", false);
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                juce::Justification justification, juce::Colour colour, float fontHeight)
{
    g.setColour (colour);
    drawText (g, text, textFont (fontHeight, false, 0.12f), area, justification);
}

void drawSectionHeader (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    const auto font = textFont (13.0f, true, 0.18f);
    g.setFont (font);
    g.setColour (ink);

    float tw = 0.0f;

    if (text.isNotEmpty())
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // The true argument includes whitespace in the measured box. Empty text skips the
        // measurement and leaves tw at 0, so the line then starts 12 px in.
        tw = glyphs.getBoundingBox (0, -1, true).getWidth();
    }

    // Adds 2 px of slack to the measured width. With tw = 80 and the area starting at x = 10, the
    // text gets 82 px and the line starts at 102.
    drawText (g, text, font, juce::Rectangle<float> (area.getX(), area.getY(), tw + 2.0f, area.getHeight()),
              juce::Justification::centredLeft);

    g.setColour (ink.withAlpha ((juce::uint8) 0x80));
    const auto gx = area.getX() + tw + 12.0f;

    // A title that fills the area leaves no room, and a negative width must not reach fillRect.
    if (area.getRight() > gx)
        g.fillRect (juce::Rectangle<float> (gx, area.getY() + area.getHeight() * 0.5f, area.getRight() - gx, 1.0f));
}

// Under a different look-and-feel this returns ink and onAccentFor returns paper, so the pair
// still contrasts.
juce::Colour accentFor (juce::Component& component)
{
    if (auto* lf = dynamic_cast<LookAndFeel*> (&component.getLookAndFeel()))
        return lf->getAccent();

    return ink;
}

juce::Colour onAccentFor (juce::Component& component)
{
    if (auto* lf = dynamic_cast<LookAndFeel*> (&component.getLookAndFeel()))
        return lf->getOnAccent();

    return paper;
}

//==============================================================================
LookAndFeel::LookAndFeel (juce::Colour accentColour, juce::Colour onAccentColour)
    : accent (accentColour), onAccent (onAccentColour)
{
    const auto transparent = juce::Colours::transparentBlack;
    // 0x59 is 89 of 255, about 35 % opacity, so selected text stays readable through the
    // highlight.
    const auto selection = accent.withAlpha ((juce::uint8) 0x59);

    // These defaults apply to widgets that set no colour of their own. The accent entries are
    // copies taken here, at construction.
    setColour (juce::ResizableWindow::backgroundColourId, paper);
    setColour (juce::Label::textColourId, ink);
    setColour (juce::Slider::textBoxTextColourId, ink);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxHighlightColourId, selection);
    setColour (juce::TextEditor::backgroundColourId, paper);
    setColour (juce::TextEditor::textColourId, ink);
    setColour (juce::TextEditor::highlightColourId, selection);
    setColour (juce::TextEditor::highlightedTextColourId, ink);
    setColour (juce::TextEditor::outlineColourId, ink);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::CaretComponent::caretColourId, ink);
    setColour (juce::ComboBox::backgroundColourId, paper);
    setColour (juce::ComboBox::textColourId, ink);
    setColour (juce::ComboBox::outlineColourId, ink);
    setColour (juce::ComboBox::arrowColourId, ink);
    setColour (juce::PopupMenu::backgroundColourId, paper);
    setColour (juce::PopupMenu::textColourId, ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, onAccent);
    setColour (juce::TooltipWindow::backgroundColourId, ink);
    setColour (juce::TooltipWindow::textColourId, paper);
    setColour (juce::TooltipWindow::outlineColourId, ink);
}

//==============================================================================
void LookAndFeel::drawFlatButtonBackground (juce::Graphics& g, juce::Button& button, bool highlighted, bool down) const
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // The jmax calls keep the size from going negative on a button under 1.4 px; a 100 x 30 button
    // gives 98.6 x 28.6.
    const juce::Rectangle<float> r (0.7f, 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));

    const bool on = isDrawnOn (button);
    const bool enabled = button.isEnabled();
    const bool lit = isLitRole (getRole (button));

    // An on button is filled with accent for the "accent" and "danger" roles and with ink for
    // others; an off button is paper. Disabling replaces either on colour with rule.
    auto fill = on ? (lit ? accent : ink) : paper;

    if (! enabled)
        fill = on ? rule : paper;

    g.setColour (fill);
    g.fillRect (r);

    // The tint is laid over the paper fill of an off button; an on button keeps its solid colour.
    // Pressing (about 22 %) takes precedence over hovering (about 12 %).
    if (! on && (highlighted || down))
    {
        g.setColour (accent.withAlpha ((juce::uint8) (down ? 0x38 : 0x1F)));
        g.fillRect (r);
    }

    auto frame = (on && lit) ? accent : ink;

    if (! enabled)
        frame = rule;

    g.setColour (frame);
    g.drawRect (r, 1.4f);
}

void LookAndFeel::drawFlatButtonText (juce::Graphics& g, juce::Button& button) const
{
    const bool on = isDrawnOn (button);
    const auto role = getRole (button);

    // Has to mirror the fill chosen in drawFlatButtonBackground: onAccent on accent, paper on ink,
    // ink on paper. A change to one without the other can hide the text.
    auto colour = on ? (isLitRole (role) ? onAccent : paper) : ink;

    if (! button.isEnabled())
        colour = inkSoft;

    g.setColour (colour);
    // The text keeps 4 px clear on both sides and stays on one line. Bold is reserved for a
    // "danger" button that is on.
    drawFittedText (
        g, button.getButtonText(), displayFont (13.0f, role == "danger" && on, 0.08f),
        juce::Rectangle<int> (4, 0, juce::jmax (0, button.getWidth() - 8), juce::jmax (0, button.getHeight())),
        juce::Justification::centred, 1, 0.0f);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawFlatButtonBackground (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return displayFont (13.0f, false, 0.06f);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawFlatButtonText (g, button);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                    bool shouldDrawButtonAsDown)
{
    // Toggle buttons share the text buttons' drawing and show their state by fill, with no tick
    // box.
    drawFlatButtonBackground (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    drawFlatButtonText (g, button);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (paper);
    g.setColour (ink);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return textFont (14.5f, false, 0.0f);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const juce::Rectangle<float> r (0.7f, 0.7f, juce::jmax (0.0f, (float) width - 1.4f),
                                    juce::jmax (0.0f, (float) height - 1.4f));
    g.setColour (paper);
    g.fillRect (r);

    // The true argument also counts focus held by a child, such as the box's own text label.
    g.setColour (box.hasKeyboardFocus (true) ? accent : ink);
    g.drawRect (r, 1.4f);

    // The arrow is 9 px wide, centred 18 px from the right edge. In a box 120 px wide it spans
    // 97.5 to 106.5.
    const auto ax = (float) width - 18.0f;
    const auto my = (float) height * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (ax - 4.5f, my - 2.5f, ax + 4.5f, my - 2.5f, ax, my + 3.0f);
    g.setColour (ink);
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return textFont (14.0f, false, 0.0f);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Subtracting 34 ends the text 26 px before the right edge, clear of the arrow drawn by
    // drawComboBox: in a 120 px box the text ends at 94.
    label.setBounds (8, 1, box.getWidth() - 34, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The framework's drawing, with the text reported like every other text of the kit.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;

    // While the label is edited, its text editor shows the text, so drawing it here as well would
    // double it.
    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        // The line count is what fits in the height, but at least one: an area 40 px high with a
        // 14 px font allows 2 lines.
        drawFittedText (g, label.getText(), font, area, label.getJustificationType(),
                        juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                        label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

//==============================================================================
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The 2 px inset here has to match the one in knobBodyDiameter, or the reported diameter would
    // differ from the drawn one.
    const juce::Rectangle<float> r ((float) x + 2.0f, (float) y + 2.0f, juce::jmax (0.0f, (float) width - 4.0f),
                                    juce::jmax (0.0f, (float) height - 4.0f));
    const bool enabled = slider.isEnabled();

    if (enabled && slider.isMouseOverOrDragging())
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0x12));
        g.fillEllipse (r);
    }

    drawCachedKnob (g, r, sliderPos, rotaryStartAngle, rotaryEndAngle, enabled);
}

namespace
{
// The scale of the knob drawing: designed for a 27.5 px radius and scaled to the bounds within limits.
float knobScale (juce::Rectangle<float> r)
{
    // The shorter side decides: 44 x 60 gives 22 / 27.5 = 0.8. Sides of 55 px and more stay at 1,
    // those of 22 px and less at 0.4.
    return juce::jlimit (0.4f, 1.0f, juce::jmin (r.getWidth(), r.getHeight()) * 0.5f / 27.5f);
}

// 1. Drop shadow: six stacked discs, darker towards the knob.
void drawKnobShadow (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto c = r.getCentre();
    const auto s = knobScale (r);
    g.setColour (juce::Colour (0x0417140fu));
    // The discs shrink from 19.22 to 18.12 px in radius at full scale. Their low alphas add up
    // where they overlap, which gives the soft edge.
    for (int i = 6; i >= 1; --i)
        fillCircle (g, { c.x, c.y + 1.7f * s }, 17.9f * s + 0.22f * s * (float) i);
}
} // namespace

float LookAndFeel::knobBodyDiameter (juce::Rectangle<float> sliderBounds)
{
    // A slider area of 48 x 48 becomes 44 x 44 after the inset, so the scale is 0.8 and the body
    // about 28.6 px across.
    return 2.0f * 17.9f * knobScale (sliderBounds.reduced (2.0f));
}

void LookAndFeel::drawKnob (juce::Graphics& g, juce::Rectangle<float> r, float sliderPos, float startAngle,
                            float endAngle, bool enabled)
{
    drawKnobBody (g, r, true);
    drawKnobValue (g, r, sliderPos, startAngle, endAngle, enabled);
}

void LookAndFeel::drawCachedKnob (juce::Graphics& g, juce::Rectangle<float> r, float sliderPos, float startAngle,
                                  float endAngle, bool enabled)
{
    // The body does not depend on the value, so it is drawn once per size and copied afterwards. The copy lands
    // on whole pixels only when the face does and the context does not scale; otherwise everything is drawn.
    const bool pixelAligned = r.getX() == std::floor (r.getX()) && r.getY() == std::floor (r.getY())
                              && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;

    // Empty bounds also bypass the cache, so no image is stored for them.
    if (! pixelAligned || r.isEmpty())
    {
        drawKnob (g, r, sliderPos, startAngle, endAngle, enabled);
        return;
    }

    // Room around the face for a body that exceeds it: at the 0.4 scale floor the body is 14.3 px
    // across even if the face is 12 px wide.
    constexpr int margin = 4;
    const auto key = juce::Point<float> (r.getWidth(), r.getHeight());
    // The key is the exact face size, without position, so equal knobs anywhere share one image. A
    // new size adds an entry, and nothing here removes old ones.
    auto it = std::find_if (knobBodies.begin(), knobBodies.end(), [key] (const auto& b) { return b.first == key; });

    if (it == knobBodies.end())
    {
        // Partial pixels round up: a face 44.5 px wide gets an image of 45 + 8 = 53 px. The image
        // starts out transparent, so what lies behind the knob shows around the body.
        juce::Image body (juce::Image::ARGB, (int) std::ceil (r.getWidth()) + 2 * margin,
                          (int) std::ceil (r.getHeight()) + 2 * margin, true, juce::SoftwareImageType());
        juce::Graphics bg (body);
        drawKnobBody (bg, r.withPosition ((float) margin, (float) margin), false);
        knobBodies.emplace_back (key, body);
        // Adding an entry can invalidate the iterator from the search, so it is fetched again.
        it = std::prev (knobBodies.end());
    }

    // The order matters: the body copy has to cover the middle of the shadow, and the pointer has
    // to lie over the body.
    drawKnobShadow (g, r);
    g.setOpacity (1.0f); // an image is drawn with the alpha of the current colour
    // Subtracts the margin that was added when the body was drawn, which puts the face back
    // exactly at r.
    g.drawImageAt (it->second, (int) r.getX() - margin, (int) r.getY() - margin);
    drawKnobValue (g, r, sliderPos, startAngle, endAngle, enabled);
}

// Paints the parts that depend on size alone, from back to front. R is the body's radius and Rc
// the cap's, and lengths are multiples of these or of s. Anything that varies with value or
// enabled state belongs in drawKnobValue, because a stored body would keep its first look.
void LookAndFeel::drawKnobBody (juce::Graphics& g, juce::Rectangle<float> r, bool withShadow)
{
    using juce::Colour;
    using juce::PathStrokeType;

    // The drawing is designed for a 27.5 px radius and scaled to the bounds within limits.
    const auto c = r.getCentre();
    // Same formula as knobScale, which sizes the shadow; the two have to stay equal for the shadow
    // to fit the body.
    const auto s = juce::jlimit (0.4f, 1.0f, juce::jmin (r.getWidth(), r.getHeight()) * 0.5f / 27.5f);
    const auto R = 17.9f * s;
    const auto Rc = 13.9f * s;

    // 1. The shadow's 4/255 alpha would lose its colour in an image of its own, so a stored body leaves it out
    // and it is drawn directly.
    if (withShadow)
        drawKnobShadow (g, r);

    // 2. Body.
    {
        // Runs light to dark from upper left to lower right, the direction of light that the
        // highlights and the cap follow.
        juce::ColourGradient body (Colour (0xffe5e2dau), c.x - 0.72f * R, c.y - 0.72f * R, Colour (0xffb5b1a7u),
                                   c.x + 0.85f * R, c.y + 0.85f * R, false);
        body.addColour (0.55, Colour (0xffccc8beu));
        g.setGradientFill (body);
        fillCircle (g, c, R);
    }

    // 3. Knurling.
    for (int i = 0; i < 56; ++i)
    {
        // 56 strokes, about 6.4 degrees apart, alternate between two tints. The count is even, so
        // the alternation also holds where the last stroke meets the first.
        const auto theta = (float) i * juce::MathConstants<float>::twoPi / 56.0f;
        const auto dx = std::cos (theta);
        const auto dy = std::sin (theta);
        g.setColour (Colour (i % 2 == 0 ? 0x24b0aca2u : 0x2eedeae1u));
        // The strokes start just inside the cap's radius, and the cap painted later covers those
        // ends, leaving no gap at its edge.
        g.drawLine (c.x + 0.98f * Rc * dx, c.y + 0.98f * Rc * dy, c.x + 0.99f * R * dx, c.y + 0.99f * R * dy, 0.9f * s);
    }

    // 4. Body highlight.
    g.setColour (Colour (0x66f7f4ebu));
    // From 3.25 to 5.95 radians is about 186 to 341 degrees: up the left side, which faces the
    // light.
    strokeArc (g, c, 0.955f * R, 3.25f, 5.95f, s, PathStrokeType::butt);

    // 5. Cap ring and 6. cap shadow.
    g.setColour (Colour (0x1f8e897eu));
    strokeCircle (g, c, 1.05f * Rc, 1.3f * s);
    g.setColour (Colour (0x1f9a958au));
    // The counterpart on the right, about 6 to 174 degrees, shades the side away from the light.
    strokeArc (g, c, 1.08f * Rc, 0.1f, 3.04f, 1.6f * s, PathStrokeType::butt);

    // 7. Cap.
    const juce::Point<float> p (c.x - 0.4f * Rc, c.y - 0.48f * Rc);
    {
        // A radial gradient centred on p, up and left of the middle. Its radius is the distance to
        // the second point, about 2.29 Rc, so the shading runs unevenly across the cap.
        juce::ColourGradient cap (Colour (0xfff4f7f4u), p.x, p.y, Colour (0xff9bb0a1u), p.x + 1.62f * Rc,
                                  p.y + 1.62f * Rc, true);
        cap.addColour (0.34, Colour (0xffd5e0d9u));
        cap.addColour (0.66, Colour (0xffc5d5cau));
        cap.addColour (0.9, Colour (0xffa9bcaeu));
        g.setGradientFill (cap);
        fillCircle (g, c, Rc);
    }

    // 8. Cap gloss.
    {
        // Both ends have the same RGB and differ in alpha, so the gloss fades out without a change
        // of hue, ending about 0.65 Rc from p.
        juce::ColourGradient gloss (Colour (0x2ef4f7f4u), p.x, p.y, Colour (0x00f4f7f4u), p.x + 0.46f * Rc,
                                    p.y + 0.46f * Rc, true);
        g.setGradientFill (gloss);
        fillCircle (g, c, Rc);
    }

    // 9. Cap highlight and 10. cap outline.
    g.setColour (Colour (0x42f4f7f4u));
    strokeArc (g, c, 0.92f * Rc, 3.25f, 5.95f, s, PathStrokeType::butt);
    g.setColour (Colour (0x599bb0a1u));
    strokeCircle (g, c, Rc, 0.8f * s);
}

// Paints what changes with value or enabled state, over a body drawn directly or copied from the
// cache.
void LookAndFeel::drawKnobValue (juce::Graphics& g, juce::Rectangle<float> r, float sliderPos, float startAngle,
                                 float endAngle, bool enabled)
{
    using juce::Colour;
    using juce::PathStrokeType;

    const auto c = r.getCentre();
    // Has to equal the scale used in drawKnobBody, or ring and pointer would not fit the stored
    // body.
    const auto s = juce::jlimit (0.4f, 1.0f, juce::jmin (r.getWidth(), r.getHeight()) * 0.5f / 27.5f);
    const auto R = 17.9f * s;
    // Maps a position of 0..1 onto the sweep. From 1.25 pi to 2.75 pi, 0.5 gives 2 pi, which
    // points straight up.
    const auto a = startAngle + sliderPos * (endAngle - startAngle);

    // 11. Value ring, absent at the minimum.
    if (a > startAngle + 0.001f)
    {
        g.setColour (Colour (enabled ? 0xff7e9a88u : 0xffb3c4b8u));
        // At full scale the ring covers radii 19.65 to 22.35, outside the 17.9 body. Its rounded
        // ends would leave a dot even for a tiny arc, which is why the minimum is skipped.
        strokeArc (g, c, 21.0f * s, startAngle, a, 2.7f * s, PathStrokeType::rounded);
    }

    // 12. Pointer.
    const auto pointAt = [&] (float q) { return juce::Point<float> (c.x + q * std::sin (a), c.y - q * std::cos (a)); };
    g.setColour (Colour (enabled ? 0xff425248u : 0xff8f8a7eu));
    // Sine for x and negative cosine for y measure the angle clockwise from the top, as the arcs
    // do. The pointer ends at 11.4, inside the cap's 13.9.
    g.drawLine (juce::Line<float> (pointAt (2.2f * s), pointAt (11.4f * s)), 2.6f * s);

    // 13. Body outline.
    g.setColour (Colour (0x549f9a8du));
    strokeCircle (g, c, R, 0.7f * s);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label; the settings below override its font and colours. The
    // slider that asked for the label takes ownership of it.
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (displayFont (14.5f, false, 0.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, ink);
    // Background and outline stay invisible until the value is edited; then the paper fill and
    // accent frame mark the field.
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::backgroundWhenEditingColourId, paper);
    label->setColour (juce::Label::outlineWhenEditingColourId, accent);
    label->setColour (juce::Label::textWhenEditingColourId, ink);
    return label;
}

//==============================================================================
void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (ink);
    g.setColour (paper);
    g.setFont (textFont (13.5f, false, 0.0f));
    // Text keeps 8 px clear at the sides and 5 px above and below, in at most 4 lines; the jmax
    // calls keep a tiny tooltip from giving a negative size.
    g.drawFittedText (text, juce::Rectangle<int> (8, 5, juce::jmax (0, width - 16), juce::jmax (0, height - 10)),
                      juce::Justification::centredLeft, 4);
}

} // namespace velui
