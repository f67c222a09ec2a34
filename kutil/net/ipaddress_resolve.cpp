// Subnets, address families and host-name resolution with the small name cache.

#include "kutil/ipaddress_resolve.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "kbase/dbg.h"
#include "kbase/threadsync.h"
#include "kbase/threadtools.h"
#include "tstdlib/strtools.h"

// ---------------------------------------------------------------------------------------------
// CIPSubnet
// ---------------------------------------------------------------------------------------------

void CIPSubnet::Clear()
{
    m_BaseIP.Clear();
    m_LastIP.Clear();
    m_unPrefixLength = 0;
}

bool CIPSubnet::BSetFromIPAndPrefix(const CIPAddress &addr, uint32 unPrefix)
{
    if (addr.GetType() == k_EIPTypeV4 && unPrefix <= 32) {
        uint32 unMask = unPrefix == 0 ? 0 : 0xFFFFFFFFu << (32 - unPrefix);
        m_BaseIP = addr;
        m_BaseIP.m_unIPv4 = addr.m_unIPv4 & unMask;
        m_LastIP = m_BaseIP;
        m_LastIP.m_unIPv4 = m_BaseIP.m_unIPv4 | ~unMask;
        m_unPrefixLength = (uint8)unPrefix;
        return true;
    }
    if (addr.GetType() == k_EIPTypeV6 && unPrefix <= 128) {
        m_BaseIP = addr;
        m_LastIP = addr;
        uint32 iByte = unPrefix / 8, nBits = unPrefix % 8;
        if (iByte < 16 && nBits != 0) {
            uint8 ubMask = (uint8)(0xFF << (8 - nBits));
            m_BaseIP.m_rgubIPv6[iByte] &= ubMask;
            m_LastIP.m_rgubIPv6[iByte] = (uint8)(m_BaseIP.m_rgubIPv6[iByte] | (uint8)~ubMask);
            ++iByte;
        }
        for (; iByte < 16; ++iByte) {
            m_BaseIP.m_rgubIPv6[iByte] = 0;
            m_LastIP.m_rgubIPv6[iByte] = 0xFF;
        }
        m_unPrefixLength = (uint8)unPrefix;
        return true;
    }
    Clear();
    return false;
}

void CIPSubnet::SetFromIPAndPrefixes(const CIPAddress &addr, uint8 unPrefixIPv4, uint8 unPrefixIPv6)
{
    CIPAddress a = addr;
    a.UnmapIPv4();
    BSetFromIPAndPrefix(a, a.GetType() == k_EIPTypeV4 ? unPrefixIPv4 : unPrefixIPv6);
}

void CIPSubnet::SetFromIP(const CIPAddress &addr)
{
    if (addr.GetType() == k_EIPTypeV4)
        BSetFromIPAndPrefix(addr, 32);
    else if (addr.GetType() == k_EIPTypeV6)
        BSetFromIPAndPrefix(addr, 128);
    else
        Clear();
}

// The digits of the longest prefix length (128).
constexpr size_t k_cchMaxPrefixDigits = 3;

bool CIPSubnet::BSetFromString(const char *pszText)
{
    Clear();
    if (pszText == nullptr)
        return false;
    char szText[128];
    V_strncpy(szText, pszText, sizeof(szText));
    if (szText[0] == '/')
        return false;
    CIPAddress addr;
    uint16 usIgnoredPort = 0;
    char *pchSlash = strchr(szText, '/');
    if (pchSlash) {
        *pchSlash = '\0';
        const char *pszPrefix = pchSlash + 1;
        // Decimal digits and nothing else: any other text would read as 0, a range of every
        // address.
        const size_t cchPrefix = strspn(pszPrefix, "0123456789");
        if (cchPrefix == 0 || cchPrefix > k_cchMaxPrefixDigits || pszPrefix[cchPrefix] != '\0')
            return false;
        int nPrefix = V_atoi(pszPrefix);
        if (!addr.BSetFromString(szText, &usIgnoredPort))
            return false;
        if (nPrefix < 0)
            return false;
        return BSetFromIPAndPrefix(addr, (uint32)nPrefix);
    }
    if (!addr.BSetFromString(szText, &usIgnoredPort))
        return false;
    SetFromIP(addr);
    return true;
}

