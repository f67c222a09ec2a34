// The relay client's measuring core: relay routers (RelayServer) with their sockets, send paths,
// alternate addresses, penalties and downtime; the per-POP cluster data (SharedClusterData) with
// forcing, fake pings and router latency tables; router pings; the ping measurement and its
// readiness thresholds; the cluster ping estimates and the local ping location; and the 100 ms
// client thinker. Everything here runs under the library's global lock on the thread that services
// the library (service thread or manual poll) unless a function says otherwise; the cluster tables,
// estimates and configuration are additionally guarded by g_lockNetworkAndCachedRoutes.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaynetwork.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_routemetrics.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_taskqueue.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_stats.h"
#include "kelvonetworkingsockets/kelvonetworking_statsutils.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_pinglocation.h"
#include "kutil/utlhashmap.h"

namespace google { namespace protobuf { class MessageLite; } }
class CMsgKelvoDatagramRouterPingReply;
class CMsgKelvoDatagramNoSessionRelayToClient;
class CMsgKelvoDatagramConnectionClosed;
class CMsgKelvoDatagramNoConnection;
class CMsgKelvoDatagramP2PBadRouteRouterToClient;
class CMsgKelvoDatagramP2PSessionEstablished;
class CMsgKelvoDatagramConnectionStatsP2PRouterToClient;

namespace KelvoNetworkingSocketsLib {

struct SharedClusterData;
class RelayServer;

// ---------------------------------------------------------------------------------------------
// Limits and constants
// ---------------------------------------------------------------------------------------------

// A control message is one id byte and a body of at most this many bytes.
constexpr int k_cbMaxRelayControlMsgBody = 1299;
constexpr int k_cbMaxRelayControlMsg = k_cbMaxRelayControlMsgBody + 1;
// Ping requests: the full form, and the short form used while the latency lists are fresh.
constexpr int k_cbRouterPingRequest = 1300;
constexpr int k_cbRouterPingRequestShort = 100;
constexpr int64 k_usecLatencyListsFresh = 4999999;
// Ping time-out without a ping estimate, and the parts of the estimate-based one.
constexpr int64 k_usecPingTimeoutMax = 1250000;
constexpr int64 k_usecPingTimeoutBase = 250000;
constexpr int64 k_usecPingTimeoutPerMs = 2000;
// Ping buckets: one second each, this many per router and cluster.
constexpr int k_nPingBuckets = 17;
constexpr int64 k_usecPingBucket = 1000000;
// The largest load-balancing penalty a router may ask for.
constexpr int k_nMaxClusterSelectionPenalty = 5000;
// Route-exception penalties and router latencies are clamped to this before they are summed.
constexpr int k_nMaxRouteScoreComponent = 32767;
// An alternate address used only for pinging, and a record the last complete reply omitted.
constexpr int k_nQRNAltAddressPenalty_PingOnly = 8191;
constexpr int k_nQRNAltAddressPenalty_Unlisted = 0x0FFFFFFF;
// At most this many alternate addresses per router are believed.
constexpr int k_nMaxAltAddressesPerRouter = 8;
// Alternates whose creation failed are not tried again within this time.
constexpr int64 k_usecAltAddressRetry = 120000000;
// Failed-address records per cluster, and how long they are kept.
constexpr int k_nMaxFailedAddresses = 3;
constexpr int64 k_usecFailedAddressExpiry = 120000000;
// Downtime: a repeated warning is ignored unless it moves this much earlier.
constexpr int64 k_usecDowntimeEarlierTolerance = 3000000;
// The replacement seek lies this many seconds before the offline time (uniform).
constexpr float k_flDowntimeSeekMinSec = 45.0f;
constexpr float k_flDowntimeSeekMaxSec = 60.0f;
// The thinker's period.
constexpr int64 k_usecClientThinkInterval = 100000;
// A data-center route usable only for P2P.
constexpr uint32 k_nRouteFlag_P2POnly = 0x20000000;
// Nothing known about a POP's ping.
constexpr int k_nPingEstimateUnknown = 0x0FFFFFFF;
// The client's datagram size check on router packets.
constexpr int k_cbMinRouterPacket = 2;
constexpr int k_cbMaxRouterPacket = 2048;
// The relay control ids the router dispatch handles here.
constexpr uint8 k_nRelayMsgID_RouterPingRequest = 1;
constexpr uint8 k_nRelayMsgID_RouterPingReply = 2;
constexpr uint8 k_nRelayMsgID_Diagnostic = 8;
constexpr uint8 k_nRelayMsgID_NoSession = 7;
constexpr uint8 k_nRelayMsgID_ClientPingSampleRequest = 14;
constexpr uint8 k_nRelayMsgID_ClientPingSampleReply = 15;
constexpr uint8 k_nRelayMsgID_ClientSwitchedPrimary = 16;
constexpr uint8 k_nRelayMsgID_ConnectionClosed = 20;
constexpr uint8 k_nRelayMsgID_NoConnection = 21;
constexpr uint8 k_nRelayMsgID_P2PSessionRequest = 24;
constexpr uint8 k_nRelayMsgID_P2PSessionEstablished = 25;
constexpr uint8 k_nRelayMsgID_P2PStats = 26;
constexpr uint8 k_nRelayMsgID_P2PBadRoute = 28;
// Datagrams a router may send: at least a data header's worth, at most a control message.
constexpr int k_cbMinRouterDatagram = 5;
constexpr int k_cbMaxRouterDatagram = k_cbMaxRelayControlMsg;
// Router-to-client data: lead bytes 0x40..0x5F, a 9-byte fixed header, then the optional parts.
constexpr uint8 k_nRouterDataLeadMask = 0xE0;
constexpr uint8 k_nRouterDataLead = 0x40;
constexpr uint8 k_nRouterDataFlag_Stats = 0x01;
constexpr uint8 k_nRouterDataFlag_TimeSincePrev = 0x02;
constexpr int k_cbRouterDataHeader = 9;
// The wire unit of the two times since the previous packet.
constexpr int k_usecRouterDataTimeUnit = 16;
// A router's Diagnostic text is logged escaped and cut to this many characters.
constexpr int k_cchMaxRouterDiagnosticText = 256;

// ---------------------------------------------------------------------------------------------
// What this core needs of relay-network access and of relay transports. Access (reference count,
// availabilities, shared socket, status report, thinker object) belongs to the relay-access code
// (kelvodatagram_relaynetwork.h on the relay-access branch, same names and signatures); until it
// lands, kelvodatagram_access_seam.cpp defines this narrow face. The transports are the relay
// session transport's; they register in g_vecRelayTransportsForPings.
// ---------------------------------------------------------------------------------------------

// Relay-network access itself (reference count, availabilities, shared socket, status report,
// thinker object) is kelvodatagram_relaynetwork.h's.
using NetworkScopeLock = ScopeLock<NamedRecursiveLock>;

// Sets the any-relay availability and its text (pszText may be the current text).
void SetAvailAnyRelay(EKelvoNetworkingAvailability e, const char *pszText);

struct ClientRelaySession;

// What a statistics send asks of the router.
enum EStatsAckRequest
{
    k_EStatsAckRequest_NothingDue = 0,
    k_EStatsAckRequest_NoAck = 1,
    k_EStatsAckRequest_Delayed = 2,
    k_EStatsAckRequest_Immediate = 3,
};

// Ack entries keep the low 48 bits of the microsecond clock.
constexpr uint64 k_nTimestampMask = 0xFFFFFFFFFFFFull;

// One packet to acknowledge or to be acknowledged: its 16-bit wire number and the 48-bit time it
// was received or sent.
struct PacketAck
{
    uint16 m_nWireSeq = 0;
    uint16 m_usecHigh = 0;
    uint32 m_usecLow = 0;

