// The discovery socket.
#include "streaming/client/servers/discoverysocket.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kbase/dbg.h"
#include "kutil/utlbuffer.h"

namespace
{
std::atomic<bool> g_bBroadcastsEnabled{ true };

CIPAndPort AllNodes(uint32 unScope, uint16 usPort)
{
	static const uint8 k_rgubAllNodes[16] = { 0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
	CIPAddress adr;
	adr.SetIPv6(k_rgubAllNodes, unScope);
	return CIPAndPort(adr, usPort);
}
// Errors of sendto that say the destination's network cannot be reached from here, not that the
// socket is broken.
bool BIsUnreachableNetworkError(int nError)
{
	switch (nError) {
	case ENETUNREACH:
	case EHOSTUNREACH:
	case ENETDOWN:
	case EADDRNOTAVAIL:
	case EACCES:
	case EPERM:
		return true;
	default:
		return false;
	}
}
} // namespace

void SetDiscoveryBroadcastsEnabled(bool bEnabled)
{
	g_bBroadcastsEnabled = bEnabled;
}

bool BDiscoveryBroadcastsEnabled()
{
	return g_bBroadcastsEnabled;
}

bool CDiscoverySocket::BCreate()
{
	Close();
	m_hSocket = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
	m_bIPv6 = m_hSocket >= 0;
	if (m_hSocket < 0)
		m_hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
	if (m_hSocket < 0) {
		LogMessage("Couldn't create discovery network socket\n");
		return false;
	}
	int nOne = 1;
	if (setsockopt(m_hSocket, SOL_SOCKET, SO_BROADCAST, &nOne, sizeof(nOne)) != 0)
		LogMessage("Warning: Couldn't set SO_BROADCAST on discovery network socket\n");
	if (m_bIPv6) {
		int nZero = 0;
		if (setsockopt(m_hSocket, IPPROTO_IPV6, IPV6_V6ONLY, &nZero, sizeof(nZero)) != 0)
			LogMessage("Warning: Couldn't clear IPV6_V6ONLY on discovery network socket\n");
		ipv6_mreq mreq;
		memset(&mreq, 0, sizeof(mreq));
		mreq.ipv6mr_multiaddr.s6_addr[0] = 0xFF;
		mreq.ipv6mr_multiaddr.s6_addr[1] = 0x02;
		mreq.ipv6mr_multiaddr.s6_addr[15] = 0x01;
		mreq.ipv6mr_interface = 0;
		if (setsockopt(m_hSocket, IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP, &mreq, sizeof(mreq)) != 0)
			LogMessage("Warning: Couldn't set IPV6_ADD_MEMBERSHIP on discovery network socket\n");
	}
	int nBind;
	if (m_bIPv6) {
		sockaddr_in6 sin6;
		memset(&sin6, 0, sizeof(sin6));
		sin6.sin6_family = AF_INET6;
		nBind = bind(m_hSocket, reinterpret_cast<sockaddr *>(&sin6), sizeof(sin6));
	} else {
		sockaddr_in sin;
		memset(&sin, 0, sizeof(sin));
		sin.sin_family = AF_INET;
		nBind = bind(m_hSocket, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
	}
	if (nBind != 0)
		LogMessage("Warning: Couldn't bind discovery port %d\n", (int)k_nDiscoveryPort);
	int nFlags = fcntl(m_hSocket, F_GETFL, 0);
	fcntl(m_hSocket, F_SETFL, (nFlags < 0 ? 0 : nFlags) | O_NONBLOCK);
	return true;
}

void CDiscoverySocket::Close()
{
	if (m_hSocket >= 0)
		close(m_hSocket);
	m_hSocket = -1;
}

bool CDiscoverySocket::BReceive(CIPAndPort &adrFrom, CUtlBuffer &buf)
{
	buf.Clear();
	if (m_hSocket < 0)
		return false;
	buf.EnsureCapacity(k_cubDiscoveryReceive);
	sockaddr_storage from;
	socklen_t cubFrom = sizeof(from);
	ssize_t cub = recvfrom(m_hSocket, buf.Base(), k_cubDiscoveryReceive, 0, reinterpret_cast<sockaddr *>(&from), &cubFrom);
	if (cub <= 0)
		return false;
	uint16 usPort = 0;
	CIPAddress adr;
	if (!adr.BSetFromSockaddr(reinterpret_cast<sockaddr *>(&from), cubFrom, &usPort))
		adr.Clear();
	adr.UnmapIPv4();
	adrFrom = CIPAndPort(adr, usPort);
	buf.SeekPut(CUtlBuffer::SEEK_HEAD, (int)cub);
	return true;
}

std::vector<CIPAndPort> CDiscoverySocket::GetSendDestinations(const CIPAndPort &adrTo) const
{
	std::vector<CIPAndPort> vec;
	if (!adrTo.BIsBroadcast()) {
		vec.push_back(adrTo);
		return vec;
	}
	if (!BDiscoveryBroadcastsEnabled())
		return vec;
	ifaddrs *pAddrs = nullptr;
	if (getifaddrs(&pAddrs) == 0) {
		for (ifaddrs *p = pAddrs; p; p = p->ifa_next) {
			if (!p->ifa_addr || !(p->ifa_flags & IFF_UP) || (p->ifa_flags & IFF_LOOPBACK) || (p->ifa_flags & IFF_POINTOPOINT))
				continue;
			if (p->ifa_addr->sa_family == AF_INET) {
				if (!(p->ifa_flags & IFF_BROADCAST) || !p->ifa_broadaddr || p->ifa_broadaddr->sa_family != AF_INET)
					continue;
				CIPAddress adr;
				if (adr.BSetFromSockaddr(p->ifa_broadaddr, sizeof(sockaddr_in)) && adr.GetIPv4() != 0)
					vec.emplace_back(adr, adrTo.GetPort());
			} else if (p->ifa_addr->sa_family == AF_INET6) {
				const sockaddr_in6 *pSin6 = reinterpret_cast<const sockaddr_in6 *>(p->ifa_addr);
				if (pSin6->sin6_scope_id != 0)
					vec.push_back(AllNodes(pSin6->sin6_scope_id, adrTo.GetPort()));
			}
		}
		freeifaddrs(pAddrs);
	}
	if (vec.empty()) {
		vec.push_back(adrTo);
		if (m_bIPv6)
			vec.push_back(AllNodes(0, adrTo.GetPort()));
	}
	return vec;
}

bool CDiscoverySocket::BSend(const CUtlBuffer &buf, const CIPAndPort &adrTo)
{
	const std::vector<CIPAndPort> vecTo = GetSendDestinations(adrTo);
	if (vecTo.empty())
		return false;
	const int cubData = buf.TellPut();
	for (int nRecreations = 0;; ++nRecreations) {
		size_t cFailures = 0;
		// Failures the socket itself caused; a network that cannot be reached (no broadcast route,
		// no interface) is no fault of the socket, and a new socket would lose the answers the
		// old one is owed.
		size_t cSocketFailures = 0;
		for (const CIPAndPort &adr : vecTo) {
			sockaddr_storage to;
			memset(&to, 0, sizeof(to));
			socklen_t cubTo;
			if (m_bIPv6) {
				adr.ToSockaddrIPv6(&to, sizeof(to));
				cubTo = sizeof(sockaddr_in6);
			} else {
				cubTo = (socklen_t)adr.ToSockaddr(&to, sizeof(to));
			}
			ssize_t cubSent = m_hSocket >= 0 && cubTo
				? sendto(m_hSocket, buf.Base(), (size_t)cubData, MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&to), cubTo)
				: -1;
			if (cubSent < 0) {
				if (errno != EHOSTUNREACH || m_hSocket < 0)
					++cFailures;
				if (m_hSocket < 0 || !BIsUnreachableNetworkError(errno))
					++cSocketFailures;
			} else if (cubSent != cubData) {
				LogMessage("Couldn't send message, wrote %d, errno = %d\n", (int)cubSent, errno);
				++cFailures;
				++cSocketFailures;
			}
		}
		if (cFailures < vecTo.size())
			return true;
		if (!adrTo.BIsBroadcast() || nRecreations >= 2 || cSocketFailures == 0)
			return false;
		LogMessage("Couldn't send message, trying to recreate socket\n");
		Close();
		BCreate();
	}
}
