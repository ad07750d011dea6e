// The history's spans: 1/80 s of samples each at any rate and in pieces of any size, the largest magnitudes of
// every sample, the stages' largest readings, and a ring that refuses spans it no longer holds.
#include "dsp/meters/HistoryRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The span sample `j` belongs to: span k holds the samples from floor (k fs / 80) up to floor ((k + 1) fs / 80).
std::uint64_t spanOf (std::uint64_t j, double fs)
{
    std::uint64_t k = (std::uint64_t) ((double) j * ProcessingHistory::kSpansPerSecond / fs);
    while (std::floor ((double) (k + 1) * fs / ProcessingHistory::kSpansPerSecond) <= (double) j)
        ++k;
    while (k > 0 && std::floor ((double) k * fs / ProcessingHistory::kSpansPerSecond) > (double) j)
        --k;
    return k;
}

// Feeds `in` as the input and `out` as the output in pieces of `piece` samples, with `readingsAt` giving each
// piece's readings from the index of its last sample.
template <typename ReadingsAt>
void feed (HistoryRecorder& recorder, ProcessingHistory& history, const std::vector<float>& in,
           const std::vector<float>& out, int piece, ReadingsAt readingsAt)
{
    const int length = (int) in.size();
    for (int start = 0; start < length; start += piece)
    {
        const int n = std::min (piece, length - start);
        recorder.addPiece (in.data() + start, in.data() + start, out.data() + start, out.data() + start, n,
                           readingsAt (start + n - 1), history);
    }
}

HistoryRecorder::Readings noReadings (int)
{
    return {};
}
} // namespace

TEST (HistoryRecorder, SpansAreAnEightiethOfASecondAtAnyRateAndPieceSize)
{
    struct Case
    {
        double fs;
        int piece;
    };
    const Case cases[] = { { 44100.0, 256 }, { 44100.0, 7 },   { 48000.0, 256 },
                           { 96000.0, 100 }, { 22050.0, 256 }, { 8000.0, 256 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.fs) + " Hz, pieces of " + std::to_string (c.piece));
        HistoryRecorder recorder;
        ProcessingHistory history;
        recorder.prepare (c.fs);

        // Two seconds and a bit of silence with one impulse at 1.3 s, its sign negative.
        const int length = (int) (2.05 * c.fs);
        const int impulseAt = (int) (1.3 * c.fs);
        std::vector<float> in ((size_t) length, 0.0f), out ((size_t) length, 0.0f);
        out[(size_t) impulseAt] = -0.5f;
        in[(size_t) impulseAt + 1] = 0.25f;
        feed (recorder, history, in, out, c.piece, noReadings);

        EXPECT_EQ (history.spansWritten(), spanOf ((std::uint64_t) length, c.fs));
        HistorySpan span;
        for (std::uint64_t k = 0; k < history.spansWritten(); ++k)
        {
            ASSERT_TRUE (history.read (k, span));
            EXPECT_EQ (span.outPeak, k == spanOf ((std::uint64_t) impulseAt, c.fs) ? 0.5f : 0.0f) << k;
            EXPECT_EQ (span.inPeak, k == spanOf ((std::uint64_t) impulseAt + 1, c.fs) ? 0.25f : 0.0f) << k;
        }
    }
}

