// Decoded frames that keep their samples or pixels in the packet buffer of a data frame.
//
// CAudioFrame holds interleaved samples in its payload, which starts on a 4-byte boundary of the
// packet buffer so float samples can be written in place. CVideoFrame holds a YV12 picture in
// its payload: the Y plane (width x height), then V and U ((width + 1) / 2 x (height + 1) / 2
// each, the size the YV12 texture upload reads for an odd width or height).
#pragma once

#include "streaming/client/session/istreamdecoder.h"
#include "streaming/common/streamframe.h"

class CAudioFrame : public IAudioFrame, public CStreamFrame
{
public:
    CAudioFrame(uint8 nChannel, uint16 nFrameID, uint32 unTimestamp);

    // What IAudioFrame asks, read from the data frame: the times are 0 when not known, the data
    // null and 0 when no payload was reserved.
    uint16 GetFrameID() const override { return GetSequence(); }
    uint32 GetTimestamp() const override { return CStreamFrame::GetTimestamp(); }
    uint32 GetSendTime() const override { return CStreamFrame::GetSendTime(); }
    uint32 GetReceiveTime() const override { return GetLastReceiveTime(); }
    const uint8 *GetData() const override { return GetPayload(); }
    int32 GetDataSize() const override { return GetPayloadSize(); }

    // Makes the (still empty) payload cub bytes long, on a 4-byte boundary of the packet buffer;
    // null when that cannot be held. Later size changes use SetPayloadSize.
    uint8 *ReservePayload(int32 cub);
};

class CVideoFrame : public IVideoFrame, public CStreamFrame
{
public:
    CVideoFrame(uint8 nChannel, uint16 nFrameID, uint32 unTimestamp);

    // What IVideoFrame asks, read from the data frame and the format: the planes are null and
    // the size 0 while the frame shares no payload.
    uint16 GetFrameID() const override { return GetSequence(); }
    uint32 GetTimestamp() const override { return CStreamFrame::GetTimestamp(); }
    int32 GetDataSize() const override { return GetPayloadSize(); }
    const uint8 *GetYPlane() const override { return GetPayload(); }
    const uint8 *GetVPlane() const override
    {
        const uint8 *pY = GetYPlane();
        return pY ? pY + (size_t)m_nHeight * (size_t)GetYPitch() : nullptr;
    }
    // Null, as the other planes, while the frame shares no payload.
    const uint8 *GetUPlane() const override
    {
        const uint8 *pV = GetVPlane();
        return pV ? pV + (size_t)((m_nHeight + 1) / 2) * (size_t)GetVPitch() : nullptr;
    }
    int GetYPitch() const override { return m_nWidth; }
    int GetUPitch() const override { return (m_nWidth + 1) / 2; }
    int GetVPitch() const override { return (m_nWidth + 1) / 2; }

    // Makes this frame share the received data frame's packet, with the payload starting
    // cubSkip bytes further in. False (payload unchanged) when the payload is shorter.
    bool BSharePayload(const CStreamFrame &frame, int32 cubSkip);
};
