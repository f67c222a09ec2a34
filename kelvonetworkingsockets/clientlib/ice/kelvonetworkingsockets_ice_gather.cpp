// The own ICE session's gathering: construction from the set-up's configuration, interface
// enumeration (one socket per usable address, local preferences 65535 downwards), the
// candidate text with its priority and foundation, server-reflexive discovery, keepalives every
// 15 s, and the peer's candidates with the addresses TURN permissions are installed for.
#include <openssl/crypto.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_ice_session.h"

namespace KelvoNetworkingSocketsLib {

static CIPAndPort FromKelvoAddr(const KelvoNetworkingIPAddr &a)
{
    CIPAddress ip;
    if (a.IsIPv4())
        ip.SetIPv4(a.GetIPv4());
    else
        ip.SetIPv6(a.m_ipv6);
    return CIPAndPort(ip, a.m_port);
}

static CIPAndPort EmptyIPv4()
{
    CIPAndPort addr;
    addr.SetIPv4(0);
    return addr;
}

uint32 GetICECandidateType(int nKind, const CIPAddress &addr)
{
    const int nClass = ClassifyIPAddress(addr);
    if (nClass == 0 || (nClass & k_nAddrClass_Loopback))
        return 0;
    const bool bV4 = (nClass & k_nAddrClass_IPv4) != 0;
    switch (nKind) {
    case k_EICECandidateKind_Host:
        if (!bV4)
            return k_EICECandidateType_IPv6HostPublic;
        return (nClass & k_nAddrClass_Private) ? k_EICECandidateType_IPv4HostPrivate : k_EICECandidateType_IPv4HostPublic;
    case k_EICECandidateKind_ServerReflexive:
    case k_EICECandidateKind_PeerReflexive:
        return bV4 ? k_EICECandidateType_IPv4Reflexive : k_EICECandidateType_IPv6Reflexive;
    case k_EICECandidateKind_Relayed:
        return bV4 ? k_EICECandidateType_IPv4Relay : k_EICECandidateType_IPv6Relay;
    default:
        return 0;
    }
}

uint32 ICECandidatePriority(int nKind, uint32 nLocalPreference)
{
    uint32 nType = k_nICETypePreferenceRelayed;
    if (nKind == k_EICECandidateKind_Host)
        nType = k_nICETypePreferenceHost;
    else if (nKind == k_EICECandidateKind_ServerReflexive)
        nType = k_nICETypePreferenceServerReflexive;
    else if (nKind == k_EICECandidateKind_PeerReflexive)
        nType = k_nICETypePreferencePeerReflexive;
    return (nType << 24) + ((nLocalPreference & 0xFFFF) << 8) + 255;
}

uint32 ICECandidateFoundation(const CIPAndPort &addrLocal, const CIPAndPort &addrSTUNServer, int nKind)
{
    uint8 rgubLocal[16], rgubServer[16];
    addrLocal.GetIPv6Bytes(rgubLocal);
    addrSTUNServer.GetIPv6Bytes(rgubServer);
    uint32 nSum = 0;
    for (int i = 0; i < 16; ++i)
        nSum += uint32(rgubLocal[i]) + rgubServer[i];
    return nSum * 32768u + addrLocal.GetPort() + addrSTUNServer.GetPort() + uint32(nKind);
}

static const char *KindName(int nKind)
{
    switch (nKind) {
    case k_EICECandidateKind_Host: return "host";
    case k_EICECandidateKind_ServerReflexive: return "srflx";
    case k_EICECandidateKind_Relayed: return "relay";
    case k_EICECandidateKind_PeerReflexive: return "prflx";
    default: return "";
    }
}

void FormatICECandidate(char (&szOut)[k_cchICECandidateText], uint32 nFoundation, uint32 nPriority,
                        const CIPAndPort &addr, int nKind)
{
    char szAddr[64];
    addr.ToString(szAddr, sizeof(szAddr), true);
    snprintf(szOut, sizeof(szOut), "candidate:%u 0 udp %u %s %d typ %s", nFoundation, nPriority, szAddr,
             int(addr.GetPort()), KindName(nKind));
}

uint32 TakeICELocalPreference(uint32 &nCounter)
{
    const uint32 n = nCounter;
    if (nCounter > 0)
        --nCounter;
    return n;
}

void ICELocalInterface::AddLocalCandidate(int nKind, const CIPAndPort &addr)
{
    if (!m_pSession->m_pCallbacks)
        return;
    const uint32 eType = GetICECandidateType(nKind, addr);
    if (eType == 0) {
        if (nKind == k_EICECandidateKind_Relayed) {
            SpewWarning("ICE: TURN server %s gave us invalid relay address %s -- ignoring allocation\n",
                        AddrText(m_addrTURNServer).c_str(), AddrText(addr).c_str());
            m_bTURNFailed = true;
        } else if (nKind == k_EICECandidateKind_Host) {
            AssertMsg(false, "ICE: Host candidate has invalid address %s - gathering bug", AddrText(addr).c_str());
        } else {
            SpewWarning("ICE: STUN server %s gave us invalid reflexive address %s -- ignoring\n",
                        AddrText(m_addrSTUNServer).c_str(), AddrText(addr).c_str());
            m_bReflexiveFailed = true;
        }
        return;
    }
    if (!(eType & m_pSession->m_nAllowedCandidateTypes))
        return;
    char szText[k_cchICECandidateText];
    FormatICECandidate(szText, ICECandidateFoundation(m_addrLocal, m_addrSTUNServer, nKind),
                       ICECandidatePriority(nKind, m_nLocalPreference), addr, nKind);
    m_pSession->m_pCallbacks->OnLocalCandidateGathered(eType, szText);
}

// ---------------------------------------------------------------------------------------------
// Construction and start
// ---------------------------------------------------------------------------------------------

// The text without its scheme prefix (compared without case), resolved; IPv4-mapped as IPv4.
static void ResolveServerText(const char *pszText, const char *pszScheme, std::vector<CIPAndPort> &vecOut)
{
    const size_t cchScheme = strlen(pszScheme);
    if (strncasecmp(pszText, pszScheme, cchScheme) == 0)
        pszText += cchScheme;
    std::vector<KelvoNetworkingIPAddr> vecAddrs;
    ResolveHostAndPort(pszText, vecAddrs);
    for (const KelvoNetworkingIPAddr &a : vecAddrs)
        vecOut.push_back(FromKelvoAddr(a));
}

CKelvoNetworkingICESession::CKelvoNetworkingICESession(const ICESessionConfig &config,
                                                       CKelvoNetworkingICESessionCallbacks *pCallbacks)
    : CKelvoNetworkingICESession(pCallbacks)
{
    m_nRole = config.m_nRole;
    for (int i = 0; i < config.m_nSTUNServers; ++i)
        if (config.m_pSTUNServers[i])
            ResolveServerText(config.m_pSTUNServers[i], "stun:", m_vecSTUNServers);
    for (int i = 0; i < config.m_nTURNServers; ++i) {
        const ICETURNServerConfig &t = config.m_pTURNServers[i];
        if (!t.m_pszHost || !*t.m_pszHost)
            continue;
        std::vector<CIPAndPort> vecAddrs;
        ResolveServerText(t.m_pszHost, "turn:", vecAddrs);
        for (const CIPAndPort &a : vecAddrs)
            AddTURNServer(a, t.m_pszUsername, t.m_pszPassword);
    }
    for (const CIPAndPort &a : m_vecTURNServers)
        m_bPrivateTURN |= (ClassifyIPAddress(a) & k_nAddrClass_Private) != 0;
    m_nAllowedCandidateTypes = config.m_nCandidateTypes;
    m_sLocalUsername = config.m_pszLocalUsername ? config.m_pszLocalUsername : "";
    m_sLocalPassword = config.m_pszLocalPassword ? config.m_pszLocalPassword : "";
}

void CKelvoNetworkingICESession::Start()
{
    m_usecNextKeepalive = 0;
    CCrypto::FillRandomBytes(&m_nTieBreaker, sizeof(m_nTieBreaker));
    SetNextThinkTime(GetLocalTimestampUsec());
}

void CKelvoNetworkingICESession::SetRemoteUsername(const char *pszUfrag)
{
    m_sRemoteUsername = pszUfrag ? pszUfrag : "";
    m_sIncomingUsername = m_sLocalUsername + ":" + m_sRemoteUsername;
    m_sOutgoingUsername = m_sRemoteUsername + ":" + m_sLocalUsername;
}

void CKelvoNetworkingICESession::SetRemotePassword(const char *pszPassword)
{
    OPENSSL_cleanse(m_sRemotePassword.data(), m_sRemotePassword.size());
    m_sRemotePassword = pszPassword ? pszPassword : "";
    SetNextThinkTime(GetLocalTimestampUsec());
}

// ---------------------------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkingICESession::EnumerateInterfaces(const std::vector<LocalInterfaceAddress_t> &vecAddrs)
{
    m_bInterfacesNeedEnumeration = false;
    std::vector<LocalInterfaceAddress_t> vecNew = vecAddrs;
    uint32 nCounter = k_nICEFirstLocalPreference;
    for (size_t i = m_vecInterfaces.size(); i-- > 0;) {
        ICELocalInterface *pIf = m_vecInterfaces[i];
        bool bKept = false;
        for (size_t j = 0; j < vecNew.size() && !bKept; ++j) {
            if (FromKelvoAddr(vecNew[j].m_addr).BEqual(pIf->m_addrLocal, true)) {
                vecNew.erase(vecNew.begin() + long(j));
                bKept = true;
            }
        }
        if (bKept) {
            if (pIf->m_nLocalPreference > 0 && pIf->m_nLocalPreference - 1 < nCounter)
                nCounter = pIf->m_nLocalPreference - 1;
            continue;
        }
        SpewMsg("ICE: Local interface %s removed\n", AddrText(pIf->m_addrLocal).c_str());
        DestroyCandidatePairsWhere([pIf](const ICECandidatePair *p) { return p->m_local.m_pInterface == pIf; });
        delete pIf;
        m_vecInterfaces.erase(m_vecInterfaces.begin() + long(i));
    }
    for (const LocalInterfaceAddress_t &entry : vecNew) {
        CIPAndPort addr = FromKelvoAddr(entry.m_addr);
        const int nClass = ClassifyIPAddress(addr);
        if (nClass == 0 || (nClass & k_nAddrClass_Loopback))
            continue;
        KelvoNetworkingIPAddr bind = entry.m_addr;
        bind.m_port = 0;
        char szErr[1024];
        IRawUDPSocket *pSock = OpenRawUDPSocket([](const RecvPktInfo_t &, void *) {}, nullptr, szErr, &bind);
        if (!pSock) {
            SpewWarning("ICE: Could not bind to %s, skipping interface.  %s\n", AddrText(addr).c_str(), szErr);
            continue;
        }
        ICELocalInterface *pIf = new ICELocalInterface(this, pSock, FromKelvoAddr(pSock->m_boundAddr));
        pIf->m_nLocalPreference = TakeICELocalPreference(nCounter);
        pIf->m_nPrefixLength = entry.m_nPrefixLength;
        m_vecInterfaces.push_back(pIf);
        pIf->AddLocalCandidate(k_EICECandidateKind_Host, pIf->m_addrLocal);
        m_bPairsDirty = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Server-reflexive discovery and keepalives
// ---------------------------------------------------------------------------------------------

static bool BAllowsReflexive(uint32 nTypes)
{
    return (nTypes & (k_EICECandidateType_IPv4Reflexive | k_EICECandidateType_IPv6Reflexive)) != 0;
}

// The mapped address of a response: the last MAPPED-ADDRESS or XOR-MAPPED-ADDRESS that decodes.
static bool BFindMappedAddress(const STUNResult &result, CIPAndPort *pOut)
{
    bool bFound = false;
    for (int i = 0; result.m_pHeader && i < result.m_nAttributes; ++i) {
        CIPAndPort addr;
        const STUNAttribute &a = result.m_pAttributes[i];
        if (DecodeSTUNMappedAddress(a, &addr) || DecodeSTUNXorMappedAddress(a, result.m_pHeader->m_rgubTransactionID, &addr)) {
            *pOut = addr;
            bFound = true;
        }
    }
    return bFound;
}

void CKelvoNetworkingICESession::SendReflexiveRequest(ICELocalInterface *pIf, const CIPAndPort &addrServer, uint32 nFlags)
{
    ++g_ICECounters.srflx_send;
    pIf->SendBindingRequest(
        addrServer, [this, pIf, addrServer](const STUNResult &r) { OnSTUNReflexiveResult(pIf, addrServer, r); }, nFlags);
}

void CKelvoNetworkingICESession::ThinkReflexive()
{
    if (m_vecSTUNServers.empty() || !BAllowsReflexive(m_nAllowedCandidateTypes))
        return;
    for (ICELocalInterface *pIf : m_vecInterfaces) {
        if (pIf->BHasSTUNServer() || pIf->m_pPendingSTUNRequest)
            continue;
        for (const CIPAndPort &addrServer : m_vecSTUNServers) {
            if (addrServer.GetType() == pIf->m_addrLocal.GetType()) {
                SendReflexiveRequest(pIf, addrServer, m_nSTUNBuildFlags | k_nSTUNBuild_NoAddress);
                break;
            }
        }
    }
}

void CKelvoNetworkingICESession::OnSTUNReflexiveResult(ICELocalInterface *pIf, const CIPAndPort &addrServer,
                                                       const STUNResult &result)
{
    pIf->m_pPendingSTUNRequest = nullptr;
    if (pIf->BHasReflexive())
        return;
    CIPAndPort addrMapped;
    if (BFindMappedAddress(result, &addrMapped)) {
        pIf->m_addrSTUNServer = addrServer;
        pIf->m_bReflexiveFailed = false;
        if (addrMapped.BEqual(pIf->m_addrLocal)) {
            pIf->m_addrReflexive = EmptyIPv4();
            return;
        }
        pIf->m_addrReflexive = addrMapped;
        if (addrMapped.BIsValid() && addrMapped.GetPort() != 0)
            pIf->AddLocalCandidate(k_EICECandidateKind_ServerReflexive, addrMapped);
        return;
    }
    for (size_t i = 0; i + 1 < m_vecSTUNServers.size(); ++i) {
        if (m_vecSTUNServers[i].BEqual(addrServer)) {
            SendReflexiveRequest(pIf, m_vecSTUNServers[i + 1], m_nSTUNBuildFlags | k_nSTUNBuild_NoAddress);
            return;
        }
    }
    pIf->m_addrSTUNServer = addrServer;
    pIf->m_bReflexiveFailed = true;
}

const CIPAndPort *CKelvoNetworkingICESession::NextSTUNServerAfter(const CIPAndPort &addrServer) const
{
    if (m_vecSTUNServers.empty())
        return nullptr;
    for (size_t i = 0; i < m_vecSTUNServers.size(); ++i)
        if (m_vecSTUNServers[i].BEqual(addrServer))
            return &m_vecSTUNServers[(i + 1) % m_vecSTUNServers.size()];
    return &m_vecSTUNServers[m_vecSTUNServers.size() > 1 ? 1 : 0];
}

void CKelvoNetworkingICESession::ThinkKeepalives(int64 usecNow)
{
    if (usecNow < m_usecNextKeepalive)
        return;
    m_usecNextKeepalive = usecNow + k_usecICEKeepaliveInterval;
    for (ICELocalInterface *pIf : m_vecInterfaces) {
        if (!pIf->BHasReflexive() || pIf->m_pPendingSTUNRequest)
            continue;
        const CIPAndPort addrServer = pIf->m_addrSTUNServer;
        pIf->SendBindingRequest(
            addrServer, [this, pIf, addrServer](const STUNResult &r) { OnSTUNKeepaliveResult(pIf, addrServer, r); },
            m_nSTUNBuildFlags | k_nSTUNBuild_NoAddress);
    }
}

void CKelvoNetworkingICESession::OnSTUNKeepaliveResult(ICELocalInterface *pIf, const CIPAndPort &addrServer,
                                                       const STUNResult &result)
{
    pIf->m_pPendingSTUNRequest = nullptr;
    CIPAndPort addrMapped;
    if (BFindMappedAddress(result, &addrMapped)) {
        if (!addrServer.BEqual(pIf->m_addrSTUNServer))
            pIf->m_addrSTUNServer = addrServer;
        if (!addrMapped.BEqual(pIf->m_addrReflexive))
            SpewError("Mismatching address in STUN response: got %s expected %s.", AddrText(addrMapped).c_str(),
                      AddrText(pIf->m_addrReflexive).c_str());
        return;
    }
    const CIPAndPort *pNext = NextSTUNServerAfter(addrServer);
    if (!pNext)
        return;
    const CIPAndPort addrNext = *pNext;
    pIf->SendBindingRequest(
        addrNext, [this, pIf, addrNext](const STUNResult &r) { OnSTUNKeepaliveResult(pIf, addrNext, r); },
        m_nSTUNBuildFlags | k_nSTUNBuild_NoAddress);
}

// ---------------------------------------------------------------------------------------------
// The peer's candidates
// ---------------------------------------------------------------------------------------------

uint32 CKelvoNetworkingICESession::AddRemoteCandidate(const ICERemoteCandidate &cand)
{
    const uint32 eType = GetICECandidateType(cand.m_nKind, cand.m_addr);
    if (eType == 0) {
        SpewWarning("ICE: Dropping peer candidate with invalid address %s\n", AddrText(cand.m_addr).c_str());
        return 0;
    }
    bool bKnown = false;
    for (ICERemoteCandidate &c : m_vecRemoteCandidates) {
        if (!c.m_addr.BEqual(cand.m_addr))
            continue;
        bKnown = true;
        if (c.m_sFoundation != cand.m_sFoundation) {
            c = cand;
            for (ICECandidatePair *p : m_vecPairs) {
                if (p->m_remote.m_addr.BEqual(cand.m_addr)) {
                    p->m_remote.m_nKind = cand.m_nKind;
                    p->m_remote.m_addr = cand.m_addr;
                    p->m_remote.m_nPriority = cand.m_nPriority;
                }
            }
        }
        break;
    }
    if (!bKnown) {
        m_vecRemoteCandidates.push_back(cand);
        const int nClass = ClassifyIPAddress(cand.m_addr);
        const bool bPublic = (nClass & k_nAddrClass_Public) != 0;
        if (bPublic || (m_bPrivateTURN && nClass != 0 && !(nClass & k_nAddrClass_Loopback)))
            AddPeerAddressForPermissions(cand.m_addr);
    }
    m_bPairsDirty = true;
    SetNextThinkTime(GetLocalTimestampUsec());
    return eType;
}

} // namespace KelvoNetworkingSocketsLib
