// The owner's loop of a stream transport that signals through the remote-client service, as the
// tests of its road run it on their own thread: the library polled, then the signalling client.
#pragma once

#include <functional>

#include "streaming/client/servers/remoteclientsession.h"
#include "tests/common/realwait.h"

// One pass: the library's poll waits up to 2 ms.
inline void RunTransportClientPass(IStreamTransport &transport, CStreamTransportClient &client)
{
    transport.WaitForPackets(2);
    client.RunFrame();
}

// Passes until fnDone holds after one (true) or nMilliseconds of real time went by (false).
inline bool BRunTransportClientUntil(IStreamTransport &transport, CStreamTransportClient &client,
                                     const std::function<bool()> &fnDone, int nMilliseconds)
{
    return BWaitReal(
        [&] {
            RunTransportClientPass(transport, client);
            return fnDone();
        },
        nMilliseconds);
}
