// The input part's cursor images: the host's, cached by id, and the player's own arrow. On a DRM
// display as master an image goes to the cursor plane, otherwise it is an SDL colour cursor made
// through the host input.
#include <SDL.h>

#include <algorithm>

#include "kbase/dbg.h"
#include "streaming/client/decode/drm/drmdisplay.h"
#include "streaming/client/player/input/arrowcursor.h"
#include "streaming/client/player/input/istreamplayerhostinput.h"
#include "streaming/client/player/input/streamplayerinput.h"

namespace {
// Host cursor images above this size are refused (the width x height x 4 product is checked in
// 64 bits before anything touches the pixels).
constexpr int k_nMaxCursorSide = 512;
// The host may define any number of ids; at most this many images are kept.
constexpr int k_nMaxCachedCursors = 256;
} // namespace

CStreamPlayerInput::CursorEntry_t *CStreamPlayerInput::CreateCursorEntry(SDL_Surface *pSurface, int nHotX, int nHotY)
{
    // On a DRM display as master the image goes to the cursor plane; otherwise it is an SDL
    // colour cursor. One that neither can make is kept empty, so selecting it changes nothing.
    CursorEntry_t *pEntry = new CursorEntry_t;
    pEntry->m_pDRMCursor = DRMDisplay_CreateCursor(pSurface, nHotX, nHotY);
    if (!pEntry->m_pDRMCursor)
        pEntry->m_pCursor = m_pRoutes->GetHostInput()->CreateSDLCursor(pSurface, nHotX, nHotY);
    return pEntry;
}

void CStreamPlayerInput::FreeCursorEntry(CursorEntry_t *pEntry)
{
    if (!pEntry)
        return;
    if (pEntry->m_pDRMCursor) {
        // The display unselects an image that is freed while on the cursor plane and switches
        // the plane off.
        if (m_CurrentCursor.m_pDRMCursor == pEntry->m_pDRMCursor)
            m_CurrentCursor = CursorEntry_t();
        DRMDisplay_FreeCursor(pEntry->m_pDRMCursor);
    }
    if (pEntry->m_pCursor) {
        // SDL must not keep drawing an image that is gone: the default cursor takes its place.
        if (m_CurrentCursor.m_pCursor == pEntry->m_pCursor) {
            m_pRoutes->GetHostInput()->ApplySDLCursor(SDL_GetDefaultCursor());
            m_CurrentCursor = CursorEntry_t();
        }
        m_pRoutes->GetHostInput()->FreeSDLCursor(pEntry->m_pCursor);
    }
    delete pEntry;
}

void CStreamPlayerInput::ApplyCursorEntry(const CursorEntry_t *pEntry)
{
    if (pEntry->m_pDRMCursor)
        DRMDisplay_SetCursor(pEntry->m_pDRMCursor);
    else if (pEntry->m_pCursor)
        m_pRoutes->GetHostInput()->ApplySDLCursor(pEntry->m_pCursor);
    m_CurrentCursor = *pEntry;
}

void CStreamPlayerInput::FreeAllCursors()
{
    for (int i = m_mapCursors.FirstIndex(); i >= 0; i = m_mapCursors.NextIndex(i))
        FreeCursorEntry(m_mapCursors.Element(i));
    m_mapCursors.RemoveAll();
    for (int i = m_mapSystemCursors.FirstIndex(); i >= 0; i = m_mapSystemCursors.NextIndex(i))
        FreeCursorEntry(m_mapSystemCursors.Element(i));
    m_mapSystemCursors.RemoveAll();
    m_CurrentCursor = CursorEntry_t();
}

void CStreamPlayerInput::SetCursor(uint64 ulCursorID)
{
    m_nCurrentCursorId = ulCursorID;
    if (m_pRoutes->BClientCursorDisabled() || m_eSystemCursor != 0)
        return;
    int i = m_mapCursors.Find(ulCursorID);
    if (i >= 0)
        ApplyCursorEntry(m_mapCursors.Element(i));
    else
        m_pRoutes->GetHostInput()->SendGetCursorImageToHost(ulCursorID);
}

void CStreamPlayerInput::SetCursorImage(uint64 ulCursorID, int nWidth, int nHeight, int nHotX, int nHotY, const uint8 *pPixels)
{
    if (!pPixels || nWidth <= 0 || nHeight <= 0 || nWidth > k_nMaxCursorSide || nHeight > k_nMaxCursorSide ||
        (uint64)nWidth * (uint64)nHeight * 4u > (uint64)k_nMaxCursorSide * k_nMaxCursorSide * 4u) {
        LogMessage("Ignoring cursor image %dx%d\n", nWidth, nHeight);
        return;
    }
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormatFrom((void *)pPixels, nWidth, nHeight, 32, nWidth * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
    if (!pSurface)
        return;
    DeleteCursor(ulCursorID);
    if (m_mapCursors.Count() >= k_nMaxCachedCursors) {
        // Make room: drop an image that is not the one selected (the host re-sends on demand).
        for (int i = m_mapCursors.FirstIndex(); i >= 0; i = m_mapCursors.NextIndex(i)) {
            if (m_mapCursors.Key(i) != m_nCurrentCursorId) {
                DeleteCursor(m_mapCursors.Key(i));
                break;
            }
        }
    }
    CursorEntry_t *pEntry = CreateCursorEntry(pSurface, std::clamp(nHotX, 0, nWidth - 1), std::clamp(nHotY, 0, nHeight - 1));
    m_mapCursors.Insert(ulCursorID, pEntry);
    SDL_FreeSurface(pSurface);
    if (ulCursorID == m_nCurrentCursorId)
        SetCursor(ulCursorID);
}

void CStreamPlayerInput::DeleteCursor(uint64 ulCursorID)
{
    int i = m_mapCursors.Find(ulCursorID);
    if (i < 0)
        return;
    CursorEntry_t *pEntry = m_mapCursors.Element(i);
    m_mapCursors.Remove(ulCursorID);
    FreeCursorEntry(pEntry);
}

void CStreamPlayerInput::SetSystemCursor(int eKind, bool bForce)
{
    if (eKind == m_eSystemCursor && !bForce)
        return;
    m_eSystemCursor = eKind;
    if (eKind == 0) {
        SetCursor(m_nCurrentCursorId);
        return;
    }
    int i = m_mapSystemCursors.Find(eKind);
    if (i >= 0) {
        ApplyCursorEntry(m_mapSystemCursors.Element(i));
        return;
    }
    if (eKind != 1) {
        LogMessage("Unknown system cursor: %d\n", eKind);
        return;
    }
    SDL_RWops *pRW = SDL_RWFromConstMem(g_rgArrowCursorBMP, (int)sizeof(g_rgArrowCursorBMP));
    SDL_Surface *pSurface = pRW ? SDL_LoadBMP_RW(pRW, 1) : nullptr;
    if (!pSurface)
        return;
    CursorEntry_t *pEntry = CreateCursorEntry(pSurface, 0, 0);
    SDL_FreeSurface(pSurface);
    m_mapSystemCursors.Insert(1, pEntry);
    ApplyCursorEntry(pEntry);
}
