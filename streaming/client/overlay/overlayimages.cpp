// SVG rasterising over librsvg and cairo, and animations over SDL_image.
#include "streaming/client/overlay/overlayimages.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "kbase/dbg.h"
#include "kbase/imagesize.h"
#include "streaming/client/overlay/ioverlayrenderer.h"

CSVGRasterizer::CSVGRasterizer()
{
    // librsvg keeps no per-rasteriser state; the library only has to be usable.
    m_bAvailable = cairo_version() > 0;
    if (!m_bAvailable)
        LogMessage("Warning: Couldn't create SVG rasterizer\n");
}

CSVGRasterizer::~CSVGRasterizer() {}

SDL_Surface *CSVGRasterizer::CreateSurface(const void *pData, uint32 cubData, int32 nWidth, int32 nHeight)
{
    if (!m_bAvailable) {
        LogMessage("Warning: No SVG rasterizer available");
        return nullptr;
    }
    if (!pData || cubData == 0) {
        LogMessage("Warning: Couldn't parse SVG image");
        return nullptr;
    }
    // librsvg reads exactly cubData bytes; no terminating NUL is needed.
    RsvgHandle *pHandle = rsvg_handle_new_from_data(static_cast<const guint8 *>(pData), cubData, nullptr);
    if (!pHandle) {
        LogMessage("Warning: Couldn't parse SVG image");
        return nullptr;
    }
    rsvg_handle_set_dpi(pHandle, 96.0);
    gdouble dWidth = 0, dHeight = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(pHandle, &dWidth, &dHeight)) {
        // No absolute size: the view box gives it, in px.
        gboolean bHasViewBox = FALSE;
        RsvgRectangle viewBox = {0, 0, 0, 0};
        rsvg_handle_get_intrinsic_dimensions(pHandle, nullptr, nullptr, nullptr, nullptr, &bHasViewBox, &viewBox);
        if (bHasViewBox) {
            dWidth = viewBox.width;
            dHeight = viewBox.height;
        }
    }
    const float flImageWidth = (float)dWidth, flImageHeight = (float)dHeight;
    // A document without area has no picture (and would divide by zero below).
    if (!(flImageWidth > 0.0f) || !(flImageHeight > 0.0f)) {
        g_object_unref(pHandle);
        return nullptr;
    }
    // The picture covers the wanted box: the larger ratio; 0 x 0 is the document's own size.
    float flScale;
    if (nWidth <= 0 && nHeight <= 0)
        flScale = 1.0f;
    else
        flScale = std::max((float)nWidth / flImageWidth, (float)nHeight / flImageHeight);
    const double dSurfaceWidth = std::ceil(flImageWidth * flScale), dSurfaceHeight = std::ceil(flImageHeight * flScale);
    if (!(dSurfaceWidth >= 1.0) || !(dSurfaceHeight >= 1.0) || dSurfaceWidth > k_nMaxSVGSide ||
        dSurfaceHeight > k_nMaxSVGSide) {
        g_object_unref(pHandle);
        return nullptr;
    }
    const int w = (int)dSurfaceWidth, h = (int)dSurfaceHeight;
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!pSurface) {
        LogMessage("Warning: Couldn't create SVG image: %s\n", SDL_GetError());
        g_object_unref(pHandle);
        return nullptr;
    }
    cairo_surface_t *pCairo = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(pCairo) == CAIRO_STATUS_SUCCESS) {
        cairo_t *cr = cairo_create(pCairo);
        cairo_scale(cr, flScale, flScale);
        RsvgRectangle viewport = {0, 0, (double)flImageWidth, (double)flImageHeight};
        rsvg_handle_render_document(pHandle, cr, &viewport, nullptr);
        cairo_destroy(cr);
        cairo_surface_flush(pCairo);
        // cairo keeps premultiplied native-endian ARGB words; the surface wants plain R, G, B, A.
        const uint8 *pSrc = cairo_image_surface_get_data(pCairo);
        const int nStride = cairo_image_surface_get_stride(pCairo);
        for (int y = 0; y < h; ++y) {
            const uint32 *pRow = reinterpret_cast<const uint32 *>(pSrc + (size_t)y * nStride);
            uint8 *pOut = static_cast<uint8 *>(pSurface->pixels) + (size_t)y * pSurface->pitch;
            for (int x = 0; x < w; ++x) {
                const uint32 v = pRow[x];
                uint32 a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
                if (a != 0 && a != 255) {
                    r = std::min(255u, (r * 255 + a / 2) / a);
                    g = std::min(255u, (g * 255 + a / 2) / a);
                    b = std::min(255u, (b * 255 + a / 2) / a);
                }
                pOut[x * 4 + 0] = (uint8)r;
                pOut[x * 4 + 1] = (uint8)g;
                pOut[x * 4 + 2] = (uint8)b;
                pOut[x * 4 + 3] = (uint8)a;
            }
        }
    }
    cairo_surface_destroy(pCairo);
    g_object_unref(pHandle);
    return pSurface;
}