TEST (HistoryRecorder, ASpanKeepsTheLargestReadingsOfThePiecesEndingInIt)
{
    // At 48 kHz a span is 600 samples: pieces of 100 end six times in each.
    HistoryRecorder recorder;
    ProcessingHistory history;
    recorder.prepare (48000.0);
    const std::vector<float> silence (1200, 0.0f);
    feed (recorder, history, silence, silence, 100,
          [] (int last)
          {
              HistoryRecorder::Readings r;
              const float x = (float) (last / 100); // 0 .. 11, one per piece
              r.limGrDb = last < 600 ? x : 11.0f - x;
              r.compGrDb = 0.5f * x;
              r.deqGainDb = last == 299 ? -4.0f : 1.0f; // a cut larger than any boost in the first span
              r.alGainDb = x;
              r.ceilingTakenDb = last == 899 ? 0.3f : 0.0f;
              r.flags = last < 600 ? 0u : HistorySpan::bypassed;
              return r;
          });

    ASSERT_EQ (history.spansWritten(), 2u);
    HistorySpan first, second;
    ASSERT_TRUE (history.read (0, first));
    ASSERT_TRUE (history.read (1, second));
    EXPECT_EQ (first.limGrDb, 5.0f);
    EXPECT_EQ (second.limGrDb, 5.0f); // 11 - 6 at the span's first piece
    EXPECT_EQ (second.compGrDb, 5.5f);
    EXPECT_EQ (first.deqGainDb, -4.0f);
    EXPECT_EQ (second.deqGainDb, 1.0f);
    EXPECT_EQ (first.alGainDb, 5.0f) << "the ride as the span ends";
    EXPECT_EQ (first.ceilingTakenDb, 0.0f);
    EXPECT_EQ (second.ceilingTakenDb, 0.3f);
    EXPECT_EQ (first.flags, 0u);
    EXPECT_EQ (second.flags, (std::uint32_t) HistorySpan::bypassed);
}

TEST (HistoryRecorder, ASpanNoPieceEndsInKeepsTheReadingsBeforeIt)
{
    // At 8 kHz a span is 100 samples: a piece of 256 finishes two spans before it ends, which take the readings
    // of the piece before.
    HistoryRecorder recorder;
    ProcessingHistory history;
    recorder.prepare (8000.0);
    const std::vector<float> silence (768, 0.0f);
    feed (recorder, history, silence, silence, 256,
          [] (int last)
          {
              HistoryRecorder::Readings r;
              r.limGrDb = last < 256 ? 2.0f : 7.0f;
              return r;
          });
    const float expected[] = { 0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 7.0f, 7.0f };
    ASSERT_EQ (history.spansWritten(), 7u);
    for (std::uint64_t k = 0; k < 7; ++k)
    {
        HistorySpan span;
        ASSERT_TRUE (history.read (k, span));
        EXPECT_EQ (span.limGrDb, expected[k]) << k;
    }
}

TEST (HistoryRecorder, NonFiniteSamplesAreLeftOutOfTheLevels)
{
    HistoryRecorder recorder;
    ProcessingHistory history;
    recorder.prepare (48000.0);
    std::vector<float> in (600, 0.1f), out (600, 0.2f);
    in[5] = std::numeric_limits<float>::quiet_NaN();
    in[300] = std::numeric_limits<float>::infinity() * 0.0f;
    out[598] = -std::numeric_limits<float>::quiet_NaN();
    feed (recorder, history, in, out, 256, noReadings);
    HistorySpan span;
    ASSERT_TRUE (history.read (0, span));
    EXPECT_EQ (span.inPeak, 0.1f);
    EXPECT_EQ (span.outPeak, 0.2f);
}

TEST (ProcessingHistory, ReadsOnlySpansItStillHolds)
{
    ProcessingHistory history;
    HistorySpan span;
    EXPECT_FALSE (history.read (0, span)) << "nothing written yet";

    const int total = ProcessingHistory::kCapacity + 10;
    for (int i = 0; i < total; ++i)
    {
        span.limGrDb = (float) i;
        history.write (span);
    }
    EXPECT_EQ (history.spansWritten(), (std::uint64_t) total);
    EXPECT_FALSE (history.read (9, span)) << "overwritten";
    EXPECT_FALSE (history.read ((std::uint64_t) total, span)) << "not written yet";
    ASSERT_TRUE (history.read (10, span));
    EXPECT_EQ (span.limGrDb, 10.0f);
    ASSERT_TRUE (history.read ((std::uint64_t) total - 1, span));
    EXPECT_EQ (span.limGrDb, (float) (total - 1));
}
