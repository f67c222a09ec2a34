// The VA-API accelerator on DRM planes (or EGL textures under a window system).
#include "streaming/client/decode/accel/vaapiacceldrm.h"

#include <unistd.h>

#include <SDL.h>
#include <va/va_drmcommon.h>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/hwcontext.h>
#include <libavutil/hwcontext_vaapi.h>
}

#include "kbase/dbg.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/decode/avcodecvideofunctions.h"
#include "streaming/client/decode/drm/drmdisplay.h"

namespace
{
bool s_bDRMFunctionsForTesting = false;
VAAPIDRMFunctions_t s_DRMFunctionsForTesting;
void *s_hLibVADRM = nullptr; // never unloaded
const uint32 k_unFourCCR8 = 0x20203852; // "R8  "
}

void SetVAAPIDRMFunctionsForTesting(const VAAPIDRMFunctions_t *pFunctions)
{
    s_bDRMFunctionsForTesting = pFunctions != nullptr;
    s_DRMFunctionsForTesting = pFunctions ? *pFunctions : VAAPIDRMFunctions_t();
}

bool BGetDRMFrameDesc(const VAFrameContext_t &context, DRMFrameDesc_t *pDesc)
{
    return context.m_pAccel && context.m_pAccel->BExportSurface(context.m_unSurface, pDesc);
}

DRMSurface_t *CDRMFrames::GetSurface(const VAFrameContext_t &context)
{
    auto it = m_mapSurfaces.find(context);
    if (it != m_mapSurfaces.end())
        return it->second;
    DRMSurface_t *pSurface = new DRMSurface_t;
    pSurface->m_eColorSpace = 1;
    if (!BGetDRMFrameDesc(context, pSurface)) {
        delete pSurface;
        return nullptr;
    }
    uint32 unFramebuffer = CDRMDisplay::GetInstance()->CreateFramebufferFromDesc(pSurface, m_nWidth, m_nHeight);
    if (!unFramebuffer) {
        delete pSurface;
        return nullptr;
    }
    pSurface->m_unFramebuffer = unFramebuffer;
    m_mapSurfaces[context] = pSurface;
    return pSurface;
}

void CDRMFrames::Clear()
{
    for (auto &[context, pSurface] : m_mapSurfaces) {
        if (pSurface->m_unFramebuffer)
            CDRMDisplay::GetInstance()->DestroyFramebuffer(pSurface->m_unFramebuffer);
        delete pSurface;
    }
    m_mapSurfaces.clear();
    m_nWidth = m_nHeight = 0;
}

CVAAPIAccelDRM::CVAAPIAccelDRM(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts,
                               AVCodecContext *pCodecContext, AVPixelFormat ePixelFormat)
    : CAVCodecAccel(pSettings, pRestarts, pCodecContext, ePixelFormat)
{
}

CVAAPIAccelDRM::~CVAAPIAccelDRM()
{
    Shutdown();
    CEGLFrames<VAFrameContext_t>::Clear();
    CDRMFrames::Clear();
}

void CVAAPIAccelDRM::GetDescription(CUtlString &sOut) { sOut.Set("VAAPI DRM hardware decoding"); }

bool CVAAPIAccelDRM::BLoadVAAPI()
{
    if (s_bDRMFunctionsForTesting) {
        m_VA = s_DRMFunctionsForTesting;
        return true;
    }
    const char *pszLibrary = "libva.so.2";
    if (!s_hLibVADRM)
        s_hLibVADRM = SDL_LoadObject(pszLibrary);
    if (!s_hLibVADRM) {
        LogMessage("CVAAPIAccelDRM: Couldn't load %s\n", pszLibrary);
        return false;
    }
    struct
    {
        const char *m_pszName;
        void **m_ppfn;
    } rgFunctions[] = {{"vaErrorStr", (void **)&m_VA.m_pfnErrorStr},
                       {"vaExportSurfaceHandle", (void **)&m_VA.m_pfnExportSurfaceHandle},
                       {"vaSyncSurface", (void **)&m_VA.m_pfnSyncSurface}};
    for (auto &fn : rgFunctions) {
        *fn.m_ppfn = SDL_LoadFunction(s_hLibVADRM, fn.m_pszName);
        if (!*fn.m_ppfn) {
            LogMessage("CVAAPIAccelDRM: Couldn't find VAAPI function %s\n", fn.m_pszName);
            return false;
        }
    }
    return true;
}

bool CVAAPIAccelDRM::BInit()
{
    if (!BLoadVAAPI() || !m_pCodecContext)
        return false;
    CAVCodecFunctions &f = g_AVCodecFunctions;
    if (!f.m_pfnAvHwdeviceCtxCreate)
        return false;
    int nResult = CreateVAAPIDevice("drm");
    if (nResult < 0) {
        LogDetail("CVAAPIAccelDRM: av_hwdevice_ctx_create() failed: %d\n", nResult);
        return false;
    }
    if (!m_pCodecContext->hw_device_ctx)
        return false;
    AVHWDeviceContext *pDevice = reinterpret_cast<AVHWDeviceContext *>(m_pCodecContext->hw_device_ctx->data);
    m_pVADisplay = static_cast<AVVAAPIDeviceContext *>(pDevice->hwctx)->display;
    if (CDRMDisplay::GetInstance()->m_bMaster) {
        m_bUseDRMPlanes = true;
        return true;
    }
    m_bUseDRMPlanes = false;
    return CEGLFrames<VAFrameContext_t>::BInit();
}

void CVAAPIAccelDRM::Shutdown() { m_pVADisplay = nullptr; }

