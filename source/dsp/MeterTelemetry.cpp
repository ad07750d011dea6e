/*
 * Carries one block's results between threads by copying a plain record into separate atomics and
 * back, with no lock, so neither side waits for the other to finish a record. store and load list
 * the fields by hand and must stay in step: a field left out of store keeps its old published
 * value, and one left out of load comes back as the record's default.
 */
#include "dsp/MeterTelemetry.h"

void MeterTelemetry::store (const TelemetryRecord& r)
{
    for (int c = 0; c < 2; ++c)
    {
        inPeakDb[c].store (r.inPeakDb[c]);
        outPeakDb[c].store (r.outPeakDb[c]);
        clipInLatched[c].store (r.clipInLatched[c]);
        clipOutLatched[c].store (r.clipOutLatched[c]);
    }
    inMomentaryLufs.store (r.inMomentaryLufs);
    outMomentaryLufs.store (r.outMomentaryLufs);
    inShortTermLufs.store (r.inShortTermLufs);
    outShortTermLufs.store (r.outShortTermLufs);
    inIntegratedLufs.store (r.inIntegratedLufs);
    outIntegratedLufs.store (r.outIntegratedLufs);
    deqGainDb.store (r.deqGainDb);
    alGainDb.store (r.alGainDb);
    alGateHolding.store (r.alGateHolding);
    compGrDb.store (r.compGrDb);
    limGrDb.store (r.limGrDb);
    safetyClipDb.store (r.safetyClipDb);
    sampleRate.store (r.sampleRate);
    crestDb.store (r.crestDb);
    handoffShareEq.store (r.handoffShareEq);
    handoffShareComp.store (r.handoffShareComp);
    handoffShareLim.store (r.handoffShareLim);
    handoffActive.store (r.handoffActive);
    deClipActive.store (r.deClipActive);
}

void MeterTelemetry::clearClipLamps()
{
    // Darkens only the published lamps. The next store writes the record's own flags again, so a
    // lamp stays dark only if the latch behind that record has been cleared as well.
    for (int c = 0; c < 2; ++c)
    {
        clipInLatched[c].store (false);
        clipOutLatched[c].store (false);
    }
}

TelemetryRecord MeterTelemetry::load() const
{
    // Starts from the record's defaults. inRmsDb has no atomic, so in the returned copy it stays
    // at -140 dB whatever the engine measured.
    TelemetryRecord r;
    for (int c = 0; c < 2; ++c)
    {
        r.inPeakDb[c] = inPeakDb[c].load();
        r.outPeakDb[c] = outPeakDb[c].load();
        r.clipInLatched[c] = clipInLatched[c].load();
        r.clipOutLatched[c] = clipOutLatched[c].load();
    }
    r.inMomentaryLufs = inMomentaryLufs.load();
    r.outMomentaryLufs = outMomentaryLufs.load();
    r.inShortTermLufs = inShortTermLufs.load();
    r.outShortTermLufs = outShortTermLufs.load();
    r.inIntegratedLufs = inIntegratedLufs.load();
    r.outIntegratedLufs = outIntegratedLufs.load();
    r.deqGainDb = deqGainDb.load();
    r.alGainDb = alGainDb.load();
    r.alGateHolding = alGateHolding.load();
    r.compGrDb = compGrDb.load();
    r.limGrDb = limGrDb.load();
    r.safetyClipDb = safetyClipDb.load();
    r.sampleRate = sampleRate.load();
    r.crestDb = crestDb.load();
    r.handoffShareEq = handoffShareEq.load();
    r.handoffShareComp = handoffShareComp.load();
    r.handoffShareLim = handoffShareLim.load();
    r.handoffActive = handoffActive.load();
    r.deClipActive = deClipActive.load();
    return r;
}
