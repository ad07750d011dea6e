// The history strip as the editor shows it over a scripted programme (two seconds of silence, a three-second
// burst the limiter alone reduces, silence): its columns put the burst where it played whatever the block size,
// it keeps its picture while the host sends nothing, and the pointer, a click and the window cells work.
#include "EditorTestSupport.h"

#include <cmath>

using editortest::EditorFixture;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kTickSeconds = refreshIntervalMs / 1000.0;

// Plays `seconds` of silence, or of a 997 Hz sine peaking at `amplitude`, through the processor in blocks of
// `block`, with a refresh tick every 41 ms of audio.
void play (VelmoraCorvaneProcessor& processor, VelmoraCorvaneEditor& editor, double seconds, float amplitude, int block)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    long long sample = 0;
    const auto total = (long long) (seconds * kRate);
    double sinceTick = 0.0;
    for (long long done = 0; done < total; done += block)
    {
        const int n = (int) std::min<long long> (block, total - done);
        buffer.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i, ++sample)
        {
            const auto x =
                amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * (double) sample / kRate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        processor.processBlock (buffer, midi);
        sinceTick += n / kRate;
        if (sinceTick >= kTickSeconds)
        {
            editor.refreshDisplay();
            sinceTick = 0.0;
        }
    }
    editor.refreshDisplay();
}

juce::Point<int> atColumn (const HistoryView& view, std::int64_t number)
{
    const auto plot = view.getPlotBounds();
    const auto shown = number - (view.getNewestShown() - HistoryColumns::kColumns + 1);
    return { plot.getX() + (int) ((2 * shown + 1) * plot.getWidth() / (2 * HistoryColumns::kColumns)),
             plot.getCentreY() };
}

void press (HistoryView& view, juce::Point<int> at)
{
    view.mouseDown (uitest::mouseEvent (view, at.toFloat(), at.toFloat(), juce::ModifierKeys::leftButtonModifier));
}
} // namespace

TEST (HistoryView, TheBurstsColumnsLieWhereItPlayedAtSmallAndLargeBlocks)
{
    for (const int block : { 32, 4096 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (block));
        VelmoraCorvaneProcessor processor;
        processor.setPlayConfigDetails (2, 2, kRate, block);
        processor.prepareToPlay (kRate, block);
        for (const char* id : { "compOn", "deqOn" })
            processor.parameters.getParameter (id)->setValueNotifyingHost (0.0f);
        VelmoraCorvaneEditor editor (processor);
        const auto& view = editor.history;
        const auto latency = processor.getLatencySamples() / kRate;

        play (processor, editor, 2.0, 0.0f, block);
        play (processor, editor, 3.0, 2.0f, block);
        play (processor, editor, 1.0, 0.0f, block);

        // 10 s over 400 columns: two spans, 25 ms, a column.
        const auto& columns = view.getColumns();
        ASSERT_EQ (columns.spansPerColumn(), 2);
        EXPECT_EQ (view.getNewestShown(), columns.newestColumn());
        EXPECT_NEAR ((double) view.getNewestShown(), 6.0 / 0.025 - 1.0, 1.0);

        std::int64_t first = -1, last = -1;
        float largest = 0.0f;
        for (auto c = view.getNewestShown() - HistoryColumns::kColumns + 1; c <= view.getNewestShown(); ++c)
        {
            HistorySpan column;
            if (columns.column (c, column) && column.outPeak > 0.1f)
            {
                first = first < 0 ? c : first;
                last = c;
                largest = std::max (largest, column.limGrDb);
            }
        }
        EXPECT_NEAR ((double) first, (2.0 + latency) / 0.025, 1.0);
        EXPECT_NEAR ((double) last, (5.0 + latency) / 0.025, 1.0);
        EXPECT_GT (largest, 5.0f);

        // The pointer over a column of the burst reads its figures.
        const auto text = view.describeColumnAt (atColumn (view, (first + last) / 2));
        EXPECT_TRUE (text.contains ("LIM ") && text.contains ("dBFS")) << text;
        EXPECT_TRUE (view.describeColumnAt (view.getPlotBounds().getBottomRight() + juce::Point<int> (5, 5)).isEmpty());
    }
}

