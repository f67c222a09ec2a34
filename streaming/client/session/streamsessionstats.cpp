#include "streaming/client/session/streamsessionstats.h"

#include "streaming/common/streamconnection.h"
#include "streaming/common/streamframe.h"

void AddStreamConnectionSample(CFrameStatsAccumulators &accumulators, CStreamConnection *pConnection, float flLinkKbps)
{
    float flPing = 0, flRecv = 0, flSend = 0, flLoss = 0;
    if (pConnection) {
        const CStreamLinkStats &link = pConnection->GetLinkStats();
        flPing = link.GetRTTMeanMs();
        flRecv = link.m_ReceiveRate.GetBitsPerSecond() * 0.001f;
        flSend = link.m_SendRate.GetBitsPerSecond() * 0.001f;
        uint32 nTotal = link.m_PacketCounter.GetTotal();
        flLoss = nTotal ? (float)link.m_PacketCounter.GetLost() * 100.0f / (float)nTotal : 0.0f;
    }
    accumulators.AddConnectionStats(flPing, flRecv, flSend, flLinkKbps, flLoss);
}

void AppendStreamAccumulatedStats(CFrameStatsAccumulators &accumulators, CFrameStatsListMsg *pMsg)
{
    accumulators.Calculate();
    for (int nStat = 0; nStat < k_nFrameAccumulatedStatCount; ++nStat) {
        const CFrameStatAccumulator &acc = accumulators[nStat];
        if (acc.GetCount() <= 0)
            continue;
        CFrameStatAccumulatedValue *pValue = pMsg->add_accumulated_stats();
        pValue->set_stat_type((EFrameAccumulatedStat)nStat);
        pValue->set_count(acc.GetCount());
        pValue->set_average(acc.GetAverage());
        if (acc.GetStdDev() != 0.0f)
            pValue->set_stddev(acc.GetStdDev());
    }
}

bool BSendStreamStatsMessage(CStreamConnection *pConnection, int nType, const google::protobuf::MessageLite &msg)
{
    if (!pConnection)
        return false;
    CStreamFrame frame(k_EStreamChannelStats, (uint8)nType);
    if (!frame.SerializeMessage(msg))
        return false;
    return frame.Send(pConnection, true) == k_EStreamSendResultOK;
}
