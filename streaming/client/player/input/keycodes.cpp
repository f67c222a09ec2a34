#include "streaming/client/player/input/keycodes.h"

#include <SDL.h>
#include <linux/input-event-codes.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <mutex>

#include "streaming/sdl_compat.h"

namespace {

// X servers on Linux number keys as the kernel's input codes plus 8.
constexpr int k_nXKeycodeOffset = 8;

// Kernel input code of each SDL2 scancode whose key types a character (USB HID usage order).
int EvdevCodeOfScancode(int nScancode)
{
    static const int k_rgLetters[26] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                        KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                        KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    if (nScancode >= SDL_SCANCODE_A && nScancode <= SDL_SCANCODE_Z)
        return k_rgLetters[nScancode - SDL_SCANCODE_A];
    if (nScancode >= SDL_SCANCODE_1 && nScancode <= SDL_SCANCODE_0)
        return KEY_1 + (nScancode - SDL_SCANCODE_1);
    switch (nScancode) {
    case SDL_SCANCODE_SPACE: return KEY_SPACE;
    case SDL_SCANCODE_MINUS: return KEY_MINUS;
    case SDL_SCANCODE_EQUALS: return KEY_EQUAL;
    case SDL_SCANCODE_LEFTBRACKET: return KEY_LEFTBRACE;
    case SDL_SCANCODE_RIGHTBRACKET: return KEY_RIGHTBRACE;
    case SDL_SCANCODE_BACKSLASH: return KEY_BACKSLASH;
    case SDL_SCANCODE_NONUSHASH: return KEY_BACKSLASH;
    case SDL_SCANCODE_SEMICOLON: return KEY_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE: return KEY_APOSTROPHE;
    case SDL_SCANCODE_GRAVE: return KEY_GRAVE;
    case SDL_SCANCODE_COMMA: return KEY_COMMA;
    case SDL_SCANCODE_PERIOD: return KEY_DOT;
    case SDL_SCANCODE_SLASH: return KEY_SLASH;
    case SDL_SCANCODE_NONUSBACKSLASH: return KEY_102ND;
    default: return -1;
    }
}

// The X server's keyboard map, read once while SDL's video runs on X11 and dropped when the
// layout changes.
class CXKeyboardMap
{
public:
    ~CXKeyboardMap() { Reset(); }

    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pState)
            xkb_state_unref(m_pState);
        if (m_pKeymap)
            xkb_keymap_unref(m_pKeymap);
        m_pState = nullptr;
        m_pKeymap = nullptr;
        m_bTried = false;
    }

    // The character the key types under Shift and Caps Lock, 0 when the map does not say.
    uint32_t CharacterOf(int nEvdevCode, int nUnshiftedKey, bool bShift, bool bCaps)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bTried)
            Load();
        if (!m_pState)
            return 0;
        // Each look-up sets the whole modifier state, so one state object serves every key.
        xkb_keycode_t unKey = xkb_keycode_t(nEvdevCode + k_nXKeycodeOffset);
        xkb_state_update_mask(m_pState, 0, 0, 0, 0, 0, m_unLayout);
        // The key must be the one SDL names: its plain character is SDL's unshifted keycode.
        uint32_t unPlain = xkb_state_key_get_utf32(m_pState, unKey);
        uint32_t unResult = 0;
        if (unPlain != 0 && int(unPlain) == nUnshiftedKey) {
            xkb_mod_mask_t unDepressed = bShift ? m_unShiftMask : 0;
            xkb_mod_mask_t unLocked = bCaps ? m_unLockMask : 0;
            xkb_state_update_mask(m_pState, unDepressed, 0, unLocked, 0, 0, m_unLayout);
            uint32_t unChar = xkb_state_key_get_utf32(m_pState, unKey);
            if (unChar >= 0x20 && unChar != 0x7F)
                unResult = unChar;
        }
        return unResult;
    }

private:
    void Load()
    {
        m_bTried = true;
        const char *pszDriver = SDL_GetCurrentVideoDriver();
        if (!pszDriver || strcmp(pszDriver, "x11") != 0)
            return;
        xcb_connection_t *pConn = xcb_connect(nullptr, nullptr);
        if (!pConn || xcb_connection_has_error(pConn)) {
            if (pConn)
                xcb_disconnect(pConn);
            return;
        }
        xkb_context *pContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (pContext &&
            xkb_x11_setup_xkb_extension(pConn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
            int32_t nDevice = xkb_x11_get_core_keyboard_device_id(pConn);
            if (nDevice >= 0)
                m_pKeymap = xkb_x11_keymap_new_from_device(pContext, pConn, nDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
            if (m_pKeymap) {
                // The layout the keyboard is on now.
                if (xkb_state *pState = xkb_x11_state_new_from_device(m_pKeymap, pConn, nDevice)) {
                    m_unLayout = xkb_state_serialize_layout(pState, XKB_STATE_LAYOUT_EFFECTIVE);
                    xkb_state_unref(pState);
                }
                xkb_mod_index_t unShift = xkb_keymap_mod_get_index(m_pKeymap, XKB_MOD_NAME_SHIFT);
                xkb_mod_index_t unLock = xkb_keymap_mod_get_index(m_pKeymap, XKB_MOD_NAME_CAPS);
                m_unShiftMask = unShift == XKB_MOD_INVALID ? 0 : (1u << unShift);
                m_unLockMask = unLock == XKB_MOD_INVALID ? 0 : (1u << unLock);
                m_pState = xkb_state_new(m_pKeymap);
            }
        }
        if (pContext)
            xkb_context_unref(pContext);
        xcb_disconnect(pConn);
    }

    std::mutex m_mutex;
    bool m_bTried = false;
    xkb_keymap *m_pKeymap = nullptr;
    xkb_state *m_pState = nullptr;  // reused by every look-up
    xkb_layout_index_t m_unLayout = 0;
    xkb_mod_mask_t m_unShiftMask = 0, m_unLockMask = 0;
};

CXKeyboardMap &XKeyboardMap()
{
    static CXKeyboardMap s_map;
    return s_map;
}

} // namespace

int KlGetKeyFromScancode(int nScancode, uint16 unModifiers)
{
    int nSdl2Scancode = KlScancodeToSdl2(nScancode);
    int nKey = (int)SDL_GetKeyFromScancode((SDL_Scancode)nSdl2Scancode);
    bool bShift = (unModifiers & KMOD_SHIFT) != 0;
    bool bCaps = (unModifiers & KMOD_CAPS) != 0;
    if (!bShift && !bCaps)
        return nKey;
    int nEvdev = EvdevCodeOfScancode(nSdl2Scancode);
    if (nEvdev >= 0) {
        if (uint32_t unChar = XKeyboardMap().CharacterOf(nEvdev, nKey, bShift, bCaps))
            return int(unChar);
    }
    // Without the X map: Shift and Caps Lock cancel each other on letters, as a keyboard types them.
    if (nKey >= 'a' && nKey <= 'z' && bShift != bCaps)
        nKey -= 'a' - 'A';
    return nKey;
}

void KlResetKeyboardMap()
{
    XKeyboardMap().Reset();
}
