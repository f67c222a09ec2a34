// In-stream toasts: the small notices that slide in at the bottom left of the overlay (how to
// reach the player's controls, a progress ring while that key or button is held, auto-mute).
// The player owns one toast slot (ui/streamplayertoastslot.h); these are the toast objects it
// shows. A toast needs nothing of the player: it draws with the overlay renderer it is given,
// which outlives it. Main thread only.
#pragma once

#include <string>

#include "kbase/ktypes.h"
#include "kutil/utlbuffer.h"

class COverlayElement;
class IOverlayRenderer;

enum EStreamPlayerToast
{
    k_EStreamPlayerToastNone = 0,
    k_EStreamPlayerToastControllerHint = 1,
    k_EStreamPlayerToastControllerHold = 2,
    k_EStreamPlayerToastMenubarHint = 3,
    k_EStreamPlayerToastMenubarHold = 4,
    k_EStreamPlayerToastAutoMute = 5,
};

enum EStreamPlayerToastState
{
    k_EStreamPlayerToastStateNone = 0,
    k_EStreamPlayerToastStateQueued = 1,
    k_EStreamPlayerToastStateSlidingIn = 2,
    k_EStreamPlayerToastStateShowing = 3,
    k_EStreamPlayerToastStateHolding = 4,
    k_EStreamPlayerToastStateSlidingOut = 5,
};

// Whether the kind is one of the controller hints (hint or hold).
bool BIsControllerToastKind(int eKind);
// Whether the kind is one of the menu-bar hints (hint or hold).
bool BIsMenubarToastKind(int eKind);

// Stream-time lengths (16.16 fixed-point seconds).
constexpr uint32 k_unToastSlideTime = 0x8000;  // 0.5 s
constexpr uint32 k_unToastHoldTime = 0x60000;  // 6.0 s

// The arc drawn around a held button: an SVG document rebuilt for each fraction.
class CToastProgressRing
{
public:
    void SetElement(COverlayElement *pElement) { m_pElement = pElement; }
    // Fractions at or below 0 and at or above 1 keep the last image.
    void SetProgress(float flFraction);
    // The last image's SVG; empty when no fraction between 0 and 1 was set yet.
    const CUtlBuffer &GetSVG() const { return m_bufSVG; }
    std::string GetSVGText() const { return std::string((const char *)m_bufSVG.Base(), (size_t)m_bufSVG.TellPut()); }

private:
    COverlayElement *m_pElement = nullptr; // the layout's "progress" element, not owned
    CUtlBuffer m_bufSVG;
};

class CStreamPlayerToast
{
public:
    CStreamPlayerToast(IOverlayRenderer *pRenderer, const char *pszLayout, uint64 cubLayout);
    virtual ~CStreamPlayerToast();
    CStreamPlayerToast(const CStreamPlayerToast &) = delete;
    CStreamPlayerToast &operator=(const CStreamPlayerToast &) = delete;

    // Whether the toast slides in and out (false: it appears and goes at once).
    virtual bool BAnimates() { return true; }
    // Whether the toast stays after its showing time (false: it slides out then).
    virtual bool BKeepShowing() { return false; }
    virtual void SetProgress(float) {}
    virtual void SetSlideFraction(float flFraction) { m_flSlideFraction = flFraction; }
    virtual void OnRendererResized();
    virtual void Render();
    virtual void UpdatePosition();

    COverlayElement *GetElement() const { return m_pElement; }
    float GetSlideFraction() const { return m_flSlideFraction; }

protected:
    COverlayElement *m_pElement = nullptr;
    float m_flSlideFraction = 1.0f;
};

class CStreamPlayerOverlayToast : public CStreamPlayerToast
{
public:
    CStreamPlayerOverlayToast(IOverlayRenderer *pRenderer, const char *pszLayout, uint64 cubLayout,
                              const char *pszMessage, const void *pIcon, uint64 cubIcon, bool bPersistent);

    // Whether the toast slides: false for a persistent (hold) toast.
    bool BAnimates() override { return !m_bPersistent; }
    // Whether the toast stays: true only for a persistent (hold) toast.
    bool BKeepShowing() override { return m_bPersistent; }
    void SetProgress(float flProgress) override { m_flProgress = flProgress; }
    void UpdatePosition() override;

    // Whether this is a hold toast with a progress ring.
    bool BIsPersistent() const { return m_bPersistent; }
    const CToastProgressRing &GetProgressRing() const { return m_ProgressRing; }

protected:
    bool m_bPersistent;
    float m_flProgress = 0.0f;
    CToastProgressRing m_ProgressRing;
};

class CStreamPlayerControllerToast : public CStreamPlayerOverlayToast
{
public:
    CStreamPlayerControllerToast(IOverlayRenderer *pRenderer, const char *pszMessage,
                                 const void *pIcon, uint64 cubIcon, bool bPersistent);
};

class CStreamPlayerMenubarToast : public CStreamPlayerOverlayToast
{
public:
    CStreamPlayerMenubarToast(IOverlayRenderer *pRenderer, const char *pszMessage, bool bPersistent);
};

// The auto-mute toast: a plain overlay toast with its own layout and icon. Never null (the caller
// owns it); without its embedded icon it shows none.
CStreamPlayerOverlayToast *CreateAutoMuteToast(IOverlayRenderer *pRenderer, const char *pszMessage);

// The toast of a kind (EStreamPlayerToast) on the renderer: the controller toasts for the overlay
// button (GetControllerToastText), the menu-bar toasts naming the hotkey, the auto-mute toast. Null
// for a controller toast without a known overlay button and for an unknown kind (asserted); the
// caller owns what is returned.
CStreamPlayerToast *CreateStreamPlayerToast(int eKind, IOverlayRenderer *pRenderer, int nControllerOverlayButton,
                                            const char *pszMenubarHotkeyName);

// The message and icon name of the controller toast for an overlay button (SDL gamepad button
// 3 to 6) on the maker's handheld or another device; false for any other button.
bool GetControllerToastText(int nOverlayButton, bool bHandheld, const char **ppszMessage, const char **ppszIcon);

// Built-in toast and tip icons by "<folder>/<name>" ("toasts/keyboard", "tips/volume"). False
// for a name that is not built in: *ppData and *pcubData are then unchanged.
bool FindPlayerUIAsset(const char *pszName, const void **ppData, uint64 *pcubData);
