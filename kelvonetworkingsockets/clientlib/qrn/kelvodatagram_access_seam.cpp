// The part of relay-network access that the measuring core reads and writes: the reference count,
// the two availabilities with their texts, the optional shared socket, the "NetworkAndCachedRoutes"
// lock, the downtime-warning lifetime and a plain status report. The relay-access object owns this
// state; it lives here until that object lands and takes it over.
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_client.h"

namespace KelvoNetworkingSocketsLib {

NamedRecursiveLock g_lockNetworkAndCachedRoutes("NetworkAndCachedRoutes");
int s_nQRNNetworkRefCount = 0;
CSharedSocket *s_pSharedSocket = nullptr;
EKelvoNetworkingAvailability g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_NotAttempted;
EKelvoNetworkingAvailability g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_NotAttempted;
char g_szAvailNetworkConfigText[256] = "No need for QRN network config";
char g_szAvailAnyRelayText[256] = "No need for QRN client network access";
int64 g_usecDowntimeWarningLifetime = 180000000;
std::vector<IRelayTransportForPings *> g_vecQRNClients;

void SetAvailAnyRelay(EKelvoNetworkingAvailability e, const char *pszText)
{
    g_eAvailAnyRelay = e;
    snprintf(g_szAvailAnyRelayText, sizeof(g_szAvailAnyRelayText), "%s", pszText ? pszText : "");
}

void ReportRelayNetworkStatus()
{
    static EKelvoNetworkingAvailability s_eLastConfig = k_EKelvoNetworkingAvailability_NotAttempted;
    static EKelvoNetworkingAvailability s_eLastRelay = k_EKelvoNetworkingAvailability_NotAttempted;
    if (s_eLastConfig == g_eAvailNetworkConfig && s_eLastRelay == g_eAvailAnyRelay)
        return;
    s_eLastConfig = g_eAvailNetworkConfig;
    s_eLastRelay = g_eAvailAnyRelay;
    SpewMsg("QRN RelayNetworkStatus:  config=%s  anyrelay=%s   (%s)", GetAvailabilityString(g_eAvailNetworkConfig),
            GetAvailabilityString(g_eAvailAnyRelay), g_szAvailAnyRelayText);
}

} // namespace KelvoNetworkingSocketsLib
