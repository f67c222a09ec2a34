// The utilities and sockets objects a program runs the networking library on without its relay
// client: the utilities' relay and platform operations do nothing (polling goes to the library's
// own manual poll), the sockets object's identity is ::1 port 0 and its hosted-server entries
// report and fail. The library's tests and the tools beside them (tools/knlecho) share them.
#pragma once

#include <cstdio>

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingsockets.h"
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutils.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"

namespace knltest {

using namespace KelvoNetworkingSocketsLib;

// The relay and platform operations are the relay client's; here they do nothing.
class CTestNetworkingUtils : public CKelvoNetworkingUtils
{
public:
    // As IKelvoNetworkingUtils with no relay network: every answer is the one for no data
    // (NotAttempted, -1, false, 0 POPs, an empty text, nothing written) and a configuration
    // text is refused (false, errMsg untouched).
    EKelvoNetworkingAvailability GetRelayNetworkStatus(KelvoRelayNetworkStatus_t *) override
    {
        return k_EKelvoNetworkingAvailability_NotAttempted;
    }
    float GetLocalPingLocation(KelvoNetworkPingLocation_t &) override { return -1.0f; }
    // -1: no estimate without ping data.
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

class CTestSockets : public CKelvoNetworkingSockets
{
public:
    explicit CTestSockets(CKelvoNetworkingUtils *pUtils) : CKelvoNetworkingSockets(pUtils) {}
    void ResetIdentityState() override
    {
        KelvoNetworkingIPAddr addr;
        addr.SetIPv6LocalHost(0);
        m_identity.SetIPAddr(addr);
    }
    // The relay operations are the relay client's, and nothing here may call them: each fails
    // an assertion and answers failure (false, 0, the invalid handle, k_EResultFail).
    bool ReceivedRelayAuthTicket(const void *, int, void *) override { Assert(false); return false; }
    // 0: no ticket is ever cached here.
    int FindRelayAuthTicketForServer(const KelvoNetworkingIdentity &, int, void *) override { Assert(false); return 0; }
    // Hosted servers are not supported: no connection (the invalid handle), port and POP 0, no
    // address (k_EResultFail), no listen socket.
    HKelvoNetConnection ConnectToHostedDedicatedServer(const KelvoNetworkingIdentity &, int, int,
                                                       const KelvoNetworkingConfigOption_t *) override
    {
        Assert(false);
        return 0;
    }
    // 0 for the port and the POP, k_EResultFail for the address: there is no hosted server.
    uint16 GetHostedDedicatedServerPort() override { Assert(false); return 0; }
    KelvoNetworkingPOPID GetHostedDedicatedServerPOPID() override { Assert(false); return 0; }
    EResult GetHostedDedicatedServerAddress(void *) override { Assert(false); return k_EResultFail; }
    // The invalid handle: no hosted-server listen socket is made.
    HKelvoListenSocket CreateHostedDedicatedServerListenSocket(int, int, const KelvoNetworkingConfigOption_t *) override
    {
        Assert(false);
        return 0;
    }
    // k_EResultFail: there is no game-coordinator login.
    EResult GetGameCoordinatorServerLogin(void *, int *, void *) override { Assert(false); return k_EResultFail; }
};

// Relay network access as the relay client grants it to P2P connections here: only to a sockets
// object with a certificate (the universe comes from it). False: errMsg (1024) says why.
inline bool BTestRelayAccessWithCert(const CKelvoNetworkingSockets &sockets, char *errMsg)
{
    if (sockets.m_msgSignedCert.has_cert())
        return true;
    std::snprintf(errMsg, 1024, "We don't know the Kelvo universe.  Order of init bug?");
    return false;
}

} // namespace knltest
