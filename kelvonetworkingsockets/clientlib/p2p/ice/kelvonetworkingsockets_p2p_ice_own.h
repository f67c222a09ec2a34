// The ICE transport over the library's own ICE client: the peer's candidate texts and
// credentials become session calls, gathered candidates and received datagrams go to the ICE
// base, and the selected pair gives the route's kind, peer address and first ping. Global lock
// and the connection's lock held in every call.
#pragma once

#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice.h"

namespace KelvoNetworkingSocketsLib {

// Longest candidate text read from a peer.
constexpr size_t k_cchMaxRemoteCandidateText = 8192;

// Parses "candidate:<foundation> <component> <transport> <priority> <address> <port> typ
// <type> [<name> <value>]...". False: the text is not of that form (out is then unusable).
// An unknown type name parses with kind 0.
bool BParseICECandidateText(const char *pszText, ICERemoteCandidate &out);

// The route kind of a selected pair: 5 when either end is relayed, 4 when the local interface
// address (with its prefix length) is private or loopback and holds the remote address, else 3.
int ICERouteKindForPair(bool bLocalRelayed, int nRemoteKind, const CIPAddress &addrLocal, int nPrefixLength,
                        const CIPAddress &addrRemote);

class CConnectionTransportP2PICE_Tarvo final : public CConnectionTransportP2PICE, public CKelvoNetworkingICESessionCallbacks
{
public:
    explicit CConnectionTransportP2PICE_Tarvo(CKelvoNetworkConnectionP2P &connection);

    // Makes and starts the session from the set-up's configuration (copied by the session).
    void CreateSession(const ICESessionConfig &config);

    // ---- CConnectionTransport ----
    void TransportFreeResources() override;
    // Whether the session has a selected pair; false without a session.
    bool BCanSendEndToEndData() const override;

    // ---- UDP base ----
    // False without a session or a selected pair, or when its socket refused (nothing sent).
    bool SendPacket(const void *pData, int cbData) override;
    bool SendPacketGather(int nChunks, const iovec_t *pChunks, int cbSendTotal) override;

    // ---- ICE base ----
    void RecvRendezvous(const CMsgICERendezvous &msg, int64 usecNow) override;

    // ---- session callbacks (service thread, global lock held) ----
    void OnLocalCandidateGathered(uint32 eType, const char *pszCandidate) override;
    void OnPacketReceived(const RecvPktInfo_t &info) override;
    void OnCandidatePairSelected(const ICELocalCandidate &local, const ICERemoteCandidate &remote) override;

    CKelvoNetworkingICESession *Session() const { return m_pICESession; }

private:
    ~CConnectionTransportP2PICE_Tarvo() override;
    CKelvoNetworkingICESession *m_pICESession = nullptr;
};

} // namespace KelvoNetworkingSocketsLib
