/*
 * Passes a record between threads as relaxed atomic words: storing copies the struct into plain
 * words and publishes them one by one, and loading reverses this.
 */
#include "dsp/meters/MeterTelemetry.h"

#include <cstring>

namespace
{
struct Words
{
    std::uint32_t w[(sizeof (TelemetryRecord) + 3) / 4] = {};
};
} // namespace

MeterTelemetry::MeterTelemetry()
{
    // Gives every word a value, so a load before the first published block returns the record's
    // defaults.
    store (TelemetryRecord{});
}

void MeterTelemetry::storeWords (const TelemetryRecord& record, std::size_t firstByte, std::size_t numBytes) noexcept
{
    Words plain;
    std::memcpy (plain.w, &record, sizeof (TelemetryRecord));
    // Rounds outward to whole words; the four lamp bytes, starting at a multiple of 4, come to
    // exactly one.
    for (std::size_t i = firstByte / 4; i < (firstByte + numBytes + 3) / 4; ++i)
        words[i].store (plain.w[i], std::memory_order_relaxed);
}

void MeterTelemetry::store (const TelemetryRecord& record) noexcept
{
    storeWords (record, 0, sizeof (TelemetryRecord));
}

TelemetryRecord MeterTelemetry::load() const noexcept
{
    Words plain;
    for (std::size_t i = 0; i < kNumWords; ++i)
        plain.w[i] = words[i].load (std::memory_order_relaxed);
    TelemetryRecord record;
    std::memcpy (&record, plain.w, sizeof (TelemetryRecord));
    return record;
}

// The four lamps fill one word of their own.
static_assert (offsetof (TelemetryRecord, clipInLatched) % 4 == 0
               && offsetof (TelemetryRecord, sampleRate) == offsetof (TelemetryRecord, clipInLatched) + 4);

void MeterTelemetry::clearClipLamps() noexcept
{
    auto record = load();
    for (int c = 0; c < 2; ++c)
        record.clipInLatched[c] = record.clipOutLatched[c] = false;
    // Writes back the lamps' word alone, since storing the whole loaded record could replace newer
    // levels with older ones.
    storeWords (record, offsetof (TelemetryRecord, clipInLatched),
                sizeof record.clipInLatched + sizeof record.clipOutLatched);
}
