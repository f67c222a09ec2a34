// The ICE side of a P2P connection: the transport every ICE implementation shares (UDP framing
// of the connection's packets, P2P scoring of the selected route, the route in connection
// information), the credentials and server lists the set-up hands to an implementation, and the
// failure reason codes. Everything here runs with the global lock and the connection's lock
// held, unless a function says otherwise.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "kbase/modules.h"
#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_ice_session.h"
#include "kelvonetworkingsockets/clientlib/p2p/kelvonetworkingsockets_p2p.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_taskqueue.h"
#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"

namespace KelvoNetworkingSocketsLib {

// A log line of the ICE side at nLevel, written when the connection's rendezvous level
// (nLogLevel) reaches it.
#define KNL_ICE_SPEW(nLogLevel, nLevel, ...)                                                                           \
    do {                                                                                                               \
        if ((nLogLevel) >= (nLevel))                                                                                   \
            KNL_SPEW((nLevel), __VA_ARGS__);                                                                           \
    } while (0)

// ICE failure codes recorded in the connection's ICE summary.
constexpr int k_nICEFailure_OK = 0;
constexpr int k_nICEFailure_NoPublicAddress = 3006;
constexpr int k_nICEFailure_NATTraversalAborted = 3997;
constexpr int k_nICEFailure_NotEnabled = 3998;
constexpr int k_nICEFailure_NoFactory = 3999;
constexpr int k_nICEFailure_NoPublicOrRelayFromPeer = 4007;
constexpr int k_nICEFailure_NoRemoteCandidates = 5001;
constexpr int k_nICEFailure_InvalidImplementation = 5001;
constexpr int k_nICEFailure_Internal = 5002;
constexpr int k_nICEFailure_DroppedAfterNegotiation = 5003;
constexpr int k_nICEFailure_NATTraversalFailed = 5009;

// Bits of P2P_Transport_ICE_Enable.
constexpr int32 k_nICEEnable_Relay = 1;
constexpr int32 k_nICEEnable_Private = 2;
constexpr int32 k_nICEEnable_Public = 4;
// Candidate-type groups (EICECandidateType bits, both families).
constexpr uint32 k_nICETypes_Relay = 0x101;
constexpr uint32 k_nICETypes_HostPrivate = 0x202;
constexpr uint32 k_nICETypes_Reflexive = 0x808;
constexpr uint32 k_nICETypes_AllHost = 0x606;
constexpr uint32 k_nICETypes_PublicAndReflexive = 0xc0c;

// Route kinds of an ICE transport.
constexpr int k_nICERouteKind_None = 0;
constexpr int k_nICERouteKind_LocalHost = 2;
constexpr int k_nICERouteKind_PublicUDP = 3;
constexpr int k_nICERouteKind_Local = 4;
constexpr int k_nICERouteKind_TURN = 5;

// ICE implementations (P2P_Transport_ICE_Implementation).
constexpr int k_nICEImplementation_Default = 0;
constexpr int k_nICEImplementation_Own = 1;
constexpr int k_nICEImplementation_WebRTC = 2;

// Routes whose lowest ping is above this get the public-route penalty.
constexpr int k_msICELocalRouteMaxPing = 4;
constexpr int k_nICEPublicRoutePenalty = 10;
// The window in which a better score still counts as the initial one.
constexpr int64 k_usecICEInitialScoreWindow = 14999999;
// Finding a route for less than this is an abort, not a failure.
constexpr int64 k_usecICEMinFindingRoute = 4999999;

// Five characters of the standard Base64 alphabet for bits 24-29, 18-23, 12-17, 6-11 and 0-5
// of x; bits 30 and 31 are not used. Never fails.
std::string EncodeICECredential(uint32 x);

// The servers and candidate types the set-up hands to an implementation. Owns its texts;
// Config() points into them and lives as long as this object.
struct ICESetupServers
{
    uint32 m_nAllowedTypes = 0;
    std::vector<std::string> m_vecSTUN;
    std::vector<std::string> m_vecTURNHost, m_vecTURNUser, m_vecTURNPass;
    std::string m_sLocalUfrag, m_sLocalPassword;
    int m_nRole = 0;

    // A configuration over these fields (valid until this object changes or goes); never
    // fails (an empty list gives a count of 0).
    const ICESessionConfig &Config();

private:
    std::vector<const char *> m_vecSTUNPtrs;
    std::vector<ICETURNServerConfig> m_vecTURNConfigs;
    ICESessionConfig m_config;
};

// Steps of the set-up that depend only on the enable mask and the four list texts: the
// allowed candidate types and the STUN and TURN lists, with the set-up's log lines (at the
// connection's rendezvous level nLogLevel, named pszDesc). Never fails; an empty result
// (m_nAllowedTypes 0) means nothing may be gathered.
void BuildICESetupServers(int32 nEnable, const std::string &sSTUN, const std::string &sTURN, const std::string &sUsers,
                          const std::string &sPasswords, const char *pszDesc, int nLogLevel, ICESetupServers &out);

// The transport every ICE implementation derives from. Owned by its connection (as
// m_pTransportICE or m_pTransportICEPendingDelete); destroyed through TransportDestroySelfNow.
class CConnectionTransportP2PICE : public CConnectionTransportUDPBase, public CConnectionTransportP2PBase, public CTaskTarget
{
public:
    explicit CConnectionTransportP2PICE(CKelvoNetworkConnectionP2P &connection);

