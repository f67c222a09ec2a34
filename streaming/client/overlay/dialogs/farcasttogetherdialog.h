// The two dialogs of a shared session. CInputDisabledDialog ("Please hold...") shows while the
// host has taken input away; it consumes no input and cannot be dismissed. CFarcastTogetherDialog
// opens with the first group update and lists who plays (name, avatar, input icons) with warnings
// about the local player's input. Both refresh from the player's stored group update and the
// mini-profile table every frame, re-reading a player when its change serial moved.
#pragma once

#include "kutil/utlbuffer.h"
#include "kutil/utlvector.h"
#include "streaming/client/overlay/dialogs/overlaydialog.h"

class CFarcastTogetherGroupUpdateMsg_Player;

class CInputDisabledDialog : public COverlayDialog {
public:
    CInputDisabledDialog(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer);

    const char *GetName() override { return "InputDisabled"; }
    bool OnFingerDown(float, float) override { return false; }
    bool OnFingerUp(bool, float, float) override { return false; }
    bool OnFingerMotion(float, float) override { return false; }
    bool OnMouseButtonDown(int, int) override { return false; }
    bool OnMouseButtonUp(int, int, bool) override { return false; }
    bool OnMouseMotion(int, int) override { return false; }
    bool OnMouseWheel(int, int) override { return false; }
    bool OnKeyDown(int) override { return false; }
    bool OnKeyUp(int) override { return false; }
    bool OnTextInput(const char *) override { return false; }
    bool OnControllerButtonDown(int) override { return false; }
    bool OnControllerButtonUp(int) override { return false; }
    bool OnOkay() override { return false; }
    bool OnCancel() override { return false; }
    void RunFrame() override { UpdateHostAvatar(); }

    void UpdateHostAvatar();

private:
    int32 m_nHostSerial = -1;
    COverlayElement *m_pHostAvatar = nullptr;
    CUtlBuffer m_bufHostAvatar;
};

class CFarcastTogetherDialog : public COverlayDialog {
public:
    CFarcastTogetherDialog(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer);
    ~CFarcastTogetherDialog() override;

    int GetDialogKind() override { return 1; }
    void RunFrame() override;

    struct PlayerRow_t {
        uint32 m_unAccountID = 0, m_unGuestID = 0;
        int32 m_nSerial = -1;
        COverlayElement *m_pRow = nullptr;
        COverlayElement *m_pName = nullptr, *m_pAvatar = nullptr, *m_pKeyboard = nullptr, *m_pMouse = nullptr,
                        *m_pController = nullptr;
        CUtlBuffer m_bufAvatar;
    };
    // Takes the layout's row "player<n+1>" and its parts (any may be missing). False, nothing
    // added, when the layout has no such row.
    bool BAddPlayerRow(int n);
    void UpdateHost();
    void UpdatePlayerRow(PlayerRow_t &row, const CFarcastTogetherGroupUpdateMsg_Player *pPlayer, bool bLocal,
                         bool bDirectInput);
    void UpdateOKButtonGlyph();
    // The rows taken; GetRow's index must be below GetRowCount (not checked).
    int GetRowCount() const { return m_vecRows.Count(); }
    const PlayerRow_t &GetRow(int i) const { return *m_vecRows[i]; }

private:
    int32 m_nHostSerial = -1;
    COverlayElement *m_pHostAvatar = nullptr;
    COverlayElement *m_pDescription = nullptr;
    CUtlBuffer m_bufHostAvatar;
    COverlayElement *m_pAButton = nullptr;
    COverlayElement *m_pAButtonPS4 = nullptr;
    COverlayElement *m_pWarningIcon = nullptr;
    COverlayElement *m_pWarningMissingInput = nullptr;
    COverlayElement *m_pWarningWarringInput = nullptr;
    CUtlVector<PlayerRow_t *> m_vecRows;
};
