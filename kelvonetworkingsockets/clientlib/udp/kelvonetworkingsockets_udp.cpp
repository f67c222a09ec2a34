// The UDP framing of data packets and control messages: the send context with its inline
// statistics, writing and reading data packets, the statistics' acknowledgement rules, the
// close and no-connection messages, and the rate-limited reports of bad packets. Every
// transport function runs with the owning connection's lock held (and the global lock).
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_status.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"

namespace KelvoNetworkingSocketsLib {

// ---------------------------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------------------------

bool BAllowBadPacketReport(int64 usecNow)
{
    // Written only under the global lock.
    static int64 s_usecLastReport = 0;
    if (usecNow - s_usecLastReport <= k_usecBadPacketReportInterval && s_usecLastReport != 0)
        return false;
    s_usecLastReport = usecNow;
    return true;
}

void ReportBadUDPPacket(const char *pszFrom, const char *pszMsgType, const char *pszFmt, ...)
{
    char szReason[2048];
    va_list ap;
    va_start(ap, pszFmt);
    std::vsnprintf(szReason, sizeof(szReason), pszFmt, ap);
    va_end(ap);
    size_t cch = std::strlen(szReason);
    while (cch > 0 && std::isspace(static_cast<unsigned char>(szReason[cch - 1])))
        szReason[--cch] = '\0';
    if (!BSpewLevelEnabled(k_ESpewLevel_Msg))
        return;
    SpewMsg("[%s] Ignored bad %s.  %s\n", pszFrom ? pszFrom : "", (pszMsgType && *pszMsgType) ? pszMsgType : "message",
            szReason);
}

std::string DescribeUDPStatsFlags(const CMsgKelvoSockets_UDP_Stats &msg)
{
    std::string s;
    if (msg.flags() & CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_E2E)
        s += " request_ack";
    if (msg.flags() & CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_IMMEDIATE)
        s += " request_ack_immediate";
    if (msg.flags() & CMsgKelvoSockets_UDP_Stats::NOT_PRIMARY_TRANSPORT_E2E)
        s += " backup_transport";
    if (msg.stats().has_lifetime())
        s += " stats.life";
    if (msg.stats().has_instantaneous())
        s += " stats.rate";
    return s;
}

int UDPTransportKind(const KelvoNetConnectionInfo_t &info)
{
    const KelvoNetworkingIPAddr &a = info.m_addrRemote;
    KelvoNetworkingIPAddr v6Local;
    v6Local.SetIPv6LocalHost(a.m_port);
    if ((a.IsIPv4() && a.GetIPv4() == 0x7f000001) || a == v6Local)
        return k_nUDPTransportKind_LocalHost;
    if (info.m_nFlags & k_nKelvoNetworkConnectionInfoFlags_Fast)
        return k_nUDPTransportKind_UDPProbablyLocal;
    return k_nUDPTransportKind_UDP;
}

void CConnectionTransportUDPBase::FillDetailedStatus(DetailedConnectionStatus &status, int64)
{
    status.m_eTransportKind = UDPTransportKind(status.m_connectionInfo);
}

int EffectiveIPAllowWithoutAuth(const ConnectionConfig &config, bool bLocalHostPeer)
{
    int n = config.IP_AllowWithoutAuth.Get();
    if (bLocalHostPeer)
        n = std::max(n, int(config.IPLocalHost_AllowWithoutAuth.Get()));
    return n;
}

void IPAndPortToKelvoAddr(const CIPAndPort &from, KelvoNetworkingIPAddr &to)
{
    uint8 ipv6[16];
    from.GetIPv6Bytes(ipv6);
    to.SetIPv6(ipv6, from.GetPort());
}

void KelvoAddrToIPAndPort(const KelvoNetworkingIPAddr &from, CIPAndPort &to)
{
    to.Clear();
    if (from.IsIPv4())
        to.SetIPv4(from.GetIPv4());
    else
        to.SetIPv6(from.m_ipv6);
    to.SetPort(from.m_port);
}

bool BIsLoopbackIPAndPort(const CIPAndPort &addr)
{
    return addr.BIsLoopback();
}

int SerializePlainUDPMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg, uint8 (&buf)[k_cbUDPMaxPacket])
{
    const size_t cbMsg = msg.ByteSizeLong();
    if (cbMsg + 1 > size_t(k_cbUDPMaxPacket)) {
        AssertMsg(false, "Msg type %d is %d bytes, larger than MTU of %d bytes", int(nLeadByte), int(cbMsg + 1),
                  k_cbUDPMaxPacket);
        return 0;
    }
    buf[0] = nLeadByte;
    msg.SerializeWithCachedSizesToArray(buf + 1);
    return int(cbMsg + 1);
}

int SerializePaddedUDPMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg, uint8 (&buf)[k_cbUDPMaxPacket])
{
    const size_t cbMsg = msg.ByteSizeLong();
    if (cbMsg + k_cbUDPPaddedMsgHeader > size_t(k_cbUDPMaxPacket)) {
        AssertMsg(false, "Msg type %d is %d bytes, larger than MTU of %d bytes", int(nLeadByte),
                  int(cbMsg + k_cbUDPPaddedMsgHeader), k_cbUDPMaxPacket);
        return 0;
    }
    std::memset(buf, 0, sizeof(buf));
    buf[0] = nLeadByte;
    buf[1] = uint8(cbMsg);
    buf[2] = uint8(cbMsg >> 8);
    msg.SerializeWithCachedSizesToArray(buf + k_cbUDPPaddedMsgHeader);
    return std::max(int(cbMsg) + k_cbUDPPaddedMsgHeader, k_cbUDPMinPaddedMsg);
}

bool BParsePlainUDPMsg(const RecvPktInfo_t &info, google::protobuf::MessageLite &msg, const char *pszMsgName,
                       const char *pszFrom)
{
    const uint8 *p = static_cast<const uint8 *>(info.m_pPkt);
    if (!msg.ParseFromArray(p + 1, info.m_cbPkt - 1)) {
        if (BAllowBadPacketReport(info.m_usecNow))
            ReportBadUDPPacket(pszFrom, pszMsgName, "Protobuf parse failed.");
        return false;
    }
    return true;
}

