// The library's own ICE agent: its local interfaces (one UDP socket each, with its one pending
// STUN or TURN request), the TURN client of each interface (allocation, refresh, permissions,
// Send and Data indications), the dispatch of received datagrams and the process-wide ICE
// counters. Everything here runs with the library's global lock held, on the service thread or
// on the thread of a manual poll.
#pragma once

#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_stun.h"
#include "kelvonetworkingsockets/iicesession.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"

namespace KelvoNetworkingSocketsLib {

// An address as the ICE log lines show it.
inline std::string AddrText(const CIPAndPort &addr)
{
    char sz[64];
    addr.ToString(sz, sizeof(sz));
    return sz;
}

enum EICECandidateKind : int
{
    k_EICECandidateKind_Host = 1,
    k_EICECandidateKind_ServerReflexive = 2,
    k_EICECandidateKind_Relayed = 3,
    k_EICECandidateKind_PeerReflexive = 4,
};

// Process-wide counters, plain integers touched under the global lock.
struct ICECounters_t
{
    int32 binding_req_send, binding_req_recv, binding_resp_send, binding_resp_recv, srflx_send, allocate_send,
        refresh_send, send_ind_send, data_ind_recv, binding_req_retx, allocate_retx, refresh_retx,
        create_permission_retx;
};
extern ICECounters_t g_ICECounters;
void ResetICECounters();
void PrintICECounters();

// REQUESTED-TRANSPORT's value: UDP.
constexpr uint8 k_nTURNTransportUDP = 17;
// XOR-PEER-ADDRESS attributes in one CreatePermission.
constexpr int k_nTURNMaxPermissionPeers = 10;
// Extra attributes a TURN request may bring before USERNAME, REALM and NONCE.
constexpr int k_nTURNMaxExtraAttrs = 4;
// Chunks a Send indication may wrap.
constexpr int k_nTURNMaxSendChunks = 3;
// Permissions last 300 s at the server; they are installed again this often.
constexpr int64 k_usecTURNPermissionRefresh = 240 * k_nMillion;
// TURN error codes the client reacts to.
constexpr int k_nTURNErrorUnauthorized = 401;
constexpr int k_nTURNErrorStaleNonce = 438;
// Longest REALM and NONCE kept from a server.
constexpr uint32 k_cchTURNMaxRealmOrNonce = 763;

class CKelvoNetworkingICESession;

// Candidate text room (127 characters and the terminator); type preferences; the preference
// counter's start; the keepalive period.
constexpr int k_cchICECandidateText = 128;
constexpr uint32 k_nICETypePreferenceHost = 126;
constexpr uint32 k_nICETypePreferenceServerReflexive = 100;
constexpr uint32 k_nICETypePreferencePeerReflexive = 110;
constexpr uint32 k_nICETypePreferenceRelayed = 0;
constexpr uint32 k_nICEFirstLocalPreference = 65535;
constexpr int64 k_usecICEKeepaliveInterval = 15 * k_nMillion;

// The class bit of a candidate of that kind at that address; 0 for no class, loopback or an
// unknown kind.
uint32 GetICECandidateType(int nKind, const CIPAddress &addr);
// Type preference x 2^24 + (local preference & 0xFFFF) x 2^8 + 255.
uint32 ICECandidatePriority(int nKind, uint32 nLocalPreference);
// S x 32768 + both ports + kind, S the byte sum of both addresses' 16-byte IPv6 forms.
uint32 ICECandidateFoundation(const CIPAndPort &addrLocal, const CIPAndPort &addrSTUNServer, int nKind);
// "candidate:<foundation> 0 udp <priority> <address> <port> typ <kind name>", cut at 127 characters.
void FormatICECandidate(char (&szOut)[k_cchICECandidateText], uint32 nFoundation, uint32 nPriority,
                        const CIPAndPort &addr, int nKind);
// The next interface's local preference: the counter, which then goes down by one, never below 0.
uint32 TakeICELocalPreference(uint32 &nCounter);

struct ICELocalCandidate;
struct ICERemoteCandidate;

// What the owner (the own-ICE transport) hears from the session. Global lock held; the
// implementation takes its own connection's lock.
class CKelvoNetworkingICESessionCallbacks
{
public:
    // A local candidate of an allowed type, as candidate text.
    virtual void OnLocalCandidateGathered(uint32 eType, const char *pszCandidate) = 0;
    // A datagram that is not STUN, arrived directly or out of a Data indication (then
    // info.m_adrFrom is the peer).
    virtual void OnPacketReceived(const RecvPktInfo_t &info) = 0;
    // A pair was selected: sending goes over it from now on.
    virtual void OnCandidatePairSelected(const ICELocalCandidate &local, const ICERemoteCandidate &remote) = 0;

protected:
    virtual ~CKelvoNetworkingICESessionCallbacks() = default;
};

struct ICERemoteCandidate
{
    int m_nKind = 0;
    CIPAndPort m_addr;
    uint32 m_nPriority = 0;
    std::string m_sFoundation;
};

// The local side of a pair: an interface's host candidate (empty TURN server address) or its
// relayed candidate (the interface's TURN server).
struct ICELocalCandidate
{
    ICELocalInterface *m_pInterface;
    CIPAndPort m_addrTURNServer;
    // Whether this is the relayed candidate (a TURN server address with a port).
    bool BRelayed() const { return m_addrTURNServer.BIsValid() && m_addrTURNServer.GetPort() != 0; }
};

enum EICECandidatePairState : int
{
    kICECandidatePairState_Frozen = 0,
    kICECandidatePairState_Waiting = 1,
    kICECandidatePairState_InProgress = 2,
    kICECandidatePairState_Succeeded = 3,
    kICECandidatePairState_Failed = 4,
};

// Peer-reflexive candidates learned from incoming checks, at most.
constexpr int k_nICEMaxPeerReflexiveCandidates = 32;

// 2^32 x min(G, D) + 2 x max(G, D) + (G > D), G the controlled side's candidate priority.
uint64 ICEPairPriority(uint32 nLocalPriority, uint32 nRemotePriority, bool bControlling);

// One candidate pair; owned by the session (its pair list), with its check request.
struct ICECandidatePair
{
    ICECandidatePair(const ICELocalCandidate &local, const ICERemoteCandidate &remote, int nRole);
    ~ICECandidatePair() { delete m_pCheckRequest; }
    ICECandidatePair(const ICECandidatePair &) = delete;
    ICECandidatePair &operator=(const ICECandidatePair &) = delete;

