#pragma once

#include "dsp/filters/Biquad.h"

// The K-weighting of ITU-R BS.1770-4 for both channels of a stereo signal, side by side in lanes 0 and 1:
// a high shelf (+4 dB above about 1.7 kHz) followed by a 38 Hz high-pass. The high-pass numerator is
// 1, -2, 1 divided by a0 (unity gain at Nyquist), which reads 0.043 dB lower at 48 kHz than the undivided
// 48 kHz table of the standard.
class KWeighting
{
public:
    struct Design
    {
        double b0, b1, b2, a1, a2;
    };

    static Design highShelfDesign (double sampleRate);
    static Design highPassDesign (double sampleRate);

    void prepare (double sampleRate);
    void reset() noexcept
    {
        shelf.reset();
        highPass.reset();
    }

    // Weighted left and right in lanes 0 and 1.
    LaneBiquad::Lanes process (LaneBiquad::Lanes x) noexcept { return highPass.process (shelf.process (x)); }
    LaneBiquad::Lanes process (float left, float right) noexcept
    {
        return process (LaneBiquad::Lanes{ left, right, 0.0f, 0.0f });
    }

private:
    LaneBiquad shelf, highPass;
};
