// A relay transport of the base kind alone (routes end at the router, nothing is carried), for
// tests and benchmarks that need real sessions on a real connection without the P2P transport.
#pragma once

#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"

namespace knltest {

class CBareQRNTransport final : public KelvoNetworkingSocketsLib::CConnectionTransportQRNBase
{
public:
    using CConnectionTransportQRNBase::CConnectionTransportQRNBase;
    bool SendDataPacket(int64) override { return false; }
    int SendEncryptedDataChunk(const void *, int, void *) override { return -1; }
    void SendEndToEndStatsMsg(KelvoNetworkingSocketsLib::EStatsReplyRequest, int64, const char *) override {}
    void OnRelayNetworkShutdown() override {}
    // Frees the sessions, then the object. Connection lock held.
    void Free()
    {
        TransportFreeResources();
        delete this;
    }
    // Skips TransportFreeResources: the destructor's assertions see what is left.
    void DeleteWithoutFreeingResources() { delete this; }

private:
    ~CBareQRNTransport() override = default;
};

} // namespace knltest
