// CIPAddress / CIPAndPort: text forms, classification, sockaddr and record conversions, order.

#include "kutil/ipaddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"
#include "kutil/murmurhash3.h"
#include "tstdlib/strtools.h"

namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDecDigit(char c) { return c >= '0' && c <= '9'; }

// One "%d" field of scanf: optional white space, optional sign, at least one digit. Values that
// do not fit an int are reported as out of range (INT64 sentinel) instead of wrapping.
bool ScanDecimalField(const char *&p, int64 &nValue)
{
    const char *q = p;
    while (*q == ' ' || (*q >= '\t' && *q <= '\r'))
        ++q;
    bool bNegative = false;
    if (*q == '+' || *q == '-') {
        bNegative = (*q == '-');
        ++q;
    }
    if (!IsDecDigit(*q))
        return false;
    int64 n = 0;
    while (IsDecDigit(*q)) {
        if (n < 100000000000LL)
            n = n * 10 + (*q - '0');
        ++q;
    }
    nValue = bNegative ? -n : n;
    p = q;
    return true;
}

// Reads 4 dotted decimal parts of 1 to 3 digits, each at most 255, into pubOut.
bool ParseDottedQuad(const char *&p, uint8 *pubOut)
{
    const char *q = p;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*q != '.')
                return false;
            ++q;
        }
        int nDigits = 0, nValue = 0;
        while (IsDecDigit(*q) && nDigits < 3) {
            nValue = nValue * 10 + (*q - '0');
            ++q;
            ++nDigits;
        }
        if (nDigits == 0 || IsDecDigit(*q) || nValue > 255)
            return false;
        pubOut[i] = (uint8)nValue;
    }
    p = q;
    return true;
}

inline uint32 ReadBigEndian32(const uint8 *pub)
{
    return ((uint32)pub[0] << 24) | ((uint32)pub[1] << 16) | ((uint32)pub[2] << 8) | pub[3];
}

inline void WriteBigEndian32(uint8 *pub, uint32 un)
{
    pub[0] = (uint8)(un >> 24);
    pub[1] = (uint8)(un >> 16);
    pub[2] = (uint8)(un >> 8);
    pub[3] = (uint8)un;
}

const uint8 k_rgubIPv6Loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const uint8 k_rgubIPv6AllNodes[16] = {0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

CIPAddress Unmapped(const CIPAddress &addr)
{
    CIPAddress copy = addr;
    copy.UnmapIPv4();
    return copy;
}

} // namespace

void IPv6AddrToString(char *pszOut, const uint8 *pubIPv6)
{
    uint16 rgGroups[8];
    for (int i = 0; i < 8; ++i)
        rgGroups[i] = (uint16)((pubIPv6[2 * i] << 8) | pubIPv6[2 * i + 1]);

    // The longest run of two or more zero groups; the first one wins a tie.
    int iBestStart = -1, nBestLen = 1;
    for (int i = 0; i < 8;) {
        if (rgGroups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && rgGroups[j] == 0)
            ++j;
        if (j - i > nBestLen) {
            iBestStart = i;
            nBestLen = j - i;
        }
        i = j;
    }

    char *p = pszOut;
    for (int i = 0; i < 8; ++i) {
        if (i == iBestStart) {
            *p++ = ':';
            *p++ = ':';
            i += nBestLen - 1;
            continue;
        }
        if (i > 0 && i != iBestStart + nBestLen)
            *p++ = ':';
        p += snprintf(p, 5, "%x", rgGroups[i]);
    }
    *p = '\0';
}

