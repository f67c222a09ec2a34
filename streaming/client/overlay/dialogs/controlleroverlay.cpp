// The controller tray: its elements, opening and closing, panels, focus and navigation, the
// command queue and what each command does on the main thread, and the per-frame refresh.
#include "streaming/client/overlay/dialogs/controlleroverlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlayglyphs.h"
#include "streaming/common/streampacket.h"
#include "tstdlib/langs.h"

namespace {

const char *const k_rgszTrayElementIDs[k_ETrayElementCount] = {
    "background", "panel_buttons", "panel_controller", "panel_keyboard", "status_area", "status", "tooltip",
    "controller", "controller_guide_button", "controller_back_button", "controller_start_button",
    "controller_left_stick_button", "controller_right_stick_button", "controller_left_shoulder_button",
    "controller_right_shoulder_button", "controller_left_trigger_button", "controller_right_trigger_button",
    "keyboard", "button_paste", "button_record", "button_play", "button_performance_overlay", "button_controller",
    "button_mousemode", "button_mousespeed", "button_keyboard", "button_movemouse", "volume_button", "volume_slider",
    "microphone_button", "microphone_slider", "power_button", "menu", "menu_stop_streaming", "menu_stop_game",
    "menu_cancel", "FCT_host_avatar", "FCT_host_label",
};

// Neighbours by element: left, right, up, down (-1 none).
struct TrayNeighbors_t {
    int m_eElement;
    int m_rgeNeighbor[4];
};

const TrayNeighbors_t k_rgTrayNeighbors[] = {
    {k_ETrayElementControllerGuideButton, {k_ETrayElementControllerBackButton, k_ETrayElementControllerStartButton, -1, -1}},
    {k_ETrayElementControllerBackButton, {k_ETrayElementControllerLeftStickButton, k_ETrayElementControllerGuideButton, -1, -1}},
    {k_ETrayElementControllerStartButton, {k_ETrayElementControllerGuideButton, k_ETrayElementControllerRightStickButton, -1, -1}},
    {k_ETrayElementControllerLeftStickButton, {-1, k_ETrayElementControllerBackButton, k_ETrayElementControllerLeftShoulderButton, -1}},
    {k_ETrayElementControllerRightStickButton, {k_ETrayElementControllerStartButton, -1, k_ETrayElementControllerRightShoulderButton, -1}},
    {k_ETrayElementControllerLeftShoulderButton,
     {-1, k_ETrayElementControllerRightShoulderButton, k_ETrayElementControllerLeftTriggerButton, k_ETrayElementControllerLeftStickButton}},
    {k_ETrayElementControllerRightShoulderButton,
     {k_ETrayElementControllerLeftShoulderButton, -1, k_ETrayElementControllerRightTriggerButton, k_ETrayElementControllerRightStickButton}},
    {k_ETrayElementControllerLeftTriggerButton, {-1, k_ETrayElementControllerRightTriggerButton, -1, k_ETrayElementControllerLeftShoulderButton}},
    {k_ETrayElementControllerRightTriggerButton, {k_ETrayElementControllerLeftTriggerButton, -1, -1, k_ETrayElementControllerRightShoulderButton}},
    {k_ETrayElementPasteButton, {k_ETrayElementPowerButton, k_ETrayElementRecordButton, -1, -1}},
    {k_ETrayElementRecordButton, {k_ETrayElementPasteButton, k_ETrayElementPlayButton, -1, -1}},
    {k_ETrayElementPlayButton, {k_ETrayElementRecordButton, k_ETrayElementPerformanceOverlayButton, -1, -1}},
    {k_ETrayElementPerformanceOverlayButton, {k_ETrayElementPlayButton, k_ETrayElementControllerButton, -1, -1}},
    {k_ETrayElementControllerButton, {k_ETrayElementPerformanceOverlayButton, k_ETrayElementMouseModeButton, -1, -1}},
    {k_ETrayElementMouseModeButton, {k_ETrayElementControllerButton, k_ETrayElementMouseSpeedButton, -1, -1}},
    {k_ETrayElementMouseSpeedButton, {k_ETrayElementMouseModeButton, k_ETrayElementKeyboardButton, -1, -1}},
    {k_ETrayElementKeyboardButton, {k_ETrayElementMouseSpeedButton, k_ETrayElementMoveMouseButton, -1, -1}},
    {k_ETrayElementMoveMouseButton, {k_ETrayElementKeyboardButton, k_ETrayElementAudioVolumeButton, -1, -1}},
    {k_ETrayElementAudioVolumeButton, {k_ETrayElementMoveMouseButton, k_ETrayElementMicrophoneButton, -1, -1}},
    {k_ETrayElementMicrophoneButton, {k_ETrayElementAudioVolumeButton, -1, -1, -1}},
    {k_ETrayElementPowerButton, {-1, k_ETrayElementRecordButton, -1, -1}},
    {k_ETrayElementStopStreaming, {-1, -1, -1, k_ETrayElementStopGame}},
    {k_ETrayElementStopGame, {-1, -1, k_ETrayElementStopStreaming, k_ETrayElementMenuCancel}},
    {k_ETrayElementMenuCancel, {-1, -1, k_ETrayElementStopGame, -1}},
};

const char *Tr(const char *pszEnglish)
{
    return Localize(GetCurrentLocale(), pszEnglish);
}

} // namespace

