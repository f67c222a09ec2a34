// EGL dma-buf frame import: loading, plane-by-plane and whole-frame imports, and the CPU copy.
#include "streaming/client/decode/accel/eglframes.h"

#include <dlfcn.h>
#include <linux/dma-buf.h>
#include <sys/ioctl.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#include <drm_fourcc.h>

#include "kbase/dbg.h"

namespace
{
const uint32 k_unGLTexture0 = 0x84C0;
const uint32 k_unGLTexture2D = 0x0DE1;
const uint32 k_unGLTextureExternalOES = 0x8D65;
const uint32 k_unGLTextureBinding2D = 0x8069;
const uint32 k_unGLTextureBindingExternalOES = 0x8D67;
const uint32 k_unGLActiveTexture = 0x84E0;

std::string s_sEGLLibraryForTesting;
bool s_bEGLFunctionsForTesting = false;
EGLImportFunctions_t s_EGLFunctionsForTesting;
SDL_Renderer *s_pRenderer = nullptr;
void (*s_pfnGetIntegerv)(uint32, int32 *) = nullptr;
void (*s_pfnActiveTexture)(uint32) = nullptr;

bool BHasExtension(const char *pszList, const char *pszName)
{
    size_t nLen = strlen(pszName);
    for (const char *p = pszList; *p;) {
        const char *pEnd = strchr(p, ' ');
        size_t n = pEnd ? (size_t)(pEnd - p) : strlen(p);
        if (n == nLen && strncmp(p, pszName, n) == 0)
            return true;
        if (!pEnd)
            break;
        p = pEnd + 1;
    }
    return false;
}

}

// SDL2 binds plane 0 to the active unit and the further planes of a YUV texture to units 1
// and 2 (NV12's interleaved chroma on unit 1).
bool GetRendererTextureNames(SDL_Texture *pTexture, uint32 *pNames, int nPlanes)
{
    // Looked up once: a texture is made for every imported frame.
    if (!s_pfnGetIntegerv)
        s_pfnGetIntegerv = reinterpret_cast<void (*)(uint32, int32 *)>(SDL_GL_GetProcAddress("glGetIntegerv"));
    if (!s_pfnActiveTexture)
        s_pfnActiveTexture = reinterpret_cast<void (*)(uint32)>(SDL_GL_GetProcAddress("glActiveTexture"));
    void (*pfnActive)(uint32) = s_pfnActiveTexture;
    if (!s_pfnGetIntegerv || !pfnActive || SDL_GL_BindTexture(pTexture, nullptr, nullptr) != 0)
        return false;
    Uint32 unFormat = 0;
    SDL_QueryTexture(pTexture, &unFormat, nullptr, nullptr, nullptr);
    const uint32 unBinding =
        unFormat == SDL_PIXELFORMAT_EXTERNAL_OES ? k_unGLTextureBindingExternalOES : k_unGLTextureBinding2D;
    int32 nActive = 0;
    s_pfnGetIntegerv(k_unGLActiveTexture, &nActive);
    for (int p = 0; p < nPlanes && p < 3; ++p) {
        int32 nName = 0;
        pfnActive(k_unGLTexture0 + (uint32)p);
        s_pfnGetIntegerv(unBinding, &nName);
        pNames[p] = (uint32)nName;
    }
    pfnActive((uint32)nActive);
    SDL_GL_UnbindTexture(pTexture);
    return true;
}

namespace
{

struct PlaneFormat_t
{
    uint32 m_unLayer;
    int m_nPlanes;
    Uint32 m_unSDLFormat;
    uint32 m_rgPlaneFourCC[3];
};
const PlaneFormat_t k_rgPlaneFormats[] = {
    {DRM_FORMAT_NV12, 2, SDL_PIXELFORMAT_NV12, {DRM_FORMAT_R8, DRM_FORMAT_GR88, 0}},
    {DRM_FORMAT_XBGR8888, 1, SDL_PIXELFORMAT_ABGR8888, {DRM_FORMAT_XBGR8888, 0, 0}},
    {DRM_FORMAT_YUV420, 3, SDL_PIXELFORMAT_IYUV, {DRM_FORMAT_R8, DRM_FORMAT_R8, DRM_FORMAT_R8}},
};

void FourCCChars(uint32 u, char *psz)
{
    for (int i = 0; i < 4; ++i)
        psz[i] = (char)((u >> (8 * i)) & 0xff);
    psz[4] = 0;
}
}