SDL_Surface *CreateSurfaceWithPixbufReader(const char *pszType, const void *pData, size_t cubData,
                                           CUtlString *pstrError)
{
    // The loader owns the picture it decodes; both go when it does.
    std::unique_ptr<GdkPixbufLoader, void (*)(gpointer)> pLoader(gdk_pixbuf_loader_new_with_type(pszType, nullptr),
                                                                 g_object_unref);
    if (!pLoader) {
        pstrError->Format("no %s reader", pszType);
        return nullptr;
    }
    GError *pError = nullptr;
    // The file must decode to its end: a cut or broken file gives no picture, as with the other
    // formats.
    const bool bWritten = gdk_pixbuf_loader_write(pLoader.get(), static_cast<const guchar *>(pData), cubData, &pError);
    // Closed in any case (a loader dropped open complains); its error counts only after a good write.
    const bool bClosed = gdk_pixbuf_loader_close(pLoader.get(), bWritten ? &pError : nullptr);
    if (!bWritten || !bClosed) {
        pstrError->Set(pError && pError->message ? pError->message : "picture could not be read");
        if (pError)
            g_error_free(pError);
        return nullptr;
    }
    GdkPixbuf *pPixbuf = gdk_pixbuf_loader_get_pixbuf(pLoader.get());
    const int nChannels = pPixbuf ? gdk_pixbuf_get_n_channels(pPixbuf) : 0;
    if (!pPixbuf || gdk_pixbuf_get_colorspace(pPixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pPixbuf) != 8 || (nChannels != 3 && nChannels != 4)) {
        pstrError->Set("no picture decoded");
        return nullptr;
    }
    const int nWidth = gdk_pixbuf_get_width(pPixbuf), nHeight = gdk_pixbuf_get_height(pPixbuf);
    const int nStride = gdk_pixbuf_get_rowstride(pPixbuf);
    const guchar *pPixels = gdk_pixbuf_read_pixels(pPixbuf);
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, nWidth, nHeight, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!pSurface) {
        pstrError->Set(SDL_GetError());
        return nullptr;
    }
    // Rows of R, G, B (and A) bytes; ABGR8888 keeps the same byte order, opaque where A is missing.
    for (int y = 0; y < nHeight; ++y) {
        const guchar *pIn = pPixels + (size_t)y * nStride;
        uint8 *pOut = static_cast<uint8 *>(pSurface->pixels) + (size_t)y * pSurface->pitch;
        if (nChannels == 4) {
            memcpy(pOut, pIn, (size_t)nWidth * 4);
            continue;
        }
        for (int x = 0; x < nWidth; ++x, pIn += 3, pOut += 4) {
            pOut[0] = pIn[0];
            pOut[1] = pIn[1];
            pOut[2] = pIn[2];
            pOut[3] = 255;
        }
    }
    return pSurface;
}

// ---------------------------------------------------------------------------------------------

namespace {
OverlayTickSource_t g_pfnTicks = nullptr;
}

void SetOverlayTickSourceForTesting(OverlayTickSource_t pfnTicks)
{
    g_pfnTicks = pfnTicks;
}

uint64 GetOverlayTicks()
{
    return g_pfnTicks ? g_pfnTicks() : SDL_GetTicks64();
}

CAnimatedOverlayImage::CAnimatedOverlayImage(IOverlayRenderer *pRenderer) : m_pRenderer(pRenderer) {}

