#pragma once

#include <algorithm>

// The dynamics stages work through a block in passes: first what depends only on their input (filters,
// detectors, level conversions), then the few lines that follow their own past (the gain ramps), then the
// gains. Each pass covers at most kStageBlock samples, the size of the stages' scratch arrays.
inline constexpr int kStageBlock = 256;

// Calls piece (offset, length) over the block in consecutive pieces of at most kStageBlock samples.
template <typename Piece>
inline void forEachStagePiece (int numSamples, Piece&& piece) noexcept
{
    for (int start = 0; start < numSamples; start += kStageBlock)
        piece (start, std::min (kStageBlock, numSamples - start));
}