namespace {

// The address groups at p, as eight 16-bit groups or fewer around one "::", with an optional
// dotted IPv4 tail: groups before "::" land at the front of rgub, groups after it at the end.
// p is left after the address. False for a second "::", a group of more than four digits, too
// many or too few groups, or a dotted tail that does not fit; rgub and p are then undefined.
bool BParseIPv6Groups(const char *&p, uint8 (&rgub)[16])
{
    memset(rgub, 0, sizeof(rgub));
    int cubFilled = 0; // bytes given so far
    int iElide = -1;   // byte position of "::"
    for (;;) {
        if (p[0] == ':' && p[1] == ':') {
            if (iElide >= 0 || cubFilled >= 16)
                return false;
            iElide = cubFilled;
            p += 2;
            if (V_HexCharToNibble(*p) < 0)
                break;
            continue;
        }
        if (V_HexCharToNibble(*p) < 0)
            return false;

        // A dotted IPv4 tail starts at a group that begins with a decimal digit.
        if (IsDecDigit(*p)) {
            const char *q = p;
            while (IsDecDigit(*q) && q - p < 4)
                ++q;
            if (*q == '.') {
                uint8 rgubV4[4];
                const char *r = p;
                int cubFree = 16 - cubFilled - (iElide >= 0 ? 2 : 0);
                if (ParseDottedQuad(r, rgubV4)) {
                    if (cubFree < 4)
                        return false;
                    memcpy(rgub + cubFilled, rgubV4, 4);
                    cubFilled += 4;
                    p = r;
                    break;
                }
            }
        }

        uint32 unGroup = 0;
        int nDigits = 0;
        while (V_HexCharToNibble(*p) >= 0) {
            if (++nDigits > 4)
                return false;
            unGroup = (unGroup << 4) | (uint32)V_HexCharToNibble(*p);
            ++p;
        }
        if (cubFilled >= 16)
            return false;
        rgub[cubFilled++] = (uint8)(unGroup >> 8);
        rgub[cubFilled++] = (uint8)unGroup;

        if (p[0] == ':' && p[1] == ':')
            continue;
        // A single colon continues the address unless all eight groups are there (then it is
        // the port separator of an unbracketed full address).
        if (p[0] == ':' && V_HexCharToNibble(p[1]) >= 0 && cubFilled < 16) {
            ++p;
            continue;
        }
        break;
    }
    if (iElide < 0)
        return cubFilled == 16;
    if (cubFilled > 14)
        return false;
    int cubTail = cubFilled - iElide;
    uint8 rgubOut[16] = {};
    memcpy(rgubOut, rgub, iElide);
    memcpy(rgubOut + 16 - cubTail, rgub + iElide, cubTail);
    memcpy(rgub, rgubOut, 16);
    return true;
}

// A "%scope" at p (0 without one), p left after it. False for a scope that is not a decimal
// number within 32 bits or is not followed by the end, ']' or a blank.
bool BParseIPv6Scope(const char *&p, uint32 *punScope)
{
    *punScope = 0;
    if (*p != '%')
        return true;
    ++p;
    if (!IsDecDigit(*p))
        return false;
    uint64 ulScope = 0;
    while (IsDecDigit(*p)) {
        ulScope = ulScope * 10 + (uint64)(*p - '0');
        if (ulScope > 0xFFFFFFFFu)
            return false;
        ++p;
    }
    if (*p != '\0' && *p != ']' && !IsBlank(*p))
        return false;
    *punScope = (uint32)ulScope;
    return true;
}

// What follows the address: nothing (blanks), or a port separator (':', '.', '#', 'P', 'p', or
// blanks and "port"), p left at the port's digits. False for anything else.
bool BParsePortSeparator(const char *&p, bool *pbHavePort)
{
    *pbHavePort = false;
    if (*p == ':' || *p == '.' || *p == '#' || *p == 'P' || *p == 'p') {
        ++p;
        *pbHavePort = true;
        return true;
    }
    const char *q = p;
    while (IsBlank(*q))
        ++q;
    if (*q == '\0') {
        p = q;
        return true;
    }
    if (q != p && strncmp(q, "port", 4) == 0) {
        p = q + 4;
        while (IsBlank(*p))
            ++p;
        *pbHavePort = true;
        return true;
    }
    return false;
}

// The port's digits at p, then only blanks to the end. False for no digits, more than five, a
// value over 65535 or anything after it.
bool BParsePortNumber(const char *p, uint32 *punPort)
{
    int nDigits = 0;
    uint32 unValue = 0;
    while (IsDecDigit(*p)) {
        if (++nDigits > 5)
            return false;
        unValue = unValue * 10 + (uint32)(*p - '0');
        ++p;
    }
    if (nDigits == 0 || unValue > 65535)
        return false;
    while (IsBlank(*p))
        ++p;
    if (*p != '\0')
        return false;
    *punPort = unValue;
    return true;
}

} // namespace

