// Counts the heap allocations of a benchmark program: the global operator new is replaced by a
// counting one over malloc. In a file of its own, so that no benchmark inlines the pair.
#include <atomic>
#include <cstdlib>
#include <new>

std::atomic<long long> g_nBenchAllocations{0};

void *operator new(std::size_t cb)
{
    g_nBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(cb ? cb : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
