// Video packet reassembly: from video data packets to complete encoded frames.
#include "streaming/client/decode/videodecoder.h"

#include <cstring>

#include "kbase/dbg.h"
#include "streaming/client/session/istreamplayer.h"

// ---- CStreamDataBuffersVideoFrame ---------------------------------------------------------------

CStreamDataBuffersVideoFrame::CStreamDataBuffersVideoFrame()
{
    m_vecContiguous.assign(k_cubContiguousGuard + k_cubContiguousPadding, 0);
    memset(m_vecContiguous.data(), 0xFF, k_cubContiguousGuard);
}

CStreamDataBuffersVideoFrame::~CStreamDataBuffersVideoFrame() { Clear(); }

int CStreamDataBuffersVideoFrame::GetBufferCount() { return m_vecPackets.empty() ? 1 : (int)m_vecPackets.size(); }

const uint8 *CStreamDataBuffersVideoFrame::GetBuffer(int iIndex, int *pnSize)
{
    if (iIndex >= 0 && iIndex < (int)m_vecPackets.size()) {
        CStreamPacket *p = m_vecPackets[iIndex];
        *pnSize = p->GetSize() - m_vecOffsets[iIndex];
        return p->GetData() + m_vecOffsets[iIndex];
    }
    if (m_vecPackets.empty() && iIndex == 0) {
        *pnSize = m_nPut;
        return ContiguousBase();
    }
    *pnSize = 0;
    return nullptr;
}

void CStreamDataBuffersVideoFrame::GrowContiguous(int64 nBytes)
{
    // Room for the data plus the zero padding, in steps of 64 KiB.
    int64 nNeed = (int64)k_cubContiguousGuard + nBytes + k_cubContiguousPadding;
    if ((int64)m_vecContiguous.size() >= nNeed)
        return;
    int64 nSize = (nNeed + 0xFFFF) & ~(int64)0xFFFF;
    m_vecContiguous.resize((size_t)nSize);
}

uint8 *CStreamDataBuffersVideoFrame::ReserveContiguous(int n)
{
    GrowContiguous((int64)m_nPut + n);
    return ContiguousBase() + m_nPut;
}

void CStreamDataBuffersVideoFrame::AddPiece(CStreamPacket *pPacket, int32 nDataOffset)
{
    m_vecPackets.push_back(pPacket);
    m_vecOffsets.push_back(nDataOffset);
}

void CStreamDataBuffersVideoFrame::MovePiecesToContiguous()
{
    for (size_t i = 0; i < m_vecPackets.size(); ++i) {
        int32 n = m_vecPackets[i]->GetSize() - m_vecOffsets[i];
        uint8 *pDest = ReserveContiguous(n);
        memcpy(pDest, m_vecPackets[i]->GetData() + m_vecOffsets[i], (size_t)n);
        m_nPut += n;
    }
    for (size_t i = m_vecPackets.size(); i-- > 0;)
        m_vecPackets[i]->Release();
    m_vecPackets.clear();
    m_vecOffsets.clear();
}

void CStreamDataBuffersVideoFrame::FinishFrame()
{
    int64 nTotal = m_nPut;
    for (size_t i = 0; i < m_vecPackets.size(); ++i)
        nTotal += m_vecPackets[i]->GetSize() - m_vecOffsets[i];
    AssertMsg(m_vecPackets.empty() || m_nPut == 0, "m_vecPackets.Count() == 0 || m_bufContiguous.TellPut() == 0");
    m_nTotalBytes = (int32)nTotal;
}

const uint8 *CStreamDataBuffersVideoFrame::MakeContiguous()
{
    if (!m_vecPackets.empty()) {
        AssertMsg(m_iReadBuffer == 0 && m_iReadBufferPos == 0, "m_iReadBuffer == 0 && m_iReadBufferPos == 0");
        // A frame in both forms keeps its contiguous part first (that is the order it was built in
        // only when the pieces came after it, which the assembly never does).
        MovePiecesToContiguous();
        AssertMsg(m_nPut == m_nTotalBytes, "m_bufContiguous.TellPut() == m_nTotalBytes");
    }
    GrowContiguous(m_nPut);
    memset(ContiguousBase() + m_nPut, 0, k_cubContiguousPadding);
    return ContiguousBase();
}

