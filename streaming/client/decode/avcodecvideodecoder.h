// CStreamDecoderH264AVCodec: the video decoder for H.264, HEVC and AV1 through libavcodec. It
// feeds each assembled frame to libavcodec, lets libavcodec choose between software decoding and
// a VA-API accelerator (the choice is made on the main thread), recycles its output frames
// through a pool and hands decoded frames to the player.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "kbase/threadsync.h"
#include "streaming/client/decode/videodecoderh264.h"

class CAVCodecAccel;
class CAVCodecVideoFrame;

// Free decoded frames of one decoder (popped on the decode thread, pushed back by Release on the
// main thread).
// Shared by the decoder and every frame it made: a frame the player still holds when its decoder
// is gone (a stream that stops mid-picture) deletes itself instead of returning to the pool.
struct CAVCodecVideoFramePool
{
    CThreadMutex m_Mutex;
    std::vector<CAVCodecVideoFrame *> m_vecFree;
    bool m_bClosed = false;
};

// A decoded picture owned by libavcodec's reference counting.
class CAVCodecVideoFrame : public IVideoFrame
{
public:
    explicit CAVCodecVideoFrame(std::shared_ptr<CAVCodecVideoFramePool> pPool);
    ~CAVCodecVideoFrame() override;
    // Read from the AVFrame: planes and pitches are libavcodec's (null and 0 once the picture
    // was released); the size is the three planes' rows times their pitches (0 then).
    uint16 GetFrameID() const override { return (uint16)m_nFrameID; }
    uint32 GetTimestamp() const override { return m_unTimestamp; }
    int32 GetDataSize() const override;
    const uint8 *GetYPlane() const override { return m_pFrame->data[0]; }
    const uint8 *GetUPlane() const override { return m_pFrame->data[1]; }
    const uint8 *GetVPlane() const override { return m_pFrame->data[2]; }
    int GetYPitch() const override { return m_pFrame->linesize[0]; }
    int GetUPitch() const override { return m_pFrame->linesize[1]; }
    int GetVPitch() const override { return m_pFrame->linesize[2]; }
    // Unreferences the picture and goes back to the pool (never through the accelerator).
    void Release() override;
    void ReleasePicture() override;

    std::shared_ptr<CAVCodecVideoFramePool> m_pPool;
    uint32 m_nFrameID = 0;
    uint32 m_unTimestamp = 0;
    AVFrame *m_pFrame;
};

// libavcodec's log lines go to our log: "ffmpeg <level>: <message>".
void AVCodecLogCallback(void *pContext, int nLevel, const char *pszFormat, va_list args);
// Processor cores for slice threads, at most 4 (tests may force it); never fails, 1 or more.
int GetDecoderThreadCount();
void SetDecoderThreadCountForTesting(int n);

class CStreamDecoderH264AVCodec : public CStreamDecoderH264
{
public:
    // pSession: where reports go, the hardware-decoding setting and restarts, handed on to the
    // accelerators (null: reports go nowhere, decoding is in software); it stays the caller's and
    // outlives the decoder, as pPlayer does.
    CStreamDecoderH264AVCodec(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, EStreamVideoCodec eCodec);
    ~CStreamDecoderH264AVCodec() override;

    const char *GetName() const override { return "CStreamDecoderH264AVCodec"; }
    void RunFrame() override;
    void Init(const std::string &sCodecData) override;
    void Shutdown() override;
    void DecodeFrame(uint16 nFrameID, uint32 unTimestamp, IStreamDataBuffers *pBuffers) override;

    // libavcodec's pixel-format request (decode thread when threaded, else the caller's). A
    // threaded decoder waits for the main thread's answer (RunFrame). AV_PIX_FMT_NONE, which
    // fails the frame in libavcodec, when the decoder stops meanwhile; else as ChoosePixelFormat.
    AVPixelFormat GetFormat(const AVPixelFormat *pFormats);
    // The choice itself (main thread): VA-API through the first accelerator that initialises
    // (hardware decoding on, or HEVC and AV1, which have no software path), else the software
    // YUV 4:2:0 format. AV_PIX_FMT_NONE (libavcodec then fails the frame), after "No suitable
    // pixel format found", when neither is offered or no accelerator took an HEVC or AV1 stream;
    // a hardware request that fell back to
    // software logs a warning once per decoder. The old accelerator is deleted first, after the
    // player let go of its frames.
    AVPixelFormat ChoosePixelFormat(const AVPixelFormat *pFormats);

    AVCodecContext *GetCodecContext() const { return m_pContext; }
    CAVCodecAccel *GetAccel() const { return m_pAccel; }
    // Whether the decoder asked for the pixel format again and the main thread has not answered yet.
    bool BFormatRequestPending() const { return m_bFormatRequestPending.load(std::memory_order_acquire); }

private:
    // A free frame of the pool, or a new one; never null.
    CAVCodecVideoFrame *PopPooledFrame();
    // The session's setting (false without one).
    bool BHardwareDecodingEnabled() const { return m_pSettings && m_pSettings->BHardwareDecodingEnabled(); }

    IStreamDecoderSettings *m_pSettings;
    IStreamDecoderRestarts *m_pRestarts;
    AVCodecID m_eCodecID;
    AVCodecContext *m_pContext = nullptr;
    AVCodecParserContext *m_pParser = nullptr;
    std::shared_ptr<CAVCodecVideoFramePool> m_pPool = std::make_shared<CAVCodecVideoFramePool>();
    CAVCodecAccel *m_pAccel = nullptr;
    // Set once the fall-back to software decoding has been told (once per decoder).
    bool m_bSoftwareFallbackTold = false;
    AVPixelFormat m_eHardwarePixelFormat = AV_PIX_FMT_NONE;
    bool m_bOpening = false;
    std::atomic<bool> m_bFormatRequestPending{false};
    std::vector<AVPixelFormat> m_vecRequestedFormats;
    std::atomic<int> m_eFormatAnswer{AV_PIX_FMT_NONE};
    // Set on the decode thread after a device I/O error; applied to the session's settings on
    // the main thread when the decoder shuts down for its restart.
    std::atomic<bool> m_bDisableHardwareRequested{false};
};

// The decode layer's video decoder for a stream codec, or null when the codec has no decoder here
// (raw video is not made here).
IStreamDecoder *CreateVideoStreamDecoder(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, int nCodec);
// A decoder factory for the session (video only; audio gives null): the player composes it with
// the audio one.
IStreamDecoder *VideoStreamDecoderFactory(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo,
                                          int nCodec, int nA, int nB);
// Installs the codec probe in the session.
void RegisterVideoDecoding();