bool BParseIPv6AddrString(const char *pszText, uint8 *pubIPv6Out, uint32 *punPort, uint32 *punScope)
{
    if (pszText == nullptr || pubIPv6Out == nullptr)
        return false;
    const char *p = pszText;
    while (IsBlank(*p))
        ++p;
    bool bBracket = false;
    if (*p == '[') {
        bBracket = true;
        ++p;
        while (IsBlank(*p))
            ++p;
    }
    uint8 rgub[16];
    uint32 unScope = 0;
    if (!BParseIPv6Groups(p, rgub) || !BParseIPv6Scope(p, &unScope))
        return false;
    if (bBracket) {
        while (IsBlank(*p))
            ++p;
        if (*p != ']')
            return false;
        ++p;
    }
    bool bHavePort = false;
    if (!BParsePortSeparator(p, &bHavePort))
        return false;
    uint32 unPort = 0xFFFFFFFFu;
    if (bHavePort && (punPort == nullptr || !BParsePortNumber(p, &unPort)))
        return false;

    memcpy(pubIPv6Out, rgub, 16);
    if (punPort)
        *punPort = unPort;
    if (punScope)
        *punScope = unScope;
    return true;
}

// ---------------------------------------------------------------------------------------------
// CIPAddress
// ---------------------------------------------------------------------------------------------

void CIPAddress::Clear()
{
    memset(m_rgubIPv6, 0, sizeof(m_rgubIPv6));
    m_unIPv6Scope = 0;
    m_usType = k_EIPTypeV4;
}

void CIPAddress::SetIPv4(uint32 unHostOrder)
{
    Clear();
    m_unIPv4 = unHostOrder;
}

void CIPAddress::SetIPv6(const uint8 *pubIPv6, uint32 unScope)
{
    memcpy(m_rgubIPv6, pubIPv6, 16);
    m_unIPv6Scope = unScope;
    m_usType = k_EIPTypeV6;
}

bool CIPAddress::BIsIPv4Mapped() const
{
    static const uint8 k_rgubPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return m_usType == k_EIPTypeV6 && memcmp(m_rgubIPv6, k_rgubPrefix, 12) == 0;
}

void CIPAddress::ToString(char *pszOut, size_t cchOut, const uint16 *pusPort) const
{
    char szText[80];
    switch (m_usType) {
    case k_EIPTypeLoopback:
        V_strncpy(szText, "loopback", sizeof(szText));
        break;
    case k_EIPTypeBroadcast:
        V_strncpy(szText, "broadcast", sizeof(szText));
        break;
    case k_EIPTypeV4: {
        uint32 un = m_unIPv4;
        if (pusPort)
            snprintf(szText, sizeof(szText), "%i.%i.%i.%i:%i", (int)(un >> 24), (int)((un >> 16) & 0xff),
                     (int)((un >> 8) & 0xff), (int)(un & 0xff), (int)*pusPort);
        else
            snprintf(szText, sizeof(szText), "%i.%i.%i.%i", (int)(un >> 24), (int)((un >> 16) & 0xff),
                     (int)((un >> 8) & 0xff), (int)(un & 0xff));
        break;
    }
    case k_EIPTypeV6: {
        char szAddr[40];
        IPv6AddrToString(szAddr, m_rgubIPv6);
        if (!pusPort)
            V_strncpy(szText, szAddr, sizeof(szText));
        else if (m_unIPv6Scope != 0)
            snprintf(szText, sizeof(szText), "[%s%%%u]:%u", szAddr, m_unIPv6Scope, (unsigned)*pusPort);
        else
            snprintf(szText, sizeof(szText), "[%s]:%u", szAddr, (unsigned)*pusPort);
        break;
    }
    default:
        V_strncpy(szText, "unknown", sizeof(szText));
        break;
    }
    V_strncpy(pszOut, szText, cchOut);
}

