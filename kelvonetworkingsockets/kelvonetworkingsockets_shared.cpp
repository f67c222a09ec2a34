// Address and identity text forms, the platform-account id rule, and the small shared helpers
// (strict number parsing, text indenting, the hash of the library's maps, availability texts).
#include <cctype>
#include <cstdio>
#include <cstring>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"
#include "kutil/ipaddress.h"
#include "kutil/murmurhash3.h"
#include "tstdlib/strtools.h"

using namespace KelvoNetworkingSocketsLib;

// ---------------------------------------------------------------------------------------------
// Strict numbers
// ---------------------------------------------------------------------------------------------

bool KelvoNetworkingSocketsLib::BParseStrictInt64(const char *psz, bool bAllowSign, int64 nMin, int64 nMax,
                                                  int64 *pnOut)
{
    if (!psz)
        return false;
    bool bNegative = false;
    if (*psz == '-' && bAllowSign) {
        bNegative = true;
        ++psz;
    }
    if (!isdigit((unsigned char)*psz))
        return false;
    // Accumulate as a negative number, which holds INT64_MIN.
    int64 nValue = 0;
    for (; *psz; ++psz) {
        if (!isdigit((unsigned char)*psz))
            return false;
        int nDigit = *psz - '0';
        if (nValue < (INT64_MIN + nDigit) / 10)
            return false;
        nValue = nValue * 10 - nDigit;
    }
    if (!bNegative) {
        if (nValue == INT64_MIN)
            return false;
        nValue = -nValue;
    }
    if (nValue < nMin || nValue > nMax)
        return false;
    *pnOut = nValue;
    return true;
}

// Unsigned 64-bit decimal, digits only, the whole text.
static bool BParseStrictUint64(const char *psz, uint64 *pnOut)
{
    if (!psz || !isdigit((unsigned char)*psz))
        return false;
    uint64 n = 0;
    for (; *psz; ++psz) {
        if (!isdigit((unsigned char)*psz))
            return false;
        uint64 nDigit = (uint64)(*psz - '0');
        if (n > (UINT64_MAX - nDigit) / 10)
            return false;
        n = n * 10 + nDigit;
    }
    *pnOut = n;
    return true;
}

// ---------------------------------------------------------------------------------------------
// KelvoNetworkingIPAddr
// ---------------------------------------------------------------------------------------------

static const uint8 k_rgubIPv4MappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

void KelvoNetworkingIPAddr::Clear()
{
    memset(this, 0, sizeof(*this));
}

bool KelvoNetworkingIPAddr::IsIPv6AllZeros() const
{
    for (uint8 b : m_ipv6)
        if (b)
            return false;
    return true;
}

void KelvoNetworkingIPAddr::SetIPv6(const uint8 *ipv6, uint16 nPort)
{
    memcpy(m_ipv6, ipv6, 16);
    m_port = nPort;
}

void KelvoNetworkingIPAddr::SetIPv4(uint32 nIP, uint16 nPort)
{
    memcpy(m_ipv6, k_rgubIPv4MappedPrefix, 12);
    m_ipv6[12] = uint8(nIP >> 24);
    m_ipv6[13] = uint8(nIP >> 16);
    m_ipv6[14] = uint8(nIP >> 8);
    m_ipv6[15] = uint8(nIP);
    m_port = nPort;
}

bool KelvoNetworkingIPAddr::IsIPv4() const
{
    return memcmp(m_ipv6, k_rgubIPv4MappedPrefix, 12) == 0;
}

uint32 KelvoNetworkingIPAddr::GetIPv4() const
{
    if (!IsIPv4())
        return 0;
    return (uint32(m_ipv6[12]) << 24) | (uint32(m_ipv6[13]) << 16) | (uint32(m_ipv6[14]) << 8) | m_ipv6[15];
}

void KelvoNetworkingIPAddr::SetIPv6LocalHost(uint16 nPort)
{
    Clear();
    m_ipv6[15] = 1;
    m_port = nPort;
}

