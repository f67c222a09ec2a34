// CStreamDecoderRawVideo: raw picture packets to video frames that share the packet.
#include "streaming/client/decode/rawvideodecoder.h"

#include <climits>

#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamdecodedframes.h"
#include "streaming/common/streamframe.h"

int64 RawVideoPictureBytes(uint32 unWidth, uint32 unHeight)
{
    if (unWidth == 0 || unHeight == 0 || unWidth > INT_MAX || unHeight > INT_MAX)
        return -1;
    // Chroma rows and columns round up, as the YV12 texture the picture is uploaded into reads
    // them: an odd size has a last half-covered chroma column and row.
    return (int64)unWidth * unHeight + 2 * (((int64)unWidth + 1) / 2 * (((int64)unHeight + 1) / 2));
}

void CStreamDecoderRawVideo::DecodePacket(const CStreamFrame &frame)
{
    const uint8 *pubPayload = frame.GetPayload();
    int32 cubPayload = frame.GetPayloadSize();
    CVideoFormat format;
    int32 cubFormat = 0;
    if (cubPayload > 0) {
        cubFormat = pubPayload[0];
        if (cubFormat > cubPayload - 1)
            cubFormat = cubPayload - 1;
        format.ParsePartialFromArray(pubPayload + 1, cubFormat);
    }
    int32 cubSkip = cubPayload > 0 ? cubFormat + 1 : 0;
    int64 cubPicture = RawVideoPictureBytes(format.width(), format.height());
    if (cubPicture < 0 || cubPicture > (int64)(cubPayload - cubSkip)) {
        if (m_pReports)
            m_pReports->OnDecoderFrameComplete(k_EStreamingVideoData, frame.GetSequence(),
                                               k_EStreamFrameResultDroppedDecodeCorrupt);
        return;
    }
    m_pPlayer->SetVideoFormat(format.format(), (int)format.width(), (int)format.height());
    CVideoFrame *pFrame = m_pPlayer->CreateVideoFrame(0, 0);
    pFrame->BSharePayload(frame, cubSkip);
    m_pPlayer->OnVideoFrame(pFrame);
}
