#!/usr/bin/env python3
"""Draws the main screen's pictures into resources/images (or the folder given).

    python3 scripts/make-main-screen-images.py [output folder]

The pictures are simple line icons on a transparent background, drawn with anti-aliased
shapes: the top buttons (settings, guides, developer, diffuser) with the guides' badge, the hold
button, the light-hours buttons, the information button, the carousel's chevron, one picture per
light source (the menu button shows the active one) and the blurred values that stand in for a
reading while camera access is denied.

Only the standard library is used (PNG is written with zlib), so the output is the same on every
machine and every run. Sizes are in pixels at scale 1, which the platform takes as points.
"""

import math
import os
import struct
import sys
import zlib

WHITE = (255, 255, 255)
ORANGE = (255, 149, 0)


class Canvas:
    """An RGBA picture that shapes are painted on with coverage-based anti-aliasing."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def paint(self, inside, colour, alpha=1.0):
        """`inside(x, y)` gives the signed distance in pixels (negative inside)."""
        r, g, b = colour
        for y in range(self.height):
            row = self.pixels[y]
            for x in range(self.width):
                d = inside(x + 0.5, y + 0.5)
                coverage = max(0.0, min(1.0, 0.5 - d)) * alpha
                if coverage <= 0:
                    continue
                pr, pg, pb, pa = row[x]
                a = coverage + pa / 255 * (1 - coverage)
                if a <= 0:
                    continue
                mix = lambda new, old: (new * coverage + old * pa / 255 * (1 - coverage)) / a
                row[x] = (round(mix(r, pr)), round(mix(g, pg)), round(mix(b, pb)), round(a * 255))

    def disc(self, cx, cy, radius, colour, alpha=1.0):
        self.paint(lambda x, y: math.hypot(x - cx, y - cy) - radius, colour, alpha)

    def ring(self, cx, cy, radius, width, colour, alpha=1.0):
        self.paint(lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) - width / 2, colour, alpha)

    def line(self, x0, y0, x1, y1, width, colour, alpha=1.0):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1e-9

        def distance(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - width / 2

        self.paint(distance, colour, alpha)

    def box(self, x0, y0, x1, y1, radius, colour, alpha=1.0):
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

        def distance(x, y):
            qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius

        self.paint(distance, colour, alpha)

    def save(self, path):
        raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                      chunk(b"IEND", b""))


def settings(c):
    for i in range(8):
        a = i * math.pi / 4
        c.line(22 + 10 * math.cos(a), 22 + 10 * math.sin(a), 22 + 16 * math.cos(a), 22 + 16 * math.sin(a), 5, WHITE)
    c.ring(22, 22, 10, 4, WHITE)


def guides(c):
    c.box(10, 8, 34, 36, 3, WHITE)
    c.box(13, 11, 31, 33, 1, (0, 0, 0), 1.0)
    for y in (16, 22, 28):
        c.line(16, y, 28, y, 2, WHITE)


def developer(c):
    c.line(10, 22, 18, 14, 3, WHITE)
    c.line(10, 22, 18, 30, 3, WHITE)
    c.line(34, 22, 26, 14, 3, WHITE)
    c.line(34, 22, 26, 30, 3, WHITE)
    c.line(24, 12, 20, 32, 3, WHITE)


def diffuser(c):
    c.ring(22, 22, 14, 3, WHITE)
    c.disc(22, 22, 9, WHITE, 0.5)
    c.line(14, 36, 30, 36, 3, ORANGE)


def sprinkle(c):
    c.disc(6, 6, 5, ORANGE)


def hold_button(c):
    c.ring(48, 48, 44, 4, WHITE)
    c.disc(48, 48, 36, WHITE, 0.25)
    c.box(38, 34, 45, 62, 2, WHITE)
    c.box(51, 34, 58, 62, 2, WHITE)


def info(c):
    c.ring(18, 18, 14, 2.5, WHITE)
    c.disc(18, 11, 2.2, WHITE)
    c.line(18, 16, 18, 26, 3, WHITE)


def minus(c):
    c.ring(24, 24, 20, 2.5, WHITE)
    c.line(15, 24, 33, 24, 3, WHITE)


def plus(c):
    minus(c)
    c.line(24, 15, 24, 33, 3, WHITE)


def chevron(c):
    c.line(18, 26, 32, 40, 4, WHITE)
    c.line(46, 26, 32, 40, 4, WHITE)


def bulb(colour, halogen=False):
    def draw(c):
        c.disc(32, 26, 16 if not halogen else 11, colour, 0.9)
        c.box(25, 40, 39, 52, 2, WHITE)
        c.line(25, 45, 39, 45, 1.5, (120, 120, 120))
    return draw


def led(colour):
    def draw(c):
        c.box(8, 16, 56, 48, 5, (90, 90, 90))
        for x in (16, 26, 38, 48):
            for y in (24, 32, 40):
                c.disc(x, y, 3, colour)
    return draw


def tube(colour, compact=False):
    def draw(c):
        if compact:
            for i, y in enumerate((18, 26, 34)):
                c.line(20, y, 44, y + 4, 6, colour)
            c.box(24, 42, 40, 54, 2, WHITE)
        else:
            c.line(8, 32, 56, 32, 10, colour)
            c.box(4, 26, 10, 38, 1, WHITE)
            c.box(54, 26, 60, 38, 1, WHITE)
    return draw


def discharge(colour, double=False):
    def draw(c):
        c.box(20, 10 if double else 14, 44, 44, 10, colour, 0.85)
        c.disc(32, 28, 5, WHITE)
        if double:
            c.box(26, 4, 38, 10, 2, WHITE)
        c.box(25, 44, 39, 54, 2, WHITE)
    return draw


def sun(c):
    for i in range(12):
        a = i * math.pi / 6
        c.line(32 + 17 * math.cos(a), 32 + 17 * math.sin(a), 32 + 26 * math.cos(a), 32 + 26 * math.sin(a), 3, ORANGE)
    c.disc(32, 32, 13, (255, 204, 0))


def blurred(digits):
    """Soft blobs where the digits of a reading would be."""
    def draw(c):
        for i in range(digits):
            cx = 160 - (digits - 1) * 26 + i * 52
            for k in range(6, 0, -1):
                c.box(cx - 14 - k * 2, 20 - k * 2, cx + 14 + k * 2, 76 + k * 2, 10 + k * 2, WHITE, 0.08)
    return draw


PICTURES = {
    "icon-settings": (44, 44, settings),
    "icon-guides": (44, 44, guides),
    "icon-developer": (44, 44, developer),
    "icon-diffuser": (44, 44, diffuser),
    "sprinkle": (12, 12, sprinkle),
    "hold-button": (96, 96, hold_button),
    "icon-info": (36, 36, info),
    "icon-minus": (48, 48, minus),
    "icon-plus": (48, 48, plus),
    "chevron-down": (64, 64, chevron),
    "led-fs": (64, 64, led((255, 244, 229))),
    "led-rb": (64, 64, led((230, 60, 170))),
    "led-wb": (64, 64, led((190, 210, 255))),
    "hps": (64, 64, discharge((255, 170, 60))),
    "hps-de": (64, 64, discharge((255, 170, 60), double=True)),
    "fl-red": (64, 64, tube((255, 220, 180))),
    "fl-blue": (64, 64, tube((200, 225, 255))),
    "cfl-red": (64, 64, tube((255, 220, 180), compact=True)),
    "cfl-blue": (64, 64, tube((200, 225, 255), compact=True)),
    "cmh": (64, 64, discharge((235, 240, 255))),
    "cmh-3000k": (64, 64, discharge((255, 214, 170))),
    "cmh-agro": (64, 64, discharge((255, 190, 200))),
    "mh": (64, 64, discharge((210, 230, 255), double=True)),
    "inc": (64, 64, bulb((255, 200, 120))),
    "hal": (64, 64, bulb((255, 230, 170), halogen=True)),
    "sun": (64, 64, sun),
    "blurred-ppfd": (320, 96, blurred(3)),
    "blurred-dli": (320, 96, blurred(3)),
    "blurred-illuminance": (320, 96, blurred(5)),
    "blurred-kelvin": (320, 96, blurred(4)),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for name, (width, height, draw) in PICTURES.items():
        canvas = Canvas(width, height)
        draw(canvas)
        canvas.save(os.path.join(folder, name + ".png"))


if __name__ == "__main__":
    main()
