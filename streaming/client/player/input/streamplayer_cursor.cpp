// The host's cursor on this machine: a cache of its images by id, the pointer shown, confined to
// one pixel when the host locks it, or hidden in relative mode, and the player's own arrow while
// an overlay dialog has the mouse.
#include <algorithm>

#include "kbase/dbg.h"
#include "streaming/client/decode/drm/drmdisplay.h"
#include "streaming/client/player/input/arrowcursor.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"

namespace {
// Host cursor images above this size are refused (the width x height x 4 product is checked in
// 64 bits before anything touches the pixels).
constexpr int k_nMaxCursorSide = 512;
// The host may define any number of ids; at most this many images are kept.
constexpr int k_nMaxCachedCursors = 256;
// 1 s of stream time.
constexpr int32 k_nCursorOverrideTime = 0x10000;
} // namespace

SDL_Cursor *CStreamPlayer::CreateSDLCursor(SDL_Surface *pSurface, int nHotX, int nHotY)
{
    return SDL_CreateColorCursor(pSurface, nHotX, nHotY);
}

void CStreamPlayer::ApplySDLCursor(SDL_Cursor *pCursor)
{
    SDL_SetCursor(pCursor);
}

void CStreamPlayer::FreeSDLCursor(SDL_Cursor *pCursor)
{
    SDL_FreeCursor(pCursor);
}

void CStreamPlayer::SetPointerVisible(bool bVisible)
{
    SDL_ShowCursor(bVisible ? SDL_ENABLE : SDL_DISABLE);
}

void CStreamPlayer::SetRelativeMouseMode(bool bRelative)
{
    // SDL2's relative mode is global, not per window.
    SDL_SetRelativeMouseMode(bRelative ? SDL_TRUE : SDL_FALSE);
}

bool CStreamPlayer::BGetRelativeMouseMode()
{
    return SDL_GetRelativeMouseMode() == SDL_TRUE;
}

bool CStreamPlayer::SetPointerRect(const SDL_Rect *pRect)
{
    return m_pWindow && SDL_SetWindowMouseRect(m_pWindow, pRect) == 0;
}

uint32 CStreamPlayer::GetHeldMouseButtons()
{
    return SDL_GetMouseState(nullptr, nullptr);
}

bool CStreamPlayer::BClientCursorDisabled() const
{
    return m_pClient->GetNegotiatedConfig().disable_client_cursor();
}

void CStreamPlayer::SendGetCursorImageToHost(uint64 ulCursorID)
{
    m_pClient->SendGetCursorImage(ulCursorID);
}

CStreamPlayer::CursorEntry_t *CStreamPlayer::CreateCursorEntry(SDL_Surface *pSurface, int nHotX, int nHotY)
{
    // On a DRM display as master the image goes to the cursor plane; otherwise it is an SDL
    // colour cursor. One that neither can make is kept empty, so selecting it changes nothing.
    CursorEntry_t *pEntry = new CursorEntry_t;
    pEntry->m_pDRMCursor = DRMDisplay_CreateCursor(pSurface, nHotX, nHotY);
    if (!pEntry->m_pDRMCursor)
        pEntry->m_pCursor = CreateSDLCursor(pSurface, nHotX, nHotY);
    return pEntry;
}

void CStreamPlayer::FreeCursorEntry(CursorEntry_t *pEntry)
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
            ApplySDLCursor(SDL_GetDefaultCursor());
            m_CurrentCursor = CursorEntry_t();
        }
        FreeSDLCursor(pEntry->m_pCursor);
    }
    delete pEntry;
}

void CStreamPlayer::ApplyCursorEntry(const CursorEntry_t *pEntry)
{
    if (pEntry->m_pDRMCursor)
        DRMDisplay_SetCursor(pEntry->m_pDRMCursor);
    else if (pEntry->m_pCursor)
        ApplySDLCursor(pEntry->m_pCursor);
    m_CurrentCursor = *pEntry;
}

void CStreamPlayer::FreeAllCursors()
{
    for (int i = m_mapCursors.FirstIndex(); i >= 0; i = m_mapCursors.NextIndex(i))
        FreeCursorEntry(m_mapCursors.Element(i));
    m_mapCursors.RemoveAll();
    for (int i = m_mapSystemCursors.FirstIndex(); i >= 0; i = m_mapSystemCursors.NextIndex(i))
        FreeCursorEntry(m_mapSystemCursors.Element(i));
    m_mapSystemCursors.RemoveAll();
    m_CurrentCursor = CursorEntry_t();
}

