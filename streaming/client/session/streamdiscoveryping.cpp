#include "streaming/client/session/streamdiscoveryping.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/proto/streampayloads.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamframe.h"

bool BAnswerStreamDiscoveryPing(CStreamConnection *pConnection, const CStreamFrame &request, const CIPAndPort &adrHost)
{
    CStreamPacket *pPacket = request.GetPacket();
    // Only the host we connect to is answered, so a forged sender address cannot turn the
    // padded reply against a third party.
    if (!pConnection || !pPacket || !BShouldAnswerDiscoveryPing(pPacket->GetAddress(), adrHost))
        return false;
    // The host probes which packet sizes reach us, so the reply has exactly the size it asks for
    // (a CRC trailer not counted), whatever limit the handshake set for our own packets; only
    // the largest packet a connection can carry bounds it.
    const uint32 cubLimit = (uint32)std::max<int32>(k_nStreamMTUMax, g_nStreamMTU.load());
    std::string sReply;
    if (!BBuildDiscoveryPingReply(request.GetPayload(), (uint32)request.GetPayloadSize(), (uint32)pPacket->GetSize(),
                                  k_cbStreamPacketHeader, cubLimit, &sReply) ||
        sReply.empty())
        return false;
    CStreamFrame reply(k_EStreamChannelDiscovery, (uint8)sReply[0]);
    uint8 *p = reply.AppendPayload((int32)sReply.size() - 1);
    if (!p)
        return false;
    memcpy(p, sReply.data() + 1, sReply.size() - 1);
    return reply.SendUnconnected(pConnection, pPacket->GetAddress()) == k_EStreamSendResultOK;
}