bool KelvoNetworkingIPAddr::IsLocalHost() const
{
    if (IsIPv4())
        return m_ipv6[12] == 127;
    static const uint8 k_rgubLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return memcmp(m_ipv6, k_rgubLoopback, 16) == 0;
}

bool KelvoNetworkingIPAddr::operator==(const KelvoNetworkingIPAddr &x) const
{
    return memcmp(m_ipv6, x.m_ipv6, 16) == 0 && m_port == x.m_port;
}

void KelvoNetworkingIPAddr::ToString(char *buf, size_t cbBuf, bool bWithPort) const
{
    if (!buf || cbBuf == 0)
        return;
    if (IsIPv4()) {
        if (bWithPort)
            snprintf(buf, cbBuf, "%u.%u.%u.%u:%u", m_ipv6[12], m_ipv6[13], m_ipv6[14], m_ipv6[15], (unsigned)m_port);
        else
            snprintf(buf, cbBuf, "%u.%u.%u.%u", m_ipv6[12], m_ipv6[13], m_ipv6[14], m_ipv6[15]);
        return;
    }
    char szIPv6[48];
    IPv6AddrToString(szIPv6, m_ipv6);
    if (bWithPort)
        snprintf(buf, cbBuf, "[%s]:%u", szIPv6, (unsigned)m_port);
    else
        snprintf(buf, cbBuf, "%s", szIPv6);
}

// The dotted IPv4 form "a.b.c.d" or "a.b.c.d:port", each number plain digits.
static bool BParseDottedIPv4(const char *psz, uint8 *pubOctets, uint16 *pnPort)
{
    for (int i = 0; i < 4; ++i) {
        const char *pStart = psz;
        while (isdigit((unsigned char)*psz))
            ++psz;
        size_t cch = (size_t)(psz - pStart);
        if (cch == 0 || cch > 10)
            return false;
        char szNum[11];
        memcpy(szNum, pStart, cch);
        szNum[cch] = '\0';
        int64 n;
        if (!BParseStrictInt64(szNum, false, 0, 255, &n))
            return false;
        pubOctets[i] = (uint8)n;
        if (i < 3) {
            if (*psz != '.')
                return false;
            ++psz;
        }
    }
    *pnPort = 0;
    if (*psz == '\0')
        return true;
    if (*psz != ':')
        return false;
    int64 nPort;
    if (!BParseStrictInt64(psz + 1, false, 0, 65535, &nPort))
        return false;
    *pnPort = (uint16)nPort;
    return true;
}

bool KelvoNetworkingIPAddr::ParseString(const char *pszStr)
{
    Clear();
    if (!pszStr)
        return false;
    // A text that starts like a dotted IPv4 address ("digits.") is read as one, strictly.
    const char *p = pszStr;
    while (isdigit((unsigned char)*p))
        ++p;
    if (p != pszStr && *p == '.') {
        uint8 rgubOctets[4];
        uint16 nPort;
        if (!BParseDottedIPv4(pszStr, rgubOctets, &nPort))
            return false;
        SetIPv4((uint32(rgubOctets[0]) << 24) | (uint32(rgubOctets[1]) << 16) | (uint32(rgubOctets[2]) << 8) |
                    rgubOctets[3],
                nPort);
        return true;
    }
    uint8 rgubIPv6[16];
    uint32 unPort = 0xFFFFFFFF, unScope = 0;
    if (!BParseIPv6AddrString(pszStr, rgubIPv6, &unPort, &unScope))
        return false;
    if (unPort != 0xFFFFFFFF && unPort > 65535)
        return false;
    SetIPv6(rgubIPv6, unPort == 0xFFFFFFFF ? 0 : (uint16)unPort);
    return true;
}

// ---------------------------------------------------------------------------------------------
// KelvoNetworkingIdentity
// ---------------------------------------------------------------------------------------------

