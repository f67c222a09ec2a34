// The player's own settings file (streamplayer.bin), the volume and mute settings turned into the
// audio part's gains, and the menu-bar hotkey: a tap reaches the host, a 1 s hold opens the menu
// bar; the key and text events go to the host through the input part.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/player/input/keycodes.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"
#include "streaming/sdl_compat.h"

namespace {
const char k_szPlayerConfigFile[] = "streamplayer.bin";
constexpr int k_nScancodeEscape = 41;
constexpr int k_nScancodeCapsLock = 57;
// 1 s of stream time.
constexpr int32 k_nMenubarHoldTime = 0x10000;

// Stream times of 0 mean "not set": a time that happens to be 0 is kept as 1.
uint32 NonZeroTime(uint32 unTime)
{
    return unTime ? unTime : 1;
}
} // namespace

void CStreamPlayer::ReadConfig()
{
    CUtlBuffer buf;
    if (!BReadFile(GetPrefPath(), k_szPlayerConfigFile, buf))
        return;
    if (!m_Config.ParseFromArray(buf.Base(), buf.TellPut()))
        LogWarning("Couldn't parse settings from %s/%s\n", GetPrefPath(), k_szPlayerConfigFile);
    for (bool bMicrophone : {false, true}) {
        if (GetVolume(bMicrophone) == 0.0f)
            SetVolume(bMicrophone, 1.0f);
        else
            UpdateAudioGain(bMicrophone);
    }
}

void CStreamPlayer::WriteConfig()
{
    std::string sBytes;
    m_Config.SerializeToString(&sBytes);
    CUtlBuffer buf;
    buf.Put(sBytes.data(), (int)sBytes.size());
    if (!BWriteFile(GetPrefPath(), k_szPlayerConfigFile, buf))
        LogWarning("Couldn't write to settings file %s/%s\n", GetPrefPath(), k_szPlayerConfigFile);
}


bool CStreamPlayer::BIsValidMenubarHotkey(int nScancode)
{
    return nScancode > 0 && nScancode != k_nScancodeCapsLock;
}

int CStreamPlayer::GetMenubarHotkey() const
{
    int nStored = (int)m_Config.menubar_overlay_hotkey();
    return BIsValidMenubarHotkey(nStored) ? nStored : k_nScancodeEscape;
}

std::string CStreamPlayer::GetMenubarHotkeyName() const
{
    SDL_Keycode key = SDL_GetKeyFromScancode((SDL_Scancode)KlScancodeToSdl2(GetMenubarHotkey()));
    const char *pszName = SDL_GetKeyName(key);
    return pszName ? pszName : "";
}

void CStreamPlayer::SetMenubarHotkey(int nScancode)
{
    m_Config.set_menubar_overlay_hotkey((uint32)nScancode);
    WriteConfig();
}

void CStreamPlayer::SetMenubarOverlayOpened()
{
    if (!m_Config.menubar_overlay_opened()) {
        m_Config.set_menubar_overlay_opened(true);
        WriteConfig();
    }
    m_Overlays.ClearHoldToastKind(k_nToastKeyboardHint);
    m_Overlays.ClearHoldToastKind(k_nToastMenubarHold);
    if (BIsMenubarToast(GetToastType()))
        HideToast();
}

void CStreamPlayer::SetControllerOverlayOpened()
{
    if (!m_Config.controller_overlay_opened()) {
        m_Config.set_controller_overlay_opened(true);
        WriteConfig();
    }
    m_Overlays.ClearHoldToastKind(k_nToastControllerHint);
    m_Overlays.ClearHoldToastKind(k_nToastControllerHold);
    if (BIsControllerToast(GetToastType()))
        HideToast();
}

void CStreamPlayer::SetWantsTouchInput(bool bWants)
{
    if (bWants)
        m_Config.set_wants_touch_input(true);
    else
        m_Config.clear_wants_touch_input();
    WriteConfig();
    UpdateTouchHint();
}

