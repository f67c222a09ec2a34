// IPv4/IPv6 addresses, addresses with a port, address ranges and address-family sets.
//
// CIPAddress keeps an IPv4 address as a host-order 32-bit value in its first four bytes and an
// IPv6 address as 16 bytes in network order. Text forms: RFC 5952 for IPv6 output; the parser
// takes dotted IPv4 with an optional ":port", and IPv6 with an optional "%scope", optional
// brackets and one of the port forms ":", ".", "#", "P", "p" or " port ".
#pragma once

#include <cstddef>
#include <utility>

#include "kbase/ktypes.h"

struct sockaddr;

enum EIPType
{
    k_EIPTypeInvalid = 0,
    k_EIPTypeLoopback = 1,   // the loopback address of whatever family a socket uses
    k_EIPTypeBroadcast = 2,  // the broadcast address of whatever family a socket uses
    k_EIPTypeV4 = 3,
    k_EIPTypeV6 = 4,
};

// Compact form of an address: 16 bytes and a family code (0 IPv4 with the host-order value in
// the first four bytes, 1 IPv6).
struct IPAddressRecord_t
{
    uint8 m_rgubAddress[16];
    uint32 m_unFamily;
};

// Writes the RFC 5952 text of 16 IPv6 bytes (lower case, no leading zeros, the longest run of two
// or more zero groups as "::", never a dotted tail). pszOut must hold 40 bytes.
void IPv6AddrToString(char *pszOut, const uint8 *pubIPv6);

// Parses IPv6 text with optional blanks, brackets, "%scope" and port. *punPort receives
// 0xFFFFFFFF when the text has no port; a port in the text without punPort fails.
bool BParseIPv6AddrString(const char *pszText, uint8 *pubIPv6Out, uint32 *punPort, uint32 *punScope);

class CIPAddress
{
public:
    CIPAddress() { Clear(); }

    // Cleared: IPv4 with value 0, scope 0.
    void Clear();

    EIPType GetType() const { return (EIPType)m_usType; }
    void SetType(EIPType eType) { m_usType = (uint16)eType; }

    uint32 GetIPv4() const { return m_unIPv4; }
    void SetIPv4(uint32 unHostOrder);
    const uint8 *GetIPv6Address() const { return m_rgubIPv6; }
    uint32 GetIPv6Scope() const { return m_unIPv6Scope; }
    void SetIPv6(const uint8 *pubIPv6, uint32 unScope = 0);
    void SetIPv6Scope(uint32 unScope) { m_unIPv6Scope = unScope; }

    bool BIsIPv4Mapped() const;

    // Text. pusPort: print the address with this port ("a.b.c.d:p", "[v6%scope]:p").
    void ToString(char *pszOut, size_t cchOut, const uint16 *pusPort = nullptr) const;
    bool BSetFromString(const char *pszText, uint16 *pusPortOut = nullptr);

    // Classification (an IPv4-mapped address is tested as IPv4).
    bool BIsValid() const;
    bool BIsLoopback() const;
    bool BIsBroadcast() const;
    bool BIsPrivateAddress() const;

    // Conversion.
    void GetIPv6Bytes(uint8 *pubOut16) const;
    void UnmapIPv4();
    bool ConvertToMappedIPv6();
    bool BSetFromSockaddr(const sockaddr *pSockaddr, size_t cubSockaddr, uint16 *pusPortOut = nullptr);
    void ToAddressRecord(IPAddressRecord_t *pRecord) const;
    bool BSetFromAddressRecord(const IPAddressRecord_t &record);

    // Comparison and hashing (the scope id is not compared).
    bool BEqual(const CIPAddress &other) const;
    bool BLess(const CIPAddress &other) const;
    bool BLessOrEqual(const CIPAddress &other) const { return BEqual(other) || BLess(other); }
    uint32 GetHash() const;

