// P2P connections: a connection to a peer named by identity and virtual port, reached through
// rendezvous signals the application carries (the signalling layer with its small reliable
// message stream), carried over up to two P2P transports that it scores and switches between,
// and the P2P listen sockets with incoming connect requests and symmetric connect. Every
// member function runs with the global lock and the connection's lock held.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_listensocket.h"
#include "kelvonetworkingsockets/ikelvonetworkingsignaling.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_stats.h"
#include "kelvodatagram_messages_qrn.pb.h"

namespace KelvoNetworkingSocketsLib {

class CKelvoNetworkConnectionP2P;
class CConnectionTransportP2PQRN;
class CConnectionTransportP2PICE;
struct ICESetupServers;

// Virtual ports.
constexpr int k_nMaxVirtualPort = 0xffff;
constexpr int k_nVirtualPort_Messages = 0x7fffffff;
constexpr int k_nVirtualPort_EphemeralFakeFirst = 0x7ffffe00;
constexpr int k_nVirtualPort_EphemeralFakeLast = 0x7ffffeff;
constexpr int k_nVirtualPort_FakeFirst = 0x7fffff00;
constexpr int k_nVirtualPort_FakeLast = 0x7ffffffe;
// Whether n lies in the ephemeral fake-port range, and in the fake-port range.
inline bool IsVirtualPortEphemeralFakePort(int n)
{
    return n >= k_nVirtualPort_EphemeralFakeFirst && n <= k_nVirtualPort_EphemeralFakeLast;
}
inline bool IsVirtualPortFakePort(int n) { return n >= k_nVirtualPort_FakeFirst && n <= k_nVirtualPort_FakeLast; }
// "vport ?" (for -1), "msg vport", "eph fakeport #N", "fakeport #N" or "vport N"; never fails.
std::string VirtualPortToString(int nVirtualPort);

// End reasons and ICE failure codes of the P2P layer.
constexpr int k_nP2PEnd_PeerSentNoConnection = 5010;
constexpr int k_nP2PEnd_HostedServer = 5008;
constexpr int k_nICEFailure_PeerNotEnabled = 4999;
constexpr uint32 k_nP2PReason_NoConnection = 9999;

// Signalling timing (microseconds) and limits.
constexpr int64 k_usecSignalCoalesce = 10000;
constexpr int64 k_usecMinSignalInterval = 100000;
constexpr int64 k_usecReliableMessageRTO = 1000000;
constexpr int64 k_usecP2PConnectRequestInterval = 500000;
constexpr int64 k_usecWaitRoutingReadyMax = 2000000;
constexpr int64 k_usecWaitRoutingReadyLook = 20000;
constexpr int64 k_usecLocalCryptoRetry = 50000;
// A signal carries reliable messages up to this many bytes (always at least one message).
constexpr int k_cbMaxReliableRunPerSignal = 800;
// A peer cannot make us hold more than these: unacknowledged outbound reliable messages and ICE
// messages waiting for an ICE transport (more are dropped with a log line).
constexpr size_t k_nMaxUnackedReliableMessages = 64;
constexpr size_t k_nMaxPendingICEMessages = 64;

// Transport scoring.
constexpr int k_nRouteScoreHuge = 0x0fffffff;
constexpr int k_nP2PPingBuckets = 17;
constexpr int k_nP2PBucketsToConfirmSwitch = 15;
constexpr int64 k_usecP2PPingBucket = 1000000;
constexpr int64 k_usecP2PBucketGap = 500000;
constexpr int64 k_usecP2PBucketsWindow = 16000000;
constexpr int k_nP2PPenaltyUnconfirmed = 10000;
constexpr int k_nP2PPenaltyNotPeerChoice = 100;
constexpr int64 k_usecEvaluateTransportSettled = 1000000;
constexpr int64 k_usecEvaluateTransportUnsettled = 50000;
constexpr int64 k_usecInitiatorWaitForPeerChoice = 1000000;
constexpr int64 k_usecP2PTransportThinkMax = 2000000;
constexpr int64 k_usecP2PReplyTimeoutMax = 1250000;
constexpr int64 k_usecP2PReplyTimeoutBase = 250000;
constexpr int64 k_usecP2PReplyDelayAllowance = 200000;
constexpr int64 k_usecGrassGreenerInterval = 10000000;
// The longest a transport carrying the stream goes without asking for an end-to-end reply: a
// dead path then shows as reply time-outs within about a second, whatever the statistics do.
constexpr int64 k_usecP2PCurrentPingInterval = 1000000;
constexpr int64 k_usecTransportConfirmProbeSpacing = 200000;
constexpr int k_nKeepTryingToPingStart = 5;

struct P2PPingBucket
{
    int64 m_usecEnd = 0;
    int m_nPingCount = 0;
    int m_nMinPing = INT_MAX;
    int m_nMaxPing = INT_MIN;
};

struct P2PRouteQualityMetrics
{
    int m_nScoreCurrent = k_nRouteScoreHuge;
    int m_nScoreMin = k_nRouteScoreHuge;
    int m_nScoreMax = k_nRouteScoreHuge;
    int m_nTotalPenalty = 0;
    int m_nBucketsValid = 0;
    void SetNoRoute() { *this = P2PRouteQualityMetrics(); }
};

class CConnectionTransportP2PBase;

// A P2P transport's own thinker: it runs the transport's think under the owning connection's
// lock (tried without waiting; the thinker queue retries 1 ms later when it is busy).
class CP2PTransportThinker final : public IThinker
{
public:
    explicit CP2PTransportThinker(CConnectionTransportP2PBase *pOwner) : m_pOwner(pOwner) {}
    // False, without waiting, while another thread holds the connection's lock.
    bool TryLock() const override;
    void Think(int64 usecNow) override;

private:
    CConnectionTransportP2PBase *const m_pOwner;
};

// The part every P2P transport shares: end-to-end pings and their buckets, reply time-outs,
// connectivity confirmation, selection time and the route metrics the connection scores.
class CConnectionTransportP2PBase
{
public:
    CConnectionTransportP2PBase(const char *pszDebugName, CConnectionTransport *pSelfAsConnectionTransport);
    // Fills m_routeMetrics (the no-route values when the transport cannot carry data).
    virtual void P2PTransportUpdateRouteMetrics(int64 usecNow) = 0;
    // Leaves the connection's lists (deselecting itself when current); the thinker goes with it.
    virtual ~CConnectionTransportP2PBase();
    virtual void P2PTransportThink(int64 usecNow);

