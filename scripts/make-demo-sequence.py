#!/usr/bin/env python3
"""Writes the demonstration sequence in resources/demo/: a lamp seen through a paper diffuser
whose light changes for ten seconds, then the diffuser lifted off the camera for six seconds.

    python3 scripts/make-demo-sequence.py [output folder]

Only the standard library is used (PNG is written with zlib); the output is the same on every
run. The frames are 160 x 120 grey PNG images; the frame source scales them to 640 x 480.

Physics. Each frame stands for an illuminance at the camera, under the iPhone14 calibration
that the engine applies:

    I_raw = 2^o x 3.125 x N^2 / (t x S)          o exposure target offset (EV), N f-number,
                                                  t exposure time (s), S ISO
    x     = I_raw - 0.0001277504483827835         the dark frame's raw intensity
    I_lin = interpolate(L_array, x) x 1.3171 x x
    lux   = K x I_lin                             K = 71 through the paper diffuser,
                                                  K = 30 once the engine sees no diffuser

The script plans an illuminance for every frame, inverts that chain for the raw intensity the
scene gives, and lets a model of the phone's auto-exposure choose t and S at N = 2.2: it follows
the scene with a lag (so o is non-zero while the light changes), keeps t at 1/30 s (the longest
exposure at 30 frames per second) and raises ISO in dim light, and in bright light stays at the
lowest ISO, 23, and shortens t. The values written are rounded as the camera reports them (ISO
to a whole number, t to the microsecond, o to 0.01 EV); every frame's "illuminance" is then
recomputed from the written values, so it states exactly what the engine will compute from them
("diffuserFactor" says which K applies). The image brightness follows o: an over-exposed frame
is brighter.

The white-balance gains are the grey-world gains of the camera model documented in
platform/av/README.md for a Planckian light of the frame's "cct": the dimmable lamp is warmer when
dimmed (2750 K at its dimmest, 3000 K at full power); the room seen without the diffuser is lit
by the lamp and a little daylight (3300 K).

"scene" says what the camera sees: "diffused" frames are nearly uniform (a soft glow), "lifted"
frames a sharp view of the lamp, a window and a bookshelf. The engine's blurriness separates them
(well above 2.2 and well below it); a test checks this on the written files.
"""

import json
import math
import os
import random
import struct
import sys
import zlib

WIDTH, HEIGHT = 160, 120
FRAME_SECONDS = 0.2
DELIVERY_RATE = 30
APERTURE = 2.2
MIN_ISO, MAX_ISO = 23, 2208
LONGEST_EXPOSURE = 1 / 30
DIFFUSED_FACTOR, UNDIFFUSED_FACTOR = 71.0, 30.0

# The iPhone14 calibration (x -> factor), its model constant and dark raw intensity.
L_ARRAY = [(0.263, 0.5128205128205128), (0.357, 0.7692307692307693), (0.538, 1.0), (75.0, 1.0),
           (115.0, 0.8561643835616438), (213.0, 0.7621951219512195), (352.0, 0.7117437722419929),
           (500.0, 0.7037297677691766)]
M = 1.3171
I_RAW_DARK = 0.0001277504483827835


# ---- The engine's arithmetic --------------------------------------------------------------

def f32(value):
    """The value as the camera's single-precision fields hold it, widened again."""
    return struct.unpack("f", struct.pack("f", value))[0]


def interpolate(points, x):
    if not points:
        return 1.0
    if len(points) == 1 or x < points[0][0]:
        return points[0][1]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x < x1:
            return y0 + (x - x0) * ((y1 - y0) / (x1 - x0))
    return points[-1][1]


def linear_intensity(x):
    return interpolate(L_ARRAY, x) * (M * x)


def raw_intensity(aperture, exposure, iso, offset):
    n, t, s, o = f32(aperture), exposure, f32(iso), f32(offset)
    return 2.0 ** o * 2.0 ** ((2.0 * math.log2(n) - math.log2(t)) - math.log2(s / 3.125))


def illuminance(aperture, exposure, iso, offset, factor):
    x = max(raw_intensity(aperture, exposure, iso, offset) - I_RAW_DARK, 0.0)
    return factor * linear_intensity(x)


def raw_for_lux(lux, factor):
    """The raw intensity that the engine turns into `lux` (the chain is increasing in x)."""
    target = lux / factor
    low, high = 0.0, 1.0
    while linear_intensity(high) < target:
        high *= 2.0
    for _ in range(200):
        mid = (low + high) / 2.0
        if linear_intensity(mid) < target:
            low = mid
        else:
            high = mid
    return (low + high) / 2.0 + I_RAW_DARK


# ---- White balance: the camera model of platform/av (WhiteBalanceModel) -------------------

RGB_TO_XYZ = [[0.4124, 0.3576, 0.1805], [0.2126, 0.7152, 0.0722], [0.0193, 0.1192, 0.9505]]
CROSS_TALK = 0.4
SENSITIVITY = [0.5, 1.0, 0.6]


