#!/usr/bin/env python3
"""Draws the icons of the settings' rows into resources/images (or the folder given).

    python3 scripts/make-settings-images.py [output folder]

One white line icon per row, at the size the row shows it (28 points): Calibration (a dial),
accessory-placement-help (the accessory's crosshairs), Introduction (a play button), Website (a
globe), icon-language-improvement (a speech bubble), Suggestion (a light bulb) and Refer (a heart).
Painted with the main screen's canvas (scripts/make-main-screen-images.py), so the output is the
same on every run.
"""

import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("main_screen_images", os.path.join(HERE, "make-main-screen-images.py"))
images = importlib.util.module_from_spec(spec)
spec.loader.exec_module(images)
Canvas, WHITE, ORANGE = images.Canvas, images.WHITE, images.ORANGE

SIZE = 28  # pixels at scale 1


def calibration(c):
    # The upper half of a ring, its base line, and the needle.
    c.paint(lambda x, y: max(abs(math.hypot(x - 14, y - 17) - 10) - 1.25, y - 17), WHITE)
    c.line(4, 17, 24, 17, 2.5, WHITE)
    angle = math.radians(-50)
    c.line(14, 17, 14 + 8 * math.sin(angle), 17 - 8 * math.cos(angle), 2.5, ORANGE)
    c.disc(14, 17, 2.2, WHITE)


def placement(c):
    c.ring(14, 14, 8, 2, WHITE)
    c.line(2, 14, 26, 14, 2, ORANGE)
    c.line(14, 2, 14, 26, 2, ORANGE)


def convex(points):
    """The signed distance, roughly, to the convex polygon of `points` (clockwise on screen)."""

    def distance(x, y):
        worst = -1e9
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            nx, ny = y1 - y0, x0 - x1
            worst = max(worst, ((x - x0) * nx + (y - y0) * ny) / math.hypot(nx, ny))
        return worst

    return distance


def introduction(c):
    c.ring(14, 14, 11, 2.5, WHITE)
    c.paint(convex([(11, 8), (20, 14), (11, 20)]), WHITE)


def website(c):
    c.ring(14, 14, 11, 2, WHITE)
    c.line(3, 14, 25, 14, 1.8, WHITE)
    c.line(14, 3, 14, 25, 1.8, WHITE)
    c.line(5, 8.5, 23, 8.5, 1.5, WHITE)
    c.line(5, 19.5, 23, 19.5, 1.5, WHITE)


def language(c):
    # A speech bubble with its tail, and a letter A in it.
    for x0, y0, x1, y1 in ((4, 5, 24, 5), (24, 5, 24, 18), (24, 18, 12, 18), (4, 18, 4, 5), (4, 18, 7, 18)):
        c.line(x0, y0, x1, y1, 2.2, WHITE)
    c.line(7, 18, 6, 24, 2.2, WHITE)
    c.line(6, 24, 12, 18, 2.2, WHITE)
    c.line(10, 15, 14, 8, 2, ORANGE)
    c.line(14, 8, 18, 15, 2, ORANGE)
    c.line(11.5, 12.5, 16.5, 12.5, 1.5, ORANGE)


def suggestion(c):
    c.ring(14, 11, 7.5, 2.5, WHITE)
    c.line(11, 19, 11, 22, 2.5, WHITE)
    c.line(17, 19, 17, 22, 2.5, WHITE)
    c.line(11, 22.5, 17, 22.5, 2.5, WHITE)
    c.line(12, 25.5, 16, 25.5, 2, WHITE)
    c.disc(14, 11, 2.5, ORANGE)


def refer(c):
    c.disc(9.5, 11, 5.5, WHITE)
    c.disc(18.5, 11, 5.5, WHITE)
    c.paint(convex([(4.3, 13), (23.7, 13), (14, 24)]), WHITE)


PICTURES = {
    "Calibration": calibration,
    "accessory-placement-help": placement,
    "Introduction": introduction,
    "Website": website,
    "icon-language-improvement": language,
    "Suggestion": suggestion,
    "Refer": refer,
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for name, draw in PICTURES.items():
        canvas = Canvas(SIZE, SIZE)
        draw(canvas)
        canvas.save(os.path.join(folder, name + ".png"))


if __name__ == "__main__":
    main()
