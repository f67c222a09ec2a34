// EGL dma-buf import: loading libEGL and checking the extensions it needs.
#include "streaming/client/decode/accel/eglframes.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include <SDL.h>

#include "kbase/dbg.h"

namespace
{
const int32 k_nEGLExtensions = 0x3055; // EGL_EXTENSIONS
std::string s_sEGLLibraryForTesting;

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

void SetEGLLibraryPathForTesting(const char *pszPath) { s_sEGLLibraryForTesting = pszPath ? pszPath : ""; }

CEGLFramesBase::~CEGLFramesBase() { CloseLibrary(); }

void CEGLFramesBase::CloseLibrary()
{
    if (m_hEGL)
        dlclose(m_hEGL);
    m_hEGL = nullptr;
}

bool CEGLFramesBase::BInit()
{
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
    } rgCore[] = {{"eglGetProcAddress", (void **)&m_pfnGetProcAddress},
                  {"eglGetCurrentDisplay", (void **)&m_pfnGetCurrentDisplay},
                  {"eglQueryString", (void **)&m_pfnQueryString}};
    for (auto &fn : rgCore) {
        *fn.m_ppfn = dlsym(m_hEGL, fn.m_pszName);
        if (!*fn.m_ppfn) {
            LogMessage("CEGLFrames: Couldn't find EGL function %s, falling back to CPU texture upload\n", fn.m_pszName);
            CloseLibrary();
            return false;
        }
    }
    // Under a GLX renderer there is no current EGL display and so no extension string.
    const char *pszExtensions = m_pfnQueryString(m_pfnGetCurrentDisplay(), k_nEGLExtensions);
    if (!pszExtensions)
        pszExtensions = "";
    if (!BHasExtension(pszExtensions, "EGL_EXT_image_dma_buf_import")) {
        LogMessage("CEGLFrames: EGL extension %s not available, falling back to CPU texture upload\nEGL extensions: %s\n",
                   "EGL_EXT_image_dma_buf_import", pszExtensions);
        CloseLibrary();
        return false;
    }
    m_bModifiers = BHasExtension(pszExtensions, "EGL_EXT_image_dma_buf_import_modifiers");
    struct
    {
        const char *m_pszName;
        void **m_ppfn;
    } rgExt[] = {{"eglCreateImageKHR", &m_pfnCreateImage},
                 {"eglDestroyImageKHR", &m_pfnDestroyImage},
                 {"glEGLImageTargetTexture2DOES", &m_pfnImageTargetTexture}};
    for (auto &fn : rgExt) {
        *fn.m_ppfn = m_pfnGetProcAddress(fn.m_pszName);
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
    } rgGL[] = {{"glActiveTextureARB", &m_pfnActiveTexture},
                {"glBindTexture", &m_pfnBindTexture},
                {"glEGLImageTargetTexture2DOES", &m_pfnImageTargetTexture}};
    for (auto &fn : rgGL) {
        *fn.m_ppfn = SDL_GL_GetProcAddress(fn.m_pszName);
        if (!*fn.m_ppfn) {
            LogMessage("CEGLFrames: Couldn't find GL function %s, falling back to CPU texture upload\n", fn.m_pszName);
            CloseLibrary();
            return false;
        }
    }
    return true;
}
