// CStreamPlayerOverlays: what the player draws over the picture with its overlay renderer, a part
// the player core owns. It holds the overlay renderer over the window's SDL renderer (and the
// target toasts and tips draw through), the start-up screen's images, the start-up tip and its
// history (recent_tips.txt), the one toast slot with the hint and hold toasts, and whether any of
// these is active. What it needs of the rest of the player comes through IStreamPlayerOverlaysRoutes,
// which the core implements; the core hands it the SDL renderer and the facts the hint toasts
// follow. The open dialogs, the controller tray and the performance overlay are not here. Main
// thread only: every call, and every overlay object here, belongs to it.
#pragma once

#include <string>
#include <vector>

#include <SDL.h>

#include "kbase/ktypes.h"
#include "streaming/client/player/ui/streamplayertoastslot.h"

class CAnimatedOverlayImage;
class CAppImages;
class COverlayElement;
class CStreamPlayerToast;
class IOverlayImage;
class IOverlayRenderer;

// What the overlays part asks of the player core (main thread).
class IStreamPlayerOverlaysRoutes
{
public:
    // The menu-bar hotkey's key name (the menu-bar toasts show it).
    virtual std::string GetMenubarHotkeyName() const = 0;
    // Whether a recording device is present (the microphone tip).
    virtual bool BHasMicrophone() const = 0;
    // Whether the stream is a guest's in a shared session (the launch-mode tip is not for guests).
    virtual bool BInvitationMode() const = 0;
    // Whether the settings say anything about touch input (the three-finger tips).
    virtual bool BTouchInputInSettings() const = 0;
    // Whether this client is a VR headset.
    virtual bool BClientIsVRHeadset() const = 0;

protected:
    ~IStreamPlayerOverlaysRoutes() = default;
};

class CStreamPlayerOverlays : private IStreamPlayerToastOwner
{
public:
    // The routes outlive the part.
    // What is made on the overlay renderer is freed by DestroyOverlays, which the core calls at
    // shutdown before SDL goes (the toast and the tip also by DestroyToast and CloseTips).
    explicit CStreamPlayerOverlays(IStreamPlayerOverlaysRoutes *pRoutes) : m_pRoutes(pRoutes) {}
    CStreamPlayerOverlays(const CStreamPlayerOverlays &) = delete;
    CStreamPlayerOverlays &operator=(const CStreamPlayerOverlays &) = delete;

    // ---- The overlay renderer ----
    // Hands the window's SDL renderer to the overlay renderer, made on first use (on the DRM
    // overlay surface one that redraws only what changed); toasts and tips draw through it unless
    // a target was installed. Nothing without an SDL renderer. The SDL renderer stays the window
    // part's; the overlay renderer is this part's.
    void AttachRenderer(SDL_Renderer *pRenderer, bool bDRMSurface);
    // Before the SDL renderer goes: the overlay renderer lets go of it.
    void DetachRenderer();
    // At shutdown: toasts, tip and start-up images, then the overlay renderer.
    void DestroyOverlays();
    // The output size changed: the overlay renderer and what is laid out on it follow.
    void OnOutputResized();
    // The overlay renderer over the window's SDL renderer; null before the renderer exists.
    IOverlayRenderer *GetMainOverlayRenderer() const { return m_pMainOverlayRenderer; }
    // The renderer toasts and tips draw with (a test may install its own, which outlives the part;
    // null puts none, and the next AttachRenderer puts the part's own).
    void SetOverlayRendererTarget(IOverlayRenderer *pRenderer) { m_pOverlayRendererTarget = pRenderer; }
    IOverlayRenderer *GetOverlayRendererTarget() const { return m_pOverlayRendererTarget; }

    // ---- The start-up screen ----
    // Loads the start-up screen's images: the collage of the host's recent games at the given
    // size behind everything, the connecting animation and the connected image (nothing without
    // an overlay renderer; an image that does not load is left out). The artwork cache stays the
    // caller's; the images are this part's until CloseStartupUI.
    void LoadStartupImages(CAppImages *pAppImages, int nBackgroundWidth, int nBackgroundHeight);
    void PositionStartupAnimation();
    // The start-up screen's images and tip (the connected image once the first frame came).
    void DrawStartupUI(bool bFirstFrameSeen);
    // The start-up screen ended: its tip and images go.
    void CloseStartupUI();

