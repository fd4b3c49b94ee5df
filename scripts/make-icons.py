#!/usr/bin/env python3
"""Draws Netvane's icons as PNG files: the window's and the package's (res/icons).

The application icon: a weather vane standing on a blue disc, its pole rooted in a row of three
network nodes. The About box's picture: the same vane over a compass cross, without the disc.

The images are drawn from a few geometric shapes, each pixel taking the colour of the last
shape that covers its centre, so the output is small, palette-based and reproducible.

It writes DIR/netvane-NxN.png for N in 16, 32, 48, 64, 128 and 256 and DIR/about-NxN.png for
N in 32 and 64: each pixel averaged over a 4 x 4 grid of samples so the edges are smooth. The
PNG files carry no time stamp, so the same script always writes the same bytes.

Usage: scripts/make-icons.py [DIR]   (default: res/icons next to this script's folder)
"""
import math
import os
import struct
import sys
import zlib

PALETTE = {
    ".": "None",      # transparent
    "b": "#1D5FA8",   # disc
    "B": "#0E3563",   # disc rim
    "k": "#2B2B2B",   # pole and outlines
    "o": "#F08A24",   # arrow tail
    "r": "#C8361F",   # arrow head
    "s": "#E8E8E8",   # arrow shaft
    "y": "#F6CF3A",   # ball on the pole
    "w": "#FFFFFF",   # network nodes
    "g": "#4FA34A",   # compass arms
}


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in < (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y):
                xc = xa + (y - ya) * (xb - xa) / (yb - ya)
                if x < xc:
                    hit = not hit
        return hit

    return inside


def segment(xa, ya, xb, yb, width):
    def near(x, y):
        dx, dy = xb - xa, yb - ya
        t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (xa + t * dx), y - (ya + t * dy)) <= width / 2

    return near


def vane(s):
    """The weather vane in a 32-unit square, scaled by s."""
    S = lambda *v: [c * s for c in v]
    return [
        ("k", rect(*S(14.6, 9, 17.4, 25))),                          # pole
        ("s", rect(*S(7, 8.6, 24, 11.4))),                           # shaft
        ("o", polygon([tuple(S(*p)) for p in
                       [(3, 5), (9, 5), (11, 10), (9, 15), (3, 15), (6, 10)]])),  # tail fin
        ("r", polygon([tuple(S(*p)) for p in [(23, 5), (30, 10), (23, 15)]])),    # head
        ("k", disc(*S(16, 10, 3))),                                  # ball outline
        ("y", disc(*S(16, 10, 2))),                                  # ball
    ]


def nodes(s):
    S = lambda *v: [c * s for c in v]
    shapes = [("k", segment(*S(7, 26, 25, 26), 2 * s))]
    for cx in (7, 16, 25):
        shapes += [("k", disc(*S(cx, 26, 3.2))), ("w", disc(*S(cx, 26, 2)))]
    return shapes


def app_icon(size):
    s = size / 32.0
    S = lambda *v: [c * s for c in v]
    return [("B", disc(*S(16, 16, 15.5))), ("b", disc(*S(16, 16, 14.2)))] + vane(s) + nodes(s)


def about_icon(size):
    s = size / 32.0
    S = lambda *v: [c * s for c in v]
    return [
        ("g", ring(*S(16, 18, 13.5, 11.5))),
        ("g", rect(*S(15, 4, 17, 31))),
        ("g", rect(*S(2, 17, 30, 19))),
    ] + vane(s) + [("k", disc(*S(16, 18, 2.5))), ("w", disc(*S(16, 18, 1.3)))]


PNG_SIZES = (16, 32, 48, 64, 128, 256)
SUPERSAMPLE = 4


def render_rgba(shapes, size):
    """Rows of RGBA bytes; each pixel is the average of SUPERSAMPLE^2 samples."""
    rgb = {k: tuple(int(v[i:i + 2], 16) for i in (1, 3, 5)) for k, v in PALETTE.items() if k != "."}
    n = SUPERSAMPLE
    offsets = [(i + 0.5) / n for i in range(n)]
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for oy in offsets:
                for ox in offsets:
                    x, y = px + ox, py + oy
                    colour = "."
                    for key, test in shapes:
                        if test(x, y):
                            colour = key
                    if colour != ".":
                        cr, cg, cb = rgb[colour]
                        r, g, b, a = r + cr, g + cg, b + cb, a + 1
            if a == 0:
                row += b"\0\0\0\0"
            else:
                # Colour averaged over the covered samples, coverage as alpha.
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / (n * n))))
        rows.append(bytes(row))
    return rows


def png_bytes(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_pngs(directory):
    os.makedirs(directory, exist_ok=True)
    for size in PNG_SIZES:
        path = os.path.join(directory, "netvane-%dx%d.png" % (size, size))
        with open(path, "wb") as f:
            f.write(png_bytes(render_rgba(app_icon(size), size)))
    # The About box's own picture, at 100 % and 200 %.
    for size in (32, 64):
        path = os.path.join(directory, "about-%dx%d.png" % (size, size))
        with open(path, "wb") as f:
            f.write(png_bytes(render_rgba(about_icon(size), size)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_pngs(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res", "icons"))


if __name__ == "__main__":
    main()
