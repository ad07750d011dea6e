#include "Interruption.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace
{
// The signal that asked, or 0. Lock-free, so the signal handler may store it.
std::atomic<int> requestedBy{ 0 };
static_assert (std::atomic<int>::is_always_lock_free);

// A shell reports a program ended by signal N as 128 + N.
constexpr int kInterruptedExitCode = 128 + SIGINT;

#if defined(_WIN32)
BOOL WINAPI onConsoleEvent (DWORD event)
{
    // A second Ctrl-C goes to the default handler, which ends the program at once.
    if (requestedBy.load() != 0 && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT))
        return FALSE;
    requestedBy.store (SIGINT);
    // Closing the console ends the program when this returns: give the work a moment to clean up first.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep (3000);
    return TRUE;
}
#else
void onSignal (int signal)
{
    requestedBy.store (signal);
}
#endif
} // namespace

void installInterruptHandlers()
{
#if defined(_WIN32)
    SetConsoleCtrlHandler (onConsoleEvent, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    // The handler goes back to the default after one signal, so a second one ends the program at once.
    action.sa_flags = SA_RESETHAND;
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
#endif
}

bool interruptRequested()
{
    return requestedBy.load (std::memory_order_relaxed) != 0;
}

void exitAsInterrupted()
{
    std::cout.flush();
    std::cerr.flush();
#if ! defined(_WIN32)
    const int signal = requestedBy.load();
    std::signal (signal, SIG_DFL);
    std::raise (signal);
#endif
    std::_Exit (kInterruptedExitCode);
}
