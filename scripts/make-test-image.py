#!/usr/bin/env python3
"""Writes resources/images/spider-led-grayscale.png: the still frame of screenshot mode.

    python3 scripts/make-test-image.py [output file]

A grey, photograph-like view from below of a "spider" LED grow light: six parallel aluminium
bars, each carrying two columns of LEDs, hanging under a dim ceiling. The bars glow, the LEDs
are small bright discs with a soft halo, the lens darkens the corners and the sensor adds a
little noise, so the picture has the texture of a camera frame rather than of a drawing.

Only the standard library is used (PNG is written with zlib); a fixed random seed makes the
output the same on every run. The image is 640 x 480, 8-bit grey, the size of the camera's
frames. Its pixels do not decide the screenshot readings (those come from the exposure values
given with it), only what the developer views and the diffuser detection would see.
"""

import math
import os
import random
import struct
import sys
import zlib

WIDTH, HEIGHT = 640, 480
SEED = 20240611

BAR_COUNT = 6
BAR_WIDTH = 38            # px
BAR_GAP = 30              # px between bars
BAR_TOP, BAR_BOTTOM = 70, 420
LED_ROWS = 24
LED_RADIUS = 3.2          # px, the bright core
HALO_RADIUS = 9           # px, how far a LED's halo is drawn

CEILING_TOP, CEILING_BOTTOM = 46.0, 28.0   # grey levels of the ceiling behind the lamp
BAR_GREY = 96.0
NOISE = 2.0               # grey levels, standard deviation


def clamp(value, low, high):
    return low if value < low else high if value > high else value


def bar_lefts():
    total = BAR_COUNT * BAR_WIDTH + (BAR_COUNT - 1) * BAR_GAP
    first = (WIDTH - total) // 2
    return [first + k * (BAR_WIDTH + BAR_GAP) for k in range(BAR_COUNT)]


def render():
    rng = random.Random(SEED)
    pixels = [[0.0] * WIDTH for _ in range(HEIGHT)]

    # The ceiling: darker towards the bottom, lit a little around the lamp.
    cx, cy = WIDTH / 2, (BAR_TOP + BAR_BOTTOM) / 2
    for y in range(HEIGHT):
        base = CEILING_TOP + (CEILING_BOTTOM - CEILING_TOP) * y / (HEIGHT - 1)
        row = pixels[y]
        for x in range(WIDTH):
            d = math.hypot((x - cx) / 260.0, (y - cy) / 210.0)
            row[x] = base + 38.0 * math.exp(-d * d * 1.6)

    # The bars: brushed aluminium, a little brighter along the middle, with a dark rim.
    lefts = bar_lefts()
    for left in lefts:
        for y in range(BAR_TOP, BAR_BOTTOM):
            row = pixels[y]
            along = (y - BAR_TOP) / (BAR_BOTTOM - BAR_TOP)
            for x in range(left, left + BAR_WIDTH):
                across = (x - left) / (BAR_WIDTH - 1)
                shade = BAR_GREY + 22.0 * math.sin(math.pi * across) - 10.0 * along
                if x in (left, left + BAR_WIDTH - 1) or y in (BAR_TOP, BAR_BOTTOM - 1):
                    shade *= 0.55
                row[x] = shade

    # The cross bar the bars hang from, and its cable up to the ceiling.
    for y in range(BAR_TOP - 14, BAR_TOP - 4):
        for x in range(lefts[0] - 10, lefts[-1] + BAR_WIDTH + 10):
            pixels[y][x] = 70.0 + 3.0 * (y - BAR_TOP + 14)
    for y in range(0, BAR_TOP - 14):
        for x in range(int(cx) - 2, int(cx) + 3):
            pixels[y][x] = 18.0

    # The LEDs: two columns a bar, each a bright core with a soft halo.
    for left in lefts:
        for column in (left + BAR_WIDTH * 0.3, left + BAR_WIDTH * 0.7):
            for r in range(LED_ROWS):
                ly = BAR_TOP + 10 + r * (BAR_BOTTOM - BAR_TOP - 20) / (LED_ROWS - 1)
                lx = column + rng.uniform(-0.4, 0.4)
                peak = 255.0 * rng.uniform(0.93, 1.0)
                for y in range(int(ly) - HALO_RADIUS, int(ly) + HALO_RADIUS + 1):
                    row = pixels[y]
                    for x in range(int(lx) - HALO_RADIUS, int(lx) + HALO_RADIUS + 1):
                        d = math.hypot(x - lx, y - ly)
                        if d <= LED_RADIUS:
                            light = peak
                        else:
                            light = peak * 0.55 * math.exp(-(d - LED_RADIUS) / 2.2)
                        row[x] = max(row[x], row[x] + light * (1.0 - row[x] / 300.0))

    # Bloom: the bright bars light the air around them.
    for y in range(HEIGHT):
        vy = 0.0
        if y < BAR_TOP:
            vy = BAR_TOP - y
        elif y >= BAR_BOTTOM:
            vy = y - BAR_BOTTOM + 1
        row = pixels[y]
        for x in range(WIDTH):
            nearest = min(abs(x - (left + BAR_WIDTH / 2)) for left in lefts)
            d = math.hypot(max(0.0, nearest - BAR_WIDTH / 2), vy)
            row[x] += 26.0 * math.exp(-d / 14.0)

    # The lens: corners darker (cos^4 fall-off), then the sensor's noise.
    diagonal = math.hypot(WIDTH / 2, HEIGHT / 2)
    out = []
    for y in range(HEIGHT):
        row = pixels[y]
        line = bytearray(WIDTH)
        for x in range(WIDTH):
            angle = math.atan(0.75 * math.hypot(x - WIDTH / 2, y - HEIGHT / 2) / diagonal)
            value = row[x] * math.cos(angle) ** 4 + rng.gauss(0.0, NOISE)
            line[x] = int(clamp(round(value), 0, 255))
        out.append(bytes(line))
    return out


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 0, 0, 0, 0)  # 8-bit grey, no interlace
    # Filter "up" on every row: the smooth picture compresses far better than unfiltered.
    raw = bytearray()
    previous = bytes(WIDTH)
    for row in rows:
        raw.append(2)
        raw.extend((row[i] - previous[i]) & 0xFF for i in range(WIDTH))
        previous = row
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "images", "spider-led-grayscale.png")
    write_png(path, render())
    print(path)


if __name__ == "__main__":
    main()
