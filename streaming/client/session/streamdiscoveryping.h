// The answer to a host's discovery ping that arrives outside the connection (the host probes the
// path's packet size with it), shared by the session client and the network test.
#pragma once

#include "kutil/ipaddress.h"

class CStreamConnection;
class CStreamFrame;
class CStreamPacket;

// Answers a channel-0 ping request frame on the connection when it comes from the host's
// address; false when nothing was sent.
bool BAnswerStreamDiscoveryPing(CStreamConnection *pConnection, const CStreamFrame &request, const CIPAndPort &adrHost);
