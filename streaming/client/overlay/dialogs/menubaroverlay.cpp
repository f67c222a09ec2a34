#include "streaming/client/overlay/dialogs/menubaroverlay.h"

#include <SDL_log.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "streaming/client/overlay/dialogs/miniprofiles.h"
#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlayglyphs.h"
#include "tstdlib/langs.h"

namespace {

constexpr int k_nActivityGame = 2;

const char k_szMenubarLayout[] = R"(<layout>
  <template id="menu_button" width="200" height="32" background="zev_controlleroverlay_powerbutton_default"
            background_selected="zev_controlleroverlay_powerbutton_focused"
            background_pressed="zev_controlleroverlay_powerbutton_pressed" textsize="14" interactible="true"/>
  <template id="small_button" width="28" height="28" background="zev_controlleroverlay_audiobutton_default"
            background_selected="zev_controlleroverlay_audiobutton_focused"
            background_pressed="zev_controlleroverlay_audiobutton_pressed" interactible="true"/>
  <template id="audio_slider" orientation="vertical" width="28" height="88" background="zev_controlleroverlay_audiotrack"
            thumb="zev_controlleroverlay_audioknob" thumbsize="16" progress="#286EAA" padding="14 6"
            interactible="true" navigable="false"/>
  <element id="background" width="650" height="150" image="toast_background">
    <anchor here="SW"/>
    <elements>
      <element id="content" width="600" height="150">
        <elements>
          <vertical id="menu" spacing="10">
            <anchor here="W"/>
            <elements>
              <element id="menu_stop_streaming" inherit="menu_button" text="menu_stop_streaming"/>
              <element id="menu_stop_game" inherit="menu_button" text="menu_stop_game"/>
              <element id="menu_change_key_binding" inherit="menu_button" text="menu_change_key_binding"/>
            </elements>
          </vertical>
          <vertical id="status_area" align="left" spacing="10" spacing_mobile="18">
            <anchor here="W" target="menu" there="E" x="30"/>
            <elements>
              <horizontal spacing="10">
                <elements>
                  <element width="24" height="24" image="kelvo_logo"/>
                  <element id="status" textsize="14" textsize_mobile="20" textalign="left">
                    <anchor here="E" target="audio_controls" there="W" x="-30" anchor_y="false"/>
                  </element>
                </elements>
              </horizontal>
              <horizontal spacing="10">
                <elements>
                  <element id="FCT_host_avatar" width="24" height="24" visible="false"/>
                  <element id="FCT_host_label" textsize="14" textsize_mobile="20" visible="false"/>
                </elements>
              </horizontal>
            </elements>
          </vertical>
          <horizontal id="audio_controls" spacing="22">
            <anchor here="E"/>
            <elements>
              <vertical spacing="4" spacing_mobile="6">
                <elements>
                  <slider id="volume_slider" inherit="audio_slider"/>
                  <element id="volume_button" inherit="small_button" image="zev_controlleroverlay_volume_on"/>
                </elements>
              </vertical>
              <vertical spacing="4" spacing_mobile="6">
                <elements>
                  <slider id="microphone_slider" inherit="audio_slider"/>
                  <element id="microphone_button" inherit="small_button" image="zev_controlleroverlay_mic_on"/>
                </elements>
              </vertical>
            </elements>
          </horizontal>
          <element id="fullscreen_button" inherit="small_button" image="zev_controlleroverlay_volume_on">
            <anchor here="SE" target="audio_controls" there="SW" x="-22"/>
          </element>
          <element id="onetoone_button" inherit="small_button" textsize="14" textsize_mobile="20" text="1:1">
            <anchor here="E" target="fullscreen_button" there="W" x="-22"/>
          </element>
          <element id="performance_overlay_button" inherit="small_button" image="performance_overlay">
            <anchor here="E" target="onetoone_button" there="W" x="-22"/>
          </element>
        </elements>
      </element>
    </elements>
  </element>
</layout>)";

const char k_szKeybindLayout[] = R"(<layout>
  <element id="background" width="650" height="150" image="toast_background">
    <anchor here="SW"/>
    <elements>
      <element textsize="20" text="change_key_binding"/>
    </elements>
  </element>
</layout>)";

} // namespace

const char *const CMenubarOverlay::k_rgpszElementIDs[k_EMenubarElementCount] = {
    "background",        "status",           "performance_overlay_button", "onetoone_button",
    "fullscreen_button", "volume_button",    "volume_slider",              "microphone_button",
    "microphone_slider", "menu_stop_streaming", "menu_stop_game",          "menu_change_key_binding",
    "FCT_host_avatar",   "FCT_host_label",
};