bool BParsePaddedUDPMsg(const RecvPktInfo_t &info, google::protobuf::MessageLite &msg, const char *pszMsgName,
                        const char *pszFrom)
{
    const uint8 *p = static_cast<const uint8 *>(info.m_pPkt);
    if (info.m_cbPkt < k_cbUDPMinPaddedMsg) {
        if (BAllowBadPacketReport(info.m_usecNow))
            ReportBadUDPPacket(pszFrom, pszMsgName, "Packet is %d bytes, must be padded to at least %d bytes.",
                               info.m_cbPkt, k_cbUDPMinPaddedMsg);
        return false;
    }
    const int cbMsg = p[1] | (p[2] << 8);
    if (cbMsg == 0 || k_cbUDPPaddedMsgHeader + cbMsg > info.m_cbPkt) {
        if (BAllowBadPacketReport(info.m_usecNow))
            ReportBadUDPPacket(pszFrom, pszMsgName, "Invalid encoded message length %d.  Packet is %d bytes.", cbMsg,
                               info.m_cbPkt);
        return false;
    }
    if (!msg.ParseFromArray(p + k_cbUDPPaddedMsgHeader, cbMsg)) {
        if (BAllowBadPacketReport(info.m_usecNow))
            ReportBadUDPPacket(pszFrom, pszMsgName, "Protobuf parse failed.");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The send context
// ---------------------------------------------------------------------------------------------

static int VarintTotal(int cbMsg)
{
    if (cbMsg <= 0)
        return cbMsg;
    if (cbMsg < 0x80)
        return cbMsg + 1;
    if (cbMsg < 0x4000)
        return cbMsg + 2;
    if (cbMsg < 0x200000)
        return cbMsg + 3;
    if (cbMsg <= 0xFFFFFFF)
        return cbMsg + 4;
    return cbMsg + 5;
}

void UDPSendPacketContext_t::SetFlagsAndSizes()
{
    const int nImplied = m_msg.has_stats() ? int(CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_E2E) : 0;
    if ((m_nFlags & ~nImplied) == 0)
        m_msg.clear_flags();
    else
        m_msg.set_flags(uint32(m_nFlags | nImplied));
    m_cbMsgSize = int(m_msg.ByteSizeLong());
    m_cbTotalSize = VarintTotal(m_cbMsgSize);
}

void UDPSendPacketContext_t::Populate(int cbHdrReserve, EStatsReplyRequest eReplyRequest,
                                      CConnectionTransportUDPBase &transport)
{
    CKelvoNetworkConnectionBase &conn = transport.m_connection;
    auto &tracker = conn.m_statsEndToEnd;
    const int nNotPrimary =
        conn.m_pTransport != &transport ? int(CMsgKelvoSockets_UDP_Stats::NOT_PRIMARY_TRANSPORT_E2E) : 0;

    const LinkStatsAckDecision d = tracker.DecideAckRequest(m_usecNow, int(eReplyRequest));
    m_nFlags = nNotPrimary;
    // The transport's own request asks for an immediate reply: a peer that only receives unreliable
    // data acks it only when it next has something to send, which can be later than the reply
    // time-out, and a healthy path would then count time-outs.
    if (d.m_bRequestImmediateAck || transport.BWantsEndToEndPingRequest(m_usecNow))
        m_nFlags |= CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_E2E | CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_IMMEDIATE;
    else if (d.m_bRequestAck)
        m_nFlags |= CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_E2E;
    const int nStaleness = d.m_nPingStaleness;

    m_nStatsNeed = tracker.GetStatsSendNeed(m_usecNow);
    if (m_nStatsNeed & k_nSendStats_Due) {
        UDP_PopulateStatsMessage(tracker, m_nStatsNeed, *m_msg.mutable_stats(), m_usecNow);
        if (nStaleness != 0)
            m_nFlags |= CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_E2E;
    }
    SetFlagsAndSizes();
    m_cbMaxEncryptedPayload = conn.m_cbPacketSizeLimit - cbHdrReserve - m_cbTotalSize;
    AssertMsg(m_cbMaxEncryptedPayload >= 0, "m_cbMaxEncryptedPayload >= 0");
    m_cbMaxEncryptedPayload = std::max(m_cbMaxEncryptedPayload, 0);

    const int nReady = m_nStatsNeed & (k_nSendStats_Instantaneous_Ready | k_nSendStats_Lifetime_Ready);
    if (nReady) {
        if (nStaleness != 0)
            m_nFlags |= CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_E2E;
        UDP_PopulateStatsMessage(tracker, nReady, *m_msg.mutable_stats(), m_usecNow);
        SetFlagsAndSizes();
    }
}

void CConnectionTransportUDPBase::SerializeStatsBlob(UDPSendPacketContext_t &ctx, int cbAvail)
{
    while (cbAvail < ctx.m_cbTotalSize) {
        if (!ctx.m_msg.has_stats()) {
            AssertMsg(false, "Serialized stats message still won't fit, ever after clearing everything?");
            ctx.m_cbTotalSize = 0;
            return;
        }
        if (ctx.m_nStatsNeed & k_nSendStats_Instantaneous_Ready) {
            ctx.m_msg.mutable_stats()->clear_instantaneous();
            ctx.m_nStatsNeed &= ~k_nSendStats_Instantaneous_Ready;
        } else if (ctx.m_nStatsNeed & k_nSendStats_Lifetime_Ready) {
            ctx.m_msg.mutable_stats()->clear_lifetime();
            ctx.m_nStatsNeed &= ~k_nSendStats_Lifetime_Ready;
        } else {
            AssertMsg(false, "We didn't reserve enough space for stats!");
            if (ctx.m_nStatsNeed & k_nSendStats_Instantaneous_Due) {
                ctx.m_msg.mutable_stats()->clear_instantaneous();
                ctx.m_nStatsNeed &= ~k_nSendStats_Instantaneous_Due;
            } else {
                ctx.m_nStatsNeed = 0;
            }
        }
        if (ctx.m_nStatsNeed == 0)
            ctx.m_msg.clear_stats();
        ctx.SetFlagsAndSizes();
    }
}

// ---------------------------------------------------------------------------------------------
// Sending data packets
// ---------------------------------------------------------------------------------------------

bool CConnectionTransportUDPBase::SendDataPacket(int64 usecNow)
{
    UDPSendPacketContext_t ctx(usecNow, "data");
    ctx.Populate(k_cbUDPDataHeader, k_EStatsReplyRequest_NothingToSend, *this);
    return m_connection.SNP_SendPacket(this, ctx);
}

void CConnectionTransportUDPBase::SendEndToEndStatsMsg(EStatsReplyRequest eRequest, int64 usecNow,
                                                       const char *pszReason)
{
    UDPSendPacketContext_t ctx(usecNow, pszReason);
    ctx.Populate(k_cbUDPDataHeader, eRequest, *this);
    m_connection.SNP_SendPacket(this, ctx);
}

int CConnectionTransportUDPBase::SendEncryptedDataChunk(const void *pChunk, int cbChunk, void *pCtx)
{
    UDPSendPacketContext_t &ctx = *static_cast<UDPSendPacketContext_t *>(pCtx);
    const int cbAvail = k_cbUDPMaxPacket - k_cbUDPDataHeader - cbChunk;
    if (cbAvail < 0) {
        AssertMsg(false, "MTU / header size problem!");
        return 0;
    }
    auto &tracker = m_connection.m_statsEndToEnd;
    uint8 pkt[k_cbUDPMaxPacket];
    pkt[0] = k_nUDPDataFlag_Data;
    const uint32 unTo = m_connection.m_unConnectionIDRemote;
    AssertMsg(unTo != 0, "m_connection.m_unConnectionIDRemote != 0");
    WriteLE(pkt + 1, unTo, 4);
    const int64 usecLastSent = tracker.m_usecTimeLastSent;
    tracker.m_usecTimeLastSent = ctx.m_usecNow;
    const uint16 nWirePktNum = uint16(tracker.m_nNextSendSequenceNumber++);
    pkt[5] = uint8(nWirePktNum);
    pkt[6] = uint8(nWirePktNum >> 8);
    uint8 *p = pkt + k_cbUDPDataHeader;

    SerializeStatsBlob(ctx, cbAvail);
    if (ctx.m_cbTotalSize > 0) {
        p = WriteVarint(p, pkt + sizeof(pkt), uint64_t(ctx.m_cbMsgSize));
        if (p)
            p = ctx.m_msg.SerializeWithCachedSizesToArray(p);
        if (p != pkt + k_cbUDPDataHeader + ctx.m_cbTotalSize) {
            AssertMsg(false, "Size mismatch after serializing inline stats blob");
            p = pkt + k_cbUDPDataHeader;
        } else {
            TrackSentStats(ctx);
            pkt[0] |= k_nUDPDataFlag_StatsBlob;
        }
    }

    const int cbRoom = k_cbUDPMaxPacket - cbChunk - int(p - pkt);
    if (m_connection.m_connectionConfig.SendTimeSincePreviousPacket.Get() > 0 && cbRoom >= 2 && usecLastSent != 0 &&
        tracker.m_nPeerProtocolVersion > 11) {
        const int64 usecGap = ctx.m_usecNow - usecLastSent;
        if (usecGap < 0) {
            AssertMsg(false, "(int64)usecTimeSinceSentLast >= 0");
        } else if (usecGap <= k_usecUDPMaxTimeSincePrev) {
            const uint16 nUnits = uint16(usecGap >> k_nUDPTimeSincePrevShift);
            *p++ = uint8(nUnits);
            *p++ = uint8(nUnits >> 8);
            pkt[0] |= k_nUDPDataFlag_TimeSincePrev;
        }
    }

    const int cbHdr = int(p - pkt);
    const int cbSend = cbHdr + cbChunk;
    AssertMsg(cbSend <= int(sizeof(pkt)), "cbSend <= sizeof(pkt)");
    iovec_t chunks[2] = {{pkt, size_t(cbHdr)}, {pChunk, size_t(cbChunk)}};
    return SendPacketGather(2, chunks, cbSend) ? cbSend : 0;
}

void CConnectionTransportUDPBase::TrackSentStats(UDPSendPacketContext_t &ctx)
{
    auto &tracker = m_connection.m_statsEndToEnd;
    const bool bAllowDelayed = !(ctx.m_msg.flags() & CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_IMMEDIATE);
    if (ctx.m_msg.has_stats())
        tracker.MarkStatsInFlight(ctx.m_msg.stats().has_instantaneous(), ctx.m_msg.stats().has_lifetime(),
                                  ctx.m_usecNow, bAllowDelayed);
    else if (ctx.m_msg.flags() & CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_E2E)
        tracker.TrackSentPacketExpectingReply(ctx.m_usecNow, bAllowDelayed);
    if (BSpewLevelEnabled(k_ESpewLevel_Debug))
        SpewDebug("[%s] Sent UDP stats (%s):%s\n", m_connection.GetDescription(), ctx.m_pszReason,
                  DescribeUDPStatsFlags(ctx.m_msg).c_str());
}

// ---------------------------------------------------------------------------------------------
// Receiving data packets
// ---------------------------------------------------------------------------------------------

void CConnectionTransportUDPBase::Received_Data(const uint8 *pPkt, int cbPkt, int64 usecNow)
{
    CKelvoNetworkConnectionBase &conn = m_connection;
    const char *pszFrom = conn.GetDescription();
    if (cbPkt < k_cbUDPDataHeader) {
        if (BAllowBadPacketReport(usecNow))
            ReportBadUDPPacket(pszFrom, "DataPacket", "Packet of size %d is too small.", cbPkt);
        return;
    }
    const uint32 unTo = uint32(ReadLE(pPkt + 1, 4));
    if (unTo != conn.m_unConnectionIDLocal) {
        if (BAllowBadPacketReport(usecNow))
            ReportBadUDPPacket(pszFrom, "DataPacket", "Incorrect connection ID");
        if (BAllowStrayPacketReply(usecNow))
            SendNoConnection(unTo, 0);
        return;
    }
    switch (conn.GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
        return; // data before the handshake finished
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
    case k_EKelvoNetworkingConnectionState_FinWait:
        SendConnectionClosed();
        return;
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
    case k_EKelvoNetworkingConnectionState_Linger:
        break;
    default:
        AssertMsg(false, "Unexpected state %d", int(conn.GetState()));
        return;
    }
    const uint16 nWirePktNum = uint16(pPkt[5] | (pPkt[6] << 8));
    const uint8 *p = pPkt + k_cbUDPDataHeader;
    const uint8 *const pEnd = pPkt + cbPkt;

    // One reused message for every packet (only the polling thread parses, under the global lock).
    static CMsgKelvoSockets_UDP_Stats *s_pMsgStats = new CMsgKelvoSockets_UDP_Stats;
    const CMsgKelvoSockets_UDP_Stats *pStats = nullptr;
    if (pPkt[0] & k_nUDPDataFlag_StatsBlob) {
        uint64_t cbStats64 = 0;
        const uint8 *pAfter = ReadVarint(p, pEnd, k_cbUDPMaxStatsVarint, &cbStats64);
        if (!pAfter || cbStats64 > 0xFFFFFFFFu) {
            if (BAllowBadPacketReport(usecNow))
                ReportBadUDPPacket(pszFrom, "DataPacket", "Failed to varint decode size of stats blob");
            return;
        }
        p = pAfter;
        const uint32 cbStats = uint32(cbStats64);
        if (int64(cbStats) > int64(pEnd - p)) {
            if (BAllowBadPacketReport(usecNow))
                ReportBadUDPPacket(pszFrom, "DataPacket",
                                   "stats message size doesn't make sense.  Stats message size %u, packet size %d",
                                   cbStats, cbPkt);
            return;
        }
        if (!s_pMsgStats->ParseFromArray(p, int(cbStats))) {
            if (BAllowBadPacketReport(usecNow))
                ReportBadUDPPacket(pszFrom, "DataPacket", "protobuf failed to parse inline stats message");
            return;
        }
        p += cbStats;
        pStats = s_pMsgStats;
    }
    int64 usecTimeSincePrev = -1;
    if (pPkt[0] & k_nUDPDataFlag_TimeSincePrev) {
        if (pEnd - p < 2) {
            if (BAllowBadPacketReport(usecNow))
                ReportBadUDPPacket(pszFrom, "DataPacket",
                                   "Flags indicate presence of TimeSincePrev, but no room for it.  Stats message size "
                                   "%d, packet size %d",
                                   pStats ? int(pStats->ByteSizeLong()) : 0, cbPkt);
            return;
        }
        usecTimeSincePrev = int64(p[0] | (p[1] << 8)) << k_nUDPTimeSincePrevShift;
        p += 2;
    }

    RecvPacketContext_t ctx;
    ctx.m_usecNow = usecNow;
    ctx.m_pTransport = this;
    ctx.m_idxMultiPath = 0;
    if (!conn.DecryptDataChunk(nWirePktNum, cbPkt, p, int(pEnd - p), ctx))
        return;
    RecvValidUDPDataPacket(ctx, pStats);
    if (!conn.SNP_DecodePacket(usecTimeSincePrev, ctx))
        return;
    if (pStats)
        RecvStats(*pStats, usecNow);
}

void CConnectionTransportUDPBase::RecvStats(const CMsgKelvoSockets_UDP_Stats &msg, int64 usecNow)
{
    CKelvoNetworkConnectionBase &conn = m_connection;
    if (msg.has_stats())
        UDP_RecordPeerStats(conn.m_statsEndToEnd, msg.stats(), usecNow);
    if (BSpewLevelEnabled(k_ESpewLevel_Debug))
        SpewDebug("[%s] Recv UDP stats:%s\n", conn.GetDescription(), DescribeUDPStatsFlags(msg).c_str());
    const EKelvoNetworkingConnectionState w = conn.GetWireState();
    if (w != k_EKelvoNetworkingConnectionState_Connecting && w != k_EKelvoNetworkingConnectionState_FindingRoute &&
        w != k_EKelvoNetworkingConnectionState_Connected)
        return;
    const bool bAckRequested = (msg.flags() & CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_E2E) || msg.has_stats();
    if (!bAckRequested)
        return;
    if (msg.flags() & CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_IMMEDIATE) {
        conn.m_receiverState.ScheduleAllAcksBy(1);
        conn.SetNextThinkTimeASAP();
        SendEndToEndStatsMsg(k_EStatsReplyRequest_NothingToSend, usecNow, "AckStats");
        return;
    }
    conn.m_receiverState.ScheduleAllAcksBy(usecNow + k_usecAckStatsDelay);
    const int64 usecFlush = conn.m_receiverState.TimeWhenFlushAcks();
    if (usecFlush != INT64_MAX)
        conn.EnsureMinThinkTime(usecFlush);
    if (conn.m_pTransport != this)
        SendEndToEndStatsMsg(k_EStatsReplyRequest_NothingToSend, usecNow, "AckStats");
}

// ---------------------------------------------------------------------------------------------
// Close and no-connection messages
// ---------------------------------------------------------------------------------------------

bool CConnectionTransportUDPBase::SendMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg)
{
    uint8 buf[k_cbUDPMaxPacket];
    const int cb = SerializePlainUDPMsg(nLeadByte, msg, buf);
    return cb > 0 && SendPacket(buf, cb);
}

bool CConnectionTransportUDPBase::SendPaddedMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg)
{
    uint8 buf[k_cbUDPMaxPacket];
    const int cb = SerializePaddedUDPMsg(nLeadByte, msg, buf);
    return cb > 0 && SendPacket(buf, cb);
}