    // Network-prefix keys for grouping addresses (IPv4 bits 8..32, IPv6 bits 32..64).
    uint64 GetNetworkPrefix(uint32 unNetworkBitsIPv4, uint32 unNetworkBitsIPv6) const;
    uint64 GetNetworkPrefixUnmapped(uint32 unNetworkBitsIPv4, uint32 unNetworkBitsIPv6) const;
    void SetFromNetworkPrefix(uint64 ulKey);

    // Numeric text, or a host name with an optional ":port", answered from the name cache when
    // possible (see ipaddress_resolve.h for the modes). Blocks while the name is looked up.
    bool BSetFromStringWithDNS(const char *pszText, int nLookupMode, uint16 *pusPortOut = nullptr);

    union
    {
        uint8 m_rgubIPv6[16];
        uint32 m_unIPv4;
    };
    uint32 m_unIPv6Scope;
    uint16 m_usType;
};

class CIPAndPort : public CIPAddress
{
public:
    CIPAndPort() : m_usPort(0) {}
    CIPAndPort(const CIPAddress &addr, uint16 usPort) : CIPAddress(addr), m_usPort(usPort) {}

    uint16 GetPort() const { return m_usPort; }
    void SetPort(uint16 usPort) { m_usPort = usPort; }
    const CIPAddress &GetAddress() const { return *this; }

    void ToString(char *pszOut, size_t cchOut, bool bAddressOnly = false) const;

    // getsockname of the socket; false when that fails.
    bool BSetFromSocketName(int hSocket);
    // Writes a sockaddr_in (16 bytes) or sockaddr_in6 (28 bytes); returns the length, 0 when
    // the output is too small or the kind cannot be written.
    size_t ToSockaddr(void *pOut, size_t cubOut) const;
    // Always a sockaddr_in6 (IPv4 as IPv4-mapped); only zeroes the output when it is too small.
    void ToSockaddrIPv6(void *pOut, size_t cubOut) const;

    bool BEqual(const CIPAndPort &other, bool bIgnorePort = false) const;
    bool BLess(const CIPAndPort &other) const;
    uint32 GetHash() const;

    uint16 m_usPort;
};

// A range of addresses: base (host bits cleared), last address (host bits set), prefix length.
class CIPSubnet
{
public:
    CIPSubnet() { Clear(); }
    void Clear();

    bool BSetFromIPAndPrefix(const CIPAddress &addr, uint32 unPrefix);
    void SetFromIPAndPrefixes(const CIPAddress &addr, uint8 unPrefixIPv4, uint8 unPrefixIPv6);
    // The same with the prefixes as a pair (IPv4 first).
    void SetFromIPAndPrefixes(const CIPAddress &addr, const std::pair<uint8, uint8> &prefixes)
    {
        SetFromIPAndPrefixes(addr, prefixes.first, prefixes.second);
    }
    void SetFromIP(const CIPAddress &addr);
    bool BSetFromString(const char *pszText);
    void SetIPv4Netmask(uint32 unMask);
    bool BSetFromIPv4AndNetmask(const CIPAddress &baseIP, uint32 unMask);
    bool BSetFromIPv6AndNetmask(const CIPAddress &baseIP, const uint8 *pubMask16);
    uint32 GetIPv4Netmask() const;
    void ToString(char *pszOut, size_t cchOut) const;
    uint64 GetNetworkPrefix() const;

    const CIPAddress &GetBaseIP() const { return m_BaseIP; }
    const CIPAddress &GetLastIP() const { return m_LastIP; }
    uint8 GetPrefixLength() const { return m_unPrefixLength; }

    CIPAddress m_BaseIP;
    CIPAddress m_LastIP;
    uint8 m_unPrefixLength;
};

// Address-family sets: 1 IPv4, 2 IPv6, 3 both; 0 and 4 mean not known.
int GetFamiliesForAddress(int nMode, EIPType eAddressType);
bool BIPFamiliesOverlap(int nServerFamilies, int nClientFamilies, bool bDefault);