bool CIPAddress::BSetFromString(const char *pszText, uint16 *pusPortOut)
{
    Clear();
    if (pusPortOut)
        *pusPortOut = 0;
    if (pszText == nullptr || pszText[0] == '\0')
        return false;

    if (IsDecDigit(pszText[0]) && strchr(pszText, '.') != nullptr) {
        // "%d.%d.%d.%d:%d"; characters after the scanned fields are ignored.
        int64 rgnFields[5] = {0, 0, 0, 0, 0};
        int nScanned = 0;
        const char *p = pszText;
        static const char k_rgchSeparators[5] = {0, '.', '.', '.', ':'};
        for (int i = 0; i < 5; ++i) {
            if (i > 0) {
                if (*p != k_rgchSeparators[i])
                    break;
                ++p;
            }
            if (!ScanDecimalField(p, rgnFields[i]))
                break;
            ++nScanned;
        }
        if (nScanned >= 4) {
            for (int i = 0; i < 4; ++i) {
                if (rgnFields[i] < 0 || rgnFields[i] > 255)
                    return false;
            }
            if (rgnFields[4] < 0 || rgnFields[4] > 65535)
                return false;
            SetIPv4((uint32)((rgnFields[0] << 24) | (rgnFields[1] << 16) | (rgnFields[2] << 8) | rgnFields[3]));
            if (pusPortOut)
                *pusPortOut = (uint16)rgnFields[4];
            return true;
        }
    }

    uint8 rgub[16];
    uint32 unPort = 0xFFFFFFFFu, unScope = 0;
    if (!BParseIPv6AddrString(pszText, rgub, pusPortOut ? &unPort : nullptr, &unScope)) {
        Clear();
        return false;
    }
    SetIPv6(rgub, unScope);
    if (pusPortOut && unPort != 0xFFFFFFFFu)
        *pusPortOut = (uint16)unPort;
    return true;
}

bool CIPAddress::BIsValid() const
{
    CIPAddress a = Unmapped(*this);
    switch (a.m_usType) {
    case k_EIPTypeInvalid:
        return false;
    case k_EIPTypeV4:
        return a.m_unIPv4 != 0;
    case k_EIPTypeV6:
        for (uint8 ub : a.m_rgubIPv6) {
            if (ub != 0)
                return true;
        }
        return false;
    default:
        Assert(false);
        return false;
    }
}

bool CIPAddress::BIsLoopback() const
{
    CIPAddress a = Unmapped(*this);
    switch (a.m_usType) {
    case k_EIPTypeLoopback:
        return true;
    case k_EIPTypeV4:
        return (a.m_unIPv4 >> 24) == 127;
    case k_EIPTypeV6:
        return memcmp(a.m_rgubIPv6, k_rgubIPv6Loopback, 16) == 0;
    case k_EIPTypeInvalid:
    case k_EIPTypeBroadcast:
        return false;
    default:
        Assert(false);
        return false;
    }
}

bool CIPAddress::BIsBroadcast() const
{
    CIPAddress a = Unmapped(*this);
    switch (a.m_usType) {
    case k_EIPTypeBroadcast:
        return true;
    case k_EIPTypeV4:
        return a.m_unIPv4 == 0xFFFFFFFFu;
    case k_EIPTypeV6:
        return memcmp(a.m_rgubIPv6, k_rgubIPv6AllNodes, 16) == 0;
    case k_EIPTypeInvalid:
    case k_EIPTypeLoopback:
        return false;
    default:
        Assert(false);
        return false;
    }
}

bool CIPAddress::BIsPrivateAddress() const
{
    CIPAddress a = Unmapped(*this);
    switch (a.m_usType) {
    case k_EIPTypeLoopback:
        return true;
    case k_EIPTypeBroadcast:
        return false;
    case k_EIPTypeV4: {
        uint32 un = a.m_unIPv4;
        return (un >> 24) == 10 || (un >> 24) == 127 || (un >> 16) == 0xA9FE || (un >> 20) == 0xAC1 ||
               (un >> 16) == 0xC0A8;
    }
    case k_EIPTypeV6:
        return a.m_rgubIPv6[0] >= 0xFC && a.m_rgubIPv6[1] < 0xFE;
    default:
        Assert(false);
        return false;
    }
}

