#!/usr/bin/python3
# Writes the overlay glyph artwork (one SVG per glyph name; make_rasters.py draws the seven
# PNG and JPEG images) into this folder. The drawings are our own: simple shapes in a 64-unit design box (or the glyph's design size), white or
# single-coloured so that elements can tint them, frames as rounded gradient panels whose
# corners fit in a quarter of the picture (they are drawn as nine-grids).
import os

HERE = os.path.dirname(os.path.abspath(__file__))
GREY, WHITE, RED = "#c3c8cf", "#ffffff", "#e0302a"

PROLOGUE = '<?xml version="1.0" encoding="UTF-8"?>\n'

def svg(w, h, body, vb=None, prologue=True):
    vb = vb or "0 0 %g %g" % (w, h)
    return ((PROLOGUE if prologue else "") + '<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="%s">%s</svg>\n'
            % (w, h, vb, body))

def panel(w, h, top, bottom, stroke=None, radius=None, opacity=1.0):
    r = radius if radius is not None else min(w, h) * 0.2
    s = ('<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
         '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % (top, bottom))
    sw = max(1.0, min(w, h) / 28.0)
    if stroke:
        s += ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#g)" fill-opacity="%g" stroke="%s" '
              'stroke-width="%g"/>' % (sw / 2, sw / 2, w - sw, h - sw, r, opacity, stroke, sw))
    else:
        s += '<rect x="0" y="0" width="%g" height="%g" rx="%g" fill="url(#g)" fill-opacity="%g"/>' % (w, h, r, opacity)
    return svg(w, h, s, prologue=False)

FRAME_LOOKS = {
    "default": ("#4b5563", "#2a313a", "#6b7785"),
    "focused": ("#3f93dc", "#1f5f9a", "#ffffff"),
    "selected": ("#3f93dc", "#1f5f9a", "#ffffff"),
    "pressed": ("#e9edf2", "#c3cbd3", None),
    "off": ("#3a3f46", "#24282e", "#4c535c"),
}

def frame(w, h, look):
    top, bottom, stroke = FRAME_LOOKS[look]
    return panel(w, h, top, bottom, stroke)

def icon64(body, colour=WHITE, size=64):
    return svg(size, size, '<g fill="none" stroke="%s" stroke-width="4" stroke-linecap="round" '
               'stroke-linejoin="round">%s</g>' % (colour, body.replace("FILL", colour)), "0 0 64 64")

# Shapes in the 64-unit box; FILL stands for the glyph's colour.
CONTROLLER = ('<path d="M18 20 H46 C56 20 60 32 60 42 C60 50 54 52 50 47 L45 40 H19 L14 47 C10 52 4 50 4 42 '
              'C4 32 8 20 18 20 Z"/><path d="M17 27 V35 M13 31 H21"/><circle cx="44" cy="29" r="2" fill="FILL"/>'
              '<circle cx="49" cy="34" r="2" fill="FILL"/>')
MOUSE = ('<rect x="20" y="8" width="24" height="40" rx="12"/><path d="M32 8 V22"/>')
KEYBOARD = ('<rect x="4" y="16" width="56" height="32" rx="5"/><path d="M12 26 H14 M21 26 H23 M30 26 H32 M39 26 H41 '
            'M48 26 H50 M12 33 H14 M21 33 H23 M30 33 H32 M39 33 H41 M48 33 H50 M20 41 H44"/>')
ARROW = '<path d="M40 12 L20 32 L40 52"/>'
POWER = '<path d="M22 18 A18 18 0 1 0 42 18"/><path d="M32 8 V32"/>'
PLAY = '<path d="M22 14 L50 32 L22 50 Z" fill="FILL"/>'
PASTE = ('<rect x="14" y="12" width="36" height="44" rx="4"/><rect x="24" y="7" width="16" height="10" rx="3" '
         'fill="FILL"/><path d="M22 30 H42 M22 38 H42 M22 46 H34"/>')
