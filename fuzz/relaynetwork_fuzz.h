// Set-up shared by the relay client's fuzz targets: the low-level support in manual polling, a
// relay network configuration from a fixed document and the router of its first POP at
// 127.0.0.11:27016, made once per process; the process-wide state goes again at exit (after the
// target's own clean-up, which runs first), so leak checking sees only real leaks.
#pragma once

#include <cstdlib>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"

namespace KelvoNetworkingSocketsLib {

inline void StopFuzzRelayNetwork()
{
    KelvoNetworkingGlobalLock lock("fuzz");
    ResetRelayPingStateForTest();
    s_nQRNNetworkRefCount = 0;
    ReleaseLowLevelSupport();
}

// The router that datagrams come from. Aborts when the fixed set-up itself fails (a fault of the
// target, not of its input).
inline RelayServer *StartFuzzRelayNetwork(const char *pszDoc, size_t cbDoc)
{
    KelvoNetworkingSockets_SetManualPollMode(true);
    KelvoNetworkingGlobalLock lock("fuzz");
    char szErr[1024];
    if (!BInitLowLevelSupport(szErr))
        abort();
    char szCfgErr[k_cchNetworkConfigError];
    if (g_KelvoDatagramNetwork.SetFromJSON(pszDoc, cbDoc, szCfgErr) != 1)
        abort();
    g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
    s_nQRNNetworkRefCount = 1;
    RebuildClusterData();
    CIPAddress ip;
    ip.BSetFromString("127.0.0.11");
    int idx = FindOrCreateRelayServer(CIPAndPort(ip, 27016), FindClusterByPOPID(g_KelvoDatagramNetwork.m_vecPOPs[0].m_id));
    if (idx < 0)
        abort();
    atexit(StopFuzzRelayNetwork);
    return g_mapRelayServersByAddr[idx];
}

} // namespace KelvoNetworkingSocketsLib
