// The router packet protocol on the client side: the receive callback of every router socket
// (size check, data packets by their lead byte, control messages by their id), the session
// lookups that answer unknown connection ids with a rate-limited NoConnection, the parse of the
// router-to-client data header and its optional parts, the relay sequence on a session's link,
// and the Diagnostic message logged escaped. Runs on the thread servicing the library with the
// global lock held; a session lookup holds the connection's lock until its handler returns.
#include <cstdio>
#include <cstring>

#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"
#include "kelvonetworkingsockets_messages.pb.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr int k_nClientKindMaskAny = k_nRelayClientKind_Server | k_nRelayClientKind_P2P;

uint16 ReadLE16(const uint8 *p) { return uint16(p[0] | (p[1] << 8)); }
uint32 ReadLE32(const uint8 *p) { return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Default handlers of a transport that does not take a message
// ---------------------------------------------------------------------------------------------

void IRelayTransportForPings::RecvDataRouterToClient(ClientRelaySession *, const RecvPktInfo_t &)
{
    SpewVerbose("Relay data for connection %u dropped: the transport takes no data\n", LocalConnectionID());
}
void IRelayTransportForPings::ProcessMessage_NoSession(ClientRelaySession *, const CMsgKelvoDatagramNoSessionRelayToClient &,
                                                       int64)
{
}
void IRelayTransportForPings::ProcessMessage_ConnectionClosed(ClientRelaySession *, const CMsgKelvoDatagramConnectionClosed &,
                                                              int, int64)
{
}
void IRelayTransportForPings::ProcessMessage_NoConnection(ClientRelaySession *, const CMsgKelvoDatagramNoConnection &, int64)
{
}
void IRelayTransportForPings::RecvP2PBadRoute(ClientRelaySession *, const CMsgKelvoDatagramP2PBadRouteRouterToClient &, int64) {}
void IRelayTransportForPings::ProcessMessage_P2PSessionEstablished(RelayServer &, const CMsgKelvoDatagramP2PSessionEstablished &,
                                                                   int, int64)
{
}
void IRelayTransportForPings::ProcessMessage_ConnectionStats(ClientRelaySession *,
                                                             const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &,
                                                             const RecvPktInfo_t &)
{
}

// ---------------------------------------------------------------------------------------------
// Session lookup and rejection
// ---------------------------------------------------------------------------------------------

namespace {

IRelayTransportForPings *FindOrReject(RelayServer &server, int nMask, uint32 unConnectionID, int cbPkt, const char *pszMsgName,
                                      int64 usecNow, ConnectionScopeLock &scopeLock, ClientRelaySession **ppSession)
{
    if (ppSession)
        *ppSession = nullptr;
    ClientRelaySession *pSession = server.FindSessionForMessage(nMask, unConnectionID, pszMsgName, usecNow, scopeLock);
    if (pSession) {
        LinkStatsTracker<LinkStatsTrackerClientRelaySession> &stats = pSession->m_stats;
        ++stats.m_recv.m_packets.m_nCurrentInterval;
        stats.m_recv.m_bytes.m_nCurrentInterval += cbPkt;
        stats.m_usecTimeLastRecv = usecNow;
        stats.m_nReplyTimeoutsSinceLastRecv = 0;
        stats.m_usecInFlightReplyTimeout = 0;
        stats.m_usecWhenTimeoutStarted = 0;
        pSession->m_usecLastRecv = usecNow;
        AssertMsg(server.m_nReplyTimeoutsSinceLastRecv == 0, "m_pServer->m_nReplyTimeoutsSinceLastRecv == 0");
        server.m_nConsecutiveSessionRequestTimeouts = 0;
        if (ppSession)
            *ppSession = pSession;
        return pSession->m_pTransport;
    }
    if (FindRelayTransportByConnectionID(unConnectionID)) {
        SpewVerbose("Received %s from %s using active connection ID %u, but we didn't know about a session on that relay "
                    "for this connection.  Dropped without reply.",
                    pszMsgName, server.Name(), unConnectionID);
        return nullptr;
    }
    if (BAllowStrayPacketReply(usecNow)) {
        SpewWarning("Received %s from %s using incorrect/stale connection ID %u.  Rejecting wth NoConnection reply.",
                    pszMsgName, server.Name(), unConnectionID);
        server.SendNoConnection(unConnectionID, 0, false, nullptr);
    } else {
        SpewVerbose("Received %s from %s using incorrect/stale connection ID %u.  Dropped without reply due to global spam "
                    "reply rate limit.",
                    pszMsgName, server.Name(), unConnectionID);
    }
    return nullptr;
}

} // namespace

IRelayTransportForPings *RelayServer::FindSessionOrReject(uint32 unConnectionID, int cbPkt, const char *pszMsgName, int64 usecNow,
                                                          ConnectionScopeLock &scopeLock, ClientRelaySession **ppSession)
{
    return FindOrReject(*this, k_nClientKindMaskAny, unConnectionID, cbPkt, pszMsgName, usecNow, scopeLock, ppSession);
}

IRelayTransportForPings *RelayServer::FindP2PSessionOrReject(uint32 unConnectionID, int cbPkt, const char *pszMsgName,
                                                             int64 usecNow, ConnectionScopeLock &scopeLock,
                                                             ClientRelaySession **ppSession)
{
    AssertMsg(ppSession, "ppSession");
    return FindOrReject(*this, k_nRelayClientKind_P2P, unConnectionID, cbPkt, pszMsgName, usecNow, scopeLock, ppSession);
}

bool RelayServer::SendNoConnection(uint32 unFromConnectionID, uint32 unToConnectionID, bool bEndToEnd, ClientRelaySession *pSession)
{
    CMsgKelvoDatagramNoConnection msg;
    msg.set_from_connection_id(unFromConnectionID);
    if (unToConnectionID)
        msg.set_to_connection_id(unToConnectionID);
    if (bEndToEnd)
        msg.set_end_to_end(true);
    if (pSession) {
        if (pSession->m_pTransport)
            pSession->m_pTransport->FillNoConnectionMsg(msg, pSession);
        pSession->m_stats.PopulateLifetimeMessage(*msg.mutable_quality_relay()->mutable_lifetime());
    }
    return SendControlMessage(k_nRelayMsgID_NoConnection, msg, pSession) > 0;
}

// ---------------------------------------------------------------------------------------------
// Data packets
// ---------------------------------------------------------------------------------------------

ERouterDataParse ParseRouterToClientData(const uint8 *pPkt, int cbPkt, RouterToClientData &out)
{
    out = RouterToClientData();
    if (cbPkt < k_cbRouterDataHeader)
        return ERouterDataParse::TooSmall;
    out.m_nLead = pPkt[0];
    out.m_nEndToEndSeq = ReadLE16(pPkt + 1);
    out.m_nRelaySeq = ReadLE16(pPkt + 3);
    out.m_unConnectionID = ReadLE32(pPkt + 5);
    const uint8 *p = pPkt + k_cbRouterDataHeader;
    const uint8 *pEnd = pPkt + cbPkt;
    if (out.m_nLead & k_nRouterDataFlag_Stats) {
        uint64_t cbStats = 0;
        const uint8 *pAfter = ReadVarint(p, pEnd, k_cbMaxVarint32, &cbStats);
        if (!pAfter)
            return ERouterDataParse::BadStatsVarint;
        // Sizes in 64 bits: a 5-byte varint may exceed what int holds.
        if (cbStats > uint64_t(pEnd - pAfter)) {
            out.m_cbStats = int(std::min<uint64_t>(cbStats, INT32_MAX));
            return ERouterDataParse::BadStatsSize;
        }
        out.m_pStats = pAfter;
        out.m_cbStats = int(cbStats);
        p = pAfter + cbStats;
    }
    if (out.m_nLead & k_nRouterDataFlag_TimeSincePrev) {
        if (pEnd - p < 4)
            return ERouterDataParse::NoTimeSincePrev;
        out.m_usecSenderTimeSincePrev = ReadLE16(p) * k_usecRouterDataTimeUnit;
        out.m_usecRouterTimeSincePrev = ReadLE16(p + 2) * k_usecRouterDataTimeUnit;
        p += 4;
    }
    out.m_pChunk = p;
    out.m_cbChunk = int(pEnd - p);
    return ERouterDataParse::OK;
}

void LogMalformedRouterData(ERouterDataParse e, const RelayServer &server, const RouterToClientData &d, int cbPkt, int64 usecNow)
{
    if (e == ERouterDataParse::TooSmall) {
        SpewWarning("Malformed MsgKelvoDatagramDataRouterToClient from %s: packet too small", server.Name());
        return;
    }
    if (e == ERouterDataParse::OK || !BRateLimitedWarningAllowed(usecNow))
        return;
    switch (e) {
    case ERouterDataParse::BadStatsVarint:
        SpewWarning("Malformed MsgKelvoDatagramDataRouterToClient from %s: Failed to varint decode size of stats message",
                    server.Name());
        break;
    case ERouterDataParse::BadStatsSize:
        SpewWarning("Malformed MsgKelvoDatagramDataRouterToClient from %s: stats message size doesn't make sense.  Stats "
                    "message size %u, packet size %d",
                    server.Name(), unsigned(d.m_cbStats), cbPkt);
        break;
    default:
        SpewWarning("Malformed MsgKelvoDatagramDataRouterToClient from %s: Flags indicate presence of TimeSincePrev, but no "
                    "room for it.  Stats message size %d, packet size %d",
                    server.Name(), d.m_cbStats, cbPkt);
        break;
    }
}

int64 RecvRelaySequence(ClientRelaySession &session, uint16 nWireSeq)
{
    return session.m_stats.CheckRecvPktNum(nWireSeq, 0);
}

namespace {

void RecvDataPacket(RelayServer &server, const RecvPktInfo_t &info)
{
    const uint8 *pPkt = static_cast<const uint8 *>(info.m_pPkt);
    if (info.m_cbPkt < k_cbRouterDataHeader) {
        SpewWarning("Malformed MsgKelvoDatagramDataRouterToClient from %s: packet too small", server.Name());
        return;
    }
    ConnectionScopeLock scopeLock;
    ClientRelaySession *pSession = nullptr;
    IRelayTransportForPings *pTransport = server.FindSessionOrReject(ReadLE32(pPkt + 5), info.m_cbPkt, "DataRouterToClient",
                                                                     info.m_usecNow, scopeLock, &pSession);
    if (!pTransport)
        return;
    AssertMsg(pSession, "pSession");
    if (pSession)
        pTransport->RecvDataRouterToClient(pSession, info);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Control messages
// ---------------------------------------------------------------------------------------------

std::string EscapeRouterDiagnosticText(const std::string &strText)
{
    std::string strOut;
    for (unsigned char c : strText) {
        char szEsc[5];
        const bool bPrintable = c >= 0x20 && c < 0x7F;
        if (bPrintable) {
            szEsc[0] = char(c);
            szEsc[1] = '\0';
        } else {
            snprintf(szEsc, sizeof(szEsc), "\\x%02x", c);
        }
        if (strOut.size() + strlen(szEsc) > size_t(k_cchMaxRouterDiagnosticText))
            break;
        strOut += szEsc;
    }
    return strOut;
}

namespace {

// Parses the body into msg. False: logged as malformed, drop.
bool BParseBody(const RelayServer &server, const char *pszShortName, google::protobuf::MessageLite &msg, const uint8 *pBody,
                int cbBody, uint8 nMsgID)
{
    if (!msg.ParseFromArray(pBody, cbBody)) {
        if (BRateLimitedWarningAllowed(GetLocalTimestampUsec()))
            SpewError("Received malformed %s from %s", pszShortName, server.Name());
        return false;
    }
    if (nMsgID != k_nRelayMsgID_RouterPingReply && nMsgID != k_nRelayMsgID_Diagnostic && BSpewLevelEnabled(k_ESpewLevel_Debug)) {
        std::string strText = IndentText(msg.ShortDebugString().c_str());
        SpewDebug("[TRACE %s] Recv %s (0x%02x):\n%s\n", server.Name(), msg.GetTypeName().c_str(), nMsgID, strText.c_str());
    }
    return true;
}

void HandleDiagnostic(const RelayServer &server, const uint8 *pBody, int cbBody, int64 usecNow)
{
    CMsgKelvoDatagramDiagnostic msg;
    if (!msg.ParseFromArray(pBody, cbBody)) {
        if (BRateLimitedWarningAllowed(usecNow))
            SpewError("Received malformed CMsgKelvoDatagramDiagnostic from %s", server.Name());
        return;
    }
    int nLevel = k_ESpewLevel_Warning;
    switch (msg.severity()) {
    case 1: nLevel = k_ESpewLevel_Error; break;
    case 3: nLevel = k_ESpewLevel_Msg; break;
    case 4: nLevel = k_ESpewLevel_Verbose; break;
    default: break;
    }
    // The router's text is outside input: never a format string, escaped and bounded.
    std::string strText = EscapeRouterDiagnosticText(msg.text());
    KNL_SPEW(nLevel, "%s says: %s", server.Name(), strText.c_str());
}

// The control messages that reach a session's transport. True: the id was one of them.
bool BHandleSessionMessage(RelayServer &server, uint8 nMsgID, const uint8 *pBody, int cbBody, const RecvPktInfo_t &info)
{
    const int64 usecNow = info.m_usecNow;
    ConnectionScopeLock scopeLock;
    ClientRelaySession *pSession = nullptr;
    switch (nMsgID) {
    case k_nRelayMsgID_NoSession: {
        CMsgKelvoDatagramNoSessionRelayToClient msg;
        if (!BParseBody(server, "NoSession", msg, pBody, cbBody, nMsgID))
            return true;
        pSession = server.FindSessionForMessage(k_nClientKindMaskAny, msg.connection_id(), "NoSession", usecNow, scopeLock);
        if (pSession)
            pSession->m_pTransport->ProcessMessage_NoSession(pSession, msg, usecNow);
        return true;
    }
    case k_nRelayMsgID_ConnectionClosed: {
        CMsgKelvoDatagramConnectionClosed msg;
        if (!BParseBody(server, "ConnectionClosed", msg, pBody, cbBody, nMsgID))
            return true;
        if (IRelayTransportForPings *p = server.FindSessionOrReject(msg.to_connection_id(), info.m_cbPkt, "ConnectionClosed",
                                                                    usecNow, scopeLock, &pSession))
            p->ProcessMessage_ConnectionClosed(pSession, msg, info.m_cbPkt, usecNow);
        return true;
    }
    case k_nRelayMsgID_NoConnection: {
        CMsgKelvoDatagramNoConnection msg;
        if (!BParseBody(server, "NoConnection", msg, pBody, cbBody, nMsgID))
            return true;
        pSession = server.FindSessionForMessage(k_nClientKindMaskAny, msg.to_connection_id(), "NoConnection", usecNow, scopeLock);
        if (pSession)
            pSession->m_pTransport->ProcessMessage_NoConnection(pSession, msg, usecNow);
        return true;
    }
    case k_nRelayMsgID_P2PBadRoute: {
        CMsgKelvoDatagramP2PBadRouteRouterToClient msg;
        if (!BParseBody(server, "P2PBadRoute", msg, pBody, cbBody, nMsgID))
            return true;
        if (IRelayTransportForPings *p =
                server.FindP2PSessionOrReject(msg.connection_id(), info.m_cbPkt, "P2PBadRoute", usecNow, scopeLock, &pSession))
            p->RecvP2PBadRoute(pSession, msg, usecNow);
        return true;
    }
    default:
        return false;
    }
}

// The P2P transport whose connection has the id (its lock taken into scopeLock), or null.
IRelayTransportForPings *FindP2PTransportByConnectionID(uint32 unConnectionID, ConnectionScopeLock &scopeLock)
{
    for (IRelayTransportForPings *p : g_vecRelayTransportsForPings) {
        if (p->ClientKind() != k_nRelayClientKind_P2P || p->LocalConnectionID() != unConnectionID)
            continue;
        scopeLock.Lock(p->ConnectionLockForMessages(), "P2PSessionEstablished");
        return p;
    }
    return nullptr;
}

// The relay P2P session messages (grant, statistics) and the ping-sample request. True: the id
// was one of them.
bool BHandleP2PSessionMessage(RelayServer &server, uint8 nMsgID, const uint8 *pBody, int cbBody, const RecvPktInfo_t &info)
{
    const int64 usecNow = info.m_usecNow;
    ConnectionScopeLock scopeLock;
    switch (nMsgID) {
    case k_nRelayMsgID_ClientPingSampleRequest: {
        CMsgKelvoDatagramClientPingSampleRequest msg;
        if (!BParseBody(server, "ClientPingSampleRequest", msg, pBody, cbBody, nMsgID))
            return true;
        if (IRelayTransportForPings *p = server.FindSessionOrReject(msg.connection_id(), info.m_cbPkt, "ClientPingSampleRequest",
                                                                    usecNow, scopeLock, nullptr))
            p->SendPingSampleReply(server);
        return true;
    }
    case k_nRelayMsgID_P2PSessionEstablished: {
        CMsgKelvoDatagramP2PSessionEstablished msg;
        if (!BParseBody(server, "P2PSessionEstablished", msg, pBody, cbBody, nMsgID))
            return true;
        if (IRelayTransportForPings *p = FindP2PTransportByConnectionID(msg.connection_id(), scopeLock)) {
            server.OnReceivedValidMessage(usecNow);
            p->ProcessMessage_P2PSessionEstablished(server, msg, info.m_cbPkt, usecNow);
        } else {
            SpewWarning("Received CMsgKelvoDatagramP2PSessionEstablished from %s with unknown stale/invalid connection ID %u",
                        server.Name(), unsigned(msg.connection_id()));
            if (BAllowStrayPacketReply(usecNow))
                server.SendNoConnection(msg.connection_id(), 0, false, nullptr);
        }
        return true;
    }
    case k_nRelayMsgID_P2PStats: {
        CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
        if (!BParseBody(server, "StatsP2PRouterToClient", msg, pBody, cbBody, nMsgID))
            return true;
        ClientRelaySession *pSession = nullptr;
        if (IRelayTransportForPings *p =
                server.FindP2PSessionOrReject(msg.connection_id(), info.m_cbPkt, "StatsP2PRouterToClient", usecNow, scopeLock,
                                              &pSession))
            p->ProcessMessage_ConnectionStats(pSession, msg, info);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void OnRelayRouterPacket(const RecvPktInfo_t &info, void *pContext)
{
    int idxServer = int(intptr_t(pContext));
    if (!g_mapRelayServersByAddr.IsValidIndex(idxServer) || !g_mapRelayServersByAddr[idxServer])
        return;
    RelayServer &server = *g_mapRelayServersByAddr[idxServer];
    // Removals the processing asks for wait until it is over (RemoveRelayServerOutsidePacket).
    struct InProcessing
    {
        InProcessing() { ++t_nRouterPacketsInProcessing; }
        ~InProcessing() { --t_nRouterPacketsInProcessing; }
    } inProcessing;
    if (!server.m_adr.BEqual(info.m_adrFrom)) {
        AssertMsg(false, "server.m_adr == info.m_adrFrom");
        return;
    }
    // Warnings a router (or a sender using its address) can repeat with every datagram share the
    // library's rate limit.
    if (info.m_cbPkt < k_cbMinRouterDatagram || info.m_cbPkt > k_cbMaxRouterDatagram) {
        if (BRateLimitedWarningAllowed(info.m_usecNow))
            SpewError("Received packet of invalid size %d from %s", info.m_cbPkt, server.Name());
        return;
    }
    const uint8 *pPkt = static_cast<const uint8 *>(info.m_pPkt);
    if ((pPkt[0] & k_nRouterDataLeadMask) == k_nRouterDataLead) {
        RecvDataPacket(server, info);
        return;
    }
    const uint8 nMsgID = pPkt[0];
    const uint8 *pBody = pPkt + 1;
    const int cbBody = info.m_cbPkt - 1;
    if (nMsgID == k_nRelayMsgID_RouterPingReply) {
        CMsgKelvoDatagramRouterPingReply msg;
        if (BParseBody(server, "RouterPingReply", msg, pBody, cbBody, nMsgID))
            server.ProcessRouterPingReply(msg, info);
        return;
    }
    if (nMsgID == k_nRelayMsgID_Diagnostic) {
        HandleDiagnostic(server, pBody, cbBody, info.m_usecNow);
        return;
    }
    if (BHandleSessionMessage(server, nMsgID, pBody, cbBody, info) || BHandleP2PSessionMessage(server, nMsgID, pBody, cbBody, info))
        return;
    if (BRateLimitedWarningAllowed(info.m_usecNow))
        SpewWarning("Ignoring unknown control message %d from %s", nMsgID, server.Name());
}

std::string LinkStatsTrackerClientRelaySession::Describe() const
{
    char sz[256];
    const char *pszConn = "?";
    if (m_pSession && m_pSession->m_pTransport)
        pszConn = m_pSession->m_pTransport->ConnectionDescription();
    snprintf(sz, sizeof(sz), "{%s %s}", pszConn, m_pSession && m_pSession->m_pServer ? m_pSession->m_pServer->Name() : "?");
    return sz;
}

} // namespace KelvoNetworkingSocketsLib
