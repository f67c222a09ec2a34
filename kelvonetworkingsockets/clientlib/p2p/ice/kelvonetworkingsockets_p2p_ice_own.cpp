// The own-ICE transport: candidate texts from the peer parsed into session candidates, the
// peer's credentials, gathered candidates and received datagrams handed to the ICE base,
// sending over the selected pair, and the route kind and first ping of a selected pair.
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice_own.h"

#include <cstdlib>
#include <cstring>

namespace KelvoNetworkingSocketsLib {

namespace {

// The next run of non-space characters from p (advanced past it); empty at the end.
std::string NextToken(const char *&p)
{
    while (*p == ' ')
        ++p;
    const char *pStart = p;
    while (*p && *p != ' ')
        ++p;
    return std::string(pStart, size_t(p - pStart));
}

// A whole decimal number below 2^32.
bool BParseDecimal(const std::string &s, uint32 &out)
{
    if (s.empty() || s.size() > 10)
        return false;
    uint64 n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + uint64(c - '0');
    }
    if (n > 0xFFFFFFFFull)
        return false;
    out = uint32(n);
    return true;
}

int CandidateKindByName(const std::string &s)
{
    if (s == "host")
        return k_EICECandidateKind_Host;
    if (s == "srflx")
        return k_EICECandidateKind_ServerReflexive;
    if (s == "prflx")
        return k_EICECandidateKind_PeerReflexive;
    if (s == "relay")
        return k_EICECandidateKind_Relayed;
    return 0;
}

// Whether the top nBits bits of two byte strings agree.
bool BPrefixMatches(const uint8 *a, const uint8 *b, int nBits)
{
    const int nBytes = nBits / 8;
    if (std::memcmp(a, b, size_t(nBytes)) != 0)
        return false;
    const int nRest = nBits % 8;
    if (nRest == 0)
        return true;
    const uint8 mask = uint8(0xFF << (8 - nRest));
    return (a[nBytes] & mask) == (b[nBytes] & mask);
}

} // namespace

bool BParseICECandidateText(const char *pszText, ICERemoteCandidate &out)
{
    if (!pszText || strnlen(pszText, k_cchMaxRemoteCandidateText) >= k_cchMaxRemoteCandidateText)
        return false;
    static const char k_szPrefix[] = "candidate:";
    if (std::strncmp(pszText, k_szPrefix, sizeof(k_szPrefix) - 1) != 0)
        return false;
    const char *p = pszText + sizeof(k_szPrefix) - 1;
    const std::string sFoundation = NextToken(p), sComponent = NextToken(p), sTransport = NextToken(p),
                      sPriority = NextToken(p), sAddress = NextToken(p), sPort = NextToken(p), sTyp = NextToken(p),
                      sType = NextToken(p);
    uint32 nComponent = 0, nPriority = 0, nPort = 0;
    if (sFoundation.empty() || sTransport.empty() || !BParseDecimal(sComponent, nComponent) ||
        !BParseDecimal(sPriority, nPriority) || !BParseDecimal(sPort, nPort) || nPort > 0xFFFF || sTyp != "typ" ||
        sType.empty())
        return false;
    CIPAddress addr;
    if (sAddress.empty() || !addr.BSetFromString(sAddress.c_str()))
        return false;
    if (addr.GetType() != k_EIPTypeV4 && addr.GetType() != k_EIPTypeV6)
        return false;
    for (;;) {
        const std::string sName = NextToken(p);
        if (sName.empty())
            break;
        if (NextToken(p).empty())
            return false;
    }
    out.m_sFoundation = sFoundation;
    out.m_nPriority = nPriority;
    out.m_addr = CIPAndPort(addr, uint16(nPort));
    out.m_nKind = CandidateKindByName(sType);
    return true;
}

int ICERouteKindForPair(bool bLocalRelayed, int nRemoteKind, const CIPAddress &addrLocal, int nPrefixLength,
                        const CIPAddress &addrRemote)
{
    if (bLocalRelayed || nRemoteKind == k_EICECandidateKind_Relayed)
        return k_nICERouteKind_TURN;
    if (nPrefixLength <= 0)
        return k_nICERouteKind_PublicUDP;
    const int nClass = ClassifyIPAddress(addrLocal);
    if (!(nClass & (k_nAddrClass_Private | k_nAddrClass_Loopback)))
        return k_nICERouteKind_PublicUDP;
    if (addrLocal.GetType() == k_EIPTypeV4) {
        if (addrRemote.GetType() != k_EIPTypeV4)
            return k_nICERouteKind_PublicUDP;
        const int nBits = nPrefixLength >= 32 ? 32 : nPrefixLength;
        const uint32 mask = nBits >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> nBits);
        return (addrLocal.GetIPv4() & mask) == (addrRemote.GetIPv4() & mask) ? k_nICERouteKind_Local
                                                                             : k_nICERouteKind_PublicUDP;
    }
    if (addrLocal.GetType() == k_EIPTypeV6) {
        if (addrRemote.GetType() != k_EIPTypeV6)
            return k_nICERouteKind_PublicUDP;
        const int nBits = nPrefixLength > 128 ? 128 : nPrefixLength;
        return BPrefixMatches(addrLocal.GetIPv6Address(), addrRemote.GetIPv6Address(), nBits)
                   ? k_nICERouteKind_Local
                   : k_nICERouteKind_PublicUDP;
    }
    AssertMsg(false, "false");
    return k_nICERouteKind_PublicUDP;
}

