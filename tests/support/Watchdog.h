#pragma once

// Fails the whole test program when a piece of work does not finish within its budget. A hang must fail its test
// with the name of what hung, not hold the run until CTest's timeout; the budget is generous (work that should
// take milliseconds gets seconds), so a loaded machine cannot fail it, while a loop that never ends or work that
// grows with the square of a large input cannot pass.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport
{
class Watchdog
{
public:
    Watchdog (std::string whatToWatch, std::chrono::milliseconds budgetToAllow)
        : what (std::move (whatToWatch)), budget (budgetToAllow), thread ([this] { watch(); })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        woken.notify_one();
        thread.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (! woken.wait_for (lock, budget, [this] { return finished; }))
        {
            std::fprintf (stderr, "Watchdog: \"%s\" did not finish within %lld ms\n", what.c_str(),
                          (long long) budget.count());
            std::fflush (stderr);
            std::abort();
        }
    }

    const std::string what;
    const std::chrono::milliseconds budget;
    std::mutex mutex;
    std::condition_variable woken;
    bool finished = false;
    std::thread thread; // last: it starts watching once everything above exists
};
} // namespace testsupport
