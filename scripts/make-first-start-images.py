#!/usr/bin/env python3
"""Draws the pictures of the first start into resources/images (or the folder given).

    python3 scripts/make-first-start-images.py [output folder]

The walkthrough's arrows and its two sliding pictures (leaves on the left, a hand holding the
phone on the right), the application's icon for the refer-a-friend dialog and the diffuser for
the accessory promotion. Drawn with the Canvas of make-main-screen-images.py, so the output is
the same on every machine and every run.
"""

import importlib.util
import math
import os

_spec = importlib.util.spec_from_file_location(
    "main_screen_images", os.path.join(os.path.dirname(__file__), "make-main-screen-images.py"))
_images = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_images)
Canvas, WHITE, ORANGE = _images.Canvas, _images.WHITE, _images.ORANGE
GREEN = (76, 175, 80)


def arrow_down(c):
    c.line(40, 8, 40, 64, 6, WHITE)
    c.line(20, 46, 40, 68, 6, WHITE)
    c.line(60, 46, 40, 68, 6, WHITE)


def swipe_left(c):
    c.line(12, 40, 68, 40, 6, WHITE)
    c.line(12, 40, 32, 22, 6, WHITE)
    c.line(12, 40, 32, 58, 6, WHITE)
    c.disc(62, 40, 8, WHITE, 0.6)


def leaves(c):
    for i, (angle, length) in enumerate([(-0.9, 70), (-0.4, 90), (0.1, 80), (0.6, 60)]):
        x1, y1 = 30 + length * math.cos(angle), 150 - length * math.sin(angle) - i * 10
        c.line(20, 150, x1, y1, 18 - i * 2, GREEN, 0.9)
    c.line(10, 160, 40, 140, 6, (60, 120, 60))


def arm(c):
    c.box(70, 40, 130, 150, 10, WHITE, 0.9)
    c.disc(100, 50, 4, (40, 40, 40))
    c.line(150, 160, 120, 120, 26, (230, 180, 140))


def icon(c):
    c.box(4, 4, 92, 92, 20, (28, 28, 30))
    c.disc(48, 48, 26, ORANGE)
    c.ring(48, 48, 34, 4, WHITE)


def diffuser_hero(c):
    c.box(40, 20, 120, 140, 14, (28, 28, 30))
    c.disc(80, 40, 14, WHITE, 0.95)
    c.ring(80, 40, 18, 3, ORANGE)


PICTURES = {
    "arrow-down": (80, 80, arrow_down),
    "swipe-left": (80, 80, swipe_left),
    "why-frontcamera-left": (160, 160, leaves),
    "why-frontcamera-right": (160, 160, arm),
    "Vantelo-Icon": (96, 96, icon),
    "diffuser-hero": (160, 160, diffuser_hero),
}


if __name__ == "__main__":
    _images.PICTURES = PICTURES
    _images.main()