bool BIsValidKelvoID64(uint64 id)
{
    uint32 nAccount = uint32(id);
    uint32 nInstance = uint32(id >> 32) & 0xFFFFF;
    uint32 nType = uint32(id >> 52) & 0xF;
    uint32 nUniverse = uint32(id >> 56);
    if (nUniverse < 1 || nUniverse > 4)
        return false;
    if (nType < 1 || nType > 10)
        return false;
    if (nType == 1)
        return nAccount != 0 && nInstance == 1;
    if (nType == 7)
        return nAccount != 0 && nInstance == 0;
    if (nType == 3)
        return nAccount != 0;
    return true;
}

void KelvoNetworkingIdentity::Clear()
{
    memset(this, 0, sizeof(*this));
}

void KelvoNetworkingIdentity::SetKelvoID64(uint64 id)
{
    Clear();
    m_eType = k_EKelvoNetworkingIdentityType_KelvoID;
    m_cbSize = 8;
    m_kelvoID64 = id;
}

uint64 KelvoNetworkingIdentity::GetKelvoID64() const
{
    return m_eType == k_EKelvoNetworkingIdentityType_KelvoID ? m_kelvoID64 : 0;
}

void KelvoNetworkingIdentity::SetIPAddr(const KelvoNetworkingIPAddr &addr)
{
    Clear();
    m_eType = k_EKelvoNetworkingIdentityType_IPAddress;
    m_cbSize = (int)sizeof(m_ip);
    m_ip = addr;
}

const KelvoNetworkingIPAddr *KelvoNetworkingIdentity::GetIPAddr() const
{
    return m_eType == k_EKelvoNetworkingIdentityType_IPAddress ? &m_ip : nullptr;
}

void KelvoNetworkingIdentity::SetLocalHost()
{
    KelvoNetworkingIPAddr addr;
    addr.SetIPv6LocalHost();
    SetIPAddr(addr);
}

bool KelvoNetworkingIdentity::IsLocalHost() const
{
    return m_eType == k_EKelvoNetworkingIdentityType_IPAddress && m_ip.IsLocalHost();
}

bool KelvoNetworkingIdentity::SetGenericString(const char *pszString)
{
    Clear();
    size_t cch = pszString ? strlen(pszString) : 0;
    if (!pszString || cch >= sizeof(m_szGenericString))
        return false;
    m_eType = k_EKelvoNetworkingIdentityType_GenericString;
    m_cbSize = (int)cch + 1;
    memcpy(m_szGenericString, pszString, cch + 1);
    return true;
}

bool KelvoNetworkingIdentity::SetGenericBytes(const void *data, size_t cbLen)
{
    Clear();
    if (!data || cbLen == 0 || cbLen > sizeof(m_genericBytes))
        return false;
    m_eType = k_EKelvoNetworkingIdentityType_GenericBytes;
    m_cbSize = (int)cbLen;
    memcpy(m_genericBytes, data, cbLen);
    return true;
}

bool KelvoNetworkingIdentity::operator==(const KelvoNetworkingIdentity &x) const
{
    if (m_eType != x.m_eType || m_cbSize != x.m_cbSize)
        return false;
    size_t cb = m_cbSize < 0 ? 0 : (size_t)m_cbSize;
    if (cb > sizeof(m_reserved))
        cb = sizeof(m_reserved);
    return memcmp(m_reserved, x.m_reserved, cb) == 0;
}

