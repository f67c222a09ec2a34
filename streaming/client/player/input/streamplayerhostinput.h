// CStreamPlayerHostInput: the real IStreamPlayerHostInput. Input messages go to the session
// client as input messages to the host, pointer calls go to SDL. Main thread; it holds no state
// beyond the client, which outlives it.
#pragma once

#include "streaming/client/player/input/istreamplayerhostinput.h"

class CStreamClient;

class CStreamPlayerHostInput : public IStreamPlayerHostInput
{
public:
    explicit CStreamPlayerHostInput(CStreamClient *pClient) : m_pHostInputClient(pClient) {}
    virtual ~CStreamPlayerHostInput() = default;

    void SendKeyToHost(bool bDown, uint32 unTime, int nScancode, uint16 unModifiers, int nKeycode) override;
    void SendMouseMotionToHost(bool bRelative, uint32 unTime, int nDX, int nDY, float flU, float flV) override;
    void SendMouseButtonToHost(bool bDown, uint32 unTime, int eButton) override;
    void SendMouseWheelToHost(uint32 unTime, int eDirection, float flAmount) override;
    void SendTextToHost(uint32 unTime, const char *pszText) override;
    void SendGetCursorImageToHost(uint64 ulCursorID) override;
    void SendTouchToHost(int nKind, uint32 unTime, uint64 ulFingerID, float flU, float flV, bool bCanceled) override;
    // As IStreamPlayerHostInput: the session's mark for the message.
    uint16 SendLatencyTestToHost(uint32 unTime, uint8 r, uint8 g, uint8 b, uint8 a) override;
    // As IStreamPlayerHostInput: null when SDL cannot make the cursor.
    SDL_Cursor *CreateSDLCursor(SDL_Surface *pSurface, int nHotX, int nHotY) override;
    void ApplySDLCursor(SDL_Cursor *pCursor) override;
    void FreeSDLCursor(SDL_Cursor *pCursor) override;
    void SetPointerVisible(bool bVisible) override;
    void SetRelativeMouseMode(bool bRelative) override;
    // Whether SDL's relative mouse mode is on.
    bool BGetRelativeMouseMode() override;
    // As IStreamPlayerHostInput: false without a window or when SDL refused.
    bool SetPointerRect(SDL_Window *pWindow, const SDL_Rect *pRect) override;
    uint32 GetHeldMouseButtons() override;

private:
    CStreamClient *m_pHostInputClient;
};