void TrayController_t::Reset()
{
    m_unHoldStartTime = 0;
    m_unTapReplayUntil = 0;
    m_bComboUsed = false;
    m_unAxesCentered = 0;
    m_unButtonsReleased = 0;
    m_nRemapFromButton = m_nRemapFromAxis = m_nRemapToButton = m_nRemapToAxis = -1;
}

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

CControllerOverlay::CControllerOverlay(IControllerOverlayHost *pPlayer, IOverlayRenderer *pRenderer)
    : COverlayDialog(pPlayer, pRenderer), m_pHost(pPlayer)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    SetupTrayElements();
    SetFocusIndex(k_ETrayElementPowerButton);
}

CControllerOverlay::~CControllerOverlay()
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    while (m_mapControllers.Count() > 0) {
        int i = m_mapControllers.FirstIndex();
        DeleteControllerLocked(m_mapControllers.Key(i));
    }
    std::lock_guard<std::mutex> lockCommands(m_CommandMutex);
    m_queueCommands.clear();
}

void CControllerOverlay::SetupTrayElements()
{
    uint64 cubLayout = 0;
    const char *pszLayout = GetControllerOverlayLayout(&cubLayout);
    LoadLayout(pszLayout, cubLayout);
    for (int i = 0; i < k_ETrayElementCount; ++i) {
        m_arrTrayElements[i] = FindElement(k_rgszTrayElementIDs[i]);
        if (!m_arrTrayElements[i])
            LogMessage("Assertion failed: controller overlay element '%s' is missing\n", k_rgszTrayElementIDs[i]);
    }
    COverlayElement *pVolume = m_arrTrayElements[k_ETrayElementAudioVolumeSlider];
    COverlayElement *pMicrophone = m_arrTrayElements[k_ETrayElementMicrophoneVolumeSlider];
    COverlayElement *pKeyboard = m_arrTrayElements[k_ETrayElementKeyboard];
    m_pVolumeSlider = (pVolume && pVolume->BIsA(COverlaySliderElement::Type())) ? static_cast<COverlaySliderElement *>(pVolume) : nullptr;
    m_pMicrophoneSlider = (pMicrophone && pMicrophone->BIsA(COverlaySliderElement::Type()))
                              ? static_cast<COverlaySliderElement *>(pMicrophone)
                              : nullptr;
    m_pKeyboard = (pKeyboard && pKeyboard->BIsA(COverlayKeyboard::Type())) ? static_cast<COverlayKeyboard *>(pKeyboard) : nullptr;
    if (m_pKeyboard)
        m_pKeyboard->SetListener(m_pHost);
    m_nElementsDirty = 1;
}

int CControllerOverlay::IndexOf(const COverlayElement *pElement) const
{
    if (!pElement)
        return -1;
    for (int i = 0; i < k_ETrayElementCount; ++i)
        if (m_arrTrayElements[i] == pElement)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Main-thread entry points
// ---------------------------------------------------------------------------------------------

void CControllerOverlay::SetActivity(int eActivity)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    m_eActivity = eActivity;
}

void CControllerOverlay::SetSecureDesktopMode(bool bOn)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    if (m_pHost->BSharedSessionGuest()) {
        // A guest can only leave the mode.
        if (!m_bSecureDesktopMode)
            return;
        SetFocusIndex(k_ETrayElementPowerButton);
        bOn = false;
    } else {
        if (bOn == m_bSecureDesktopMode)
            return;
        if (bOn)
            SetFocusIndex(m_pHost->BHasRecordedInput() ? k_ETrayElementPlayButton : k_ETrayElementRecordButton);
        else
            SetFocusIndex(k_ETrayElementPowerButton);
    }
    m_bSecureDesktopMode = bOn;
    m_nSecureDesktopChanged = 1;
}

