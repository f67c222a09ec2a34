// Shared pieces of the networking library's tests: a utilities object whose relay and
// platform operations do nothing (polling goes to the library's own manual poll), a low-level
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
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutils.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace knltest {

using namespace KelvoNetworkingSocketsLib;

// The relay and platform operations are the relay client's; here they do nothing.
class CTestNetworkingUtils : public CKelvoNetworkingUtils
{
public:
    EKelvoNetworkingAvailability GetRelayNetworkStatus(KelvoRelayNetworkStatus_t *) override
    {
        return k_EKelvoNetworkingAvailability_NotAttempted;
    }
    float GetLocalPingLocation(KelvoNetworkPingLocation_t &) override { return -1.0f; }
    int EstimatePingBetweenLocations(const KelvoNetworkPingLocation_t &, const KelvoNetworkPingLocation_t &) override
    {
        return -1;
    }
    int EstimatePingFromLocalHost(const KelvoNetworkPingLocation_t &) override { return -1; }
    void ConvertPingLocationToString(const KelvoNetworkPingLocation_t &, char *pszBuf, int cchBufSize) override
    {
        if (pszBuf && cchBufSize > 0)
            pszBuf[0] = '\0';
    }
    bool ParsePingLocationString(const char *, KelvoNetworkPingLocation_t &) override { return false; }
    bool CheckPingDataUpToDate(float) override { return false; }
    int GetPingToDataCenter(KelvoNetworkingPOPID, KelvoNetworkingPOPID *) override { return -1; }
    int GetDirectPingToPOP(KelvoNetworkingPOPID) override { return -1; }
    int GetPOPCount() override { return 0; }
    int GetPOPList(KelvoNetworkingPOPID *, int) override { return 0; }
    void PlatformReserved1() override {}
    void PlatformReserved2() override {}
    void SetManualPollMode(bool bFlag) override { KelvoNetworkingSockets_SetManualPollMode(bFlag); }
    void Poll(int msMaxWaitTime) override { KelvoNetworkingSockets_Poll(msMaxWaitTime); }
    void SetICESessionFactory(IKelvoNetworkingICESessionFactory *) override {}
    bool SetNetworkConfigText(const char *, size_t, char *) override { return false; }
};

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
