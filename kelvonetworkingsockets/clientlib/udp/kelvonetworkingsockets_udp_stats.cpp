// The statistics that ride inline in direct-UDP data packets: our end-to-end figures written
// into a quality message, and the peer's figures read back into the tracker, through the
// tracker's own message conversions; the connection's lock is held.

#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"

namespace KelvoNetworkingSocketsLib {

void UDP_PopulateStatsMessage(LinkStatsTracker<LinkStatsTrackerEndToEnd> &tracker, int nNeedBits,
                              CMsgKelvoDatagramConnectionQuality &msg, int64 usecNow)
{
    tracker.PopulateStatsMessage(nNeedBits, msg, usecNow);
}

void UDP_RecordPeerStats(LinkStatsTracker<LinkStatsTrackerEndToEnd> &tracker,
                         const CMsgKelvoDatagramConnectionQuality &msg, int64 usecNow)
{
    tracker.RecordPeerStats(msg, usecNow);
}

} // namespace KelvoNetworkingSocketsLib