def inverse3(m):
    (a, b, c), (d, e, f), (g, h, i) = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def planckian_locus(kelvin):
    """Kim et al.'s cubic approximation of the Planckian locus (1667 K to 25000 K)."""
    t = min(max(kelvin, 1667.0), 25000.0)
    if t <= 4000:
        x = -0.2661239e9 / t ** 3 - 0.2343589e6 / t ** 2 + 0.8776956e3 / t + 0.179910
    else:
        x = -3.0258469e9 / t ** 3 + 2.1070379e6 / t ** 2 + 0.2226347e3 / t + 0.240390
    if t <= 2222:
        y = -1.1063814 * x ** 3 - 1.34811020 * x ** 2 + 2.18555832 * x - 0.20219683
    elif t <= 4000:
        y = -0.9549476 * x ** 3 - 1.37418593 * x ** 2 + 2.09137015 * x - 0.16748867
    else:
        y = 3.0817580 * x ** 3 - 5.87338670 * x ** 2 + 3.75112997 * x - 0.37001483
    return x, y


def gains_for_temperature(kelvin):
    x, y = planckian_locus(kelvin)
    xyz = [x / y, 1.0, (1.0 - x - y) / y]
    rgb = [sum(row[k] * xyz[k] for k in range(3)) for row in inverse3(RGB_TO_XYZ)]
    mean = sum(rgb) / 3.0
    camera = [SENSITIVITY[k] * ((1.0 - CROSS_TALK) * rgb[k] + CROSS_TALK * mean) for k in range(3)]
    gains = [1.0 / c for c in camera]
    smallest = min(gains)
    return [round(g / smallest, 4) for g in gains]


# ---- The scene plan -----------------------------------------------------------------------

def smooth(a, b, u):
    u = min(max(u, 0.0), 1.0)
    return a + (b - a) * (0.5 - 0.5 * math.cos(math.pi * u))


def plan(seconds):
    """(scene, illuminance at the camera in lux, colour temperature in K) at a time."""
    if seconds < 2.0:
        return "diffused", 350.0, 2750.0
    if seconds < 5.0:   # the lamp is turned up
        u = (seconds - 2.0) / 3.0
        return "diffused", smooth(350.0, 3000.0, u), smooth(2750.0, 3000.0, u)
    if seconds < 7.0:
        return "diffused", 3000.0, 3000.0
    if seconds < 8.0:   # and quickly dimmed again
        u = seconds - 7.0
        return "diffused", smooth(3000.0, 700.0, u), smooth(3000.0, 2850.0, u)
    if seconds < 10.0:
        return "diffused", 700.0, 2850.0
    return "lifted", 700.0, 3300.0   # the diffuser is lifted: same light, no paper


class AutoExposure:
    """Follows the scene's raw intensity in log2 steps with a lag, as a phone's AE does."""

    FOLLOW = 0.55  # share of the remaining error corrected per recorded frame

    def __init__(self):
        self.log_raw = None

    def expose(self, scene_raw):
        target = math.log2(scene_raw)
        if self.log_raw is None:
            self.log_raw = target
        else:
            self.log_raw += self.FOLLOW * (target - self.log_raw)
        product = 3.125 * APERTURE ** 2 / 2.0 ** self.log_raw   # t x S for o = 0
        # The ISO is rounded up, so the exposure time never exceeds 1/30 s.
        iso = min(max(math.ceil(product / LONGEST_EXPOSURE - 1e-9), MIN_ISO), MAX_ISO)
        exposure = min(round(product / iso, 6), round(LONGEST_EXPOSURE, 6))
        offset = round(target - self.log_raw, 2) + 0.0   # no "-0.0"
        return exposure, iso, offset


# ---- Images -------------------------------------------------------------------------------

def write_png(path, pixels):
    """8-bit grey PNG; each row gets the filter that leaves the smallest residuals."""
    def filtered(row, previous):
        options = []
        options.append(bytes([0]) + bytes(row))
        options.append(bytes([1]) + bytes((row[i] - (row[i - 1] if i else 0)) & 255 for i in range(WIDTH)))
        options.append(bytes([2]) + bytes((row[i] - previous[i]) & 255 for i in range(WIDTH)))

        def paeth(a, b, c):
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            return a if pa <= pb and pa <= pc else (b if pb <= pc else c)

        options.append(bytes([4]) + bytes(
            (row[i] - paeth(row[i - 1] if i else 0, previous[i], previous[i - 1] if i else 0)) & 255
            for i in range(WIDTH)))
        return min(options, key=lambda o: sum(v if v < 128 else 256 - v for v in o[1:]))

    raw = bytearray()
    previous = [0] * WIDTH
    for row in pixels:
        raw += filtered(row, previous)
        previous = row

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def clamp8(v):
    return min(max(int(round(v)), 0), 255)