    int m_nState = kICECandidatePairState_Frozen;
    bool m_bNominated = false;
    uint64 m_nPriority = 0;
    ICELocalCandidate m_local;
    ICERemoteCandidate m_remote;
    std::string m_sRemoteFoundation;
    CKelvoNetworkingSocketsSTUNRequest *m_pCheckRequest = nullptr;
    int m_msRTT = -1;
};

// One local interface of a session: its socket, its address, its one pending server request and
// its TURN state. Owned by the session.
class ICELocalInterface
{
public:
    // Takes ownership of the socket (closed on destruction). addrLocal is the socket's bound address.
    ICELocalInterface(CKelvoNetworkingICESession *pSession, IRawUDPSocket *pSocket, const CIPAndPort &addrLocal);
    ~ICELocalInterface();
    ICELocalInterface(const ICELocalInterface &) = delete;
    ICELocalInterface &operator=(const ICELocalInterface &) = delete;

    // Sends the chunks to addrPeer: directly when addrTURNServer is empty (invalid or port 0),
    // else wrapped in a Send indication to that server. False: the socket refused it, or more
    // than 3 chunks for the relay (nothing sent).
    bool SendPacket(int nChunks, const iovec_t *pChunks, int cbTotal, const CIPAndPort &addrPeer,
                    const CIPAndPort &addrTURNServer);
    // Starts a Binding request (no key, no extra attributes) as the pending request.
    void SendBindingRequest(const CIPAndPort &addrServer, FSTUNCallback fnCallback, uint32 nFlags);
    // Starts a TURN request as the pending request, with credentials once a realm is known.
    // pReq: a request made by the caller (whose transaction id its attributes already use),
    // owned by this call; null makes one. False: the server is not a configured TURN server or
    // too many extra attributes; the request is deleted and none is pending then.
    bool SendTURNRequest(uint16 nMethod, uint32 nFlags, const CIPAndPort &addrServer, FSTUNCallback fnCallback,
                         const STUNAttribute *pExtra, int nExtra, CKelvoNetworkingSocketsSTUNRequest *pReq = nullptr);
    bool SendTURNAllocate(const CIPAndPort &addrServer, FSTUNCallback fnCallback, uint32 nFlags);
    bool SendTURNRefresh(FSTUNCallback fnCallback, uint32 nFlags);
    // Appends USERNAME, REALM and NONCE for that server (pAttrs has room for 3 more), gives the
    // request the long-term key and adds flags 4 and 8. False: not a configured TURN server.
    bool BAddTURNCredentials(const CIPAndPort &addrServer, STUNAttribute *pAttrs, int &nAttrs,
                             CKelvoNetworkingSocketsSTUNRequest *pReq, uint32 &nFlags) const;
    // Drops the pending request without a callback.
    void CancelPendingRequest();