// ---------------------------------------------------------------------------------------------
// The transport
// ---------------------------------------------------------------------------------------------

CConnectionTransportP2PICE_Tarvo::CConnectionTransportP2PICE_Tarvo(CKelvoNetworkConnectionP2P &connection)
    : CConnectionTransportP2PICE(connection)
{
}

CConnectionTransportP2PICE_Tarvo::~CConnectionTransportP2PICE_Tarvo()
{
    AssertMsg(!m_pICESession, "!m_pICESession");
    delete m_pICESession;
}

void CConnectionTransportP2PICE_Tarvo::CreateSession(const ICESessionConfig &config)
{
    AssertMsg(m_pICESession == nullptr, "m_pICESession == nullptr");
    if (m_pICESession)
        return;
    m_pICESession = new CKelvoNetworkingICESession(config, this);
    m_pICESession->Start();
}

void CConnectionTransportP2PICE_Tarvo::TransportFreeResources()
{
    CConnectionTransportP2PICE::TransportFreeResources();
    delete m_pICESession;
    m_pICESession = nullptr;
}

bool CConnectionTransportP2PICE_Tarvo::BCanSendEndToEndData() const
{
    return m_pICESession && m_pICESession->m_pSelectedPair;
}

bool CConnectionTransportP2PICE_Tarvo::SendPacket(const void *pData, int cbData)
{
    iovec_t chunk{pData, size_t(cbData)};
    return SendPacketGather(1, &chunk, cbData);
}

bool CConnectionTransportP2PICE_Tarvo::SendPacketGather(int nChunks, const iovec_t *pChunks, int cbSendTotal)
{
    if (!m_pICESession)
        return false;
    return m_pICESession->SendPacket(nChunks, pChunks, cbSendTotal);
}

void CConnectionTransportP2PICE_Tarvo::RecvRendezvous(const CMsgICERendezvous &msg, int64)
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    if (!m_pICESession)
        return;
    if (msg.has_auth() && msg.auth().has_pwd_frag()) {
        m_pICESession->SetRemoteUsername(EncodeICECredential(conn.m_unConnectionIDRemote).c_str());
        m_pICESession->SetRemotePassword(msg.auth().pwd_frag().c_str());
    }
    if (!msg.has_add_candidate())
        return;
    const std::string &sText = msg.add_candidate().candidate();
    ICERemoteCandidate cand;
    if (!BParseICECandidateText(sText.c_str(), cand)) {
        KNL_ICE_SPEW(conn.LogLevelRendezvous(), 5, "[%s] Failed to parse remote candidate '%s'\n", conn.GetDescription(), sText.c_str());
        return;
    }
    KNL_ICE_SPEW(conn.LogLevelRendezvous(), 5, "[%s] Got remote candidate '%s'\n", conn.GetDescription(), sText.c_str());
    const uint32 eType = cand.m_nKind ? m_pICESession->AddRemoteCandidate(cand) : 0;
    auto &sum = conn.m_msgICESessionSummary;
    sum.set_remote_candidate_types(sum.remote_candidate_types() | eType);
}

void CConnectionTransportP2PICE_Tarvo::OnLocalCandidateGathered(uint32 eType, const char *pszCandidate)
{
    ConnectionScopeLock lock(m_connection.GetLock(), "OnLocalCandidateGathered");
    CMsgICECandidate msg;
    msg.set_candidate(pszCandidate);
    LocalCandidateAdded(eType, msg);
}

void CConnectionTransportP2PICE_Tarvo::OnPacketReceived(const RecvPktInfo_t &info)
{
    ConnectionScopeLock lock(m_connection.GetLock(), "OnPacketReceived");
    ProcessPacket(static_cast<const uint8 *>(info.m_pPkt), info.m_cbPkt, info.m_usecNow);
}

void CConnectionTransportP2PICE_Tarvo::OnCandidatePairSelected(const ICELocalCandidate &local,
                                                               const ICERemoteCandidate &remote)
{
    ConnectionScopeLock lock(m_connection.GetLock(), "OnCandidatePairSelected");
    const int64 usecNow = GetLocalTimestampUsec();
    AssertMsg(remote.m_addr.GetType() == k_EIPTypeV4 || remote.m_addr.GetType() == k_EIPTypeV6,
              "remoteCandidate.m_addr.GetType() == k_EIPTypeV4");
    m_addrRemote = remote.m_addr;
    const ICELocalInterface *pIf = local.m_pInterface;
    m_eRouteKind = ICERouteKindForPair(local.BRelayed(), remote.m_nKind, pIf ? pIf->m_addrLocal.GetAddress() : CIPAddress(),
                                       pIf ? pIf->m_nPrefixLength : 0, remote.m_addr);
    ResetRoutePingHistory();
    int nRTT = m_pICESession ? m_pICESession->GetSelectedPairRTT() : 1;
    if (nRTT < 1)
        nRTT = 1;
    P2PTransportRecordPing(nRTT, usecNow);
    Connection().TransportEndToEndConnectivityChanged(this, usecNow);
}

} // namespace KelvoNetworkingSocketsLib
