// Direct-UDP connections: the transport that owns one bound socket (its receive callback, the
// dispatch of control messages, closing), the client's half of the four-message handshake
// (ChallengeRequest, ChallengeReply, ConnectRequest, ConnectOK), the server connection's
// ConnectOK, and the connection type made by address or accepted by a listen socket. The
// connection's lock is held in every transport and connection call; PacketReceived takes it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"
#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp_identity.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certs.h"

namespace KelvoNetworkingSocketsLib {

// ---------------------------------------------------------------------------------------------
// The transport's socket
// ---------------------------------------------------------------------------------------------

CConnectionTransportUDP::CConnectionTransportUDP(CKelvoNetworkConnectionUDP &connection)
    : CConnectionTransportUDPBase(connection)
{
}

CConnectionTransportUDP::~CConnectionTransportUDP()
{
    AssertMsg(!m_pSocket, "!m_pSocket");
}

CKelvoNetworkConnectionUDP &CConnectionTransportUDP::ConnectionUDP() const
{
    return static_cast<CKelvoNetworkConnectionUDP &>(m_connection);
}

bool CConnectionTransportUDP::BConnect(const CIPAndPort &addrRemote, char (&errMsg)[1024])
{
    m_pSocket = OpenUDPSocketBoundToHost(addrRemote, PacketReceived, this, errMsg);
    return m_pSocket != nullptr;
}

bool CConnectionTransportUDP::BAccept(CSharedSocket *pSharedSock, const CIPAndPort &addrRemote)
{
    m_pSocket = pSharedSock->AddRemoteHost(addrRemote, PacketReceived, this);
    return m_pSocket != nullptr;
}

bool CConnectionTransportUDP::CreateLoopbackPair(CConnectionTransportUDP *pTransports[2], char (&errMsg)[1024])
{
    IBoundUDPSocket *pSockets[2] = {};
    if (!CreateBoundSocketPair(PacketReceived, pTransports[0], PacketReceived, pTransports[1], pSockets, errMsg))
        return false;
    pTransports[0]->m_pSocket = pSockets[0];
    pTransports[1]->m_pSocket = pSockets[1];
    return true;
}

bool CConnectionTransportUDP::SendPacket(const void *pData, int cbData)
{
    iovec_t chunk{pData, size_t(cbData)};
    return SendPacketGather(1, &chunk, cbData);
}

namespace {
// The datagrams of one think, each copied whole into its own buffer. Owned by the thread that
// runs the think; m_pOwner is the transport holding it open (null: free).
struct UDPSendBatch
{
    static constexpr int k_nMaxDatagrams = k_nSNPMaxPacketsPerThink;
    uint8 m_bufs[k_nMaxDatagrams][k_cbUDPMaxPacket];
    iovec_t m_datagrams[k_nMaxDatagrams];
    int m_nDatagrams = 0;
    const CConnectionTransportUDP *m_pOwner = nullptr;
};

// This thread's batch, made at its first bulk think (about 170 KB) and freed with the thread.
UDPSendBatch &ThreadSendBatch()
{
    thread_local std::unique_ptr<UDPSendBatch> s_pBatch;
    if (!s_pBatch)
        s_pBatch.reset(new UDPSendBatch);
    return *s_pBatch;
}
} // namespace

bool CConnectionTransportUDP::SendPacketGather(int nChunks, const iovec_t *pChunks, int cbSendTotal)
{
    if (!m_pSocket) {
        AssertMsg(false, "Attemt to send packet, but socket has been closed!");
        return false;
    }
    if (!m_bSendBatchOpen) {
        m_connection.m_statsEndToEnd.CountSentPacket(cbSendTotal);
        return m_pSocket->BSendRawPacketGather(nChunks, pChunks);
    }
    // Kept for the batch: refused (as the system would refuse it) when it does not fit.
    UDPSendBatch *pBatch = &ThreadSendBatch();
    size_t cbTotal = 0;
    for (int i = 0; i < nChunks; ++i)
        cbTotal += pChunks[i].cbData;
    if (pBatch->m_nDatagrams >= UDPSendBatch::k_nMaxDatagrams || cbTotal > size_t(k_cbUDPMaxPacket)) {
        AssertMsg(false, "send batch overflow (%d datagrams, %zu bytes)", pBatch->m_nDatagrams, cbTotal);
        return false;
    }
    uint8 *const pBuf = pBatch->m_bufs[pBatch->m_nDatagrams];
    size_t cb = 0;
    for (int i = 0; i < nChunks; ++i) {
        std::memcpy(pBuf + cb, pChunks[i].pData, pChunks[i].cbData);
        cb += pChunks[i].cbData;
    }
    pBatch->m_datagrams[pBatch->m_nDatagrams++] = iovec_t{pBuf, cb};
    m_connection.m_statsEndToEnd.CountSentPacket(cbSendTotal);
    return true;
}

void CConnectionTransportUDP::TransportFreeResources()
{
    // A batch left open (the connection let go of this transport inside its own send pass) is
    // dropped unsent, so that the thread's batch is free for the next transport's pass.
    TakeSendBatch();
    if (m_pSocket) {
        m_pSocket->Close();
        m_pSocket = nullptr;
    }
}

bool CConnectionTransportUDP::BBeginSendBatch()
{
    if (!m_pSocket || m_bSendBatchOpen)
        return false;
    UDPSendBatch &batch = ThreadSendBatch();
    if (batch.m_pOwner)
        return false;
    batch.m_pOwner = this;
    batch.m_nDatagrams = 0;
    m_bSendBatchOpen = true;
    return true;
}

bool CConnectionTransportUDP::BSendBatchFull() const
{
    return m_bSendBatchOpen && ThreadSendBatch().m_nDatagrams >= UDPSendBatch::k_nMaxDatagrams;
}

int CConnectionTransportUDP::TakeSendBatch()
{
    if (!m_bSendBatchOpen)
        return 0;
    m_bSendBatchOpen = false;
    UDPSendBatch &batch = ThreadSendBatch();
    if (batch.m_pOwner != this)
        return 0;
    const int n = batch.m_nDatagrams;
    batch.m_nDatagrams = 0;
    batch.m_pOwner = nullptr;
    return n;
}

int CConnectionTransportUDP::FlushSendBatch()
{
    const int n = TakeSendBatch();
    if (n == 0 || !m_pSocket)
        return 0;
    // Nothing on this thread writes the thread's batch between the take and the send.
    return m_pSocket->SendRawPacketBatch(n, ThreadSendBatch().m_datagrams);
}

void CConnectionTransportUDP::FillConnectionInfo(KelvoNetConnectionInfo_t &info)
{
    if (!m_pSocket)
        return;
    const CIPAndPort &addr = m_pSocket->GetRemoteHostAddr();
    IPAndPortToKelvoAddr(addr, info.m_addrRemote);
    const int nPing = m_connection.m_statsEndToEnd.m_ping.m_nSmoothedPing;
    if (addr.BIsLoopback() || (nPing <= 5 && BIsLocalOrPrivateAddress(addr)))
        info.m_nFlags |= k_nKelvoNetworkConnectionInfoFlags_Fast;
}

void CConnectionTransportUDP::TransportConnectionStateChanged(int)
{
    switch (m_connection.GetState()) {
    case k_EKelvoNetworkingConnectionState_FinWait:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        SendConnectionClosed();
        break;
    case k_EKelvoNetworkingConnectionState_Dead:
    case k_EKelvoNetworkingConnectionState_Linger:
    case k_EKelvoNetworkingConnectionState_None:
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_Connected:
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
        break;
    default:
        AssertMsg(false, "Unexpected state %d", int(m_connection.GetState()));
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Receiving
// ---------------------------------------------------------------------------------------------

void CConnectionTransportUDP::PacketReceived(const RecvPktInfo_t &info, void *pContext)
{
    auto *pSelf = static_cast<CConnectionTransportUDP *>(pContext);
    const uint8 *pPkt = static_cast<const uint8 *>(info.m_pPkt);
    if (info.m_cbPkt <= k_cbUDPMaxTinyPacket) {
        if (BAllowBadPacketReport(info.m_usecNow)) {
            char szFrom[64];
            AddrText(info.m_adrFrom, szFrom);
            ReportBadUDPPacket(szFrom, "packet", "%d byte packet is too small", info.m_cbPkt);
        }
        return;
    }
    ConnectionScopeLock lock(pSelf->m_connection.GetLock());
    if (pPkt[0] & k_nUDPDataFlag_Data) {
        pSelf->Received_Data(pPkt, info.m_cbPkt, info.m_usecNow);
        return;
    }
    pSelf->m_connection.m_statsEndToEnd.CountReceivedPacket(info.m_cbPkt, info.m_usecNow);
    pSelf->DispatchControlPacket(info);
}

void CConnectionTransportUDP::DispatchControlPacket(const RecvPktInfo_t &info)
{
    char szFrom[64];
    AddrText(info.m_adrFrom, szFrom);
    const uint8 nLead = static_cast<const uint8 *>(info.m_pPkt)[0];
    const int64 usecNow = info.m_usecNow;
    switch (nLead) {
    case k_EKelvoNetworkingUDPMsg_ChallengeRequest:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_ChallengeRequest>(info, true, szFrom, [&](const auto &msg) {
            Received_ChallengeOrConnectRequest("ChallengeRequest", msg.connection_id(), usecNow);
        });
        break;
    case k_EKelvoNetworkingUDPMsg_ChallengeReply:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_ChallengeReply>(info, false, szFrom,
                                                             [&](const auto &msg) { Received_ChallengeReply(msg, usecNow); });
        break;
    case k_EKelvoNetworkingUDPMsg_ConnectRequest:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_ConnectRequest>(info, false, szFrom, [&](const auto &msg) {
            Received_ChallengeOrConnectRequest("ConnectRequest", msg.client_connection_id(), usecNow);
        });
        break;
    case k_EKelvoNetworkingUDPMsg_ConnectOK:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_ConnectOK>(info, false, szFrom,
                                                        [&](const auto &msg) { Received_ConnectOK(msg, usecNow); });
        break;
    case k_EKelvoNetworkingUDPMsg_ConnectionClosed:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_ConnectionClosed>(
            info, true, szFrom, [&](const auto &msg) { Received_ConnectionClosed(msg, usecNow); });
        break;
    case k_EKelvoNetworkingUDPMsg_NoConnection:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_NoConnection>(info, false, szFrom,
                                                           [&](const auto &msg) { Received_NoConnection(msg, usecNow); });
        break;
    default:
        if (BAllowBadPacketReport(info.m_usecNow))
            ReportBadUDPPacket(szFrom, "packet", "Lead byte 0x%02x not a known message ID", unsigned(nLead));
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The client's handshake
// ---------------------------------------------------------------------------------------------

void CConnectionTransportUDP::SendEndToEndConnectRequest(int64 usecNow)
{
    CKelvoNetworkConnectionBase &conn = m_connection;
    AssertMsg(!conn.m_pParentListenSocket && !conn.m_bConnectionInitiatedRemotely,
              "!m_connection.m_pParentListenSocket");
    AssertMsg(conn.GetState() == k_EKelvoNetworkingConnectionState_Connecting && conn.m_unConnectionIDLocal != 0,
              "GetState() == k_EKelvoNetworkingConnectionState_Connecting");
    CMsgKelvoSockets_UDP_ChallengeRequest msg;
    msg.set_connection_id(conn.m_unConnectionIDLocal);
    msg.set_my_timestamp(uint64(usecNow));
    msg.set_protocol_version(k_nCurrentProtocolVersion);
    SendPaddedMsg(k_EKelvoNetworkingUDPMsg_ChallengeRequest, msg);
    conn.m_statsEndToEnd.TrackSentPacketExpectingReply(usecNow, false);
}

// Reports a bad handshake message from the connection.
#define REPORT_BAD_FROM_CONN(usecNow, pszMsg, ...)                                                                     \
    do {                                                                                                               \
        if (BAllowBadPacketReport(usecNow))                                                                            \
            ReportBadUDPPacket(m_connection.GetDescription(), pszMsg, __VA_ARGS__);                                    \
    } while (0)

void CConnectionTransportUDP::Received_ChallengeReply(const CMsgKelvoSockets_UDP_ChallengeReply &msg, int64 usecNow)
{
    CKelvoNetworkConnectionBase &conn = m_connection;
    if (conn.m_pParentListenSocket) {
        REPORT_BAD_FROM_CONN(usecNow, "ChallengeReply", "Shouldn't be receiving this unless on accepted connections, "
                                                        "only connections initiated locally.");
        return;
    }
    if (conn.GetState() != k_EKelvoNetworkingConnectionState_Connecting)
        return;
    if (msg.connection_id() != conn.m_unConnectionIDLocal) {
        REPORT_BAD_FROM_CONN(usecNow, "ChallengeReply",
                             "Incorrect connection ID.  Message is stale or could be spoofed, ignoring.");
        return;
    }
    if (msg.protocol_version() < k_nMinRequiredProtocolVersion) {
        conn.ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_Generic, "%s",
                                                    "Peer is running old software and needs to be udpated");
        return;
    }
    if (msg.has_your_timestamp()) {
        const uint64 usecElapsed = uint64(usecNow) - msg.your_timestamp();
        if (usecElapsed <= uint64(k_usecUDPMaxPingFromTimestamp)) {
            conn.m_statsEndToEnd.RecordPing(int((usecElapsed + 500) / 1000), usecNow);
        } else if (BSpewLevelEnabled(k_ESpewLevel_Warning)) {
            SpewWarning("Ignoring weird timestamp %llu in ChallengeReply, current time is %llu.\n",
                        (unsigned long long)msg.your_timestamp(), (unsigned long long)usecNow);
        }
    }
    if (!conn.m_msgSignedCertLocal.has_cert() || !conn.m_msgSignedCryptLocal.has_info()) {
        conn.ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError, "%s",
                                                    "Tried to connect request, but crypt not ready");
        return;
    }
    Tracker_SetPeerProtocolVersion(conn, msg.protocol_version());

    CMsgKelvoSockets_UDP_ConnectRequest req;
    req.set_client_connection_id(conn.m_unConnectionIDLocal);
    req.set_my_timestamp(uint64(usecNow));
    req.set_challenge(msg.challenge());
    if (conn.m_statsEndToEnd.m_ping.m_nSmoothedPing >= 0)
        req.set_ping_est_ms(uint32(conn.m_statsEndToEnd.m_ping.m_nSmoothedPing));
    *req.mutable_cert() = conn.m_msgSignedCertLocal;
    *req.mutable_crypt() = conn.m_msgSignedCryptLocal;
    FillLocalIdentityFields(conn, req.mutable_identity_string(), req.mutable_legacy_identity_binary(),
                            [&req](uint64 id) { req.set_legacy_client_kelvo_id(id); });
    if (conn.m_bLocalCertHasIdentity)
        req.clear_identity_string(), req.clear_legacy_identity_binary();
    SendMsg(k_EKelvoNetworkingUDPMsg_ConnectRequest, req);

    conn.m_usecWhenSentConnectRequest = usecNow;
    conn.EnsureMinThinkTime(usecNow + k_usecConnectRequestInterval);
    conn.m_statsEndToEnd.TrackSentPacketExpectingReply(usecNow, false);
}

void CConnectionTransportUDP::Received_ConnectOK(const CMsgKelvoSockets_UDP_ConnectOK &msg, int64 usecNow)
{
    CKelvoNetworkConnectionUDP &conn = ConnectionUDP();
    if (conn.m_pParentListenSocket) {
        REPORT_BAD_FROM_CONN(usecNow, "ConnectOK", "Shouldn't be receiving this unless on accepted connections, only "
                                                   "connections initiated locally.");
        return;
    }
    if (msg.client_connection_id() != conn.m_unConnectionIDLocal) {
        REPORT_BAD_FROM_CONN(usecNow, "ConnectOK",
                             "Incorrect connection ID.  Message is stale or could be spoofed, ignoring.");
        return;
    }
    const CIPAndPort &addrFrom = m_pSocket->GetRemoteHostAddr();
    const UDPPeerIdentityFields fields =
        IdentityFieldsOf(msg, msg.has_legacy_server_kelvo_id(), msg.legacy_server_kelvo_id());
    KelvoNetworkingIdentity identityRemote;
    const bool bLocalHostPeer = BIsExactLocalHost(addrFrom);
    if (!BEstablishPeerIdentity(fields, addrFrom, EffectiveIPAllowWithoutAuth(conn.m_connectionConfig, bLocalHostPeer),
                                usecNow, conn.GetDescription(), "ConnectOK", identityRemote))
        return;
    if (!conn.m_identityRemote.IsInvalid() && conn.m_identityRemote != identityRemote) {
        REPORT_BAD_FROM_CONN(usecNow, "ConnectOK", "server_kelvo_id doesn't match who we expect to be connecting to!");
        return;
    }
    if (msg.has_your_timestamp()) {
        const uint64 usecElapsed = uint64(usecNow) - msg.your_timestamp() - uint64(msg.delay_time_usec());
        if (usecElapsed <= uint64(k_usecUDPMaxPingFromTimestamp)) {
            conn.m_statsEndToEnd.RecordPing(int((usecElapsed + 500) / 1000), usecNow);
        } else if (BSpewLevelEnabled(k_ESpewLevel_Warning)) {
            SpewWarning("Ignoring weird timestamp %llu in ConnectOK, current time is %llu, remote delay was %lld.\n",
                        (unsigned long long)msg.your_timestamp(), (unsigned long long)usecNow,
                        (long long)msg.delay_time_usec());
        }
    }
    switch (conn.GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting: {
        conn.m_unConnectionIDRemote = msg.server_connection_id();
        if ((conn.m_unConnectionIDRemote & 0xFFFF) == 0) {
            conn.ConnectionState_ProblemDetectedLocally(k_nUDPEndReason_BadConnectionID, "%s",
                                                        "Didn't send valid connection ID");
            return;
        }
        conn.m_identityRemote = identityRemote;
        conn.SetDescription();
        char errMsg[1024] = {};
        const int nReason = conn.RecvCryptoHandshake(msg.cert(), msg.crypt(), false, errMsg);
        if (nReason != 0) {
            REPORT_BAD_FROM_CONN(usecNow, "ConnectOK", "Failed crypto init.  %s", errMsg);
            conn.ConnectionState_ProblemDetectedLocally(nReason, "%s", errMsg);
            return;
        }
        conn.ConnectionState_Connected(usecNow);
        break;
    }
    case k_EKelvoNetworkingConnectionState_Connected:
    case k_EKelvoNetworkingConnectionState_Linger:
        break;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
    case k_EKelvoNetworkingConnectionState_FinWait:
        SendConnectionClosed();
        break;
    default:
        AssertMsg(false, "Unexpected state %d", int(conn.GetState()));
        break;
    }
}

void CConnectionTransportUDP::Received_ChallengeOrConnectRequest(const char *pszDebugPacketType,
                                                                 uint32 unPacketConnectionID, int64 usecNow)
{
    CKelvoNetworkConnectionBase &conn = m_connection;
    if (unPacketConnectionID != conn.m_unConnectionIDRemote) {
        REPORT_BAD_FROM_CONN(usecNow, pszDebugPacketType,
                             "Incorrect connection ID, when we do have a connection for this address.  Could be "
                             "spoofed, ignoring.");
        return;
    }
    switch (conn.GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
        break;
    case k_EKelvoNetworkingConnectionState_Connected:
    case k_EKelvoNetworkingConnectionState_Linger:
        if (conn.m_pParentListenSocket)
            SendConnectOK(usecNow);
        else
            REPORT_BAD_FROM_CONN(usecNow, pszDebugPacketType,
                                 "We are the 'client' who initiated the connection, so 'server' shouldn't be sending us "
                                 "this!");
        break;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
    case k_EKelvoNetworkingConnectionState_FinWait:
        SendConnectionClosed();
        break;
    default:
        AssertMsg(false, "Unexpected state %d", int(conn.GetState()));
        break;
    }
}

void CConnectionTransportUDP::SendConnectOK(int64 usecNow)
{
    CKelvoNetworkConnectionUDP &conn = ConnectionUDP();
    AssertMsg(conn.m_unConnectionIDLocal != 0 && conn.m_unConnectionIDRemote != 0, "connection ids set");
    AssertMsg(conn.m_pParentListenSocket != nullptr, "m_connection.m_pParentListenSocket");
    AssertMsg(conn.m_msgSignedCertLocal.has_cert() && conn.m_msgSignedCryptLocal.has_info(), "local crypto ready");
    CMsgKelvoSockets_UDP_ConnectOK msg;
    msg.set_client_connection_id(conn.m_unConnectionIDRemote);
    msg.set_server_connection_id(conn.m_unConnectionIDLocal);
    *msg.mutable_cert() = conn.m_msgSignedCertLocal;
    *msg.mutable_crypt() = conn.m_msgSignedCryptLocal;
    FillLocalIdentityFields(conn, msg.mutable_identity_string(), msg.mutable_legacy_identity_binary(),
                            [&msg](uint64 id) { msg.set_legacy_server_kelvo_id(id); });
    if (conn.m_bLocalCertHasIdentity)
        msg.clear_identity_string(), msg.clear_legacy_identity_binary();
    if (conn.m_usecHandshakeRecvTime != 0) {
        const int64 usecElapsed = usecNow - conn.m_usecHandshakeRecvTime;
        if (usecElapsed < k_usecUDPMaxHandshakeTimestampAge) {
            msg.set_your_timestamp(conn.m_ulHandshakeRemoteTimestamp);
            msg.set_delay_time_usec(uint32(usecElapsed));
        } else {
            if (BSpewLevelEnabled(k_ESpewLevel_Warning))
                SpewWarning("Discarding handshake timestamp that's %lldms old, not sending in ConnectOK\n",
                            (long long)(usecElapsed / 1000));
            conn.m_usecHandshakeRecvTime = 0;
            conn.m_ulHandshakeRemoteTimestamp = 0;
        }
    }
    SendMsg(k_EKelvoNetworkingUDPMsg_ConnectOK, msg);
}

// ---------------------------------------------------------------------------------------------
// The connection
// ---------------------------------------------------------------------------------------------

CKelvoNetworkConnectionUDP::CKelvoNetworkConnectionUDP(IConnectionSocketsInterface *pInterface,
                                                       ConnectionScopeLock &scopeLock)
    : CKelvoNetworkConnectionBase(pInterface, scopeLock)
{
}

bool CKelvoNetworkConnectionUDP::BEnsureLocalIdentity(bool bLocalHostPeer, char *errMsg)
{
    if (!m_identityLocal.IsInvalid())
        return true;
    m_pKelvoNetworkingSocketsInterface->GetIdentity(&m_identityLocal);
    if (!m_identityLocal.IsInvalid())
        return true;
    if (EffectiveIPAllowWithoutAuth(m_connectionConfig, bLocalHostPeer) == 0) {
        std::snprintf(errMsg, 1024, "%s", "Unable to determine local identity, and auth required.  Not logged in?");
        return false;
    }
    m_identityLocal.SetLocalHost();
    return true;
}

bool CKelvoNetworkConnectionUDP::BInitConnect(const KelvoNetworkingIPAddr &addressRemote, int nOptions,
                                              const KelvoNetworkingConfigOption_t *pOptions, char *errMsg)
{
    AssertMsg(!m_pTransport, "Trying to connect when we already have a socket?");
    AssertMsg(!m_pParentListenSocket && !m_bConnectionInitiatedRemotely, "!m_pParentListenSocket");
    CIPAndPort addrRemote;
    KelvoAddrToIPAndPort(addressRemote, addrRemote);
    AssertMsg(m_identityRemote.IsInvalid(), "m_identityRemote.IsInvalid()");
    m_identityRemote.Clear();

    if (!BEnsureLocalIdentity(BIsExactLocalHost(addrRemote), errMsg))
        return false;

    auto *pTransport = new CConnectionTransportUDP(*this);
    char err[1024] = {};
    if (!pTransport->BConnect(addrRemote, err)) {
        std::snprintf(errMsg, 1024, "%s", err);
        pTransport->TransportDestroySelfNow();
        return false;
    }
    m_pTransport = pTransport;
    if (!BInitConnectionCommon(GetLocalTimestampUsec(), nOptions, pOptions, errMsg)) {
        DestroyTransport();
        return false;
    }
    return BConnectionState_Connecting(GetLocalTimestampUsec(), errMsg);
}

bool CKelvoNetworkConnectionUDP::BInitAccept(CKelvoNetworkListenSocketDirectUDP *pParent, const CIPAndPort &addrFrom,
                                             CSharedSocket *pSharedSock, const KelvoNetworkingIdentity &identityRemote,
                                             uint32 unConnectionIDRemote,
                                             const CMsgKelvoDatagramCertificateSigned &msgCert,
                                             const CMsgKelvoDatagramSessionCryptInfoSigned &msgCryptSessionInfo,
                                             char *errMsg)
{
    AssertMsg(!m_pTransport, "Trying to accept when we already have transport?");
    auto *pTransport = new CConnectionTransportUDP(*this);
    if (!pTransport->BAccept(pSharedSock, addrFrom)) {
        std::snprintf(errMsg, 1024, "%s", "Unable to create a bound socket on the shared socket.");
        pTransport->TransportDestroySelfNow();
        return false;
    }
    m_pTransport = pTransport;
    AssertMsg(!identityRemote.IsInvalid(), "!identityRemote.IsInvalid()");
    m_identityRemote = identityRemote;
    m_unConnectionIDRemote = unConnectionIDRemote;
    if (!pParent->BAddChildConnection(this, errMsg))
        return false;
    if (!BEnsureLocalIdentity(addrFrom.BIsLoopback(), errMsg))
        return false;
    const int64 usecNow = GetLocalTimestampUsec();
    if (!BInitConnectionCommon(usecNow, 0, nullptr, errMsg) ||
        RecvCryptoHandshake(msgCert, msgCryptSessionInfo, true, errMsg) != 0) {
        DestroyTransport();
        return false;
    }
    return BConnectionState_Connecting(usecNow, errMsg);
}

EResult CKelvoNetworkConnectionUDP::AcceptConnection(int64 usecNow)
{
    if (!TransportUDP()) {
        AssertMsg(false, "Cannot acception UDP connection.  No transport?");
        return k_EResultFail;
    }
    TransportUDP()->SendConnectOK(usecNow);
    ConnectionState_Connected(usecNow);
    return k_EResultOK;
}

void CKelvoNetworkConnectionUDP::GetConnectionTypeDescription(char (&szDescription)[80]) const
{
    char szAddr[64] = "???";
    CIPAndPort addr;
    const bool bSocket = TransportUDP() && TransportUDP()->m_pSocket;
    if (bSocket) {
        addr = TransportUDP()->m_pSocket->GetRemoteHostAddr();
        AddrText(addr, szAddr);
    }
    bool bPlain = false;
    if (bSocket && m_identityRemote.m_eType == k_EKelvoNetworkingIdentityType_IPAddress) {
        KelvoNetworkingIPAddr a;
        IPAndPortToKelvoAddr(addr, a);
        bPlain = BIsLocalHostIdentity(m_identityRemote) || *m_identityRemote.GetIPAddr() == a;
    }
    std::string s = "UDP ";
    if (!bPlain) {
        char szIdentity[128];
        m_identityRemote.ToString(szIdentity, sizeof(szIdentity));
        s += std::string(szIdentity) + "@";
    }
    s += szAddr;
    // Longer text is cut; the description is always terminated.
    const size_t cch = std::min(s.size(), sizeof(szDescription) - 1);
    std::memcpy(szDescription, s.data(), cch);
    szDescription[cch] = '\0';
}

int CKelvoNetworkConnectionUDP::AllowRemoteUnsignedCert()
{
    const bool bLocalHostPeer = TransportUDP() && TransportUDP()->m_pSocket &&
                                TransportUDP()->m_pSocket->GetRemoteHostAddr().BIsLoopback();
    const int n = EffectiveIPAllowWithoutAuth(m_connectionConfig, bLocalHostPeer);
    if (n <= 0)
        return k_nAllowUnsignedCert_Refuse;
    return n == 1 ? k_nAllowUnsignedCert_Warn : k_nAllowUnsignedCert_Allow;
}

} // namespace KelvoNetworkingSocketsLib
