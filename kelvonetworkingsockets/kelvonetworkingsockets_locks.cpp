// The global lock, the timed tries of named locks, and the library's local clock.
#include <chrono>
#include <thread>

#include "kbase/platformtime.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace KelvoNetworkingSocketsLib {

NamedLock<std::recursive_timed_mutex> g_lockGlobal("global");
static std::atomic<int64> s_usecLockWaitWarningThreshold{50000};

template <typename M> bool NamedLock<M>::try_lock_for_ms(int msTimeout)
{
    if constexpr (std::is_same_v<M, std::recursive_timed_mutex> || std::is_same_v<M, std::timed_mutex>) {
        // An uncontended lock is taken without reading the clock (the common case on every
        // API call and poll).
        if (m_mutex.try_lock())
            return true;
        if (msTimeout <= 0)
            return false;
        // One deadline on the steady clock, however often the wait wakes.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer does not see a mutex taken by pthread_mutex_clocklock, and then
        // reports its unlock as a fault: under it the timed wait is a series of tries.
        while (!m_mutex.try_lock()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
#else
        return m_mutex.try_lock_until(deadline);
#endif
    } else {
        (void)msTimeout;
        return m_mutex.try_lock();
    }
}
template struct NamedLock<std::mutex>;
template struct NamedLock<std::recursive_mutex>;
template struct NamedLock<std::recursive_timed_mutex>;

bool KelvoNetworkingGlobalLock::TryLock(const char *, int msTimeout)
{
    return g_lockGlobal.try_lock_for_ms(msTimeout);
}

void SetLockWaitWarningThreshold(int64 usecThreshold)
{
    s_usecLockWaitWarningThreshold.store(usecThreshold, std::memory_order_relaxed);
}

int64 GetLockWaitWarningThreshold()
{
    return s_usecLockWaitWarningThreshold.load(std::memory_order_relaxed);
}

// Two words, both changed only by compare-and-swap: the offset added to the base clock (it only
// ever shrinks, by the amount a forward jump was cut) and the highest value handed out.
static std::atomic<int64> s_usecTimeOffset{3000000000000ll};
static std::atomic<int64> s_usecTimeLastReturned{0};

int64 GetLocalTimestampUsec()
{
    for (;;) {
        int64 usecLast = s_usecTimeLastReturned.load(std::memory_order_acquire);
        int64 usecOffset = s_usecTimeOffset.load(std::memory_order_acquire);
        int64 usecBase = (int64)GetTimeMicroseconds();
        int64 usecNow = usecBase + usecOffset;
        int64 usecElapsed = usecNow - usecLast;
        if (usecElapsed > k_usecLocalClockMaxStep && BLowLevelSupportInitted()) {
            // A jump forward (a stall, a suspend, a stepped test clock): advance by 1.1 s only.
            int64 usecNewOffset = usecOffset - (usecElapsed - k_usecLocalClockMaxStep);
            if (!s_usecTimeOffset.compare_exchange_strong(usecOffset, usecNewOffset, std::memory_order_acq_rel))
                continue;
            usecNow = usecBase + usecNewOffset;
        }
        // Raise the stored value to ours. Another thread may have stored a higher one between
        // our reads; handing out ours then would go back behind what that thread returned, so
        // the larger of the two is returned.
        int64 usecStored = usecLast;
        while (usecStored < usecNow &&
               !s_usecTimeLastReturned.compare_exchange_weak(usecStored, usecNow, std::memory_order_acq_rel)) {
        }
        return usecStored > usecNow ? usecStored : usecNow;
    }
}

} // namespace KelvoNetworkingSocketsLib
