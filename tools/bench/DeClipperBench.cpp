#include "EngineBench.h"

#include "DemoProgramme.h"
#include "dsp/StageSettings.h"

namespace
{
// The de-clipper alone over 4 s at 48 kHz: the clipped demo programme (typical), and a full-scale square
// wave whose long flat runs make every sample search the whole window (the worst case).
void deClipperAlone (benchmark::State& state, bool square)
{
    auto programme = makeDemoProgramme (kStageBenchRate, kBenchSeconds);
    const int length = programme.getNumSamples();
    if (square)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                programme.setSample (c, i, (i / 240) % 2 == 0 ? 1.0f : -1.0f);

    auto settings = defaultDeClipperSettings();
    settings.on = true;
    runStageAlone<DeClipper> (state, programme, settings);
}
} // namespace

BENCHMARK_CAPTURE (deClipperAlone, clipped_demo_48k, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (deClipperAlone, full_scale_square_48k, true)->Unit (benchmark::kMillisecond);