    // A time above 48 bits is reported and cut to them.
    void Set(uint16 nWireSeq, int64 usec);
    int64 Timestamp() const { return int64(uint64(m_usecHigh) << 32 | m_usecLow); }
    // usecNow minus the entry's time, taken on the 48-bit circle. A reference above 48 bits or
    // an entry more than 10 s away from it fails an assertion; the value is returned anyway.
    int64 MicrosecondsAge(int64 usecNow) const;
};
static_assert(sizeof(PacketAck) == 8, "PacketAck is 8 bytes");

// The acks of one relay session: router packets we owe an ack (at most five, oldest first) and
// our packets that asked the router for one (oldest first; room for 32 is kept from the start).
constexpr int k_nMaxPendedRelayAcks = 5;
constexpr int k_nExpectedRelayAcksInline = 32;
struct RelaySessionAcks
{
    PacketAck m_arPendedAcks[k_nMaxPendedRelayAcks];
    int m_nPendedAcks = 0;
    bool m_bPendedAckImmediate = false;
    std::vector<PacketAck> m_vecExpectedAcks;
    RelaySessionAcks() { m_vecExpectedAcks.reserve(k_nExpectedRelayAcksInline); }
};

// The link statistics of one client-router hop; Describe names the connection and the router.
struct LinkStatsTrackerClientRelaySession : LinkStatsTrackerBase
{
    ClientRelaySession *m_pSession = nullptr;
    std::string Describe() const override;
    // Whether a statistics message must go to the router now: the reason text and the request
    // (null and NothingDue when nothing is due). Lowers usecNextThink to when the next reason
    // falls due. Connection lock held (kelvodatagram_relaystats.cpp).
    const char *GetSendStatsReason(int64 usecNow, EStatsAckRequest &eRequest, int64 &usecNextThink);
};

// One relay session on a router. The pinging core reads m_pTransport and m_usecLastRecv; the
// relay session transport (kelvodatagram_relaysession.h) creates sessions with
// CreateClientRelaySession, which fills the rest and lists the session on both sides.
struct ClientRelaySession
{
    class IRelayTransportForPings *m_pTransport = nullptr;
    int64 m_usecLastRecv = 0;
    RelayServer *m_pServer = nullptr;
    class CConnectionTransportQRNBase *m_pClient = nullptr;
    // P2P only: the router's routing token for this session, the best route through its cluster
    // and the forward target last sent to the router.
    std::string m_sRelayRoutingToken;
    std::string m_sP2PBestRouteRemoteToken;
    int32 m_nP2PBestRouteRemotePopID = 0;
    std::string m_sP2PCurrentForwardTargetToken;
    int32 m_nP2PCurrentForwardTargetPopID = 0;
    uint32 m_nP2PCurrentForwardTargetRevision = 0;
    bool m_bP2PCurrentForwardTargetAcked = false;
    LinkStatsTracker<LinkStatsTrackerClientRelaySession> m_stats;
    // The router said the connection is closed or unknown on its side: no ConnectionClosed to it.
    bool m_bRelayReportedClosed = false;
    // The session's latest score (the selection's).
    RelayMetrics m_sessionSelectQualityMetrics;
    // Acks owed and expected on this session's link.
    RelaySessionAcks m_acks;
};

// Kinds of relay transport, as bits of a mask.
constexpr int k_nRelayClientKind_Server = 1;
constexpr int k_nRelayClientKind_P2P = 2;

// What the pinging core asks of a relay transport (the relay session transport implements it).
// Every call is made under the global lock.
class IRelayTransportForPings
{
public:
    virtual ~IRelayTransportForPings() = default;
    // Whether the transport's connection is connecting, finding a route or connected.
    virtual bool BIsActive() const = 0;
    // Whether the connection has the router sessions it needs: true once it is no longer live;
    // while live, false without a primary session on a router, else whether a backup is active
    // too (with forced routers: whether the primary's router is a forced one).
    virtual bool BHasRequiredSessions() const = 0;
    // The local id of the transport's connection.
    virtual uint32 LocalConnectionID() const = 0;
    // One of the k_nRelayClientKind_* bits.
    virtual int ClientKind() const = 0;
    // The lock of the transport's connection.
    virtual ConnectionLock &ConnectionLockForMessages() = 0;
    // The router this transport wants to migrate to; -1 when it wants none.
    virtual int MigrationTargetServer() const = 0;
    // 0 primary, 1 backup, -1 when the session is not active.
    virtual int ActiveSessionRank(const ClientRelaySession *pSession) const = 0;
    // True when the session statistics went out instead of a raw ping (and were recorded with
    // RelayServer::OnPingSent).
    virtual bool BSendSessionStatsForPing(ClientRelaySession *pSession, int64 usecNow, const char *pszReason) = 0;
    virtual void ThinkSessions(int64 usecNow) = 0;
    virtual void StartMigration(int64 usecNow) = 0;
    virtual void WakeConnection() = 0;
    virtual void OnNetworkRevisionChanged() = 0;
    virtual void OnDowntimeWarning(RelayServer *pServer) = 0;
    // The transport closes the session and forgets it (it removes it from the router).
    virtual void DestroySessionLocked(ClientRelaySession *pSession, const char *pszReason) = 0;
    // The transport forgets sessions on a router that is going away.
    virtual void OnRelayServerRemoved(RelayServer *pServer, const char *pszReason) = 0;