    // The P2P connection the transport belongs to, and its lock. Never fails: a P2P transport
    // only exists on a P2P connection.
    CKelvoNetworkConnectionP2P &Connection() const;
    ConnectionLock &ConnectionMutexForThinker();
    // After sending a packet that asks the peer for an end-to-end reply.
    void P2PTransportTrackSentEndToEndPingRequest(int64 usecNow, bool bAllowDelayedReply);
    void P2PTransportEndToEndConnectivityConfirmed(int64 usecNow);
    void P2PTransportEndToEndConnectivityNotConfirmed(int64 usecNow);
    // A valid end-to-end packet arrived through this transport: it becomes the peer's choice,
    // its reply time-out clears and, when it can send, connectivity is confirmed.
    void P2PTransportReceivedEndToEndData(int64 usecNow);
    // A ping sample into the tracker and the buckets.
    void P2PTransportRecordPing(int nPingMS, int64 usecNow);
    // Buckets with a ping whose end lies within the last 16 s; 0 when none has.
    int CountValidPingBuckets(int64 usecNow) const;
    // When the transport's own thinker runs next; k_nThinkTime_Never while unscheduled.
    int64 GetP2PTransportThinkScheduleTime() const { return m_thinkP2PTransport.GetNextThinkTime(); }
    // Whether the transport can carry data now (as its connection transport answers).
    bool BCanSendEndToEndData() const { return m_pSelfAsConnectionTransport->BCanSendEndToEndData(); }
    // The total selected time until now (or until the connection left Connected); 0 when it
    // was never selected.
    int64 CalcTotalTimeSelected(int64 usecNow) const;

