// The player's dialog list and what the dialogs ask of the player.
#include "streaming/client/player/ui/streamplayerdialogs.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>

#include "common/web/webrequestmanager.h"
#include "kbase/dbg.h"
#include "streaming/client/overlay/dialogs/capturefaileddialog.h"
#include "streaming/client/overlay/dialogs/farcasttogetherdialog.h"
#include "streaming/client/overlay/dialogs/menubaroverlay.h"
#include "streaming/client/overlay/dialogs/miniprofiles.h"
#include "streaming/client/overlay/dialogs/overlayhintbanner.h"
#include "streaming/client/player/hid/hidforwarding.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"

namespace {
constexpr int k_nGamepadButtons = 26;
}

CStreamPlayerDialogs::CStreamPlayerDialogs(IStreamPlayerOverlayRoutes *pRoutes)
    : m_pRoutes(pRoutes), m_pWebRequests(new CWebRequestManager),
      m_pMiniProfiles(new CMiniProfileManager(m_pWebRequests.get()))
{
}

CStreamPlayerDialogs::~CStreamPlayerDialogs()
{
    CloseAll();
    m_pHintBanner.reset();
    // No completion may reach the table once it is gone.
    m_pWebRequests->ReleaseAll();
    m_pMiniProfiles.reset();
}

IOverlayRenderer *CStreamPlayerDialogs::GetRenderer()
{
    // The window's overlay renderer (or a test's) from the moment the window has a renderer.
    return m_pRoutes->GetOverlayRendererTarget();
}

COverlayHintBanner *CStreamPlayerDialogs::GetHintBanner()
{
    if (!m_pHintBanner) {
        IOverlayRenderer *pRenderer = GetRenderer();
        if (!pRenderer)
            return nullptr;
        m_pHintBanner.reset(new COverlayHintBanner(pRenderer));
    }
    return m_pHintBanner.get();
}

// --- the list ---

void CStreamPlayerDialogs::UpdateTopDialogFlag()
{
    COverlayDialog *pTop = GetTopDialog();
    m_bTopTakesButtons.store(pTop && pTop->BConsumesControllerButtons());
}

bool CStreamPlayerDialogs::BIsOpen(const COverlayDialog *pDialog) const
{
    return std::find(m_vecDialogs.begin(), m_vecDialogs.end(), pDialog) != m_vecDialogs.end();
}

void CStreamPlayerDialogs::ShowDialog(COverlayDialog *pDialog)
{
    if (!pDialog)
        return;
    m_pRoutes->ReleaseMouseForDialog();
    auto it = m_vecDialogs.begin();
    while (it != m_vecDialogs.end() && (*it)->GetDialogKind() <= pDialog->GetDialogKind())
        ++it;
    m_vecDialogs.insert(it, pDialog);
    UpdateTopDialogFlag();
    m_pRoutes->UpdateOverlayActive();
}

void CStreamPlayerDialogs::CloseDialog(COverlayDialog *pDialog)
{
    auto it = std::find(m_vecDialogs.begin(), m_vecDialogs.end(), pDialog);
    if (it == m_vecDialogs.end())
        return;
    m_vecDialogs.erase(it);
    UpdateTopDialogFlag();
    delete pDialog;
    if (m_vecDialogs.empty())
        m_pRoutes->RestoreRemoteCursor();
    m_pRoutes->UpdateOverlayActive();
}

void CStreamPlayerDialogs::CloseAll()
{
    while (!m_vecDialogs.empty()) {
        COverlayDialog *p = m_vecDialogs.back();
        m_vecDialogs.pop_back();
        delete p;
    }
    UpdateTopDialogFlag();
}

COverlayDialog *CStreamPlayerDialogs::FindDialog(const char *pszName)
{
    for (auto it = m_vecDialogs.rbegin(); it != m_vecDialogs.rend(); ++it)
        if (strcasecmp((*it)->GetName(), pszName ? pszName : "") == 0)
            return *it;
    return nullptr;
}

bool CStreamPlayerDialogs::BHintBannerShowing() const
{
    return m_pHintBanner && m_pHintBanner->BShowing();
}