void CStreamPlayer::SetMenubarHoldProgress(float flFraction)
{
    SetHoldToastProgress(k_nToastMenubarHold, flFraction);
}

void CStreamPlayer::SetOverlayHoldProgress(float flFraction)
{
    SetHoldToastProgress(k_nToastControllerHold, flFraction);
}

void CStreamPlayer::UpdateMenubarHotkey()
{
    uint32 unNow = GetStreamTimestamp();
    if (m_nMenubarHotkeyDownTime) {
        if ((int32)(m_nMenubarHotkeyDownTime + k_nMenubarHoldTime - unNow) <= 0) {
            OpenMenubar();
            SetMenubarOverlayOpened();
            m_bIgnoreMenubarHotkeyUp = true;
            m_nMenubarHotkeyDownTime = 0;
        } else {
            SetMenubarHoldProgress((float)(int32)(unNow - m_nMenubarHotkeyDownTime) / (float)k_nMenubarHoldTime);
        }
    }
    if (m_nMenubarHotkeyReleaseTime && (int32)(m_nMenubarHotkeyReleaseTime - unNow) <= 0) {
        SendKeyboardInput(GetMenubarHotkey(), 0, false);
        m_nMenubarHotkeyReleaseTime = 0;
    }
}

void CStreamPlayer::DisconnectClient()
{
    m_pClient->Disconnect();
}

void CStreamPlayer::SendStopRequestToHost()
{
    m_pClient->SendStopRequest();
}