    // ---- The start-up tip ----
    void ShowTips();
    COverlayElement *CreateTipElement(int nTip);
    // Whether the tip may be shown now (its input is present, it was not shown recently where that
    // matters); false leaves *pnPriority at 0.
    bool BIsTipEligible(int nTip, int *pnPriority);
    // Whether the tip is among the recently shown ones.
    bool BIsRecentTip(int nTip) const;
    // Reads the history; a missing or unreadable file leaves it as it was.
    void LoadRecentTips();
    // Writes the history; a failed write is logged by the file layer and otherwise ignored.
    void SaveRecentTips();
    void AddRecentTip(int nTip);
    void MarkSettingsTipShown() { AddRecentTip(12); }
    const std::vector<int32> &GetRecentTips() const { return m_vecRecentTips; }
    COverlayElement *GetTipElement() const { return m_pTipElement; }
    int GetShownTip() const { return m_nShownTip; }
    void CloseTips();

    // ---- Toasts ----
    // The SDL gamepad button that opens the controller overlay on the connected controller, or
    // -1 while no controller is known.
    void SetControllerOverlayButton(int nButton) { m_nControllerOverlayButton = nButton; }
    int GetControllerOverlayButton() const { return m_nControllerOverlayButton; }
    // The slot (ui/streamplayertoastslot.h).
    CStreamPlayerToastSlot &Toasts() { return m_Toasts; }
    const CStreamPlayerToastSlot &Toasts() const { return m_Toasts; }
    // The toasts over the drawn picture, then the overlay target's present (nothing without a
    // target).
    void DrawToastsAndPresent();
    // A hold toast of that kind (2 or 4) at fraction f of the hold; under the threshold a tap
    // shows nothing and a shown one of that kind slides out.
    void SetHoldToastProgress(int eKind, float flFraction);
    // The toast kind the hold progress is shown in (0: none), and its fraction.
    int GetHoldToastKind() const { return m_nHoldToastKind; }
    float GetHoldToastProgress() const { return m_flHoldToastProgress; }
    // The hold of that kind is over (the toast itself is hidden by the caller).
    void ClearHoldToastKind(int eKind)
    {
        if (m_nHoldToastKind == eKind)
            m_nHoldToastKind = 0;
    }
    // What the hint toasts follow, gathered by the core once per pass.
    struct HintFacts_t
    {
        bool m_bForwarding = false;           // controllers are forwarded (HID forwarding runs)
        int m_nActiveOverlayButton = -1;      // the forwarded controller's overlay button, -1 none
        bool m_bControllerOverlayOpened = false; // the user has opened the tray before
        bool m_bKeyboardUsedInWindow = false; // keys were used, in a window with a renderer
        bool m_bMenubarOverlayOpened = false; // the user has opened the menu bar before
        bool m_bAutoMuted = false;            // the automatic mute is on
    };
    // Once per pass after the event batch: which hint toasts to show or hide.
    void UpdateHintToasts(const HintFacts_t &facts);

    // Recomputes whether a toast or a tip is there (when either comes or goes).
    void UpdateOverlayActive();
    // Whether a toast or a tip is there.
    bool BIsOverlayActive() const { return m_bOverlayActive; }

private:
    // IStreamPlayerToastOwner: the toast of a kind with the player's texts and this part's target
    // (null for an unknown kind or a controller without a known overlay button).
    CStreamPlayerToast *BuildToast(int eKind) override;
    void OnToastSlotChanged() override { UpdateOverlayActive(); }

    IStreamPlayerOverlaysRoutes *m_pRoutes;
    IOverlayRenderer *m_pMainOverlayRenderer = nullptr;
    IOverlayRenderer *m_pOverlayRendererTarget = nullptr;
    CAnimatedOverlayImage *m_pStartupAnimation = nullptr;
    IOverlayImage *m_pStartupBackground = nullptr;
    IOverlayImage *m_pStartupConnectedImage = nullptr;
    int m_nControllerOverlayButton = -1;
    // The toast slot; it builds its toasts through this part.
    CStreamPlayerToastSlot m_Toasts{this};
    bool m_bOverlayActive = false;
    bool m_bControllerHintShown = false;
    bool m_bKeyboardHintShown = false;
    bool m_bAutoMuteToastShown = false;
    int m_nHoldToastKind = 0;
    float m_flHoldToastProgress = 0.0f;
    std::vector<int32> m_vecRecentTips;
    COverlayElement *m_pTipElement = nullptr;
    int m_nShownTip = 0;
};
