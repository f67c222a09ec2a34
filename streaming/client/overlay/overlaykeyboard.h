// The on-screen keyboard: a full-size PC keyboard of 70 keys in five rows that a controller user
// types on through the controller tray. A focus moves over the keys; one control presses the
// focused key and other controls press fixed keys directly. Modifiers pressed on screen latch
// until the next key. Every press and release goes to the listener as an SDL scancode.
//
// Main thread of the player only, or under the lock of the element that owns it (the tray
// drives it from the controller-input thread under its own lock).
#pragma once

#include <atomic>

#include "kutil/utlhashmap.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"
#include "streaming/client/overlay/overlayelement.h"

// Receives the keyboard's key events (implemented by the player).
class IOverlayKeyboardListener {
public:
    virtual ~IOverlayKeyboardListener() {}
    virtual void SendKeyEvent(int nScancode, bool bDown) = 0;
};

// One host keymap entry: a scancode and the code points of the eight label slots
// (normal, Shift, Caps Lock, Shift+Caps Lock, AltGr, AltGr+Shift, AltGr+Caps Lock,
// AltGr+Shift+Caps Lock).
struct OverlayKeymapEntry_t {
    int32 m_nScancode = 0;
    int32 m_rgnCodePoints[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

constexpr int k_nOverlayKeyLabels = 8;
constexpr int k_nOverlayKeyboardKeys = 70;
constexpr int k_nOverlayKeyboardRows = 5;

// The UTF-8 text of a code point: empty for 0 and for values that are no Unicode scalar value
// (negative, a surrogate, above 0x10FFFF). pszOut holds at least 5 bytes.
void OverlayCodePointToUTF8(int32 nCodePoint, char *pszOut);

class COverlayKeyButton : public COverlayElement {
public:
    COverlayKeyButton(IOverlayRenderer *pRenderer, COverlayElement *pParent, int nScancode);
    ~COverlayKeyButton() override;

    void OnRendererResized() override;
    void InvalidateLayout() override;

    int GetScancode() const { return m_nScancode; }
    // Whether the key is down (pressed on screen or held by a bound control), and whether it
    // draws pressed (down, or a latched modifier).
    bool BActive() const { return m_bPressed || m_bHeld; }
    bool BLooksPressed() const { return m_bPressed || m_bHeld || m_bLatched; }
    bool BPressed() const { return m_bPressed; }
    bool BHeld() const { return m_bHeld; }
    bool BLatchPending() const { return m_bLatchPending; }
    bool BLatched() const { return m_bLatched; }
    // Whether the scancode is Ctrl, Shift, Alt on either side (224-226, 229, 230) or the left
    // GUI key (227).
    static bool BIsModifier(int nScancode);

    // The label of a slot, or null when the slot has none.
    COverlayElement *GetLabel(int nSlot) const { return (nSlot >= 0 && nSlot < k_nOverlayKeyLabels) ? m_rgpLabels[nSlot] : nullptr; }
    // The slot's label, made (centred on the key) when missing; null for a slot out of range.
    COverlayElement *CreateLabel(int nSlot);
    // Sizes the labels of icon keys from the key's height.
    void UpdateIconSizes();

private:
    friend class COverlayKeyboard;
    void SetPressedFlag(bool b) { m_bPressed = b; UpdateLook(); }
    void SetHeldFlag(bool b) { m_bHeld = b; UpdateLook(); }
    void SetLatch(bool bPending, bool bLatched) { m_bLatchPending = bPending; m_bLatched = bLatched; UpdateLook(); }
    void UpdateLook() { SetSelected(BLooksPressed()); }
    void SetDefaultLabel();

    int m_nScancode;
    bool m_bPressed = false;
    bool m_bHeld = false;
    bool m_bLatchPending = false;
    bool m_bLatched = false;
    COverlayElement *m_rgpLabels[k_nOverlayKeyLabels] = {};
};

class COverlayKeyboard : public COverlayElement {
public:
    COverlayKeyboard(IOverlayRenderer *pRenderer, COverlayElement *pParent);
    ~COverlayKeyboard() override;

    // As COverlayElement's type numbers: this class's, and whether the element is of it or a
    // base.
    static int Type();
    bool BIsA(int nType) const override;
    void LoadFromXML(const tinyxml2::XMLElement *pNode) override;
    void ApplyDefaultAnchors() override;
    void Render() override;
    void MarkChildAnchorsDirty() override;

    void SetListener(IOverlayKeyboardListener *pListener) { m_pListener = pListener; }
    // A key goes down or up. bDirect: a control bound to the key (else the focused key pressed
    // on screen); bForce: the release happens even when the key's state does not change.
    void OnKeyEvent(int nScancode, bool bDown, bool bDirect, bool bForce);
    // The host's Caps Lock state.
    void SetCapsLock(bool bOn);
    bool BCapsLock() const { return m_bCapsLockOn; }
    // Relabels the keys from the host's keymap; entries for unknown scancodes are skipped.
    void SetKeymap(const OverlayKeymapEntry_t *pEntries, int nEntries);

    void GetFocus(int *pnColumn, int *pnRow) const;
    // The focused key; null (scancode 0) when the focus names no key (no rows loaded).
    COverlayKeyButton *GetFocusedKey() const;
    int GetFocusedScancode() const;
    void SetFocus(int nColumn, int nRow);
    void MoveFocusUp();
    void MoveFocusDown();
    void MoveFocusLeft();
    void MoveFocusRight();
    void UpdatePreferredX();

    // The key of that scancode; null when the layout has none.
    COverlayKeyButton *FindKey(int nScancode) const;
    // Rows, and keys of a row (0 for a row out of range).
    int GetRowCount() const { return m_vecRows.Count(); }
    int GetRowKeyCount(int nRow) const { return (nRow >= 0 && nRow < m_vecRows.Count()) ? m_vecRows[nRow]->Count() : 0; }
    // The key at that place; null for a row or column out of range.
    COverlayKeyButton *GetKey(int nColumn, int nRow) const;
    // The label slot drawn now: Shift + 2 x Caps Lock + 4 x AltGr (0..7; never fails).
    int GetLabelState() const;
    float GetPreferredX() const { return m_flPreferredX; }

private:
    void OnCapsLockKey(bool bDown);
    // The column of row nRow (wrapping around the rows) under the preferred x, looking left of
    // it; otherwise the focused column, at most the last of the focused row (-1 when it is
    // empty).
    int FindColumnInRow(int nRow);

    IOverlayKeyboardListener *m_pListener = nullptr;
    CUtlVector<CUtlVector<COverlayKeyButton *> *> m_vecRows;
    CUtlHashMap<int, COverlayKeyButton *> m_mapKeys;
    CUtlString m_sKeyImage, m_sKeyImageSelected, m_sKeyImagePressed;
    std::atomic<int32> m_nFocus{0};
    float m_flPreferredX = 0.0f;
    bool m_bCapsLockOn = false;
    bool m_bCapsLockKeyDown = false;
};