CURSOR = '<path d="M16 8 L16 50 L27 40 L35 56 L42 52 L34 37 L48 36 Z" fill="FILL"/>'
RECORD = '<circle cx="32" cy="32" r="20" fill="FILL" stroke="none"/>'
SPEAKER = '<path d="M8 24 H18 L32 12 V52 L18 40 H8 Z" fill="FILL"/>'
MIC = '<rect x="24" y="6" width="16" height="32" rx="8" fill="FILL"/><path d="M14 30 A18 18 0 0 0 50 30 M32 48 V58 M22 58 H42"/>'
TRACKPAD = '<rect x="8" y="10" width="48" height="44" rx="6"/><path d="M8 44 H56 M32 44 V54"/>'

def speed(n):
    bars = "".join('<rect x="%d" y="%d" width="6" height="%d" fill="FILL" stroke="none"/>' % (40 + 7 * i, 40 - 6 * i, 12 + 6 * i)
                   for i in range(n))
    return MOUSE.replace('x="20"', 'x="6"').replace("M32 8", "M18 8") + bars

CONTROLLER_ICONS = {
    "controller": CONTROLLER,
    "controllermouse": '<g transform="translate(-2 -4) scale(0.7)">%s</g><g transform="translate(30 26) scale(0.55)">%s</g>' % (CONTROLLER, MOUSE),
    "keyboard": KEYBOARD,
    "mousecontroller": '<g transform="translate(-4 2) scale(0.7)">%s</g><g transform="translate(24 22) scale(0.6)">%s</g>' % (MOUSE, CONTROLLER),
    "mousespeed1": speed(1), "mousespeed2": speed(2), "mousespeed3": speed(3),
    "movemouse": CURSOR + '<path d="M52 10 L58 16 L52 22 M46 16 H58"/>',
    "movemouseoff": CURSOR + '<path d="M8 8 L56 56"/>',
    "paste": PASTE, "play": PLAY, "power": POWER, "record": RECORD,
}