    // ---- CConnectionTransport ----
    // False: an ICE transport never sends an end-to-end connect request (the signal does).
    bool BCanSendEndToEndConnectRequest() const override { return false; }
    void FillConnectionInfo(KelvoNetConnectionInfo_t &info) override;
    void FillDetailedStatus(DetailedConnectionStatus &status, int64 usecNow) override;
    void TransportConnectionStateChanged(int) override {}

    // ---- UDP base ----
    void TrackSentStats(UDPSendPacketContext_t &ctx) override;
    // True while this is the connection's transport, no reply is awaited on it and its last
    // request is k_usecP2PCurrentPingInterval old: the stream's data then asks for an immediate one, so its
    // loss counts as a reply time-out (acks alone never do).
    bool BWantsEndToEndPingRequest(int64 usecNow) const override;
    void RecvValidUDPDataPacket(RecvPacketContext_t &ctx, const CMsgKelvoSockets_UDP_Stats *pStats) override;

    // ---- P2P base ----
    void P2PTransportUpdateRouteMetrics(int64 usecNow) override;

    // The ICE part of a reliable rendezvous message from the peer.
    virtual void RecvRendezvous(const CMsgICERendezvous &msg, int64 usecNow) = 0;

    // One datagram the implementation received from the peer: a data packet, ConnectionClosed
    // or NoConnection; anything else is reported (rate-limited) and dropped.
    void ProcessPacket(const uint8 *pPkt, int cbPkt, int64 usecNow);
    // A gathered local candidate (one type bit) goes to the peer in a reliable message.
    void LocalCandidateAdded(uint32 eType, const CMsgICECandidate &msgCandidate);

    // Empties the ping tracker and the 17 ping buckets (a new route starts its history).
    void ResetRoutePingHistory();

    CKelvoNetworkConnectionP2P &ConnectionP2P() const { return Connection(); }

    // The selected route's peer address (IPv4 as ::ffff:a.b.c.d), zero until a route is known,
    // and its kind. Written by the concrete transports.
    CIPAndPort m_addrRemote;
    int m_eRouteKind = k_nICERouteKind_None;
    // Whether this is the connection's m_pTransportICE, kept by the set-up whenever that pointer
    // changes, so that an implementation's own threads can test it without the connection's
    // lock. Only the test under the lock decides.
    std::atomic<bool> m_bIsConnectionICETransport{false};

protected:
    ~CConnectionTransportP2PICE() override;
};

// The connection's ICE transport as the ICE class (null when none or not an ICE transport).
inline CConnectionTransportP2PICE *ICETransportOf(CConnectionTransportP2PBase *p)
{
    return dynamic_cast<CConnectionTransportP2PICE *>(p);
}

// The WebRTC ICE module's file name and its factory export.
constexpr const char *k_pszWebRTCICEModule = "didevozazuzure.so";
constexpr const char *k_pszWebRTCICEFactoryExport = "CreateWebRTCICESession";

// The process-wide ICE session factory: stored by the utilities object's SetICESessionFactory
// (null until set) or by the set-up's own load of the module; read by the ICE set-up. Global
// lock held.
extern IKelvoNetworkingICESessionFactory *g_pICESessionFactory;

// Loads a module only from the executable's folder (a plain name) or by its absolute path,
// never from the current folder or the loader's search path, and looks up the export. Null
// (and *phModule null) when the module or the export is missing; nothing is logged. The module
// stays loaded for the process.
void *LoadLibraryModuleExport(const char *pszModule, const char *pszExport, HMODULE_KL *phModule = nullptr);
// The same for a module the program ships: a plain name is looked up in the executable's folder
// (a build tree's program) and then in the installed program's module folder
// (BGetInstalledModulePath); an absolute name as above. Null when neither holds the module with
// the export; nothing is logged, and dlerror() then tells the last open's failure.
void *LoadProgramModuleExport(const char *pszModule, const char *pszExport, HMODULE_KL *phModule = nullptr);

// The process-wide factory the WebRTC set-up uses: the utilities object's, else the module's
// export loaded once per process. Null: *pszErr (128) says why. Global lock held.
void *GetOrLoadWebRTCICEFactory(char (&szErr)[128]);
// Forgets that a load was tried and the factory, and loads pszModule (null: the module's own
// name) next time (tests only). Global lock held.
void ResetWebRTCICEFactoryLoadForTesting(const char *pszModule = nullptr);

} // namespace KelvoNetworkingSocketsLib