void CStreamPlayerDialogs::RunFrame()
{
    DeliverQueuedControllerButtons();
    // A dialog may close itself (and be deleted) in its RunFrame, or close another one.
    std::vector<COverlayDialog *> vecSnapshot(m_vecDialogs.rbegin(), m_vecDialogs.rend());
    for (COverlayDialog *p : vecSnapshot) {
        if (BIsOpen(p))
            p->RunFrame();
    }
    m_pMiniProfiles->RunFrame();
    if (m_pHintBanner)
        m_pHintBanner->RunFrame();
}

void CStreamPlayerDialogs::Render()
{
    if (COverlayDialog *pTop = GetTopDialog())
        pTop->Render();
    if (m_pHintBanner)
        m_pHintBanner->Render();
}

// --- controller buttons ---

void CStreamPlayerDialogs::QueueControllerButtons(uint32 unButtons)
{
    std::lock_guard<std::mutex> lock(m_mutexButtons);
    // A dialog that does not drain (a stalled main thread) keeps the newest states.
    if (m_vecQueuedButtons.size() >= k_nMaxQueuedControllerStates)
        m_vecQueuedButtons.erase(m_vecQueuedButtons.begin());
    m_vecQueuedButtons.push_back(unButtons);
}

void CStreamPlayerDialogs::DeliverQueuedControllerButtons()
{
    std::vector<uint32> vecStates;
    {
        std::lock_guard<std::mutex> lock(m_mutexButtons);
        vecStates.swap(m_vecQueuedButtons);
    }
    for (uint32 unButtons : vecStates) {
        COverlayDialog *pTop = GetTopDialog();
        if (!pTop)
            return;
        for (int n = 0; n < k_nGamepadButtons; ++n) {
            if (unButtons & (1u << n))
                pTop->OnControllerButtonDown(n);
            else
                pTop->OnControllerButtonUp(n);
            if (GetTopDialog() != pTop)
                break;
        }
    }
}

// --- shared sessions ---

void CStreamPlayerDialogs::OnGroupUpdate(const CFarcastTogetherGroupUpdateMsg &msg)
{
    m_GroupUpdate.CopyFrom(msg);
    m_bHasGroupUpdate = true;
    m_pMiniProfiles->OnGroupUpdate(msg);
    if (m_bSharedSessionDialogShown)
        return;
    IOverlayRenderer *pRenderer = GetRenderer();
    if (!pRenderer)
        return;
    m_bSharedSessionDialogShown = true;
    ShowDialog(new CFarcastTogetherDialog(this, pRenderer));
}

const CFarcastTogetherGroupUpdateMsg *CStreamPlayerDialogs::GetGroupUpdate()
{
    return m_bHasGroupUpdate ? &m_GroupUpdate : nullptr;
}

bool CStreamPlayerDialogs::BSharedSessionGuest()
{
    return m_pRoutes->BInvitationMode();
}

// --- what the dialogs ask of the player ---

void CStreamPlayerDialogs::PlayClickSound()
{
    m_pRoutes->PlayClickSound();
}

void CStreamPlayerDialogs::StopStreaming()
{
    m_pRoutes->StopStreaming();
}

bool CStreamPlayerDialogs::BHasConnectedController()
{
    CHIDForwarding *pForwarding = m_pRoutes->GetHIDForwarding();
    return pForwarding && pForwarding->BHasConnectedController();
}

int CStreamPlayerDialogs::GetFirstGamepadType()
{
    if (!SDL_WasInit(SDL_INIT_JOYSTICK))
        return 0;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i))
            return (int)SDL_GameControllerTypeForIndex(i);
    }
    return 0;
}

bool CStreamPlayerDialogs::BAnyGamepadConnected()
{
    return SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_NumJoysticks() > 0;
}

void CStreamPlayerDialogs::StopGame()
{
    m_pRoutes->StopGame();
}

void CStreamPlayerDialogs::DisconnectClient()
{
    m_pRoutes->DisconnectClient();
}

