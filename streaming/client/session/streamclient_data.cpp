// CStreamClient: decoders, data packets, restarts, the streaming state work and the end of a
// stream.
#include <cstring>

#include "common/proto/streamfiles.h"
#include "common/proto/streammessages.h"
#include "kbase/dbg.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamsessionstats.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamsocket.h"

namespace
{
bool BValidDataChannel(uint32 nChannel)
{
    return nChannel >= (uint32)k_EStreamChannelDataChannelStart && nChannel <= (uint32)STREAM_LAST_VALID_CHANNEL_ID;
}
}

// ---- decoders ---------------------------------------------------------------------------------

void CStreamClient::InitAudioDecoder(int eCodec, int nFrequency, int nChannels, const std::string &sCodecData)
{
    Assert(!m_pAudioDecoder);
    if (m_pAudioDecoder)
        return;
    if (eCodec != k_EStreamAudioCodecRaw && eCodec != k_EStreamAudioCodecOpus) {
        AssertMsg(false, "Unsupported codec");
        return;
    }
    IStreamDecoder *pDecoder = CreateStreamDecoder(this, m_pPlayer, false, eCodec, nFrequency, nChannels);
    if (!pDecoder)
        return;
    pDecoder->SetThreaded(m_bThreadedAudioDecoder);
    pDecoder->Start(sCodecData);
    LogMessage("Initialized audio decoder: codec=%d, sample rate=%d, channels=%d\n", eCodec, nFrequency, nChannels);
    m_pAudioDecoder = pDecoder;
}

void CStreamClient::InitVideoDecoder(int eCodec, int nWidth, int nHeight, const std::string &sCodecData)
{
    Assert(!m_pVideoDecoder);
    if (m_pVideoDecoder)
        return;
    bool bKnown = eCodec == k_EStreamVideoCodecRaw;
    if (eCodec == k_EStreamVideoCodecH264 || eCodec == k_EStreamVideoCodecHEVC || eCodec == k_EStreamVideoCodecAV1 ||
        eCodec == k_EStreamVideoCodecPyrowave)
        bKnown = true;
    if (!bKnown) {
        AssertMsg(false, "Unsupported codec");
        return;
    }
    IStreamDecoder *pDecoder = nullptr;
    if (eCodec == k_EStreamVideoCodecRaw || BAVCodecSupportsVideoCodec((EStreamVideoCodec)eCodec))
        pDecoder = CreateStreamDecoder(this, m_pPlayer, true, eCodec, nWidth, nHeight);
    if (!pDecoder) {
        AssertMsg(false, "m_pVideoDecoder");
        return;
    }
    pDecoder->SetThreaded(m_bThreadedVideoDecoder);
    if (nWidth > 0 && nHeight > 0)
        pDecoder->SetVideoSize(nWidth, nHeight);
    if (m_unTargetFramerateNumerator)
        pDecoder->SetTargetFramerate(m_unTargetFramerateNumerator, m_unTargetFramerateDenominator);
    if (m_nTargetBitrate)
        pDecoder->SetTargetBitrate(m_nTargetBitrate);
    pDecoder->Start(sCodecData);
    m_pVideoDecoder = pDecoder;
}

void CStreamClient::StopAudioDecoder()
{
    LockStreamSocketManager();
    m_nAudioChannel.store(0);
    IStreamDecoder *pDecoder = m_pAudioDecoder;
    m_pAudioDecoder = nullptr;
    UnlockStreamSocketManager();
    // Detached under the lock (no more packets reach it); stopped outside it, because Stop joins
    // the decode thread and that thread's sends take locks the sockets thread holds.
    if (pDecoder) {
        pDecoder->Stop();
        delete pDecoder;
        LogMessage("Stopped audio decoder\n");
    }
}

void CStreamClient::StopVideoDecoder()
{
    LockStreamSocketManager();
    SetVideoChannel(0, k_EStreamVideoCodecNone);
    IStreamDecoder *pDecoder = m_pVideoDecoder;
    m_pVideoDecoder = nullptr;
    UnlockStreamSocketManager();
    if (pDecoder) {
        pDecoder->Stop();
        delete pDecoder;
    }
}

