// CEGLFrames: imports exported dma-buf frames into textures of the player's GLES renderer
// through EGL images. BInit checks that libEGL, the dma-buf import extensions and the GL entry
// points are there; without them the DRM accelerator is not usable under a window system.
#pragma once

#include "kbase/ktypes.h"
#include "streaming/client/decode/drm/drmframedesc.h"

struct SDL_Texture;

// One imported frame: the descriptor, the renderer texture and the EGL images bound to it.
struct EGLSurface_t : DRMFrameDesc_t
{
    SDL_Texture *m_pTexture = nullptr;
    bool m_bCPUUpload = false;
    std::vector<void *> m_vecImages;
};

class CEGLFramesBase
{
public:
    CEGLFramesBase() = default;
    ~CEGLFramesBase();
    CEGLFramesBase(const CEGLFramesBase &) = delete;
    CEGLFramesBase &operator=(const CEGLFramesBase &) = delete;

    // Loads libEGL and checks the import extensions; false (logged) when the frames cannot be
    // imported here.
    bool BInit();
    bool BModifiers() const { return m_bModifiers; }

protected:
    void CloseLibrary();

    void *m_hEGL = nullptr;
    bool m_bModifiers = false;
    void *(*m_pfnGetProcAddress)(const char *) = nullptr;
    void *(*m_pfnGetCurrentDisplay)() = nullptr;
    const char *(*m_pfnQueryString)(void *, int32) = nullptr;
    void *m_pfnCreateImage = nullptr;
    void *m_pfnDestroyImage = nullptr;
    void *m_pfnActiveTexture = nullptr;
    void *m_pfnBindTexture = nullptr;
    void *m_pfnImageTargetTexture = nullptr;
};

// Tests point the loader at a stand-in; nullptr restores "libEGL.so.1".
void SetEGLLibraryPathForTesting(const char *pszPath);