void SetEGLLibraryPathForTesting(const char *pszPath) { s_sEGLLibraryForTesting = pszPath ? pszPath : ""; }

void SetEGLImportFunctionsForTesting(const EGLImportFunctions_t *pFunctions)
{
    s_bEGLFunctionsForTesting = pFunctions != nullptr;
    s_EGLFunctionsForTesting = pFunctions ? *pFunctions : EGLImportFunctions_t();
}

void SetEGLFramesRenderer(SDL_Renderer *pRenderer) { s_pRenderer = pRenderer; }

SDL_Renderer *GetEGLFramesRenderer() { return s_pRenderer; }

void SyncDMABuf(int nFD, bool bStart)
{
    dma_buf_sync sync = {};
    sync.flags = DMA_BUF_SYNC_READ | (bStart ? DMA_BUF_SYNC_START : DMA_BUF_SYNC_END);
    int nResult;
    do {
        nResult = ioctl(nFD, DMA_BUF_IOCTL_SYNC, &sync);
    } while (nResult != 0 && errno == EINTR);
    if (nResult != 0)
        LogMessage("CEGLFrames: Failed to synchronize DMA buffer: %s\n", strerror(errno));
}

CEGLFramesBase::~CEGLFramesBase() { CloseLibrary(); }

void CEGLFramesBase::CloseLibrary()
{
    if (m_hEGL)
        dlclose(m_hEGL);
    m_hEGL = nullptr;
}

bool CEGLFramesBase::BInit()
{
    void *(*pfnGetProcAddress)(const char *) = nullptr;
    if (s_bEGLFunctionsForTesting) {
        m_EGL = s_EGLFunctionsForTesting;
    } else {
        const char *pszLibrary = s_sEGLLibraryForTesting.empty() ? "libEGL.so.1" : s_sEGLLibraryForTesting.c_str();
        m_hEGL = dlopen(pszLibrary, RTLD_NOW | RTLD_GLOBAL);
        if (!m_hEGL) {
            LogMessage("CEGLFrames: Couldn't load %s, falling back to CPU texture upload\n", pszLibrary);
            return false;
        }
        struct
        {
            const char *m_pszName;
            void **m_ppfn;
        } rgCore[] = {{"eglGetProcAddress", (void **)&pfnGetProcAddress},
                      {"eglGetCurrentDisplay", (void **)&m_EGL.m_pfnGetCurrentDisplay},
                      {"eglQueryString", (void **)&m_EGL.m_pfnQueryString}};
        for (auto &fn : rgCore) {
            *fn.m_ppfn = dlsym(m_hEGL, fn.m_pszName);
            if (!*fn.m_ppfn) {
                LogMessage("CEGLFrames: Couldn't find EGL function %s, falling back to CPU texture upload\n",
                           fn.m_pszName);
                CloseLibrary();
                return false;
            }
        }
    }
    // Under a GLX renderer there is no current EGL display and so no extension string.
    const char *pszExtensions = m_EGL.m_pfnQueryString(m_EGL.m_pfnGetCurrentDisplay(), EGL_EXTENSIONS);
    if (!pszExtensions)
        pszExtensions = "";
    if (!BHasExtension(pszExtensions, "EGL_EXT_image_dma_buf_import")) {
        LogMessage("CEGLFrames: EGL extension %s not available, falling back to CPU texture upload\nEGL extensions: %s\n",
                   "EGL_EXT_image_dma_buf_import", pszExtensions);
        CloseLibrary();
        return false;
    }
    m_bModifiers = BHasExtension(pszExtensions, "EGL_EXT_image_dma_buf_import_modifiers");
    if (s_bEGLFunctionsForTesting)
        return true;

    struct
    {
        const char *m_pszName;
        void **m_ppfn;
    } rgExt[] = {{"eglCreateImageKHR", (void **)&m_EGL.m_pfnCreateImage},
                 {"eglDestroyImageKHR", (void **)&m_EGL.m_pfnDestroyImage},
                 {"glEGLImageTargetTexture2DOES", (void **)&m_EGL.m_pfnImageTargetTexture}};
    for (auto &fn : rgExt) {
        *fn.m_ppfn = pfnGetProcAddress(fn.m_pszName);
        if (!*fn.m_ppfn) {
            LogMessage("CEGLFrames: Couldn't find EGL function %s, falling back to CPU texture upload\n", fn.m_pszName);
            CloseLibrary();
            return false;
        }
    }
    if (!SDL_GL_ExtensionSupported("GL_OES_EGL_image")) {
        LogMessage("CEGLFrames: GL extension %s not available, falling back to CPU texture upload\n", "GL_OES_EGL_image");
        CloseLibrary();
        return false;
    }
    struct
    {
        const char *m_pszName;
        void **m_ppfn;
    } rgGL[] = {{"glActiveTextureARB", (void **)&m_EGL.m_pfnActiveTexture},
                {"glBindTexture", (void **)&m_EGL.m_pfnBindTexture},
                {"glEGLImageTargetTexture2DOES", (void **)&m_EGL.m_pfnImageTargetTexture}};
    for (auto &fn : rgGL) {
        *fn.m_ppfn = SDL_GL_GetProcAddress(fn.m_pszName);
        if (!*fn.m_ppfn) {
            LogMessage("CEGLFrames: Couldn't find GL function %s, falling back to CPU texture upload\n", fn.m_pszName);
            CloseLibrary();
            return false;
        }
    }
    m_EGL.m_pfnGetTextureNames = &GetRendererTextureNames;
    return true;
}

