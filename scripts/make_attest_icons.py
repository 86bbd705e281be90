#!/usr/bin/env python3
"""Draws the attestation table's two icons (a green tick on a light disc, a red cross on a light
disc, 16x16) and writes them as GIF files in src/reports/icons/ plus the C++ byte arrays the
report embeds (src/reports/icons/attest_icons.inc). Run once after changing the drawing:
    python3 scripts/make_attest_icons.py
"""
import math
import os

SIZE = 16
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "src", "reports", "icons")

# Palette: 0 transparent white, 1 disc, 2 mark, 3 ring.
PALETTES = {
    "yes": [(255, 255, 255), (224, 244, 224), (24, 128, 40), (96, 170, 104)],
    "no": [(255, 255, 255), (250, 226, 226), (192, 32, 32), (200, 110, 110)],
}


def dist_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def draw(kind):
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            cx, cy = x + 0.5, y + 0.5
            r = math.hypot(cx - 8, cy - 8)
            c = 0
            if r <= 7.5:
                c = 3 if r > 6.5 else 1
            if kind == "yes":
                segs = [(4.5, 8.5, 7, 11), (7, 11, 11.5, 5)]
            else:
                segs = [(5, 5, 11, 11), (11, 5, 5, 11)]
            if any(dist_to_segment(cx, cy, *s) <= 1.1 for s in segs):
                c = 2
            pixels.append(c)
    return pixels


def lzw(pixels, min_code_size=2):
    """LZW without compression: a clear code before every run of codes that would widen the code
    size, so every code is min_code_size + 1 bits wide."""
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    codes = []
    run = 0
    for p in pixels:
        if run == 0:
            codes.append(clear)
        codes.append(p)
        run += 1
        # After a clear, each code adds a table entry; widen at 2**width: clear before that.
        if run == (1 << width) - end - 2:
            run = 0
    codes.append(end)
    out = bytearray()
    acc = 0
    bits = 0
    for code in codes:
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(kind):
    palette = PALETTES[kind]
    data = bytearray(b"GIF89a")
    data += SIZE.to_bytes(2, "little") * 2
    data += bytes([0x81, 0, 0])  # global table of 4 colours
    for rgb in palette:
        data += bytes(rgb)
    data += bytes([0x21, 0xF9, 4, 1, 0, 0, 0, 0])  # colour 0 transparent
    data += bytes([0x2C, 0, 0, 0, 0]) + SIZE.to_bytes(2, "little") * 2 + bytes([0])
    data += bytes([2])
    stream = lzw(draw(kind))
    for i in range(0, len(stream), 255):
        chunk = stream[i:i + 255]
        data += bytes([len(chunk)]) + chunk
    data += bytes([0, 0x3B])
    return bytes(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = ["// Made by scripts/make_attest_icons.py; do not edit."]
    for kind in ("yes", "no"):
        data = gif(kind)
        with open(os.path.join(OUT, kind + ".gif"), "wb") as f:
            f.write(data)
        body = ",".join(str(b) for b in data)
        lines.append(f"constexpr unsigned char k{kind.capitalize()}Gif[] = {{{body}}};")
    with open(os.path.join(OUT, "attest_icons.inc"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
