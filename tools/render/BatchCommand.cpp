/*
 * Sets up one processor per worker, has planBatch turn the options into jobs, and lets worker
 * threads take those jobs by a shared atomic index until none is left or an interrupt is
 * requested. Each worker stores its result in the job's own slot of the outcomes and reports to
 * BatchProgress, which the calling thread polls to draw the bar. The outcomes are read only after
 * the workers are joined, so they need no lock.
 */
#include "BatchCommand.h"

#include "BatchPlan.h"
#include "BatchSummary.h"
#include "Interruption.h"
#include "ProgressBar.h"
#include "RenderCommand.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
constexpr int kWorkers = 2;

// How far the whole batch has come, from each file's own progress weighted by its size on disk.
class BatchProgress
{
public:
    explicit BatchProgress (const std::vector<RenderJob>& jobs) : fractions (jobs.size())
    {
        for (const auto& job : jobs)
        {
            // A missing or empty file still weighs 1, so the total that draw() divides by stays
            // above zero.
            weights.push_back ((double) std::max<juce::int64> (1, job.input.getSize()));
            total += weights.back();
        }
    }

    void set (size_t job, double fraction) { fractions[job].store (fraction); }
    void finish (size_t job)
    {
        set (job, 1.0);
        // Counted before the signal, so that the drawing thread, once woken, already sees this
        // file as finished.
        ++finished;
        done.signal();
    }
    bool allFinished() const { return finished.load() == (int) fractions.size(); }
    // Waits for a file to finish, or a moment at most.
    void waitBriefly() { done.wait (100); }

    void draw() const
    {
        double sum = 0.0;
        // With files of 30 and 10 bytes, the first done and the second half done, this gives (30 +
        // 5) / 40 = 0.875.
        for (size_t i = 0; i < fractions.size(); ++i)
            sum += weights[i] * fractions[i].load();
        // Full, and the line ended, only once the last file is written.
        const double fraction = allFinished() ? 1.0 : std::min (0.999, sum / total);
        drawProgressBar (fraction,
                         juce::String (finished.load()) + " of " + juce::String (fractions.size()) + " files");
    }

private:
    // Sized once in the constructor: atomics cannot be moved, so this vector must not grow later.
    std::vector<std::atomic<double>> fractions;
    std::vector<double> weights;
    double total = 0.0;
    std::atomic<int> finished{ 0 };
    juce::WaitableEvent done;
};
} // namespace

int runBatchCommand (const RenderOptions& o)
{
    // Every processor is made and set up here, on the message thread; the workers only render with them.
    std::vector<std::unique_ptr<VelmoraCorvaneProcessor>> processors;
    for (int i = 0; i < kWorkers; ++i)
    {
        processors.push_back (std::make_unique<VelmoraCorvaneProcessor>());
        if (const auto problem = configureProcessor (*processors.back(), o); problem.isNotEmpty())
            return reportFailure (problem);
    }

    BatchPlan plan;
    if (const auto problem = planBatch (o, juce::File::getCurrentWorkingDirectory(), plan); problem.isNotEmpty())
        return reportFailure (problem);

    const auto& jobs = plan.jobs;
    std::vector<RenderJobOutcome> outcomes (jobs.size());
    BatchProgress progress (jobs);
    std::atomic<size_t> next{ 0 };
    std::vector<std::thread> workers;
    for (size_t w = 0; w < std::min (processors.size(), jobs.size()); ++w)
        workers.emplace_back (
            [&, processor = processors[w].get()]
            {
                // Taking the index and advancing it is one atomic step, so no two workers get the
                // same job. An interrupt is looked for before each job, and a job claimed at that
                // moment is left unstarted.
                for (size_t i = next++; i < jobs.size() && ! interruptRequested(); i = next++)
                {
                    outcomes[i] = runRenderJob (*processor, o, jobs[i],
                                                [&progress, i] (double)
                                                { return [&progress, i] (double f) { progress.set (i, f); }; });
                    // Reached for a failed job too; otherwise the waiting loop below would never
                    // see the batch as finished.
                    progress.finish (i);
                }
            });

    const bool bar = progressBarWanted();
    while (! progress.allFinished() && ! interruptRequested())
    {
        if (bar)
            progress.draw();
        progress.waitBriefly();
    }
    // The workers hold references to the locals above, so they must have ended on either path
    // before this function returns.
    for (auto& worker : workers)
        worker.join();
    if (interruptRequested())
    {
        // A file never started keeps an empty outcome, with no report.
        int finished = 0;
        for (const auto& outcome : outcomes)
            finished += outcome.ok() && outcome.report.inputName.isNotEmpty() ? 1 : 0;
        std::cerr << "\ncorvane-render: interrupted; " << finished << " of " << jobs.size()
                  << " files were finished and stay in " << plan.outputFolder.getFullPathName() << std::endl;
        return 1;
    }
    if (bar)
        progress.draw();

    std::cout << formatBatchSummary (jobs, outcomes) << std::flush;
    // One failed file makes the exit code 1, though the others were still rendered and listed.
    for (const auto& outcome : outcomes)
        if (! outcome.ok())
            return 1;
    return 0;
}
