#include "tests/realtime/AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <execinfo.h>
#include <unistd.h>
#include <new>

// glibc lets a program replace its allocator by defining these functions; every library in the
// process then calls ours. Each forwards to glibc's own implementation and, while the calling
// thread is counting, counts the call. The counters are thread-local, so other threads (JUCE's
// timer thread, for one) neither disturb the count nor take part in it.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);
    void __libc_free (void*);
}

namespace
{
    thread_local bool counting = false;
    thread_local std::size_t allocationCount = 0;
    thread_local std::size_t releaseCount = 0;

    // With TAMSEL_TRACE_ALLOCATIONS set, each counted allocation prints the stack that made it.
    void traceCaller() noexcept
    {
        static const bool tracing = std::getenv ("TAMSEL_TRACE_ALLOCATIONS") != nullptr;
        if (! tracing)
            return;

        counting = false; // backtrace() itself may allocate the first time
        void* frames[32];
        const auto depth = backtrace (frames, 32);
        backtrace_symbols_fd (frames, depth, 2);
        static const char separator[] = "----\n";
        (void) ! write (2, separator, sizeof (separator) - 1);
        counting = true;
    }

    void countAllocation() noexcept
    {
        if (counting)
        {
            ++allocationCount;
            traceCaller();
        }
    }

    void countRelease (void* pointer) noexcept
    {
        if (counting && pointer != nullptr)
            ++releaseCount;
    }
}

ScopedAllocationCount::ScopedAllocationCount() noexcept
{
    allocationCount = 0;
    releaseCount = 0;
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount() noexcept { counting = false; }
std::size_t ScopedAllocationCount::allocations() const noexcept { return allocationCount; }
std::size_t ScopedAllocationCount::releases() const noexcept { return releaseCount; }

extern "C"
{
    void* malloc (size_t size) noexcept                   { countAllocation(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size) noexcept     { countAllocation(); return __libc_calloc (count, size); }
    void* memalign (size_t alignment, size_t size) noexcept { countAllocation(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size) noexcept { countAllocation(); return __libc_memalign (alignment, size); }
    void* valloc (size_t size) noexcept                   { countAllocation(); return __libc_valloc (size); }
    void* pvalloc (size_t size) noexcept                  { countAllocation(); return __libc_pvalloc (size); }
    void free (void* pointer) noexcept                    { countRelease (pointer); __libc_free (pointer); }

    // A realloc is an allocation when it is given a size, and a release when it frees.
    void* realloc (void* pointer, size_t size) noexcept
    {
        if (size > 0)
            countAllocation();
        else
            countRelease (pointer);
        return __libc_realloc (pointer, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        countAllocation();
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        *result = __libc_memalign (alignment, size);
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }
}

// operator new and delete, replaced so that they reach the counting allocator above whatever the
// standard library's own versions do.
namespace
{
    void* allocateOrThrow (std::size_t size)
    {
        if (auto* pointer = std::malloc (size == 0 ? 1 : size))
            return pointer;
        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
    {
        void* pointer = nullptr;
        if (posix_memalign (&pointer, std::max ((std::size_t) alignment, sizeof (void*)), size == 0 ? 1 : size) == 0)
            return pointer;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                          { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                                        { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept          { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept        { return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment)             { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment)           { return allocateAlignedOrThrow (size, alignment); }
void operator delete (void* pointer) noexcept                                  { std::free (pointer); }
void operator delete[] (void* pointer) noexcept                                { std::free (pointer); }
void operator delete (void* pointer, std::size_t) noexcept                     { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept                   { std::free (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept                { std::free (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept              { std::free (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept   { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { std::free (pointer); }