void CIPSubnet::SetIPv4Netmask(uint32 unMask)
{
    if (m_BaseIP.GetType() != k_EIPTypeV4)
        return;
    m_BaseIP.m_unIPv4 &= unMask;
    m_LastIP = m_BaseIP;
    m_LastIP.m_unIPv4 = m_BaseIP.m_unIPv4 | ~unMask;
    m_unPrefixLength = (uint8)(unMask == 0xFFFFFFFFu ? 32 : __builtin_clz(~unMask));
}

bool CIPSubnet::BSetFromIPv4AndNetmask(const CIPAddress &baseIP, uint32 unMask)
{
    Assert(baseIP.GetType() == k_EIPTypeV4);
    if (baseIP.GetType() != k_EIPTypeV4)
        return false;
    m_BaseIP = baseIP;
    SetIPv4Netmask(unMask);
    return true;
}

bool CIPSubnet::BSetFromIPv6AndNetmask(const CIPAddress &baseIP, const uint8 *pubMask16)
{
    Assert(baseIP.GetType() == k_EIPTypeV6);
    if (baseIP.GetType() != k_EIPTypeV6 || pubMask16 == nullptr)
        return false;
    uint32 unPrefix = 0;
    for (int i = 0; i < 16; ++i) {
        if (pubMask16[i] == 0xFF) {
            unPrefix += 8;
            continue;
        }
        uint8 ub = pubMask16[i];
        while (ub & 0x80) {
            ++unPrefix;
            ub = (uint8)(ub << 1);
        }
        break;
    }
    return BSetFromIPAndPrefix(baseIP, unPrefix);
}

uint32 CIPSubnet::GetIPv4Netmask() const
{
    Assert(m_BaseIP.GetType() == k_EIPTypeV4);
    if (m_unPrefixLength == 0)
        return 0;
    if (m_unPrefixLength >= 32)
        return 0xFFFFFFFFu;
    return 0xFFFFFFFFu << (32 - m_unPrefixLength);
}

void CIPSubnet::ToString(char *pszOut, size_t cchOut) const
{
    char szAddr[64];
    m_BaseIP.ToString(szAddr, sizeof(szAddr));
    V_snprintf(pszOut, cchOut, "%s/%i", szAddr, (int)m_unPrefixLength);
}

uint64 CIPSubnet::GetNetworkPrefix() const
{
    if (m_BaseIP.GetType() == k_EIPTypeV4)
        return m_BaseIP.GetNetworkPrefixUnmapped(m_unPrefixLength, 64);
    return m_BaseIP.GetNetworkPrefixUnmapped(32, m_unPrefixLength);
}

// ---------------------------------------------------------------------------------------------
// Families
// ---------------------------------------------------------------------------------------------

int GetFamiliesForAddress(int nMode, EIPType eAddressType)
{
    static const int k_rgnTable[5][2] = {{1, 2}, {1, 3}, {3, 2}, {3, 3}, {1, 2}};
    if (nMode >= 0 && nMode <= 4 && (eAddressType == k_EIPTypeV4 || eAddressType == k_EIPTypeV6))
        return k_rgnTable[nMode][eAddressType == k_EIPTypeV4 ? 0 : 1];
    Assert(false);
    return nMode;
}

