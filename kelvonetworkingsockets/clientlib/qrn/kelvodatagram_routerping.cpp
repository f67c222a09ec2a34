// Router pings: the fixed-layout ping request, its time-out, and everything a valid ping reply
// updates: the timing sample, ping buckets, challenge, public address, penalty, downtime, latency
// lists and alternate addresses. Global lock held throughout.
#include <cstdio>
#include <cstring>

#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets_messages.pb.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"

namespace KelvoNetworkingSocketsLib {

int64 s_usecWhenGotFirstRelayPingReply = 0;

namespace {

constexpr char k_szPingMagic[] = "qrping";
constexpr uint8 k_nPingRequestVersion = 0x02;
constexpr uint8 k_nPingRequestShortFlag = 0x80;
constexpr uint16 k_nPingRequestTrailer = 13;
// The echoed timestamp may lie this far in the future (even timestamps only) or past.
constexpr int32 k_usecTimestampMaxFuture = 2000;
constexpr int32 k_usecTimestampMaxPast = 10000000;

std::string TOSText(const char *pszName, uint32 v)
{
    char sz[64];
    snprintf(sz, sizeof(sz), "  %s=0x%02x[DSCP%u ECN%u]", pszName, v, v >> 2, v & 3);
    return sz;
}

} // namespace

int RelayServer::BuildPingRequest(int64 usecNow, uint8 *pBuf) const
{
    bool bShort = m_pCluster->m_usecLatencyListsComplete > 0 &&
                  usecNow - m_pCluster->m_usecLatencyListsComplete <= k_usecLatencyListsFresh;
    int cbPkt = bShort ? k_cbRouterPingRequestShort : k_cbRouterPingRequest;
    memset(pBuf, 0, size_t(k_cbRouterPingRequest));
    pBuf[0] = k_nRelayMsgID_RouterPingRequest;
    pBuf[1] = uint8(k_nPingRequestVersion | (bShort ? k_nPingRequestShortFlag : 0));
    memcpy(pBuf + 2, k_szPingMagic, 6);
    WriteLE32(pBuf + 8, uint32(uint64(usecNow)));
    WriteLE32(pBuf + 12, m_unClientCookie);
    WriteLE32(pBuf + 16, 0);
    WriteLE32(pBuf + 20, uint32(g_KelvoDatagramNetwork.m_nRevision)); // the field holds the low 32 bits
    uint32 unIP = m_adr.GetType() == k_EIPTypeV4 ? m_adr.GetIPv4() : 0;
    WriteLE32(pBuf + 24, unIP ^ m_unClientCookie);
    WriteLE16(pBuf + 28, uint16(uint16(m_unClientCookie) ^ m_adr.GetPort()));
    WriteLE16(pBuf + 30, k_nPingRequestTrailer);
    pBuf[32] = 0;
    pBuf[33] = 0; // requested reply traffic class
    return cbPkt;
}

void RelayServer::OnPingSent(int64 usecNow, int64 usecTimeout)
{
    m_pingTracker.m_usecTimeLastSentPingRequest = usecNow;
    if (m_usecActivePingTimeout == 0)
        m_usecActivePingTimeout = usecNow + usecTimeout;
    ++m_pCluster->m_nPingsSentThisMeasurement;
    m_pCluster->m_ping.m_usecTimeLastSentPingRequest = usecNow;
}

int RelayServer::SendPing(int64 usecNow, const char *pszReason, int nLogLevel, IRelayTransportForPings *pTransport,
                          int nMode)
{
    if (m_nChallenge != 0 && nMode == 4) {
        for (ClientRelaySession *pSession : m_vecSessions) {
            if (!pSession->m_pTransport || !pSession->m_pTransport->BSendSessionStatsForPing(pSession, usecNow, pszReason))
                continue;
            AssertMsg(m_pingTracker.m_usecTimeLastSentPingRequest == usecNow,
                      "m_pingTracker.m_usecTimeLastSentPingRequest == usecNow");
            AssertMsg(m_pCluster->m_ping.m_usecTimeLastSentPingRequest == usecNow,
                      "m_pCluster->m_ping.m_usecTimeLastSentPingRequest == usecNow");
            return 0;
        }
    }
    int64 usecTimeout = k_usecPingTimeoutMax;
    if (m_pCluster->m_ping.m_nSmoothedPing >= 0)
        usecTimeout = std::min(k_usecPingTimeoutBase +
                                   k_usecPingTimeoutPerMs * int64(m_pCluster->m_ping.PessimisticPingEstimate()),
                               k_usecPingTimeoutMax);
    OnPingSent(usecNow, usecTimeout);
    uint8 pkt[k_cbRouterPingRequest];
    int cbPkt = BuildPingRequest(usecNow, pkt);
    if (GlobalConfig::LogLevel_QRNRelayPings.Get() >= nLogLevel) {
        uint8 tos = pkt[33];
        if (pTransport)
            KNL_SPEW(nLogLevel, "[%u] Pinging %s (%s).  ECN%d  reply_tos=0x%02x[DSCP%d ECN%d]", pTransport->LocalConnectionID(),
                     m_szName, pszReason, 0, tos, tos >> 2, tos & 3);
        else
            KNL_SPEW(nLogLevel, "Pinging %s (%s).  ECN%d  reply_tos=0x%02x[DSCP%d ECN%d]", m_szName, pszReason, 0, tos,
                     tos >> 2, tos & 3);
    }
    iovec_t chunk{ pkt, size_t(cbPkt) };
    SendRawPacket(1, &chunk, cbPkt, nullptr, 0);
    return 0;
}

int ElapsedMsFromRouterTimestamp(const RelayServer &server, uint32 unEchoed, uint32 unNow, int64 usecNow)
{
    int32 d = int32(unNow - unEchoed);
    if (d >= 0 && d <= k_usecTimestampMaxPast)
        return d / 1000;
    if (d >= -k_usecTimestampMaxFuture && d < 0 && (unEchoed & 1) == 0)
        return 0;
    if (BRateLimitedWarningAllowed(usecNow))
        SpewWarning("Weird RouterPingReply timestamps from %s.  Reply contained %u, current is %u (elapsed %d)",
                    server.Name(), unEchoed, unNow, d);
    return -1;
}

int RelayServer::GetPingResultOverride(int nMeasuredMS) const
{
    return m_pCluster->m_nPingOverride != -2 ? m_pCluster->m_nPingOverride : nMeasuredMS;
}

void RelayServer::RecordPingResult(int nPingMS, int64 usecNow)
{
    if (m_nPingResultOverride != -1) {
        int ms = m_nPingResultOverride >= 0 ? m_nPingResultOverride : nPingMS;
        m_pingTracker.ReceivedPing(ms, usecNow);
        ++m_nTotalPingsReceived;
        m_buckets.Record(ms, usecNow);
    }
    SharedClusterData &c = *m_pCluster;
    if (IsPrimaryTransport()) {
        AssertMsg(AltAddressPenalty() == 0, "AltAddressPenalty() == 0");
        if (c.m_nPingOverride != -1) {
            int ms = c.m_nPingOverride >= 0 ? c.m_nPingOverride : nPingMS;
            int nOld = c.m_ping.m_nSmoothedPing;
            c.m_ping.ReceivedPing(ms, usecNow);
            ++c.m_nRepliesThisMeasurement;
            ++c.m_nTotalReplies;
            c.m_buckets.Record(ms, usecNow);
            if (c.m_ping.m_nSmoothedPing != nOld)
                InvalidateCachedRoutes("cluster %s ping %d -> %d", c.Name(), nOld, c.m_ping.m_nSmoothedPing);
        }
    } else {
        AssertMsg(AltAddressPenalty() == k_nQRNAltAddressPenalty_PingOnly,
                  "AltAddressPenalty() == k_nQRNAltAddressPenalty_PingOnly");
        if (m_pAltAddress) {
            if (m_pAltAddress->m_nReportedPing >= 0 ||
                m_nTotalPingsReceived >= GlobalConfig::QRNClient_MinPingsBeforePingAccurate.Get())
                m_pAltAddress->m_nReportedPing = m_pingTracker.m_nSmoothedPing;
            m_pAltAddress->m_usecFailedCreate = 0;
        }
    }
    m_usecActivePingTimeout = 0;
    if (s_usecWhenGotFirstRelayPingReply == 0)
        s_usecWhenGotFirstRelayPingReply = usecNow;
}

namespace {

bool BCookieMatches(const RelayServer &server, uint32 unCookie)
{
    if (unCookie == server.m_unClientCookie)
        return true;
    for (const ClientRelaySession *pSession : server.m_vecSessions)
        if (pSession->m_pTransport && pSession->m_pTransport->LocalConnectionID() == unCookie)
            return true;
    return false;
}

void LogPingReply(const RelayServer &server, const CMsgKelvoDatagramRouterPingReply &msg, int ms, uint8 tosRecv)
{
    char szLine[512];
    int cch = snprintf(szLine, sizeof(szLine), "RouterPingReply from %s, %dms", server.Name(), ms);
    std::string str(szLine, size_t(std::max(0, cch)));
    const SharedClusterData &c = *server.m_pCluster;
    if (c.m_ping.m_nSmoothedPing < 0 && c.m_nDirectPingEst <= 1999) {
        snprintf(szLine, sizeof(szLine), " (first measurement to %s, estimate was %d)", c.Name(), c.m_nDirectPingEst);
        str += szLine;
    }
    if (msg.has_echo_sent_tos())
        str += TOSText("req_sent_tos", msg.echo_sent_tos());
    if (msg.has_recv_tos())
        str += TOSText("req_recv_tos", msg.recv_tos());
    if (msg.has_echo_request_reply_tos() && msg.echo_request_reply_tos() != msg.sent_tos())
        str += TOSText("rpl_echo_req_tos", msg.echo_request_reply_tos());
    if (msg.has_sent_tos())
        str += TOSText("rpl_sent_tos", msg.sent_tos());
    if (tosRecv != 0xFF)
        str += TOSText("rpl_recv_tos", tosRecv);
    SpewVerbose("%s", str.c_str());
}

void KeepChallenge(RelayServer &server, const CMsgKelvoDatagramRouterPingReply &msg, int64 usecNow)
{
    AssertMsg(msg.server_time() != 0, "msg.server_time() != 0");
    if (msg.your_public_ip() != 0 && msg.your_public_port() != 0) {
        server.m_adrPublic.SetIPv4(msg.your_public_ip());
        server.m_adrPublic.SetPort(uint16(msg.your_public_port()));
    } else if (server.IsPrimaryTransport()) {
        AssertMsg(false, "%s sent %s without public address", server.Name(), msg.GetTypeName().c_str());
    }
    server.m_usecChallengeReceived = usecNow;
    server.m_unChallengeServerTime = msg.server_time();
    server.m_nChallenge = msg.challenge();
}

} // namespace

void RelayServer::ProcessRouterPingReply(const CMsgKelvoDatagramRouterPingReply &msg, const RecvPktInfo_t &info)
{
    int64 usecNow = info.m_usecNow;
    if (!BCookieMatches(*this, msg.client_cookie())) {
        if (BRateLimitedWarningAllowed(usecNow))
            SpewWarning("Incorrect client challenge / connection ID %x in RouterPingReply from %s.  Reply could be spoofed, ignoring.",
                        msg.client_cookie(), m_szName);
        return;
    }
    if (msg.latency_datacenter_ids_size() != msg.latency_ping_ms_size()) {
        if (BRateLimitedWarningAllowed(usecNow))
            SpewError("RouterPingReply from %s latency lists not the same length.  %d vs %d.  Ignoring message", m_szName,
                      msg.latency_datacenter_ids_size(), msg.latency_ping_ms_size());
        return;
    }
    int ms = ElapsedMsFromRouterTimestamp(*this, msg.client_timestamp(), uint32(uint64(usecNow)), usecNow);
    if (ms < 0)
        return;
    ms = GetPingResultOverride(ms);
    bool bVerbose = GlobalConfig::LogLevel_QRNRelayPings.Get() >= k_ESpewLevel_Verbose;
    if (ms < 0) {
        if (bVerbose)
            SpewVerbose("RouterPingReply from %s; dropping due to override", m_szName);
        return;
    }
    if (bVerbose)
        LogPingReply(*this, msg, ms, info.m_tos);
    OnReceivedValidMessage(usecNow);
    RecordPingResult(ms, usecNow);
    if (msg.has_seconds_until_shutdown())
        m_pServerPrimaryTransport->NoteGoingOffline(int(std::min<uint32>(msg.seconds_until_shutdown(), INT32_MAX)),
                                                    usecNow);
    SetClusterSelectionPenalty(int(std::min<uint32>(msg.scoring_penalty_relay_cluster(), INT32_MAX)));
    if (msg.has_challenge())
        KeepChallenge(*this, msg, usecNow);
    m_pCluster->ProcessRouterLatencies(this, msg, usecNow);
    if (IsPrimaryTransport())
        UpdateAltAddresses(msg, usecNow);
    for (IRelayTransportForPings *pTransport : std::vector<IRelayTransportForPings *>(g_vecRelayTransportsForPings))
        if (!pTransport->BHasRequiredSessions())
            pTransport->ThinkSessions(usecNow);
}

// The receive path (OnRelayRouterPacket) is kelvodatagram_routerprotocol.cpp's.

} // namespace KelvoNetworkingSocketsLib
