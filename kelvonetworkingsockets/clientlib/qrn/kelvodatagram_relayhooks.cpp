// The relay client's hooks for a client without routers, ping measurement or cluster data: a
// measurement never runs, no cluster exists, every route query answers "no route", the thinker
// has nothing to do. The routers, pings and cluster code replaces this file with the real
// versions of the same functions (kelvodatagram_relaynetwork.h declares them).
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaynetwork.h"

namespace KelvoNetworkingSocketsLib {

void StartPingMeasurement(bool) {}

bool BPingMeasurementInProgress() { return false; }

int64 GetPingMeasurementCompletedTime() { return 0; }

void RebuildClusterData() {}

void ResetRelayMeasuringState() {}

void EnsureClusterPingEstimates() {}

bool BuildLocalPingLocation(KelvoNetworkPingLocation_t &location)
{
    location = KelvoNetworkPingLocation_t{};
    return false;
}

int EstimatePingFromLocalHostToLocation(const KelvoNetworkPingLocation_t &) { return -2; }

int GetCachedPingToPOPIndex(int, KelvoNetworkingPOPID *pViaRelayPOP)
{
    if (pViaRelayPOP)
        *pViaRelayPOP = 0;
    return NoRoutePingResult();
}

bool BGetClusterDirectPing(KelvoNetworkingPOPID, int *) { return false; }

void RemoveAllRelayServers(const char *) {}

void ThinkRelayClient(int64) {}

} // namespace KelvoNetworkingSocketsLib
