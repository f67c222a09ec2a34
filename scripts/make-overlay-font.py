#!/usr/bin/env python3
"""Makes the performance overlay's 8x8 bitmap font (code points 32..255, ASCII and Latin-1) by
rendering Debian's DejaVu Sans Mono with ImageMagick into 8x8 cells and thresholding them (9
points with the baseline on row 7 keeps capitals whole; a low threshold keeps thin strokes).
Writes the table to streaming/client/player/video/overlayfont8x8.inc; run it again only to change
the font."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'streaming', 'client', 'player', 'video', 'overlayfont8x8.inc')


def glyph(cp):
    ch = chr(cp)
    if cp < 33 or 127 <= cp < 161:
        return [0] * 8
    text = ch.replace('\\', '\\\\').replace('%', '%%')
    pbm = subprocess.run(['convert', '-size', '8x8', 'xc:black', '-font', 'DejaVu-Sans-Mono', '-pointsize', '9',
                          '-fill', 'white', '-annotate', '+0+7', text, '-threshold', '25%', '-compress', 'none',
                          'pbm:-'], check=True, capture_output=True).stdout.decode().split()
    # P1, width, height, then 64 bits; 0 is white (the glyph).
    bits = pbm[3:3 + 64]
    rows = []
    for y in range(8):
        v = 0
        for x in range(8):
            if bits[y * 8 + x] == '0':
                v |= 0x80 >> x
        rows.append(v)
    return rows


def main():
    lines = ['// Made by scripts/make-overlay-font.py: 8 rows per glyph, leftmost pixel in the top bit,',
             '// code points 32..255.']
    for cp in range(32, 256):
        rows = glyph(cp)
        lines.append('{' + ', '.join('0x%02x' % r for r in rows) + '}, // %d' % cp)
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