void CIPAddress::GetIPv6Bytes(uint8 *pubOut16) const
{
    memset(pubOut16, 0, 16);
    switch (m_usType) {
    case k_EIPTypeInvalid:
        break;
    case k_EIPTypeLoopback:
        memcpy(pubOut16, k_rgubIPv6Loopback, 16);
        break;
    case k_EIPTypeBroadcast:
        memcpy(pubOut16, k_rgubIPv6AllNodes, 16);
        break;
    case k_EIPTypeV4:
        pubOut16[10] = 0xff;
        pubOut16[11] = 0xff;
        WriteBigEndian32(pubOut16 + 12, m_unIPv4);
        break;
    case k_EIPTypeV6:
        memcpy(pubOut16, m_rgubIPv6, 16);
        break;
    default:
        Assert(false);
        break;
    }
}

void CIPAddress::UnmapIPv4()
{
    if (BIsIPv4Mapped())
        SetIPv4(ReadBigEndian32(m_rgubIPv6 + 12));
}

bool CIPAddress::ConvertToMappedIPv6()
{
    if (m_usType != k_EIPTypeV4)
        return false;
    uint8 rgub[16];
    GetIPv6Bytes(rgub);
    SetIPv6(rgub, 0);
    return true;
}

bool CIPAddress::BSetFromSockaddr(const sockaddr *pSockaddr, size_t cubSockaddr, uint16 *pusPortOut)
{
    Clear();
    if (pSockaddr == nullptr || cubSockaddr < 2) {
        Assert(false);
        return false;
    }
    if (pSockaddr->sa_family == AF_INET) {
        if (cubSockaddr < sizeof(sockaddr_in)) {
            Assert(false);
            return false;
        }
        sockaddr_in sin;
        memcpy(&sin, pSockaddr, sizeof(sin));
        SetIPv4(ntohl(sin.sin_addr.s_addr));
        if (pusPortOut)
            *pusPortOut = ntohs(sin.sin_port);
        return true;
    }
    if (pSockaddr->sa_family == AF_INET6) {
        if (cubSockaddr < sizeof(sockaddr_in6)) {
            Assert(false);
            return false;
        }
        sockaddr_in6 sin6;
        memcpy(&sin6, pSockaddr, sizeof(sin6));
        SetIPv6(sin6.sin6_addr.s6_addr, sin6.sin6_scope_id);
        if (pusPortOut)
            *pusPortOut = ntohs(sin6.sin6_port);
        return true;
    }
    return false;
}

void CIPAddress::ToAddressRecord(IPAddressRecord_t *pRecord) const
{
    memset(pRecord, 0, sizeof(*pRecord));
    CIPAddress a = Unmapped(*this);
    if (a.m_usType == k_EIPTypeV4) {
        memcpy(pRecord->m_rgubAddress, &a.m_unIPv4, 4);
        pRecord->m_unFamily = 0;
    } else if (a.m_usType == k_EIPTypeV6) {
        memcpy(pRecord->m_rgubAddress, a.m_rgubIPv6, 16);
        pRecord->m_unFamily = 1;
    }
}

bool CIPAddress::BSetFromAddressRecord(const IPAddressRecord_t &record)
{
    Clear();
    if (record.m_unFamily == 0) {
        uint32 un;
        memcpy(&un, record.m_rgubAddress, 4);
        SetIPv4(un);
        return true;
    }
    if (record.m_unFamily == 1) {
        SetIPv6(record.m_rgubAddress, 0);
        return true;
    }
    return false;
}

bool CIPAddress::BEqual(const CIPAddress &other) const
{
    if (m_usType != other.m_usType)
        return false;
    if (m_usType == k_EIPTypeV4)
        return m_unIPv4 == other.m_unIPv4;
    if (m_usType == k_EIPTypeV6)
        return memcmp(m_rgubIPv6, other.m_rgubIPv6, 16) == 0;
    return false;
}

