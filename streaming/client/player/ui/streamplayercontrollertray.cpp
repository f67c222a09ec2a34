// The controller tray part: the tray's host answers what the tray asks through the core's
// IStreamPlayerTrayRoutes and hands the tray every forwarded controller state (on the HID report
// thread); the part adds and removes the tray's controllers as forwarded devices start and close,
// passes the host's activity, keymap and Caps Lock on, and runs and draws the tray each frame.
//
// The tray sends key, mouse-button, wheel and pointer actions from the HID report thread; the
// player's senders belong to the main thread, so those actions wait in a bounded queue that
// the next frame carries out.
#include "streaming/client/player/ui/streamplayercontrollertray.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "kbase/dbg.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/overlay/dialogs/controlleroverlay.h"
#include "streaming/client/player/hid/hidforwarding.h"

namespace {
// Actions from the HID thread waiting for the main thread; more are dropped.
constexpr size_t k_nMaxPendingTrayInput = 1024;
} // namespace

class CStreamPlayerTrayHost : public IControllerOverlayHost, public IHIDControllerOverlay
{
public:
    explicit CStreamPlayerTrayHost(IStreamPlayerTrayRoutes *pRoutes) : m_pRoutes(pRoutes) {}

    void SetTray(CControllerOverlay *pTray) { m_pTray.store(pTray); }

    // IHIDControllerOverlay (HID report thread)
    bool ProcessControllerState(uint32_t unDevice, HIDGamepadState *pState) override
    {
        CControllerOverlay *pTray = m_pTray.load();
        return pTray && pTray->ProcessControllerState((int)unDevice, pState);
    }
    void SetReverseDiamondButtonLayout(uint32_t unDevice, bool bReverse) override
    {
        if (CControllerOverlay *pTray = m_pTray.load())
            pTray->SetReverseDiamondButtonLayout((int)unDevice, bReverse);
    }

    // IOverlayDialogHost: the tray is not in the dialog list and opens no dialogs.
    void ShowDialog(COverlayDialog *) override {}
    void CloseDialog(COverlayDialog *) override {}
    void PlayClickSound() override { m_pRoutes->PlayClickSound(); }
    void StopStreaming() override { m_pRoutes->StopStreaming(); }
    void StopGame() override { m_pRoutes->StopGame(); }
    void DisconnectClient() override { m_pRoutes->DisconnectClient(); }
    void TogglePerformanceOverlay(bool bStore) override { m_pRoutes->TogglePerformanceOverlay(bStore); }
    bool BPerformanceOverlayShown() override { return m_pRoutes->BPerformanceOverlayShown(); }
    float GetVolume(bool bMicrophone) override { return m_pRoutes->GetVolume(bMicrophone); }
    void SetVolume(bool bMicrophone, float flVolume) override { m_pRoutes->SetVolume(bMicrophone, flVolume); }
    bool BIsMuted(bool bMicrophone) override { return m_pRoutes->BIsMuted(bMicrophone); }
    void SetMuted(bool bMicrophone, bool bMuted) override { m_pRoutes->SetMuted(bMicrophone, bMuted); }
    float GetMaxVolume() override { return k_flStreamPlayerMaxVolume; }
    bool ToggleMicrophone() override { return m_pRoutes->ToggleMicrophone(); }
    bool BHasMicrophone() override { return m_pRoutes->BHasMicrophone(); }
    bool BIsMicrophoneStreaming() override { return m_pRoutes->BIsMicrophoneStreaming(); }
    const char *GetStatusText() override { return m_pRoutes->GetStatusText().c_str(); }
    int GetActivity() override { return (int)m_pRoutes->GetActivity(); }

    // Input-thread actions, queued for the main thread.
    void SendKeyEvent(int nScancode, bool bDown) override { Queue({k_EKey, nScancode, bDown ? 1 : 0}); }
    void SendMouseButtonDown(int eButton) override { Queue({k_EButtonDown, eButton, 0}); }
    void SendMouseButtonUp(int eButton) override { Queue({k_EButtonUp, eButton, 0}); }
    void SendMouseWheel(int eDirection, float) override { Queue({k_EWheel, eDirection, 0}); }
    void MoveVirtualMouse(int nDX, int nDY) override { Queue({k_EMove, nDX, nDY}); }
    float GetVideoWidth() override { return m_flVideoWidth.load(); }
    bool BHasRecordedInput() override { return m_pRoutes->BHasRecordedInput(); }

