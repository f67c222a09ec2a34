// The direct-UDP listen socket: stateless answers to strangers (ChallengeReply with a SipHash
// challenge that is checked again later from the ConnectRequest alone), the creation of one
// child connection per valid ConnectRequest, the peer-identity rules both handshake ends share,
// and the listen socket's own sending. Everything runs with the global lock held; the handlers
// for strangers take no connection lock except the new connection's.
#include <cstdio>
#include <cstring>

#include <openssl/crypto.h>

#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"
#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp_identity.h"

namespace KelvoNetworkingSocketsLib {

#define REPORT_BAD(usecNow, pszFrom, pszMsg, ...)                                                                      \
    do {                                                                                                               \
        if (BAllowBadPacketReport(usecNow))                                                                            \
            ReportBadUDPPacket(pszFrom, pszMsg, __VA_ARGS__);                                                          \
    } while (0)

// ---------------------------------------------------------------------------------------------
// Peer identity
// ---------------------------------------------------------------------------------------------

bool BIsExactLocalHost(const CIPAndPort &addr)
{
    KelvoNetworkingIPAddr a;
    IPAndPortToKelvoAddr(addr, a);
    KelvoNetworkingIPAddr v6;
    v6.SetIPv6LocalHost(a.m_port);
    return (a.IsIPv4() && a.GetIPv4() == 0x7f000001) || a == v6;
}

// The identity named by the message's own fields (first present wins). 1 found, 0 none, -1 bad.
static int IdentityFromFields(const UDPPeerIdentityFields &f, KelvoNetworkingIdentity &identity, char *errMsg)
{
    if (f.m_pIdentityString) {
        if (!identity.ParseString(f.m_pIdentityString->c_str())) {
            std::snprintf(errMsg, 1024, "%s", "Failed to parse string");
            return -1;
        }
        return 1;
    }
    if (f.m_pLegacyBinary)
        return BKelvoNetworkingIdentityFromLegacyBinaryMsg(identity, *f.m_pLegacyBinary, errMsg) ? 1 : -1;
    if (f.m_bHasLegacyID)
        return BSetLegacyKelvoID(identity, f.m_nLegacyID, errMsg) ? 1 : -1;
    return 0;
}

bool BEstablishPeerIdentity(const UDPPeerIdentityFields &fields, const CIPAndPort &addrFrom, int nAllowWithoutAuth,
                            int64 usecNow, const char *pszFrom, const char *pszMsgName,
                            KelvoNetworkingIdentity &identityOut)
{
    char errMsg[1024] = {};
    identityOut.Clear();
    const int r = BKelvoNetworkingIdentityFromCert(identityOut, *fields.m_pCert, errMsg);
    if (r < 0) {
        REPORT_BAD(usecNow, pszFrom, pszMsgName, "Bad identity in cert.  %s", errMsg);
        return false;
    }
    const bool bFromCert = r > 0;
    if (!bFromCert) {
        const int n = IdentityFromFields(fields, identityOut, errMsg);
        if (n < 0) {
            REPORT_BAD(usecNow, pszFrom, pszMsgName, "Bad identity.  %s", errMsg);
            return false;
        }
        if (n == 0)
            identityOut.SetLocalHost();
    }
    AssertMsg(!identityOut.IsInvalid(), "!identityRemote.IsInvalid()");
    if (identityOut.m_eType != k_EKelvoNetworkingIdentityType_IPAddress)
        return true;
    if (BIsLocalHostIdentity(identityOut)) {
        if (nAllowWithoutAuth == 0) {
            REPORT_BAD(usecNow, pszFrom, pszMsgName, "Unauthenticated connections not allowed.");
            return false;
        }
        KelvoNetworkingIPAddr a;
        IPAndPortToKelvoAddr(addrFrom, a);
        identityOut.SetIPAddr(a);
        return true;
    }
    if (!bFromCert) {
        REPORT_BAD(usecNow, pszFrom, pszMsgName, "Cannot use specific IP address.");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

CKelvoNetworkListenSocketDirectUDP::CKelvoNetworkListenSocketDirectUDP(IConnectionSocketsInterface *pInterface)
    : CKelvoNetworkListenSocketBase(pInterface)
{
}

CKelvoNetworkListenSocketDirectUDP::~CKelvoNetworkListenSocketDirectUDP()
{
    if (m_pSock) {
        m_pSock->Kill();
        delete m_pSock;
        m_pSock = nullptr;
    }
    OPENSSL_cleanse(m_challengeSecret, sizeof(m_challengeSecret));
}

bool CKelvoNetworkListenSocketDirectUDP::BInit(const KelvoNetworkingIPAddr &localAddr, int nOptions,
                                               const KelvoNetworkingConfigOption_t *pOptions, char *errMsg)
{
    AssertMsg(m_pSock == nullptr, "m_pSock == nullptr");
    if (localAddr.m_port == 0) {
        std::snprintf(errMsg, 1024, "%s", "Must specify local port.");
        return false;
    }
    if (!BInitListenSocketCommon(nOptions, pOptions, errMsg))
        return false;
    const int nAllow = m_connectionConfig.IP_AllowWithoutAuth.Get();
    if (nAllow <= 1)
        m_pKelvoNetworkingSocketsInterface->RequestNetworkConfig(GetLocalTimestampUsec());
    if (nAllow == 0) {
        std::snprintf(errMsg, 1024, "%s", "No cert authority, must set IP_AllowWithoutAuth");
        return false;
    }
    m_pSock = new CSharedSocket;
    char err[1024] = {};
    if (!m_pSock->BInit(localAddr, ReceivedFromUnknownHost, this, err)) {
        m_pSock->Kill();
        delete m_pSock;
        m_pSock = nullptr;
        std::snprintf(errMsg, 1024, "%s", err);
        return false;
    }
    CCrypto::FillRandomBytes(m_challengeSecret, sizeof(m_challengeSecret));
    return true;
}

bool CKelvoNetworkListenSocketDirectUDP::APIGetAddress(KelvoNetworkingIPAddr *pAddress)
{
    if (!m_pSock || !m_pSock->GetRawSock()) {
        AssertMsg(false, "Trying to get socket address for listen socket not bound");
        return false;
    }
    if (pAddress)
        *pAddress = m_pSock->GetRawSock()->m_boundAddr;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Strangers
// ---------------------------------------------------------------------------------------------

uint64 CKelvoNetworkListenSocketDirectUDP::GenerateChallenge(uint16 nTime, const CIPAndPort &addr) const
{
    uint8 block[20];
    block[0] = uint8(nTime);
    block[1] = uint8(nTime >> 8);
    block[2] = uint8(addr.GetPort());
    block[3] = uint8(addr.GetPort() >> 8);
    addr.GetIPv6Bytes(block + 4);
    const uint64 h = CCrypto::SipHash24(block, sizeof(block), m_challengeSecret);
    return (h & ~uint64(0xFFFF)) | nTime;
}

bool BChallengeTimeFresh(uint16 nTimeNow, uint16 nTimeChallenge)
{
    return uint16(nTimeNow - nTimeChallenge) <= k_nUDPChallengeMaxAgeTicks;
}

static uint16 ChallengeTime(int64 usecNow)
{
    return uint16(uint64(usecNow) >> k_nUDPChallengeTimeShift);
}

void CKelvoNetworkListenSocketDirectUDP::ReceivedFromUnknownHost(const RecvPktInfo_t &info, void *pContext)
{
    auto *pSelf = static_cast<CKelvoNetworkListenSocketDirectUDP *>(pContext);
    const uint8 *pPkt = static_cast<const uint8 *>(info.m_pPkt);
    char szFrom[64];
    AddrText(info.m_adrFrom, szFrom);
    if (info.m_cbPkt <= k_cbUDPMaxTinyPacket) {
        REPORT_BAD(info.m_usecNow, szFrom, "packet", "%d byte packet is too small", info.m_cbPkt);
        return;
    }
    if (pPkt[0] & k_nUDPDataFlag_Data) {
        if (pPkt[0] == 0xFF && pPkt[1] == 0xFF && pPkt[2] == 0xFF && pPkt[3] == 0xFF)
            return;
        REPORT_BAD(info.m_usecNow, szFrom, "Data", "Stray data packet from host with no connection.  Ignoring.");
        return;
    }
    const int64 usecNow = info.m_usecNow;
    const CIPAndPort &addrFrom = info.m_adrFrom;
    switch (pPkt[0]) {
    case k_EKelvoNetworkingUDPMsg_ChallengeRequest:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_ChallengeRequest>(
            info, true, szFrom, [&](const auto &msg) { pSelf->Received_ChallengeRequest(msg, addrFrom, usecNow); });
        break;
    case k_EKelvoNetworkingUDPMsg_ConnectRequest:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_ConnectRequest>(info, false, szFrom, [&](const auto &msg) {
            pSelf->Received_ConnectRequest(msg, addrFrom, info.m_cbPkt, usecNow);
        });
        break;
    case k_EKelvoNetworkingUDPMsg_ConnectionClosed:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_ConnectionClosed>(
            info, true, szFrom, [&](const auto &msg) { pSelf->Received_ConnectionClosed(msg, addrFrom); });
        break;
    case k_EKelvoNetworkingUDPMsg_NoConnection:
        break;
    default:
        REPORT_BAD(info.m_usecNow, szFrom, "packet", "Invalid lead byte 0x%02x", unsigned(pPkt[0]));
        break;
    }
}

void CKelvoNetworkListenSocketDirectUDP::Received_ChallengeRequest(const CMsgKelvoSockets_UDP_ChallengeRequest &msg,
                                                                   const CIPAndPort &addrFrom, int64 usecNow)
{
    if (msg.connection_id() == 0) {
        char szFrom[64];
        AddrText(addrFrom, szFrom);
        REPORT_BAD(usecNow, szFrom, "ChallengeRequest", "Missing connection_id.");
        return;
    }
    CMsgKelvoSockets_UDP_ChallengeReply reply;
    reply.set_connection_id(msg.connection_id());
    reply.set_challenge(GenerateChallenge(ChallengeTime(usecNow), addrFrom));
    reply.set_your_timestamp(msg.my_timestamp());
    reply.set_protocol_version(k_nCurrentProtocolVersion);
    SendMsg(k_EKelvoNetworkingUDPMsg_ChallengeReply, reply, addrFrom);
}

void CKelvoNetworkListenSocketDirectUDP::Received_ConnectRequest(const CMsgKelvoSockets_UDP_ConnectRequest &msg,
                                                                 const CIPAndPort &addrFrom, int cbPkt, int64 usecNow)
{
    char szFrom[64];
    AddrText(addrFrom, szFrom);
    const uint16 nChallengeTime = uint16(msg.challenge());
    if (!BChallengeTimeFresh(ChallengeTime(usecNow), nChallengeTime)) {
        REPORT_BAD(usecNow, szFrom, "ConnectRequest", "Challenge too old.");
        return;
    }
    if (msg.challenge() != GenerateChallenge(nChallengeTime, addrFrom)) {
        REPORT_BAD(usecNow, szFrom, "ConnectRequest", "Incorrect challenge.  Could be spoofed.");
        return;
    }
    if (msg.client_connection_id() == 0) {
        REPORT_BAD(usecNow, szFrom, "ConnectRequest", "Missing connection ID");
        return;
    }
    const UDPPeerIdentityFields fields =
        IdentityFieldsOf(msg, msg.has_legacy_client_kelvo_id(), msg.legacy_client_kelvo_id());
    KelvoNetworkingIdentity identityRemote;
    if (!BEstablishPeerIdentity(fields, addrFrom, EffectiveIPAllowWithoutAuth(m_connectionConfig, addrFrom.BIsLoopback()),
                                usecNow, szFrom, "ConnectRequest", identityRemote))
        return;

    if (CKelvoNetworkConnectionBase *pOld = FindChild(identityRemote, msg.client_connection_id())) {
        char szIdentity[128];
        identityRemote.ToString(szIdentity, sizeof(szIdentity));
        REPORT_BAD(usecNow, szFrom, "ConnectRequest",
                   "Rejecting connection request from %s at %s, connection ID %u.  That kelvoID/ConnectionID pair "
                   "already has a connection [%s]\n",
                   szIdentity, szFrom, msg.client_connection_id(), pOld->GetDescription());
        CMsgKelvoSockets_UDP_ConnectionClosed closed;
        closed.set_to_connection_id(msg.client_connection_id());
        closed.set_reason_code(k_EKelvoNetConnectionEnd_Misc_Generic);
        closed.set_debug("A connection with that ID already exists.");
        SendPaddedMsg(k_EKelvoNetworkingUDPMsg_ConnectionClosed, closed, addrFrom);
        return;
    }
    // Every valid request would otherwise make a connection and run the handshake before the
    // application looks at it.
    if (CountChildrenConnecting() >= k_nUDPMaxConnectionsAwaitingAccept) {
        REPORT_BAD(usecNow, szFrom, "ConnectRequest", "%d connections already wait to be accepted.",
                   k_nUDPMaxConnectionsAwaitingAccept);
        return;
    }

    ConnectionScopeLock connLock;
    auto *pConn = new CKelvoNetworkConnectionUDP(m_pKelvoNetworkingSocketsInterface, connLock);
    char errMsg[1024] = {};
    if (!pConn->BInitAccept(this, addrFrom, m_pSock, identityRemote, msg.client_connection_id(), msg.cert(),
                            msg.crypt(), errMsg)) {
        if (BSpewLevelEnabled(k_ESpewLevel_Warning))
            SpewWarning("Failed to accept connection from %s.  %s\n", szFrom, errMsg);
        pConn->QueueDestroy();
        return;
    }
    pConn->m_statsEndToEnd.CountReceivedPacket(cbPkt, usecNow);
    if (msg.has_ping_est_ms()) {
        if (msg.ping_est_ms() <= k_nUDPMaxPingEstimateMS)
            pConn->m_statsEndToEnd.RecordPing(int(msg.ping_est_ms()), usecNow);
        else if (BSpewLevelEnabled(k_ESpewLevel_Warning))
            SpewWarning("[%s] Ignoring really large ping estimate %u in connect request", pConn->GetDescription(),
                        msg.ping_est_ms());
    }
    if (msg.has_my_timestamp()) {
        pConn->m_usecHandshakeRecvTime = usecNow;
        pConn->m_ulHandshakeRemoteTimestamp = msg.my_timestamp();
    }
}

void CKelvoNetworkListenSocketDirectUDP::Received_ConnectionClosed(const CMsgKelvoSockets_UDP_ConnectionClosed &msg,
                                                                   const CIPAndPort &addrFrom)
{
    // A reply that would carry neither id is never sent.
    if (msg.to_connection_id() == 0 && msg.from_connection_id() == 0)
        return;
    CMsgKelvoSockets_UDP_NoConnection reply;
    if (msg.to_connection_id() != 0)
        reply.set_from_connection_id(msg.to_connection_id());
    if (msg.from_connection_id() != 0)
        reply.set_to_connection_id(msg.from_connection_id());
    SendMsg(k_EKelvoNetworkingUDPMsg_NoConnection, reply, addrFrom);
}

bool CKelvoNetworkListenSocketDirectUDP::SendSerialized(
    int (*pfnSerialize)(uint8, const google::protobuf::MessageLite &, uint8 (&)[k_cbUDPMaxPacket]), uint8 nLeadByte,
    const google::protobuf::MessageLite &msg, const CIPAndPort &addrTo)
{
    if (!m_pSock || !m_pSock->GetRawSock()) {
        AssertMsg(false, "m_pSock");
        return false;
    }
    uint8 buf[k_cbUDPMaxPacket];
    const int cb = pfnSerialize(nLeadByte, msg, buf);
    return cb > 0 && m_pSock->GetRawSock()->BSendRawPacket(buf, cb, addrTo, -1);
}

bool CKelvoNetworkListenSocketDirectUDP::SendMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg,
                                                 const CIPAndPort &addrTo)
{
    return SendSerialized(SerializePlainUDPMsg, nLeadByte, msg, addrTo);
}

bool CKelvoNetworkListenSocketDirectUDP::SendPaddedMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg,
                                                       const CIPAndPort &addrTo)
{
    return SendSerialized(SerializePaddedUDPMsg, nLeadByte, msg, addrTo);
}

} // namespace KelvoNetworkingSocketsLib
