#pragma once

#include "dsp/math/SameBits.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

// Every stage of the chain has the same shape:
//   Settings                      its configuration in its own terms, filled from the engine's record
//                                 (StageSettings.h); fields() lists every field once, for the comparison below
//   prepare (sampleRate)          sizes its state for the rate and resets; allocates, so never on the audio thread
//   reset()                       clears the running state and keeps the configuration
//   configure (settings)          once per block; recomputes what follows from the settings only when they
//                                 changed (a ConfigureOnChange), so it costs nothing at small host blocks
//   processBlock (left, right, n) the stage in place, worked through in pieces (forEachStagePiece)
//   read-outs                     const getters for the meters, as they stand after the last block
// DynamicsEngine.cpp checks each stage against it (isDynamicsStage).

// The stages work through a block in passes: first what depends only on their input (filters, detectors,
// level conversions), then the few lines that follow their own past (the gain ramps), then the gains. Each
// pass covers at most kStageBlock samples, the size of the stages' scratch arrays.
inline constexpr int kStageBlock = 256;

// Calls piece (offset, length) over the block in consecutive pieces of at most kStageBlock samples.
template <typename Piece>
inline void forEachStagePiece (int numSamples, Piece&& piece) noexcept
{
    for (int start = 0; start < numSamples; start += kStageBlock)
        piece (start, std::min (kStageBlock, numSamples - start));
}

namespace stage_detail
{
// The size a struct of these fields, in this order, has: each at its alignment, the whole padded to the largest.
template <typename... Field>
constexpr std::size_t layoutSize() noexcept
{
    std::size_t size = 0, alignment = 1;
    ((size = (size + alignof (Field) - 1) / alignof (Field) * alignof (Field) + sizeof (Field),
      alignment = std::max (alignment, alignof (Field))),
     ...);
    return (size + alignment - 1) / alignment * alignment;
}

template <typename Tuple>
struct TupleLayout;
template <typename... Field>
struct TupleLayout<std::tuple<Field...>>
{
    static constexpr std::size_t size = layoutSize<std::remove_cv_t<std::remove_reference_t<Field>>...>();
};
} // namespace stage_detail

// Whether fields() lists every field of the settings: a field left out would make the struct larger than the
// listed ones, and a change to it would be missed. A stage states it beside its Settings.
template <typename Settings>
inline constexpr bool
    listsEveryField = sizeof (Settings)
                      == stage_detail::TupleLayout<decltype (std::declval<const Settings&>().fields())>::size;

// Two settings field by field, bit for bit (SameBits.h).
template <typename Settings>
bool sameSettings (const Settings& a, const Settings& b) noexcept
{
    return std::apply (
        [&b] (const auto&... x)
        { return std::apply ([&x...] (const auto&... y) { return (sameBits (x, y) && ...); }, b.fields()); },
        a.fields());
}

// The settings a stage was last configured with: configure does its work only when changed() says so.
template <typename Settings>
class ConfigureOnChange
{
public:
    // True, remembering `settings`, when they differ from the last ones or after forget().
    bool changed (const Settings& settings) noexcept
    {
        if (known && sameSettings (settings, lastSettings))
            return false;
        known = true;
        lastSettings = settings;
        return true;
    }
    // The next configure does its work whatever it is given: after a new rate.
    void forget() noexcept { known = false; }
    const Settings& last() const noexcept { return lastSettings; }

private:
    Settings lastSettings;
    bool known = false;
};

// The stage shape above, as the compiler can check it.
template <typename Stage, typename = void>
struct IsDynamicsStage : std::false_type
{
};
template <typename Stage>
struct IsDynamicsStage<
    Stage,
    std::void_t<decltype (std::declval<Stage&>().prepare (48000.0)), decltype (std::declval<Stage&>().reset()),
                decltype (std::declval<Stage&>().configure (std::declval<const typename Stage::Settings&>())),
                decltype (std::declval<Stage&>().processBlock (std::declval<float*>(), std::declval<float*>(), 0))>>
    : std::bool_constant<listsEveryField<typename Stage::Settings>>
{
};
template <typename Stage>
inline constexpr bool isDynamicsStage = IsDynamicsStage<Stage>::value;