int CStreamDataBuffersVideoFrame::Read(void *pDest, int nLength)
{
    if (nLength < 1)
        return 0;
    uint8 *pOut = (uint8 *)pDest;
    int nCopied = 0;
    while (nCopied < nLength) {
        int nSize = 0;
        const uint8 *p = GetBuffer(m_iReadBuffer, &nSize);
        if (!p || m_iReadBufferPos >= nSize) {
            if (!p || m_vecPackets.empty())
                break;
            ++m_iReadBuffer;
            m_iReadBufferPos = 0;
            continue;
        }
        int nRest = nSize - m_iReadBufferPos;
        int nWanted = nLength - nCopied;
        if (nRest > nWanted) {
            memcpy(pOut + nCopied, p + m_iReadBufferPos, (size_t)nWanted);
            m_iReadBufferPos += nWanted;
            nCopied += nWanted;
        } else {
            memcpy(pOut + nCopied, p + m_iReadBufferPos, (size_t)nRest);
            nCopied += nRest;
            if (m_vecPackets.empty()) {
                m_iReadBufferPos = nSize;
                break;
            }
            ++m_iReadBuffer;
            m_iReadBufferPos = 0;
        }
    }
    return nCopied;
}

void CStreamDataBuffersVideoFrame::Clear()
{
    m_nPut = 0;
    for (size_t i = m_vecPackets.size(); i-- > 0;)
        m_vecPackets[i]->Release();
    m_vecPackets.clear();
    m_vecOffsets.clear();
    m_iReadBuffer = m_iReadBufferPos = 0;
    m_nTotalBytes = 0;
}

// ---- CStreamDecoderVideo ------------------------------------------------------------------------

CStreamDecoderVideo::CStreamDecoderVideo(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer)
    : IStreamDecoder(pReports, pPlayer), m_unLastLostDataTime(GetStreamTimestamp())
{
}

CStreamDecoderVideo::~CStreamDecoderVideo()
{
    for (PartialFrame_t &e : m_listPartial)
        e.m_pPacket->Release();
    m_listPartial.clear();
    m_FrameBuffers.Clear();
}

void CStreamDecoderVideo::MarkFrameComplete(uint16 nFrameID, EStreamFrameResult eResult)
{
    if (m_pReports)
        m_pReports->OnDecoderFrameComplete(k_EStreamingVideoData, nFrameID, eResult);
}

void CStreamDecoderVideo::SendKeyframeRequest()
{
    if (m_pReports)
        m_pReports->OnDecoderKeyframeWanted(k_EStreamingVideoData);
}

void CStreamDecoderVideo::SendVideoOverflow(uint16 nFirstFrameID, uint16 nLastFrameID)
{
    if (m_pReports)
        m_pReports->OnDecoderDataLost(nFirstFrameID, nLastFrameID);
}

void CStreamDecoderVideo::SetFrameEvent(uint16 nFrameID, EStreamFrameEvent eEvent)
{
    if (m_pReports)
        m_pReports->OnDecoderFrameEvent(k_EStreamingVideoData, nFrameID, eEvent);
}

void CStreamDecoderVideo::RequestRestart() { m_nRestartRequested.store(1); }

void CStreamDecoderVideo::SetVideoSize(int nWidth, int nHeight)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    if (m_pPlayer)
        m_pPlayer->SetVideoFormat(k_EVideoFormatYV12, nWidth, nHeight);
}

void CStreamDecoderVideo::SendLostDataNotification()
{
    SendKeyframeRequest();
    m_unLastLostDataTime = GetStreamTimestamp();
}

void CStreamDecoderVideo::DropForGap()
{
    SendLostDataNotification();
    m_bWaitingForKeyframe = true;
}