void CControllerOverlay::SetKeymap(const OverlayKeymapEntry_t *pEntries, int nEntries)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    if (m_pKeyboard)
        m_pKeyboard->SetKeymap(pEntries, nEntries);
}

void CControllerOverlay::SetCapsLock(bool bOn)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    if (m_pKeyboard)
        m_pKeyboard->SetCapsLock(bOn);
}

void CControllerOverlay::Render()
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    COverlayDialog::Render();
}

void CControllerOverlay::OnRendererResized()
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    COverlayDialog::OnRendererResized();
}

// ---------------------------------------------------------------------------------------------
// Open, close, panels
// ---------------------------------------------------------------------------------------------

void CControllerOverlay::OpenTray(int nController)
{
    if (m_bTrayOpen && m_nTrayController == nController)
        return;
    if (m_bTrayOpen)
        CloseTray();
    TrayController_t *pController = FindController(nController);
    if (!pController)
        return;
    if (pController->m_bMouseMode)
        RunMouseModeWithZeroState(pController);
    pController->Reset();
    QueueCommand({k_ETrayCommandOpened, -1, 0.0f});
    QueueCommand({k_ETrayCommandSetState, k_ETrayElementMouseModeButton, pController->m_bMouseMode ? 1.0f : 0.0f});
    QueueCommand({k_ETrayCommandSetState, k_ETrayElementMouseSpeedButton, pController->m_flMouseSpeed});
    LogMessage("Controller overlay opened by controller %d\n", nController);
    m_nTrayController = nController;
    m_bTrayOpen = true;
    m_bStopGamePending = false;
    m_nElementsDirty = 1;
}

void CControllerOverlay::CloseTray()
{
    HidePowerMenu();
    if (TrayController_t *pController = FindController(m_nTrayController))
        pController->Reset();
    m_nNavigateX = 0;
    m_nNavigateY = 0;
    m_unNextNavigateTime = 0;
    if (m_bTrayOpen)
        LogMessage("Controller overlay closed\n");
    m_bTrayOpen = false;
    m_nElementsDirty = 1;
}

void CControllerOverlay::GoBack()
{
    if (m_bPowerMenu)
        HidePowerMenu();
    else if (m_bControllerPanel)
        HideControllerPanel();
    else if (m_bKeyboardPanel)
        HideKeyboardPanel();
    else
        CloseTray();
}

void CControllerOverlay::ShowControllerPanel()
{
    SetPanelShown(&m_bControllerPanel, true, m_nLastControllerButtonIndex);
}

void CControllerOverlay::HideControllerPanel()
{
    SetPanelShown(&m_bControllerPanel, false, k_ETrayElementControllerButton);
}

void CControllerOverlay::ShowKeyboardPanel() { SetPanelShown(&m_bKeyboardPanel, true, k_ETrayElementKeyboard); }

void CControllerOverlay::HideKeyboardPanel() { SetPanelShown(&m_bKeyboardPanel, false, k_ETrayElementKeyboardButton); }

void CControllerOverlay::ShowPowerMenu() { SetPanelShown(&m_bPowerMenu, true, k_ETrayElementStopStreaming); }

void CControllerOverlay::HidePowerMenu() { SetPanelShown(&m_bPowerMenu, false, k_ETrayElementPowerButton); }

void CControllerOverlay::SetPanelShown(bool *pbShown, bool bShown, int nFocusIndex)
{
    if (*pbShown == bShown)
        return;
    *pbShown = bShown;
    m_nElementsDirty = 1;
    SetFocusIndex(nFocusIndex);
}

// ---------------------------------------------------------------------------------------------
// Focus and navigation
// ---------------------------------------------------------------------------------------------

void CControllerOverlay::SetFocusIndex(int nIndex)
{
    if (nIndex == m_nFocusIndex)
        return;
    SetFocus((nIndex >= 0 && nIndex < k_ETrayElementCount) ? m_arrTrayElements[nIndex] : nullptr);
}

void CControllerOverlay::SetFocus(COverlayElement *pElement)
{
    COverlayDialog::SetFocus(pElement);
    m_nFocusIndex = IndexOf(pElement);
    if (m_nFocusIndex >= k_ETrayElementControllerGuideButton && m_nFocusIndex <= k_ETrayElementControllerRightTriggerButton)
        m_nLastControllerButtonIndex = m_nFocusIndex;
    m_nElementsDirty = 1;
}

