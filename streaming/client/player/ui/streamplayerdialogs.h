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
    void ShowDialog(COverlayDialog *pDialog) override;
    void CloseDialog(COverlayDialog *pDialog) override;
    COverlayDialog *FindDialog(const char *pszName) override;
    void PlayClickSound() override;
    void StopStreaming() override;
    bool BHasConnectedController() override;
    int GetFirstGamepadType() override;
    bool BAnyGamepadConnected() override;
    void StopGame() override;
    void DisconnectClient() override;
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
    const char *GetStatusText() override;
    int GetActivity() override;
    bool BIsValidMenubarHotkey(int nScancode) override;
    void SetMenubarHotkey(int nScancode) override;
    bool BSharedSessionGuest() override;
    const CFarcastTogetherGroupUpdateMsg *GetGroupUpdate() override;
    CMiniProfileManager *GetMiniProfiles() override { return m_pMiniProfiles.get(); }

    COverlayDialog *GetTopDialog() const { return m_vecDialogs.empty() ? nullptr : m_vecDialogs.back(); }
    int GetDialogCount() const { return (int)m_vecDialogs.size(); }
    // The hint banner exists and shows its text.
    bool BHintBannerShowing() const;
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

    void OnGroupUpdate(const CFarcastTogetherGroupUpdateMsg &msg);
    COverlayHintBanner *GetHintBanner();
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
