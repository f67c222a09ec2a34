#!/usr/bin/python3
# Writes the overlay's raster images into this folder: six PNGs and one JPEG, drawn here from
# simple shapes (signed distances give each edge one pixel of anti-aliasing). The PNG writer is
# our own (zlib plus the usual per-row filters); the JPEG is encoded by ImageMagick's convert
# from a PPM this script writes, with metadata stripped.
#
#   color_swatch     32 x 32   white rounded tile a colour element tints, faint dark rim
#   colorwheel      128 x 128  hue round the circle, saturation outwards, transparent outside
#   hue_gradient    256 x 32   hue from red through the spectrum back to red, opaque
#   inspector       128 x 256  colour-inspector panel: drag grip, zoomed-pixel lens, swatch, RGB bars
#   trackpad         80 x 80   translucent rounded pad with a white rim (drawn as a nine-grid)
#   vertical_slider  80 x 80   vertical track, filled below a round knob
#   guest_avatar    184 x 184  grey-blue tile with a light head-and-shoulders silhouette (JPEG)
import colorsys
import math
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    """Premultiplied RGBA floats in 0..1, composited with 'over'."""

    def __init__(self, w, h, rgba=(0, 0, 0, 0)):
        self.w, self.h = w, h
        r, g, b, a = rgba
        self.px = [[r * a, g * a, b * a, a] for _ in range(w * h)]

    def paint(self, shape, colour, alpha=1.0, box=None):
        """shape(x, y) -> signed distance in pixels (negative inside); colour is (r, g, b) or
        a function of (x, y) giving (r, g, b); box limits the pixels visited."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                cx, cy = x + 0.5, y + 0.5
                cover = min(1.0, max(0.0, 0.5 - shape(cx, cy)))
                if cover <= 0.0:
                    continue
                r, g, b = colour(cx, cy) if callable(colour) else colour
                a = cover * alpha
                p = self.px[y * self.w + x]
                p[0] = r * a + p[0] * (1 - a)
                p[1] = g * a + p[1] * (1 - a)
                p[2] = b * a + p[2] * (1 - a)
                p[3] = a + p[3] * (1 - a)

    def rows(self, with_alpha):
        out = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                vals = (r, g, b, a) if with_alpha else (r, g, b)
                row.extend(max(0, min(255, int(round(v * 255)))) for v in vals)
            out.append(bytes(row))
        return out


# Signed distances.
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def round_rect(x0, y0, x1, y1, r):
    cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def d(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def round_rect_outline(x0, y0, x1, y1, r, width):
    inner = round_rect(x0, y0, x1, y1, r)
    return lambda x, y: abs(inner(x, y)) - width / 2


def segment(ax, ay, bx, by, width):
    def d(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
    return d


def ellipse(cx, cy, rx, ry):
    # Scaled circle distance: exact enough for one pixel of edge on gentle ellipses.
    k = min(rx, ry)
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * k


def hex_rgb(s):
    return tuple(int(s[i:i + 2], 16) / 255 for i in (1, 3, 5))


WHITE = (1, 1, 1)
BLACK = (0, 0, 0)


# PNG writing: 8-bit RGB or RGBA, each row with the filter of least absolute sum.
def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filtered(row, prev, bpp):
    n = len(row)
    cands = []
    for ftype in range(5):
        out = bytearray(n)
        for i in range(n):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            pred = (0, a, b, (a + b) // 2, _paeth(a, b, c))[ftype]
            out[i] = (row[i] - pred) & 0xFF
        cands.append((sum(v if v < 128 else 256 - v for v in out), ftype, out))
    _, ftype, out = min(cands, key=lambda c: (c[0], c[1]))
    return bytes([ftype]) + bytes(out)


def write_png(name, canvas, with_alpha=True):
    rows = canvas.rows(with_alpha)
    bpp = 4 if with_alpha else 3
    raw = bytearray()
    prev = bytes(canvas.w * bpp)
    for row in rows:
        raw += _filtered(row, prev, bpp)
        prev = row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6 if with_alpha else 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(data)
    return len(data)


def write_jpeg(name, canvas, quality=85):
    rows = canvas.rows(False)
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, name + ".ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (canvas.w, canvas.h))
            for row in rows:
                f.write(row)
        out = os.path.join(HERE, name + ".jpg")
        subprocess.run(["convert", ppm, "-strip", "-interlace", "none", "-sampling-factor", "2x2",
                        "-quality", str(quality), "jpeg:" + out], check=True)
    return os.path.getsize(out)


def hue_rgb(h, s=1.0, v=1.0):
    return colorsys.hsv_to_rgb(h % 1.0, s, v)


# The pictures.
def color_swatch():
    c = Canvas(32, 32)
    c.paint(round_rect(1, 1, 31, 31, 6), WHITE)
    c.paint(round_rect_outline(1.5, 1.5, 30.5, 30.5, 5.5, 1.2), BLACK, 0.4)
    return c


def colorwheel():
    c = Canvas(128, 128)
    R = 63.0

    def colour(x, y):
        dx, dy = x - 64, y - 64
        hue = (math.atan2(dx, -dy) / (2 * math.pi)) % 1.0  # red at the top, clockwise
        return hue_rgb(hue, min(1.0, math.hypot(dx, dy) / R))
    c.paint(circle(64, 64, R), colour)
    return c


def hue_gradient():
    c = Canvas(256, 32)
    c.paint(lambda x, y: -1.0, lambda x, y: hue_rgb(x / 256.0))
    return c


def inspector():
    c = Canvas(128, 256)
    c.paint(round_rect(0, 0, 128, 256, 12), hex_rgb("#1c2128"), 0.92)
    # Drag grip along the top.
    c.paint(round_rect(0, 0, 128, 26, 12), hex_rgb("#2c343e"), box=(0, 0, 128, 26))
    c.paint(lambda x, y: y - 26, hex_rgb("#2c343e"), box=(0, 12, 128, 27))
    c.paint(round_rect_outline(0.75, 0.75, 127.25, 255.25, 11.5, 1.5), hex_rgb("#5a6573"))
    for i in range(3):
        y = 8 + i * 5
        c.paint(segment(50, y, 78, y, 2), hex_rgb("#9aa5b1"))
    # The lens: a grid of enlarged pixels inside a circle, a crosshair on the middle one.
    cx, cy, r = 64, 86, 46
    cell = 10.0
    palette = [hex_rgb(s) for s in ("#d9534f", "#f0ad4e", "#5cb85c", "#5bc0de", "#337ab7", "#9b59b6", "#e8e8e8")]

    def lens_colour(x, y):
        i, j = int((x - cx + 5 * cell) // cell), int((y - cy + 5 * cell) // cell)
        base = palette[(i * 3 + j * 5) % len(palette)]
        shade = 0.85 + 0.15 * ((i + j) % 2)
        return tuple(v * shade for v in base)
    c.paint(circle(cx, cy, r), lens_colour, box=(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))
    c.paint(round_rect_outline(cx - 5, cy - 5, cx + 5, cy + 5, 1, 2), WHITE)
    c.paint(ring(cx, cy, r, 3), hex_rgb("#d6dbe1"), box=(cx - r - 3, cy - r - 3, cx + r + 3, cy + r + 3))
    # The picked colour and its three channels.
    picked = palette[(5 * 3 + 5 * 5) % len(palette)]
    c.paint(round_rect(14, 146, 114, 176, 5), picked)
    c.paint(round_rect_outline(14, 146, 114, 176, 5, 1.5), WHITE, 0.6)
    for k, (chan, col) in enumerate(((picked[0], "#e0443e"), (picked[1], "#49b85b"), (picked[2], "#3f8fe0"))):
        y = 196 + k * 18
        c.paint(round_rect(14, y, 114, y + 8, 4), WHITE, 0.15)
        c.paint(round_rect(14, y, 14 + max(8, 100 * chan), y + 8, 4), hex_rgb(col))
    return c


def trackpad():
    c = Canvas(80, 80)
    c.paint(round_rect(2, 2, 78, 78, 14), WHITE, 0.08)
    c.paint(round_rect_outline(3.5, 3.5, 76.5, 76.5, 12.5, 3), WHITE)
    return c


def vertical_slider():
    c = Canvas(80, 80)
    top, bottom, knob = 8, 72, 32
    c.paint(round_rect(36, top, 44, bottom, 4), WHITE, 0.3)
    c.paint(round_rect(36, knob, 44, bottom, 4), WHITE, 0.9)
    for y in range(top + 4, bottom, 12):
        c.paint(segment(24, y, 29, y, 1.5), WHITE, 0.45)
    c.paint(circle(40, knob + 1.5, 12.5), BLACK, 0.35)
    c.paint(circle(40, knob, 11), WHITE)
    c.paint(ring(40, knob, 11, 1.5), hex_rgb("#9aa3ad"))
    return c


def guest_avatar():
    c = Canvas(184, 184)
    top, bottom = hex_rgb("#74849a"), hex_rgb("#3b4657")

    def background(x, y):
        t = y / 184.0
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    c.paint(lambda x, y: -1.0, background)
    light = hex_rgb("#e4e8ee")
    c.paint(ellipse(92, 196, 74, 66), light)
    c.paint(circle(92, 76, 37), hex_rgb("#3b4657"), 0.35)
    c.paint(circle(92, 72, 36), light)
    return c


def main():
    sizes = {
        "color_swatch": write_png("color_swatch", color_swatch()),
        "colorwheel": write_png("colorwheel", colorwheel()),
        "hue_gradient": write_png("hue_gradient", hue_gradient(), with_alpha=False),
        "inspector": write_png("inspector", inspector()),
        "trackpad": write_png("trackpad", trackpad()),
        "vertical_slider": write_png("vertical_slider", vertical_slider()),
        "guest_avatar": write_jpeg("guest_avatar", guest_avatar()),
    }
    for name, n in sizes.items():
        print("%-16s %6d bytes" % (name, n))


main()
