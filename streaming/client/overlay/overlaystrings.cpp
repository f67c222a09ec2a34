// The overlay string table and its lookup.
#include "streaming/client/overlay/overlaystrings.h"

#include "streaming/client/overlay/overlayelement.h"
#include "tstdlib/langs.h"

namespace {

const OverlayString_t k_rgStrings[k_nOverlayStrings] = {
    {"change_key_binding", LocalizableText("Press a new key")},
    {"colorpicker_instructions", LocalizableText("Pick a color for touch controls")},
    {"controller_label", LocalizableText("Virtual Controller")},
    {"controller_instructions", LocalizableText("Press B to close")},
    {"gesture_list", LocalizableText("Gesture List")},
    {"keyboard_label", LocalizableText("Virtual Keyboard")},
    {"keyboard_instructions", LocalizableText("Press B to close")},
    {"layout_controls", LocalizableText("Layout Controls")},
    {"menu_enable_touch", LocalizableText("Enable Touch Controls")},
    {"menu_disable_touch", LocalizableText("Disable Touch Controls")},
    {"menu_stop_streaming", LocalizableText("Stop Streaming")},
    {"menu_stop_game", LocalizableText("Stop Game")},
    {"menu_change_key_binding", LocalizableText("Change Key Binding")},
    {"menu_cancel", LocalizableText("Cancel")},
    {"mouse", LocalizableText("Mouse")},
    {"FCTConnected_Title", LocalizableText("CONNECTED")},
    {"FCTConnected_Who", LocalizableText("WHO'S PLAYING?")},
    {"FCTConnected_OK", LocalizableText("Let's go!")},
    {"FCTConnected_MissingInput", LocalizableText("Make sure you have a controller!")},
    {"FCTConnected_WarringInput",
     LocalizableText("You and your friend are sharing the keyboard and mouse, you may want to plug in a controller!")},
    {"FCTInputDisabled_Title", LocalizableText("Please hold...")},
    {"FCTInputDisabled_Text", LocalizableText("Input is temporarily disabled while the host is busy.")},
    {"CaptureFailed_Title", LocalizableText("Capture Failed")},
    {"CaptureFailed_Quit", LocalizableText("Quit")},
    {"TIP", LocalizableText("TIP")},
    {"try_it_now", LocalizableText("Try it now!")},
    {"touch_controller", LocalizableText("Touch Controller")},
    {"tray_instructions1", LocalizableText("Drag controls to place them on-screen")},
    {"tray_instructions2", LocalizableText("Change actions in Lounge View Controller Configuration")},
    {"tray_edit_layout", LocalizableText("Edit Layout")},
    {"tray_cancel", LocalizableText("Cancel")},
    {"tray_menu_copy", LocalizableText("Copy Layout")},
    {"tray_menu_paste", LocalizableText("Paste Layout")},
    {"tray_menu_reset", LocalizableText("Reset Layout")},
    {"inspector_tooltip", LocalizableText("Drag Me")},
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
