// CVAAPIAccelDRM: gives libavcodec a VA-API device on a DRM node and shows every decoded surface
// as an exported dma-buf frame: on the DRM display's Video plane when the program is DRM master,
// otherwise through EGL textures of the player's renderer.
#pragma once

#include <map>
#include <utility>

#include <va/va.h>

#include "streaming/client/decode/accel/avcodecaccel.h"
#include "streaming/client/decode/accel/eglframes.h"
#include "streaming/client/decode/drm/drmframedesc.h"

class CVAAPIAccelDRM;

// One decoded frame: the accelerator that exports it and its VA surface. Compared by value.
struct VAFrameContext_t
{
    CVAAPIAccelDRM *m_pAccel = nullptr;
    VASurfaceID m_unSurface = 0;
    bool operator<(const VAFrameContext_t &o) const
    {
        return std::make_pair(m_pAccel, m_unSurface) < std::make_pair(o.m_pAccel, o.m_unSurface);
    }
};

// The DRM description of a decoded frame's surface (CVAAPIAccelDRM::BExportSurface). False, with
// *pDesc holding no descriptors, without an accelerator or when the export fails.
bool BGetDRMFrameDesc(const VAFrameContext_t &context, DRMFrameDesc_t *pDesc);

// Framebuffers over the frames on the DRM display. The cache holds the frame last shown; keys
// are stored by value, never as pointers to a caller's context.
class CDRMFrames
{
public:
    ~CDRMFrames() { Clear(); }
    // The frame's framebuffer surface, from the cache or made now (and kept). Null, nothing kept
    // and the exported descriptors closed, when the frame cannot be exported or the DRM display
    // makes no framebuffer over it.
    DRMSurface_t *GetSurface(const VAFrameContext_t &context);
    void Clear();

    int32 m_nWidth = 0, m_nHeight = 0;

private:
    std::map<VAFrameContext_t, DRMSurface_t *> m_mapSurfaces;
};

// The libva entry points this accelerator calls.
struct VAAPIDRMFunctions_t
{
    const char *(*m_pfnErrorStr)(VAStatus) = nullptr;
    VAStatus (*m_pfnExportSurfaceHandle)(VADisplay, VASurfaceID, uint32_t, uint32_t, void *) = nullptr;
    VAStatus (*m_pfnSyncSurface)(VADisplay, VASurfaceID) = nullptr;
};
// Tests hand in their own entry points instead of libva.so.2; nullptr restores loading.
void SetVAAPIDRMFunctionsForTesting(const VAAPIDRMFunctions_t *pFunctions);

class CVAAPIAccelDRM : public CAVCodecAccel, public CDRMFrames, public CEGLFrames<VAFrameContext_t>
{
public:
    CVAAPIAccelDRM(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts,
                   AVCodecContext *pCodecContext, AVPixelFormat ePixelFormat);
    ~CVAAPIAccelDRM() override;

    // The accelerator table's constructor; never null (BInit says whether it works here).
    static CAVCodecAccel *Create(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts,
                                 AVCodecContext *pCodecContext, AVPixelFormat ePixelFormat)
    {
        return new CVAAPIAccelDRM(pSettings, pRestarts, pCodecContext, ePixelFormat);
    }

    // As IVideoAccel: false (logged) when libva cannot be loaded, the library's VA-API device cannot
    // be made, or EGL frames cannot be imported here.
    bool BInit() override;
    void Shutdown() override;
    void GetDescription(CUtlString &sOut) override;
    void RenderFrame(IVideoFrame *pFrame, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY, int nDstW,
                     int nDstH) override;

    // Exports the surface as DRM PRIME descriptors into *pDesc, which then owns their descriptors.
    // False, with a log line and every exported descriptor closed: no VA display, the export
    // fails, the surface has other than one layer, or its format is unknown.
    bool BExportSurface(VASurfaceID unSurface, DRMFrameDesc_t *pDesc);
    // Whether frames go straight to DRM planes (false: they are drawn by the renderer).
    bool BUsesDRMPlanes() const { return m_bUseDRMPlanes; }

private:
    // Loads libva and its DRM part once per process. False (logged) when a library or one of its
    // functions is missing; nothing is loaded then.
    bool BLoadVAAPI();

    VAAPIDRMFunctions_t m_VA;
    VADisplay m_pVADisplay = nullptr;
    bool m_bUseDRMPlanes = false;
};
