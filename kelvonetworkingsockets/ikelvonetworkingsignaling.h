// The two interfaces through which an application carries the rendezvous signals of a P2P
// connection: the per-connection channel the library sends through, and the context the
// library asks about one received signal (whether to take a new incoming connection).
#pragma once

#include "kelvonetworkingsockets/kelvonetworkingmessages.h"

// One connection's signalling channel, made by the application. The library owns it once it is
// handed over and ends it with Release (which may come after the application's own objects
// are gone).
class IKelvoNetworkingConnectionSignaling
{
public:
    // Called with the library's locks held: must not call back into the library. False: the
    // signal could not be sent; the library fails the connection (5002).
    virtual bool SendSignal(HKelvoNetConnection hConn, const KelvoNetConnectionInfo_t &info, const void *pMsg,
                            int cbMsg) = 0;
    // The connection no longer needs the object.
    virtual void Release() = 0;

protected:
    virtual ~IKelvoNetworkingConnectionSignaling() = default;
};

// Made by the application for one received signal; lives only for the receive call.
class IKelvoNetworkingSignalingRecvContext
{
public:
    // A connect request for a new connection: the signaling object for it, or null to ignore the
    // request. The application may accept or close the connection inside the call.
    virtual IKelvoNetworkingConnectionSignaling *OnConnectRequest(HKelvoNetConnection hConn,
                                                                  const KelvoNetworkingIdentity &identityPeer,
                                                                  int nLocalVirtualPort) = 0;
    // Sends a rejection back to the requester (a serialized rendezvous message).
    virtual void SendRejectionSignal(const KelvoNetworkingIdentity &identityPeer, const void *pMsg, int cbMsg) = 0;

protected:
    virtual ~IKelvoNetworkingSignalingRecvContext() = default;
};