void CStreamPlayer::SetCursor(uint64 ulCursorID)
{
    m_nCurrentCursorId = ulCursorID;
    if (BClientCursorDisabled() || m_eSystemCursor != 0)
        return;
    int i = m_mapCursors.Find(ulCursorID);
    if (i >= 0)
        ApplyCursorEntry(m_mapCursors.Element(i));
    else
        SendGetCursorImageToHost(ulCursorID);
}

void CStreamPlayer::SetCursorImage(uint64 ulCursorID, int nWidth, int nHeight, int nHotX, int nHotY, const uint8 *pPixels)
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

void CStreamPlayer::DeleteCursor(uint64 ulCursorID)
{
    int i = m_mapCursors.Find(ulCursorID);
    if (i < 0)
        return;
    CursorEntry_t *pEntry = m_mapCursors.Element(i);
    m_mapCursors.Remove(ulCursorID);
    FreeCursorEntry(pEntry);
}

void CStreamPlayer::ShowCursor(float flX, float flY, bool bLocked)
{
    uint32 unNow = GetStreamTimestamp();
    int eTouchMode = GetTouchMouseMode();
    bool bTakePosition = !(flX < 0.0f && flY <= 0.0f);
    if (bTakePosition && !bLocked) {
        // The user's own driving of the cursor (controller or touch) wins for a second.
        if (BControllerMouseModeActive() && (int32)(unNow - m_nVirtualMouseTime) < k_nCursorOverrideTime)
            bTakePosition = false;
        if (eTouchMode == k_ETouchMouseModeRelativeCursor && (int32)(unNow - m_nTouchCursorMoveTime) < k_nCursorOverrideTime)
            bTakePosition = false;
    }
    if (bTakePosition) {
        m_nCursorX = (int)((float)m_nCaptureWidth * flX);
        m_nCursorY = (int)((float)m_nCaptureHeight * flY);
    }
    m_bHostCursorLocked = bLocked;
    if (eTouchMode == k_ETouchMouseModeRelativeCursor) {
        FollowCursor();
        m_nTouchMotionFlushes = 0;
    }
    m_flCursorNormX = flX;
    m_flCursorNormY = flY;
    if (m_bHostCursorShown && m_bMouseMoving && !bLocked)
        return;
    m_bHostCursorShown = true;
    if (BOverlayDialogOpen())
        return;
    SetRelativeMouseMode(false);
    if (!BClientCursorDisabled()) {
        if (m_CurrentCursor.m_pDRMCursor)
            DRMDisplay_ShowCursor();
        else
            SetPointerVisible(true);
    }
    if (bLocked) {
        float x, y;
        VideoNormalizedToWindow(&x, &y, flX, flY);
        SDL_Rect rect{(int)x, (int)y, 1, 1};
        if (!SetPointerRect(&rect) && flX >= 0.0f && flY >= 0.0f)
            WarpMouseToVideo(flX, flY);
    } else {
        SetPointerRect(nullptr);
        if (flX >= 0.0f && flY >= 0.0f)
            WarpMouseToVideo(flX, flY);
    }
}

void CStreamPlayer::HideCursor()
{
    m_bHostCursorShown = false;
    if (BOverlayDialogOpen())
        return;
    if (m_bHostCursorLocked)
        SetPointerRect(nullptr);
    SetRelativeMouseMode(true);
    if (!BClientCursorDisabled()) {
        SetPointerVisible(false);
        DRMDisplay_HideCursor();
    }
}

void CStreamPlayer::SetSystemCursor(int eKind, bool bForce)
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

void CStreamPlayer::ReleaseMouseForDialog()
{
    FlushMouseMotion();
    // The host must not keep a button down while a dialog has the mouse.
    uint32 unButtons = GetHeldMouseButtons();
    for (int nButton = 1; nButton <= 5; ++nButton)
        if (unButtons & SDL_BUTTON(nButton))
            SendMouseButtonUp(MouseButtonFromSDL(nButton));
    SetSystemCursor(1, false);
    bool bShown = m_bHostCursorShown, bLocked = m_bHostCursorLocked;
    ShowCursor(-1.0f, -1.0f, false);
    m_bHostCursorShown = bShown;
    m_bHostCursorLocked = bLocked;
    m_bPointerHeld = false;
}

void CStreamPlayer::RestoreRemoteCursor()
{
    SetSystemCursor(0, false);
    if (m_bHostCursorShown) {
        float flU = m_nCaptureWidth > 0 ? (float)m_nCursorX / (float)m_nCaptureWidth : 0.0f;
        float flV = m_nCaptureHeight > 0 ? (float)m_nCursorY / (float)m_nCaptureHeight : 0.0f;
        ShowCursor(flU, flV, m_bHostCursorLocked);
    } else {
        HideCursor();
    }
    m_bPointerHeld = true;
}
