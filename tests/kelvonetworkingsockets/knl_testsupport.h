// Shared pieces of the networking library's tests: the utilities and sockets objects without a
// relay client (tools/common/knl_sockets_standins.h, which the tools share), a low-level
// reference held for one test, the test clock driven in slices, descriptor counting and the
// python3 datagram sender.
#pragma once

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "common/crypto/crypto.h"
#include "kbase/testclock.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"
#include "tools/common/knl_sockets_standins.h"

namespace knltest {

using namespace KelvoNetworkingSocketsLib;

// One low-level reference for the life of the object.
class CLowLevelRef
{
public:
    CLowLevelRef()
    {
        KelvoNetworkingGlobalLock lock("test");
        m_bOK = BInitLowLevelSupport(m_szErr);
    }
    ~CLowLevelRef()
    {
        if (m_bOK) {
            KelvoNetworkingGlobalLock lock("test");
            ReleaseLowLevelSupport();
        }
    }
    bool BOK() const { return m_bOK; }
    const char *Error() const { return m_szErr; }

private:
    bool m_bOK = false;
    char m_szErr[1024] = {};
};

// The crypto layer keeps its random source open once started; start it before a baseline.
inline int CountOpenDescriptors()
{
    CCrypto::Init();
    uint8 b;
    CCrypto::FillRandomBytes(&b, 1);
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        closedir(d);
    }
    return n - 1; // the directory's own descriptor
}

// Installs the test clock where the real boot clock stands, so readings never step back. It
// stays installed for the rest of the process: a later test of the same process (when a whole
// binary runs at once) continues from where it stands instead of stepping back.
inline void InstallTestClockAtNow()
{
    if (!KbaseBTestClockActive())
        KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
}

// Advances the test clock by usecTotal in slices of at most 1 s (the library cuts steps above
// 1.1 s while its low-level support is up), with one manual poll per slice.
inline void AdvanceTestClockAndPoll(int64 usecTotal)
{
    while (usecTotal > 0) {
        int64 usecStep = usecTotal < k_nMillion ? usecTotal : k_nMillion;
        KbaseAdvanceTestClockNanoseconds(uint64(usecStep) * 1000u);
        usecTotal -= usecStep;
        KelvoNetworkingSockets_Poll(0);
    }
}

// Polls (manual mode) or waits (service thread) until pred() holds or msTimeout passes.
template <typename F> bool WaitFor(F pred, int msTimeout, bool bManualPoll)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (bManualPoll)
            KelvoNetworkingSockets_Poll(10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::string PythonSenderPath()
{
    return std::string(KL_SOURCE_DIR) + "/tests/kelvonetworkingsockets/udp_sender.py";
}

} // namespace knltest
