#pragma once

// FNV-1a over the bits of float samples: one bit changed in any sample changes the figure. Tests that pin an
// output bit for bit record this figure.

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>

namespace outputhash
{
class Hash
{
public:
    void add (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        for (int byte = 0; byte < 4; ++byte)
        {
            value ^= (bits >> (8 * byte)) & 0xffu;
            value *= 1099511628211ull;
        }
    }

    std::uint64_t value = 14695981039346656037ull;
};

// 0x and sixteen hex digits, so a failing test prints the figure to record.
inline std::string hex (std::uint64_t value)
{
    std::ostringstream s;
    s << "0x" << std::hex << std::setw (16) << std::setfill ('0') << value;
    return s.str();
}
} // namespace outputhash