    // Forms a local candidate of that kind at addr and hands it to the session's callbacks when
    // its type is allowed. An unusable relayed or reflexive address sets the failed flag.
    void AddLocalCandidate(int nKind, const CIPAndPort &addr);

    // Whether the interface holds a TURN allocation, knows its reflexive address, has a STUN
    // server: each an address with a port.
    bool BHasAllocation() const { return m_addrTURNServer.BIsValid() && m_addrTURNServer.GetPort() != 0; }
    bool BHasReflexive() const { return m_addrReflexive.BIsValid() && m_addrReflexive.GetPort() != 0; }
    bool BHasSTUNServer() const { return m_addrSTUNServer.BIsValid() && m_addrSTUNServer.GetPort() != 0; }
    // The session's rendezvous log level; never fails.
    int LogLevel() const;

    CKelvoNetworkingICESession *m_pSession;
    IRawUDPSocket *m_pSocket;
    CIPAndPort m_addrLocal;
    CKelvoNetworkingSocketsSTUNRequest *m_pPendingSTUNRequest = nullptr;
    uint32 m_nLocalPreference = 0;
    int m_nPrefixLength = 0;
    CIPAndPort m_addrReflexive;
    CIPAndPort m_addrSTUNServer;
    bool m_bReflexiveFailed = false;

    CIPAndPort m_addrRelayed;
    CIPAndPort m_addrTURNServer;
    bool m_bTURNFailed = false;
    std::string m_sRealm;
    std::string m_sNonce;
    uint8 m_rgubLongTermKey[k_cbSTUNLongTermKey] = {};
    int64 m_usecTURNRefreshDue = 0;
    int m_nPermissionCount = 0;
    // When the permissions were last installed (0: never); they go again after 240 s.
    int64 m_usecPermissionsInstalled = 0;
    // One retry with a fresh nonce is allowed per request after a 438.
    bool m_bStaleNonceRetried = false;

private:
    static void OnSocketPacket(const RecvPktInfo_t &info, void *pContext);
};

struct ICETURNCredentials_t
{
    std::string m_sUser;
    std::string m_sPassword;
};

// The session. Owns its interfaces. Global lock held for every call.
class CKelvoNetworkingICESession : public IThinker
{
public:
    // A session with no servers (tests add interfaces and servers by hand); pCallbacks may be null.
    explicit CKelvoNetworkingICESession(CKelvoNetworkingICESessionCallbacks *pCallbacks = nullptr);
    // From the set-up's configuration: STUN and TURN texts ("stun:"/"turn:" optional, no default
    // port) resolved now; a name that does not resolve is left out.
    CKelvoNetworkingICESession(const ICESessionConfig &config, CKelvoNetworkingICESessionCallbacks *pCallbacks);
    ~CKelvoNetworkingICESession() override;

