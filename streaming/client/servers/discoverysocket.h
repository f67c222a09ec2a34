// The one UDP socket of LAN discovery: IPv6 dual stack (IPv4 when that fails), broadcast allowed,
// the all-nodes group joined, bound to an ephemeral port, non-blocking. A send to the broadcast
// address goes to every up, non-loopback, non-point-to-point network: the directed IPv4
// broadcast of each IPv4 interface and ff02::1 on each link-local IPv6 scope.
#pragma once

#include <vector>

#include "kbase/ktypes.h"
#include "kutil/ipaddress.h"

class CUtlBuffer;

constexpr uint16 k_nDiscoveryPort = 27036;
constexpr uint16 k_nWakeOnLANPort = 9;
// Receive room: a longer datagram is cut and then fails the frame checks.
constexpr int k_cubDiscoveryReceive = 1500;

// Process-wide switch for sends to the broadcast address (on by default). Off, such a send goes
// nowhere and fails, and unicasts are unchanged: a client that reaches its host on loopback by
// its known-server record turns it off so that no broadcast leaves the machine. Any thread.
void SetDiscoveryBroadcastsEnabled(bool bEnabled);
bool BDiscoveryBroadcastsEnabled();

class CDiscoverySocket
{
public:
	CDiscoverySocket() = default;
	~CDiscoverySocket() { Close(); }
	CDiscoverySocket(const CDiscoverySocket &) = delete;
	CDiscoverySocket &operator=(const CDiscoverySocket &) = delete;

	// Closes any socket it had and opens a new one. False only when no socket at all can be made
	// ("Couldn't create discovery network socket"); an option or the bind that fails is a
	// warning line and the socket is kept.
	bool BCreate();
	// One waiting datagram as the buffer's whole content; false, the buffer emptied, when none
	// waits, on a receive error or without a socket.
	bool BReceive(CIPAndPort &adrFrom, CUtlBuffer &buf);
	// True when at least one copy went out, and also when the copies that did not were refused
	// with EHOSTUNREACH. False (socket kept) when there is nowhere to send or every copy failed
	// because its network cannot be reached from here (no broadcast route): the socket, its port
	// and the answers waiting on it stay. Only a broadcast that the socket itself failed makes it
	// recreate the socket (at most twice) and try again.
	bool BSend(const CUtlBuffer &buf, const CIPAndPort &adrTo);
	void Close();

	bool BIsIPv6() const { return m_bIPv6; }
	int GetHandle() const { return m_hSocket; }

	// The destinations one send to adrTo goes to (the broadcast expansion); none for a broadcast
	// while broadcasts are switched off.
	std::vector<CIPAndPort> GetSendDestinations(const CIPAndPort &adrTo) const;

private:
	bool m_bIPv6 = false;
	int m_hSocket = -1;
};