    // The sessions a router removal detached from their router (m_pServer null) while another
    // connection's lock was held: the transport destroys them later under its own lock.
    virtual void QueueDestroyDetachedSessions(const char *) {}
    // The connection's description for log lines.
    virtual const char *ConnectionDescription() const { return "?"; }
    // The transport's part of a NoConnection answer sent to pSession's router (nothing in this
    // default).
    virtual void FillNoConnectionMsg(CMsgKelvoDatagramNoConnection &, ClientRelaySession *) {}

    // ---- router messages for a session (kelvodatagram_routerprotocol.cpp), connection lock held.
    // A transport that does not handle one drops it; the defaults log and drop. ----
    // A router-to-client data packet of at least 9 bytes for pSession.
    virtual void RecvDataRouterToClient(ClientRelaySession *pSession, const RecvPktInfo_t &info);
    virtual void ProcessMessage_NoSession(ClientRelaySession *pSession, const CMsgKelvoDatagramNoSessionRelayToClient &msg,
                                          int64 usecNow);
    virtual void ProcessMessage_ConnectionClosed(ClientRelaySession *pSession,
                                                 const CMsgKelvoDatagramConnectionClosed &msg, int cbPkt, int64 usecNow);
    virtual void ProcessMessage_NoConnection(ClientRelaySession *pSession, const CMsgKelvoDatagramNoConnection &msg,
                                             int64 usecNow);
    virtual void RecvP2PBadRoute(ClientRelaySession *pSession, const CMsgKelvoDatagramP2PBadRouteRouterToClient &msg,
                                 int64 usecNow);
    // A router granted this transport's connection a session (the transport was found by the
    // message's connection id; no session need exist yet).
    virtual void ProcessMessage_P2PSessionEstablished(RelayServer &server, const CMsgKelvoDatagramP2PSessionEstablished &msg,
                                                      int cbPkt, int64 usecNow);
    // The router asks for this connection's ping sample.
    virtual void SendPingSampleReply(RelayServer &) {}
    // A router's standalone statistics for pSession.
    virtual void ProcessMessage_ConnectionStats(ClientRelaySession *pSession,
                                                const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg,
                                                const RecvPktInfo_t &info);
};
// The live relay transports, in creation order.
extern std::vector<IRelayTransportForPings *> g_vecRelayTransportsForPings;
// The relay transport whose connection's lock this thread holds inside a session think, or
// null: RemoveRelayServer destroys other transports' sessions through a task queued to them, so
// no thread ever holds two connection locks.
extern thread_local IRelayTransportForPings *t_pRelayTransportInLockedThink;

// ---------------------------------------------------------------------------------------------
// Relay routers
// ---------------------------------------------------------------------------------------------

// One ping bucket: replies in one second of time.
struct PingBucket
{
    int64 m_usecEnd = 0;
    int32 m_nPingCount = 0;
    int32 m_nMinPing = 0x7FFFFFFF;
    int32 m_nMaxPing = INT32_MIN;
};

struct PingBuckets
{
    PingBucket m_arBuckets[k_nPingBuckets];
    int m_idxCurrent = 0;
    void Reset();
    // Counts the reply in the current bucket, or opens the next one.
    void Record(int nPingMS, int64 usecNow);
    const PingBucket &Current() const { return m_arBuckets[m_idxCurrent]; }
};

// One alternate address of a primary router.
struct RelayAltAddress
{
    CIPAndPort m_adr;
    int32 m_eProtocol = 0;
    int32 m_nPenalty = k_nQRNAltAddressPenalty_PingOnly;
    std::string m_strID;
    RelayServer *m_pServer = nullptr;
    int32 m_nReportedPing = -1;
    int64 m_usecFailedCreate = 0;
};

struct DowntimeWarning
{
    CIPAndPort m_adr;
    int64 m_usecOffline = 0;
    int64 m_usecSeekReplacement = 0;
};
extern std::vector<DowntimeWarning> g_vecDowntimeWarnings;
// The warning recorded for that router address; null when none is.
DowntimeWarning *FindDowntimeWarning(const CIPAndPort &adr);

class RelayServer
{
public:
    enum { k_EProtocol_UDP = 0 };

