#!/usr/bin/python3
# Says whether a picture of the player's window shows the demo host's colour bars: white,
# yellow, cyan, green, magenta, red, blue and black side by side across the picture.
#   demo-check-picture.py PICTURE.ppm
# Exit 0 when at least seven of the eight colours each cover a twentieth of some row (the moving
# square hides part of one bar); 1 otherwise. Prints what it found.
import sys

BARS = {
    "white": (255, 255, 255), "yellow": (255, 255, 0), "cyan": (0, 255, 255), "green": (0, 255, 0),
    "magenta": (255, 0, 255), "red": (255, 0, 0), "blue": (0, 0, 255), "black": (0, 0, 0),
}
NEAR = 70 * 70  # squared RGB distance that still counts as the bar's colour after coding


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def colours_in_row(width, pixels, y):
    counts = dict.fromkeys(BARS, 0)
    row = pixels[y * width * 3:(y + 1) * width * 3]
    for x in range(0, width, 2):
        r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
        for name, (br, bg, bb) in BARS.items():
            if (r - br) ** 2 + (g - bg) ** 2 + (b - bb) ** 2 <= NEAR:
                counts[name] += 1
                break
    samples = (width + 1) // 2
    return {name for name, n in counts.items() if n * 20 >= samples}


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    best = set()
    for y in (height // 5, height // 2, 4 * height // 5):
        found = colours_in_row(width, pixels, y)
        if len(found) > len(best):
            best = found
    ok = len(best) >= 7
    print("picture check: %s (%d of 8 bar colours: %s)" %
          ("the colour bars are there" if ok else "no colour bars", len(best), ", ".join(sorted(best)) or "none"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