CMenubarOverlay::CMenubarOverlay(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer)
    : COverlayDialog(pPlayer, pRenderer)
{
    SetupMenubarElements();
    SetFocus(m_arrMenubarElements[k_EMenubarElementStopStreaming]);
}

void CMenubarOverlay::SetupMenubarElements()
{
    LoadLayout(k_szMenubarLayout, sizeof(k_szMenubarLayout) - 1);
    for (int e = 0; e < k_EMenubarElementCount; ++e) {
        m_arrMenubarElements[e] = FindElement(k_rgpszElementIDs[e]);
        if (!m_arrMenubarElements[e])
            SDL_Log("Assertion failed: menu bar element %s missing", k_rgpszElementIDs[e]);
    }
    COverlayElement *pVolume = m_arrMenubarElements[k_EMenubarElementAudioVolumeSlider];
    COverlayElement *pMicrophone = m_arrMenubarElements[k_EMenubarElementMicrophoneVolumeSlider];
    if (pVolume && pVolume->BIsA(COverlaySliderElement::Type()))
        m_pVolumeSlider = static_cast<COverlaySliderElement *>(pVolume);
    if (pMicrophone && pMicrophone->BIsA(COverlaySliderElement::Type()))
        m_pMicrophoneSlider = static_cast<COverlaySliderElement *>(pMicrophone);
    if (m_pVolumeSlider)
        m_pVolumeSlider->SetActionCallback([this](COverlayElement *) { ApplyAudioVolume(); });
    if (m_pMicrophoneSlider)
        m_pMicrophoneSlider->SetActionCallback([this](COverlayElement *) { ApplyMicrophoneVolume(); });
}

void CMenubarOverlay::ApplyAudioVolume()
{
    if (m_pVolumeSlider)
        m_pPlayer->SetVolume(false, m_pPlayer->GetMaxVolume() * m_pVolumeSlider->GetValue());
}

void CMenubarOverlay::ApplyMicrophoneVolume()
{
    if (m_pMicrophoneSlider)
        m_pPlayer->SetVolume(true, m_pPlayer->GetMaxVolume() * m_pMicrophoneSlider->GetValue());
}

void CMenubarOverlay::SetGlyph(int e, const char *pszGlyph)
{
    if (COverlayElement *p = m_arrMenubarElements[e])
        p->SetImage(FindOverlayGlyph(pszGlyph));
}

void CMenubarOverlay::UpdateElements()
{
    COverlayElement **a = m_arrMenubarElements;
    if (a[k_EMenubarElementPerformanceOverlayButton])
        a[k_EMenubarElementPerformanceOverlayButton]->SetImageColor(1, 1, 1, m_pPlayer->BPerformanceOverlayShown() ? 1.0f : 0.67f);
    bool bFullscreen = m_pPlayer->BFullscreen();
    if (a[k_EMenubarElementOneToOneButton])
        a[k_EMenubarElementOneToOneButton]->SetVisible(!bFullscreen);
    if (a[k_EMenubarElementFullscreenButton]) {
        if (m_pPlayer->BWindowModeChangeAvailable()) {
            a[k_EMenubarElementFullscreenButton]->SetVisible(true);
            SetGlyph(k_EMenubarElementFullscreenButton,
                     bFullscreen ? "zev_controlleroverlay_windowed" : "zev_controlleroverlay_fullscreen");
        } else {
            a[k_EMenubarElementFullscreenButton]->SetVisible(false);
        }
    }
    bool bMuted = m_pPlayer->BIsMuted(false);
    SetGlyph(k_EMenubarElementAudioVolumeButton, bMuted ? "zev_controlleroverlay_volume_off" : "zev_controlleroverlay_volume_on");
    if (m_pVolumeSlider) {
        m_pVolumeSlider->SetInteractible(!bMuted);
        float c = bMuted ? 0.67f : 1.0f;
        m_pVolumeSlider->SetImageColor(c, c, c, 1);
        m_pVolumeSlider->SetValue(m_pPlayer->GetVolume(false) / m_pPlayer->GetMaxVolume());
    }
    if (a[k_EMenubarElementMicrophoneButton])
        a[k_EMenubarElementMicrophoneButton]->SetInteractible(m_pPlayer->BHasMicrophone());
    bool bMicrophone = m_pPlayer->BIsMicrophoneStreaming();
    SetGlyph(k_EMenubarElementMicrophoneButton, bMicrophone ? "zev_controlleroverlay_mic_on" : "zev_controlleroverlay_mic_off");
    if (m_pMicrophoneSlider) {
        m_pMicrophoneSlider->SetInteractible(bMicrophone);
        float c = bMicrophone ? 1.0f : 0.67f;
        m_pMicrophoneSlider->SetImageColor(c, c, c, 1);
        m_pMicrophoneSlider->SetValue(m_pPlayer->GetVolume(true) / m_pPlayer->GetMaxVolume());
    }
}