EGLSurface_t *CEGLFramesBase::CreateSurface(EGLSurface_t *pSurface)
{
    if (pSurface->m_vecObjects.empty() || pSurface->m_vecPlanes.empty()) {
        DestroySurface(pSurface);
        return nullptr;
    }
    uint64 unModifier = pSurface->m_vecObjects[0].m_unModifier;
    if (unModifier != DRM_FORMAT_MOD_INVALID && unModifier != DRM_FORMAT_MOD_LINEAR)
        return CreateOESSurface(pSurface);

    char szFourCC[5];
    FourCCChars(pSurface->m_unFourCC, szFourCC);
    const PlaneFormat_t *pFormat = nullptr;
    for (const PlaneFormat_t &f : k_rgPlaneFormats)
        if (f.m_unLayer == pSurface->m_unFourCC)
            pFormat = &f;
    if (!pFormat) {
        LogMessage("CEGLFrames: Unknown layer format: %s\n", szFourCC);
        DestroySurface(pSurface);
        return nullptr;
    }
    if ((int)pSurface->m_vecPlanes.size() != pFormat->m_nPlanes) {
        LogMessage("CEGLFrames: Expected %d planes, got %d planes for %s\n", pFormat->m_nPlanes,
                   (int)pSurface->m_vecPlanes.size(), szFourCC);
        DestroySurface(pSurface);
        return nullptr;
    }
    // The chroma plane is imported as a two-channel (GR88) image: the renderer must read U and V
    // from its red and green channels, not from luminance and alpha.
    if (pFormat->m_unLayer == DRM_FORMAT_NV12)
        SDL_SetHint("SDL_RENDER_OPENGL_NV12_RG_SHADER", "1");
    pSurface->m_pTexture =
        s_pRenderer ? SDL_CreateTexture(s_pRenderer, pFormat->m_unSDLFormat, SDL_TEXTUREACCESS_STATIC, m_nWidth, m_nHeight)
                    : nullptr;
    if (!pSurface->m_pTexture) {
        LogMessage("CEGLFrames: Couldn't create SDL texture\n");
        DestroySurface(pSurface);
        return nullptr;
    }
    uint32 rgNames[3] = {};
    if (!m_EGL.m_pfnGetTextureNames(pSurface->m_pTexture, rgNames, pFormat->m_nPlanes)) {
        LogMessage("CEGLFrames: Couldn't create SDL texture\n");
        DestroySurface(pSurface);
        return nullptr;
    }
    void *pDisplay = m_EGL.m_pfnGetCurrentDisplay();
    Assert(pDisplay != EGL_NO_DISPLAY);
    int32 nHalfW = (m_nWidth + 1) / 2, nHalfH = (m_nHeight + 1) / 2;
    for (int p = 0; p < pFormat->m_nPlanes; ++p) {
        const DRMFramePlane_t &plane = pSurface->m_vecPlanes[(size_t)p];
        const DRMFrameObject_t &object = pSurface->m_vecObjects[(size_t)plane.m_nObject];
        int32 rgAttribs[20];
        int n = 0;
        rgAttribs[n++] = EGL_LINUX_DRM_FOURCC_EXT;
        rgAttribs[n++] = (int32)pFormat->m_rgPlaneFourCC[p];
        rgAttribs[n++] = EGL_WIDTH;
        rgAttribs[n++] = p == 0 ? m_nWidth : nHalfW;
        rgAttribs[n++] = EGL_HEIGHT;
        rgAttribs[n++] = p == 0 ? m_nHeight : nHalfH;
        rgAttribs[n++] = EGL_DMA_BUF_PLANE0_FD_EXT;
        rgAttribs[n++] = object.m_nFD;
        rgAttribs[n++] = EGL_DMA_BUF_PLANE0_OFFSET_EXT;
        rgAttribs[n++] = (int32)plane.m_unOffset;
        rgAttribs[n++] = EGL_DMA_BUF_PLANE0_PITCH_EXT;
        rgAttribs[n++] = (int32)plane.m_unPitch;
        if (m_bModifiers && object.m_unModifier != DRM_FORMAT_MOD_INVALID) {
            rgAttribs[n++] = EGL_DMA_BUF_PLANE0_MODIFIER_LO_EXT;
            rgAttribs[n++] = (int32)(uint32)(object.m_unModifier & 0xFFFFFFFFu);
            rgAttribs[n++] = EGL_DMA_BUF_PLANE0_MODIFIER_HI_EXT;
            rgAttribs[n++] = (int32)(uint32)(object.m_unModifier >> 32);
        }
        rgAttribs[n++] = EGL_NONE;
        void *pImage = m_EGL.m_pfnCreateImage(pDisplay, EGL_NO_CONTEXT, EGL_LINUX_DMA_BUF_EXT, nullptr, rgAttribs);
        if (!pImage) {
            LogMessage("CEGLFrames: eglCreateImageKHR() failed on plane %d, falling back to CPU texture upload\n", p);
            pSurface->m_bCPUUpload = true;
            if (pSurface->m_vecObjects.size() > 1) {
                LogMessage("CEGLFrames: Expected 1 object, got %d objects for %s\n",
                           (int)pSurface->m_vecObjects.size(), szFourCC);
                DestroySurface(pSurface);
                return nullptr;
            }
            break;
        }
        pSurface->m_vecImages.push_back(pImage);
        m_EGL.m_pfnActiveTexture(k_unGLTexture0 + (uint32)p);
        m_EGL.m_pfnBindTexture(k_unGLTexture2D, rgNames[p]);
        m_EGL.m_pfnImageTargetTexture(k_unGLTexture2D, pImage);
    }
    return pSurface;
}