COverlayElement *CControllerOverlay::FindNeighbor(COverlayElement *pFrom, int eDirection)
{
    if (eDirection < 0 || eDirection > 3)
        return nullptr;
    int nIndex = IndexOf(pFrom);
    // Bounded walk along the table: hidden or disabled elements are skipped in that direction.
    for (int nStep = 0; nIndex >= 0 && nStep < k_ETrayElementCount; ++nStep) {
        int nNext = -1;
        for (const TrayNeighbors_t &row : k_rgTrayNeighbors)
            if (row.m_eElement == nIndex) {
                nNext = row.m_rgeNeighbor[eDirection];
                break;
            }
        if (nNext < 0)
            return nullptr;
        COverlayElement *pNext = m_arrTrayElements[nNext];
        if (pNext && pNext->BIsVisible() && pNext->BIsInteractible())
            return pNext;
        nIndex = nNext;
    }
    return nullptr;
}

void CControllerOverlay::MoveFocus()
{
    if (m_bKeyboardPanel && m_pKeyboard) {
        if (m_nNavigateY < 0)
            m_pKeyboard->MoveFocusUp();
        else if (m_nNavigateY > 0)
            m_pKeyboard->MoveFocusDown();
        if (m_nNavigateX < 0)
            m_pKeyboard->MoveFocusLeft();
        else if (m_nNavigateX > 0)
            m_pKeyboard->MoveFocusRight();
        return;
    }
    if ((m_nFocusIndex == k_ETrayElementAudioVolumeButton || m_nFocusIndex == k_ETrayElementMicrophoneButton) &&
        m_nNavigateY != 0) {
        if (m_nNavigateY < 0)
            IncreaseFocusedVolume();
        else
            DecreaseFocusedVolume();
        return;
    }
    COverlayDialog::MoveFocus();
}

void CControllerOverlay::IncreaseFocusedVolume()
{
    StepFocusedVolume(1.0f);
}

void CControllerOverlay::DecreaseFocusedVolume()
{
    StepFocusedVolume(-1.0f);
}

void CControllerOverlay::StepFocusedVolume(float flDirection)
{
    COverlaySliderElement *pSlider = nullptr;
    int nSlider = -1;
    if (m_nFocusIndex == k_ETrayElementAudioVolumeButton) {
        pSlider = m_pVolumeSlider;
        nSlider = k_ETrayElementAudioVolumeSlider;
    } else if (m_nFocusIndex == k_ETrayElementMicrophoneButton) {
        pSlider = m_pMicrophoneSlider;
        nSlider = k_ETrayElementMicrophoneVolumeSlider;
    }
    if (!pSlider || !pSlider->BIsInteractible())
        return;
    float flValue = pSlider->GetValue();
    if ((flDirection > 0 && flValue >= 1.0f) || (flDirection < 0 && flValue <= 0.0f))
        return;
    flValue = std::clamp(flValue + flDirection * 0.1f / m_pHost->GetMaxVolume(), 0.0f, 1.0f);
    pSlider->SetValue(flValue);
    QueueCommand({k_ETrayCommandActivate, nSlider, flValue});
}

void CControllerOverlay::ApplyAudioVolume()
{
    if (m_pVolumeSlider)
        m_pHost->SetVolume(false, m_pHost->GetMaxVolume() * m_pVolumeSlider->GetValue());
}

void CControllerOverlay::ApplyMicrophoneVolume()
{
    if (m_pMicrophoneSlider)
        m_pHost->SetVolume(true, m_pHost->GetMaxVolume() * m_pMicrophoneSlider->GetValue());
}

// ---------------------------------------------------------------------------------------------
// Activation and commands
// ---------------------------------------------------------------------------------------------

void CControllerOverlay::ActivateTrayElement(TrayController_t *pController)
{
    TrayCommand_t cmd{k_ETrayCommandActivate, m_nFocusIndex, 0.0f};
    switch (m_nFocusIndex) {
    case k_ETrayElementControllerButton:
        ShowControllerPanel();
        break;
    case k_ETrayElementMouseModeButton:
        if (pController->m_bMouseMode) {
            RunMouseModeWithZeroState(pController);
            pController->m_bMouseMode = false;
            cmd.m_flValue = 0.0f;
        } else {
            pController->m_bMouseMode = true;
            m_pHost->MoveVirtualMouse(0, 0);
            m_unLastMouseMove = GetStreamTimestamp();
            cmd.m_flValue = 1.0f;
        }
        break;
    case k_ETrayElementMouseSpeedButton:
        if (pController->m_flMouseSpeed == 1.0f)
            pController->m_flMouseSpeed = 2.0f;
        else if (pController->m_flMouseSpeed > 1.0f)
            pController->m_flMouseSpeed = 0.5f;
        else
            pController->m_flMouseSpeed = 1.0f;
        cmd.m_flValue = pController->m_flMouseSpeed;
        break;
    case k_ETrayElementKeyboardButton:
        ShowKeyboardPanel();
        break;
    case k_ETrayElementPowerButton:
        ShowPowerMenu();
        break;
    case k_ETrayElementStopGame:
        m_bStopGamePending = true;
        break;
    default:
        break;
    }
    QueueCommand(cmd);
}

