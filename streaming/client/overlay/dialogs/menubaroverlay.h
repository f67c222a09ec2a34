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
    // As COverlayDialog's slots; a press outside the bar cancels (closes) it.
    bool OnMouseButtonDown(int x, int y) override;
    // The bar's buttons by element id (true, handled), else the base's actions (false for an
    // unknown one).
    bool OnAction(const char *pszAction) override;
    void RunFrame() override;
    // The bar's own neighbour rules between its button groups, else the base's search; null
    // when nothing lies that way.
    COverlayElement *FindNeighbor(COverlayElement *pFrom, int eDirection) override;
    void MoveFocus() override;

    void SetupMenubarElements();
    void UpdateElements();
    void UpdateHostInfo();
    void ApplyAudioVolume();
    void ApplyMicrophoneVolume();

    // The bar's element e (e below k_EMenubarElementCount, not checked); null when the layout
    // lacks it.
    COverlayElement *GetMenubarElement(int e) const { return m_arrMenubarElements[e]; }
    COverlaySliderElement *GetVolumeSlider() const { return m_pVolumeSlider; }
    COverlaySliderElement *GetMicrophoneSlider() const { return m_pMicrophoneSlider; }

    static const char *const k_rgpszElementIDs[k_EMenubarElementCount];

private:
    // Whether p is the bar's element e; false for null.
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
    // Every key is consumed (true); a released key the player accepts as the hotkey becomes it
    // and closes the dialog, any other is ignored.
    bool OnKeyDown(int nScancode) override;
    bool OnKeyUp(int nScancode) override;
};
