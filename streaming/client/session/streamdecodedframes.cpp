// Decoded frames in packet buffers, and the player's factories for them.
#include "streaming/client/session/streamdecodedframes.h"

#include <cstdint>

#include "kbase/dbg.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamclient.h"

namespace
{
// Bytes in front of a data frame's payload: packet header, type byte, data header.
int32 DataFrameHeaderBytes(const CStreamFrame &frame)
{
    return k_cbStreamPacketHeader + (frame.BHasMessageType() ? 1 : 0) +
           (frame.BHasDataHeader() ? k_cbStreamDataHeader : 0);
}
}

CAudioFrame::CAudioFrame(uint8 nChannel, uint16 nFrameID, uint32 unTimestamp)
    : CStreamFrame(nChannel, k_EStreamDataPacket)
{
    SetDataHeader(nFrameID, unTimestamp);
}

uint8 *CAudioFrame::ReservePayload(int32 cub)
{
    if (cub < 0)
        return nullptr;
    SetPayloadPadding(0);
    // Room for the payload and up to 3 padding bytes first, so the buffer no longer moves.
    if (!SetPayloadSize(0) || !GetPacket()->EnsureCapacity(GetPayloadOffset() + 3 + cub))
        return nullptr;
    uintptr_t uStart = (uintptr_t)(GetPacket()->GetData() + GetPayloadOffset());
    SetPayloadPadding((int32)((4 - (uStart & 3)) & 3));
    if (!SetPayloadSize(cub))
        return nullptr;
    return GetPayload();
}

CVideoFrame::CVideoFrame(uint8 nChannel, uint16 nFrameID, uint32 unTimestamp)
    : CStreamFrame(nChannel, k_EStreamDataPacket)
{
    SetDataHeader(nFrameID, unTimestamp);
}

bool CVideoFrame::BSharePayload(const CStreamFrame &frame, int32 cubSkip)
{
    if (cubSkip < 0 || cubSkip > frame.GetPayloadSize())
        return false;
    int32 nPadding = frame.GetPayloadOffset() - DataFrameHeaderBytes(frame);
    CStreamFrame::operator=(frame);
    SetPayloadPadding(nPadding + cubSkip);
    return true;
}

CAudioFrame *IStreamPlayer::CreateAudioFrame(uint16 nFrameID, const CStreamFrame &received)
{
    AssertMsg(m_eDataAudioFormat != k_EAudioFormatNone, "m_eDataAudioFormat != k_EAudioFormatNone");
    CAudioFrame *pFrame =
        new CAudioFrame(m_pClient ? m_pClient->GetAudioChannel() : 0, nFrameID, received.GetTimestamp());
    pFrame->SetSendTime(received.GetSendTime());
    pFrame->SetLastReceiveTime(received.GetLastReceiveTime());
    pFrame->SetFormat(m_eDataAudioFormat, m_nAudioFrequency, m_nAudioChannels);
    pFrame->ReservePayload(0);
    return pFrame;
}