void CStreamPlayerDialogs::TogglePerformanceOverlay(bool bStore)
{
    m_pRoutes->TogglePerformanceOverlay(bStore);
}

bool CStreamPlayerDialogs::BPerformanceOverlayShown()
{
    return m_pRoutes->BPerformanceOverlayShown();
}

void CStreamPlayerDialogs::SetOneToOneWindowSize()
{
    m_pRoutes->SetOneToOneWindowSize();
}

void CStreamPlayerDialogs::ToggleFullscreen()
{
    m_pRoutes->ToggleFullscreen();
}

bool CStreamPlayerDialogs::BFullscreen()
{
    return m_pRoutes->BFullscreen();
}

bool CStreamPlayerDialogs::BWindowModeChangeAvailable()
{
    return CStreamPlayer::BWindowModeChangeAvailable();
}

float CStreamPlayerDialogs::GetVolume(bool bMicrophone)
{
    return m_pRoutes->GetVolume(bMicrophone);
}

void CStreamPlayerDialogs::SetVolume(bool bMicrophone, float flVolume)
{
    m_pRoutes->SetVolume(bMicrophone, flVolume);
}

bool CStreamPlayerDialogs::BIsMuted(bool bMicrophone)
{
    return m_pRoutes->BIsMuted(bMicrophone);
}

void CStreamPlayerDialogs::SetMuted(bool bMicrophone, bool bMuted)
{
    m_pRoutes->SetMuted(bMicrophone, bMuted);
}

float CStreamPlayerDialogs::GetMaxVolume()
{
    return CStreamPlayer::GetMaxVolume();
}

bool CStreamPlayerDialogs::ToggleMicrophone()
{
    return m_pRoutes->ToggleMicrophone();
}

bool CStreamPlayerDialogs::BHasMicrophone()
{
    return m_pRoutes->BHasMicrophone();
}

bool CStreamPlayerDialogs::BIsMicrophoneStreaming()
{
    return m_pRoutes->BIsMicrophoneStreaming();
}

const char *CStreamPlayerDialogs::GetStatusText()
{
    return m_pRoutes->GetStatusText().c_str();
}

int CStreamPlayerDialogs::GetActivity()
{
    return (int)m_pRoutes->GetActivity();
}

bool CStreamPlayerDialogs::BIsValidMenubarHotkey(int nScancode)
{
    return CStreamPlayer::BIsValidMenubarHotkey(nScancode);
}

void CStreamPlayerDialogs::SetMenubarHotkey(int nScancode)
{
    m_pRoutes->SetMenubarHotkey(nScancode);
}

// ---------------------------------------------------------------------------------------------
// CStreamPlayer members of the overlay-dialog area
// ---------------------------------------------------------------------------------------------

CStreamPlayerDialogs *CStreamPlayer::GetDialogs()
{
    if (!m_pDialogs)
        m_pDialogs = new CStreamPlayerDialogs(this);
    return m_pDialogs;
}

void CStreamPlayer::DestroyDialogs()
{
    delete m_pDialogs;
    m_pDialogs = nullptr;
}

void CStreamPlayer::ShowDialog(COverlayDialog *pDialog)
{
    GetDialogs()->ShowDialog(pDialog);
}

void CStreamPlayer::CloseDialog(COverlayDialog *pDialog)
{
    if (m_pDialogs)
        m_pDialogs->CloseDialog(pDialog);
}

COverlayDialog *CStreamPlayer::FindDialog(const char *pszName)
{
    return m_pDialogs ? m_pDialogs->FindDialog(pszName) : nullptr;
}

void CStreamPlayer::CloseDialogByName(const char *pszName)
{
    if (COverlayDialog *p = FindDialog(pszName))
        CloseDialog(p);
}

COverlayDialog *CStreamPlayer::GetTopDialog()
{
    return m_pDialogs ? m_pDialogs->GetTopDialog() : nullptr;
}

bool CStreamPlayer::BOverlayDialogOpen() const
{
    return m_pDialogs && m_pDialogs->GetDialogCount() > 0;
}