void CStreamDecoderVideo::DecodePacket(const CStreamFrame &frame)
{
    int32 cubPayload = frame.GetPayloadSize();
    CStreamPacket *pPacket = frame.GetPacket();
    if (!pPacket || cubPayload < k_cubVideoHeader)
        return;
    int32 nPayloadOffset = frame.GetPayloadOffset();
    uint8 *pHeader = pPacket->GetData() + nPayloadOffset;
    uint16 nSeq = StreamReadU16(pHeader);
    uint8 nFlags = pHeader[2];
    uint32 nPartStart = StreamReadU16(pHeader + 3);
    uint32 nPartEnd = StreamReadU16(pHeader + 5);
    uint16 nFrameID = frame.GetSequence();
    uint32 unNow = GetStreamTimestamp();

    if (nFlags & k_nVideoFlagSyncPoint) {
        // Frames already whole ahead of the keyframe were only waiting for the decode step (the
        // packets queued for this thread are all taken before it runs): they are decoded, not
        // thrown away with the reset. Packets come in order, so every earlier packet is here or
        // will never come, and what the reset drops is what could not be completed.
        while (DecodeNextFrame() == k_EFrameStepDecoded) {
        }
        // Frames between the last one assembled and this keyframe will never be decoded.
        if ((int16)(uint16)(nFrameID - m_nLastFrameID) > 0)
            for (uint16 n = (uint16)(m_nLastFrameID + 1); n != nFrameID; ++n)
                MarkFrameComplete(n, k_EStreamFrameResultDroppedReset);
        ResetDecoder();
        m_bWaitingForKeyframe = false;
        m_bResyncRequested = false;
        m_nLastFrameID = (uint16)(nFrameID - 1);
        m_nExpectedSequence = nSeq;
    } else if (m_bWaitingForKeyframe || m_bResyncRequested) {
        if ((int32)(unNow - m_unLastLostDataTime) > (int32)k_nVideoLostDataResendInterval) {
            LogMessage("Didn't get keyframe, resending lost data notification\n");
            SendLostDataNotification();
        }
        if (nSeq != m_nExpectedSequence) {
            m_nExpectedSequence = (uint16)(nSeq + 1);
            m_bWaitingForKeyframe = true;
            return;
        }
        if (m_bWaitingForKeyframe) {
            m_nExpectedSequence = (uint16)(nSeq + 1);
            return;
        }
    } else if (nSeq != m_nExpectedSequence) {
        LogMessage("Got video sequence %d, expected %d, sending lost data notification\n", (int)nSeq,
                   (int)m_nExpectedSequence);
        m_nExpectedSequence = (uint16)(nSeq + 1);
        DropForGap();
        return;
    }
    m_nExpectedSequence = (uint16)(nSeq + 1);

    if ((nFlags & k_nVideoFlagSyncPoint) && ((nFlags & k_nVideoFlagEncrypted) != 0) != m_bEncrypted) {
        m_bEncrypted = (nFlags & k_nVideoFlagEncrypted) != 0;
        if (m_bEncrypted)
            OnEncryptedStreamBegin();
        else
            OnEncryptedStreamEnd();
    }

    int32 cubData = cubPayload - k_cubVideoHeader;
    // The decryption stage has opened the payload on the sockets thread. One it could not open
    // (or never saw) is lost data: its length would mean nothing.
    if ((nFlags & k_nVideoFlagEncrypted) && pPacket->m_eReceivedPayload != k_EStreamReceivedPayloadDecrypted) {
        LogMessage("Couldn't decrypt video packet %d, sending lost data notification\n", (int)nSeq);
        DropForGap();
        return;
    }

    if ((int)m_listPartial.size() >= k_nMaxPartialFramePackets || m_cubPartial + cubData > k_cubMaxPartialFrameBytes) {
        LogMessage("Video reassembly overflow (%d packets queued), requesting keyframe synchronization\n",
                   (int)m_listPartial.size());
        ResetDecoder();
        DropForGap();
        return;
    }

    PartialFrame_t e;
    e.m_nSequence = nSeq;
    e.m_nFrameID = nFrameID;
    e.m_unTimestamp = frame.GetTimestamp();
    e.m_nFlags = nFlags;
    e.m_nPartStart = nPartStart;
    e.m_nPartEnd = nPartEnd;
    e.m_nDataOffset = nPayloadOffset + k_cubVideoHeader;
    e.m_pPacket = pPacket;
    pPacket->AddRef();
    m_cubPartial += cubData;

    // Before the first element of the same frame whose part starts after this part ends.
    auto it = m_listPartial.begin();
    for (; it != m_listPartial.end(); ++it)
        if (it->m_nFrameID == nFrameID && it->m_nPartStart > nPartEnd)
            break;
    m_listPartial.insert(it, e);
}

void CStreamDecoderVideo::AssembleFrame(PartialFrame_t &e)
{
    int32 nSize = e.m_pPacket->GetSize();
    if (e.m_nDataOffset >= nSize) {
        e.m_pPacket->Release();
        return;
    }
    if (m_FrameBuffers.ContiguousBytes() > 0) {
        // The frame is already held contiguously (an earlier packet asked for rewriting): the
        // bytes join it in order.
        int32 n = nSize - e.m_nDataOffset;
        uint8 *pDest = m_FrameBuffers.ReserveContiguous(n);
        memcpy(pDest, e.m_pPacket->GetData() + e.m_nDataOffset, (size_t)n);
        m_FrameBuffers.CommitContiguous(pDest + n);
        e.m_pPacket->Release();
        return;
    }
    m_FrameBuffers.AddPiece(e.m_pPacket, e.m_nDataOffset);
}

int CStreamDecoderVideo::RunDecodeStep()
{
    EFrameStep eStep = DecodeNextFrame();
    if (eStep == k_EFrameStepRestart)
        return 0;
    CheckOverflow();
    if (eStep == k_EFrameStepIncomplete)
        return -1;
    return m_listPartial.empty() ? -1 : 1;
}

