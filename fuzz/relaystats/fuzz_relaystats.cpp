// A router's standalone statistics message (control id 26's body) on arbitrary bytes: when it
// parses, its acks, reports and ack request run on one relay session's link, whose owed and
// expected acks stay within their limits and whose relay pings stay within -1..3000 ms.
#include <cstdint>

#include "fuzz/relaystats_fuzz.h"

using namespace KelvoNetworkingSocketsLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    if (cbData > 2048)
        return 0;
    CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
    if (!msg.ParseFromArray(pData, int(cbData)))
        return 0;
    FuzzRelayStatsOnSession(msg);
    return 0;
}