    // Main thread.
    void SetControllerOverlayOpened() override { m_pRoutes->SetControllerOverlayOpened(); }
    void OnPerformanceOverlayCommand(int nCommand) override { m_pRoutes->OnPerformanceOverlayCommand(nCommand); }
    void SetOverlayHoldProgress(float flProgress) override { m_pRoutes->SetOverlayHoldProgress(flProgress); }
    void PasteClipboardText() override { m_pRoutes->PasteClipboardText(); }
    bool BClipboardHasText() override { return SDL_HasClipboardText() == SDL_TRUE; }
    void StartRecordingInput() override { m_pRoutes->StartRecordingInput(); }
    void StopRecordingInput() override { m_pRoutes->StopRecordingInput(); }
    bool BIsRecordingInput() override { return m_pRoutes->BIsRecordingInput(); }
    void StartPlayingRecordedInput() override { m_pRoutes->StartPlayingRecordedInput(); }
    void StopPlayingRecordedInput() override { m_pRoutes->StopPlayingRecordedInput(); }
    bool BIsPlayingRecordedInput() override { return m_pRoutes->BIsPlayingRecordedInput(); }
    void MoveMouseOffScreen() override { m_pRoutes->MoveMouseOffScreen(); }
    void CenterMouse() override { m_pRoutes->CenterMouse(); }

    // Carries out the queued input actions (main thread).
    void RunPendingInput()
    {
        m_flVideoWidth.store(m_pRoutes->GetVideoWidth());
        // The two vectors trade places and keep their capacity: no allocation in a frame.
        m_vecTaken.clear();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_vecTaken.swap(m_queue);
        }
        for (const Pending_t &p : m_vecTaken) {
            switch (p.m_eKind) {
            case k_EKey: m_pRoutes->SendKeyEvent(p.m_nA, p.m_nB != 0); break;
            case k_EButtonDown: m_pRoutes->SendMouseButtonDown(p.m_nA); break;
            case k_EButtonUp: m_pRoutes->SendMouseButtonUp(p.m_nA); break;
            case k_EWheel: m_pRoutes->SendMouseWheel(p.m_nA, 1.0f); break;
            case k_EMove: m_pRoutes->MoveVirtualMouse(p.m_nA, p.m_nB); break;
            default: break;
            }
        }
    }

private:
    enum EKind { k_EKey, k_EButtonDown, k_EButtonUp, k_EWheel, k_EMove };
    struct Pending_t {
        EKind m_eKind;
        int m_nA;
        int m_nB;
    };
    void Queue(const Pending_t &p)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_queue.size() >= k_nMaxPendingTrayInput) {
            if (!m_bOverflowLogged)
                LogMessage("Controller overlay input is not being consumed; further actions are dropped\n");
            m_bOverflowLogged = true;
            return;
        }
        m_queue.push_back(p);
    }

    IStreamPlayerTrayRoutes *m_pRoutes;
    std::atomic<CControllerOverlay *> m_pTray{nullptr};
    std::atomic<float> m_flVideoWidth{0.0f};
    std::mutex m_Mutex;
    // Filled by the HID thread under the lock; the main thread takes it whole into m_vecTaken.
    std::vector<Pending_t> m_queue;
    std::vector<Pending_t> m_vecTaken;
    bool m_bOverflowLogged = false;
};

CStreamPlayerControllerTray::CStreamPlayerControllerTray(IStreamPlayerTrayRoutes *pRoutes) : m_pRoutes(pRoutes) {}

CStreamPlayerControllerTray::~CStreamPlayerControllerTray()
{
    // The core's shutdown destroyed the tray already; one made since goes the same way.
    if (m_pHost)
        Destroy();
}

bool CStreamPlayerControllerTray::BEnsureCreated()
{
    if (m_pTray)
        return true;
    // The tray draws through the window's overlay renderer (made with the SDL renderer and
    // re-pointed when that is replaced), sharing its images and fonts with the other overlays.
    IOverlayRenderer *pRenderer = m_pRoutes->GetTrayRenderer();
    if (!pRenderer)
        return false;
    m_nOutputWidth = pRenderer->GetWidth();
    m_nOutputHeight = pRenderer->GetHeight();
    m_pHost.reset(new CStreamPlayerTrayHost(m_pRoutes));
    m_pTray.reset(new CControllerOverlay(m_pHost.get(), pRenderer));
    m_pTray->SetActivity((int)m_pRoutes->GetActivity());
    // The HID thread sees the host from here on, and the tray behind it.
    m_pHost->SetTray(m_pTray.get());
    m_pRoutes->SetHIDControllerOverlay(m_pHost.get());
    return true;
}

