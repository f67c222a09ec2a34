// The glyph table. Each glyph is a small SVG document of our own, chosen by role: frames and
// panels stretch as nine-grids (corners a quarter of the image), symbols are drawn at the size
// of the area they fill and tinted by the element.
#include "streaming/client/overlay/overlayglyphs.h"

#include <cstring>

namespace {

// Frames (nine-grid): rounded panel with a vertical gradient, in three looks.
const char k_szFrameDefault[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
    "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
    "<stop offset=\"0\" stop-color=\"#4a5563\"/><stop offset=\"1\" stop-color=\"#2b323b\"/></linearGradient></defs>"
    "<rect x=\"1\" y=\"1\" width=\"62\" height=\"62\" rx=\"10\" fill=\"url(#g)\" stroke=\"#6b7785\" stroke-width=\"2\"/></svg>";
const char k_szFrameFocused[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
    "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
    "<stop offset=\"0\" stop-color=\"#3d8fd6\"/><stop offset=\"1\" stop-color=\"#1f5f99\"/></linearGradient></defs>"
    "<rect x=\"1\" y=\"1\" width=\"62\" height=\"62\" rx=\"10\" fill=\"url(#g)\" stroke=\"#ffffff\" stroke-width=\"2\"/></svg>";
const char k_szFramePressed[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
    "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
    "<stop offset=\"0\" stop-color=\"#e8edf2\"/><stop offset=\"1\" stop-color=\"#c4ccd4\"/></linearGradient></defs>"
    "<rect x=\"1\" y=\"1\" width=\"62\" height=\"62\" rx=\"10\" fill=\"url(#g)\"/></svg>";
// Dark panels for dialogs and toasts; a black box for tooltips; a pad outline.
const char k_szPanelDark[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
    "<rect x=\"0\" y=\"0\" width=\"64\" height=\"64\" rx=\"12\" fill=\"#1b2129\" fill-opacity=\"0.94\"/></svg>";
const char k_szPanelBlack[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
    "<rect x=\"0\" y=\"0\" width=\"64\" height=\"64\" rx=\"10\" fill=\"#000000\"/></svg>";
const char k_szPadOutline[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
    "<rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"12\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"3\"/></svg>";
// Symbols: a white disc (tinted by its element), a red disc, a yellow warning sign.
const char k_szDiscWhite[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
    "<circle cx=\"32\" cy=\"32\" r=\"28\" fill=\"#ffffff\"/></svg>";
const char k_szDiscRed[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
    "<circle cx=\"32\" cy=\"32\" r=\"24\" fill=\"#e0302a\"/></svg>";
const char k_szWarning[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"23\" height=\"24\" viewBox=\"0 0 23 24\">"
    "<path d=\"M11.5 1 L22 22 L1 22 Z\" fill=\"#f2c12e\" stroke=\"#202020\" stroke-width=\"1\"/>"
    "<rect x=\"10.5\" y=\"8\" width=\"2\" height=\"8\" fill=\"#202020\"/><rect x=\"10.5\" y=\"18\" width=\"2\" height=\"2\" fill=\"#202020\"/></svg>";

const OverlayGlyph_t k_rgGlyphs[k_nOverlayGlyphs] = {
    { "a_button", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "a_button_ps4", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "arrow_left", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "arrow_right", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "auto_fade", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "button", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 144, 57, true } },
    { "button_pressed", { k_szFramePressed, sizeof(k_szFramePressed) - 1, 144, 57, true } },
    { "button_selected", { k_szFrameFocused, sizeof(k_szFrameFocused) - 1, 144, 57, true } },
    { "circle", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "circle_big", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "clipboard_paste", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "color_swatch", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "colorwheel", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "controller", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "controller_button", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "controller_detailed", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "diagonal_line", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "dialog_background", { k_szPanelDark, sizeof(k_szPanelDark) - 1, 27, 27, true } },
    { "guest_avatar", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "gyroscope", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "hue_gradient", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "keyboard", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "icon_x", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "inspector", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "link_touch_iconpower", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "link_touch_audiotrack", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "link_touch_large_button_default", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 200, 200, true } },
    { "link_touch_large_button_focused", { k_szFrameFocused, sizeof(k_szFrameFocused) - 1, 200, 200, true } },
    { "link_touch_large_button_pressed", { k_szFramePressed, sizeof(k_szFramePressed) - 1, 200, 200, true } },
    { "magnifying_glass", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "mouse", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "mouse_offscreen", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "mouse_onscreen", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "multitouch", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "pad", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "pinch_zoom", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "playback", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "performance_overlay", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "record", { k_szDiscRed, sizeof(k_szDiscRed) - 1, 0, 0, false } },
    { "rectangle", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "rumble", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "rumble_off", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_audiobutton_default", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 28, 28, true } },
    { "zev_controlleroverlay_audiobutton_focused", { k_szFrameFocused, sizeof(k_szFrameFocused) - 1, 28, 28, true } },
    { "zev_controlleroverlay_audiobutton_off", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 28, 28, true } },
    { "zev_controlleroverlay_audiobutton_pressed", { k_szFramePressed, sizeof(k_szFramePressed) - 1, 28, 28, true } },
    { "zev_controlleroverlay_audioknob", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_audiotrack", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_audiotrack_horizontal", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_bar", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 100, 100, true } },
    { "zev_controlleroverlay_button_default", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 60, 60, true } },
    { "zev_controlleroverlay_button_focused", { k_szFrameFocused, sizeof(k_szFrameFocused) - 1, 60, 60, true } },
    { "zev_controlleroverlay_button_pressed", { k_szFramePressed, sizeof(k_szFramePressed) - 1, 60, 60, true } },
    { "zev_controlleroverlay_fullscreen", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 28, 28, true } },
    { "zev_controlleroverlay_iconcontroller_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconcontroller_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconcontrollermouse_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconcontrollermouse_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconkeyboard_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconkeyboard_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmousecontroller_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmousecontroller_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmousespeed1_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmousespeed1_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmousespeed2_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmousespeed2_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmousespeed3_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmousespeed3_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmovemouse_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmovemouse_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmovemouseoff_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconmovemouseoff_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconpaste_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconpaste_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconplay_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconplay_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconpower_default", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconpower_focus", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconrecord_default", { k_szDiscRed, sizeof(k_szDiscRed) - 1, 0, 0, false } },
    { "zev_controlleroverlay_iconrecord_focus", { k_szDiscRed, sizeof(k_szDiscRed) - 1, 0, 0, false } },
    { "zev_controlleroverlay_keyboardbutton_default", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 32, 32, true } },
    { "zev_controlleroverlay_keyboardbutton_focused", { k_szFrameFocused, sizeof(k_szFrameFocused) - 1, 32, 32, true } },
    { "zev_controlleroverlay_keyboardbutton_pressed", { k_szFramePressed, sizeof(k_szFramePressed) - 1, 32, 32, true } },
    { "zev_controlleroverlay_mic_off", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_mic_on", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_performance_overlay", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 0, 0, true } },
    { "zev_controlleroverlay_powerbutton_default", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 250, 40, true } },
    { "zev_controlleroverlay_powerbutton_focused", { k_szFrameFocused, sizeof(k_szFrameFocused) - 1, 250, 40, true } },
    { "zev_controlleroverlay_powerbutton_pressed", { k_szFramePressed, sizeof(k_szFramePressed) - 1, 250, 40, true } },
    { "zev_controlleroverlay_volume_off", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_volume_on", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "zev_controlleroverlay_windowed", { k_szFrameDefault, sizeof(k_szFrameDefault) - 1, 28, 28, true } },
    { "square", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "toast_background", { k_szPanelDark, sizeof(k_szPanelDark) - 1, 18, 18, true } },
    { "tooltip_background", { k_szPanelBlack, sizeof(k_szPanelBlack) - 1, 32, 32, true } },
    { "trackpad", { k_szPadOutline, sizeof(k_szPadOutline) - 1, 80, 80, true } },
    { "trackpad_sensitivity_high", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "trackpad_sensitivity_low", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "trackpad_sensitivity_normal", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "kelvo_logo", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "vertical_slider", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "virtual_controller", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "virtual_cursor", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "virtual_trackpad", { k_szDiscWhite, sizeof(k_szDiscWhite) - 1, 0, 0, false } },
    { "warning_icon", { k_szWarning, sizeof(k_szWarning) - 1, 0, 0, false } },
};

bool BNameEquals(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
        if (ca >= 'A' && ca <= 'Z')
            ca = (unsigned char)(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = (unsigned char)(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

} // namespace

const OverlayImageSource_t *FindOverlayGlyph(const char *pszName)
{
    if (!pszName || !*pszName)
        return nullptr;
    for (const OverlayGlyph_t &glyph : k_rgGlyphs)
        if (BNameEquals(glyph.m_pszName, pszName))
            return &glyph.m_Source;
    return nullptr;
}

const OverlayGlyph_t *GetOverlayGlyphTable()
{
    return k_rgGlyphs;
}
