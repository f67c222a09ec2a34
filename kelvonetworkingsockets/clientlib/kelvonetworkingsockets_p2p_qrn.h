// The relay transport of a P2P connection, as far as it goes without relay sessions or routes:
// it joins the relay client's list of relay transports, scores the no-route values (it cannot
// carry data yet), adds only the acknowledgement of the peer's routes revision to signals, and
// ends its connection when the relay network shuts down. Runs with the global lock and the
// connection's lock held.
#pragma once

#include <vector>

#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_p2p.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaynetwork.h"

namespace KelvoNetworkingSocketsLib {

// A transport the relay client services while it exists.
class CConnectionTransportQRNBase : public CConnectionTransport, public IRelayNetworkClient
{
public:
    using CConnectionTransport::CConnectionTransport;
};

// Whether the relay client's ping data is good enough for routing decisions: by default the
// relay client's own readiness; tests may point it elsewhere. While it is null the answer is
// no, so a connection's first signal waits the full 2 s for it.
extern bool (*g_pfnQRNPingDataReadyForRouting)();

class CConnectionTransportP2PQRN final : public CConnectionTransportQRNBase, public CConnectionTransportP2PBase
{
public:
    // Joins g_vecQRNClients.
    explicit CConnectionTransportP2PQRN(CKelvoNetworkConnectionP2P &connection);

    // ---- CConnectionTransport ----
    void TransportFreeResources() override;
    bool SendDataPacket(int64) override { return false; }
    int SendEncryptedDataChunk(const void *, int, void *) override { return -1; }
    bool BCanSendEndToEndConnectRequest() const override { return false; }
    bool BCanSendEndToEndData() const override { return false; }
    void SendEndToEndStatsMsg(EStatsReplyRequest, int64, const char *) override {}
    void TransportConnectionStateChanged(int) override {}

    // ---- CConnectionTransportP2PBase ----
    void P2PTransportUpdateRouteMetrics(int64 usecNow) override;

    // ---- CConnectionTransportQRNBase ----
    void OnRelayNetworkShutdown() override;

    // ---- signals ----
    void PopulateRendezvousMsg(CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow);
    // The peer's routes part (no routes are kept yet: only its revision is acknowledged).
    void RecvRoutes(const std::string &strRoutes);
    // The peer acknowledged our routes revision.
    void RecvRoutesAck(uint32 nRevision);
    bool BPingDataReadyForRouting() const;

    uint32 m_nRoutesRevision = 0;
    uint32 m_nRoutesRevisionAcked = 0;
    uint32 m_nPeerRoutesRevision = 0;

private:
    ~CConnectionTransportP2PQRN() override;
    void LeaveQRNClients();
};

} // namespace KelvoNetworkingSocketsLib
