// demohost --knl: the host's stream port as a listen socket of the networking library. Every
// connection the library accepts carries stream packets, one unreliable library message each;
// the stream connection layer above sees them as datagrams from the library connection's remote
// address. Written on the library's public sockets and utils interfaces only, so it shares none
// of the client transport's code.
#pragma once

#include <string>

#include "kbase/ktypes.h"

class IStreamTransport;

// Connections the host keeps at once; a further one is closed at once (the stream layer serves
// one client at a time anyway).
constexpr int k_nDemoKNLMaxConnections = 8;
// Received packets queued at most between two receive passes; more are dropped.
constexpr size_t k_nDemoKNLMaxQueuedPackets = 4096;
// Close reason of a connection refused because the host has k_nDemoKNLMaxConnections.
constexpr int k_nDemoKNLCloseBusy = 1002;

// Starts the library's client objects in manual poll mode and opens the listen socket on
// sAddress (IPv4 or IPv6 text) and nPort (0: a free port) with the null cipher offered first and
// no authentication asked of the peer. Returns the transport with one reference, the bound port
// in *pnBoundPort; null with a reason in *pError (and the library's objects gone again). Polled,
// received from and sent on by whichever thread pumps the host's stream sockets.
IStreamTransport *CreateDemoKNLTransport(const std::string &sAddress, uint16 nPort, uint16 *pnBoundPort,
                                         std::string *pError);