def diffused_image(offset, seed):
    """The lamp's glow through paper: a wide soft blob, a faint fibre texture and sensor noise."""
    rng = random.Random(seed)
    gain = 2.0 ** offset
    cx, cy = 0.56 * WIDTH, 0.45 * HEIGHT
    pixels = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            r2 = ((x - cx) / (0.45 * WIDTH)) ** 2 + ((y - cy) / (0.45 * WIDTH)) ** 2
            glow = 55.0 + 115.0 * math.exp(-r2)
            fibre = 1.5 * math.sin(0.21 * x + 0.05 * y) * math.sin(0.07 * x - 0.17 * y)
            row.append(clamp8(gain * (glow + fibre) + rng.gauss(0.0, 0.8)))
        pixels.append(row)
    return pixels


def lifted_image(offset, seed):
    """The room: a wall, a window with its bars, a bookshelf and the lamp with its bulb."""
    rng = random.Random(seed)
    shelf = random.Random(7)   # the same books in every frame
    books = []
    x = 112
    while x < 156:
        w = shelf.randint(3, 6)
        books.append((x, min(x + w, 156), shelf.randint(56, 68), shelf.randint(25, 140)))
        x += w + 1
    gain = 2.0 ** offset
    pixels = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            v = 55.0 + 25.0 * y / HEIGHT                       # wall, darker near the ceiling,
            if (x // 4) % 2:
                v += 14.0                                       # with striped paper
            if y < 10:
                v = 95.0                                        # ceiling
            if 10 <= x < 48 and 22 <= y < 78:                   # window
                v = 205.0
                if x in (10, 11, 28, 29, 46, 47) or y in (22, 23, 49, 50, 76, 77):
                    v = 45.0                                    # its bars
            if 108 <= x < 158 and 50 <= y < 100:                # bookshelf
                v = 40.0
                for x0, x1, top, grey in books:
                    if x0 <= x < x1 and top <= y < 96:
                        v = float(grey)
            if 100 <= y < HEIGHT:
                v = 125.0 if (x // 10 + y // 5) % 2 else 90.0   # tiled floor
            if 74 <= x < 86 and 38 <= y < 100 and x in (79, 80):
                v = 30.0                                        # lamp stand
            if 26 <= y < 40 and abs(x - 80) <= 8 + (y - 26) // 2:
                v = 170.0                                       # lamp shade
            if (x - 80) ** 2 + (y - 43) ** 2 <= 16:
                v = 255.0                                       # bulb
            row.append(clamp8(gain * v + rng.gauss(0.0, 1.5)))
        pixels.append(row)
    return pixels


# ---- The sequence -------------------------------------------------------------------------

def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "demo")
    frames_dir = os.path.join(out, "frames")
    os.makedirs(frames_dir, exist_ok=True)
    for name in os.listdir(frames_dir):
        if name.endswith(".png"):
            os.remove(os.path.join(frames_dir, name))

    ae = AutoExposure()
    images = {}
    frames = []
    count = 80   # 16 s at five recorded frames per second
    for index in range(count):
        seconds = index * FRAME_SECONDS
        scene, lux, cct = plan(seconds)
        factor = DIFFUSED_FACTOR if scene == "diffused" else UNDIFFUSED_FACTOR
        exposure, iso, offset = ae.expose(raw_for_lux(lux, factor))
        # One image per scene and brightness step; frames that look alike share it.
        step = int(round(offset / 0.1))
        key = (scene, step)
        if key not in images:
            name = "frames/%s%+03d.png" % (scene, step)
            make = diffused_image if scene == "diffused" else lifted_image
            write_png(os.path.join(out, name), make(step * 0.1, seed=len(images) + 1))
            images[key] = name
        frames.append({
            "image": images[key],
            "aperture": APERTURE,
            "exposureTime": exposure,
            "iso": iso,
            "targetOffset": offset,
            "whiteBalanceGains": gains_for_temperature(cct),
            "scene": scene,
            "illuminance": round(illuminance(APERTURE, exposure, iso, offset, factor), 6),
            "diffuserFactor": factor,
            "cct": round(cct, 1),
        })

    document = {
        "description": "A lamp through a paper diffuser, its light changing for ten seconds, then the "
                       "diffuser lifted. Written by scripts/make-demo-sequence.py; 'scene', "
                       "'illuminance' (lux under the iPhone14 calibration), 'diffuserFactor' and "
                       "'cct' (K) document each frame and are not read by the frame source.",
        "frameRate": DELIVERY_RATE,
        "frameDuration": FRAME_SECONDS,
        "loop": True,
        "exif": {"FocalLength": 2.71, "FocalLenIn35mmFilm": 30},
        "frames": frames,
    }
    with open(os.path.join(out, "sequence.json"), "w") as f:
        json.dump(document, f, indent=1)
        f.write("\n")
    print("%d frames, %d images in %s" % (len(frames), len(images), out))


if __name__ == "__main__":
    main()