void CControllerOverlay::QueuePerformanceOverlayCommand(int nValue)
{
    QueueCommand({k_ETrayCommandPerformanceOverlay, -1, (float)nValue});
}

void CControllerOverlay::QueueCommand(const TrayCommand_t &cmd)
{
    std::lock_guard<std::mutex> lock(m_CommandMutex);
    if (m_queueCommands.size() >= k_nTrayMaxQueuedCommands) {
        if (!m_bCommandOverflowLogged) {
            m_bCommandOverflowLogged = true;
            LogMessage("Controller overlay: %d commands are waiting; further ones are dropped\n",
                       (int)k_nTrayMaxQueuedCommands);
        }
        return;
    }
    m_queueCommands.push_back(cmd);
}

void CControllerOverlay::ExecuteCommand(const TrayCommand_t &cmd)
{
    switch (cmd.m_eType) {
    case k_ETrayCommandOpened:
        m_pHost->SetControllerOverlayOpened();
        return;
    case k_ETrayCommandPerformanceOverlay:
        m_pHost->OnPerformanceOverlayCommand((int)cmd.m_flValue);
        return;
    case k_ETrayCommandActivate:
        m_pHost->PlayClickSound();
        break;
    case k_ETrayCommandSetState:
        break;
    default:
        return;
    }
    switch (cmd.m_nElement) {
    case k_ETrayElementPasteButton:
        m_pHost->PasteClipboardText();
        break;
    case k_ETrayElementRecordButton:
        if (m_pHost->BIsPlayingRecordedInput())
            break;
        if (m_pHost->BIsRecordingInput()) {
            m_pHost->StopRecordingInput();
        } else {
            m_pHost->StartRecordingInput();
            m_bRecordIconShown = false;
            m_unRecordBlinkTime = GetStreamTimestamp();
        }
        break;
    case k_ETrayElementPlayButton:
        if (m_pHost->BIsRecordingInput() || !m_pHost->BHasRecordedInput())
            break;
        if (m_pHost->BIsPlayingRecordedInput()) {
            m_pHost->StopPlayingRecordedInput();
        } else {
            m_pHost->StartPlayingRecordedInput();
            m_bPlayIconShown = false;
            m_unPlayBlinkTime = GetStreamTimestamp();
        }
        break;
    case k_ETrayElementPerformanceOverlayButton:
        m_pHost->TogglePerformanceOverlay(true);
        break;
    case k_ETrayElementControllerButton:
        SetFocusIndex(m_nLastControllerButtonIndex);
        break;
    case k_ETrayElementMouseModeButton:
        m_bMouseMode = cmd.m_flValue > 0.0f;
        break;
    case k_ETrayElementMouseSpeedButton:
        m_flMouseSpeed = cmd.m_flValue;
        break;
    case k_ETrayElementMoveMouseButton:
        m_bMouseOffScreen = !m_bMouseOffScreen;
        if (m_bMouseOffScreen)
            m_pHost->MoveMouseOffScreen();
        else
            m_pHost->CenterMouse();
        break;
    case k_ETrayElementAudioVolumeButton:
        m_pHost->SetMuted(false, !m_pHost->BIsMuted(false));
        break;
    case k_ETrayElementAudioVolumeSlider:
        ApplyAudioVolume();
        break;
    case k_ETrayElementMicrophoneButton:
        m_pHost->ToggleMicrophone();
        break;
    case k_ETrayElementMicrophoneVolumeSlider:
        ApplyMicrophoneVolume();
        break;
    case k_ETrayElementStopStreaming:
        // Ending the session is done once the tray's lock is released (RunFrame): the session
        // may wait for the controller thread, which may be waiting for that lock.
        m_bDisconnectPending = true;
        HidePowerMenu();
        break;
    case k_ETrayElementStopGame:
        m_pHost->StopGame();
        HidePowerMenu();
        break;
    case k_ETrayElementMenuCancel:
        HidePowerMenu();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------

void CControllerOverlay::RunFrame()
{
    bool bDisconnect = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
        RunFrameLocked();
        bDisconnect = m_bDisconnectPending;
        m_bDisconnectPending = false;
    }
    if (bDisconnect)
        m_pHost->DisconnectClient();
}

void CControllerOverlay::RunFrameLocked()
{
    for (;;) {
        TrayCommand_t cmd;
        {
            std::lock_guard<std::mutex> lockCommands(m_CommandMutex);
            if (m_queueCommands.empty())
                break;
            cmd = m_queueCommands.front();
            m_queueCommands.pop_front();
        }
        ExecuteCommand(cmd);
    }
    if (m_nElementsDirty.load() || m_bTrayOpen) {
        UpdateSecureDesktopButtons();
        UpdateElements();
        m_nElementsDirty = 0;
        if (m_bTrayOpen) {
            if (m_pHost->BSharedSessionGuest())
                UpdateHostInfo();
            if (COverlayElement *pStatus = m_arrTrayElements[k_ETrayElementStatus])
                pStatus->SetText(m_pHost->GetStatusText());
        }
    }
    m_pHost->SetOverlayHoldProgress(m_flHoldProgress);
}

void CControllerOverlay::SetElementImages(int eIndex, const char *pszImage, const char *pszSelected)
{
    COverlayElement *pElement = m_arrTrayElements[eIndex];
    if (!pElement)
        return;
    pElement->SetImage(pszImage ? FindOverlayGlyph(pszImage) : nullptr);
    pElement->SetImageSelected(pszSelected ? FindOverlayGlyph(pszSelected) : nullptr);
}

void CControllerOverlay::UpdateElements()
{
    auto setVisible = [this](int eIndex, bool bVisible) {
        if (COverlayElement *p = m_arrTrayElements[eIndex])
            p->SetVisible(bVisible);
    };
    setVisible(k_ETrayElementBackground, m_bTrayOpen);
    setVisible(k_ETrayElementPanelButtons, m_bTrayOpen && !m_bControllerPanel && !m_bKeyboardPanel);
    setVisible(k_ETrayElementPanelController, m_bTrayOpen && m_bControllerPanel);
    setVisible(k_ETrayElementPanelKeyboard, m_bTrayOpen && m_bKeyboardPanel);
    setVisible(k_ETrayElementStatusArea, !m_bPowerMenu);
    setVisible(k_ETrayElementMenu, m_bPowerMenu);

    if (COverlayElement *pTooltip = m_arrTrayElements[k_ETrayElementTooltip]) {
        const char *pszTip = "";
        switch (m_nFocusIndex) {
        case k_ETrayElementPasteButton: pszTip = LocalizableText("Paste text"); break;
        case k_ETrayElementRecordButton: pszTip = LocalizableText("Record input for playback"); break;
        case k_ETrayElementPlayButton: pszTip = LocalizableText("Playback recorded input"); break;
        case k_ETrayElementPerformanceOverlayButton: pszTip = LocalizableText("Toggle the performance graph"); break;
        case k_ETrayElementControllerButton: pszTip = LocalizableText("Press virtual controller buttons"); break;
        case k_ETrayElementMouseModeButton:
            pszTip = m_bMouseMode ? LocalizableText("Disable controller mouse mode") : LocalizableText("Enable controller mouse mode");
            break;
        case k_ETrayElementMouseSpeedButton:
            pszTip = m_flMouseSpeed <= 1.0f ? LocalizableText("Increase controller mouse speed") : LocalizableText("Decrease controller mouse speed");
            break;
        case k_ETrayElementKeyboardButton:
            pszTip = m_bKeyboardPanel ? LocalizableText("Hide virtual keyboard") : LocalizableText("Show virtual keyboard");
            break;
        case k_ETrayElementMoveMouseButton:
            pszTip = m_bMouseOffScreen ? LocalizableText("Move mouse on-screen") : LocalizableText("Move mouse off-screen");
            break;
        case k_ETrayElementAudioVolumeButton:
            pszTip = m_pHost->BIsMuted(false) ? LocalizableText("Unmute volume") : LocalizableText("Mute volume");
            break;
        case k_ETrayElementMicrophoneButton:
            pszTip = m_pHost->BIsMicrophoneStreaming() ? LocalizableText("Mute microphone") : LocalizableText("Unmute microphone");
            break;
        default: break;
        }
        pTooltip->SetText(*pszTip ? Tr(pszTip) : "");
    }

    if (COverlayElement *p = m_arrTrayElements[k_ETrayElementPerformanceOverlayButton])
        p->SetImageColor(1, 1, 1, m_pHost->BPerformanceOverlayShown() ? 1.0f : 0.67f);
    if (m_bMouseMode)
        SetElementImages(k_ETrayElementMouseModeButton, "zev_controlleroverlay_iconmousecontroller_default",
                         "zev_controlleroverlay_iconmousecontroller_focus");
    else
        SetElementImages(k_ETrayElementMouseModeButton, "zev_controlleroverlay_iconcontrollermouse_default",
                         "zev_controlleroverlay_iconcontrollermouse_focus");
    if (m_flMouseSpeed < 1.0f)
        SetElementImages(k_ETrayElementMouseSpeedButton, "zev_controlleroverlay_iconmousespeed1_default",
                         "zev_controlleroverlay_iconmousespeed1_focus");
    else if (m_flMouseSpeed == 1.0f)
        SetElementImages(k_ETrayElementMouseSpeedButton, "zev_controlleroverlay_iconmousespeed2_default",
                         "zev_controlleroverlay_iconmousespeed2_focus");
    else
        SetElementImages(k_ETrayElementMouseSpeedButton, "zev_controlleroverlay_iconmousespeed3_default",
                         "zev_controlleroverlay_iconmousespeed3_focus");
    if (m_bMouseOffScreen)
        SetElementImages(k_ETrayElementMoveMouseButton, "zev_controlleroverlay_iconmovemouse_default",
                         "zev_controlleroverlay_iconmovemouse_focus");
    else
        SetElementImages(k_ETrayElementMoveMouseButton, "zev_controlleroverlay_iconmovemouseoff_default",
                         "zev_controlleroverlay_iconmovemouseoff_focus");

    const float flMax = m_pHost->GetMaxVolume();
    const bool bMuted = m_pHost->BIsMuted(false);
    if (COverlayElement *p = m_arrTrayElements[k_ETrayElementAudioVolumeButton])
        p->SetImage(FindOverlayGlyph(bMuted ? "zev_controlleroverlay_volume_off" : "zev_controlleroverlay_volume_on"));
    if (m_pVolumeSlider) {
        m_pVolumeSlider->SetInteractible(!bMuted);
        float c = bMuted ? 0.67f : 1.0f;
        m_pVolumeSlider->SetImageColor(c, c, c, 1.0f);
        m_pVolumeSlider->SetValue(flMax > 0 ? m_pHost->GetVolume(false) / flMax : 0.0f);
    }
    const bool bMicOn = m_pHost->BIsMicrophoneStreaming();
    if (COverlayElement *p = m_arrTrayElements[k_ETrayElementMicrophoneButton]) {
        p->SetInteractible(m_pHost->BHasMicrophone());
        p->SetImage(FindOverlayGlyph(bMicOn ? "zev_controlleroverlay_mic_on" : "zev_controlleroverlay_mic_off"));
    }
    if (m_pMicrophoneSlider) {
        m_pMicrophoneSlider->SetInteractible(bMicOn);
        float c = bMicOn ? 1.0f : 0.67f;
        m_pMicrophoneSlider->SetImageColor(c, c, c, 1.0f);
        m_pMicrophoneSlider->SetValue(flMax > 0 ? m_pHost->GetVolume(true) / flMax : 0.0f);
    }
}

void CControllerOverlay::UpdateSecureDesktopButtons()
{
    const uint32 unNow = GetStreamTimestamp();
    if (m_pHost->BIsRecordingInput()) {
        if ((int32)(unNow - m_unRecordBlinkTime) >= 0x8000) {
            m_bRecordIconShown = !m_bRecordIconShown;
            m_unRecordBlinkTime = unNow;
        }
    } else {
        m_bRecordIconShown = true;
    }
    const bool bPlaying = m_pHost->BIsPlayingRecordedInput();
    if (bPlaying) {
        if ((int32)(unNow - m_unPlayBlinkTime) >= 0x4000) {
            m_bPlayIconShown = !m_bPlayIconShown;
            m_unPlayBlinkTime = unNow;
        }
    } else {
        m_bPlayIconShown = true;
    }
    COverlayElement *pPaste = m_arrTrayElements[k_ETrayElementPasteButton];
    COverlayElement *pRecord = m_arrTrayElements[k_ETrayElementRecordButton];
    COverlayElement *pPlay = m_arrTrayElements[k_ETrayElementPlayButton];
    for (COverlayElement *p : {pPaste, pRecord, pPlay})
        if (p)
            p->SetVisible(m_bSecureDesktopMode);
    if (!m_bSecureDesktopMode)
        return;
    const bool bClipboard = m_pHost->BClipboardHasText();
    if (bClipboard != m_bClipboardHasText) {
        m_bClipboardHasText = bClipboard;
        if (bClipboard)
            SetFocusIndex(k_ETrayElementPasteButton);
    }
    if (pPaste)
        pPaste->SetVisible(m_bClipboardHasText);
    if (m_bRecordIconShown)
        SetElementImages(k_ETrayElementRecordButton, "zev_controlleroverlay_iconrecord_default",
                         "zev_controlleroverlay_iconrecord_focus");
    else
        SetElementImages(k_ETrayElementRecordButton, nullptr, nullptr);
    if (pRecord) {
        float c = bPlaying ? 0.75f : 1.0f;
        pRecord->SetImageColor(c, c, c, 1.0f);
    }
    if (m_bPlayIconShown)
        SetElementImages(k_ETrayElementPlayButton, "zev_controlleroverlay_iconplay_default",
                         "zev_controlleroverlay_iconplay_focus");
    else
        SetElementImages(k_ETrayElementPlayButton, nullptr, nullptr);
    if (pPlay) {
        float c = (!m_pHost->BIsRecordingInput() && m_pHost->BHasRecordedInput()) ? 1.0f : 0.75f;
        pPlay->SetImageColor(c, c, c, 1.0f);
    }
}

void CControllerOverlay::UpdateHostInfo()
{
    COverlayElement *pAvatar = m_arrTrayElements[k_ETrayElementHostAvatar];
    COverlayElement *pLabel = m_arrTrayElements[k_ETrayElementHostLabel];
    if (pAvatar)
        pAvatar->SetVisible(!m_bPowerMenu);
    if (pLabel) {
        pLabel->SetVisible(!m_bPowerMenu);
        if (!m_bPowerMenu) {
            std::string sName = m_pHost->GetHostPersonaName();
            if (sName.empty()) {
                pLabel->SetText("");
            } else {
                char szText[256];
                // The translated text is a fixed catalogue entry with one %s; the name is data.
                snprintf(szText, sizeof(szText), Tr("Playing with %s"), sName.c_str());
                pLabel->SetText(szText);
            }
        }
    }
    // Permissions of this player; a player missing from the update (an index outside the list)
    // reads as nothing allowed.
    bool bMouse = false, bKeyboard = false;
    if (const CFarcastTogetherGroupUpdateMsg *pUpdate = m_pHost->GetGroupUpdate()) {
        const int nIndex = pUpdate->player_index();
        if (nIndex >= 0 && nIndex < pUpdate->players_size()) {
            bMouse = pUpdate->players(nIndex).mouse_enabled();
            bKeyboard = pUpdate->players(nIndex).keyboard_enabled();
        }
    }
    for (int e : {k_ETrayElementMouseModeButton, k_ETrayElementMouseSpeedButton, k_ETrayElementMoveMouseButton})
        if (COverlayElement *p = m_arrTrayElements[e])
            p->SetVisible(bMouse);
    if (COverlayElement *p = m_arrTrayElements[k_ETrayElementKeyboardButton])
        p->SetVisible(bKeyboard);
    if (COverlayElement *p = m_arrTrayElements[k_ETrayElementStopGame])
        p->SetVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------------------------

bool CControllerOverlay::BTrayOpen()
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    return m_bTrayOpen;
}

int CControllerOverlay::GetTrayController()
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    return m_nTrayController;
}

