#pragma once

#include <cstddef>

// Counts the heap allocations and releases that the calling thread makes while a
// ScopedAllocationCount is alive. The count sees everything that reaches the C allocator (malloc,
// calloc, realloc, the aligned forms, operator new and delete), from our code, JUCE and the
// standard library alike, because AllocationCounter.cpp replaces those entry points for the whole
// executable.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount() noexcept;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    std::size_t allocations() const noexcept;
    std::size_t releases() const noexcept;
};
