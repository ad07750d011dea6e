// Linux only, and only in the real-time test program: replaces the allocation functions and interposes the
// blocking pthread calls so that a call made by an armed thread is counted. Everything else passes straight
// through to glibc. The per-thread state is plain initial-exec TLS, which never allocates.
#include "AudioThreadGuard.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>
#include <unwind.h>

// Counts heap and blocking calls on a thread between arm() and disarm(), then hands each call to
// glibc so the program behaves as before. A replaced function first reports its name to
// noteAllocation or noteLock, which drop the call unless the calling thread is armed and
// callCounts accepts it. Counters and the armed flag belong to the thread, while the abort flags
// and the library range are shared by the whole process. A library range, if wanted, has to be set
// before the calls it is meant to filter.
extern "C"
{
    // These glibc names reach the real allocator directly, bypassing the replacements below.
    // Looking malloc up with dlsym instead could recurse, because dlsym may itself allocate.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);
}

namespace
{
#define GUARD_TLS __thread __attribute__ ((tls_model ("initial-exec")))

GUARD_TLS bool armed = false;
GUARD_TLS long allocationCount = 0;
GUARD_TLS long lockCount = 0;
// Holds the caller's string literal, so recording it copies nothing and the pointer stays valid
// after disarm(). Allocations and locks share it: whichever is counted first names it.
GUARD_TLS const char* firstCall = nullptr;

// Set while callCounts walks this thread's stack. An interposed call made by the unwinder then
// returns uncounted instead of starting another walk, which would recurse without end.
GUARD_TLS bool walkingStack = false;

// Process-wide, unlike the counters: every arm() sets both again from the environment, whichever
// thread calls it.
bool abortOnFirstCall = false, abortOnFirstAllocation = false;

// The loaded extent of the library whose calls alone count, when one is set; empty otherwise.
std::atomic<uintptr_t> libraryStart{ 0 }, libraryEnd{ 0 };

// The range is half-open: an instruction pointer equal to end lies outside the library.
struct StackSearch
{
    uintptr_t start, end;
    bool found = false;
};

_Unwind_Reason_Code checkFrame (_Unwind_Context* context, void* arg)
{
    auto* search = static_cast<StackSearch*> (arg);
    const auto ip = (uintptr_t) _Unwind_GetIP (context);
    if (ip >= search->start && ip < search->end)
    {
        search->found = true;
        // Any code but _URC_NO_REASON ends the walk, so frames beyond the first match are not
        // visited. The answer travels in found, since the caller ignores what _Unwind_Backtrace
        // returns.
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

// Whether the call being made counts: always, unless a library was named, then only with its code on the stack.
// The unwinder neither allocates nor takes an interposed lock on this path, and nothing it calls is counted.
bool callCounts()
{
    const auto start = libraryStart.load (std::memory_order_relaxed);
    // Zero means no library was named, so the costly stack walk is skipped.
    if (start == 0)
        return true;
    if (walkingStack)
        return false;
    walkingStack = true;
    StackSearch search{ start, libraryEnd.load (std::memory_order_relaxed) };
    _Unwind_Backtrace (checkFrame, &search);
    walkingStack = false;
    return search.found;
}

inline void noteAllocation (const char* what)
{
    // The armed test comes first, so an unarmed thread pays for one thread-local read and never
    // for a stack walk.
    if (! armed || ! callCounts())
        return;
    ++allocationCount;
    if (firstCall == nullptr)
        firstCall = what;
    // Aborting inside the call leaves the offending caller on the stack for the debugger.
    if (abortOnFirstCall || abortOnFirstAllocation)
        std::abort();
}

inline void noteLock (const char* what)
{
    if (! armed || ! callCounts())
        return;
    ++lockCount;
    if (firstCall == nullptr)
        firstCall = what;
    // The allocations-only setting is not tested here, so under it a lock is counted and the run
    // goes on to the first allocation.
    if (abortOnFirstCall)
        std::abort();
}

// The next definition of a symbol after this program's own, found once.
template <typename Fn>
Fn next (std::atomic<void*>& slot, const char* name)
{
    void* fn = slot.load (std::memory_order_acquire);
    if (fn == nullptr)
    {
        // RTLD_NEXT skips this program's own definition; finding that one would make the wrapper
        // call itself. Threads that race here look up the same symbol and store the same pointer.
        fn = dlsym (RTLD_NEXT, name);
        slot.store (fn, std::memory_order_release);
    }
    return reinterpret_cast<Fn> (fn);
}

void* alignedAllocation (size_t alignment, size_t size, const char* what)
{
    noteAllocation (what);
    return __libc_memalign (alignment, size);
}

void* newAllocation (size_t size, const char* what)
{
    noteAllocation (what);
    // Zero bytes become one because malloc may return null for zero, which would be mistaken for
    // failure here, while operator new must return a non-null pointer.
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The call is noted once, inside alignedAllocation, which returns null on failure; only this layer
// turns that into an exception.
void* newAlignedAllocation (size_t size, std::align_val_t alignment, const char* what)
{
    if (void* p = alignedAllocation ((size_t) alignment, size == 0 ? 1 : size, what))
        return p;
    throw std::bad_alloc();
}

// Releases count as allocations, so a new and its delete add two. Freeing null does no heap work
// and is not counted. Blocks from the plain and the aligned forms come from the same glibc heap,
// so one free serves them all.
void deallocation (void* p, const char* what)
{
    if (p != nullptr)
        noteAllocation (what);
    __libc_free (p);
}
} // namespace

namespace audioguard
{
void arm()
{
    const char* env = std::getenv ("CORVANE_RT_ABORT");
    abortOnFirstCall = env != nullptr && env[0] == '1';
    // The value "allocations" does not begin with '1', so it sets this flag alone.
    abortOnFirstAllocation = env != nullptr && std::string_view (env) == "allocations";
    allocationCount = 0;
    lockCount = 0;
    firstCall = nullptr;
    // Arming comes last, so nothing done above falls inside the counted span. Calling arm() again
    // without disarm() restarts the counts from zero.
    armed = true;
}

Counts disarm()
{
    // Cleared before the result is built, so the span ends here. The counters keep their values
    // until the next arm() on this thread.
    armed = false;
    return { allocationCount, lockCount, firstCall };
}

bool countOnlyWithinLibraryOf (const void* addressInLibrary)
{
    // The loaded segments of the object that holds the address, from its program headers.
    struct Extent
    {
        // Start above end marks an empty extent, which is how a failed search is recognised below.
        uintptr_t address, start = UINTPTR_MAX, end = 0;
    } extent{ (uintptr_t) addressInLibrary };
    // The callback must convert to a plain C function pointer, so it captures nothing and reaches
    // the extent through arg.
    dl_iterate_phdr (
        [] (dl_phdr_info* object, size_t, void* arg)
        {
            auto* e = static_cast<Extent*> (arg);
            uintptr_t start = UINTPTR_MAX, end = 0;
            for (int i = 0; i < object->dlpi_phnum; ++i)
            {
                const auto& header = object->dlpi_phdr[i];
                if (header.p_type != PT_LOAD)
                    continue;
                // Segment addresses are relative to the object's load base. With a base of 0x7000,
                // segments at 0 (size 0x1000) and 0x3000 (size 0x500) give the extent 0x7000 to
                // 0xA500, the gap between them included.
                const auto begin = (uintptr_t) (object->dlpi_addr + header.p_vaddr);
                start = std::min (start, begin);
                // The size in memory, unlike the size in the file, also covers zero-filled data.
                end = std::max (end, (uintptr_t) (begin + header.p_memsz));
            }
            // An object without loadable segments keeps its inverted extent and fails this test
            // for every address. Returning 0 moves on to the next object, and 1 stops the
            // iteration.
            if (e->address < start || e->address >= end)
                return 0;
            e->start = start;
            e->end = end;
            return 1;
        },
        &extent);
    // No object matched; a range set earlier stays in force.
    if (extent.end <= extent.start)
        return false;
    // A nonzero start is what switches the filter on in callCounts, so the end is stored before
    // it.
    libraryEnd = extent.end;
    libraryStart = extent.start;
    return true;
}

bool counting()
{
    return true;
}
} // namespace audioguard

// Allocation functions.
extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation ("malloc");
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation ("calloc");
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteAllocation ("realloc");
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        deallocation (p, "free");
    }

    void* memalign (size_t alignment, size_t size)
    {
        return alignedAllocation (alignment, size, "memalign");
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        return alignedAllocation (alignment, size, "aligned_alloc");
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        void* p = alignedAllocation (alignment, size, "posix_memalign");
        // Failure is reported through the return value, and *result is left untouched.
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }

    void* valloc (size_t size)
    {
        noteAllocation ("valloc");
        return __libc_valloc (size);
    }

    void* pvalloc (size_t size)
    {
        noteAllocation ("pvalloc");
        return __libc_pvalloc (size);
    }
}

// The operators go to glibc's allocator rather than through the malloc above, so one new is
// counted once, under its own name.
void* operator new (size_t size)
{
    return newAllocation (size, "operator new");
}
void* operator new[] (size_t size)
{
    return newAllocation (size, "operator new[]");
}
// Failure comes back as null here, since this form must not throw.
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation ("operator new (nothrow)");
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation ("operator new[] (nothrow)");
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new (size_t size, std::align_val_t a)
{
    return newAlignedAllocation (size, a, "operator new (aligned)");
}
void* operator new[] (size_t size, std::align_val_t a)
{
    return newAlignedAllocation (size, a, "operator new[] (aligned)");
}

void operator delete (void* p) noexcept
{
    deallocation (p, "operator delete");
}
void operator delete[] (void* p) noexcept
{
    deallocation (p, "operator delete[]");
}
// The size is only a hint to the allocator, and glibc's free does not need it.
void operator delete (void* p, size_t) noexcept
{
    deallocation (p, "operator delete");
}
void operator delete[] (void* p, size_t) noexcept
{
    deallocation (p, "operator delete[]");
}
void operator delete (void* p, std::align_val_t) noexcept
{
    deallocation (p, "operator delete (aligned)");
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    deallocation (p, "operator delete[] (aligned)");
}
void operator delete (void* p, size_t, std::align_val_t) noexcept
{
    deallocation (p, "operator delete (aligned)");
}
void operator delete[] (void* p, size_t, std::align_val_t) noexcept
{
    deallocation (p, "operator delete[] (aligned)");
}

// Blocking calls: counted, then passed on to the C library.
#define GUARD_FORWARD(ret, name, params, args)                                                                         \
    extern "C" ret name params                                                                                         \
    {                                                                                                                  \
        static std::atomic<void*> real{ nullptr };                                                                     \
        noteLock (#name);                                                                                              \
        return next<ret (*) params> (real, #name) args;                                                                \
    }

// Each expansion has its own cached pointer, constant-initialised, so its first use needs no
// initialisation lock. The call is noted before it is forwarded, so an abort happens before the
// thread can block. The try forms count too, even when they return at once.
GUARD_FORWARD (int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
GUARD_FORWARD (int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
GUARD_FORWARD (int, pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t))
GUARD_FORWARD (int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
GUARD_FORWARD (int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
GUARD_FORWARD (int, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
GUARD_FORWARD (int, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
GUARD_FORWARD (int, pthread_spin_lock, (pthread_spinlock_t * l), (l))
GUARD_FORWARD (int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
GUARD_FORWARD (int, pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t),
               (c, m, t))
GUARD_FORWARD (int, sem_wait, (sem_t * s), (s))
GUARD_FORWARD (int, sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))
GUARD_FORWARD (int, sched_yield, (void), ())
GUARD_FORWARD (int, nanosleep, (const struct timespec* t, struct timespec* r), (t, r))
GUARD_FORWARD (int, clock_nanosleep, (clockid_t c, int f, const struct timespec* t, struct timespec* r), (c, f, t, r))
GUARD_FORWARD (int, usleep, (useconds_t u), (u))
