// The part of relay-network access that the measuring core reads and writes: the reference count,
// the two availabilities with their texts, the optional shared socket, the "NetworkAndCachedRoutes"
// lock, the downtime-warning lifetime, a plain status report, the no-route answer and the thinker
// object. The relay-access code owns all of it under the same names; this file stands in until it
// lands and then goes.
#include <cstdarg>
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"

namespace KelvoNetworkingSocketsLib {

NamedRecursiveLock g_lockNetworkAndCachedRoutes("NetworkAndCachedRoutes");
int s_nQRNNetworkRefCount = 0;
CSharedSocket *s_pSharedSocket = nullptr;
EKelvoNetworkingAvailability g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_NotAttempted;
EKelvoNetworkingAvailability g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_NotAttempted;
char g_szAvailNetworkConfigText[k_cchRelayStatusText] = "No need for QRN network config";
char g_szAvailAnyRelayText[k_cchRelayStatusText] = "No need for QRN client network access";
int64 g_usecDowntimeWarningLifetime = 180000000;

void SetAvailabilityText(char (&szText)[k_cchRelayStatusText], const char *pszFmt, ...)
{
    va_list ap;
    va_start(ap, pszFmt);
    vsnprintf(szText, sizeof(szText), pszFmt, ap);
    va_end(ap);
}

int NoRoutePingResult()
{
    switch (g_eAvailAnyRelay) {
    case k_EKelvoNetworkingAvailability_Waiting:
    case k_EKelvoNetworkingAvailability_Previously:
    case k_EKelvoNetworkingAvailability_Failed:
    case k_EKelvoNetworkingAvailability_DependencyUnavailable:
        return -1;
    default:
        return -2;
    }
}

void KelvoDatagramClientThinker::Think(int64 usecNow)
{
    ThinkRelayClient(usecNow);
    if (!IsScheduled())
        SetNextThinkTime(usecNow + k_usecClientThinkInterval);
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
