// The performance overlay's switches and the snapshot of the window sent to the host (main thread).
#include <SDL_image.h>

#include <cstring>

#include "kbase/dbg.h"
#include "streaming/client/player/video/streamplayerperfoverlay.h"

namespace {

// An SDL write stream that appends to a string, so the PNG never needs a size in advance.
struct StringStream_t
{
    std::string *m_pOut;
    size_t m_nPos;
};

Sint64 SDLCALL StringSize(SDL_RWops *ctx)
{
    return (Sint64)((StringStream_t *)ctx->hidden.unknown.data1)->m_pOut->size();
}

Sint64 SDLCALL StringSeek(SDL_RWops *ctx, Sint64 nOffset, int nWhence)
{
    StringStream_t *p = (StringStream_t *)ctx->hidden.unknown.data1;
    Sint64 nBase = nWhence == RW_SEEK_SET ? 0 : nWhence == RW_SEEK_CUR ? (Sint64)p->m_nPos : (Sint64)p->m_pOut->size();
    Sint64 nNew = nBase + nOffset;
    if (nNew < 0 || nNew > (Sint64)p->m_pOut->size())
        return SDL_SetError("seek outside the buffer");
    p->m_nPos = (size_t)nNew;
    return nNew;
}

size_t SDLCALL StringRead(SDL_RWops *, void *, size_t, size_t)
{
    return 0;
}

size_t SDLCALL StringWrite(SDL_RWops *ctx, const void *pData, size_t nSize, size_t nCount)
{
    StringStream_t *p = (StringStream_t *)ctx->hidden.unknown.data1;
    if (nSize == 0 || nCount > SIZE_MAX / nSize)
        return 0;
    size_t cub = nSize * nCount;
    if (p->m_nPos + cub > p->m_pOut->size())
        p->m_pOut->resize(p->m_nPos + cub);
    memcpy(&(*p->m_pOut)[p->m_nPos], pData, cub);
    p->m_nPos += cub;
    return nCount;
}

int SDLCALL StringClose(SDL_RWops *ctx)
{
    SDL_FreeRW(ctx);
    return 0;
}

} // namespace

void CStreamPlayerPerfOverlay::Toggle(bool bStore)
{
    m_bDetailed = m_bShown;
    m_bShown = !m_bShown;
    // Switching on always starts with the detailed form.
    ToggleDetailed();
    if (bStore)
        m_pRoutes->StorePerfOverlaySetting(m_bShown);
}

void CStreamPlayerPerfOverlay::ToggleDetailed()
{
    m_unTextUpdateTime = 0;
    m_bResetPending = true;
    m_bDetailed = !m_bDetailed;
    m_pRoutes->SetPerfDetailedFrameStats(m_bDetailed);
}

void CStreamPlayerPerfOverlay::OnCommand(int nCommand)
{
    if (!m_bShown)
        return;
    if (nCommand == 2)
        m_bSnapshotPending = true;
    else if (nCommand == 3)
        ToggleDetailed();
}

bool CStreamPlayerPerfOverlay::HandleKey(const SDL_Event *pEvent)
{
    if (!m_bShown)
        return false;
    SDL_Scancode eKey = pEvent->key.keysym.scancode;
    if (eKey == SDL_SCANCODE_F6) {
        if (pEvent->type == SDL_KEYUP)
            ToggleDetailed();
        return true;
    }
    if (eKey == SDL_SCANCODE_F8 && m_bDetailed) {
        // Taken in the next pass before it is presented: after a present the back buffer's
        // content is undefined.
        if (pEvent->type == SDL_KEYUP)
            m_bSnapshotPending = true;
        return true;
    }
    return false;
}

std::string CStreamPlayerPerfOverlay::CaptureWindowPNG()
{
    std::string sPNG;
    if (!m_pRoutes->BPerfHasWindow() || !m_pRoutes->GetPerfRenderer())
        return sPNG;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_pRoutes->GetPerfRenderer(), &w, &h) != 0 || w <= 0 || h <= 0)
        return sPNG;
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!pSurface)
        return sPNG;
    if (SDL_RenderReadPixels(m_pRoutes->GetPerfRenderer(), nullptr, SDL_PIXELFORMAT_ABGR8888, pSurface->pixels, pSurface->pitch) == 0) {
        // What was read is the picture as shown: opaque.
        for (int y = 0; y < h; ++y) {
            uint8 *pRow = (uint8 *)pSurface->pixels + (size_t)y * pSurface->pitch;
            for (int x = 0; x < w; ++x)
                pRow[x * 4 + 3] = 255;
        }
        SDL_RWops *pRW = SDL_AllocRW();
        if (pRW) {
            StringStream_t stream{&sPNG, 0};
            pRW->size = StringSize;
            pRW->seek = StringSeek;
            pRW->read = StringRead;
            pRW->write = StringWrite;
            pRW->close = StringClose;
            pRW->type = SDL_RWOPS_UNKNOWN;
            pRW->hidden.unknown.data1 = &stream;
            if (IMG_SavePNG_RW(pSurface, pRW, 1) != 0) {
                LogMessage("Couldn't write the snapshot: %s\n", SDL_GetError());
                sPNG.clear();
            }
        }
    }
    SDL_FreeSurface(pSurface);
    return sPNG;
}

void CStreamPlayerPerfOverlay::SendPendingSnapshot()
{
    if (!m_bSnapshotPending)
        return;
    m_bSnapshotPending = false;
    SendSnapshot();
}

