// The glyph table: 105 built-in images by name, each a picture of our own under
// assets/overlay/glyphs/ (linked in at build time: 98 SVG documents, 6 PNGs and a JPEG), with
// its layout size and nine-grid flag. A row of size 0 x 0 takes the size its element asks for:
// an SVG is rasterised to cover it, a raster keeps its own pixels and is scaled when drawn.
// Frames and panels stretch as nine-grids (corners a quarter of the image); symbols are drawn at
// the size of the area they fill and tinted by the element.
#include "streaming/client/overlay/overlayglyphs.h"

#include <cstring>

#include "kbase/dbg.h"

// Made at build time from assets/overlay/glyphs (glyphdata.cmake).
bool FindOverlayGlyphArtwork(const char *pszName, const void **ppData, uint64 *pcubData);

namespace {

struct GlyphRow_t {
    const char *m_pszName;
    int32 m_nWidth, m_nHeight;
    bool m_bNineGrid;
};

const GlyphRow_t k_rgGlyphRows[k_nOverlayGlyphs] = {
    { "a_button", 0, 0, false },
    { "a_button_ps4", 0, 0, false },
    { "arrow_left", 0, 0, false },
    { "arrow_right", 0, 0, false },
    { "auto_fade", 0, 0, false },
    { "button", 144, 57, true },
    { "button_pressed", 144, 57, true },
    { "button_selected", 144, 57, true },
    { "circle", 0, 0, false },
    { "circle_big", 0, 0, false },
    { "clipboard_paste", 0, 0, false },
    { "color_swatch", 0, 0, false },
    { "colorwheel", 0, 0, false },
    { "controller", 0, 0, false },
    { "controller_button", 0, 0, false },
    { "controller_detailed", 0, 0, false },
    { "diagonal_line", 0, 0, false },
    { "dialog_background", 27, 27, true },
    { "guest_avatar", 0, 0, false },
    { "gyroscope", 0, 0, false },
    { "hue_gradient", 0, 0, false },
    { "keyboard", 0, 0, false },
    { "icon_x", 0, 0, false },
    { "inspector", 0, 0, false },
    { "link_touch_iconpower", 0, 0, false },
    { "link_touch_audiotrack", 0, 0, false },
    { "link_touch_large_button_default", 200, 200, true },
    { "link_touch_large_button_focused", 200, 200, true },
    { "link_touch_large_button_pressed", 200, 200, true },
    { "magnifying_glass", 0, 0, false },
    { "mouse", 0, 0, false },
    { "mouse_offscreen", 0, 0, false },
    { "mouse_onscreen", 0, 0, false },
    { "multitouch", 0, 0, false },
    { "pad", 0, 0, false },
    { "pinch_zoom", 0, 0, false },
    { "playback", 0, 0, false },
    { "performance_overlay", 0, 0, false },
    { "record", 0, 0, false },
    { "rectangle", 0, 0, false },
    { "rumble", 0, 0, false },
    { "rumble_off", 0, 0, false },
    { "zev_controlleroverlay_audiobutton_default", 28, 28, true },
    { "zev_controlleroverlay_audiobutton_focused", 28, 28, true },
    { "zev_controlleroverlay_audiobutton_off", 28, 28, true },
    { "zev_controlleroverlay_audiobutton_pressed", 28, 28, true },
    { "zev_controlleroverlay_audioknob", 0, 0, false },
    { "zev_controlleroverlay_audiotrack", 0, 0, false },
    { "zev_controlleroverlay_audiotrack_horizontal", 0, 0, false },
    { "zev_controlleroverlay_bar", 100, 100, true },
    { "zev_controlleroverlay_button_default", 60, 60, true },
    { "zev_controlleroverlay_button_focused", 60, 60, true },
    { "zev_controlleroverlay_button_pressed", 60, 60, true },
    { "zev_controlleroverlay_fullscreen", 28, 28, true },
    { "zev_controlleroverlay_iconcontroller_default", 0, 0, false },
    { "zev_controlleroverlay_iconcontroller_focus", 0, 0, false },
    { "zev_controlleroverlay_iconcontrollermouse_default", 0, 0, false },
    { "zev_controlleroverlay_iconcontrollermouse_focus", 0, 0, false },
    { "zev_controlleroverlay_iconkeyboard_default", 0, 0, false },
    { "zev_controlleroverlay_iconkeyboard_focus", 0, 0, false },
    { "zev_controlleroverlay_iconmousecontroller_default", 0, 0, false },
    { "zev_controlleroverlay_iconmousecontroller_focus", 0, 0, false },
    { "zev_controlleroverlay_iconmousespeed1_default", 0, 0, false },
    { "zev_controlleroverlay_iconmousespeed1_focus", 0, 0, false },
    { "zev_controlleroverlay_iconmousespeed2_default", 0, 0, false },
    { "zev_controlleroverlay_iconmousespeed2_focus", 0, 0, false },
    { "zev_controlleroverlay_iconmousespeed3_default", 0, 0, false },
    { "zev_controlleroverlay_iconmousespeed3_focus", 0, 0, false },
    { "zev_controlleroverlay_iconmovemouse_default", 0, 0, false },
    { "zev_controlleroverlay_iconmovemouse_focus", 0, 0, false },
    { "zev_controlleroverlay_iconmovemouseoff_default", 0, 0, false },
    { "zev_controlleroverlay_iconmovemouseoff_focus", 0, 0, false },
    { "zev_controlleroverlay_iconpaste_default", 0, 0, false },
    { "zev_controlleroverlay_iconpaste_focus", 0, 0, false },
    { "zev_controlleroverlay_iconplay_default", 0, 0, false },
    { "zev_controlleroverlay_iconplay_focus", 0, 0, false },
    { "zev_controlleroverlay_iconpower_default", 0, 0, false },
    { "zev_controlleroverlay_iconpower_focus", 0, 0, false },
    { "zev_controlleroverlay_iconrecord_default", 0, 0, false },
    { "zev_controlleroverlay_iconrecord_focus", 0, 0, false },
    { "zev_controlleroverlay_keyboardbutton_default", 32, 32, true },
    { "zev_controlleroverlay_keyboardbutton_focused", 32, 32, true },
    { "zev_controlleroverlay_keyboardbutton_pressed", 32, 32, true },
    { "zev_controlleroverlay_mic_off", 0, 0, false },
    { "zev_controlleroverlay_mic_on", 0, 0, false },
    { "zev_controlleroverlay_performance_overlay", 0, 0, true },
    { "zev_controlleroverlay_powerbutton_default", 250, 40, true },
    { "zev_controlleroverlay_powerbutton_focused", 250, 40, true },
    { "zev_controlleroverlay_powerbutton_pressed", 250, 40, true },
    { "zev_controlleroverlay_volume_off", 0, 0, false },
    { "zev_controlleroverlay_volume_on", 0, 0, false },
    { "zev_controlleroverlay_windowed", 28, 28, true },
    { "square", 0, 0, false },
    { "toast_background", 18, 18, true },
    { "tooltip_background", 32, 32, true },
    { "trackpad", 80, 80, true },
    { "trackpad_sensitivity_high", 0, 0, false },
    { "trackpad_sensitivity_low", 0, 0, false },
    { "trackpad_sensitivity_normal", 0, 0, false },
    { "kelvo_logo", 0, 0, false },
    { "vertical_slider", 0, 0, false },
    { "virtual_controller", 0, 0, false },
    { "virtual_cursor", 0, 0, false },
    { "virtual_trackpad", 0, 0, false },
    { "warning_icon", 0, 0, false },
};

// Filled once, on first use, from the rows and the linked-in artwork; never changed after.
struct GlyphTable_t {
    OverlayGlyph_t m_rgGlyphs[k_nOverlayGlyphs];
    GlyphTable_t()
    {
        for (int i = 0; i < k_nOverlayGlyphs; ++i) {
            const GlyphRow_t &row = k_rgGlyphRows[i];
            OverlayGlyph_t &glyph = m_rgGlyphs[i];
            glyph.m_pszName = row.m_pszName;
            glyph.m_Source.m_nWidth = row.m_nWidth;
            glyph.m_Source.m_nHeight = row.m_nHeight;
            glyph.m_Source.m_bNineGrid = row.m_bNineGrid;
            if (!FindOverlayGlyphArtwork(row.m_pszName, &glyph.m_Source.m_pData, &glyph.m_Source.m_cubData)) {
                glyph.m_Source.m_pData = nullptr;
                glyph.m_Source.m_cubData = 0;
            }
        }
    }
};

const GlyphTable_t &Table()
{
    static const GlyphTable_t s_Table;
    return s_Table;
}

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
    for (const OverlayGlyph_t &glyph : Table().m_rgGlyphs)
        if (BNameEquals(glyph.m_pszName, pszName))
            return &glyph.m_Source;
    return nullptr;
}

const OverlayGlyph_t *GetOverlayGlyphTable()
{
    return Table().m_rgGlyphs;
}

const OverlayImageSource_t *FindOverlayImage(const char *pszName)
{
    const OverlayImageSource_t *pImage = FindOverlayGlyph(pszName);
    if (!pImage)
        LogMessage("Couldn't find image %s\n", pszName ? pszName : "");
    return pImage;
}