bool BIPFamiliesOverlap(int nServerFamilies, int nClientFamilies, bool bDefault)
{
    if (nClientFamilies == 0 || nClientFamilies == 4)
        return bDefault;
    switch (nServerFamilies) {
    case 0:
    case 4:
        return bDefault;
    case 1:
        return nClientFamilies == 1 || nClientFamilies == 3;
    case 2:
        return nClientFamilies == 2 || nClientFamilies == 3;
    case 3:
        return true;
    default:
        AssertMsg(false, "BIPFamiliesOverlap - unknown eServerFamilies value %d", nServerFamilies);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Resolution and the name cache
// ---------------------------------------------------------------------------------------------

namespace {

GetAddrInfoFn_t g_pfnResolver = nullptr;
WallClockFn_t g_pfnWallClock = nullptr;

int64 WallClockSeconds() { return g_pfnWallClock ? g_pfnWallClock() : (int64)time(nullptr); }

struct DNSCacheEntry_t
{
    char m_szName[256];
    int64 m_nExpiry;
    uint16 m_usType;
    uint8 m_rgubAddress[16];
};

const int k_nDNSCacheEntries = 8;
const int64 k_nDNSCacheLifetimeSeconds = 5;

DNSCacheEntry_t g_rgDNSCache[k_nDNSCacheEntries];
uint32 g_unDNSCacheNext = 0;

CThreadMutex &GetDNSCacheMutex()
{
    static CThreadMutex s_Mutex;
    return s_Mutex;
}

// Clears the cache and creates its mutex before main.
struct CDNSCacheInit
{
    CDNSCacheInit()
    {
        memset(g_rgDNSCache, 0, sizeof(g_rgDNSCache));
        GetDNSCacheMutex();
    }
} g_DNSCacheInit;

bool BBuildHints(int nLookupMode, addrinfo &hints)
{
    memset(&hints, 0, sizeof(hints));
    switch (nLookupMode) {
    case 0:
        hints.ai_family = AF_INET;
        return true;
    case 1:
        hints.ai_flags = AI_V4MAPPED | AI_ADDRCONFIG;
        hints.ai_family = AF_INET6;
        return true;
    case 2:
        hints.ai_flags = AI_ADDRCONFIG;
        hints.ai_family = AF_UNSPEC;
        return true;
    case 3:
        hints.ai_flags = AI_V4MAPPED | AI_ALL;
        hints.ai_family = AF_UNSPEC;
        return true;
    case 4:
        hints.ai_family = AF_INET6;
        return true;
    default:
        AssertMsg(false, "BResolveHostString - unexpected DNS lookup flag '%d'\n", nLookupMode);
        return false;
    }
}

// Runs getaddrinfo (or the test stand-in) with the hints of the mode and its IPv4 retry.
addrinfo *LookUp(const char *pszHostName, int nLookupMode)
{
    addrinfo hints;
    BBuildHints(nLookupMode, hints);
    GetAddrInfoFn_t pfn = g_pfnResolver ? g_pfnResolver : &getaddrinfo;
    addrinfo *pResult = nullptr;
    int nErr = pfn(pszHostName, nullptr, &hints, &pResult);
    if (nErr == EAI_FAMILY && hints.ai_family == AF_INET6) {
        memset(&hints, 0, sizeof(hints));
        hints.ai_family = AF_INET;
        pResult = nullptr;
        nErr = pfn(pszHostName, nullptr, &hints, &pResult);
    }
    if (nErr != 0)
        return nullptr;
    return pResult;
}

uint16 *PortOut(CIPAddress *) { return nullptr; }
uint16 *PortOut(CIPAndPort *p) { return &p->m_usPort; }

template <class ADDR>
bool ResolveInto(const char *pszHostName, int nLookupMode, CUtlVector<ADDR> *pvecAddressesOut, ADDR *pSingleOutput)
{
    Assert(pvecAddressesOut != nullptr || pSingleOutput != nullptr);
    if (pvecAddressesOut == nullptr && pSingleOutput == nullptr)
        return false;
    if (pszHostName == nullptr || pszHostName[0] == '\0')
        return false;
    if (ThreadInMainThread())
        LogMessageInternal("about to perform blocking dns call from the main thread.  consider refactoring.\n");

    addrinfo *pResult = LookUp(pszHostName, nLookupMode);
    if (pResult == nullptr)
        return false;
    if (pSingleOutput)
        pSingleOutput->BSetFromSockaddr(pResult->ai_addr, pResult->ai_addrlen, PortOut(pSingleOutput));
    if (pvecAddressesOut) {
        for (addrinfo *p = pResult; p; p = p->ai_next) {
            ADDR &elem = pvecAddressesOut->Element(pvecAddressesOut->AddToTail(ADDR()));
            if (p->ai_family == AF_INET || p->ai_family == AF_INET6)
                elem.BSetFromSockaddr(p->ai_addr, p->ai_addrlen, PortOut(&elem));
        }
    }
    freeaddrinfo(pResult);
    return true;
}

} // namespace

bool BResolveHostString(const char *pszHostName, int nLookupMode, CUtlVector<CIPAddress> *pvecAddressesOut,
                        CIPAddress *pSingleOutput)
{
    return ResolveInto(pszHostName, nLookupMode, pvecAddressesOut, pSingleOutput);
}

bool BResolveHostString(const char *pszHostName, int nLookupMode, CUtlVector<CIPAndPort> *pvecAddressesOut,
                        CIPAndPort *pSingleOutput)
{
    return ResolveInto(pszHostName, nLookupMode, pvecAddressesOut, pSingleOutput);
}

bool CIPAddress::BSetFromStringWithDNS(const char *pszText, int nLookupMode, uint16 *pusPortOut)
{
    if (pszText == nullptr || pszText[0] == '\0')
        return false;
    if (BSetFromString(pszText, pusPortOut))
        return true;

    char szHost[256];
    V_strncpy(szHost, pszText, sizeof(szHost));
    char *pchColon = strchr(szHost, ':');
    if (pchColon) {
        *pchColon = '\0';
        if (pusPortOut)
            *pusPortOut = (uint16)strtol(pchColon + 1, nullptr, 10);
    }

    Clear();
    bool bWantV4 = nLookupMode >= 0 && nLookupMode <= 3;
    bool bWantV6 = nLookupMode >= 1 && nLookupMode <= 4;
    {
        AUTO_LOCK(GetDNSCacheMutex());
        int64 nNow = WallClockSeconds();
        for (const DNSCacheEntry_t &entry : g_rgDNSCache) {
            if (strcasecmp(entry.m_szName, szHost) != 0 || entry.m_nExpiry <= nNow)
                continue;
            static const uint8 k_rgubZero[16] = {};
            if (memcmp(entry.m_rgubAddress, k_rgubZero, 16) == 0)
                continue;
            if (entry.m_usType == k_EIPTypeV4 && bWantV4) {
                uint32 un;
                memcpy(&un, entry.m_rgubAddress, 4);
                SetIPv4(un);
                break;
            }
            if (entry.m_usType == k_EIPTypeV6 && bWantV6) {
                SetIPv6(entry.m_rgubAddress, 0);
                break;
            }
        }
    }
    if (BIsValid())
        return true;

    if (!BResolveHostString(szHost, nLookupMode, (CUtlVector<CIPAddress> *)nullptr, this))
        return false;

    AUTO_LOCK(GetDNSCacheMutex());
    DNSCacheEntry_t &entry = g_rgDNSCache[g_unDNSCacheNext % k_nDNSCacheEntries];
    ++g_unDNSCacheNext;
    V_strncpy(entry.m_szName, szHost, sizeof(entry.m_szName));
    entry.m_nExpiry = WallClockSeconds() + k_nDNSCacheLifetimeSeconds;
    entry.m_usType = m_usType;
    memset(entry.m_rgubAddress, 0, sizeof(entry.m_rgubAddress));
    if (m_usType == k_EIPTypeV4)
        memcpy(entry.m_rgubAddress, &m_unIPv4, 4);
    else
        memcpy(entry.m_rgubAddress, m_rgubIPv6, 16);
    return true;
}

bool ResolveAddresses(const char *pszText, int nLookupMode, CUtlVector<CIPAddress> &vecOut)
{
    if (pszText == nullptr)
        return false;
    CIPAddress addr;
    if (addr.BSetFromString(pszText)) {
        vecOut.AddToTail(addr);
        return true;
    }
    char szHost[256];
    V_strncpy(szHost, pszText, sizeof(szHost));
    if (char *pchColon = strchr(szHost, ':'))
        *pchColon = '\0';
    return BResolveHostString(szHost, nLookupMode, &vecOut, (CIPAddress *)nullptr);
}

bool ResolveAddressesAndPorts(const char *pszText, int nLookupMode, CUtlVector<CIPAndPort> &vecOut)
{
    if (pszText == nullptr)
        return false;
    CIPAndPort addr;
    uint16 usPort = 0;
    if (addr.BSetFromString(pszText, &usPort)) {
        addr.m_usPort = usPort;
        vecOut.AddToTail(addr);
        return true;
    }
    char szHost[256];
    V_strncpy(szHost, pszText, sizeof(szHost));
    usPort = 0;
    if (char *pchColon = strchr(szHost, ':')) {
        *pchColon = '\0';
        usPort = (uint16)strtol(pchColon + 1, nullptr, 10);
    }
    // The port belongs to the answers of this name only, not to what the vector held before.
    const int nFirstAdded = vecOut.Count();
    if (!BResolveHostString(szHost, nLookupMode, &vecOut, (CIPAndPort *)nullptr))
        return false;
    for (int i = nFirstAdded; i < vecOut.Count(); ++i)
        vecOut[i].m_usPort = usPort;
    return true;
}

void SetHostResolverForTesting(GetAddrInfoFn_t pfnResolver) { g_pfnResolver = pfnResolver; }
void SetDNSCacheClockForTesting(WallClockFn_t pfnClock) { g_pfnWallClock = pfnClock; }

void ClearDNSCacheForTesting()
{
    AUTO_LOCK(GetDNSCacheMutex());
    memset(g_rgDNSCache, 0, sizeof(g_rgDNSCache));
    g_unDNSCacheNext = 0;
}