// Data start: the old decoder goes under the socket manager's lock; the player opens its audio
// or video outside it (that can take a while and must not stall the sockets thread's acks and
// resends); the new decoder is built outside it and swapped in, with its channel, under it.
void CStreamClient::HandleStartData(const CStreamFrame &frame, bool bVideo)
{
    uint32 nChannel = 0;
    int eCodec = 0;
    std::string sCodecData;
    int nA = 0, nB = 0;
    if (bVideo) {
        CStartVideoDataMsg msg;
        if (!frame.BParseMessage(msg))
            return;
        nChannel = msg.channel();
        eCodec = msg.has_codec() ? (int)msg.codec() : (int)m_NegotiatedConfig.selected_video_codec();
        sCodecData = msg.codec_data();
        nA = (int)msg.width();
        nB = (int)msg.height();
    } else {
        CStartAudioDataMsg msg;
        if (!frame.BParseMessage(msg))
            return;
        nChannel = msg.channel();
        eCodec = msg.has_codec() ? (int)msg.codec() : (int)m_NegotiatedConfig.selected_audio_codec();
        sCodecData = msg.codec_data();
        nA = (int)msg.frequency();
        nB = (int)msg.channels();
    }
    if (bVideo)
        StopVideoDecoder();
    else
        StopAudioDecoder();
    if (!BValidDataChannel(nChannel)) {
        LogMessage("Ignoring %s data start on invalid channel %u\n", bVideo ? "video" : "audio", nChannel);
        return;
    }
    Assert(m_pConnection);
    if (m_pConnection)
        m_pConnection->SetChannelHoldTime((int)nChannel, 0x1999);

    Assert(m_pPlayer);
    bool bStart = false;
    if (m_pPlayer)
        bStart = bVideo ? m_pPlayer->BStartVideo(nA, nB) : m_pPlayer->StartAudio(nA, nB);
    if (bStart) {
        if (bVideo)
            InitVideoDecoder(eCodec, nA, nB, sCodecData);
        else
            InitAudioDecoder(eCodec, nA, nB, sCodecData);
    }
    LockStreamSocketManager();
    if (bVideo)
        SetVideoChannel((uint8)nChannel, eCodec);
    else
        m_nAudioChannel.store((uint8)nChannel);
    ReplayPendingDataPackets();
    UnlockStreamSocketManager();
}

void CStreamClient::HandleStopData(bool bVideo)
{
    if (bVideo)
        StopVideoDecoder();
    else
        StopAudioDecoder();
}

// ---- data packets -----------------------------------------------------------------------------

void CStreamClient::OnDataPacket(CSessionDataFrame &frame)
{
    uint8 nChannel = frame.GetChannel();
    uint8 nAudio = m_nAudioChannel.load(), nVideo = m_nVideoChannel.load();
    if (nChannel != nAudio && nChannel != nVideo) {
        // Data that arrives before its medium starts is kept for the replay, up to a limit: a
        // host sending on a channel it never starts must not grow memory without bound.
        if ((int)m_vecPendingDataPackets.size() >= k_nMaxPendingDataPackets) {
            m_vecPendingDataPackets.front()->Release();
            m_vecPendingDataPackets.erase(m_vecPendingDataPackets.begin());
        }
        frame.GetPacket()->AddRef();
        m_vecPendingDataPackets.push_back(frame.GetPacket());
        return;
    }
    uint32 nClockOffset = m_pConnection ? (uint32)m_pConnection->GetLinkStats().GetClockOffset() : 0;
    frame.SetTimestamp(frame.GetTimestamp() - nClockOffset);
    frame.SetSendTime(frame.GetSendTime() - nClockOffset);
    if (frame.GetInputReceiveTime())
        frame.SetInputReceiveTime(frame.GetInputReceiveTime() - nClockOffset);
    int nMedium = nChannel == nVideo ? k_EStreamingVideoData : k_EStreamingAudioData;
    RecordFrameTiming(frame, nMedium);
    IStreamDecoder *pDecoder = nMedium == k_EStreamingVideoData ? m_pVideoDecoder : m_pAudioDecoder;
    if (!pDecoder || pDecoder->m_nStopRequested.load())
        return;
    pDecoder->AddPacket(frame);
}