def main():
    g = {}
    # Frames and panels (nine-grids).
    for look in ("default", "pressed"):
        g["button" if look == "default" else "button_pressed"] = frame(144, 57, look)
    g["button_selected"] = frame(144, 57, "selected")
    for look in ("default", "focused", "pressed"):
        g["link_touch_large_button_" + look] = frame(200, 200, look)
        g["zev_controlleroverlay_button_" + look] = frame(60, 60, look)
        g["zev_controlleroverlay_keyboardbutton_" + look] = frame(32, 32, look)
        g["zev_controlleroverlay_powerbutton_" + look] = frame(250, 40, look)
    for look in ("default", "focused", "pressed", "off"):
        g["zev_controlleroverlay_audiobutton_" + look] = frame(28, 28, look)
    g["zev_controlleroverlay_bar"] = panel(100, 100, "#2f3742", "#1c2128", "#48525e")
    g["zev_controlleroverlay_performance_overlay"] = panel(64, 64, "#000000", "#000000", None, 10, 0.6)
    g["dialog_background"] = panel(27, 27, "#262d36", "#171b21", "#3a434e", 5)
    g["toast_background"] = panel(18, 18, "#262d36", "#171b21", None, 4)
    g["tooltip_background"] = panel(32, 32, "#000000", "#000000", None, 6)
    corners_out = '<path d="M5 11 V5 H11 M17 5 H23 V11 M23 17 V23 H17 M11 23 H5 V17" fill="none" stroke="#ffffff" stroke-width="2.5"/>'
    corners_in = '<path d="M5 11 H11 V5 M17 5 V11 H23 M23 17 H17 V23 M11 23 V17 H5" fill="none" stroke="#ffffff" stroke-width="2.5"/>'
    # Drawn in a 28-unit box but stored as 518 x 518 documents; the table lays them out at 28 x 28.
    g["zev_controlleroverlay_fullscreen"] = svg(518, 518, '<rect width="28" height="28" rx="5" fill="#2a313a"/>' + corners_out, "0 0 28 28")
    g["zev_controlleroverlay_windowed"] = svg(518, 518, '<rect width="28" height="28" rx="5" fill="#2a313a"/>' + corners_in, "0 0 28 28")

    # Controller-overlay icons, 60 x 60: grey by default, white focused, red record.
    for name, body in CONTROLLER_ICONS.items():
        for state, colour in (("default", GREY), ("focus", WHITE)):
            if name == "record":
                colour = RED if state == "focus" else "#b8322c"
            g["zev_controlleroverlay_icon%s_%s" % (name, state)] = icon64(body, colour, 60)

    # Audio, microphone and volume, 28 x 28; the knob and the tracks.
    g["zev_controlleroverlay_mic_on"] = icon64(MIC, WHITE, 28)
    g["zev_controlleroverlay_mic_off"] = icon64(MIC + '<path d="M8 6 L56 58" stroke="%s"/>' % RED, WHITE, 28)
    g["zev_controlleroverlay_volume_on"] = icon64(SPEAKER + '<path d="M40 22 A14 14 0 0 1 40 42 M46 14 A24 24 0 0 1 46 50"/>', WHITE, 28)
    g["zev_controlleroverlay_volume_off"] = icon64(SPEAKER + '<path d="M40 24 L56 40 M56 24 L40 40" stroke="%s"/>' % RED, WHITE, 28)
    g["zev_controlleroverlay_audioknob"] = svg(16, 16, '<circle cx="8" cy="8" r="7" fill="#ffffff" stroke="#9aa3ad" stroke-width="1"/>')
    g["zev_controlleroverlay_audiotrack"] = svg(28, 88, '<rect x="11" y="4" width="6" height="80" rx="3" fill="#ffffff" fill-opacity="0.35"/>')
    g["zev_controlleroverlay_audiotrack_horizontal"] = svg(195, 35, '<rect x="6" y="14.5" width="183" height="6" rx="3" fill="#ffffff" fill-opacity="0.35"/>')
    g["link_touch_audiotrack"] = svg(28, 88, '<rect x="10" y="4" width="8" height="80" rx="4" fill="#ffffff" fill-opacity="0.5"/>')
    g["link_touch_iconpower"] = icon64(POWER)

    # Button prompts.
    g["a_button"] = svg(24, 24, '<circle cx="12" cy="12" r="11" fill="#ffffff"/><path d="M7.5 17.5 L12 6 L16.5 17.5 M9.2 13.5 H14.8" '
                        'fill="none" stroke="#1b1f24" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>')
    g["a_button_ps4"] = svg(20, 20, '<circle cx="10" cy="10" r="9.5" fill="#ffffff"/><path d="M6 6 L14 14 M14 6 L6 14" '
                            'stroke="#1b1f24" stroke-width="2" stroke-linecap="round"/>')

    # Plain symbols drawn at the element's size and tinted by it.
    g["arrow_left"] = icon64(ARROW)
    g["arrow_right"] = icon64('<path d="M24 12 L44 32 L24 52"/>')
    g["auto_fade"] = icon64('<circle cx="32" cy="32" r="22"/><path d="M32 10 A22 22 0 0 1 32 54 Z" fill="FILL"/>')
    g["circle"] = svg(64, 64, '<circle cx="32" cy="32" r="30" fill="#ffffff"/>')
    g["circle_big"] = svg(128, 128, '<circle cx="64" cy="64" r="62" fill="#ffffff"/>')
    g["square"] = svg(64, 64, '<rect width="64" height="64" fill="#ffffff"/>')
    g["rectangle"] = svg(64, 32, '<rect width="64" height="32" fill="#ffffff"/>')
    g["diagonal_line"] = svg(64, 64, '<path d="M2 62 L62 2" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>')
    g["clipboard_paste"] = icon64(PASTE)
    g["keyboard"] = icon64(KEYBOARD)
    g["controller"] = icon64(CONTROLLER)
    g["controller_button"] = icon64('<circle cx="32" cy="32" r="20" fill="FILL" fill-opacity="0.3"/><circle cx="32" cy="32" r="20"/>')
    g["controller_detailed"] = icon64(CONTROLLER + '<circle cx="24" cy="40" r="4"/><circle cx="40" cy="40" r="4"/><path d="M26 26 H30 M34 26 H38"/>')
    g["mouse"] = icon64(MOUSE + '<path d="M32 48 V56"/>')
    g["mouse_offscreen"] = icon64(MOUSE + '<path d="M8 8 L56 56"/>')
    g["mouse_onscreen"] = icon64('<rect x="4" y="6" width="56" height="40" rx="4"/><path d="M24 56 H40 M32 46 V56"/>'
                                 '<path d="M26 14 L26 36 L31 31 L35 39 L38 37 L34 30 L41 29 Z" fill="FILL" stroke-width="2"/>')
    g["multitouch"] = icon64('<circle cx="20" cy="22" r="8"/><circle cx="44" cy="22" r="8"/><path d="M10 50 C16 40 48 40 54 50"/>')
    g["pad"] = icon64('<path d="M24 6 H40 V24 H58 V40 H40 V58 H24 V40 H6 V24 H24 Z"/>')
    g["pinch_zoom"] = icon64('<path d="M10 10 L26 26 M10 10 H20 M10 10 V20 M54 54 L38 38 M54 54 H44 M54 54 V44"/>')
    g["playback"] = icon64(PLAY + '<rect x="4" y="4" width="56" height="56" rx="8"/>')
    g["performance_overlay"] = icon64('<path d="M6 56 H58 M6 56 V8"/><path d="M10 44 L22 30 L32 38 L44 18 L56 26"/>')
    g["record"] = svg(64, 64, '<circle cx="32" cy="32" r="26" fill="%s"/>' % RED)
    g["rumble"] = icon64('<rect x="20" y="10" width="24" height="44" rx="4"/><path d="M10 22 L6 32 L10 42 M54 22 L58 32 L54 42"/>')
    g["rumble_off"] = icon64('<rect x="20" y="10" width="24" height="44" rx="4"/><path d="M8 8 L56 56"/>')
    g["gyroscope"] = icon64('<circle cx="32" cy="32" r="24"/><ellipse cx="32" cy="32" rx="24" ry="9"/><circle cx="32" cy="32" r="4" fill="FILL"/>')
    g["magnifying_glass"] = icon64('<circle cx="26" cy="26" r="16"/><path d="M38 38 L56 56" stroke-width="6"/>')
    g["icon_x"] = svg(50, 50, '<path d="M10 10 L40 40 M40 10 L10 40" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>')
    g["kelvo_logo"] = svg(64, 64, '<circle cx="32" cy="32" r="30" fill="#ffffff"/><path d="M22 16 V48 M22 34 L42 16 M28 29 L44 48" '
                          'stroke="#1a2a3c" stroke-width="6" stroke-linecap="round" fill="none"/>')
    g["virtual_controller"] = icon64('<rect x="4" y="10" width="56" height="44" rx="6"/><circle cx="18" cy="38" r="6"/><circle cx="46" cy="24" r="3" fill="FILL"/><circle cx="46" cy="36" r="3" fill="FILL"/>')
    g["virtual_cursor"] = svg(32, 32, '<path d="M6 3 L6 26 L12 20 L17 29 L21 27 L16 18 L24 18 Z" fill="#ffffff" stroke="#000000" stroke-width="1.5" stroke-linejoin="round"/>')
    g["virtual_trackpad"] = icon64(TRACKPAD)
    for name, n in (("low", 1), ("normal", 2), ("high", 3)):
        g["trackpad_sensitivity_" + name] = icon64(TRACKPAD.replace('<path d="M8 44 H56 M32 44 V54"/>', "") +
            "".join('<circle cx="%d" cy="32" r="4" fill="FILL"/>' % (32 + (i - (n - 1) / 2) * 12) for i in range(n)))
    g["warning_icon"] = svg(23, 24, '<path d="M11.5 1.5 L22 22 H1 Z" fill="#f2c12e" stroke="#1e1e1e" stroke-width="1" stroke-linejoin="round"/>'
                            '<rect x="10.4" y="8" width="2.2" height="8" rx="1" fill="#1e1e1e"/><circle cx="11.5" cy="19" r="1.3" fill="#1e1e1e"/>')

    for name, text in g.items():
        with open(os.path.join(HERE, name + ".svg"), "w") as f:
            f.write(text)
    print(len(g), "glyphs")

main()