void CMenubarOverlay::UpdateHostInfo()
{
    COverlayElement *pAvatar = m_arrMenubarElements[k_EMenubarElementHostAvatar];
    COverlayElement *pLabel = m_arrMenubarElements[k_EMenubarElementHostLabel];
    if (pAvatar)
        pAvatar->SetVisible(true);
    if (pLabel)
        pLabel->SetVisible(true);
    uint32 unHost = m_pPlayer->GetHostAccountID();
    CMiniProfileManager *pProfiles = m_pPlayer->GetMiniProfiles();
    int nSerial = pProfiles ? (int)pProfiles->GetAccountChangeSerial(unHost) : 0;
    if (nSerial != m_nHostAvatarChange) {
        m_nHostAvatarChange = nSerial;
        m_bufHostAvatar.Clear();
        const char *pszName = "";
        if (pProfiles) {
            pProfiles->GetAccountAvatar(unHost, m_bufHostAvatar);
            pszName = pProfiles->GetAccountPersonaName(unHost);
        } else {
            uint32 cub = 0;
            const uint8 *pDefault = GetDefaultAvatarJPEG(&cub);
            m_bufHostAvatar.Put(pDefault, (int)cub);
        }
        if (pAvatar) {
            pAvatar->SetImage(nullptr);
            pAvatar->SetImageData(m_bufHostAvatar.Base(), (uint64)m_bufHostAvatar.TellPut(), false);
        }
        if (pLabel) {
            if (pszName && *pszName) {
                char szLabel[512];
                snprintf(szLabel, sizeof(szLabel), Localize(GetCurrentLocale(), "Playing with %s"), pszName);
                pLabel->SetText(szLabel);
            } else {
                pLabel->SetText("");
            }
        }
    }
    if (m_arrMenubarElements[k_EMenubarElementStopGame])
        m_arrMenubarElements[k_EMenubarElementStopGame]->SetVisible(false);
}

void CMenubarOverlay::RunFrame()
{
    UpdateNavigation(0, 0);
    UpdateElements();
    if (m_pPlayer->BSharedSessionGuest())
        UpdateHostInfo();
    if (COverlayElement *pStatus = m_arrMenubarElements[k_EMenubarElementStatus]) {
        const char *pszStatus = m_pPlayer->GetStatusText();
        pStatus->SetText(pszStatus ? pszStatus : "");
    }
    if (m_bCloseWhenGameEnds && m_pPlayer->GetActivity() != k_nActivityGame)
        m_pPlayer->CloseDialog(this); // deletes this dialog: nothing may follow
}

bool CMenubarOverlay::OnMouseButtonDown(int x, int y)
{
    COverlayElement *pBackground = m_arrMenubarElements[k_EMenubarElementBackground];
    int w = m_pRenderer->GetWidth(), h = m_pRenderer->GetHeight();
    bool bInside = pBackground && w > 0 && h > 0 && pBackground->HitTest((float)x / (float)w, (float)y / (float)h, 0.0f);
    if (!bInside)
        return OnCancel();
    return COverlayDialog::OnMouseButtonDown(x, y);
}

bool CMenubarOverlay::OnAction(const char *pszAction)
{
    int eMatch = -1;
    for (int e = 0; pszAction && e < k_EMenubarElementCount; ++e) {
        if (strcmp(pszAction, k_rgpszElementIDs[e]) == 0) {
            eMatch = e;
            break;
        }
    }
    switch (eMatch) {
    case -1:
        return COverlayDialog::OnAction(pszAction);
    case k_EMenubarElementPerformanceOverlayButton: m_pPlayer->TogglePerformanceOverlay(true); break;
    case k_EMenubarElementOneToOneButton: m_pPlayer->SetOneToOneWindowSize(); break;
    case k_EMenubarElementFullscreenButton: m_pPlayer->ToggleFullscreen(); break;
    case k_EMenubarElementAudioVolumeButton: m_pPlayer->SetMuted(false, !m_pPlayer->BIsMuted(false)); break;
    case k_EMenubarElementMicrophoneButton: m_pPlayer->ToggleMicrophone(); break;
    case k_EMenubarElementStopStreaming: m_pPlayer->DisconnectClient(); break;
    case k_EMenubarElementStopGame:
        m_pPlayer->StopGame();
        m_bCloseWhenGameEnds = true;
        break;
    case k_EMenubarElementChangeKeyBinding:
        m_pPlayer->ShowDialog(new CMenubarKeybind(m_pPlayer, m_pRenderer));
        break;
    default:
        break;
    }
    return true;
}

