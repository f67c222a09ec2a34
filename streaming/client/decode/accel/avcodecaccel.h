// CAVCodecAccel: the base of the libavcodec accelerators, which give libavcodec a VA-API device
// when the decoder negotiates its pixel format and later draw the surfaces it decoded. The
// decoder tries the accelerators of the table below in order (compositor, DRM, X11).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "streaming/client/session/istreamdecodersession.h"
#include "streaming/client/session/ivideoaccel.h"

class CAVCodecAccel : public IVideoAccel
{
public:
    // pSettings and pRestarts are the session's (null: hardware decoding is never turned off and no
    // restart is asked for), pCodecContext the decoder's; all stay their owners' and outlive it.
    CAVCodecAccel(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts, AVCodecContext *pCodecContext,
                  AVPixelFormat ePixelFormat)
        : m_pSettings(pSettings), m_pRestarts(pRestarts), m_pCodecContext(pCodecContext), m_ePixelFormat(ePixelFormat)
    {
    }

    // As IVideoAccel: false, the player draws the frames.
    bool BPresentsDirectly() override { return false; }
    // As IVideoAccel: decoding stays with the library's own hardware path, so this always returns
    // false and leaves *pResult as the caller preset it.
    bool BDecodeFrame(uint16, uint32, IStreamDataBuffers *, IVideoFrame **, EStreamFrameResult *) override
    {
        return false;
    }
    // Draws the frame's hardware surface (data[3], or the frame itself for D3D11) with RenderSurface.
    void RenderFrame(IVideoFrame *pFrame, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY, int nDstW,
                     int nDstH) override;
    // libavcodec frames are freed by their own Release; nothing may hand one back here.
    void ReleaseFrame(IVideoFrame *pFrame) override;
    void Reset() override {}
    void OnEncryptedStreamBegin() override {}
    void OnEncryptedStreamEnd() override {}
    void SetTargetFramerate(uint32, uint32) override {}
    void SetTargetBitrate(int32) override {}
    virtual void RenderSurface(void *hSurface, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY,
                               int nDstW, int nDstH)
    {
        (void)hSurface, (void)nSrcX, (void)nSrcY, (void)nSrcW, (void)nSrcH, (void)nDstX, (void)nDstY, (void)nDstW,
            (void)nDstH;
    }

    // Turns hardware decoding off for the session and asks for a decoder restart (main thread,
    // from RenderFrame).
    void DisableHardwareAcceleration();
    // Asks for a restart of the video decoder this accelerator serves, with hardware decoding left
    // as it is: sets m_bRestartRequested and asks the session for the restart without stopping the
    // decoder first (RequestVideoDecoderRestart(false)). The restart itself is the session's: on
    // its next pass the main thread stops the decoder, which deletes this accelerator, and starts
    // a new one that negotiates its pixel format (and so its accelerator) afresh and asks the host
    // for a keyframe. On the thread that uses the accelerator (the flag is a plain one); never
    // waits. Without a session (null) only the flag is set.
    // Nothing in this system calls it.
    void RequestDecoderRestart();

    AVPixelFormat GetPixelFormat() const { return m_ePixelFormat; }

    // Creates the codec context's VA-API device through the libavcodec function table, with the
    // given "connection_type" ("drm", "x11"); libavcodec's result, negative on failure (also
    // when the table has no entry point).
    int CreateVAAPIDevice(const char *pszConnectionType);

protected:
    IStreamDecoderSettings *m_pSettings;
    IStreamDecoderRestarts *m_pRestarts;
    AVCodecContext *m_pCodecContext;
    AVPixelFormat m_ePixelFormat;
    // Whether this accelerator asked for its decoder's restart: false at construction, set only by
    // RequestDecoderRestart. Nothing reads or clears it: the restart deletes the accelerator with
    // its decoder, and the restarted decoder's accelerator starts with the flag clear.
    bool m_bRestartRequested = false;
};

// One entry of the accelerator table: a name for the log and a constructor.
struct VideoAccelFactory_t
{
    const char *m_pszName;
    // The constructor's arguments; null when the accelerator cannot be made here.
    CAVCodecAccel *(*m_pfnCreate)(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts,
                                  AVCodecContext *pCodecContext, AVPixelFormat ePixelFormat);
};
// The accelerators tried for an offered VA-API format, in order. Empty until the accelerators are
// registered (the player does, tests fill it with fakes); an empty table means software decoding.
// The count is 0 when none are registered; i must be below it (unchecked).
void SetVideoAccelFactories(const VideoAccelFactory_t *pFactories, int nCount);
int GetVideoAccelFactoryCount();
const VideoAccelFactory_t &GetVideoAccelFactory(int i);