void CStreamClient::RecordFrameTiming(CSessionDataFrame &frame, int nMedium)
{
    uint32 unRecv = frame.GetLastReceiveTime();
    uint32 unFirstRecv = frame.GetFirstReceiveTime();
    int32 nEarly = (int32)(unRecv - frame.GetSendTime());
    if (nEarly < 0) {
        // The host's send time lies after our receive time (the clock offset has not settled):
        // pull it back and move the host's other times with it.
        frame.SetSendTime(unRecv);
        frame.SetTimestamp(frame.GetTimestamp() + (uint32)nEarly);
        if (frame.GetInputReceiveTime())
            frame.SetInputReceiveTime(frame.GetInputReceiveTime() + (uint32)nEarly);
    }
    AssertMsg(!StreamTimeAfter(frame.GetTimestamp(), frame.GetSendTime()),
              "!StreamTimestampIsNewer( nFrameTimestamp, nSentTimestamp )");
    int32 cubPayload = frame.GetPayloadSize();
    if (nMedium == k_EStreamingVideoData) {
        m_QualityStats.AddFrame(frame);
        m_BandwidthEstimator.AddFramePacket(frame.GetSendTime(), unFirstRecv, unRecv, frame.GetSequence(), cubPayload);
    }
    CStreamFrameTimes::Packet_t packet;
    packet.m_nFrameID = frame.GetSequence();
    packet.m_cubFrame = (uint32)cubPayload;
    packet.m_unStart = frame.GetTimestamp();
    packet.m_unSend = frame.GetSendTime();
    packet.m_unRecv = unRecv;
    if (m_FrameTimes.BRecordPacket(nMedium, packet))
        ApplyInputMark(nMedium, packet.m_nFrameID, frame.GetInputMark(), frame.GetInputReceiveTime());
}

void CStreamClient::ApplyInputMark(int nMedium, uint16 nFrameID, uint16 nMark, uint32 unInputRecvTime)
{
    CStreamInputMarks::Mark_t entry;
    if (!m_InputMarks.BTakeMark(nMark, &entry))
        return;
    m_FrameTimes.SetInputMark(nMedium, nFrameID, nMark, entry.m_unEventTime, entry.m_unSendTime, unInputRecvTime);
}

bool CStreamClient::GetFrameEventTimes(int nMedium, uint16 nFrameID, CFrameEventTimes *pTimes) const
{
    return m_FrameTimes.BGetFrame(nMedium, nFrameID, pTimes);
}

void CStreamClient::SetFrameEvent(int nMedium, uint16 nFrameID, EStreamFrameEvent eEvent, uint32 unTime)
{
    if (!m_pConnection)
        return;
    m_FrameTimes.SetEvent(nMedium, nFrameID, eEvent, unTime ? unTime : GetStreamTimestamp());
}

void CStreamClient::MarkFrameComplete(int nMedium, uint16 nFrameID, EStreamFrameResult eResult)
{
    if (!m_pConnection)
        return;
    if (!m_FrameTimes.BMarkComplete(nMedium, nFrameID, eResult, GetStreamTimestamp()))
        return;
    // Logged outside the ring's lock: the log takes locks of its own.
    if (nMedium == k_EStreamingVideoData && eResult != k_EStreamFrameResultDisplayed &&
        eResult != k_EStreamFrameResultDroppedLate)
        LogMessage("Marking frame %d complete with status %s\n", (int)nFrameID, EStreamFrameResult_Name(eResult).c_str());
}

void CStreamClient::OnDecoderFrameComplete(int nMedium, uint16 nFrameID, EStreamFrameResult eResult)
{
    MarkFrameComplete(nMedium, nFrameID, eResult);
}

void CStreamClient::OnDecoderFrameEvent(int nMedium, uint16 nFrameID, EStreamFrameEvent eEvent)
{
    SetFrameEvent(nMedium, nFrameID, eEvent, GetStreamTimestamp());
}