    RelayServer(int idx, int eProtocol, const CIPAndPort &adr, SharedClusterData *pCluster, RelayServer *pPrimary);
    // Closes the socket, leaves the cluster and the map, unlinks an alternate from its record.
    ~RelayServer();
    RelayServer(const RelayServer &) = delete;
    RelayServer &operator=(const RelayServer &) = delete;

    // Whether this is a primary router rather than the router of one of a primary's alternate
    // addresses.
    bool IsPrimaryTransport() const { return m_pServerPrimaryTransport == this; }
    // The alternate address's penalty in ms; 0 for a primary or an alternate without a record.
    int AltAddressPenalty() const;
    const char *Name() const { return m_szName; }

    // True when a socket is open (already or now). False: logged, m_pSock stays null.
    bool BOpenSocket();
    void CloseSocket();
    // Sends one datagram. False: no socket or the system refused it; nothing is kept.
    bool SendRawPacket(int nChunks, const iovec_t *pChunks, int cbTotal, ClientRelaySession *pSession, int nTOS);
    // One id byte and the body. Returns the bytes sent, or -1 (body over 1299 bytes, inconsistent
    // serialization, or a failed send); nothing is sent then.
    int SendControlMessage(uint8 nMsgID, const google::protobuf::MessageLite &msg, ClientRelaySession *pSession);