    // New tie-breaker, no keepalive done yet, think at once.
    void Start();
    void SetRemoteUsername(const char *pszUfrag);
    void SetRemotePassword(const char *pszPassword);
    // Returns the candidate's type bit; 0 when its address is unusable (dropped).
    uint32 AddRemoteCandidate(const ICERemoteCandidate &cand);
    // Opens an interface on each usable address not yet served and drops the ones gone.
    void EnumerateInterfaces(const std::vector<LocalInterfaceAddress_t> &vecAddrs);
    // Makes the next think enumerate the local interfaces again (the session otherwise does so
    // once); nothing in the program calls it. Never fails.
    void InvalidateInterfaces() { m_bInterfacesNeedEnumeration = true; }
    // Sends over the selected pair. False: none is selected, or the socket refused.
    bool SendPacket(int nChunks, const iovec_t *pChunks, int cbTotal);
    // The selected pair's round-trip time in ms, -1 without one.
    int GetSelectedPairRTT() const { return m_pSelectedPair ? m_pSelectedPair->m_msRTT : -1; }
    void ThinkConnectivityChecks();
    void SetSelectedCandidatePair(ICECandidatePair *pPair);
    // Frees the pairs the predicate picks (their checks too; a selected one stops being selected).
    template <typename F> void DestroyCandidatePairsWhere(F pred)
    {
        for (size_t i = m_vecPairs.size(); i-- > 0;) {
            if (pred(m_vecPairs[i])) {
                DestroyCandidatePair(m_vecPairs[i]);
                m_vecPairs.erase(m_vecPairs.begin() + long(i));
            }
        }
    }

    // Adds an interface over an open raw socket (ownership passes) bound to addrLocal; the
    // socket's receive callback becomes the interface's. The session then enumerates no more.
    // Never fails: the new interface, owned by the session.
    ICELocalInterface *AddInterface(IRawUDPSocket *pSocket, const CIPAndPort &addrLocal);
    void AddTURNServer(const CIPAndPort &addr, const char *pszUser, const char *pszPassword);
    // Adds a peer address (port ignored) to the permission list of its family, once.
    void AddPeerAddressForPermissions(const CIPAddress &addr);

    void Think(int64 usecNow) override;
    void StartTURNAllocations();
    void ThinkTURN(int64 usecNow);
    // A datagram on an interface; addrTURNServer is set when it came out of a Data indication.
    void ReceivedPacket(const RecvPktInfo_t &info, ICELocalInterface *pInterface, const CIPAndPort &addrTURNServer);

    // The entry of a TURN server address; -1 when it is not one.
    int FindTURNServer(const CIPAndPort &addr) const;

    CKelvoNetworkingICESessionCallbacks *m_pCallbacks;
    int m_nRole = 0;
    uint64 m_nTieBreaker = 0;
    bool m_bInterfacesNeedEnumeration = true;
    std::string m_sLocalUsername, m_sLocalPassword, m_sRemoteUsername, m_sRemotePassword;
    std::string m_sIncomingUsername, m_sOutgoingUsername;
    bool m_bPairsDirty = false;
    int64 m_usecNextKeepalive = 0;
    std::vector<CIPAndPort> m_vecSTUNServers;
    bool m_bPrivateTURN = false;
    std::vector<ICERemoteCandidate> m_vecRemoteCandidates;
    int m_nPeerReflexiveCandidates = 0;
    std::vector<ICECandidatePair *> m_vecPairs;
    std::vector<ICECandidatePair *> m_vecTriggeredChecks;
    ICECandidatePair *m_pSelectedPair = nullptr;