void CStreamClient::OnDecoderDataLost(uint16 nFirstFrameID, uint16 nLastFrameID)
{
    SendVideoOverflow(nFirstFrameID, nLastFrameID);
}

void CStreamClient::OnDecoderKeyframeWanted(int nMedium) { SendDataLost(nMedium, {}); }

void CStreamClient::OnDecoderInfo(const char *pszInfo, int nThreads) { SendVideoDecoderInfo(pszInfo, nThreads); }

void CStreamClient::SendFrameStats(int nMedium)
{
    if (nMedium != k_EStreamingVideoData)
        return;
    CFrameStatsAccumulators accumulators;
    accumulators.Reset();
    CFrameStatsListMsg msg;
    uint32 unOffset = m_pConnection ? (uint32)m_pConnection->GetLinkStats().GetClockOffset() : 0;
    uint16 nLastReported = 0;
    int nCounted = m_FrameTimes.ReportFrames(
        nMedium, GetStreamTimestamp(),
        [&](const CFrameEventTimes &times) {
            if (m_bDetailedFrameStats)
                times.BuildFrameStatsMsg(msg.add_stats(), true, unOffset);
            else
                accumulators.AddFrame(times, CFrameStatsAccumulators::k_nClientSide);
        },
        &nLastReported);
    if (!nCounted)
        return;
    AddStreamConnectionSample(accumulators, m_pConnection, m_BandwidthEstimator.GetLinkBandwidth() * 0.001f);
    AppendStreamAccumulatedStats(accumulators, &msg);
    msg.set_data_type(k_EStreamingVideoData);
    msg.set_latest_frame_id(nLastReported);
    SendStatsMessage(k_EStreamStatsFrameEvents, msg);
}

void CStreamClient::SendDebugDump(const std::string *psScreenshot)
{
    SendFrameStats(k_EStreamingAudioData);
    SendFrameStats(k_EStreamingVideoData);
    CDebugDumpMsg msg;
    if (psScreenshot)
        msg.set_screenshot(*psScreenshot);
    SendStatsMessage(k_EStreamStatsDebugDump, msg);
}

void CStreamClient::ReplayPendingDataPackets()
{
    LockStreamSocketManager();
    std::vector<CStreamPacket *> vecPackets;
    vecPackets.swap(m_vecPendingDataPackets);
    for (CStreamPacket *pPacket : vecPackets) {
        if (m_pConnection)
            m_pConnection->DeliverReceivedMessage(pPacket);
        pPacket->Release();
    }
    UnlockStreamSocketManager();
}

void CStreamClient::SetVideoChannel(uint8 nChannel, int eCodec)
{
    m_nVideoChannel.store(nChannel);
    m_SessionCrypto.SetVideoPayloadChannel(eCodec == k_EStreamVideoCodecRaw ? 0 : nChannel);
}

void CStreamClient::RequestVideoDecoderRestart(bool bStopNow)
{
    // No lock here: the caller may be the decoder's own thread, which the main thread may be
    // joining under the socket manager's lock while it stops the decoder.
    IStreamDecoder *pDecoder = m_pVideoDecoder;
    if (!pDecoder)
        return;
    // The stop itself happens on the main thread under the socket manager's lock (the caller may
    // be the decoder's own thread); from now on the decoder gets no packets.
    if (bStopNow)
        pDecoder->m_nStopRequested.store(1);
    pDecoder->m_nRestartRequested.store(1);
}

void CStreamClient::CheckDecoderRestarts()
{
    IStreamDecoder *rgpDecoders[2] = {m_pAudioDecoder, m_pVideoDecoder};
    for (int iMedium = 0; iMedium < 2; ++iMedium) {
        IStreamDecoder *pDecoder = rgpDecoders[iMedium];
        if (!pDecoder || !pDecoder->m_nRestartRequested.load())
            continue;
        // No socket manager lock here: the restart joins the decode thread, whose sends take
        // locks the sockets thread holds; AddPacket is safe against a concurrent stop and start.
        if (pDecoder->m_nStopRequested.exchange(0))
            pDecoder->Stop();
        pDecoder->Restart();
        SendDataLost(iMedium, {});
    }
}