void KelvoNetworkingIdentity::ToString(char *buf, size_t cbBuf) const
{
    if (!buf || cbBuf == 0)
        return;
    switch (m_eType) {
    case k_EKelvoNetworkingIdentityType_Invalid:
        snprintf(buf, cbBuf, "invalid");
        break;
    case k_EKelvoNetworkingIdentityType_IPAddress:
        snprintf(buf, cbBuf, "ip:");
        if (cbBuf > 4)
            m_ip.ToString(buf + 3, cbBuf - 3, m_ip.m_port != 0);
        break;
    case k_EKelvoNetworkingIdentityType_GenericString:
        snprintf(buf, cbBuf, "str:%.*s", (int)sizeof(m_szGenericString), m_szGenericString);
        break;
    case k_EKelvoNetworkingIdentityType_GenericBytes: {
        snprintf(buf, cbBuf, "gen:");
        if (cbBuf >= 6) {
            size_t nBytes = (cbBuf - 5) / 2;
            size_t cbHave = m_cbSize < 0 ? 0 : (size_t)m_cbSize;
            if (cbHave > sizeof(m_genericBytes))
                cbHave = sizeof(m_genericBytes);
            if (nBytes > cbHave)
                nBytes = cbHave;
            char *p = buf + 4;
            for (size_t i = 0; i < nBytes; ++i, p += 2)
                snprintf(p, 3, "%02x", m_genericBytes[i]);
            *p = '\0';
        }
        break;
    }
    case k_EKelvoNetworkingIdentityType_UnknownForm:
        snprintf(buf, cbBuf, "%.*s", (int)sizeof(m_szUnknownRawString), m_szUnknownRawString);
        break;
    case k_EKelvoNetworkingIdentityType_KelvoID:
        snprintf(buf, cbBuf, "kelvoid:%llu", (unsigned long long)m_kelvoID64);
        break;
    case k_EKelvoNetworkingIdentityType_XboxPairwiseID:
        snprintf(buf, cbBuf, "xboxpwid:%.*s", (int)sizeof(m_szXboxPairwiseID), m_szXboxPairwiseID);
        break;
    case k_EKelvoNetworkingIdentityType_PSNID:
        snprintf(buf, cbBuf, "psn:%llu", (unsigned long long)m_PSNID);
        break;
    default:
        snprintf(buf, cbBuf, "bad_type:%d", (int)m_eType);
        break;
    }
}

// Longest prefix of an identity text in an unknown form.
constexpr size_t k_cchMaxUnknownPrefix = 16;

static bool BParseIdentityInto(KelvoNetworkingIdentity *pId, size_t cbSize, const char *pszStr)
{
    if (!pszStr || !*pszStr)
        return false;
    // Bytes of data the caller's object can hold (it may be smaller than ours).
    size_t cbData = cbSize - 8;
    size_t cchStr = strlen(pszStr);

    if (strncmp(pszStr, "kelvoid:", 8) == 0) {
        uint64 id;
        if (!BParseStrictUint64(pszStr + 8, &id) || !BIsValidKelvoID64(id))
            return false;
        pId->m_eType = k_EKelvoNetworkingIdentityType_KelvoID;
        pId->m_cbSize = 8;
        pId->m_kelvoID64 = id;
        return true;
    }
    if (strncmp(pszStr, "xboxpwid:", 9) == 0) {
        size_t cch = cchStr - 9;
        if (cch < 1 || cch > 32 || cch >= cbData)
            return false;
        pId->m_eType = k_EKelvoNetworkingIdentityType_XboxPairwiseID;
        pId->m_cbSize = (int)cch + 1;
        memcpy(pId->m_szXboxPairwiseID, pszStr + 9, cch + 1);
        return true;
    }
    if (strncmp(pszStr, "psn:", 4) == 0) {
        uint64 id;
        if (!BParseStrictUint64(pszStr + 4, &id))
            return false;
        pId->m_eType = k_EKelvoNetworkingIdentityType_PSNID;
        pId->m_cbSize = 8;
        pId->m_PSNID = id;
        return true;
    }
    if (strncmp(pszStr, "ip:", 3) == 0) {
        KelvoNetworkingIPAddr addr;
        if (!addr.ParseString(pszStr + 3))
            return false;
        pId->m_eType = k_EKelvoNetworkingIdentityType_IPAddress;
        pId->m_cbSize = (int)sizeof(addr);
        memcpy(&pId->m_ip, &addr, sizeof(addr));
        return true;
    }
    if (strncmp(pszStr, "str:", 4) == 0) {
        size_t cch = cchStr - 4;
        if (cch > 31 || cch >= cbData)
            return false;
        pId->m_eType = k_EKelvoNetworkingIdentityType_GenericString;
        pId->m_cbSize = (int)cch + 1;
        memcpy(pId->m_szGenericString, pszStr + 4, cch + 1);
        return true;
    }
    if (strncmp(pszStr, "gen:", 4) == 0) {
        size_t cch = cchStr - 4;
        if (cch < 2 || cch > 64 || (cch & 1) || cch / 2 >= cbData)
            return false;
        for (size_t i = 0; i < cch / 2; ++i) {
            int hi = V_HexCharToNibble(pszStr[4 + 2 * i]);
            int lo = V_HexCharToNibble(pszStr[5 + 2 * i]);
            if (hi < 0 || lo < 0)
                return false;
            pId->m_genericBytes[i] = (uint8)(hi * 16 + lo);
        }
        pId->m_eType = k_EKelvoNetworkingIdentityType_GenericBytes;
        pId->m_cbSize = (int)(cch / 2);
        return true;
    }
    // An unknown form "prefix:rest": 1-16 characters of a-z, 0-9 and '_' before the colon.
    size_t cchPrefix = 0;
    while (pszStr[cchPrefix] && (islower((unsigned char)pszStr[cchPrefix]) || isdigit((unsigned char)pszStr[cchPrefix]) ||
                                 pszStr[cchPrefix] == '_'))
        ++cchPrefix;
    if (cchPrefix < 1 || cchPrefix > k_cchMaxUnknownPrefix || pszStr[cchPrefix] != ':')
        return false;
    if (cchStr + 1 > sizeof(pId->m_szUnknownRawString) || cchStr + 1 > cbData)
        return false;
    pId->m_eType = k_EKelvoNetworkingIdentityType_UnknownForm;
    pId->m_cbSize = (int)cchStr + 1;
    memcpy(pId->m_szUnknownRawString, pszStr, cchStr + 1);
    return true;
}