    uint32 m_nSTUNBuildFlags = k_nSTUNBuild_IntegritySHA1;
    uint32 m_nAllowedCandidateTypes = 0xFFFF;
    int m_nLogLevelP2PRendezvous;
    std::vector<ICELocalInterface *> m_vecInterfaces;
    std::vector<CIPAndPort> m_vecTURNServers;
    std::vector<ICETURNCredentials_t> m_vecTURNCredentials;
    std::vector<CIPAddress> m_vecPeerAddrsV4;
    std::vector<CIPAddress> m_vecPeerAddrsV6;

private:
    static constexpr int64 k_usecThinkInterval = 50000;
    void ThinkReflexive();
    void ThinkKeepalives(int64 usecNow);
    void SendReflexiveRequest(ICELocalInterface *pIf, const CIPAndPort &addrServer, uint32 nFlags);
    void OnSTUNReflexiveResult(ICELocalInterface *pIf, const CIPAndPort &addrServer, const STUNResult &result);
    void OnSTUNKeepaliveResult(ICELocalInterface *pIf, const CIPAndPort &addrServer, const STUNResult &result);
    // The STUN server after addrServer in the list, wrapping; for an address not in it the
    // second (or only) one. Null when the list is empty.
    const CIPAndPort *NextSTUNServerAfter(const CIPAndPort &addrServer) const;
    void DestroyCandidatePair(ICECandidatePair *pPair);
    void RebuildPairs();
    // The next pair to check: a triggered one without a check running, else the first
    // waiting pair, else the first frozen pair of each foundation not in progress is unfrozen
    // (the first of them returned). Null when nothing is left to check.
    ICECandidatePair *ChooseNextCheck();
    void SendCheck(ICECandidatePair *pPair);
    void OnConnectivityCheckResult(ICECandidatePair *pPair, const STUNResult &result);
    void ReceivedBindingRequest(const RecvPktInfo_t &info, ICELocalInterface *pIf, const CIPAndPort &addrTURNServer);
    // Whether an incoming check's USERNAME is ours (true without one). Before the peer's
    // credentials are known it teaches us the peer's ufrag; false (logged) for a short or
    // different name, or one without a colon then.
    bool BCheckIncomingUsername(const STUNAttribute *pUser);
    // The pair of the interface, TURN server and source address, made when missing (with a
    // peer-reflexive candidate when the source is no known candidate). Null when the peer has
    // already made us learn k_nICEMaxPeerReflexiveCandidates of them.
    ICECandidatePair *FindOrMakePairForCheck(const RecvPktInfo_t &info, ICELocalInterface *pIf,
                                             const CIPAndPort &addrTURNServer, const STUNResult &request);
    void TriggerCheck(ICECandidatePair *pPair, bool bSkipDuplicate);
    void OnIncomingUseCandidate(ICECandidatePair *pPair);
    void SendBindingResponse(const RecvPktInfo_t &info, ICELocalInterface *pIf, const CIPAndPort &addrTURNServer,
                             const STUNHeader &header);
    // Whether a nominated pair is still waiting or in progress.
    bool BAnyNominatedPairPending() const;
    void StartTURNAllocate(ICELocalInterface *pIf, const CIPAndPort &addrServer);
    void SendCreatePermission(ICELocalInterface *pIf, const std::vector<CIPAddress> &vecPeers);
    static void ScheduleRefresh(ICELocalInterface *pIf, const STUNResult &result);
    void OnTURNAllocateResult(ICELocalInterface *pIf, const CIPAndPort &addrServer, const STUNResult &result);
    void OnTURNRefreshResult(ICELocalInterface *pIf, const STUNResult &result);
    void OnTURNCreatePermissionResult(ICELocalInterface *pIf, int nPeers, const STUNResult &result);
    // A 401 from a TURN server: takes its REALM and NONCE and derives the long-term key for
    // one retry. False: either text is missing, the server is not configured (asserted), it has
    // no user, or the key cannot be derived; the interface is unchanged.
    bool BLearnRealmAndKey(ICELocalInterface *pIf, const CIPAndPort &addrServer, const STUNResult &result);
    // A 438 with a NONCE, the first since the last success: the nonce is taken for one retry.
    // False for any other answer, without a realm, or after a retry already; nothing changes.
    bool BTakeStaleNonce(ICELocalInterface *pIf, const STUNResult &result);
    void GiveUpTURN(ICELocalInterface *pIf, const CIPAndPort &addrServer);
    void ReceivedDataIndication(const RecvPktInfo_t &info, ICELocalInterface *pIf);
};

} // namespace KelvoNetworkingSocketsLib