    CConnectionTransport *const m_pSelfAsConnectionTransport;
    const char *const m_pszP2PTransportDebugName;
    bool m_bNeedToConfirmEndToEndConnectivity = true;
    PingTracker m_pingEndToEnd;
    P2PPingBucket m_arPingBuckets[k_nP2PPingBuckets];
    int m_idxCurrentPingBucket = 0;
    int m_nTotalPingsReceived = 0;
    int64 m_usecEndToEndInFlightReplyTimeout = 0;
    int m_nConsecutiveEndToEndTimeouts = 0;
    int m_nKeepTryingToPingCounter = k_nKeepTryingToPingStart;
    int64 m_usecWhenSelected = 0;
    int64 m_usecTimeSelectedAccumulator = 0;
    P2PRouteQualityMetrics m_routeMetrics;
    CP2PTransportThinker m_thinkP2PTransport;
};

// One reliable message queued for the peer.
struct P2PUnackedReliableMessage
{
    uint32 m_nID = 0;
    int m_cbSerialized = 0;
    int64 m_usecRetry = 1;
    CMsgKelvoNetworkingP2PRendezvous_ReliableMessage m_msg;
};

class CKelvoNetworkListenSocketP2P;

class CKelvoNetworkConnectionP2P : public CKelvoNetworkConnectionBase
{
public:
    // Returned locked in scopeLock, state None.
    CKelvoNetworkConnectionP2P(IConnectionSocketsInterface *pInterface, ConnectionScopeLock &scopeLock);

    // ---- creation ----
    // Outgoing side. False: errMsg (1024) says why, *ppMatching may name an existing symmetric
    // match (its lock not taken); the caller queues this connection for destruction.
    bool BInitConnect(IKelvoNetworkingConnectionSignaling *pSignaling, const KelvoNetworkingIdentity *pIdentityRemote,
                      int nRemoteVirtualPort, int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
                      CKelvoNetworkConnectionP2P **ppMatching, char *errMsg);
    // Server side from a received connect request. False: errMsg says why; queue for destruction.
    bool BInitP2PConnect(const CMsgKelvoNetworkingP2PRendezvous_ConnectRequest &msgConnectRequest, char *errMsg,
                         int64 usecNow);
    // Shared by both directions. False: errMsg says why.
    bool BInitP2PConnectionCommon(int64 usecNow, int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
                                  char *errMsg);
    // False: errMsg says why (the key belongs to another connection); nothing changed.
    bool BEnsureInP2PConnectionMapByRemoteInfo(char *errMsg);
    void RemoveP2PConnectionMapByRemoteInfo();
    // False: errMsg says why (no relay network access); no transport made.
    virtual bool CreateRelayTransport(char *errMsg);
    // ---- ICE (kelvonetworkingsockets_p2p_ice_setup.cpp) ----
    // Sets up the ICE transport once (nothing when ICE failed or a transport exists). Failures
    // are recorded with ICEFailed and leave the connection on its other transports.
    void InitICETransport(int64 usecNow);
    // Deselects and destroys both ICE transports and drops the early ICE messages.
    void DestroyICENow();
    // Hands the ICE part of a reliable message to the ICE transport (nothing without one).
    void RouteRendezvousToICE(const CMsgICERendezvous &msg, int64 usecNow);
    // Why ICE failed, or 0 "OK": the recorded failure first, then a guess from the summary.
    void GuessICEFailureReason(int &nCode, char (&szText)[128], int64 usecNow);
    // When the connection ends without a recorded ICE failure: records the guess.
    void GuessICEFailureReasonIfNone(int64 usecNow);
    // Sets up ICE and, with at least one transport, queues ConnectOK and enters FindingRoute:
    // k_EResultOK. Without any transport k_EResultFail, with the connection put in
    // ProblemDetectedLocally for the ICE failure (or "No P2P transport").
    virtual EResult BeginAccept(int64 usecNow);