    // Sends a ping (in mode 4 a session's statistics in its place, when one sends them) and
    // arms the ping time-out. Always returns 0: a failed send is only seen as a missing reply.
    int SendPing(int64 usecNow, const char *pszReason, int nLogLevel, IRelayTransportForPings *pTransport, int nMode);
    void OnPingSent(int64 usecNow, int64 usecTimeout);
    // Fills the request for now into pBuf (at least 1300 bytes, zeroed here); returns its length
    // (the short form while the cluster's latency lists are fresh). Never fails.
    int BuildPingRequest(int64 usecNow, uint8 *pBuf) const;
    // The reply of a router (control id 2). Spoofed, inconsistent or implausible replies change
    // nothing.
    void ProcessRouterPingReply(const CMsgKelvoDatagramRouterPingReply &msg, const RecvPktInfo_t &info);
    // The cluster's ping override when one is set (any value but -2); otherwise nMeasuredMS.
    int GetPingResultOverride(int nMeasuredMS) const;
    void RecordPingResult(int nPingMS, int64 usecNow);
    void OnReceivedValidMessage(int64 usecNow);

    // The session on this router whose transport's connection has unConnectionID, or null. A match
    // of a kind outside nClientKindMask is reported and skipped. On a match the router counts the
    // message as valid and the connection's lock is taken into scopeLock (a lock held there before
    // is reported and released first).
    ClientRelaySession *FindSessionForMessage(int nClientKindMask, uint32 unConnectionID, const char *pszMsgName,
                                              int64 usecNow, ConnectionScopeLock &scopeLock);
    // FindSessionForMessage for any relay kind (mask 3), or for the P2P kind only. Found: the
    // packet counts on the session's link statistics, the router's session-request time-outs
    // reset, the connection's lock is in scopeLock, *ppSession (when given) is the session, and
    // the transport is returned. Not found: null; a live connection with that id gets nothing,
    // an unknown id a NoConnection reply when the stray-reply limit allows (at most one per
    // 250 ms).
    IRelayTransportForPings *FindSessionOrReject(uint32 unConnectionID, int cbPkt, const char *pszMsgName, int64 usecNow,
                                                 ConnectionScopeLock &scopeLock, ClientRelaySession **ppSession);
    IRelayTransportForPings *FindP2PSessionOrReject(uint32 unConnectionID, int cbPkt, const char *pszMsgName, int64 usecNow,
                                                    ConnectionScopeLock &scopeLock, ClientRelaySession **ppSession);
    // A NoConnection (from, to, end-to-end flag) on pSession or, without one, on the bare socket;
    // with a session it carries the transport's part and the session's lifetime statistics.
    // False: the send failed (nothing kept).
    bool SendNoConnection(uint32 unFromConnectionID, uint32 unToConnectionID, bool bEndToEnd, ClientRelaySession *pSession);

    // The index of the alternate record with that address; -1 when none has it (two with it are
    // asserted; the last one is answered).
    int FindAltAddress(const CIPAndPort &adr) const;
    // The router of alternate record idxAltTransport, created when missing. Null: the index is out of
    // range (reported), its creation failed less than 120 s ago, or it fails now (the time is kept).
    RelayServer *EnsureAltTransport(int idxAltTransport, int64 usecNow);
    // Applies a reply's alternate list (primary only): at most 8 unicast addresses are kept; a
    // complete list drops the records it omits together with their routers.
    void UpdateAltAddresses(const CMsgKelvoDatagramRouterPingReply &msg, int64 usecNow);
    void SetClusterSelectionPenalty(int nPenalty);
    void NoteGoingOffline(int nSeconds, int64 usecNow);
    // Whether the primary has reached its downtime replacement-seek time.
    bool BDowntimeReached() const { return m_pServerPrimaryTransport->m_bDowntimeReached; }