void CStreamPlayer::RunDialogs()
{
    if (m_pDialogs)
        m_pDialogs->RunFrame();
}

void CStreamPlayer::DrawDialogs()
{
    if (m_pDialogs)
        m_pDialogs->Render();
}

bool CStreamPlayer::HandleDialogKey(int nScancode, bool bDown)
{
    COverlayDialog *pTop = GetTopDialog();
    if (!pTop)
        return false;
    return bDown ? pTop->OnKeyDown(nScancode) : pTop->OnKeyUp(nScancode);
}

bool CStreamPlayer::HandleDialogEvent(SDL_Event *pEvent)
{
    COverlayDialog *pTop = GetTopDialog();
    if (!pTop)
        return false;
    switch (pEvent->type) {
    case SDL_MOUSEMOTION: {
        int x = pEvent->motion.x, y = pEvent->motion.y;
        WindowToOverlayCoordinates(&x, &y);
        return pTop->OnMouseMotion(x, y);
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int x = pEvent->button.x, y = pEvent->button.y;
        WindowToOverlayCoordinates(&x, &y);
        return pEvent->type == SDL_MOUSEBUTTONDOWN ? pTop->OnMouseButtonDown(x, y) : pTop->OnMouseButtonUp(x, y, false);
    }
    case SDL_MOUSEWHEEL:
        return pTop->OnMouseWheel(pEvent->wheel.x, pEvent->wheel.y);
    case SDL_TEXTINPUT:
        return pTop->OnTextInput(pEvent->text.text);
    case SDL_FINGERDOWN:
        return pTop->OnFingerDown(pEvent->tfinger.x, pEvent->tfinger.y);
    case SDL_FINGERMOTION:
        return pTop->OnFingerMotion(pEvent->tfinger.x, pEvent->tfinger.y);
    case SDL_FINGERUP:
        return pTop->OnFingerUp(false, pEvent->tfinger.x, pEvent->tfinger.y);
    default:
        return false;
    }
}

bool CStreamPlayer::BDialogTakesControllerButtons() const
{
    return m_pDialogs && m_pDialogs->BTopDialogTakesControllerButtons();
}

void CStreamPlayer::QueueDialogControllerButtons(uint32 unButtons)
{
    // The list is created on the main thread before a dialog can take buttons.
    if (BDialogTakesControllerButtons())
        m_pDialogs->QueueControllerButtons(unButtons);
}

void CStreamPlayer::OnCaptureFailed(ECaptureFailedReason eReason)
{
    if (FindDialog("CaptureFailed"))
        return;
    if (IOverlayRenderer *pRenderer = GetDialogs()->GetRenderer())
        ShowDialog(new CCaptureFailedDialog(GetDialogs(), pRenderer, (int)eReason));
}

void CStreamPlayer::SetInputTemporarilyDisabled(bool bDisabled)
{
    if (!bDisabled) {
        CloseDialogByName("InputDisabled");
        return;
    }
    if (FindDialog("InputDisabled"))
        return;
    if (IOverlayRenderer *pRenderer = GetDialogs()->GetRenderer())
        ShowDialog(new CInputDisabledDialog(GetDialogs(), pRenderer));
}

void CStreamPlayer::OpenMenubar()
{
    if (FindDialog("Menubar"))
        return;
    if (IOverlayRenderer *pRenderer = GetDialogs()->GetRenderer())
        ShowDialog(new CMenubarOverlay(GetDialogs(), pRenderer));
}

void CStreamPlayer::OnGroupUpdateForDialogs(const CFarcastTogetherGroupUpdateMsg &msg)
{
    GetDialogs()->OnGroupUpdate(msg);
}

uint32 CStreamPlayer::GetHostAccountID()
{
    return GetDialogs()->GetHostAccountID();
}

CMiniProfileManager *CStreamPlayer::GetMiniProfiles()
{
    return GetDialogs()->GetMiniProfiles();
}

COverlayHintBanner *CStreamPlayer::GetHintBanner()
{
    return GetDialogs()->GetHintBanner();
}