    // ---- connection overrides ----
    // As BeginAccept; k_EResultFail, with the connection put in ProblemDetectedLocally, when a
    // symmetric connection to the same peer and ports already exists.
    EResult AcceptConnection(int64 usecNow) override;
    void FreeResources() override;
    void DestroyTransport() override;
    void ConnectionStateChanged(int eOldState) override;
    bool BSupportsSymmetricMode() override { return true; }
    CKelvoNetworkConnectionP2P *GetP2PConnection() override { return this; }
    void GetConnectionTypeDescription(char (&szDescription)[80]) const override;
    void ThinkConnection(int64 usecNow) override;
    // Sends the ConnectRequest when due (at once when a resend was asked for, else after
    // routing data is ready or 2 s) and returns when to think again; k_nThinkTime_Never
    // (asserted) without a signaling object. A refused send shows in the connection's state.
    int64 ThinkConnecting(int64 usecNow) override;
    bool BOverridesThinkConnection() const override { return true; }
    void ProcessEndToEndPing(int nPingMS, const RecvPacketContext_t &ctx) override;
    virtual void PopulateRendezvousMsg(CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow);
    // "P2P <transport>" or "P2P".
    void DescribeCurrentTransport(char *psz, size_t cb) const;

    // ---- signalling (kelvonetworkingsockets_p2p_rendezvous.cpp) ----
    void ScheduleSendSignal(const char *pszReason);
    // Queues one reliable message (ICE credentials or candidates). False: the queue is full and
    // the message was dropped (logged).
    bool QueueReliableSignalMessage(const CMsgKelvoNetworkingP2PRendezvous_ReliableMessage &msg, const char *pszReason);
    void QueueSendConnectOK();
    // An outgoing connection still Connecting whose peer answers through a relay: the next think
    // sends the ConnectRequest again (without waiting for the resend interval or for routing
    // data). Marked here and never sent from inside a packet's processing, where building the
    // signal brings the routes up to date. Never fails.
    void QueueResendConnectRequest();
    void SendConnectionClosedSignal(int64 usecNow);
    void SendNoConnectionSignal(int64 usecNow);
    // Completes and sends one signal. False: no signaling object, or SendSignal refused it (the
    // connection is then in ProblemDetectedLocally 5002).
    bool BuildAndSendSignal(CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow, const char *pszReason);
    // 1: send now (routing data ready, no relay transport, or 2 s waited); otherwise the time
    // to look again.
    int64 CheckWaitForInitialRoutingReady(int64 usecNow);
    // Applies a received signal addressed to this connection. False: refused.
    bool ProcessSignal(const CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow);
    void ProcessSignal_ConnectOK(const CMsgKelvoNetworkingP2PRendezvous_ConnectOK &msgConnectOK, int64 usecNow);
    // Records an ICE failure (the first one stands) and moves the ICE transport to pending
    // delete; it is destroyed on the next think, never inside this call.
    void ICEFailed(int nReason, const char *pszText);
    int LogLevelRendezvous() const { return m_connectionConfig.LogLevel_P2PRendezvous.Get(); }

    // ---- transport selection (kelvonetworkingsockets_p2p_transport.cpp) ----
    void TransportEndToEndConnectivityChanged(CConnectionTransportP2PBase *pTransport, int64 usecNow);
    void PeerSelectedTransportChanged();
    void ThinkSelectTransport(int64 usecNow);
    void SelectTransport(CConnectionTransportP2PBase *pTransport, int64 usecNow);
    void UpdateTransportSummaries(int64 usecNow);
    bool BIsServerEnd() const { return m_bConnectionInitiatedRemotely; }
    // Symmetric connect turning us into the server end: the local crypt info goes (the server
    // makes its own when it accepts).
    void ClearCryptoForRoleChange() { ClearCrypto(); }
    // The None -> Connecting callback held back while the application decided.
    void PostStateChangedCallbackForIncoming()
    {
        PostStateChangedCallbackIfChanged(k_EKelvoNetworkingConnectionState_None,
                                          k_EKelvoNetworkingConnectionState_Connecting);
    }