bool CStreamPlayer::HandleKeyEvent(SDL_Event *pEvent)
{
    bool bDown = pEvent->type == SDL_KEYDOWN;
    m_Input.MarkKeyboardUsed();
    int nScancode = KlScancodeFromSdl2(pEvent->key.keysym.scancode);
    uint16 unModifiers = pEvent->key.keysym.mod;
    constexpr int k_nScancodeACBack = 282;
    if (nScancode == k_nScancodeACBack)
        nScancode = k_nScancodeEscape;
    if (m_Presentation.BStartupScreenActive()) {
        if (!bDown)
            m_Presentation.OnStartupRelease();
        return false;
    }
    if (pEvent->key.repeat)
        return true;

    // Window keys, kept by the player while windowed (or while a dialog is open); in fullscreen
    // they reach the host like any other key.
    // The release of a window key is the player's too when Alt went up first.
    bool bAlt = (unModifiers & (KMOD_LALT | KMOD_RALT)) != 0;
    bool bWindowKeyRelease = !bDown && nScancode == m_nWindowKeyDown;
    if (!bDown && nScancode == m_nWindowKeyDown)
        m_nWindowKeyDown = 0;
    bool bFullscreen = m_Window.GetWindow() && (SDL_GetWindowFlags(m_Window.GetWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
    if (m_Window.GetWindow() && (bAlt || bWindowKeyRelease) && (BOverlayDialogOpen() || !bFullscreen || bWindowKeyRelease)) {
        constexpr int k_nScancodeReturn = 40, k_nScancodeTab = 43, k_nScancodeF4 = 61;
        bool bWindowKey = nScancode == k_nScancodeTab || nScancode == k_nScancodeReturn || nScancode == k_nScancodeF4;
        if (bDown && bWindowKey)
            m_nWindowKeyDown = nScancode;
        if (nScancode == k_nScancodeTab) {
            if (!bDown && bFullscreen)
                SDL_MinimizeWindow(m_Window.GetWindow());
            return true;
        }
        if (nScancode == k_nScancodeReturn) {
            if (!bDown)
                OnToggleFullscreenKey();
            return true;
        }
        if (nScancode == k_nScancodeF4) {
            if (!bDown)
                RequestQuit();
            return true;
        }
    }

    int nHotkey = GetMenubarHotkey();
    if (m_bIgnoreMenubarHotkeyUp && nScancode == nHotkey) {
        if (!bDown)
            m_bIgnoreMenubarHotkeyUp = false;
        return true;
    }
    // An open dialog takes keys first; a key-up it took still reaches the host.
    if (HandleDialogKey(nScancode, bDown) && bDown)
        return true;
    if (nScancode == nHotkey) {
        uint32 unNow = GetStreamTimestamp();
        if (bDown) {
            if (m_nMenubarHotkeyReleaseTime)
                SendKeyboardInput(nHotkey, 0, false);
            if (!m_nMenubarHotkeyDownTime)
                m_nMenubarHotkeyDownTime = NonZeroTime(unNow);
        } else if (m_nMenubarHotkeyDownTime) {
            m_nMenubarHotkeyReleaseTime = NonZeroTime(unNow + (unNow - m_nMenubarHotkeyDownTime));
            m_nMenubarHotkeyDownTime = 0;
            m_Overlays.ClearHoldToastKind(k_nToastMenubarHold);
            HideToastOfType(k_nToastMenubarHold);
            SendKeyboardInput(nHotkey, 0, true);
        }
        return true;
    }
    if (bDown && m_bStopRequested && !(nScancode >= 224 && nScancode <= 231) && unModifiers == 0)
        m_bStopRequested = false;
    if (BIsScreenKeyboardShown()) {
        SDL_Keycode key = pEvent->key.keysym.sym;
        if (key >= 32 && !(key & SDLK_SCANCODE_MASK))
            return true;
    }
    SendKeyboardInput(nScancode, unModifiers, bDown);
    return true;
}

void CStreamPlayer::OnToggleFullscreenKey()
{
    if (!m_Window.GetWindow())
        return;
    bool bFullscreen = (SDL_GetWindowFlags(m_Window.GetWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(m_Window.GetWindow(), bFullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

CStreamPlayerConfig_CAudioConfig *CStreamPlayer::GetAudioConfig(bool bMicrophone)
{
    return bMicrophone ? m_Config.mutable_microphone_config() : m_Config.mutable_audio_config();
}

float CStreamPlayer::GetVolume(bool bMicrophone)
{
    return bMicrophone ? m_Config.microphone_config().volume() : m_Config.audio_config().volume();
}

void CStreamPlayer::SetVolume(bool bMicrophone, float flVolume)
{
    GetAudioConfig(bMicrophone)->set_volume(flVolume);
    UpdateAudioGain(bMicrophone);
    WriteConfig();
}

bool CStreamPlayer::BIsMuted(bool bMicrophone)
{
    if (bMicrophone)
        return m_Config.microphone_config().mute();
    return m_Config.audio_config().mute() || m_Audio.BAutoMuted();
}

void CStreamPlayer::SetMuted(bool bMicrophone, bool bMuted)
{
    if (!bMicrophone && !bMuted && m_Audio.BAutoMuted())
        m_Audio.SetAutoMuted(false);
    GetAudioConfig(bMicrophone)->set_mute(bMuted);
    UpdateAudioGain(bMicrophone);
    WriteConfig();
}

float CStreamPlayer::UpdateAudioGain(bool bMicrophone)
{
    float flGain = 0.0f;
    if (!BIsMuted(bMicrophone)) {
        float v = GetVolume(bMicrophone);
        flGain = v < 0.0f ? 0.0f : powf(std::min(v, GetMaxVolume()), 1.75f);
    }
    m_Audio.SetGain(bMicrophone, flGain);
    return flGain;
}

bool CStreamPlayer::HandleTextEvent(SDL_Event *pEvent)
{
    if (m_Presentation.BStartupScreenActive()) {
        m_Presentation.OnStartupRelease();
        return false;
    }
    // An open dialog takes all text.
    if (BOverlayDialogOpen())
        return true;
    m_Input.OnTextTyped(pEvent->text.text);
    return true;
}
