// CEGLFrames: imports exported dma-buf frames into textures of the player's GLES renderer
// through EGL images, without a copy. When a plane of a one-object frame cannot be imported,
// that frame is copied into the texture from a read-only mapping instead.
//
// SDL2's renderer does not publish the GL texture names behind an SDL texture: they are read
// after SDL_GL_BindTexture, which binds every plane of a YUV texture to its own unit (an
// external-OES texture under its own target). Frames in a tiled or compressed layout become one
// SDL_PIXELFORMAT_EXTERNAL_OES texture, which only the GLES2 renderer makes; elsewhere the frame
// is refused and the accelerator turns hardware decoding off.
#pragma once

#include <map>

#include "kbase/ktypes.h"
#include "streaming/client/decode/drm/drmframedesc.h"

struct SDL_Renderer;
struct SDL_Texture;

// One imported frame: the descriptor, the renderer texture and the EGL images bound to it.
struct EGLSurface_t : DRMFrameDesc_t
{
    SDL_Texture *m_pTexture = nullptr;
    bool m_bCPUUpload = false;
    std::vector<void *> m_vecImages;
    // The read-only mapping of object 0 for the CPU copy, made at the first copy and kept
    // until the surface goes (a frame drawn again is copied again, not mapped again).
    void *m_pMapped = nullptr;
};

// The EGL and GL entry points the import calls, looked up by BInit.
struct EGLImportFunctions_t
{
    void *(*m_pfnGetCurrentDisplay)() = nullptr;
    const char *(*m_pfnQueryString)(void *, int32) = nullptr;
    void *(*m_pfnCreateImage)(void *, void *, uint32, void *, const int32 *) = nullptr;
    uint32 (*m_pfnDestroyImage)(void *, void *) = nullptr;
    void (*m_pfnActiveTexture)(uint32) = nullptr;
    void (*m_pfnBindTexture)(uint32, uint32) = nullptr;
    void (*m_pfnImageTargetTexture)(uint32, void *) = nullptr;
    // The GL texture of each plane of an SDL texture (0 where it has none); false on failure.
    bool (*m_pfnGetTextureNames)(SDL_Texture *, uint32 *pNames, int nPlanes) = nullptr;
};
// The renderer's own lookup of the GL texture of each plane (the default of m_pfnGetTextureNames):
// binds the texture with SDL_GL_BindTexture and reads the binding of units 0 to nPlanes - 1, of
// the external-OES target for an SDL_PIXELFORMAT_EXTERNAL_OES texture. False (names untouched)
// when the renderer has no GL or refuses to bind. Main thread, with the renderer's context current.
bool GetRendererTextureNames(SDL_Texture *pTexture, uint32 *pNames, int nPlanes);
// Tests hand in their own entry points instead of libEGL and the renderer's GL; nullptr restores
// loading. SetEGLLibraryPathForTesting replaces only the library name.
void SetEGLImportFunctionsForTesting(const EGLImportFunctions_t *pFunctions);
void SetEGLLibraryPathForTesting(const char *pszPath);
// The renderer whose textures receive the frames (the player's, set when it makes it); null
// until it is set, and then nothing can be imported.
void SetEGLFramesRenderer(SDL_Renderer *pRenderer);
SDL_Renderer *GetEGLFramesRenderer();

// CPU access bracket of a dma-buf; failures are logged only.
void SyncDMABuf(int nFD, bool bStart);

class CEGLFramesBase
{
public:
    CEGLFramesBase() = default;
    ~CEGLFramesBase();
    CEGLFramesBase(const CEGLFramesBase &) = delete;
    CEGLFramesBase &operator=(const CEGLFramesBase &) = delete;

    // Loads libEGL and checks the import extensions; false (logged) when frames cannot be
    // imported here.
    bool BInit();
    // Whether the import extension takes format modifiers (false: only linear imports).
    bool BModifiers() const { return m_bModifiers; }

    int32 m_nWidth = 0, m_nHeight = 0; // size of the frames being imported

protected:
    // Imports a filled descriptor; null (and pSurface deleted) on failure.
    EGLSurface_t *CreateSurface(EGLSurface_t *pSurface);
    EGLSurface_t *CreateOESSurface(EGLSurface_t *pSurface);
    void DestroySurface(EGLSurface_t *pSurface);
    // The copy through a mapping of object 0; false when it cannot be made.
    bool BUploadCPU(EGLSurface_t *pSurface);
    void CloseLibrary();

    void *m_hEGL = nullptr;
    bool m_bModifiers = false;
    EGLImportFunctions_t m_EGL;
};

// The cache of imported frames, keyed by the frame context by value. The caller empties it
// before every frame, so it holds the frame last shown.
template <class TContext> class CEGLFrames : public CEGLFramesBase
{
public:
    ~CEGLFrames() { Clear(); }

    // The imported frame of a context, from the cache or imported now (and kept), its CPU copy
    // refreshed when it has one. Null when the frame cannot be described or imported (nothing
    // kept) or its CPU copy fails (the import stays cached for the next try).
    EGLSurface_t *GetSurface(const TContext &context)
    {
        EGLSurface_t *pSurface = nullptr;
        auto it = m_mapSurfaces.find(context);
        if (it != m_mapSurfaces.end()) {
            pSurface = it->second;
        } else {
            pSurface = new EGLSurface_t;
            pSurface->m_eColorSpace = 1;
            if (!BGetDRMFrameDesc(context, pSurface)) {
                DestroySurface(pSurface);
                return nullptr;
            }
            pSurface = CreateSurface(pSurface);
            if (!pSurface)
                return nullptr;
            m_mapSurfaces[context] = pSurface;
        }
        if (pSurface->m_bCPUUpload && !BUploadCPU(pSurface))
            return nullptr;
        return pSurface;
    }

    void Clear()
    {
        for (auto &[context, pSurface] : m_mapSurfaces)
            DestroySurface(pSurface);
        m_mapSurfaces.clear();
        m_nWidth = m_nHeight = 0;
    }

private:
    std::map<TContext, EGLSurface_t *> m_mapSurfaces;
};