void CStreamPlayerControllerTray::Destroy()
{
    // The HID report thread is stopped (or never calls again) before the tray goes: the host is
    // unpublished and let go of the tray first, then the tray, then the host it calls, are freed.
    m_pRoutes->SetHIDControllerOverlay(nullptr);
    if (m_pHost)
        m_pHost->SetTray(nullptr);
    m_pTray.reset();
    m_pHost.reset();
}

void CStreamPlayerControllerTray::OnControllerRemoved(uint32 unDevice)
{
    if (!BEnsureCreated())
        return;
    m_pTray->RemoveController((int)unDevice);
    LogMessage("Controller overlay: controller %u removed\n", unDevice);
}

void CStreamPlayerControllerTray::OnControllerAdded(uint32 unDevice)
{
    if (!BEnsureCreated())
        return;
    CHIDForwarding *pForwarding = m_pRoutes->GetHIDForwarding();
    if (!pForwarding)
        return;
    CHIDForwarding::TableSnapshot_t table = pForwarding->GetTableSnapshot();
    auto it = table.mapInfos.find(unDevice);
    if (it == table.mapInfos.end())
        return;
    const int nOverlayButton = pForwarding->GetOverlayButtonForDevice(it->second);
    m_pTray->AddController((int)unDevice, it->second, nOverlayButton);
    LogMessage("Controller overlay: controller %u added, overlay button %d\n", unDevice, nOverlayButton);
}

void CStreamPlayerControllerTray::RunFrame()
{
    if (!BEnsureCreated())
        return;
    m_pHost->RunPendingInput();
    IOverlayRenderer *pRenderer = m_pRoutes->GetTrayRenderer();
    if (pRenderer) {
        pRenderer->UpdateOutputSize();
        if (pRenderer->GetWidth() != m_nOutputWidth || pRenderer->GetHeight() != m_nOutputHeight) {
            m_nOutputWidth = pRenderer->GetWidth();
            m_nOutputHeight = pRenderer->GetHeight();
            m_pTray->OnRendererResized();
        }
    }
    m_pTray->RunFrame();
}

void CStreamPlayerControllerTray::Render()
{
    if (m_pTray && m_pRoutes->GetTrayRenderer())
        m_pTray->Render();
}

void CStreamPlayerControllerTray::OnActivity(int eActivity, bool bSecureDesktopChanged)
{
    if (!m_pTray)
        return;
    m_pTray->SetActivity(eActivity);
    if (bSecureDesktopChanged)
        m_pTray->SetSecureDesktopMode(eActivity == 4);
}

void CStreamPlayerControllerTray::SetCapsLock(bool bOn)
{
    if (m_pTray)
        m_pTray->SetCapsLock(bOn);
}

void CStreamPlayerControllerTray::SetKeymap(const CStreamingKeymap &keymap)
{
    if (!m_pTray)
        return;
    std::vector<OverlayKeymapEntry_t> vecEntries;
    for (const CStreamingKeymapEntry &e : keymap.entries()) {
        if (!e.has_scancode() || !e.has_normal_keycode())
            continue;
        OverlayKeymapEntry_t entry;
        entry.m_nScancode = e.scancode();
        const int32 rgCodes[8] = {e.normal_keycode(),         e.shift_keycode(),          e.capslock_keycode(),
                                  e.shift_capslock_keycode(), e.altgr_keycode(),          e.altgr_shift_keycode(),
                                  e.altgr_capslock_keycode(), e.altgr_shift_capslock_keycode()};
        for (int i = 0; i < 8; ++i)
            entry.m_rgnCodePoints[i] = rgCodes[i];
        vecEntries.push_back(entry);
    }
    m_pTray->SetKeymap(vecEntries.data(), (int)vecEntries.size());
}

bool CStreamPlayerControllerTray::BTrayOpen() const { return m_pTray && m_pTray->BTrayOpen(); }
