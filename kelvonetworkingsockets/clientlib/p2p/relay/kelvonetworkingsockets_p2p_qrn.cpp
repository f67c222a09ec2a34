// The relay transport of a P2P connection: list membership, the routes and their acknowledgement
// in signals, and the relay network's shutdown.
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"

#include <algorithm>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"

namespace KelvoNetworkingSocketsLib {

// An unacknowledged routes message goes in signals at most this often.
constexpr int64 k_usecResendRoutesInSignals = 1000000;

static bool RelayPingDataReady() { return s_bPingDataReady; }
bool (*g_pfnQRNPingDataReadyForRouting)() = &RelayPingDataReady;

CConnectionTransportP2PQRN::CConnectionTransportP2PQRN(CKelvoNetworkConnectionP2P &connection)
    : CConnectionTransportQRNBase(connection), CConnectionTransportP2PBase("QRN", this)
{
    AssertMsg(std::find(g_vecQRNClients.begin(), g_vecQRNClients.end(), static_cast<IRelayNetworkClient *>(this)) ==
                  g_vecQRNClients.end(),
              "!has_element( g_vecQRNClients, this )");
    g_vecQRNClients.push_back(this);
}

CConnectionTransportP2PQRN::~CConnectionTransportP2PQRN() { LeaveQRNClients(); }

void CConnectionTransportP2PQRN::LeaveQRNClients()
{
    auto it = std::find(g_vecQRNClients.begin(), g_vecQRNClients.end(), static_cast<IRelayNetworkClient *>(this));
    if (it != g_vecQRNClients.end())
        g_vecQRNClients.erase(it);
}

void CConnectionTransportP2PQRN::TransportFreeResources()
{
    CConnectionTransportQRNBase::TransportFreeResources();
    LeaveQRNClients();
}


void CConnectionTransportP2PQRN::OnRelayNetworkShutdown()
{
    // The connection cannot go on without its relay transport; destroying it destroys this
    // transport, which leaves the list as the relay client expects.
    LeaveQRNClients();
    CKelvoNetworkConnectionBase &conn = m_connection;
    conn.QueueDestroy();
}

void CConnectionTransportP2PQRN::PopulateRendezvousMsg(CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow)
{
    msg.set_ack_peer_routes_revision(m_msgPeerRoutes.revision());
    m_bNeedToAckPeerRoutes = false;
    if (msg.has_connection_closed())
        return;
    EnsureRoutesUpToDate(usecNow);
    if (!BNeedToSendRoutes(usecNow))
        return;
    msg.set_qrn_routes(m_msgCurrentRoutes.SerializeAsString());
    m_usecWhenSendRoutes = usecNow + k_usecResendRoutesInSignals;
}

bool CConnectionTransportP2PQRN::BPingDataReadyForRouting() const
{
    return g_pfnQRNPingDataReadyForRouting && g_pfnQRNPingDataReadyForRouting();
}

} // namespace KelvoNetworkingSocketsLib
