// Sockets bound to one remote host, sockets shared by many, and the address utilities: class
// of an address, name lookup with an optional port, and the machine's interface addresses.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"

namespace KelvoNetworkingSocketsLib {

// ---------------------------------------------------------------------------------------------
// Dedicated bound sockets
// ---------------------------------------------------------------------------------------------

class CDedicatedBoundSocket final : public IBoundUDPSocket
{
public:
    CDedicatedBoundSocket(IRawUDPSocket *pRaw, const CIPAndPort &addr) : IBoundUDPSocket(pRaw, addr) {}
    void Close() override
    {
        m_pRawSock->Close();
        m_pRawSock = nullptr;
        delete this;
    }
    // The raw socket's callback: only the bound host gets through.
    static void Dispatch(const RecvPktInfo_t &info, void *pContext)
    {
        CDedicatedBoundSocket *pSelf = static_cast<CDedicatedBoundSocket *>(pContext);
        if (!info.m_adrFrom.BEqual(pSelf->m_boundAddr)) {
            if (BSpewLevelEnabled(k_ESpewLevel_Verbose)) {
                char szFrom[64], szHost[64];
                info.m_adrFrom.ToString(szFrom, sizeof(szFrom));
                pSelf->m_boundAddr.ToString(szHost, sizeof(szHost));
                SpewAtLevel(k_ESpewLevel_Verbose,
                            "Ignoring stray packet from %s received on port %d.  Should only be talking to %s on "
                            "that port.\n",
                            szFrom, pSelf->m_pRawSock->m_boundAddr.m_port, szHost);
            }
            return;
        }
        pSelf->m_callback(info);
    }