    int m_idx;
    int m_eProtocol;
    CIPAndPort m_adr;
    SharedClusterData *m_pCluster;
    char m_szName[64];
    uint32 m_unClientCookie;
    std::vector<ClientRelaySession *> m_vecSessions;
    CIPAndPort m_adrPublic;
    uint64 m_nChallenge = 0;
    uint32 m_unChallengeServerTime = 0;
    int64 m_usecChallengeReceived = 0;
    CIPAndPort m_adrMigrationRequest;
    int64 m_usecSessionRequestTimeout = 0;
    int m_nConsecutiveSessionRequestTimeouts = 0;
    IBoundUDPSocket *m_pSock = nullptr;
    int64 m_usecTimeLastRecv = 0;
    int m_nReplyTimeoutsSinceLastRecv = 0;
    PingTracker m_pingTracker;
    PingBuckets m_buckets;
    int m_nTotalPingsReceived = 0;
    int64 m_usecActivePingTimeout = 0;
    int32 m_nPingResultOverride = -2;
    RelayServer *m_pServerPrimaryTransport;
    std::vector<RelayAltAddress> m_vecAltTransports;
    RelayAltAddress *m_pAltAddress = nullptr;
    int32 m_nSecondsUntilDowntime = 0x7FFFFFFF;
    bool m_bDowntimeReached = false;
    // A removal asked for inside a packet's processing waits in a task bound to this target
    // (RemoveRelayServerOutsidePacket); set once it is queued.
    CTaskTarget m_taskTarget;
    bool m_bRemovalQueued = false;
};

// Milliseconds from an echoed timestamp to unNow (both the low 32 bits of the local clock), 0 for
// an even timestamp at most 2 ms ahead; -1 (logged as weird within the library's warning rate
// limit at usecNow) otherwise or when over 10 s late.
int ElapsedMsFromRouterTimestamp(const RelayServer &server, uint32 unEchoed, uint32 unNow, int64 usecNow);

// Routers by address; the index is RelayServer::m_idx.
extern CUtlHashMap<CIPAndPort, RelayServer *, CIPAndPortHash, CIPAndPortEqual> g_mapRelayServersByAddr;

// Null (after a report) when the address already has a router (unless the existing one is a
// ping-only alternate and the new one is an alternate too: then null quietly), or when the socket
// cannot be opened; nothing stays in the map then.
RelayServer *CreateRelayServer(int eProtocol, const CIPAndPort &adr, SharedClusterData *pCluster,
                               RelayServer *pPrimary, RelayAltAddress *pAltRecord);
// The map index of the router at adr (created as a primary when missing), or -1 on failure.
int FindOrCreateRelayServer(const CIPAndPort &adr, SharedClusterData *pCluster);
// Removes one router: its sessions' transports are told, its alternates go first, the object is
// destroyed. An index that names no router is reported and ignored.
void RemoveRelayServer(int idxServer, const char *pszReason, int64 usecNow);
// RemoveRelayServer, except while this thread processes a router packet (OnRelayRouterPacket),
// whose caller may still read the router or one of its sessions: then a task queued to run with
// the global lock removes the router (one task however often it is asked; none runs when the
// router goes first). Never fails.
void RemoveRelayServerOutsidePacket(int idxServer, const char *pszReason, int64 usecNow);
// How many router packets this thread is processing (OnRelayRouterPacket counts them).
extern thread_local int t_nRouterPacketsInProcessing;
// The router-packet receive callback of every router socket; pContext is the map index.
void OnRelayRouterPacket(const RecvPktInfo_t &info, void *pContext);

// A router-to-client data packet taken apart (kelvodatagram_routerprotocol.cpp). The pointers
// point into the datagram.
struct RouterToClientData
{
    uint8 m_nLead = 0;
    uint16 m_nEndToEndSeq = 0;
    uint16 m_nRelaySeq = 0;
    uint32 m_unConnectionID = 0;
    const uint8 *m_pStats = nullptr;
    int m_cbStats = 0;
    // Microseconds (wire value times 16); -1 when absent.
    int m_usecSenderTimeSincePrev = -1;
    int m_usecRouterTimeSincePrev = -1;
    const uint8 *m_pChunk = nullptr;
    int m_cbChunk = 0;
};
enum class ERouterDataParse
{
    OK,
    TooSmall,        // 8 bytes or fewer
    BadStatsVarint,  // flag 0x01 with no byte left or a varint over 5 bytes
    BadStatsSize,    // the statistics length passes the end
    NoTimeSincePrev, // flag 0x02 with fewer than 4 bytes left
};
// Reads the header and the optional parts of a data packet of cbPkt bytes (lead byte 0x40..0x5F).
// Anything but OK: out holds only what was read before the fault; the packet must be dropped.
ERouterDataParse ParseRouterToClientData(const uint8 *pPkt, int cbPkt, RouterToClientData &out);
// The malformed-packet line for a parse result (format with the router name, then as noted).
void LogMalformedRouterData(ERouterDataParse e, const RelayServer &server, const RouterToClientData &d, int cbPkt,
                            int64 usecNow);
// The router's relay sequence on the session's link (path 0): the full number when the packet is
// new or a late arrival inside the window, 0 when it is a duplicate or too old (counted).
int64 RecvRelaySequence(ClientRelaySession &session, uint16 nWireSeq);
// A router's Diagnostic text as it is logged: bytes outside printable ASCII as \xNN, at most
// k_cchMaxRouterDiagnosticText characters; never fails (empty for an empty text).
std::string EscapeRouterDiagnosticText(const std::string &strText);

// Route invalidation: clears the estimates and moves the route-selection revision.
void InvalidateCachedRoutes(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(1, 2);
// Written under the global lock; atomic because InternalCheckValidCachedRoutes reads it without
// that lock.
extern std::atomic<bool> s_bCachedDataCenterRoutesValid;
extern int g_nRouteSelectionDataRevisionNumber;
extern bool g_bAllowInvalidateCachedRoutes;
extern char g_szLastRouteInvalidation[64];

// ---------------------------------------------------------------------------------------------
// Cluster data
// ---------------------------------------------------------------------------------------------

struct DataCenterRoute
{
    int32 m_nPing = 0;
    int32 m_nRoutePenalty = 0;
    uint32 m_nRouteFlags = 0;
    int64 m_usecFromRouter = 0;
};

struct RouteRecord
{
    int16 m_idxViaPOP = -1;
    int16 m_nScore = 0x7FFF;
    int16 m_nPing = 0x7FFF;
    void Reset() { m_idxViaPOP = -1; m_nScore = 0x7FFF; m_nPing = 0x7FFF; }
};

struct FailedAddress
{
    CIPAndPort m_adr;
    int64 m_usecFailed = 0;
};

struct SharedClusterData
{
    explicit SharedClusterData(int idxInConfig);
    // The POP's code and id; "???" and 0 for a cluster without a configuration entry.
    const char *Name() const { return m_pConfig ? m_pConfig->m_szCode : "???"; }
    KelvoNetworkingPOPID POPID() const { return m_pConfig ? m_pConfig->m_id : 0; }
    // The index of that address among the failed ones; -1 when it has not failed.
    int FindFailedAddress(const CIPAndPort &adr) const;
    void RemoveFailedAddress(const CIPAndPort &adr);
    void AddFailedAddress(const CIPAndPort &adr, int64 usecNow);
    // A router to start using: the last good address or a random one of the POP (forced ones when
    // forcing applies), never a failed one or one past its downtime seek time. -1: the POP has no
    // relay ports (reported) or 99 draws found nothing usable.
    int SelectRelay();
    // The router of this cluster to ping next (a migration target first, then by session rank and
    // time until downtime), or -1 when none qualifies.
    int FindRelayForPing() const;
    void ProcessRouterLatencies(RelayServer *pServer, const CMsgKelvoDatagramRouterPingReply &msg, int64 usecNow);
    // The override -1 empties the tracker; 0 or more fills it with the value.
    void ApplyPingOverride(int nOverride);
    // -1 while failed, the smoothed ping when known, else -2.
    int DirectPing() const;
    // The latency from this cluster to the data centre (an alias resolves to its POP), in ms.
    // -1 (route state 2, penalty 0): no entry, a negative ping, or with nMode 1 an entry usable
    // for P2P only. Otherwise route state 0 when a router reported it, 1 when it came from the
    // network configuration, and the entry's route penalty.
    int GetLatencyToDataCenter(KelvoNetworkingPOPID idPOP, int &nRouteState, int &nRoutePenalty, int nMode) const;

    int m_idxInConfig;
    const KelvoDatagramNetwork::POP *m_pConfig = nullptr;
    int m_hCluster = -1;
    PingTracker m_ping;
    PingBuckets m_buckets;
    int m_nRepliesThisMeasurement = 0;
    int m_nTotalReplies = 0;
    int32 m_nPingOverride = -2;
    int64 m_usecTimeLastRecv = 0;
    CIPAndPort m_adrLastGoodRelay;
    int m_nConsecutivePingTimeouts = 0;
    int m_nPingsSentThisMeasurement = 0;
    int m_nAvail = 0;
    FailedAddress m_arFailedAddresses[k_nMaxFailedAddresses];
    int m_nFailedAddresses = 0;
    CUtlHashMap<KelvoNetworkingPOPID, DataCenterRoute> m_mapDataCenters;
    int m_nSelectionPenalty = 0;
    int m_nForced = 0;
    int64 m_usecLatencyListsComplete = 0;
    std::vector<RelayServer *> m_vecServers;
    // Estimates.
    RouteRecord m_bestRoute;
    RouteRecord m_arTopRoutes[3];
    RouteRecord m_indirectEstimate;
    int m_nDirectPing = -1;
    int m_nCachedTotalLocalScoringPenalty = 0;
    int m_nDirectPingEst = k_nPingEstimateUnknown;
};

// Clusters by POP id (the handle is the map index) and by POP index.
extern CUtlHashMap<KelvoNetworkingPOPID, SharedClusterData *> g_mapSharedClusterData;
extern std::vector<SharedClusterData *> g_vecSharedClusterDataInConfigOrder;
// The cluster of that POP id; null when there is none.
SharedClusterData *FindClusterByPOPID(KelvoNetworkingPOPID id);

struct ForcedRelayAddress
{
    uint32 m_unIP = 0;
    uint16 m_unFirstPort = 0;
    uint16 m_unLastPort = 0;
    // Whether the address is this IP with a port in the range.
    bool BMatches(const CIPAndPort &adr) const;
};
extern std::vector<ForcedRelayAddress> g_vecForcedRelayAddresses;
extern std::vector<int> g_vecForcedClusters;
// Whether any forced address matches adr; false while nothing is forced.
bool BAddressIsForced(const CIPAndPort &adr);

// Caller holds the global lock and g_lockNetworkAndCachedRoutes.
void RebuildClusterData();
void ParseForcedRelaySettings();
void ApplyFakeClusterPings(const char *pszSetting);
// One item of the forced-address setting. False: the item is malformed (nothing filled).
bool BParseForcedRelayAddressItem(const char *pszItem, ForcedRelayAddress &out);
// One item of the fake-ping setting. False: malformed or too long (nothing filled).
bool BParseFakePingItem(const char *pszItem, KelvoNetworkingPOPID &idOut, int &nPingOut);
// Rebuilds when any forcing setting differs from the copy last applied.
void CheckForcedRelaySettingsChanged();

// ---------------------------------------------------------------------------------------------
// Measurement, estimates, thinker
// ---------------------------------------------------------------------------------------------

// Written under the global lock; atomic because InternalCheckValidCachedRoutes reads them
// without that lock.
extern std::atomic<bool> s_bPingDataReady;
extern std::atomic<bool> s_bPingMeasurementInProgress;
extern int64 s_usecPingMeasurementStart;
extern int64 s_usecPingMeasurementCompleted;
extern int64 s_usecWhenGotFirstRelayPingReply;

void StartPingMeasurement(bool bQuiet);
// Whether a ping measurement runs now.
bool BPingMeasurementInProgress();
// Library time the last measurement completed; 0 when none has yet.
int64 GetPingMeasurementCompletedTime();
void ThinkPingMeasurement(int64 usecNow);
void OnPingDataReady();

// Caller holds g_lockNetworkAndCachedRoutes.
void UpdateClusterPingEstimates();
void EnsureClusterPingEstimates();
// Makes the cached routes usable for a caller that must not wait for the global lock (any
// thread, global lock held or not). False, with nothing taken: before the ping data is ready, a
// measurement runs or the configuration is still being fetched. True: scopeLock holds
// g_lockNetworkAndCachedRoutes (a lock it already held is reported and released first); the
// routes are recomputed when they were invalid and the global lock could be taken at once, and
// are left stale otherwise.
bool InternalCheckValidCachedRoutes(NetworkScopeLock &scopeLock);
int EstimatePingFromLocalHostToLocation(const KelvoNetworkPingLocation_t &location);
// The best route's ping to a POP (configuration index) and the POP it passes through (0 without a
// route, which answers NoRoutePingResult()); -2 after a report for an index out of range.
int GetCachedPingToPOPIndex(int idxPOP, KelvoNetworkingPOPID *pViaRelayPOP);
// As SharedClusterData::DirectPing: -1 while failed, the smoothed ping when known, else -2.
int GetClusterDirectPing(const SharedClusterData *pCluster);
// The direct ping of the cluster with that POP id (as GetClusterDirectPing); false when none.
bool BGetClusterDirectPing(KelvoNetworkingPOPID idPOP, int *pnPing);
// The same as the last estimate run saw it, for callers that hold only
// g_lockNetworkAndCachedRoutes: the smoothed ping, or -2 when the cluster had none usable then
// (failed communication included); false when no cluster has that id (nothing written).
bool BGetCachedClusterDirectPing(KelvoNetworkingPOPID idPOP, int *pnPing);
// The relay transport whose connection has that local id, or null (two are reported).
IRelayTransportForPings *FindRelayTransportByConnectionID(uint32 unConnectionID);
// Removes every router with the reason.
void RemoveAllRelayServers(const char *pszReason);
// As in kelvodatagram_relaynetwork.h: false when the location has no marker.
bool BuildLocalPingLocation(KelvoNetworkPingLocation_t &location);

// One think of the relay client thinker (every 100 ms; the thinker reschedules itself after).
void ThinkRelayClient(int64 usecNow);
// The thinker object of the relay-access code: Think runs ThinkRelayClient, then schedules itself
// 100 ms later unless it already is scheduled.
// KelvoDatagramClientThinker: kelvodatagram_relaynetwork.h.

// Test support: removes every router and cluster and resets the process-wide state of this core.
// Global lock held; no transport may exist.
void ResetRelayPingStateForTest();

} // namespace KelvoNetworkingSocketsLib