    // ---- fields ----
    int m_nRemoteVirtualPort = -1;
    IKelvoNetworkingConnectionSignaling *m_pSignaling = nullptr;
    int m_idxMapP2PConnectionsByRemoteInfo = -1;
    CConnectionTransportP2PQRN *m_pTransportP2PQRN = nullptr;
    CConnectionTransportP2PBase *m_pTransportICE = nullptr;
    CConnectionTransportP2PBase *m_pTransportICEPendingDelete = nullptr;
    std::vector<CConnectionTransportP2PBase *> m_vecAvailableTransports;
    CConnectionTransportP2PBase *m_pCurrentTransportP2P = nullptr;
    CConnectionTransportP2PBase *m_pPeerSelectedTransport = nullptr;
    int64 m_usecNextEvaluateTransport = 1;
    bool m_bTransportSticky = false;
    int64 m_usecWhenStartedFindingRoute = 0;
    // When the connection's common initialisation ran (ICE scores are timed from it).
    int64 m_usecConnectionStart = 0;

    std::vector<P2PUnackedReliableMessage> m_vecUnackedOutboundMessages;
    uint32 m_nLastSendRendesvousMessageID = 0;
    uint32 m_nLastRecvRendesvousMessageID = 0;
    const char *m_pszNeedToSendSignalReason = nullptr;
    int64 m_usecSendSignalDeadline = k_nThinkTime_Never;
    int64 m_usecWhenSentLastSignal = 0;
    bool m_bNeedToSendConnectOK = false;
    // QueueResendConnectRequest asked for a ConnectRequest; cleared when one goes out.
    bool m_bNeedToResendConnectRequest = false;
    bool m_bWaitForInitialRoutingReady = true;
    std::vector<CMsgICERendezvous> m_vecPendingICEMessages;

