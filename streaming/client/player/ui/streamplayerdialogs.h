// The stream player's side of the overlay dialogs: the open-dialog list ordered by dialog kind,
// the player's answers to what the dialogs ask (IOverlayDialogHost; the player core is reached
// only through IStreamPlayerOverlayRoutes), controller buttons handed
// from the HID thread to the main thread, the mini-profile table of a shared session and the
// hint banner. Everything but the two controller-button calls runs on the main thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/overlay/dialogs/overlaydialog.h"

class CMiniProfileManager;
class COverlayHintBanner;
class IStreamPlayerOverlayRoutes;
class CWebRequestManager;

class CStreamPlayerDialogs : public IOverlayDialogHost {
public:
    // The routes outlive the dialogs.
    explicit CStreamPlayerDialogs(IStreamPlayerOverlayRoutes *pRoutes);
    ~CStreamPlayerDialogs() override;

    // --- IOverlayDialogHost ---
    // Puts the dialog above those of its kind and below and releases the mouse for it; null is
    // ignored. Closing deletes it; a dialog that is not open is left alone (not deleted).
    void ShowDialog(COverlayDialog *pDialog) override;
    void CloseDialog(COverlayDialog *pDialog) override;
    // The topmost open dialog of that name (letter case aside); null when none is open.
    COverlayDialog *FindDialog(const char *pszName) override;
    void PlayClickSound() override;
    void StopStreaming() override;
    // False while controller forwarding is stopped.
    bool BHasConnectedController() override;
    // The SDL game-controller type of the first game controller; 0 when none is attached or SDL's
    // joysticks are not set up.
    int GetFirstGamepadType() override;
    // Whether a joystick is attached (false too when SDL's joysticks are not set up).
    bool BAnyGamepadConnected() override;
    void StopGame() override;
    void DisconnectClient() override;
    // As IStreamPlayerOverlayControls and IStreamPlayerOverlayRoutes (the route of the same
    // name) and the player's own rules (window mode change, largest volume, menu bar hotkey),
    // which say what each answers without a window, a microphone or a session.
    void TogglePerformanceOverlay(bool bStore) override;
    bool BPerformanceOverlayShown() override;
    void SetOneToOneWindowSize() override;
    void ToggleFullscreen() override;
    bool BFullscreen() override;
    bool BWindowModeChangeAvailable() override;
    float GetVolume(bool bMicrophone) override;
    void SetVolume(bool bMicrophone, float flVolume) override;
    bool BIsMuted(bool bMicrophone) override;
    void SetMuted(bool bMicrophone, bool bMuted) override;
    float GetMaxVolume() override;
    bool ToggleMicrophone() override;
    bool BHasMicrophone() override;
    bool BIsMicrophoneStreaming() override;
    int GetActivity() override;
    bool BIsValidMenubarHotkey(int nScancode) override;
    void SetMenubarHotkey(int nScancode) override;
    // Never null: empty when there is no status.
    const char *GetStatusText() override;
    // Whether the stream is a guest's in a shared session.
    bool BSharedSessionGuest() override;
    // The copy of the last group update; null before the first.
    const CFarcastTogetherGroupUpdateMsg *GetGroupUpdate() override;
    // Never null (made with the dialogs).
    CMiniProfileManager *GetMiniProfiles() override { return m_pMiniProfiles.get(); }

    // The dialog drawn and given input; null when none is open.
    COverlayDialog *GetTopDialog() const { return m_vecDialogs.empty() ? nullptr : m_vecDialogs.back(); }
    int GetDialogCount() const { return (int)m_vecDialogs.size(); }
    // Whether the hint banner exists and shows its text.
    bool BHintBannerShowing() const;
    // Whether the dialog is in the open list (false for one closed, and so deleted, meanwhile).
    bool BIsOpen(const COverlayDialog *pDialog) const;
    void CloseAll();

    // Each frame: queued controller buttons, then RunFrame on every open dialog from the top
    // down (a walk over a copy of the list that skips dialogs closed meanwhile).
    void RunFrame();
    void Render();

    // HID thread: whether the top dialog takes controller buttons (an atomic copy kept on the
    // main thread), and the hand-over of the buttons of one controller state.
    bool BTopDialogTakesControllerButtons() const { return m_bTopTakesButtons.load(); }
    void QueueControllerButtons(uint32 unButtons);
    // Main thread: the queued states, each as down for held buttons and up for the others.
    void DeliverQueuedControllerButtons();

    // Keeps the update and opens the shared-session dialog once (not before there is a renderer).
    void OnGroupUpdate(const CFarcastTogetherGroupUpdateMsg &msg);
    // The banner, made on first use; null while there is no renderer.
    COverlayHintBanner *GetHintBanner();
    // The window's overlay renderer; null before the window has a renderer.
    IOverlayRenderer *GetRenderer();

    static constexpr size_t k_nMaxQueuedControllerStates = 64;

private:
    void UpdateTopDialogFlag();

    IStreamPlayerOverlayRoutes *m_pRoutes;
    std::vector<COverlayDialog *> m_vecDialogs;
    std::atomic<bool> m_bTopTakesButtons{false};
    std::mutex m_mutexButtons;
    std::vector<uint32> m_vecQueuedButtons;
    bool m_bHasGroupUpdate = false;
    bool m_bSharedSessionDialogShown = false;
    CFarcastTogetherGroupUpdateMsg m_GroupUpdate;
    // The table fetches through a web-request manager of its own, released before the table.
    std::unique_ptr<CWebRequestManager> m_pWebRequests;
    std::unique_ptr<CMiniProfileManager> m_pMiniProfiles;
    std::unique_ptr<COverlayHintBanner> m_pHintBanner;
};
