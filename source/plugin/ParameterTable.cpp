/*
 * Carries parameter values into EngineSettings and compares two records, reaching each field
 * through the row's member pointer.
 */
#include "plugin/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace parameterTable
{
int sidechainHzFromChoice (float choice) noexcept
{
    // The clamp follows the truncation and keeps the index inside the table: 2.9 gives 90 Hz, 7
    // gives 120 Hz.
    return kSidechainHz[std::clamp ((int) choice, 0, 3)];
}

void setEngineField (EngineSettings& s, const Row& row, float plainValue) noexcept
{
    // The conversion must fit the one pointer the row has set, since going through a null member
    // pointer is undefined. For example, position turns choice 5 into 6, and percent turns 50 into
    // 0.5.
    switch (row.conversion)
    {
    case Conversion::toggle: s.*row.field.flag = plainValue > 0.5f; break;
    case Conversion::index: s.*row.field.number = (int) plainValue; break;
    case Conversion::position: s.*row.field.number = (int) plainValue + 1; break;
    case Conversion::plain: s.*row.field.value = plainValue; break;
    case Conversion::percent: s.*row.field.value = plainValue * 0.01f; break;
    case Conversion::sidechainHz: s.*row.field.number = sidechainHzFromChoice (plainValue); break;
    case Conversion::none: break;
    }
}

bool fieldsMatch (const EngineSettings& a, const EngineSettings& b, const Row& row) noexcept
{
    if (row.field.flag != nullptr)
        return a.*row.field.flag == b.*row.field.flag;
    if (row.field.number != nullptr)
        return a.*row.field.number == b.*row.field.number;
    if (row.field.value != nullptr)
        return std::abs (a.*row.field.value - b.*row.field.value) <= row.matchTolerance;
    // A row with no field, such as "preset", never causes a mismatch.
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