TEST_F (EditorFixture, TheHistoryKeepsItsPictureWhileNoBlocksArrive)
{
    play (processor, *editor, 1.0, 0.5f, 512);
    const auto newest = editor->history.getNewestShown();
    const auto before =
        velui::renderSnapshot (editor->history, editor->history.getWidth(), editor->history.getHeight());
    for (int tick = 0; tick < 20; ++tick)
        editor->refreshDisplay();
    EXPECT_EQ (editor->history.getNewestShown(), newest);
    const auto after = velui::renderSnapshot (editor->history, editor->history.getWidth(), editor->history.getHeight());
    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST_F (EditorFixture, AClickFreezesTheHistoryAndAnotherLetsItFollow)
{
    auto& view = editor->history;
    play (processor, *editor, 1.0, 0.5f, 512);
    const auto frozenAt = view.getNewestShown();
    press (view, view.getPlotBounds().getCentre());
    EXPECT_TRUE (view.isFrozen());

    play (processor, *editor, 1.0, 0.5f, 512);
    EXPECT_EQ (view.getNewestShown(), frozenAt) << "the picture stays while frozen";

    press (view, view.getPlotBounds().getCentre());
    EXPECT_FALSE (view.isFrozen());
    editor->refreshDisplay();
    EXPECT_NEAR ((double) view.getNewestShown(), (double) frozenAt + 1.0 / 0.025, 2.0) << "and catches up";
}

TEST_F (EditorFixture, TheWindowCellsPickFiveTenOrThirtySecondsForTheProcessorsLife)
{
    auto& view = editor->history;
    EXPECT_EQ (view.getWindowSeconds(), 10);
    struct Case
    {
        int cell, seconds, spansPerColumn;
    };
    for (const auto& c : { Case{ 2, 30, 6 }, Case{ 0, 5, 1 }, Case{ 1, 10, 2 }, Case{ 2, 30, 6 } })
    {
        // The cells sit in the top line right of the title, 36 px apart at 100 %.
        const auto scale = editor->getScale();
        press (view, juce::Point<float> ((72.0f + 36.0f * (float) c.cell + 17.0f) * scale, 8.0f * scale).toInt());
        EXPECT_EQ (view.getWindowSeconds(), c.seconds);
        EXPECT_EQ (view.getColumns().spansPerColumn(), c.spansPerColumn);
        EXPECT_EQ (processor.historySeconds, c.seconds);
    }
    open();
    EXPECT_EQ (editor->history.getWindowSeconds(), 30) << "a window opened again keeps the pick";
}

// Under a host's content scale the picture is drawn at the screen's pixels, as it is at the same size picked in
// the editor: not a smaller picture stretched.
TEST_F (EditorFixture, UnderAHostsContentScaleTheHistoryKeepsTheScreensPixels)
{
    play (processor, *editor, 3.0, 1.5f, 512);
    auto& view = editor->history;
    editor->showAtScale (2.0f);
    const auto picked = velui::renderSnapshot (view, view.getWidth(), view.getHeight());
    const auto plot = view.getPlotBounds();
    editor->showAtScale (1.0f);
    const auto hosted = velui::renderSnapshot (view, view.getWidth(), view.getHeight(), 2.0f);
    ASSERT_EQ (hosted.getBounds(), picked.getBounds());

    int differing = 0;
    for (int y = plot.getY() + 2; y < plot.getBottom() - 2; ++y)
        for (int x = plot.getX() + 2; x < plot.getRight() - 2; ++x)
            differing += uitest::near (picked.getPixelAt (x, y), hosted.getPixelAt (x, y), 4) ? 0 : 1;
    EXPECT_LT (differing, plot.getWidth() * plot.getHeight() / 200)
        << differing << " of " << plot.getWidth() * plot.getHeight();
}
