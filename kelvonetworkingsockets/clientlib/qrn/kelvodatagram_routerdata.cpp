// The router-to-client data path of a relay transport's session: the connection's state decides
// whether data is taken, a jump of two or three is offered to the out-of-order holder, the
// optional header parts are read, the chunk is decrypted, and the router's relay sequence on the
// session's link is checked. A packet that passes both checks is handed to the transport's
// RecvDataPacket, whose base version only records the relay number. Runs with the global lock
// and the connection's lock held.
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_fakenet.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaysession.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// True: the connection's state lets data in. False: the packet was answered as the state asks
// and must be dropped.
bool BStateTakesData(CConnectionTransportQRNBase &t, ClientRelaySession *pSession, int64 usecNow)
{
    CKelvoNetworkConnectionBase &c = t.m_connection;
    switch (c.GetState()) {
    case k_EKelvoNetworkingConnectionState_Linger:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected: return true;
    case k_EKelvoNetworkingConnectionState_FinWait:
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        SpewVerbose("[%s] Received data packet while in state %d.  Rejecting packet with ConnectionClosed message.\n",
                    c.GetDescription(), int(c.GetState()));
        t.SendConnectionClosedToSession(pSession, true);
        return false;
    case k_EKelvoNetworkingConnectionState_Connecting:
        SpewVerbose("[%s] Received data packet while in the 'connecting' state.  Dropping packet; resending ConnctRequest\n",
                    c.GetDescription());
        t.SendEndToEndConnectRequest(usecNow);
        return false;
    default: AssertMsg(false, "false"); return false;
    }
}

// True: process now. False: the out-of-order holder took the packet (or refused it).
bool BInOrderOrReleased(CKelvoNetworkConnectionBase &c, ClientRelaySession &session, const RouterToClientData &d,
                        const RecvPktInfo_t &info)
{
    const uint16 g = uint16(d.m_nEndToEndSeq - uint16(c.m_statsEndToEnd.m_nMaxRecvPktNum));
    const uint16 gRelay = uint16(d.m_nRelaySeq - uint16(session.m_stats.m_nMaxRecvPktNum));
    if (!(((g == 2 || g == 3) && gRelay == g) || c.m_statsEndToEnd.m_pPossibleOutOfOrderPacket))
        return true;
    switch (ProcessPossiblyOutOfOrderPacket(d.m_nEndToEndSeq, c.m_statsEndToEnd, info)) {
    case k_nOutOfOrder_Held: return false;
    case k_nOutOfOrder_ProcessNow:
    case k_nOutOfOrder_FilledGap: return true;
    default: AssertMsg(false, "false"); return false;
    }
}

void LogRelaySequenceDrop(const CKelvoNetworkConnectionBase &c, const RelayServer &server, bool bDecrypted, int64 usecNow)
{
    if (!BRateLimitedWarningAllowed(usecNow))
        return;
    if (bDecrypted)
        SpewWarning("[%s] Sequence number from %s is duplicate or old, but end-to-end sequence number is OK?  Dropping.",
                    c.GetDescription(), server.Name());
    else
        SpewMsg("[%s] Sequence number from %s is duplicate / old, and end-to-end sequence number is duplicate / old or fails "
                "to decrypt.  Dropping.",
                c.GetDescription(), server.Name());
}

} // namespace

void CConnectionTransportQRNBase::RecvDataRouterToClient(ClientRelaySession *pSession, const RecvPktInfo_t &info)
{
    RelayServer *pServer = pSession->m_pServer;
    if (!pServer)
        return;
    const uint8 *pPkt = static_cast<const uint8 *>(info.m_pPkt);
    RouterToClientData d;
    ERouterDataParse eParse = ParseRouterToClientData(pPkt, info.m_cbPkt, d);
    if (eParse == ERouterDataParse::TooSmall) {
        LogMalformedRouterData(eParse, *pServer, d, info.m_cbPkt, info.m_usecNow);
        return;
    }
    if (!BStateTakesData(*this, pSession, info.m_usecNow) || !BInOrderOrReleased(m_connection, *pSession, d, info))
        return;
    if (pSession == PrimarySession())
        ++m_nPrimaryPacketsRecv;
    if (eParse != ERouterDataParse::OK) {
        LogMalformedRouterData(eParse, *pServer, d, info.m_cbPkt, info.m_usecNow);
        return;
    }
    RecvPacketContext_t ctx;
    ctx.m_usecNow = info.m_usecNow;
    ctx.m_pTransport = this;
    ctx.m_idxMultiPath = 0;
    const bool bDecrypted = m_connection.DecryptDataChunk(d.m_nEndToEndSeq, info.m_cbPkt, d.m_pChunk, d.m_cbChunk, ctx);
    const int64 nRelayPkt = RecvRelaySequence(*pSession, d.m_nRelaySeq);
    if (nRelayPkt <= 0) {
        LogRelaySequenceDrop(m_connection, *pServer, bDecrypted, info.m_usecNow);
        return;
    }
    if (!bDecrypted) {
        if (BRateLimitedWarningAllowed(info.m_usecNow))
            SpewWarning("[%s] End-to-end sequence number is duplicate or old, or fails to decrypt, but relay sequence number "
                        "from %s is OK?  Dropping.",
                        m_connection.GetDescription(), pServer->Name());
        return;
    }
    RecvDataPacket(*pSession, d, nRelayPkt, ctx);
}

void CConnectionTransportQRNBase::RecvDataPacket(ClientRelaySession &session, const RouterToClientData &d, int64 nRelayPktNum,
                                                 RecvPacketContext_t &ctx)
{
    session.m_stats.RecordRecvPktNum(nRelayPktNum, ctx.m_usecNow,
                                     d.m_usecRouterTimeSincePrev < 0 ? UINT32_MAX : uint32(d.m_usecRouterTimeSincePrev), 0);
    SpewVerbose("[%s] Relay data packet %lld from %s decrypted; this transport carries no relay data, dropped\n",
                m_connection.GetDescription(), (long long)ctx.m_nPktNum, session.m_pServer ? session.m_pServer->Name() : "?");
}

} // namespace KelvoNetworkingSocketsLib