int CControllerOverlay::GetFocusIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    return m_nFocusIndex;
}

bool CControllerOverlay::BPanelShown(int eWhich)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    return eWhich == 0 ? m_bPowerMenu : eWhich == 1 ? m_bControllerPanel : m_bKeyboardPanel;
}

bool CControllerOverlay::BMouseMode(int nController)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    TrayController_t *p = FindController(nController);
    return p && p->m_bMouseMode;
}

float CControllerOverlay::GetMouseSpeed(int nController)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    TrayController_t *p = FindController(nController);
    return p ? p->m_flMouseSpeed : 0.0f;
}

float CControllerOverlay::GetHoldProgress()
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    return m_flHoldProgress;
}

size_t CControllerOverlay::GetQueuedCommandCount()
{
    std::lock_guard<std::mutex> lock(m_CommandMutex);
    return m_queueCommands.size();
}

int CControllerOverlay::GetControllerCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    return m_mapControllers.Count();
}

void CControllerOverlay::SetFocusIndexForTesting(int nIndex)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    SetFocusIndex(nIndex);
}

void CControllerOverlay::NavigateForTesting(int eDirection)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    m_nNavigateX = eDirection == k_ENavigateLeft ? -1 : eDirection == k_ENavigateRight ? 1 : 0;
    m_nNavigateY = eDirection == k_ENavigateUp ? -1 : eDirection == k_ENavigateDown ? 1 : 0;
    MoveFocus();
    m_nNavigateX = m_nNavigateY = 0;
}
