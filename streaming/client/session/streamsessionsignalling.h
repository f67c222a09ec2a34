// The transport signalling client of one session or network test: the signals of a transport
// whose path is negotiated with the host travel through the remote-client service
// (CStreamTransportClient). A thin owner, so that the session's headers need none of the
// service's.
#pragma once

#include <vector>

#include "kbase/ktypes.h"

class IStreamTransport;

class CStreamSessionSignalling
{
public:
    // The signalling client over pTransport (which it holds a reference of), its service
    // connection opened at once. Null for direct UDP: that transport never needs signalling,
    // so the connection would open only to close again. Owner's thread.
    static CStreamSessionSignalling *Create(int eTransport, IStreamTransport *pTransport, int nUniverse, int nRealm,
                                            uint64 unRemoteID, const std::vector<uint8> &vecSessionKey);
    virtual ~CStreamSessionSignalling() = default;
    // One pass: the transport's state, its outgoing signals, the service connection by demand.
    // Owner's thread, once per pass of its loop.
    virtual void RunFrame() = 0;
    // True when the transport had signals waiting for the service and the service connection has
    // not been up once during this signalling client's life: a connection that failed then failed
    // at the service, not at the host or relay. Owner's thread.
    virtual bool BSignalsWaitedForUnreachedService() const = 0;
};
