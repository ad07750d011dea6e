#include "plugin/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace parameterTable
{
namespace
{
constexpr int kSidechainHz[] = {0, 60, 90, 120};
} // namespace

int sidechainHzFromChoice (float choice) noexcept
{
    return kSidechainHz[std::clamp ((int)choice, 0, 3)];
}

void setEngineField (EngineSettings& s, const Row& row, float plainValue) noexcept
{
    switch (row.conversion)
    {
    case Conversion::toggle:
        s.*row.field.flag = plainValue > 0.5f;
        break;
    case Conversion::index:
        s.*row.field.number = (int)plainValue;
        break;
    case Conversion::position:
        s.*row.field.number = (int)plainValue + 1;
        break;
    case Conversion::plain:
        s.*row.field.value = plainValue;
        break;
    case Conversion::percent:
        s.*row.field.value = plainValue * 0.01f;
        break;
    case Conversion::sidechainHz:
        s.*row.field.number = sidechainHzFromChoice (plainValue);
        break;
    case Conversion::none:
        break;
    }
}

float plainValueOf (const EngineSettings& s, const Row& row) noexcept
{
    switch (row.conversion)
    {
    case Conversion::toggle:
        return s.*row.field.flag ? 1.0f : 0.0f;
    case Conversion::index:
        return (float)(s.*row.field.number);
    case Conversion::position:
        return (float)(s.*row.field.number - 1);
    case Conversion::plain:
        return s.*row.field.value;
    case Conversion::percent:
        return s.*row.field.value * 100.0f;
    case Conversion::sidechainHz:
    {
        // The nearest choice; a tie keeps the lower one.
        const int hz = s.*row.field.number;
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if (std::abs (kSidechainHz[i] - hz) < std::abs (kSidechainHz[best] - hz))
                best = i;
        return (float)best;
    }
    case Conversion::none:
        break;
    }
    return 0.0f;
}

bool fieldsMatch (const EngineSettings& a, const EngineSettings& b, const Row& row) noexcept
{
    if (row.field.flag != nullptr)
        return a.*row.field.flag == b.*row.field.flag;
    if (row.field.number != nullptr)
        return a.*row.field.number == b.*row.field.number;
    if (row.field.value != nullptr)
        return std::abs (a.*row.field.value - b.*row.field.value) <= row.matchTolerance;
    return true;
}

EngineSettings defaultEngineSettings() noexcept
{
    EngineSettings s;
    for (const auto& row : kRows)
        setEngineField (s, row, row.defaultValue);
    return s;
}
} // namespace parameterTable
