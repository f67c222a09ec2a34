// CVAAPIPaneoAccel: VA-API decoding shown by the paneo micro-compositor. The player is an X11
// client of the compositor's XWayland; this accelerator makes a second X11 window, asks the
// compositor (its private paneo_xwayland extension) to show a Wayland surface in place of that
// window's content, and attaches every decoded frame to the surface as a dma-buf wl_buffer. The
// VA surfaces are allocated with the layout modifiers the compositor announces for NV12, so the
// compositor takes the decoder's buffers as they are.
#pragma once

#include <poll.h>

#include <deque>

#include "streaming/client/decode/accel/avcodecaccel.h"

struct AVDRMFrameDescriptor;
struct wl_proxy;
struct wl_display;
struct xcb_connection_t;

class CVAAPIPaneoAccel : public CAVCodecAccel
{
public:
    CVAAPIPaneoAccel(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts,
                     AVCodecContext *pCodecContext, AVPixelFormat ePixelFormat);
    ~CVAAPIPaneoAccel() override;

    // The accelerator table's constructor; never null (BInit says whether it works here).
    static CAVCodecAccel *Create(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts,
                                 AVCodecContext *pCodecContext, AVPixelFormat ePixelFormat)
    {
        return new CVAAPIPaneoAccel(pSettings, pRestarts, pCodecContext, ePixelFormat);
    }

    // As IVideoAccel: false (logged) when libva or the Wayland symbols cannot be loaded, no Wayland
    // display connects, or the compositor lacks what the import needs.
    bool BInit() override;
    void Shutdown() override;
    void GetDescription(CUtlString &sOut) override;
    // As IVideoAccel: true, the compositor shows the frames.
    bool BPresentsDirectly() override { return true; }
    // Commits the frame to the compositor's surface; the rectangles are the compositor's business.
    void RenderFrame(IVideoFrame *pFrame, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY, int nDstW,
                     int nDstH) override;

    // A wl_buffer over the frame's dma-bufs (one NV12 buffer for an R8 + GR88 pair), or null.
    wl_proxy *CreateBuffer(const AVDRMFrameDescriptor *pDesc, int nWidth, int nHeight);
    // Dispatches what the compositor and the X server sent; never blocks.
    void PumpEvents();

    // Buffers committed and not yet released by the compositor, at most this many: a compositor
    // that never releases would otherwise pile up one proxy per frame.
    static constexpr size_t k_cMaxBuffersInFlight = 8;
    size_t GetBuffersInFlight() const { return m_dequeBuffersInFlight.size(); }

    // The registry handlers (called by the Wayland library).
    void OnGlobal(wl_proxy *pRegistry, uint32 unName, const char *pszInterface, uint32 unVersion);
    void OnBufferRelease(wl_proxy *pBuffer);

private:
    // The steps of BInit, in order; each false is logged (unless the display is switched off or
    // not named) and leaves what it made for Shutdown.
    // Loads the Wayland symbols, connects to the compositor and binds its globals. False: the
    // display is disabled or not named, the symbols do not load, it does not connect, or a global
    // the import needs is missing.
    bool BConnectCompositor();
    // The dma-buf modifiers the compositor takes, as the VAAPI surface attribute. False: none.
    bool BReadDmabufModifiers();
    // The VAAPI device and frames context carrying that attribute. False: the codec context or
    // the codec library's entry points are missing, or libav refuses the device or frames.
    bool BCreateVAAPIFrames();
    // The X window whose content the compositor's surface replaces, mapped and marked as the
    // video window, and the descriptors PumpEvents polls. False: no X connection or screen, or
    // the compositor makes no surface.
    bool BCreateVideoWindow();

    wl_proxy *m_pCompositor = nullptr;
    wl_proxy *m_pXWayland = nullptr;
    wl_proxy *m_pDmabuf = nullptr;
    wl_display *m_pDisplay = nullptr;
    wl_proxy *m_pSurface = nullptr;
    xcb_connection_t *m_pXConnection = nullptr;
    pollfd m_PollFDs[2] = {};

    wl_proxy *m_pRegistry = nullptr;
    bool m_bWaylandLoaded = false;
    std::deque<wl_proxy *> m_dequeBuffersInFlight;
};
