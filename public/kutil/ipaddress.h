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
// 0xFFFFFFFF when the text has no port; a port in the text without punPort fails. False, with
// every output untouched, for null arguments or text that is not one such address (a second
// "::", a group of five digits, a scope that is no 32-bit number, a port over 65535 or anything
// after it).
bool BParseIPv6AddrString(const char *pszText, uint8 *pubIPv6Out, uint32 *punPort, uint32 *punScope);

class CIPAddress
{
public:
    CIPAddress() { Clear(); }

    // Cleared: IPv4 with value 0, scope 0.
    void Clear();

    // The kind as stored; k_EIPTypeInvalid only when set so (Clear gives IPv4), never a failure.
    EIPType GetType() const { return (EIPType)m_usType; }
    void SetType(EIPType eType) { m_usType = (uint16)eType; }

    uint32 GetIPv4() const { return m_unIPv4; }
    void SetIPv4(uint32 unHostOrder);
    // The 16 bytes (for an IPv4 address its host-order value, then zeros); never null.
    const uint8 *GetIPv6Address() const { return m_rgubIPv6; }
    uint32 GetIPv6Scope() const { return m_unIPv6Scope; }
    void SetIPv6(const uint8 *pubIPv6, uint32 unScope = 0);
    void SetIPv6Scope(uint32 unScope) { m_unIPv6Scope = unScope; }

    // Whether it is an IPv6 address of the form ::ffff:a.b.c.d; false for every IPv4 address.
    bool BIsIPv4Mapped() const;

    // Text. pusPort: print the address with this port ("a.b.c.d:p", "[v6%scope]:p"). Loopback
    // and broadcast kinds print as those words, an unknown kind as "unknown"; the text is cut to
    // cchOut (nothing is written for 0).
    void ToString(char *pszOut, size_t cchOut, const uint16 *pusPort = nullptr) const;
    // Dotted IPv4 with an optional ":port" (characters after the scanned fields are ignored), or
    // IPv6 as BParseIPv6AddrString takes it. False, with the address cleared and *pusPortOut 0,
    // for null or empty text, a part over 255, a port over 65535, or text that is neither; a
    // port in IPv6 text without pusPortOut fails too.
    bool BSetFromString(const char *pszText, uint16 *pusPortOut = nullptr);

    // Classification (an IPv4-mapped address is tested as IPv4). False for the invalid kind;
    // a kind the test does not know (loopback for BIsValid, an unknown value for all) fails an
    // assertion and gives false, except that the loopback kind is private.
    bool BIsValid() const;
    bool BIsLoopback() const;
    bool BIsBroadcast() const;
    bool BIsPrivateAddress() const;

    // Conversion.
    // The IPv6 form into 16 bytes: IPv4 as mapped, the loopback and broadcast kinds as ::1 and
    // ff02::1, zeros for the invalid kind (and for an unknown one, after a failed assertion).
    void GetIPv6Bytes(uint8 *pubOut16) const;
    void UnmapIPv4();
    // IPv4 becomes its mapped IPv6 form; false, nothing changed, for any other kind.
    bool ConvertToMappedIPv6();
    // From a sockaddr_in or sockaddr_in6 (the port into *pusPortOut). False, with the address
    // cleared, for another family, and after a failed assertion for a null or short sockaddr.
    bool BSetFromSockaddr(const sockaddr *pSockaddr, size_t cubSockaddr, uint16 *pusPortOut = nullptr);
    // The record of the unmapped address; all zeros (family 0) for a kind that is neither IPv4 nor
    // IPv6, never a failure.
    void ToAddressRecord(IPAddressRecord_t *pRecord) const;
    // False, with the address cleared, for a family code other than 0 and 1.
    bool BSetFromAddressRecord(const IPAddressRecord_t &record);

    // Comparison and hashing (the scope id is not compared). Addresses of different kinds are
    // never equal, and two of the same kind other than IPv4 and IPv6 are not equal either;
    // ordering is by kind first. None can fail.
    bool BEqual(const CIPAddress &other) const;
    bool BLess(const CIPAddress &other) const;
    bool BLessOrEqual(const CIPAddress &other) const { return BEqual(other) || BLess(other); } // never fails
    // Never fails; a kind other than IPv4 and IPv6 hashes its kind (an unknown one after a
    // failed assertion).
    uint32 GetHash() const;

    // Network-prefix keys for grouping addresses (IPv4 bits 8..32, IPv6 bits 32..64). 0 for bits
    // outside those ranges and for other kinds, after a failed assertion.
    uint64 GetNetworkPrefix(uint32 unNetworkBitsIPv4, uint32 unNetworkBitsIPv6) const;
    uint64 GetNetworkPrefixUnmapped(uint32 unNetworkBitsIPv4, uint32 unNetworkBitsIPv6) const;
    void SetFromNetworkPrefix(uint64 ulKey);

