/*
 * Caches a pointer to each live parameter value in table order, so raw[i] and row i belong to the
 * same parameter, and copies the loaded values into the fields those rows name.
 */
#include "plugin/EngineSettingsSource.h"

EngineSettingsSource::EngineSettingsSource (juce::AudioProcessorValueTreeState& parameters)
{
    for (int i = 0; i < parameterTable::kNumParameters; ++i)
        raw[(size_t) i] = parameters.getRawParameterValue (parameterTable::kRows[i].id);
}

EngineSettings EngineSettingsSource::makeEngineSettings() const noexcept
{
    EngineSettings s; // the de-clipper and Auto Level constants keep the record's own values
    for (int i = 0; i < parameterTable::kNumParameters; ++i)
    {
        const auto* value = raw[(size_t) i];
        // Relaxed loads set no order between parameters, so a snapshot taken during a change can
        // mix old and new values.
        parameterTable::setEngineField (s, parameterTable::kRows[i],
                                        value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f);
    }
    return s;
}

EngineSettings makeEngineSettings (juce::AudioProcessorValueTreeState& parameters)
{
    return EngineSettingsSource (parameters).makeEngineSettings();
}