EGLSurface_t *CEGLFramesBase::CreateOESSurface(EGLSurface_t *pSurface)
{
    // One external-OES texture samples the whole frame, whatever its layout; only the GLES2
    // renderer makes one (a renderer that refuses refuses the frame).
    pSurface->m_pTexture = s_pRenderer ? SDL_CreateTexture(s_pRenderer, SDL_PIXELFORMAT_EXTERNAL_OES,
                                                           SDL_TEXTUREACCESS_STATIC, m_nWidth, m_nHeight)
                                       : nullptr;
    uint32 rgNames[3] = {};
    if (!pSurface->m_pTexture || !m_EGL.m_pfnGetTextureNames(pSurface->m_pTexture, rgNames, 1)) {
        LogMessage("CEGLFrames: Couldn't create SDL texture\n");
        DestroySurface(pSurface);
        return nullptr;
    }
    void *pDisplay = m_EGL.m_pfnGetCurrentDisplay();
    Assert(pDisplay != EGL_NO_DISPLAY);
    static const int32 k_rgPlaneKeys[4][5] = {
        {EGL_DMA_BUF_PLANE0_FD_EXT, EGL_DMA_BUF_PLANE0_OFFSET_EXT, EGL_DMA_BUF_PLANE0_PITCH_EXT,
         EGL_DMA_BUF_PLANE0_MODIFIER_LO_EXT, EGL_DMA_BUF_PLANE0_MODIFIER_HI_EXT},
        {EGL_DMA_BUF_PLANE1_FD_EXT, EGL_DMA_BUF_PLANE1_OFFSET_EXT, EGL_DMA_BUF_PLANE1_PITCH_EXT,
         EGL_DMA_BUF_PLANE1_MODIFIER_LO_EXT, EGL_DMA_BUF_PLANE1_MODIFIER_HI_EXT},
        {EGL_DMA_BUF_PLANE2_FD_EXT, EGL_DMA_BUF_PLANE2_OFFSET_EXT, EGL_DMA_BUF_PLANE2_PITCH_EXT,
         EGL_DMA_BUF_PLANE2_MODIFIER_LO_EXT, EGL_DMA_BUF_PLANE2_MODIFIER_HI_EXT},
        {EGL_DMA_BUF_PLANE3_FD_EXT, EGL_DMA_BUF_PLANE3_OFFSET_EXT, EGL_DMA_BUF_PLANE3_PITCH_EXT,
         EGL_DMA_BUF_PLANE3_MODIFIER_LO_EXT, EGL_DMA_BUF_PLANE3_MODIFIER_HI_EXT}};
    int32 rgAttribs[64];
    int n = 0;
    rgAttribs[n++] = EGL_LINUX_DRM_FOURCC_EXT;
    rgAttribs[n++] = (int32)pSurface->m_unFourCC;
    rgAttribs[n++] = EGL_WIDTH;
    rgAttribs[n++] = m_nWidth;
    rgAttribs[n++] = EGL_HEIGHT;
    rgAttribs[n++] = m_nHeight;
    for (size_t i = 0; i < pSurface->m_vecPlanes.size() && i < 4; ++i) {
        const DRMFramePlane_t &plane = pSurface->m_vecPlanes[i];
        if (plane.m_nObject < 0 || (size_t)plane.m_nObject >= pSurface->m_vecObjects.size())
            continue;
        const DRMFrameObject_t &object = pSurface->m_vecObjects[(size_t)plane.m_nObject];
        rgAttribs[n++] = k_rgPlaneKeys[i][0];
        rgAttribs[n++] = object.m_nFD;
        rgAttribs[n++] = k_rgPlaneKeys[i][1];
        rgAttribs[n++] = (int32)plane.m_unOffset;
        rgAttribs[n++] = k_rgPlaneKeys[i][2];
        rgAttribs[n++] = (int32)plane.m_unPitch;
        if (m_bModifiers && object.m_unModifier != DRM_FORMAT_MOD_INVALID) {
            rgAttribs[n++] = k_rgPlaneKeys[i][3];
            rgAttribs[n++] = (int32)(uint32)(object.m_unModifier & 0xFFFFFFFFu);
            rgAttribs[n++] = k_rgPlaneKeys[i][4];
            rgAttribs[n++] = (int32)(uint32)(object.m_unModifier >> 32);
        }
    }
    static const int32 k_rgHints[6][2] = {{0, 0},
                                          {EGL_ITU_REC601_EXT, EGL_YUV_NARROW_RANGE_EXT},
                                          {EGL_ITU_REC601_EXT, EGL_YUV_FULL_RANGE_EXT},
                                          {EGL_ITU_REC709_EXT, EGL_YUV_NARROW_RANGE_EXT},
                                          {EGL_ITU_REC709_EXT, EGL_YUV_FULL_RANGE_EXT},
                                          {EGL_ITU_REC2020_EXT, EGL_YUV_FULL_RANGE_EXT}};
    if (pSurface->m_eColorSpace >= 1 && pSurface->m_eColorSpace <= 5) {
        rgAttribs[n++] = EGL_YUV_COLOR_SPACE_HINT_EXT;
        rgAttribs[n++] = k_rgHints[pSurface->m_eColorSpace][0];
        rgAttribs[n++] = EGL_SAMPLE_RANGE_HINT_EXT;
        rgAttribs[n++] = k_rgHints[pSurface->m_eColorSpace][1];
    }
    rgAttribs[n++] = EGL_NONE;
    void *pImage = m_EGL.m_pfnCreateImage(pDisplay, EGL_NO_CONTEXT, EGL_LINUX_DMA_BUF_EXT, nullptr, rgAttribs);
    if (!pImage) {
        LogMessage("CEGLFrames: eglCreateImageKHR() failed\n");
        DestroySurface(pSurface);
        return nullptr;
    }
    pSurface->m_vecImages.push_back(pImage);
    m_EGL.m_pfnActiveTexture(k_unGLTexture0);
    m_EGL.m_pfnBindTexture(k_unGLTextureExternalOES, rgNames[0]);
    m_EGL.m_pfnImageTargetTexture(k_unGLTextureExternalOES, pImage);
    return pSurface;
}