    // Numeric text, or a host name with an optional ":port", answered from the name cache when
    // possible (see ipaddress_resolve.h for the modes). Blocks while the name is looked up (and
    // logs doing so on the main thread). False for null or empty text and a name that does not
    // resolve: the address is then cleared, and a port in the text may already be in
    // *pusPortOut. A resolved answer is cached for 5 s.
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
    const CIPAddress &GetAddress() const { return *this; } // the address part; never fails

    // As CIPAddress::ToString with the port (none when bAddressOnly).
    void ToString(char *pszOut, size_t cchOut, bool bAddressOnly = false) const;

    // getsockname of the socket; false when that fails (or the socket is of another family,
    // the address then cleared).
    bool BSetFromSocketName(int hSocket);
    // Writes a sockaddr_in (16 bytes) or sockaddr_in6 (28 bytes); returns the length, 0 when
    // the output is too small or the kind cannot be written (a failed assertion either way; the
    // output is zeroed).
    size_t ToSockaddr(void *pOut, size_t cubOut) const;
    // Always a sockaddr_in6 (IPv4 as IPv4-mapped); only zeroes the output when it is too small
    // (after a failed assertion).
    void ToSockaddrIPv6(void *pOut, size_t cubOut) const;

    // As CIPAddress::BEqual, the ports compared too unless bIgnorePort.
    bool BEqual(const CIPAndPort &other, bool bIgnorePort = false) const;
    // Address first, then port; never fails.
    bool BLess(const CIPAndPort &other) const;
    // As CIPAddress::GetHash, over the port too.
    uint32 GetHash() const;

    uint16 m_usPort;
};

// A range of addresses: base (host bits cleared), last address (host bits set), prefix length.
class CIPSubnet
{
public:
    CIPSubnet() { Clear(); }
    void Clear();

    // False, with the subnet cleared, for an address that is neither IPv4 nor IPv6 or a prefix
    // longer than its family (32 or 128).
    bool BSetFromIPAndPrefix(const CIPAddress &addr, uint32 unPrefix);
    // The prefix of the unmapped address's family; a bad prefix leaves the subnet cleared.
    void SetFromIPAndPrefixes(const CIPAddress &addr, uint8 unPrefixIPv4, uint8 unPrefixIPv6);
    // The same with the prefixes as a pair (IPv4 first).
    void SetFromIPAndPrefixes(const CIPAddress &addr, const std::pair<uint8, uint8> &prefixes)
    {
        SetFromIPAndPrefixes(addr, prefixes.first, prefixes.second);
    }
    void SetFromIP(const CIPAddress &addr);
    // "address" (a single address) or "address/length" (the length 1 to 3 decimal digits), the
    // text cut to 127 characters. False, with the subnet cleared, for null text, a text starting
    // with '/', an address CIPAddress::BSetFromString refuses, or a length that is missing, not
    // digits only or longer than the family's.
    bool BSetFromString(const char *pszText);
    // Nothing on a subnet that is not IPv4.
    void SetIPv4Netmask(uint32 unMask);
    // False, nothing changed, for a base that is not IPv4 (after a failed assertion). The mask
    // is taken as contiguous: its length is its count of leading ones.
    bool BSetFromIPv4AndNetmask(const CIPAddress &baseIP, uint32 unMask);
    // The length is the mask's leading ones. False for a base that is not IPv6 (after a failed
    // assertion) or a null mask, nothing changed.
    bool BSetFromIPv6AndNetmask(const CIPAddress &baseIP, const uint8 *pubMask16);
    // The mask of the prefix length; on a subnet that is not IPv4 it fails an assertion and
    // gives the mask of that length all the same.
    uint32 GetIPv4Netmask() const;
    // "base/length", cut to cchOut.
    void ToString(char *pszOut, size_t cchOut) const;
    // As CIPAddress::GetNetworkPrefixUnmapped of the base with the prefix length: 0 when the
    // length is outside that range (after a failed assertion).
    uint64 GetNetworkPrefix() const;

    const CIPAddress &GetBaseIP() const { return m_BaseIP; }
    const CIPAddress &GetLastIP() const { return m_LastIP; }
    uint8 GetPrefixLength() const { return m_unPrefixLength; }

    CIPAddress m_BaseIP;
    CIPAddress m_LastIP;
    uint8 m_unPrefixLength;
};

// Address-family sets: 1 IPv4, 2 IPv6, 3 both; 0 and 4 mean not known.
// The set a host in lookup mode nMode (0 ... 4) reaches for an address of the type; a mode out of
// range or a type other than IPv4 and IPv6 gives nMode back, after a failed assertion.
int GetFamiliesForAddress(int nMode, EIPType eAddressType);
// Whether the two sets share a family; bDefault when either is not known, and false (after a
// failed assertion) for a server set out of range.
bool BIPFamiliesOverlap(int nServerFamilies, int nClientFamilies, bool bDefault);
