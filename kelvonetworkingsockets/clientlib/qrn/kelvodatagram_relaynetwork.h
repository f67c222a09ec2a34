// The relay client's process-wide state: relay-network references, the optional shared UDP
// socket, the availabilities of the network configuration and of the relays with the status
// record applications read, the live relay transports, the relay client's thinker, the
// platform universe and realm, the environment-override table, and the hooks through which
// ping measurement, cluster data and ping estimates plug in.
//
// Everything here is guarded by the library's global lock unless a line says otherwise. The
// lock "NetworkAndCachedRoutes" is taken inside the global lock, never the other way round.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_pinglocation.h"
#include "kutil/utlbuffer.h"

// The relay network status an application reads and the payload of callback 1281 (272 bytes).
struct KelvoRelayNetworkStatus_t {
    EKelvoNetworkingAvailability m_eAvail;
    int32 m_bPingMeasurementInProgress;
    EKelvoNetworkingAvailability m_eAvailNetworkConfig;
    EKelvoNetworkingAvailability m_eAvailAnyRelay;
    char m_debugMsg[256];
};
static_assert(sizeof(KelvoRelayNetworkStatus_t) == 272, "KelvoRelayNetworkStatus_t is 272 bytes");

namespace KelvoNetworkingSocketsLib {

// Status texts are this long, terminator included.
constexpr int k_cchRelayStatusText = 256;
// The relay client thinker's period.
constexpr int64 k_usecRelayClientThinkInterval = 100000;
// How long a router's downtime warning is kept after its announced offline time.
constexpr int64 k_usecDowntimeWarningLifetimePublic = 180000000;
constexpr int64 k_usecDowntimeWarningLifetimeOther = 60000000;
// The public universe.
constexpr int k_nUniversePublic = 1;

// The lock guarding the network configuration, the cluster data and estimates, the cached
// status record and the POP-id list.
extern NamedRecursiveLock g_lockNetworkAndCachedRoutes;
typedef ScopeLock<NamedRecursiveLock> NetworkAndCachedRoutesScopeLock;

// ---- platform universe and realm ----
// Universe: 0 unknown, 1 public. Realm: 0 unknown, 1 global, 2 China. The China flag is set
// whenever the China realm was asked for.
extern int g_nPlatformUniverse;
extern int g_nPlatformRealm;
extern bool g_bChinaRealmRequested;

// ---- references and their resources ----
extern int s_nQRNNetworkRefCount;
// Null unless the relays share one UDP socket (QRNClient_SingleSocket).
extern CSharedSocket *s_pSharedSocket;
extern int64 g_usecDowntimeWarningLifetime;

// Drops one relay-network reference; the last one cancels the configuration fetch, tells
// every relay transport the network is going, deletes the thinker, removes every router and
// closes the shared socket and the low-level reference. A release at 0 is only reported.
void ReleaseRelayNetworkRef();

// A live relay transport (the relay transport base derives from this): it adds itself to
// g_vecQRNClients while it exists and removes itself when told the network is shutting down.
class IRelayNetworkClient
{
public:
    // Global lock held. Must remove this object from g_vecQRNClients before returning.
    virtual void OnRelayNetworkShutdown() = 0;

protected:
    virtual ~IRelayNetworkClient() = default;
};
extern std::vector<IRelayNetworkClient *> g_vecQRNClients;

// ---- availabilities and the status record ----
// Written under the global lock; atomic because InternalCheckValidCachedRoutes reads it without
// that lock.
extern std::atomic<EKelvoNetworkingAvailability> g_eAvailNetworkConfig;
extern char g_szAvailNetworkConfigText[k_cchRelayStatusText];
// Atomic for the same reason: the batch route queries read it (NoRoutePingResult) without the
// global lock.
extern std::atomic<EKelvoNetworkingAvailability> g_eAvailAnyRelay;
extern char g_szAvailAnyRelayText[k_cchRelayStatusText];

// Sets an availability's text (cut to 255 characters). No status report.
void SetAvailabilityText(char (&szText)[k_cchRelayStatusText], const char *pszFmt, ...) KBASE_PRINTF_FORMAT(2, 3);
// Recomputes the status record; when anything but the text changed, logs it and queues the
// status callback on every relay-capable sockets object.
void ReportRelayNetworkStatus();
// A copy of the cached record (takes "NetworkAndCachedRoutes"); never fails.
KelvoRelayNetworkStatus_t GetCachedRelayNetworkStatus();

// The value a ping query without a route answers: -1 while the relays' availability is
// Waiting, Previously, Failed or DependencyUnavailable, else -2.
int NoRoutePingResult();

// ---- configuration fetch ----
// Attempts finished since start-up (the third, fifth, ... ask the other realm's host).
extern int s_nConfigFetchAttemptsCompleted;
class CQRNHTTPRequest;
extern CQRNHTTPRequest *s_pConfigFetchInProgress;

// ---- environment overrides ----
// The override's value when the table is non-empty and holds the (upper-cased) name; else
// getenv's, null when unset or empty.
const char *GetEnvVarWithOverride(const char *pszName);
void SetEnvVarOverride(const char *pszName, const char *pszValue);

// ---- the relay-capable sockets and utilities objects ----
// What the relay client asks of the relay-capable interface objects (api/): the sockets objects
// hear of every status change, and the full reset frees them all. Global lock held.
class IRelayCapableObject
{
public:
    // A changed relay network status record (the sockets objects queue callback 1281 with it);
    // nothing by default.
    virtual void OnRelayNetworkStatusChanged(const KelvoRelayNetworkStatus_t &) {}
    // Releases what the object holds of the library, its relay-network reference included.
    virtual void FreeResources() = 0;

protected:
    virtual ~IRelayCapableObject() = default;
};
// Each object joins its list when made and leaves it when destroyed.
extern std::vector<IRelayCapableObject *> g_vecQRNSockets;
extern std::vector<IRelayCapableObject *> g_vecQRNUtils;

// Reads the whole file at pszPath (opened "rb", its size taken by seeking to its end) into buf:
// put cursor at the size, get cursor at 0. False: the file cannot be opened, its size cannot be
// told or exceeds k_cubMaxLoadFileToBuffer, the buffer cannot hold it, or fewer bytes were read
// than its size; buf is then empty (cursors 0). Nothing in the program calls it. Any thread.
bool LoadFileToBuffer(const char *pszPath, CUtlBuffer &buf);
// The largest file LoadFileToBuffer takes: what a CUtlBuffer's signed 32-bit size can hold.
constexpr int64 k_cubMaxLoadFileToBuffer = 0x7FFFFFFE;

// The full library reset (nothing in the program calls it; tests do): frees every relay-capable
// object's resources and puts every process-wide relay value back to its start.
void ResetRelayClientGlobals();

// ---- the relay client thinker ----
// One instance while references exist, first think 100 ms after the first reference.
class KelvoDatagramClientThinker : public IThinker
{
public:
    // Runs the relay client's periodic work (routers, ping measurement, sessions, status) and
    // schedules itself k_usecRelayClientThinkInterval later. Global lock held.
    void Think(int64 usecNow) override;
};
extern KelvoDatagramClientThinker *s_pClientThinker;

// ---------------------------------------------------------------------------------------------
// Hooks of ping measurement, routers, cluster data and estimates. The relay client core calls
// these; kelvodatagram_relayhooks.cpp holds their versions for a relay client without routers
// (answers as with no clusters), to be replaced by the real ones. Global lock held for all.
// ---------------------------------------------------------------------------------------------

// Starts a measurement unless one runs (bQuiet: no status report).
void StartPingMeasurement(bool bQuiet);
// Whether a measurement runs now.
bool BPingMeasurementInProgress();
// Library time the last measurement completed; 0 when none has yet.
int64 GetPingMeasurementCompletedTime();
// Called by SetNetworkConfig after a newer configuration was applied ("NetworkAndCachedRoutes"
// held too).
void RebuildClusterData();
// The full reset's part: every router and cluster deleted, the measurement state (ready and
// in-progress flags, start, completion and first-reply times), forced relays, downtime warnings
// and cached routes back to their start. Called by ResetRelayClientGlobals.
void ResetRelayMeasuringState();
// Takes "NetworkAndCachedRoutes" and brings the cluster estimates up to date.
void EnsureClusterPingEstimates();
// "NetworkAndCachedRoutes" held: the local ping location; false when it has no marker.
bool BuildLocalPingLocation(KelvoNetworkPingLocation_t &location);
// The local-host estimate to a location; -2 when no POP of it is usable here.
int EstimatePingFromLocalHostToLocation(const KelvoNetworkPingLocation_t &location);
// The best route's ping to a POP (by configuration index) and the POP it passes through;
// NoRoutePingResult() without a route (the POP then 0), and -2 after a failed assertion for
// an index out of range.
int GetCachedPingToPOPIndex(int idxPOP, KelvoNetworkingPOPID *pViaRelayPOP);
// A cluster's direct ping by POP id: -1 while communication failed, the smoothed ping when
// known, else -2; false when no cluster has that id (nothing written).
bool BGetClusterDirectPing(KelvoNetworkingPOPID idPOP, int *pnPing);
// Removes every relay router (reason text for the log).
void RemoveAllRelayServers(const char *pszReason);
// Every think of the relay client thinker, before it reschedules itself.
void ThinkRelayClient(int64 usecNow);

} // namespace KelvoNetworkingSocketsLib