CStreamDecoderVideo::EFrameStep CStreamDecoderVideo::DecodeNextFrame()
{
    bool bComplete = false;
    uint16 nFrameID = 0;
    uint32 unTimestamp = 0;
    bool bFormatBit = false;
    auto it = m_listPartial.begin();
    while (it != m_listPartial.end()) {
        PartialFrame_t &e = *it;
        if (e.m_nPartEnd != 0) {
            if (e.m_nPartStart != m_nExpectedPartStart)
                return k_EFrameStepIncomplete;
            if (e.m_nFlags & k_nVideoFlagPartEnd)
                m_nExpectedPartStart = (e.m_nFlags & k_nVideoFlagFrameEnd) ? 0 : e.m_nPartEnd + 1;
        }
        m_cubPartial -= e.m_pPacket->GetSize() - e.m_nDataOffset;
        if (m_cubPartial < 0)
            m_cubPartial = 0;
        AssembleFrame(e);
        if (e.m_nFlags & k_nVideoFlagFrameEnd) {
            m_nLastFrameID = e.m_nFrameID;
            m_FrameBuffers.FinishFrame();
            nFrameID = e.m_nFrameID;
            unTimestamp = e.m_unTimestamp;
            bFormatBit = (e.m_nFlags & k_nVideoFlagFormat) != 0;
            bComplete = true;
        }
        it = m_listPartial.erase(it);
        if (bComplete)
            break;
    }
    if (!bComplete)
        return k_EFrameStepIncomplete;
    CheckDecoderRestartBit(bFormatBit);
    if (m_nRestartRequested.load()) {
        // The client's next frame restarts the decoder, which empties everything.
        m_FrameBuffers.Clear();
        return k_EFrameStepRestart;
    }
    SetFrameEvent(nFrameID, k_EStreamFrameEventDecodeBegin);
    DecodeFrame(nFrameID, unTimestamp, &m_FrameBuffers);
    SetFrameEvent(nFrameID, k_EStreamFrameEventDecodeEnd);
    m_FrameBuffers.Clear();
    return k_EFrameStepDecoded;
}

void CStreamDecoderVideo::CheckDecoderRestartBit(bool bSet)
{
    if (bSet) {
        if (m_bSeenFormatClear) {
            m_bSeenFormatClear = false;
            m_bSeenFormatSet = true;
            RequestRestart();
        } else {
            m_bSeenFormatSet = true;
        }
    } else {
        if (m_bSeenFormatSet) {
            m_bSeenFormatSet = false;
            m_bSeenFormatClear = true;
            RequestRestart();
        } else {
            m_bSeenFormatClear = true;
        }
    }
}

void CStreamDecoderVideo::CheckOverflow()
{
    if (m_bWaitingForKeyframe || m_bResyncRequested || m_listPartial.size() < 2)
        return;
    const PartialFrame_t &head = m_listPartial.front();
    const PartialFrame_t &tail = m_listPartial.back();
    int32 nQueued = (int32)(tail.m_unTimestamp - head.m_unTimestamp);
    if (nQueued > (int32)k_nVideoOverflowSpan) {
        LogMessage("Video overflow (%2.2fms queued), requesting keyframe synchronization\n",
                   (double)nQueued * 1000.0 / 65536.0);
        SendLostDataNotification();
        m_bResyncRequested = true;
    }
    // A backlog is two frames or more waiting. The packets of one frame still arriving are none:
    // told as an overflow, they had the host answer every partly arrived frame (every keyframe's
    // first of all, right after the reset that forgets the last span) with another keyframe.
    int32 nSpan = (int32)tail.m_nFrameID - (int32)head.m_nFrameID + 1;
    if (nSpan >= k_nVideoBacklogFrames && nSpan >= m_nLastOverflowSpan)
        SendVideoOverflow(head.m_nFrameID, tail.m_nFrameID);
    m_nLastOverflowSpan = nSpan;
}

void CStreamDecoderVideo::ResetDecoder()
{
    for (PartialFrame_t &e : m_listPartial)
        e.m_pPacket->Release();
    m_listPartial.clear();
    m_cubPartial = 0;
    m_FrameBuffers.Clear();
    m_nExpectedPartStart = 0;
    m_nLastOverflowSpan = 0;
}

void CStreamDecoderVideo::Shutdown()
{
    if (m_pPlayer)
        m_pPlayer->FlushVideoFrames();
    ResetDecoder();
    m_bWaitingForKeyframe = true;
    m_bResyncRequested = false;
    m_unLastLostDataTime = GetStreamTimestamp();
}