bool CIPAddress::BLess(const CIPAddress &other) const
{
    if (m_usType != other.m_usType)
        return m_usType < other.m_usType;
    if (m_usType == k_EIPTypeV6)
        return memcmp(m_rgubIPv6, other.m_rgubIPv6, 16) < 0;
    return m_unIPv4 < other.m_unIPv4;
}

uint64 CIPAddress::GetNetworkPrefix(uint32 unNetworkBitsIPv4, uint32 unNetworkBitsIPv6) const
{
    if (m_usType == k_EIPTypeV4) {
        Assert(unNetworkBitsIPv4 >= 8);
        Assert(unNetworkBitsIPv4 <= 32);
        if (unNetworkBitsIPv4 < 8 || unNetworkBitsIPv4 > 32)
            return 0;
        uint32 unMask = unNetworkBitsIPv4 == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> unNetworkBitsIPv4);
        return m_unIPv4 & unMask;
    }
    if (m_usType == k_EIPTypeV6) {
        Assert(unNetworkBitsIPv6 >= 32);
        Assert(unNetworkBitsIPv6 <= 64);
        if (unNetworkBitsIPv6 < 32 || unNetworkBitsIPv6 > 64)
            return 0;
        uint64 ulKey = ((uint64)ReadBigEndian32(m_rgubIPv6) << 32) | ReadBigEndian32(m_rgubIPv6 + 4);
        uint64 ulMask = unNetworkBitsIPv6 == 64 ? ~0ull : ~(~0ull >> unNetworkBitsIPv6);
        return ulKey & ulMask;
    }
    Assert(false);
    return 0;
}

uint64 CIPAddress::GetNetworkPrefixUnmapped(uint32 unNetworkBitsIPv4, uint32 unNetworkBitsIPv6) const
{
    return Unmapped(*this).GetNetworkPrefix(unNetworkBitsIPv4, unNetworkBitsIPv6);
}

void CIPAddress::SetFromNetworkPrefix(uint64 ulKey)
{
    if (ulKey <= 0xFFFFFFFEull) {
        SetIPv4((uint32)ulKey);
        return;
    }
    uint8 rgub[16] = {};
    WriteBigEndian32(rgub, (uint32)(ulKey >> 32));
    WriteBigEndian32(rgub + 4, (uint32)ulKey);
    SetIPv6(rgub, 0);
}

// ---------------------------------------------------------------------------------------------
// CIPAndPort
// ---------------------------------------------------------------------------------------------

void CIPAndPort::ToString(char *pszOut, size_t cchOut, bool bAddressOnly) const
{
    CIPAddress::ToString(pszOut, cchOut, bAddressOnly ? nullptr : &m_usPort);
}

bool CIPAndPort::BSetFromSocketName(int hSocket)
{
    alignas(sockaddr_storage) uint8 rgubName[128];
    socklen_t cubName = sizeof(rgubName);
    if (getsockname(hSocket, (sockaddr *)rgubName, &cubName) != 0)
        return false;
    return BSetFromSockaddr((const sockaddr *)rgubName, cubName, &m_usPort);
}

size_t CIPAndPort::ToSockaddr(void *pOut, size_t cubOut) const
{
    memset(pOut, 0, cubOut);
    uint32 unIPv4;
    switch (m_usType) {
    case k_EIPTypeV4:
        unIPv4 = m_unIPv4;
        break;
    case k_EIPTypeLoopback:
        unIPv4 = INADDR_LOOPBACK;
        break;
    case k_EIPTypeBroadcast:
        unIPv4 = INADDR_BROADCAST;
        break;
    case k_EIPTypeV6: {
        if (cubOut < sizeof(sockaddr_in6)) {
            AssertMsg(false, "Address too small!");
            return 0;
        }
        sockaddr_in6 sin6 = {};
        sin6.sin6_family = AF_INET6;
        sin6.sin6_port = htons(m_usPort);
        memcpy(sin6.sin6_addr.s6_addr, m_rgubIPv6, 16);
        sin6.sin6_scope_id = m_unIPv6Scope;
        memcpy(pOut, &sin6, sizeof(sin6));
        return sizeof(sin6);
    }
    default:
        Assert(false);
        return 0;
    }
    if (cubOut < sizeof(sockaddr_in)) {
        AssertMsg(false, "Address too small!");
        return 0;
    }
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(m_usPort);
    sin.sin_addr.s_addr = htonl(unIPv4);
    memcpy(pOut, &sin, sizeof(sin));
    return sizeof(sin);
}