    CMsgKelvoNetworkingP2PQRNRoutingSummary m_msgQRNRoutingSummary;
    CMsgKelvoNetworkingICESessionSummary m_msgICESessionSummary;
    char m_szICECloseMsg[128] = {};

protected:
    ~CKelvoNetworkConnectionP2P() override;

private:
    // Keeps the ICE transport's own "is current" flag in step with m_pTransportICE.
    void SetICETransport(CConnectionTransportP2PICE *p);
    // The ICE enable flags: the configured value, or the user settings' answer for a negative
    // one (then kept in the configuration unless it is locked). Never fails; 0 means ICE off.
    int32 ResolveICEEnable();
    void CreateICEImplementation(ICESetupServers &servers);
    // ThinkSelectTransport's decision when the current transport is sticky and a better one
    // exists. True: switch now. False: the gain is too small, or not yet proven (then
    // bProbed is set and both transports are probed for more ping buckets).
    bool BStickySwitchDecision(CConnectionTransportP2PBase *pBest, int nBestScore, int nCurrentScore, int64 usecNow,
                               bool &bProbed);
    void ProbeForTransportSwitch(CConnectionTransportP2PBase *pProbe, CConnectionTransportP2PBase *pBest,
                                 int64 usecNow);
    void ApplyReliableMessages(const CMsgKelvoNetworkingP2PRendezvous &msg);
    void AddReliableMessagesToSignal(CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow);
    // The part of a received signal the connection's state decides: a ConnectOK while
    // connecting, a close answer once closed, ConnectOK again to a repeated request. False
    // only for a ConnectOK sent to the end that was asked (ignored, logged).
    bool ProcessSignalByState(const CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow);
    // When the next signal may go: the earliest deadline or retry, no sooner than
    // k_usecMinSignalInterval after the last; k_nThinkTime_Never when none is due.
    int64 NextSignalDue() const;
};

// The sockets object's P2P listen socket on one virtual port.
class CKelvoNetworkListenSocketP2P : public CKelvoNetworkListenSocketBase
{
public:
    explicit CKelvoNetworkListenSocketP2P(IConnectionSocketsInterface *pInterface)
        : CKelvoNetworkListenSocketBase(pInterface)
    {
    }
    bool BSupportsSymmetricMode() override { return true; }
    // False: errMsg (1024) says why; the caller destroys the listen socket with APIDestroy.
    bool BInit(int nLocalVirtualPort, int nOptions, const KelvoNetworkingConfigOption_t *pOptions, char *errMsg);
    // The listen socket of that sockets object on that port, or null.
    static CKelvoNetworkListenSocketP2P *Find(const IConnectionSocketsInterface *pInterface, int nLocalVirtualPort);

protected:
    ~CKelvoNetworkListenSocketP2P() override;
};

// The connection of pInterface to that peer on those ports (only symmetric ones when
// bOnlySymmetric), skipping pIgnore; null when none.
CKelvoNetworkConnectionP2P *FindMatchingP2PConnection(IConnectionSocketsInterface *pInterface, int nLocalVirtualPort,
                                                      const KelvoNetworkingIdentity &identityRemote,
                                                      int nRemoteVirtualPort, bool bOnlySymmetric,
                                                      CKelvoNetworkConnectionBase *pIgnore);
// Symmetric connect: whether the end with connection id unLocalID becomes the server against a
// request from unRemoteID. Different lowest bits: the smaller id serves; equal lowest bits: the
// larger; equal ids: the greater certificate bytes (compared over the shorter length).
bool BSymmetricRoleIsServer(uint32 unLocalID, uint32 unRemoteID, const std::string &strCertOurs,
                            const std::string &strCertTheirs);
// The connection in the remote-info map under (identity, remote connection id), or null.
CKelvoNetworkConnectionP2P *FindP2PConnectionByRemoteInfo(const KelvoNetworkingIdentity &identityRemote,
                                                          uint32 unConnectionIDRemote);

// The received-signal path (kelvonetworkingsockets_p2p_listen.cpp for connect requests). False:
// the signal was refused.
bool InternalReceivedP2PSignal(IConnectionSocketsInterface *pInterface, const CMsgKelvoNetworkingP2PRendezvous &msg,
                               IKelvoNetworkingSignalingRecvContext *pContext, int64 usecNow);
bool ReceivedP2PConnectRequest(IConnectionSocketsInterface *pInterface, const CMsgKelvoNetworkingP2PRendezvous &msg,
                               const KelvoNetworkingIdentity &identityPeer, IKelvoNetworkingSignalingRecvContext *pContext,
                               ConnectionScopeLock &scopeLock, int64 usecNow);
// Sends a rejection through the receive context (only when the message names its sender). It
// names its sender, us (identityLocal and the rejected connection's id, each when known): the
// requesting library refuses a signal without them.
void SendP2PRejection(IKelvoNetworkingSignalingRecvContext *pContext, const KelvoNetworkingIdentity &identityLocal,
                      uint32 unConnectionIDLocal, const KelvoNetworkingIdentity &identityPeer,
                      const CMsgKelvoNetworkingP2PRendezvous &msg, int nReasonCode, const char *pszFmt, ...)
    KBASE_PRINTF_FORMAT(7, 8);
// The outgoing entries' body: a connection locked in scopeLock, or null (errMsg says why).
CKelvoNetworkConnectionP2P *InternalConnectP2P(IConnectionSocketsInterface *pInterface,
                                               IKelvoNetworkingConnectionSignaling *pSignaling,
                                               const KelvoNetworkingIdentity *pIdentityRemote, int nRemoteVirtualPort,
                                               int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
                                               ConnectionScopeLock &scopeLock);

} // namespace KelvoNetworkingSocketsLib