void CConnectionTransportUDPBase::SendConnectionClosed()
{
    CKelvoNetworkConnectionBase &conn = m_connection;
    if (conn.GetWireState() == k_EKelvoNetworkingConnectionState_ClosedByPeer) {
        SendNoConnection(conn.m_unConnectionIDLocal, conn.m_unConnectionIDRemote);
        return;
    }
    CMsgKelvoSockets_UDP_ConnectionClosed msg;
    msg.set_from_connection_id(conn.m_unConnectionIDLocal);
    if (conn.m_unConnectionIDRemote != 0)
        msg.set_to_connection_id(conn.m_unConnectionIDRemote);
    msg.set_reason_code(uint32(conn.m_eCloseReason));
    if (conn.m_szCloseDebug[0])
        msg.set_debug(conn.m_szCloseDebug);
    SendPaddedMsg(k_EKelvoNetworkingUDPMsg_ConnectionClosed, msg);
}

void CConnectionTransportUDPBase::SendNoConnection(uint32 unFromConnectionID, uint32 unToConnectionID)
{
    if (unFromConnectionID == 0 && unToConnectionID == 0) {
        AssertMsg(false, "Can't send NoConnection, we need at least one of from/to connection ID!");
        return;
    }
    CMsgKelvoSockets_UDP_NoConnection msg;
    if (unFromConnectionID != 0)
        msg.set_from_connection_id(unFromConnectionID);
    if (unToConnectionID != 0)
        msg.set_to_connection_id(unToConnectionID);
    SendMsg(k_EKelvoNetworkingUDPMsg_NoConnection, msg);
}

