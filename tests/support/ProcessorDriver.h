#pragma once

// Driving the real processor as a host does: parameters set through the host path in their own units, and a
// stereo signal processed in place in blocks.

#include "plugin/VelmoraCorvaneProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace driver
{
// Sets a parameter to a plain value (dB, ms, a choice index, 0 or 1 for a switch) as host automation does.
inline void setParameter (VelmoraCorvaneProcessor& p, const char* id, float plain)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Processes a stereo signal in place in blocks of `blockSize` (the last one shorter), calling `afterBlock()`
// after each block.
template <typename AfterBlock>
void processInBlocks (VelmoraCorvaneProcessor& p, std::vector<float>& left, std::vector<float>& right, int blockSize,
                      AfterBlock afterBlock)
{
    juce::MidiBuffer midi;
    const int length = (int) left.size();
    for (int start = 0; start < length; start += blockSize)
    {
        float* channels[] = { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> block (channels, 2, std::min (blockSize, length - start));
        p.processBlock (block, midi);
        afterBlock();
    }
}
} // namespace driver