bool KelvoNetworkingIdentity::ParseString(size_t cbIdentitySize, const char *pszStr)
{
    if (cbIdentitySize < 32)
        return false;
    if (cbIdentitySize > sizeof(*this))
        cbIdentitySize = sizeof(*this);
    memset(this, 0, cbIdentitySize);
    if (BParseIdentityInto(this, cbIdentitySize, pszStr))
        return true;
    memset(this, 0, cbIdentitySize);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

std::string KelvoNetworkingSocketsLib::IndentText(const char *pszText)
{
    std::string sOut;
    if (!pszText || !*pszText)
        return sOut;
    sOut.push_back('\t');
    for (const char *p = pszText; *p; ++p) {
        sOut.push_back(*p);
        if ((*p == '\n' || *p == '\r') && p[1] != '\0' && p[1] != '\n' && p[1] != '\r')
            sOut.push_back('\t');
    }
    return sOut;
}

uint32 KelvoNetworkingSocketsLib::MurmurHash3_x86_32(const void *pData, size_t cbData)
{
    return MurmurHash3_32(pData, (uint64)cbData, 0, false);
}

const char *KelvoNetworkingSocketsLib::GetAvailabilityString(EKelvoNetworkingAvailability a)
{
    switch (a) {
    case k_EKelvoNetworkingAvailability_DependencyUnavailable:
        return "Dependency unavailable";
    case k_EKelvoNetworkingAvailability_Failed:
        return "Failed";
    case k_EKelvoNetworkingAvailability_Previously:
        return "Lost";
    case k_EKelvoNetworkingAvailability_Retrying:
        return "Retrying";
    case k_EKelvoNetworkingAvailability_NotAttempted:
        return "Not Attempted";
    case k_EKelvoNetworkingAvailability_Waiting:
        return "Waiting";
    case k_EKelvoNetworkingAvailability_Attempting:
        return "Attempting";
    case k_EKelvoNetworkingAvailability_OK:
        return "OK";
    }
    Assert(false);
    return "???";
}
