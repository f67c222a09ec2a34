// The overlay string table and its lookup.
#include "streaming/client/overlay/overlaystrings.h"

#include "streaming/client/overlay/overlayelement.h"
#include "tstdlib/langs.h"

namespace {

const OverlayString_t k_rgStrings[k_nOverlayStrings] = {
    {"change_key_binding", "Press a new key"},
    {"colorpicker_instructions", "Pick a color for touch controls"},
    {"controller_label", "Virtual Controller"},
    {"controller_instructions", "Press B to close"},
    {"gesture_list", "Gesture List"},
    {"keyboard_label", "Virtual Keyboard"},
    {"keyboard_instructions", "Press B to close"},
    {"layout_controls", "Layout Controls"},
    {"menu_enable_touch", "Enable Touch Controls"},
    {"menu_disable_touch", "Disable Touch Controls"},
    {"menu_stop_streaming", "Stop Streaming"},
    {"menu_stop_game", "Stop Game"},
    {"menu_change_key_binding", "Change Key Binding"},
    {"menu_cancel", "Cancel"},
    {"mouse", "Mouse"},
    {"FCTConnected_Title", "CONNECTED"},
    {"FCTConnected_Who", "WHO'S PLAYING?"},
    {"FCTConnected_OK", "Let's go!"},
    {"FCTConnected_MissingInput", "Make sure you have a controller!"},
    {"FCTConnected_WarringInput",
     "You and your friend are sharing the keyboard and mouse, you may want to plug in a controller!"},
    {"FCTInputDisabled_Title", "Please hold..."},
    {"FCTInputDisabled_Text", "Input is temporarily disabled while the host is busy."},
    {"CaptureFailed_Title", "Capture Failed"},
    {"CaptureFailed_Quit", "Quit"},
    {"TIP", "TIP"},
    {"try_it_now", "Try it now!"},
    {"touch_controller", "Touch Controller"},
    {"tray_instructions1", "Drag controls to place them on-screen"},
    {"tray_instructions2", "Change actions in Lounge View Controller Configuration"},
    {"tray_edit_layout", "Edit Layout"},
    {"tray_cancel", "Cancel"},
    {"tray_menu_copy", "Copy Layout"},
    {"tray_menu_paste", "Paste Layout"},
    {"tray_menu_reset", "Reset Layout"},
    {"inspector_tooltip", "Drag Me"},
};

} // namespace

const char *LocalizeOverlayString(const char *pszKey)
{
    if (!pszKey)
        return "";
    for (const OverlayString_t &row : k_rgStrings)
        if (BOverlayNameEquals(row.m_pszKey, pszKey))
            return Localize(GetCurrentLocale(), row.m_pszEnglish);
    return pszKey;
}

const OverlayString_t *GetOverlayStringTable()
{
    return k_rgStrings;
}
