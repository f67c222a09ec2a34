// ReceivedP2PCustomSignal on arbitrary bytes, parsed and routed into a live P2P connection.
// The first byte holds flags, the rest is the signal: bit 0 addresses it to a fresh outgoing
// connection (Connecting, peer str:peer), bit 1 names str:peer as its sender, bit 2 makes the
// receive context keep the connections connect requests offer (else it ignores them). Every
// connection the input made is destroyed before the next input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/p2p/kelvonetworkingsockets_p2p.h"
#include "knl_testconnection.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

class CFuzzUtils final : public knltest::CTestNetworkingUtils
{
public:
    CFuzzUtils() { m_nAppID = 730; }
};

// Relay network access always granted (there is no relay client here).
class CFuzzSockets final : public knltest::CTestSockets
{
public:
    using knltest::CTestSockets::CTestSockets;
    bool BInitRelayNetworkAccess(char *) override { return true; }
};

class CFuzzSignaling final : public IKelvoNetworkingConnectionSignaling
{
public:
    bool SendSignal(HKelvoNetConnection, const KelvoNetConnectionInfo_t &, const void *, int) override { return true; }
    void Release() override { delete this; }
};

class CFuzzContext final : public IKelvoNetworkingSignalingRecvContext
{
public:
    IKelvoNetworkingConnectionSignaling *OnConnectRequest(HKelvoNetConnection hConn, const KelvoNetworkingIdentity &,
                                                          int) override
    {
        if (!m_bKeep)
            return nullptr;
        m_vecKept.push_back(hConn);
        return new CFuzzSignaling();
    }
    void SendRejectionSignal(const KelvoNetworkingIdentity &, const void *, int) override {}
    bool m_bKeep = false;
    std::vector<HKelvoNetConnection> m_vecKept;
};

CFuzzSockets *Sockets()
{
    static CFuzzUtils s_utils;
    static CFuzzSockets *s_pSockets = [] {
        KelvoNetworkingSockets_SetManualPollMode(true);
        auto *p = new CFuzzSockets(&s_utils);
        char err[1024];
        if (!p->BInitLowLevelAndRegister(err))
            abort();
        return p;
    }();
    return s_pSockets;
}

void Destroy(HKelvoNetConnection h)
{
    KelvoNetworkingGlobalLock lock("fuzz");
    ConnectionScopeLock connLock;
    if (CKelvoNetworkConnectionBase *p = GetConnectionByHandle(h, connLock))
        p->QueueDestroy();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    CFuzzSockets *pSockets = Sockets();
    const uint8_t flags = data[0];
    std::string strSignal(reinterpret_cast<const char *>(data + 1), size - 1);

    HKelvoNetConnection hLive = k_HKelvoNetConnection_Invalid;
    if (flags & 3) {
        CMsgKelvoNetworkingP2PRendezvous msg;
        if (!msg.ParseFromString(strSignal))
            return 0;
        if (flags & 1) {
            KelvoNetworkingIdentity peer;
            peer.SetGenericString("peer");
            hLive = pSockets->ConnectP2PCustomSignaling(new CFuzzSignaling(), &peer, 5, 0, nullptr);
            msg.set_to_connection_id(hLive);
        }
        if (flags & 2)
            msg.set_from_identity("str:peer");
        strSignal = msg.SerializeAsString();
    }
    CFuzzContext context;
    context.m_bKeep = (flags & 4) != 0;
    pSockets->ReceivedP2PCustomSignal(strSignal.data(), int(strSignal.size()), &context);
    KelvoNetworkingSockets_Poll(0);

    Destroy(hLive);
    for (HKelvoNetConnection h : context.m_vecKept)
        Destroy(h);
    KelvoNetworkingGlobalLock lock("fuzz");
    CKelvoNetworkConnectionBase::ProcessDeferredDeletes();
    return 0;
}