    RecvPktCallback_t m_callback;

private:
    ~CDedicatedBoundSocket() override = default;
};

IBoundUDPSocket *OpenUDPSocketBoundToHost(const CIPAndPort &addrRemote, FRecvPktCallback fnCallback,
                                          void *pContext, char (&errMsg)[1024])
{
    int nFamilies = addrRemote.GetType() == k_EIPTypeV6 && !addrRemote.BIsIPv4Mapped() ? k_nAddressFamily_IPv6
                                                                                         : k_nAddressFamily_IPv4;
    IRawUDPSocket *pRaw = OpenRawUDPSocket(CDedicatedBoundSocket::Dispatch, nullptr, errMsg, nullptr, &nFamilies);
    if (!pRaw)
        return nullptr;
    CDedicatedBoundSocket *pBound = new CDedicatedBoundSocket(pRaw, addrRemote);
    pBound->m_callback.m_fnCallback = fnCallback;
    pBound->m_callback.m_pContext = pContext;
    pRaw->SetCallbackRecvPacket(CDedicatedBoundSocket::Dispatch, pBound);
    return pBound;
}

bool CreateBoundSocketPair(FRecvPktCallback fnCallback1, void *pContext1, FRecvPktCallback fnCallback2,
                           void *pContext2, IBoundUDPSocket **ppOutSockets, char (&errMsg)[1024])
{
    KelvoNetworkingIPAddr bindAddr;
    bindAddr.SetIPv4(0x7f000001, 0);
    IRawUDPSocket *pRaw[2];
    pRaw[0] = OpenRawUDPSocket(CDedicatedBoundSocket::Dispatch, nullptr, errMsg, &bindAddr, nullptr);
    if (!pRaw[0])
        return false;
    pRaw[1] = OpenRawUDPSocket(CDedicatedBoundSocket::Dispatch, nullptr, errMsg, &bindAddr, nullptr);
    if (!pRaw[1]) {
        pRaw[0]->Close();
        return false;
    }
    FRecvPktCallback rgfn[2] = {fnCallback1, fnCallback2};
    void *rgctx[2] = {pContext1, pContext2};
    for (int i = 0; i < 2; ++i) {
        CIPAddress loopback;
        loopback.SetIPv4(0x7f000001);
        CDedicatedBoundSocket *p = new CDedicatedBoundSocket(pRaw[i], CIPAndPort(loopback, pRaw[1 - i]->m_boundAddr.m_port));
        p->m_callback.m_fnCallback = rgfn[i];
        p->m_callback.m_pContext = rgctx[i];
        pRaw[i]->SetCallbackRecvPacket(CDedicatedBoundSocket::Dispatch, p);
        ppOutSockets[i] = p;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Shared sockets
// ---------------------------------------------------------------------------------------------

CSharedSocket::~CSharedSocket()
{
    Kill();
    m_mapRemoteHosts.Purge();
}

bool CSharedSocket::BInit(const KelvoNetworkingIPAddr &localAddr, FRecvPktCallback fnDefault, void *pDefaultContext,
                          char (&errMsg)[1024])
{
    Kill();
    m_pRawSock = OpenRawUDPSocket(CallbackRecvPacket, this, errMsg, &localAddr, nullptr);
    if (!m_pRawSock)
        return false;
    m_callbackDefault.m_fnCallback = fnDefault;
    m_callbackDefault.m_pContext = pDefaultContext;
    return true;
}

void CSharedSocket::Kill()
{
    m_callbackDefault = RecvPktCallback_t();
    if (m_pRawSock) {
        m_pRawSock->Close();
        m_pRawSock = nullptr;
    }
    for (int i = 0; i < m_mapRemoteHosts.MaxElement(); ++i) {
        if (m_mapRemoteHosts.IsValidIndex(i))
            delete m_mapRemoteHosts.Element(i);
    }
    m_mapRemoteHosts.RemoveAll();
}

void CSharedSocket::SetCallbackRecvPacket(FRecvPktCallback fnCallback, void *pContext)
{
    if (m_pRawSock)
        m_pRawSock->SetCallbackRecvPacket(fnCallback, pContext);
}

IBoundUDPSocket *CSharedSocket::AddRemoteHost(const CIPAndPort &addr, FRecvPktCallback fnCallback, void *pContext)
{
    if (m_mapRemoteHosts.HasElement(addr)) {
        char szAddr[64];
        addr.ToString(szAddr, sizeof(szAddr));
        AssertMsg(false, "Already talking to %s on this shared socket, cannot add another remote host!", szAddr);
        return nullptr;
    }
    RemoteHost *pHost = new RemoteHost(m_pRawSock, addr);
    pHost->m_callback.m_fnCallback = fnCallback;
    pHost->m_callback.m_pContext = pContext;
    pHost->m_pOwner = this;
    m_mapRemoteHosts.Insert(addr, pHost);
    return pHost;
}

void CSharedSocket::RemoteHost::Close()
{
    int idx = m_pOwner->m_mapRemoteHosts.Find(m_boundAddr);
    if (idx < 0 || m_pOwner->m_mapRemoteHosts.Element(idx) != this) {
        AssertMsg(false, "CSharedSocket client table corruption!");
        delete this;
        return;
    }
    m_pOwner->m_mapRemoteHosts.RemoveAt(idx);
    delete this;
}

void CSharedSocket::CallbackRecvPacket(const RecvPktInfo_t &info, void *pContext)
{
    CSharedSocket *pSelf = static_cast<CSharedSocket *>(pContext);
    int idx = pSelf->m_mapRemoteHosts.Find(info.m_adrFrom);
    if (idx >= 0) {
        pSelf->m_mapRemoteHosts.Element(idx)->m_callback(info);
        return;
    }
    if (pSelf->m_callbackDefault.m_fnCallback)
        pSelf->m_callbackDefault(info);
}

// ---------------------------------------------------------------------------------------------
// Address utilities
// ---------------------------------------------------------------------------------------------

int ClassifyIPAddress(const CIPAddress &addr)
{
    if (addr.GetType() == k_EIPTypeV4) {
        uint32 ip = addr.GetIPv4();
        if ((ip >> 24) == 127)
            return k_nAddrClass_IPv4 | k_nAddrClass_Loopback;
        if ((ip >> 24) == 10 || (ip >> 20) == (0xAC10 >> 4) || (ip >> 16) == 0xC0A8 || (ip >> 16) == 0xA9FE)
            return k_nAddrClass_IPv4 | k_nAddrClass_Private;
        return k_nAddrClass_IPv4 | k_nAddrClass_Public;
    }
    if (addr.GetType() == k_EIPTypeV6) {
        const uint8 *p = addr.GetIPv6Address();
        static const uint8 k_rgubLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        if (memcmp(p, k_rgubLoopback, 16) == 0)
            return k_nAddrClass_IPv6 | k_nAddrClass_Loopback;
        if ((p[0] & 0xFE) == 0xFC || (p[0] == 0xFE && (p[1] & 0xC0) == 0x80))
            return k_nAddrClass_IPv6 | k_nAddrClass_Private;
        return k_nAddrClass_IPv6 | k_nAddrClass_Public;
    }
    AssertMsg(false, "Invalid IP type %d", (int)addr.GetType());
    return 0;
}

bool BIsLocalOrPrivateAddress(const CIPAndPort &addr)
{
    if (addr.GetType() != k_EIPTypeV4 && addr.GetType() != k_EIPTypeV6)
        return addr.BIsPrivateAddress();
    int nClass = ClassifyIPAddress(addr);
    if (nClass & k_nAddrClass_Public)
        return false;
    return (nClass & (k_nAddrClass_Private | k_nAddrClass_Loopback)) != 0;
}

int KelvoNetworkingIPAddrClassify(const KelvoNetworkingIPAddr &addr)
{
    CIPAddress ip;
    if (addr.IsIPv4() && addr.GetIPv4() != 0)
        ip.SetIPv4(addr.GetIPv4());
    else
        ip.SetIPv6(addr.m_ipv6);
    return ClassifyIPAddress(ip);
}

// Longest host part of "host:port".
constexpr size_t k_cchMaxHostName = 255;

bool ResolveHostAndPort(const char *pszHostAndPort, std::vector<KelvoNetworkingIPAddr> &vecOut)
{
    if (!pszHostAndPort)
        return false;
    KelvoNetworkingIPAddr addr;
    if (addr.ParseString(pszHostAndPort)) {
        vecOut.push_back(addr);
        return true;
    }
    std::string sHost = pszHostAndPort;
    const char *pszService = nullptr;
    uint16 nPort = 0;
    size_t iColon = sHost.find(':');
    if (iColon != std::string::npos) {
        if (iColon > k_cchMaxHostName)
            return false;
        pszService = pszHostAndPort + iColon + 1;
        int64 nParsed;
        if (!BParseStrictInt64(pszService, false, 0, 65535, &nParsed))
            return false;
        nPort = (uint16)nParsed;
        sHost.resize(iColon);
    }
    addrinfo *pResult = nullptr;
    int r = getaddrinfo(sHost.c_str(), pszService, nullptr, &pResult);
    if (r != 0) {
        SpewError("Name lookup for \"%s\" failed - %s\n", sHost.c_str(), gai_strerror(r));
        return false;
    }
    for (addrinfo *p = pResult; p; p = p->ai_next) {
        KelvoNetworkingIPAddr a;
        if (p->ai_family == AF_INET6 && p->ai_addrlen >= sizeof(sockaddr_in6)) {
            a.SetIPv6((const uint8 *)&((const sockaddr_in6 *)p->ai_addr)->sin6_addr, nPort);
        } else if (p->ai_family == AF_INET && p->ai_addrlen >= sizeof(sockaddr_in)) {
            a.SetIPv4(ntohl(((const sockaddr_in *)p->ai_addr)->sin_addr.s_addr), nPort);
        } else {
            continue;
        }
        vecOut.push_back(a);
    }
    freeaddrinfo(pResult);
    return true;
}

// Counts leading one bits when the bytes are ones then zeros; 0 otherwise.
static int PrefixFromMaskBytes(const uint8 *p, int cb)
{
    int nBits = 0;
    int i = 0;
    for (; i < cb && p[i] == 0xFF; ++i)
        nBits += 8;
    if (i < cb) {
        uint8 b = p[i];
        while (b & 0x80) {
            ++nBits;
            b = (uint8)(b << 1);
        }
        if (b != 0)
            return 0;
        for (++i; i < cb; ++i)
            if (p[i] != 0)
                return 0;
    }
    return nBits;
}

int GetNetmaskPrefixLength(const sockaddr *pMask)
{
    if (!pMask)
        return 0;
    if (pMask->sa_family == AF_INET)
        return PrefixFromMaskBytes((const uint8 *)&((const sockaddr_in *)pMask)->sin_addr, 4);
    if (pMask->sa_family == AF_INET6)
        return PrefixFromMaskBytes((const uint8 *)&((const sockaddr_in6 *)pMask)->sin6_addr, 16);
    return 0;
}

bool GetLocalInterfaceAddresses(std::vector<LocalInterfaceAddress_t> &vecOut)
{
    ifaddrs *pList = nullptr;
    int r = getifaddrs(&pList);
    if (r != 0) {
        SpewError("getifaddrs failed, returning %d\n", r);
        return false;
    }
    for (ifaddrs *p = pList; p; p = p->ifa_next) {
        if ((p->ifa_flags & IFF_LOOPBACK) || !p->ifa_addr)
            continue;
        LocalInterfaceAddress_t entry;
        if (p->ifa_addr->sa_family == AF_INET) {
            const sockaddr_in *sin = (const sockaddr_in *)p->ifa_addr;
            uint32 ip = ntohl(sin->sin_addr.s_addr);
            if (ip == 0x7f000001 || (ip >> 16) == 0xA9FE || ip == 0xFFFFFFFF)
                continue;
            entry.m_addr.SetIPv4(ip, ntohs(sin->sin_port));
        } else if (p->ifa_addr->sa_family == AF_INET6) {
            const sockaddr_in6 *sin6 = (const sockaddr_in6 *)p->ifa_addr;
            const uint8 *b = (const uint8 *)&sin6->sin6_addr;
            static const uint8 k_rgubLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
            if (memcmp(b, k_rgubLoopback, 16) == 0 || (b[0] == 0xfe && b[1] == 0x80) || (b[0] == 0xff && b[1] == 0x00))
                continue;
            entry.m_addr.SetIPv6(b, ntohs(sin6->sin6_port));
        } else {
            continue;
        }
        entry.m_nPrefixLength = 0;
        if (p->ifa_netmask && p->ifa_netmask->sa_family == p->ifa_addr->sa_family)
            entry.m_nPrefixLength = GetNetmaskPrefixLength(p->ifa_netmask);
        vecOut.push_back(entry);
    }
    freeifaddrs(pList);
    return true;
}

} // namespace KelvoNetworkingSocketsLib

int KelvoNetworkingIPAddr::ClassifyAddress() const
{
    return KelvoNetworkingSocketsLib::KelvoNetworkingIPAddrClassify(*this);
}