bool CVAAPIAccelDRM::BExportSurface(VASurfaceID unSurface, DRMFrameDesc_t *pDesc)
{
    if (!m_VA.m_pfnExportSurfaceHandle || !m_pVADisplay)
        return false;
    VADRMPRIMESurfaceDescriptor prime = {};
    VAStatus eStatus = m_VA.m_pfnExportSurfaceHandle(m_pVADisplay, unSurface, VA_SURFACE_ATTRIB_MEM_TYPE_DRM_PRIME_2,
                                                     VA_EXPORT_SURFACE_READ_ONLY | VA_EXPORT_SURFACE_COMPOSED_LAYERS,
                                                     &prime);
    if (eStatus != VA_STATUS_SUCCESS) {
        LogMessage("CVAAPIAccelDRM: vaExportSurfaceHandle(%u) failed: %s\n", unSurface, m_VA.m_pfnErrorStr(eStatus));
        return false;
    }
    // Every exported descriptor belongs to us now: objects are taken into pDesc first to last,
    // and the ones after the taken ones are closed.
    uint32 nObjects = prime.num_objects < 4 ? prime.num_objects : 4;
    uint32 nTaken = 0;
    auto CloseRest = [&]() {
        for (uint32 i = nTaken; i < nObjects; ++i)
            if (prime.objects[i].fd >= 0)
                close(prime.objects[i].fd);
    };
    if (prime.num_layers != 1) {
        LogMessage("DRMFrameDesc: Expected 1 layer, found %d\n", (int)prime.num_layers);
        CloseRest();
        return false;
    }
    uint32 unFormat = prime.layers[0].drm_format;
    if (unFormat == k_unFourCCR8) {
        LogMessage("Unknown DRM frame format, %d layers\n", (int)prime.num_layers);
        for (uint32 i = 0; i < prime.num_layers && i < 4; ++i) {
            uint32 u = prime.layers[i].drm_format;
            LogMessage("    Layer %d, format %c%c%c%c\n", (int)i, (char)(u & 0xff), (char)((u >> 8) & 0xff),
                       (char)((u >> 16) & 0xff), (char)((u >> 24) & 0xff));
        }
        CloseRest();
        return false;
    }
    pDesc->m_unFourCC = unFormat;
    bool bOK = prime.num_objects <= 4 && prime.layers[0].num_planes <= 4;
    for (uint32 i = 0; i < nObjects && bOK; ++i) {
        if (prime.objects[i].fd < 0) {
            bOK = false;
            break;
        }
        pDesc->m_vecObjects.push_back({prime.objects[i].fd, prime.objects[i].size, prime.objects[i].drm_format_modifier});
        nTaken = i + 1;
    }
    for (uint32 p = 0; p < prime.layers[0].num_planes && p < 4 && bOK; ++p) {
        if (prime.layers[0].object_index[p] >= nObjects) {
            bOK = false;
            break;
        }
        pDesc->m_vecPlanes.push_back(
            {(int32)prime.layers[0].object_index[p], prime.layers[0].offset[p], prime.layers[0].pitch[p]});
    }
    CloseRest();
    return bOK;
}

void CVAAPIAccelDRM::RenderFrame(IVideoFrame *pFrame, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX,
                                 int nDstY, int nDstW, int nDstH)
{
    AVFrame *pAVFrame = pFrame ? static_cast<CAVCodecVideoFrame *>(pFrame)->m_pFrame : nullptr;
    if (!pAVFrame || !pAVFrame->data[3])
        return;
    VASurfaceID unSurface = (VASurfaceID)(uintptr_t)pAVFrame->data[3];
    VAStatus eStatus = m_VA.m_pfnSyncSurface ? m_VA.m_pfnSyncSurface(m_pVADisplay, unSurface) : VA_STATUS_ERROR_UNKNOWN;
    if (eStatus != VA_STATUS_SUCCESS) {
        LogMessage("CVAAPIAccelDRM: vaSyncSurface() failed: %s\n",
                   m_VA.m_pfnErrorStr ? m_VA.m_pfnErrorStr(eStatus) : "unknown");
        return;
    }
    VAFrameContext_t context;
    context.m_pAccel = this;
    context.m_unSurface = unSurface;
    if (m_bUseDRMPlanes) {
        // The previous frame's framebuffer goes before the new one is made.
        CDRMFrames::Clear();
        CDRMFrames::m_nWidth = pAVFrame->width;
        CDRMFrames::m_nHeight = pAVFrame->height;
        DRMSurface_t *pSurface = CDRMFrames::GetSurface(context);
        if (pSurface) {
            CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
            pDisplay->SetVideoRect(nSrcX, nSrcY, nSrcW, nSrcH, nDstX, nDstY, nDstW, nDstH);
            pDisplay->SetVideoFramebuffer(pSurface->m_unFramebuffer);
            return;
        }
    } else {
        typedef CEGLFrames<VAFrameContext_t> EGLFrames;
        EGLFrames::Clear();
        EGLFrames::m_nWidth = pAVFrame->width;
        EGLFrames::m_nHeight = pAVFrame->height;
        EGLSurface_t *pSurface = EGLFrames::GetSurface(context);
        SDL_Renderer *pRenderer = GetEGLFramesRenderer();
        if (pSurface && pRenderer) {
            SDL_Rect rcSrc = {nSrcX, nSrcY, nSrcW, nSrcH};
            SDL_FRect rcDst = {(float)nDstX, (float)nDstY, (float)nDstW, (float)nDstH};
            SDL_RenderCopyF(pRenderer, pSurface->m_pTexture, &rcSrc, &rcDst);
            return;
        }
        if (pRenderer)
            SDL_RenderClear(pRenderer);
    }
    LogMessage("CVAAPIAccelDRM: Unable to render hardware accelerated frame, disabling hardware acceleration.\n");
    DisableHardwareAcceleration();
}
