// CMenubarOverlay: the desktop menu of the stream player, a panel in the lower-left corner with
// stop streaming, stop game and change key binding, the status text, the host's avatar and
// name in a shared session, the performance-overlay, 1:1 and fullscreen buttons, and volume and
// microphone sliders with mute buttons. Opened when the menu-bar hotkey has been held long
// enough. CMenubarKeybind is the small toast that waits for one key to become the new hotkey.
#pragma once

#include "kutil/utlbuffer.h"
#include "streaming/client/overlay/dialogs/overlaydialog.h"

class COverlaySliderElement;

enum EMenubarElement {
    k_EMenubarElementBackground,
    k_EMenubarElementStatus,
    k_EMenubarElementPerformanceOverlayButton,
    k_EMenubarElementOneToOneButton,
    k_EMenubarElementFullscreenButton,
    k_EMenubarElementAudioVolumeButton,
    k_EMenubarElementAudioVolumeSlider,
    k_EMenubarElementMicrophoneButton,
    k_EMenubarElementMicrophoneVolumeSlider,
    k_EMenubarElementStopStreaming,
    k_EMenubarElementStopGame,
    k_EMenubarElementChangeKeyBinding,
    k_EMenubarElementHostAvatar,
    k_EMenubarElementHostLabel,
    k_EMenubarElementCount
};

class CMenubarOverlay : public COverlayDialog {
public:
    CMenubarOverlay(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer);

    const char *GetName() override { return "Menubar"; }
    int GetDialogKind() override { return 2; }
    bool OnMouseButtonDown(int x, int y) override;
    bool OnAction(const char *pszAction) override;
    void RunFrame() override;
    COverlayElement *FindNeighbor(COverlayElement *pFrom, int eDirection) override;
    void MoveFocus() override;

    void SetupMenubarElements();
    void UpdateElements();
    void UpdateHostInfo();
    void ApplyAudioVolume();
    void ApplyMicrophoneVolume();

    COverlayElement *GetMenubarElement(int e) const { return m_arrMenubarElements[e]; }
    COverlaySliderElement *GetVolumeSlider() const { return m_pVolumeSlider; }
    COverlaySliderElement *GetMicrophoneSlider() const { return m_pMicrophoneSlider; }

    static const char *const k_rgpszElementIDs[k_EMenubarElementCount];

private:
    bool BIs(COverlayElement *p, int e) const { return p && p == m_arrMenubarElements[e]; }
    void SetGlyph(int e, const char *pszGlyph);

    COverlayElement *m_arrMenubarElements[k_EMenubarElementCount] = {};
    COverlaySliderElement *m_pVolumeSlider = nullptr;
    COverlaySliderElement *m_pMicrophoneSlider = nullptr;
    int m_nHostAvatarChange = -1;
    CUtlBuffer m_bufHostAvatar;
    bool m_bCloseWhenGameEnds = false;
};

class CMenubarKeybind : public COverlayDialog {
public:
    CMenubarKeybind(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer);

    const char *GetName() override { return "MenubarKeybind"; }
    int GetDialogKind() override { return 2; }
    bool OnKeyDown(int nScancode) override;
    bool OnKeyUp(int nScancode) override;
};