void CEGLFramesBase::DestroySurface(EGLSurface_t *pSurface)
{
    if (!pSurface)
        return;
    if (m_EGL.m_pfnDestroyImage && !pSurface->m_vecImages.empty()) {
        void *pDisplay = m_EGL.m_pfnGetCurrentDisplay ? m_EGL.m_pfnGetCurrentDisplay() : nullptr;
        Assert(pDisplay != EGL_NO_DISPLAY);
        for (void *pImage : pSurface->m_vecImages)
            m_EGL.m_pfnDestroyImage(pDisplay, pImage);
    }
    if (pSurface->m_pTexture)
        SDL_DestroyTexture(pSurface->m_pTexture);
    if (pSurface->m_pMapped && !pSurface->m_vecObjects.empty())
        munmap(pSurface->m_pMapped, pSurface->m_vecObjects[0].m_unSize);
    delete pSurface;
}

bool CEGLFramesBase::BUploadCPU(EGLSurface_t *pSurface)
{
    const DRMFrameObject_t &object = pSurface->m_vecObjects[0];
    // Every plane that is read must lie inside the mapping: offset + pitch x rows.
    size_t nPlanes = pSurface->m_vecPlanes.size();
    uint32 unFourCC = pSurface->m_unFourCC;
    size_t nNeeded = unFourCC == DRM_FORMAT_YUV420 ? 3 : unFourCC == DRM_FORMAT_NV12 ? 2 : 1;
    if (nPlanes < nNeeded || m_nWidth <= 0 || m_nHeight <= 0) {
        LogMessage("CEGLFrames: Frame has %d planes, can't copy it\n", (int)nPlanes);
        return false;
    }
    uint64 unHalfH = (uint64)(m_nHeight + 1) / 2;
    for (size_t p = 0; p < nNeeded; ++p) {
        const DRMFramePlane_t &plane = pSurface->m_vecPlanes[p];
        uint64 unRows = p == 0 ? (uint64)m_nHeight : unHalfH;
        uint64 unMinPitch = p == 0 || unFourCC == DRM_FORMAT_NV12 ? (uint64)m_nWidth : (uint64)(m_nWidth + 1) / 2;
        if (unFourCC == DRM_FORMAT_XBGR8888)
            unMinPitch *= 4;
        if (plane.m_nObject != 0 || plane.m_unPitch < unMinPitch ||
            (uint64)plane.m_unOffset + (uint64)plane.m_unPitch * unRows > object.m_unSize) {
            LogMessage("CEGLFrames: Plane %d (offset %u, pitch %u) doesn't fit in %llu bytes\n", (int)p,
                       plane.m_unOffset, plane.m_unPitch, (unsigned long long)object.m_unSize);
            return false;
        }
    }
    if (!pSurface->m_pMapped) {
        // Populated at once: the whole frame is read, and one fault per page costs more than
        // the copy.
        void *pMapped = mmap(nullptr, object.m_unSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE, object.m_nFD, 0);
        if (pMapped == MAP_FAILED) {
            LogMessage("CEGLFrames: Failed to mmap memory: %s\n", strerror(errno));
            return false;
        }
        pSurface->m_pMapped = pMapped;
    }
    const void *pMapped = pSurface->m_pMapped;
    SyncDMABuf(object.m_nFD, true);
    const uint8 *pBase = static_cast<const uint8 *>(pMapped);
    const std::vector<DRMFramePlane_t> &planes = pSurface->m_vecPlanes;
    if (unFourCC == DRM_FORMAT_YUV420)
        SDL_UpdateYUVTexture(pSurface->m_pTexture, nullptr, pBase + planes[0].m_unOffset, (int)planes[0].m_unPitch,
                             pBase + planes[1].m_unOffset, (int)planes[1].m_unPitch, pBase + planes[2].m_unOffset,
                             (int)planes[2].m_unPitch);
    else if (unFourCC == DRM_FORMAT_NV12)
        SDL_UpdateNVTexture(pSurface->m_pTexture, nullptr, pBase + planes[0].m_unOffset, (int)planes[0].m_unPitch,
                            pBase + planes[1].m_unOffset, (int)planes[1].m_unPitch);
    else
        SDL_UpdateTexture(pSurface->m_pTexture, nullptr, pBase + planes[0].m_unOffset, (int)planes[0].m_unPitch);
    SyncDMABuf(object.m_nFD, false);
    return true;
}
