/*
 * Builds the closing table in two passes: the first turns each job and its outcome into a row of
 * strings, the second pads those strings into columns. The two lists are matched by index, so
 * outcomes must hold one entry for each job.
 */
#include "BatchSummary.h"

namespace
{
// What happened to one input, in few words: the file is named in its own column already.
juce::String resultText (const RenderJob& job, const RenderJobOutcome& outcome)
{
    if (! outcome.ok())
    {
        // An error such as "cannot read: /in/a.wav" is cut to "cannot read" when it ends with this
        // job's own full path; other errors stay whole.
        auto error = outcome.error;
        const auto path = ": " + job.input.getFullPathName();
        if (error.endsWith (path))
            error = error.dropLastCharacters (path.length());
        return "error: " + error;
    }
    const auto& r = outcome.report;
    if (truncationWarning (r).isNotEmpty())
        return "ok, truncated: " + juce::String (r.lengthSamples) + " of " + juce::String (r.framesPromised)
               + " frames rendered";
    return "ok";
}
} // namespace

juce::String formatBatchSummary (const std::vector<RenderJob>& jobs, const std::vector<RenderJobOutcome>& outcomes)
{
    std::vector<juce::StringArray> rows{ { "file", "LUFS in", "LUFS out", "dBTP out", "limiter dB", "result" } };
    int failed = 0;
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        const auto& outcome = outcomes[i];
        const auto& r = outcome.report;
        if (! outcome.ok())
            ++failed;
        // A failed job shows "-" in place of numbers, since its report holds no result to print.
        const auto figure = [&] (double value) { return outcome.ok() ? formatDecibels (value, 1) : "-"; };
        rows.push_back ({ jobs[i].inputName, figure (r.input.integratedLufs), figure (r.output.integratedLufs),
                          figure (r.output.truePeakDbtp), figure (r.maxima.limMaxGrDb),
                          resultText (jobs[i], outcome) });
    }

    // The file column as wide as its longest name; the figures right-aligned under their headings.
    int fileWidth = 0;
    // The heading row takes part too, so the column is at least as wide as "file".
    for (const auto& row : rows)
        fileWidth = std::max (fileWidth, row[0].length());
    juce::String table;
    for (const auto& row : rows)
    {
        juce::String line = row[0].paddedRight (' ', fileWidth);
        // Columns 1 to 4 are the figures: "-14.2" under "LUFS in" gets two spaces in front to fill
        // seven characters. The result in column 5 comes last and needs no padding.
        for (int c = 1; c < 5; ++c)
            line << "  " << row[c].paddedLeft (' ', rows.front()[c].length());
        table << line << "  " << row[5] << "\n";
    }
    const int total = (int) jobs.size();
    table << total << (total == 1 ? " file: " : " files: ") << (total - failed) << " rendered, " << failed
          << " failed\n";
    return table;
}
