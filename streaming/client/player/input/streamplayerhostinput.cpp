// The real input path to the host: each call one input message through the session client, or
// one call into SDL's pointer.
#include "streaming/client/player/input/streamplayerhostinput.h"

#include <SDL.h>

#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"

void CStreamPlayerHostInput::SendKeyToHost(bool bDown, uint32 unTime, int nScancode, uint16 unModifiers, int nKeycode)
{
    if (bDown)
        m_pHostInputClient->SendInputKeyDown(unTime, (uint32)nScancode, unModifiers, (uint32)nKeycode);
    else
        m_pHostInputClient->SendInputKeyUp(unTime, (uint32)nScancode, unModifiers, (uint32)nKeycode);
}

void CStreamPlayerHostInput::SendMouseMotionToHost(bool bRelative, uint32 unTime, int nDX, int nDY, float flU, float flV)
{
    if (bRelative)
        m_pHostInputClient->SendInputMouseMotionRelative(unTime, nDX, nDY);
    else
        m_pHostInputClient->SendInputMouseMotion(unTime, nDX, nDY, flU, flV);
}

void CStreamPlayerHostInput::SendMouseButtonToHost(bool bDown, uint32 unTime, int eButton)
{
    if (bDown)
        m_pHostInputClient->SendInputMouseDown(unTime, (EStreamMouseButton)eButton);
    else
        m_pHostInputClient->SendInputMouseUp(unTime, (EStreamMouseButton)eButton);
}

void CStreamPlayerHostInput::SendMouseWheelToHost(uint32 unTime, int eDirection, float flAmount)
{
    m_pHostInputClient->SendInputMouseWheel(unTime, (EStreamMouseWheelDirection)eDirection, flAmount);
}

void CStreamPlayerHostInput::SendTextToHost(uint32 unTime, const char *pszText)
{
    m_pHostInputClient->SendInputText(unTime, pszText);
}

void CStreamPlayerHostInput::SendGetCursorImageToHost(uint64 ulCursorID)
{
    m_pHostInputClient->SendGetCursorImage(ulCursorID);
}

void CStreamPlayerHostInput::SendTouchToHost(int nKind, uint32 unTime, uint64 ulFingerID, float flU, float flV, bool bCanceled)
{
    switch (nKind) {
    case k_EKlTouchDown:
        m_pHostInputClient->SendInputTouchFingerDown(unTime, ulFingerID, flU, flV);
        break;
    case k_EKlTouchMotion:
        m_pHostInputClient->SendInputTouchFingerMotion(unTime, ulFingerID, flU, flV);
        break;
    default:
        m_pHostInputClient->SendInputTouchFingerUp(unTime, ulFingerID, flU, flV, bCanceled);
        break;
    }
}

uint16 CStreamPlayerHostInput::SendLatencyTestToHost(uint32 unTime, uint8 r, uint8 g, uint8 b, uint8 a)
{
    return m_pHostInputClient->SendInputLatencyTest(unTime, r, g, b, a);
}

SDL_Cursor *CStreamPlayerHostInput::CreateSDLCursor(SDL_Surface *pSurface, int nHotX, int nHotY)
{
    return SDL_CreateColorCursor(pSurface, nHotX, nHotY);
}

void CStreamPlayerHostInput::ApplySDLCursor(SDL_Cursor *pCursor)
{
    SDL_SetCursor(pCursor);
}

void CStreamPlayerHostInput::FreeSDLCursor(SDL_Cursor *pCursor)
{
    SDL_FreeCursor(pCursor);
}

void CStreamPlayerHostInput::SetPointerVisible(bool bVisible)
{
    SDL_ShowCursor(bVisible ? SDL_ENABLE : SDL_DISABLE);
}

void CStreamPlayerHostInput::SetRelativeMouseMode(bool bRelative)
{
    // SDL2's relative mode is global, not per window.
    SDL_SetRelativeMouseMode(bRelative ? SDL_TRUE : SDL_FALSE);
}

bool CStreamPlayerHostInput::BGetRelativeMouseMode()
{
    return SDL_GetRelativeMouseMode() == SDL_TRUE;
}

bool CStreamPlayerHostInput::SetPointerRect(SDL_Window *pWindow, const SDL_Rect *pRect)
{
    return pWindow && SDL_SetWindowMouseRect(pWindow, pRect) == 0;
}

uint32 CStreamPlayerHostInput::GetHeldMouseButtons()
{
    return SDL_GetMouseState(nullptr, nullptr);
}