CAnimatedOverlayImage::~CAnimatedOverlayImage()
{
    Clear();
    m_vecFrames.Purge();
    m_vecDelays.Purge();
}

bool CAnimatedOverlayImage::BLoad(const void *pData, int32 cubData)
{
    if (!pData || cubData <= 0 || !m_pRenderer)
        return false;
    SDL_RWops *pRW = SDL_RWFromConstMem(pData, cubData);
    if (!pRW)
        return false;
    // SVG is no animation format; SDL_image's own SVG loader would take it (and leaks on a
    // malformed document), so it is refused here.
    if (IMG_isSVG(pRW)) {
        SDL_RWclose(pRW);
        return false;
    }
    // Every frame is decoded onto a canvas of the header's size: a small file can ask for
    // gigabytes per frame, so the size limit of still images holds here too.
    if (!BImageDimensionsWithin(pData, (size_t)cubData)) {
        SDL_RWclose(pRW);
        LogMessage("Warning: Couldn't load animation: larger than %ux%u or %llu pixels\n", k_unMaxImageSide,
                   k_unMaxImageSide, (unsigned long long)k_unMaxImageArea);
        return false;
    }
    IMG_Animation *pAnim = IMG_LoadAnimation_RW(pRW, 1);
    if (!pAnim)
        return false;
    Clear();
    const int nFrames = std::max(0, pAnim->count);
    m_vecFrames.SetCount(nFrames);
    m_vecDelays.SetCount(nFrames);
    for (int i = 0; i < nFrames; ++i) {
        m_vecFrames[i] = nullptr;
        SDL_Surface *pRGBA = pAnim->frames[i] ? SDL_ConvertSurfaceFormat(pAnim->frames[i], SDL_PIXELFORMAT_ABGR8888, 0)
                                              : nullptr;
        if (pRGBA) {
            // Rows may be padded: the renderer wants rows of exactly width x 4 bytes.
            if (pRGBA->pitch == pRGBA->w * 4 && SDL_LockSurface(pRGBA) == 0) {
                m_vecFrames[i] = m_pRenderer->CreateImageFromRGBA(static_cast<const uint8 *>(pRGBA->pixels), pRGBA->w,
                                                                  pRGBA->h);
                SDL_UnlockSurface(pRGBA);
            }
            SDL_FreeSurface(pRGBA);
        }
        m_vecDelays[i] = pAnim->delays ? pAnim->delays[i] : 0;
    }
    IMG_FreeAnimation(pAnim);
    return true;
}

void CAnimatedOverlayImage::SetRect(int32 x, int32 y, int32 w, int32 h)
{
    m_x = x;
    m_y = y;
    m_w = w;
    m_h = h;
}

void CAnimatedOverlayImage::GetRect(int32 *px, int32 *py, int32 *pw, int32 *ph) const
{
    if (px)
        *px = m_x;
    if (py)
        *py = m_y;
    if (pw)
        *pw = m_w;
    if (ph)
        *ph = m_h;
}

void CAnimatedOverlayImage::Draw()
{
    const int nFrames = m_vecFrames.Count();
    if (nFrames == 0 || !m_pRenderer)
        return;
    const uint64 ullNow = GetOverlayTicks();
    if (m_nCurrentFrame < 0 || m_nCurrentFrame >= nFrames ||
        ullNow >= m_ullFrameStart + (uint64)std::max(0, m_vecDelays[m_nCurrentFrame])) {
        m_ullFrameStart = ullNow;
        int nNext = m_nCurrentFrame + 1;
        if (nNext >= nFrames)
            nNext = m_bLooping ? 0 : nFrames - 1;
        m_nCurrentFrame = nNext;
    }
    m_pRenderer->DrawImage(m_vecFrames[m_nCurrentFrame], m_x, m_y, m_w, m_h, 1.0f, 1.0f, 1.0f, 1.0f);
}

void CAnimatedOverlayImage::Clear()
{
    for (int i = 0; i < m_vecFrames.Count(); ++i)
        delete m_vecFrames[i];
    // Both lists are emptied: no count is left over frames that are gone.
    m_vecFrames.RemoveAll();
    m_vecDelays.RemoveAll();
    m_ullFrameStart = 0;
    m_nCurrentFrame = -1;
}
