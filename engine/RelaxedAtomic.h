#pragma once

#include <atomic>

// A single value that one thread writes and another reads, handed over whole without a lock.
// Reads and writes are relaxed: readers see the old or the new value, and no ordering with other
// fields is promised. Reads and assignments look like those of a plain field.
template <typename T>
class RelaxedAtomic
{
public:
    constexpr RelaxedAtomic (T initial = T {}) noexcept : value (initial) {}

    RelaxedAtomic (const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator= (const RelaxedAtomic&) = delete;

    T load() const noexcept                 { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept        { value.store (newValue, std::memory_order_relaxed); }

    operator T() const noexcept             { return load(); }
    RelaxedAtomic& operator= (T newValue) noexcept { store (newValue); return *this; }

private:
    std::atomic<T> value;
    static_assert (std::atomic<T>::is_always_lock_free, "hand-overs must be lock-free");
};