void CConnectionTransportUDPBase::Received_ConnectionClosed(const CMsgKelvoSockets_UDP_ConnectionClosed &msg,
                                                            int64 usecNow)
{
    CKelvoNetworkConnectionBase &conn = m_connection;
    const bool bForUs =
        msg.to_connection_id() == conn.m_unConnectionIDLocal ||
        (msg.to_connection_id() == 0 && msg.from_connection_id() != 0 &&
         msg.from_connection_id() == conn.m_unConnectionIDRemote);
    if (!bForUs && !BAllowStrayPacketReply(usecNow))
        return;
    // A reply that would carry neither id is never sent.
    if (msg.to_connection_id() != 0 || msg.from_connection_id() != 0)
        SendNoConnection(msg.to_connection_id(), msg.from_connection_id());
    if (bForUs)
        conn.ConnectionState_ClosedByPeer(int(msg.reason_code()), msg.debug().c_str());
}

void CConnectionTransportUDPBase::Received_NoConnection(const CMsgKelvoSockets_UDP_NoConnection &msg, int64 usecNow)
{
    CKelvoNetworkConnectionBase &conn = m_connection;
    if (msg.to_connection_id() == conn.m_unConnectionIDLocal &&
        msg.from_connection_id() == conn.m_unConnectionIDRemote) {
        conn.ConnectionState_ClosedByPeer(k_nUDPEndReason_PeerSentNoConnection,
                                          "Received unexpected 'no connection' from peer");
        return;
    }
    if (BAllowBadPacketReport(usecNow))
        ReportBadUDPPacket(conn.GetDescription(), "NoConnection",
                           "Old/incorrect connection ID.  Message is for a stale connection, or is spoofed.  Ignoring.");
}

} // namespace KelvoNetworkingSocketsLib