void CStreamClient::PollDecoders()
{
    if (m_pAudioDecoder)
        m_pAudioDecoder->RunFrame();
    if (m_pVideoDecoder)
        m_pVideoDecoder->RunFrame();
    if (m_pAudioDecoder && !m_pAudioDecoder->BThreaded())
        m_pAudioDecoder->RunDecodeStep();
    if (m_pVideoDecoder && !m_pVideoDecoder->BThreaded())
        m_pVideoDecoder->RunDecodeStep();
}

void CStreamClient::SendDataLost(int nMedium, const std::vector<uint16> &vecPackets)
{
    if (m_eSessionState.load() != k_ESessionStateStreaming || !m_pConnection)
        return;
    uint8 nChannel = nMedium == k_EStreamingVideoData ? m_nVideoChannel.load() : m_nAudioChannel.load();
    // A medium that is not started has no channel; channel 0 is discovery, never data.
    if (!BValidDataChannel(nChannel))
        return;
    CStreamDataLostMsg msg;
    for (uint16 id : vecPackets)
        msg.add_packets(id);
    CStreamFrame frame(nChannel, k_EStreamDataLost);
    if (frame.SerializeMessage(msg))
        frame.Send(m_pConnection, false);
}

// ---- streaming and the end of a stream ----------------------------------------------------------

void CStreamClient::UpdateStreaming()
{
    uint32 unNow = GetStreamTimestamp();
    if (!m_unLastFrameStatsTime || (int32)(unNow - m_unLastFrameStatsTime) > (int32)0x10000) {
        SendFrameStats(k_EStreamingAudioData);
        SendFrameStats(k_EStreamingVideoData);
        m_unLastFrameStatsTime = unNow;
    }
    if (!m_unLastKeepAliveTime || (int32)(unNow - m_unLastKeepAliveTime) > (int32)0xa0000) {
        SendKeepAlive();
        m_unLastKeepAliveTime = unNow;
    }
}

void CStreamClient::FinishStream()
{
    StopAudioDecoder();
    StopVideoDecoder();
    if (m_pPlayer)
        m_pPlayer->OnStreamStop();
    m_QualityStats.Finish();
    float flLoss = m_QualityStats.GetLoss(), flMean = m_QualityStats.GetMean(), flStddev = m_QualityStats.GetStdDev();
    const char *pszRating = "unknown";
    switch (m_QualityStats.GetQualityRating()) {
    case k_EStreamQualityPoor: pszRating = "poor"; break;
    case k_EStreamQualityFair: pszRating = "fair"; break;
    case k_EStreamQualityExcellent: pszRating = "excellent"; break;
    default: break;
    }
    LogMessage("Streaming session complete, average network time: %.2fms, stddev: %.2fms, %.2f percent frame loss, "
               "result: %s\n",
               flMean, flStddev, flLoss, pszRating);
    if (BLostHostConnection())
        ClearStatsFile();
    else
        WriteStatsFile(flLoss, flMean, flStddev);
    SetSessionState(k_ESessionStateIdle);
}

void CStreamClient::ClearStatsFile()
{
    if (m_sStatsPath.empty())
        return;
    LogMessage("The connection to the host was lost: %s keeps no rating of this stream\n", m_sStatsPath.c_str());
    if (!BSaveStreamingSessionStats(m_sStatsPath.c_str(), CStreamingSessionStats()))
        LogWarning("Couldn't write to stats file %s\n", m_sStatsPath.c_str());
}

void CStreamClient::WriteStatsFile(float flFrameLoss, float flNetworkMs, float flNetworkStddevMs)
{
    if (m_sStatsPath.empty())
        return;
    CStreamingSessionStats stats;
    stats.set_frame_loss_percentage(flFrameLoss);
    stats.set_average_network_time_ms(flNetworkMs);
    stats.set_stddev_network_time_ms(flNetworkStddevMs);
    if (!BSaveStreamingSessionStats(m_sStatsPath.c_str(), stats))
        LogWarning("Couldn't write to stats file %s\n", m_sStatsPath.c_str());
}