COverlayElement *CMenubarOverlay::FindNeighbor(COverlayElement *pFrom, int eDirection)
{
    COverlayElement **a = m_arrMenubarElements;
    if (BIs(pFrom, k_EMenubarElementAudioVolumeButton) || BIs(pFrom, k_EMenubarElementAudioVolumeSlider)) {
        if (eDirection == k_ENavigateLeft)
            return COverlayDialog::FindNeighbor(pFrom, eDirection);
        if (eDirection == k_ENavigateRight)
            return a[k_EMenubarElementMicrophoneButton];
        return nullptr;
    }
    if (BIs(pFrom, k_EMenubarElementMicrophoneButton) || BIs(pFrom, k_EMenubarElementMicrophoneVolumeSlider)) {
        if (eDirection == k_ENavigateLeft)
            return a[k_EMenubarElementAudioVolumeButton];
        if (eDirection == k_ENavigateRight)
            return COverlayDialog::FindNeighbor(pFrom, eDirection);
        return nullptr;
    }
    if (BIs(pFrom, k_EMenubarElementStopStreaming) || BIs(pFrom, k_EMenubarElementStopGame) ||
        BIs(pFrom, k_EMenubarElementChangeKeyBinding)) {
        if (eDirection == k_ENavigateRight)
            return a[k_EMenubarElementPerformanceOverlayButton];
        return COverlayDialog::FindNeighbor(pFrom, eDirection);
    }
    if (BIs(pFrom, k_EMenubarElementPerformanceOverlayButton) && eDirection == k_ENavigateRight) {
        if (a[k_EMenubarElementOneToOneButton] && a[k_EMenubarElementOneToOneButton]->BIsVisible())
            return a[k_EMenubarElementOneToOneButton];
        if (a[k_EMenubarElementFullscreenButton] && a[k_EMenubarElementFullscreenButton]->BIsVisible())
            return a[k_EMenubarElementFullscreenButton];
        return a[k_EMenubarElementAudioVolumeButton];
    }
    return COverlayDialog::FindNeighbor(pFrom, eDirection);
}

void CMenubarOverlay::MoveFocus()
{
    COverlaySliderElement *pSlider = nullptr;
    bool bMicrophone = false;
    if (BIs(m_pFocusedElement, k_EMenubarElementAudioVolumeButton) || BIs(m_pFocusedElement, k_EMenubarElementAudioVolumeSlider)) {
        pSlider = m_pVolumeSlider;
    } else if (BIs(m_pFocusedElement, k_EMenubarElementMicrophoneButton) ||
               BIs(m_pFocusedElement, k_EMenubarElementMicrophoneVolumeSlider)) {
        pSlider = m_pMicrophoneSlider;
        bMicrophone = true;
    } else {
        COverlayDialog::MoveFocus();
        return;
    }
    if (m_nNavigateY == 0) {
        COverlayDialog::MoveFocus();
        return;
    }
    if (!pSlider || !pSlider->BIsInteractible())
        return;
    float flStep = 0.1f / m_pPlayer->GetMaxVolume();
    float flValue = pSlider->GetValue();
    float flNew = m_nNavigateY < 0 ? std::min(flValue + flStep, 1.0f) : std::max(flValue - flStep, 0.0f);
    if (flNew == flValue)
        return;
    m_pPlayer->PlayClickSound();
    pSlider->SetValue(flNew);
    if (bMicrophone)
        ApplyMicrophoneVolume();
    else
        ApplyAudioVolume();
}

CMenubarKeybind::CMenubarKeybind(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer)
    : COverlayDialog(pPlayer, pRenderer)
{
    LoadLayout(k_szKeybindLayout, sizeof(k_szKeybindLayout) - 1);
}

bool CMenubarKeybind::OnKeyDown(int)
{
    return true;
}

bool CMenubarKeybind::OnKeyUp(int nScancode)
{
    if (m_pPlayer->BIsValidMenubarHotkey(nScancode)) {
        m_pPlayer->SetMenubarHotkey(nScancode);
        m_pPlayer->CloseDialog(this);
    }
    return true;
}