void CIPAndPort::ToSockaddrIPv6(void *pOut, size_t cubOut) const
{
    memset(pOut, 0, cubOut);
    if (cubOut < sizeof(sockaddr_in6)) {
        AssertMsg(false, "Address too small!");
        return;
    }
    sockaddr_in6 sin6 = {};
    sin6.sin6_family = AF_INET6;
    sin6.sin6_port = htons(m_usPort);
    GetIPv6Bytes(sin6.sin6_addr.s6_addr);
    if (m_usType == k_EIPTypeV6)
        sin6.sin6_scope_id = m_unIPv6Scope;
    memcpy(pOut, &sin6, sizeof(sin6));
}

bool CIPAndPort::BEqual(const CIPAndPort &other, bool bIgnorePort) const
{
    return CIPAddress::BEqual(other) && (bIgnorePort || m_usPort == other.m_usPort);
}

bool CIPAndPort::BLess(const CIPAndPort &other) const
{
    bool bThisV6 = m_usType == k_EIPTypeV6, bOtherV6 = other.m_usType == k_EIPTypeV6;
    if (bThisV6 && bOtherV6) {
        int n = memcmp(m_rgubIPv6, other.m_rgubIPv6, 16);
        if (n != 0)
            return n < 0;
        return m_usPort < other.m_usPort;
    }
    if (bThisV6)
        return other.m_usType > k_EIPTypeV6;
    if (bOtherV6)
        return m_usType < k_EIPTypeV6;
    if (m_unIPv4 != other.m_unIPv4)
        return m_unIPv4 < other.m_unIPv4;
    return m_usPort < other.m_usPort;
}

// ---------------------------------------------------------------------------------------------
// Hashes for hash maps
// ---------------------------------------------------------------------------------------------

namespace {

// The MurmurHash3 finaliser without its first shift step.
inline uint32 MixHash(uint32 h)
{
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

inline void WriteLittleEndian32(uint8 *pub, uint32 un)
{
    pub[0] = (uint8)un;
    pub[1] = (uint8)(un >> 8);
    pub[2] = (uint8)(un >> 16);
    pub[3] = (uint8)(un >> 24);
}

} // namespace

uint32 CIPAddress::GetHash() const
{
    if (m_usType == k_EIPTypeV4)
        return MixHash(m_unIPv4 ^ (m_unIPv4 >> 16));
    if (m_usType == k_EIPTypeV6) {
        uint8 rgubReversed[16];
        for (int i = 0; i < 16; ++i)
            rgubReversed[i] = m_rgubIPv6[15 - i];
        return MurmurHash3_32(rgubReversed, sizeof(rgubReversed), k_nMurmurHashTableSeed, false);
    }
    if (m_usType > k_EIPTypeV6)
        Assert(false);
    return MixHash(m_usType);
}

uint32 CIPAndPort::GetHash() const
{
    if (m_usType == k_EIPTypeV4) {
        uint8 rgubKey[12];
        rgubKey[0] = (uint8)m_usPort;
        rgubKey[1] = (uint8)(m_usPort >> 8);
        rgubKey[2] = 0;
        rgubKey[3] = 0;
        WriteLittleEndian32(rgubKey + 4, m_unIPv4);
        WriteLittleEndian32(rgubKey + 8, 3);
        return MurmurHash3_32(rgubKey, sizeof(rgubKey), k_nMurmurHashTableSeed, false);
    }
    if (m_usType == k_EIPTypeV6)
        return MurmurHash3_32(m_rgubIPv6, 16, MixHash(m_usPort), false);
    if (m_usType > k_EIPTypeV6)
        Assert(false);
    return MixHash(m_usType);
}
