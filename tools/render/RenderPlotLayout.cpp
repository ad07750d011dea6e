#include "RenderPlotLayout.h"

#include "RenderReport.h"

#include <cmath>

namespace
{
constexpr float kPlotLeft = 76.0f, kPlotRight = 1132.0f;

// The lowest multiple of `step` at or below `value`, and the highest at or above it.
float floorTo (double value, float step)
{
    return step * (float) std::floor (value / step);
}
float ceilTo (double value, float step)
{
    return step * (float) std::ceil (value / step);
}

double finiteOr (double value, double fallback)
{
    return std::isfinite (value) ? value : fallback;
}

PlotPanel panel (float top, float bottom, float topDb, float bottomDb, float gridDb)
{
    return { juce::Rectangle<float>::leftTopRightBottom (kPlotLeft, top, kPlotRight, bottom), topDb, bottomDb, gridDb };
}
} // namespace

float PlotPanel::yFor (double db) const
{
    const double clamped = juce::jlimit ((double) bottomDb, (double) topDb, finiteOr (db, bottomDb));
    return area.getY() + (float) ((topDb - clamped) / (topDb - bottomDb)) * area.getHeight();
}

RenderPlotLayout RenderPlotLayout::forReport (const RenderReport& r)
{
    RenderPlotLayout l;
    l.seconds = r.sampleRate > 0.0 ? r.lengthSamples / r.sampleRate : 0.0;
    l.stepSeconds = r.sampleRate > 0.0 ? timelineStepSamples (r.sampleRate) / r.sampleRate : kTimelineStepSeconds;

    // Loudness: from 0 LUFS down to 18 LU below the quietest integrated reading or target, at least to -36.
    double quietest = std::min (finiteOr (r.input.integratedLufs, 0.0), finiteOr (r.output.integratedLufs, 0.0));
    if (r.engineSettings.alOn)
        quietest = std::min (quietest, (double) r.engineSettings.alTarget);
    l.loudness = panel (100.0f, 352.0f, 0.0f, juce::jlimit (-72.0f, -36.0f, floorTo (quietest - 18.0, 6.0f)), 6.0f);

    // Peaks: 27 dB up to at least 2 dB above the highest peak or the ceiling, and never below +3.
    double highest = finiteOr (r.output.truePeakDbtp, -100.0);
    if (r.engineSettings.limOn)
        highest = std::max (highest, (double) r.engineSettings.limCeiling);
    const float peaksTop = std::max (3.0f, ceilTo (highest + 2.0, 3.0f));
    l.peaks = panel (402.0f, 580.0f, peaksTop, peaksTop - 27.0f, 3.0f);

    // Gain change: boosts above 0 dB, reductions below, each side at least 3 and 6 dB.
    const auto& m = r.maxima;
    const double up = std::max ({ 0.0f, m.deqMaxBoostDb, m.alMaxGainDb });
    const double down =
        std::max ({ 0.0f, m.deqMaxCutDb, -m.alMinGainDb, m.compMaxGrDb, m.limMaxGrDb, m.safetyClipMaxDb });
    const float gainTop = std::max (3.0f, ceilTo (up + 1.0, 3.0f));
    const float gainBottom = std::min (-6.0f, -ceilTo (down + 1.0, 3.0f));
    l.gain = panel (632.0f, 836.0f, gainTop, gainBottom, gainTop - gainBottom > 24.0f ? 6.0f : 3.0f);

    l.figures = juce::Rectangle<float>::leftTopRightBottom (1170.0f, 60.0f, 1576.0f, 872.0f);
    return l;
}

float RenderPlotLayout::xForSeconds (double time) const
{
    const auto& a = loudness.area;
    const double fraction = seconds > 0.0 ? juce::jlimit (0.0, 1.0, time / seconds) : 0.0;
    return a.getX() + (float) fraction * a.getWidth();
}

float RenderPlotLayout::xForStep (int step) const
{
    return xForSeconds ((step + 0.5) * stepSeconds);
}
