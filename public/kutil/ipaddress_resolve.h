// Host-name resolution into CIPAddress / CIPAndPort, with a small cache of recent answers.
//
// Lookup modes (getaddrinfo hints):
//   0  IPv4 only                         (AF_INET)
//   1  IPv6, IPv4 as mapped, addrconfig  (AF_INET6, AI_V4MAPPED | AI_ADDRCONFIG)
//   2  any family, addrconfig            (AF_UNSPEC, AI_ADDRCONFIG)
//   3  any family, IPv4 also as mapped   (AF_UNSPEC, AI_V4MAPPED | AI_ALL)
//   4  IPv6 only                         (AF_INET6)
// Every call blocks the calling thread while the name is looked up.
#pragma once

#include "kutil/ipaddress.h"
#include "kutil/utlvector.h"

struct addrinfo;

// Resolves the name: the first answer into *pSingleOutput and every answer appended to the vector
// (an answer of another family as a cleared address), either output may be null. False, with
// both outputs untouched, when the name is null or empty, does not resolve, or both outputs are
// null (a failed assertion). A mode out of range fails an assertion and looks up any family.
// Logs when called on the main thread, which it blocks.
bool BResolveHostString(const char *pszHostName, int nLookupMode, CUtlVector<CIPAddress> *pvecAddressesOut,
                        CIPAddress *pSingleOutput);
bool BResolveHostString(const char *pszHostName, int nLookupMode, CUtlVector<CIPAndPort> *pvecAddressesOut,
                        CIPAndPort *pSingleOutput);

// A numeric address is taken as it is; otherwise the text up to its first ":" is resolved. The
// answers are appended to vecOut; false, vecOut untouched, for null text or a name that does not
// resolve (as BResolveHostString).
bool ResolveAddresses(const char *pszText, int nLookupMode, CUtlVector<CIPAddress> &vecOut);
// As ResolveAddresses; the text after the first ":" is the port given to every element of the
// vector (0 when it is not a number).
bool ResolveAddressesAndPorts(const char *pszText, int nLookupMode, CUtlVector<CIPAndPort> &vecOut);

// Test seams: the function that stands in for getaddrinfo (results are freed with
// freeaddrinfo, so a stand-in must return lists from the real getaddrinfo), and the wall clock
// that the name cache's expiry reads. nullptr restores the real one.
typedef int (*GetAddrInfoFn_t)(const char *pszNode, const char *pszService, const addrinfo *pHints,
                               addrinfo **ppResult);
typedef int64 (*WallClockFn_t)();
void SetHostResolverForTesting(GetAddrInfoFn_t pfnResolver);
void SetDNSCacheClockForTesting(WallClockFn_t pfnClock);
// Empties the name cache (tests start from a known state).
void ClearDNSCacheForTesting();
