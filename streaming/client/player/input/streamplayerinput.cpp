// The player's input part: keys with the keycode of their press, typed text and the clipboard as
// text messages, the screen keyboard the host may ask for, the recording and replay of input
// (kept in streaminput.bin) and the latency-test entry points.
#include "streaming/client/player/input/streamplayerinput.h"

#include <SDL.h>

#include <string>

#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/player/input/istreamplayerhostinput.h"
#include "streaming/client/player/input/keycodes.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"

namespace {
const char k_szRecordedInputFile[] = "streaminput.bin";
} // namespace

CStreamPlayerInput::CStreamPlayerInput(CStreamClient *pClient, IStreamPlayerInputRoutes *pRoutes,
                                       IStreamPlayerVideoTransform *pTransform)
    : m_pClient(pClient), m_pRoutes(pRoutes), m_pTransform(pTransform)
{
}

void CStreamPlayerInput::SendKeyboardInput(int nScancode, uint16 unModifiers, bool bDown)
{
    uint32 unNow = GetStreamTimestamp();
    if (bDown) {
        int nKeycode = KlGetKeyFromScancode(nScancode, unModifiers);
        int iExisting = m_mapKeycodeByScancode.Find(nScancode);
        if (iExisting >= 0)
            m_mapKeycodeByScancode.Element(iExisting) = nKeycode;
        else
            m_mapKeycodeByScancode.Insert(nScancode, nKeycode);
        m_pRoutes->GetHostInput()->SendKeyToHost(true, unNow, nScancode, unModifiers, nKeycode);
    } else {
        int i = m_mapKeycodeByScancode.Find(nScancode);
        m_pRoutes->GetHostInput()->SendKeyToHost(false, unNow, nScancode, unModifiers,
                                                 i >= 0 ? m_mapKeycodeByScancode.Element(i) : 0);
    }
}

void CStreamPlayerInput::ShowOnScreenKeyboard()
{
    if (!m_bHasScreenKeyboardSupport)
        return;
    if (m_pRoutes->GetInputWindow())
        SDL_StartTextInput();
    m_bScreenKeyboardShown = true;
}

void CStreamPlayerInput::StopTextInput()
{
    if (!m_bHasScreenKeyboardSupport)
        return;
    // SDL2's text input is global and stays on: composed text must keep arriving. Only the
    // screen keyboard's state goes.
    m_bScreenKeyboardShown = false;
}

bool CStreamPlayerInput::BIsScreenKeyboardShown() const
{
    SDL_Window *pWindow = m_pRoutes->GetInputWindow();
    if (!pWindow)
        return m_bScreenKeyboardShown;
    return m_bScreenKeyboardShown || SDL_IsScreenKeyboardShown(pWindow) == SDL_TRUE;
}

void CStreamPlayerInput::ToggleOnScreenKeyboard()
{
    if (BIsScreenKeyboardShown())
        StopTextInput();
    else
        ShowOnScreenKeyboard();
}

void CStreamPlayerInput::PasteClipboardText()
{
    char *pszText = SDL_GetClipboardText();
    if (!pszText)
        return;
    m_pRoutes->GetHostInput()->SendTextToHost(GetStreamTimestamp(), pszText);
    SDL_free(pszText);
}

void CStreamPlayerInput::OnTextTyped(const char *pszText)
{
    // Text that begins with an ASCII byte already reached the host as key messages.
    if (BIsScreenKeyboardShown() || (uint8)pszText[0] >= 0x80)
        m_pRoutes->GetHostInput()->SendTextToHost(GetStreamTimestamp(), pszText);
}

void CStreamPlayerInput::ReadRecordedInput()
{
    CUtlBuffer buf;
    if (!BReadFile(GetPrefPath(), k_szRecordedInputFile, buf))
        return;
    CRecordedInputStream stream;
    if (!stream.ParseFromArray(buf.Base(), buf.TellPut()))
        LogWarning("Couldn't parse %s/%s\n", GetPrefPath(), k_szRecordedInputFile);
    m_pClient->SetRecordedInput(stream);
}

void CStreamPlayerInput::WriteRecordedInput()
{
    std::string sBytes;
    m_pClient->GetRecordedInput().SerializeToString(&sBytes);
    CUtlBuffer buf;
    buf.Put(sBytes.data(), (int)sBytes.size());
    // A recording may hold a typed password: only the user may read it.
    if (!BWriteFilePrivate(GetPrefPath(), k_szRecordedInputFile, buf))
        LogWarning("Couldn't write %s/%s\n", GetPrefPath(), k_szRecordedInputFile);
}

void CStreamPlayerInput::StartRecordingInput()
{
    CenterMouse();
    m_pClient->StartInputRecording();
}

void CStreamPlayerInput::StopRecordingInput()
{
    m_pClient->PrepareInputPlayback();
    WriteRecordedInput();
}

void CStreamPlayerInput::StartPlayingRecordedInput()
{
    CenterMouse();
    m_pClient->StartInputPlayback();
}

void CStreamPlayerInput::StopPlayingRecordedInput()
{
    m_pClient->StopInputPlayback();
}

bool CStreamPlayerInput::BHasRecordedInput() const
{
    return m_pClient->GetRecordedInput().entries_size() > 0;
}

bool CStreamPlayerInput::BIsRecordingInput() const
{
    return m_pClient->BRecordingInput();
}

bool CStreamPlayerInput::BIsPlayingRecordedInput() const
{
    return m_pClient->BPlayingInput();
}

void CStreamPlayerInput::OnRecordInputButton()
{
    if (BIsPlayingRecordedInput())
        return;
    if (BIsRecordingInput())
        StopRecordingInput();
    else
        StartRecordingInput();
}

void CStreamPlayerInput::OnPlayRecordedInputButton()
{
    if (BIsRecordingInput() || !BHasRecordedInput())
        return;
    if (BIsPlayingRecordedInput())
        StopPlayingRecordedInput();
    else
        StartPlayingRecordedInput();
}

void CStreamPlayerInput::SendLatencyTestColor(const uint8 *pColor)
{
    m_nPendingLatencyMark = m_pRoutes->GetHostInput()->SendLatencyTestToHost(GetStreamTimestamp(), pColor[0], pColor[1], pColor[2], pColor[3]);
}

void CStreamPlayerInput::SendLatencyTestEnd()
{
    m_pRoutes->GetHostInput()->SendLatencyTestToHost(GetStreamTimestamp(), 0, 0, 0, 0);
}

void CStreamPlayerInput::OnFramePresentedWithInputMark(uint16 nMark)
{
    // Marks wrap at 16 bits: compared by their signed difference.
    if (m_nPendingLatencyMark && (int16)(uint16)(nMark - m_nPendingLatencyMark) >= 0)
        m_nPendingLatencyMark = 0;
}
