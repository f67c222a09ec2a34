// The library's own ICE agent: its local interfaces (one UDP socket each, with its one pending
// STUN or TURN request), the TURN client of each interface (allocation, refresh, permissions,
// Send and Data indications), the dispatch of received datagrams and the process-wide ICE
// counters. Everything here runs with the library's global lock held, on the service thread or
// on the thread of a manual poll.
#pragma once

#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_stun.h"
#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_lowlevel.h"

namespace KelvoNetworkingSocketsLib {

// One bit per candidate class.
enum EICECandidateType : uint32
{
    k_EICECandidateType_IPv4Relay = 0x1,
    k_EICECandidateType_IPv4HostPrivate = 0x2,
    k_EICECandidateType_IPv4HostPublic = 0x4,
    k_EICECandidateType_IPv4Reflexive = 0x8,
    k_EICECandidateType_IPv6Relay = 0x100,
    k_EICECandidateType_IPv6HostPrivate = 0x200,
    k_EICECandidateType_IPv6HostPublic = 0x400,
    k_EICECandidateType_IPv6Reflexive = 0x800,
};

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

    bool BHasAllocation() const { return m_addrTURNServer.BIsValid() && m_addrTURNServer.GetPort() != 0; }
    int LogLevel() const;

    CKelvoNetworkingICESession *m_pSession;
    IRawUDPSocket *m_pSocket;
    CIPAndPort m_addrLocal;
    CKelvoNetworkingSocketsSTUNRequest *m_pPendingSTUNRequest = nullptr;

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
    CKelvoNetworkingICESession();
    ~CKelvoNetworkingICESession() override;

    // Adds an interface over an open raw socket (ownership passes) bound to addrLocal; the
    // socket's receive callback becomes the interface's.
    ICELocalInterface *AddInterface(IRawUDPSocket *pSocket, const CIPAndPort &addrLocal);
    void AddTURNServer(const CIPAndPort &addr, const char *pszUser, const char *pszPassword);
    // Adds a peer address (port ignored) to the permission list of its family, once.
    void AddPeerAddressForPermissions(const CIPAddress &addr);

    void Think(int64 usecNow) override;
    void StartTURNAllocations();
    void ThinkTURN(int64 usecNow);
    // A datagram on an interface; addrTURNServer is set when it came out of a Data indication.
    void ReceivedPacket(const RecvPktInfo_t &info, ICELocalInterface *pInterface, const CIPAndPort &addrTURNServer);

    // The entry of a TURN server address, -1 when it is not one.
    int FindTURNServer(const CIPAndPort &addr) const;

    // What the session hands up: a relayed candidate formed, a non-STUN datagram. Null: nothing.
    std::function<void(ICELocalInterface *pInterface, const CIPAndPort &addrRelayed)> m_fnRelayedCandidate;
    std::function<void(const RecvPktInfo_t &info, ICELocalInterface *pInterface, const CIPAndPort &addrTURNServer)>
        m_fnPacketReceived;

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
    void StartTURNAllocate(ICELocalInterface *pIf, const CIPAndPort &addrServer);
    void SendCreatePermission(ICELocalInterface *pIf, const std::vector<CIPAddress> &vecPeers);
    void FormRelayedCandidate(ICELocalInterface *pIf);
    static void ScheduleRefresh(ICELocalInterface *pIf, const STUNResult &result);
    void OnTURNAllocateResult(ICELocalInterface *pIf, const CIPAndPort &addrServer, const STUNResult &result);
    void OnTURNRefreshResult(ICELocalInterface *pIf, const STUNResult &result);
    void OnTURNCreatePermissionResult(ICELocalInterface *pIf, int nPeers, const STUNResult &result);
    bool BLearnRealmAndKey(ICELocalInterface *pIf, const CIPAndPort &addrServer, const STUNResult &result);
    bool BTakeStaleNonce(ICELocalInterface *pIf, const STUNResult &result);
    void GiveUpTURN(ICELocalInterface *pIf, const CIPAndPort &addrServer);
    void ReceivedDataIndication(const RecvPktInfo_t &info, ICELocalInterface *pIf);
};

} // namespace KelvoNetworkingSocketsLib
