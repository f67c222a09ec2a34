// Typed text and the clipboard as text messages, the screen keyboard the host may ask for, the
// recording and replay of input (kept in streaminput.bin) and the latency-test entry points.
#include <string>

#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"

namespace {
const char k_szRecordedInputFile[] = "streaminput.bin";
} // namespace

void CStreamPlayer::SendTextToHost(uint32 unTime, const char *pszText)
{
    m_pClient->SendInputText(unTime, pszText);
}

void CStreamPlayer::ShowOnScreenKeyboard()
{
    if (!m_bHasScreenKeyboardSupport)
        return;
    if (m_pWindow)
        SDL_StartTextInput();
    m_bScreenKeyboardShown = true;
}

void CStreamPlayer::StopTextInput()
{
    if (!m_bHasScreenKeyboardSupport)
        return;
    // SDL2's text input is global and stays on: composed text must keep arriving. Only the
    // screen keyboard's state goes.
    m_bScreenKeyboardShown = false;
}

bool CStreamPlayer::BIsScreenKeyboardShown()
{
    if (!m_pWindow)
        return m_bScreenKeyboardShown;
    return m_bScreenKeyboardShown || SDL_IsScreenKeyboardShown(m_pWindow) == SDL_TRUE;
}

void CStreamPlayer::ToggleOnScreenKeyboard()
{
    if (BIsScreenKeyboardShown())
        StopTextInput();
    else
        ShowOnScreenKeyboard();
}

void CStreamPlayer::PasteClipboardText()
{
    char *pszText = SDL_GetClipboardText();
    if (!pszText)
        return;
    SendTextToHost(GetStreamTimestamp(), pszText);
    SDL_free(pszText);
}

bool CStreamPlayer::HandleTextEvent(SDL_Event *pEvent)
{
    if (m_bStartupScreenActive) {
        if (m_bFirstFrameSeen)
            m_bStartupMayEnd = true;
        return false;
    }
    // An open dialog takes all text.
    if (BOverlayDialogOpen())
        return true;
    const char *pszText = pEvent->text.text;
    // Text that begins with an ASCII byte already reached the host as key messages.
    if (BIsScreenKeyboardShown() || (uint8)pszText[0] >= 0x80)
        SendTextToHost(GetStreamTimestamp(), pszText);
    return true;
}

void CStreamPlayer::ReadRecordedInput()
{
    CUtlBuffer buf;
    if (!BReadFile(GetPrefPath(), k_szRecordedInputFile, buf))
        return;
    CRecordedInputStream stream;
    if (!stream.ParseFromArray(buf.Base(), buf.TellPut()))
        LogWarning("Couldn't parse %s/%s\n", GetPrefPath(), k_szRecordedInputFile);
    m_pClient->SetRecordedInput(stream);
}

void CStreamPlayer::WriteRecordedInput()
{
    std::string sBytes;
    m_pClient->GetRecordedInput().SerializeToString(&sBytes);
    CUtlBuffer buf;
    buf.Put(sBytes.data(), (int)sBytes.size());
    // A recording may hold a typed password: only the user may read it.
    if (!BWriteFilePrivate(GetPrefPath(), k_szRecordedInputFile, buf))
        LogWarning("Couldn't write %s/%s\n", GetPrefPath(), k_szRecordedInputFile);
}

void CStreamPlayer::StartRecordingInput()
{
    CenterMouse();
    m_pClient->StartInputRecording();
}

void CStreamPlayer::StopRecordingInput()
{
    m_pClient->PrepareInputPlayback();
    WriteRecordedInput();
}

void CStreamPlayer::StartPlayingRecordedInput()
{
    CenterMouse();
    m_pClient->StartInputPlayback();
}

void CStreamPlayer::StopPlayingRecordedInput()
{
    m_pClient->StopInputPlayback();
}

bool CStreamPlayer::BHasRecordedInput()
{
    return m_pClient->GetRecordedInput().entries_size() > 0;
}

bool CStreamPlayer::BIsRecordingInput()
{
    return m_pClient->BRecordingInput();
}

bool CStreamPlayer::BIsPlayingRecordedInput()
{
    return m_pClient->BPlayingInput();
}

void CStreamPlayer::OnRecordInputButton()
{
    if (BIsPlayingRecordedInput())
        return;
    if (BIsRecordingInput())
        StopRecordingInput();
    else
        StartRecordingInput();
}

void CStreamPlayer::OnPlayRecordedInputButton()
{
    if (BIsRecordingInput() || !BHasRecordedInput())
        return;
    if (BIsPlayingRecordedInput())
        StopPlayingRecordedInput();
    else
        StartPlayingRecordedInput();
}

uint16 CStreamPlayer::SendLatencyTestToHost(uint32 unTime, uint8 r, uint8 g, uint8 b, uint8 a)
{
    return m_pClient->SendInputLatencyTest(unTime, r, g, b, a);
}

void CStreamPlayer::SendLatencyTestColor(const uint8 *pColor)
{
    m_nPendingLatencyMark = SendLatencyTestToHost(GetStreamTimestamp(), pColor[0], pColor[1], pColor[2], pColor[3]);
}

void CStreamPlayer::SendLatencyTestEnd()
{
    SendLatencyTestToHost(GetStreamTimestamp(), 0, 0, 0, 0);
}

void CStreamPlayer::OnFramePresentedWithInputMark(uint16 nMark)
{
    // Marks wrap at 16 bits: compared by their signed difference.
    if (m_nPendingLatencyMark && (int16)(uint16)(nMark - m_nPendingLatencyMark) >= 0)
        m_nPendingLatencyMark = 0;
}
