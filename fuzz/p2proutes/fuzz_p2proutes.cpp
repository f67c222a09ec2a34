// A peer's routes blob on arbitrary bytes, as RecvPeerRoutes takes it: parsed and clamped, every
// ping, penalty and score the route sums would use stays within 0..9999, and the routes text
// and token descriptions are made without fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_p2p_qrn.h"

using namespace KelvoNetworkingSocketsLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    CMsgKelvoDatagramP2PRoutes msg;
    if (!BParsePeerRoutes(std::string(reinterpret_cast<const char *>(pData), cbData), msg))
        return 0;
    for (const auto &c : msg.relay_clusters())
        if (c.ping_ms() > uint32(k_nMaxPeerRouteValue) || c.score_penalty() > uint32(k_nMaxPeerRouteValue))
            abort();
    for (const auto &r : msg.routes())
        if (r.legacy_score() > uint32(k_nMaxPeerRouteValue) || r.interior_score() > uint32(k_nMaxPeerRouteValue))
            abort();
    if (DescribeRoutesMsg(msg).compare(0, 10, "clusters:{") != 0)
        abort();
    return 0;
}
