#!/usr/bin/env python3
"""Draws the pictures of the paper-diffuser instructions into resources/images (or the folder given).

    python3 scripts/make-diffuser-images.py [output folder]

diffuser-step-0 … diffuser-step-3: a sheet of paper, the sheet folded once, the folded sheet over
the phone's front camera, and the phone reading the light; diffuser-recommended: the small badge
shown in the instructions' texts. Simple line drawings on a transparent background, painted with
the main screen's canvas (scripts/make-main-screen-images.py), so the output is the same on every
run.
"""

import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("main_screen_images", os.path.join(HERE, "make-main-screen-images.py"))
images = importlib.util.module_from_spec(spec)
spec.loader.exec_module(images)
Canvas, WHITE, ORANGE = images.Canvas, images.WHITE, images.ORANGE

W, H = 160, 100  # pixels at scale 1
GREEN = (52, 199, 89)


def sheet(c, x0, y0, x1, y1, alpha=1.0):
    c.box(x0, y0, x1, y1, 2, WHITE, alpha)


def phone(c):
    c.box(52, 6, 108, 96, 8, WHITE)
    c.box(56, 10, 104, 92, 5, (0, 0, 0))
    c.disc(80, 16, 3, WHITE)  # the front camera


def step0(c):
    sheet(c, 50, 10, 110, 90)


def step1(c):
    sheet(c, 40, 20, 80, 80)
    sheet(c, 82, 20, 122, 80, 0.6)
    c.line(81, 14, 81, 86, 2, ORANGE)


def step2(c):
    phone(c)
    sheet(c, 66, 6, 94, 26, 0.8)
    c.line(80, 30, 80, 44, 3, ORANGE)


def step3(c):
    phone(c)
    sheet(c, 66, 6, 94, 26, 0.8)
    for x in (30, 130):
        c.line(x, 40, x, 70, 3, ORANGE)
    c.disc(80, 60, 10, GREEN)


def recommended(c):
    c.disc(8, 8, 7.5, GREEN)
    c.line(4.5, 8.5, 7, 11, 2, WHITE)
    c.line(7, 11, 11.5, 5, 2, WHITE)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    for index, draw in enumerate((step0, step1, step2, step3)):
        canvas = Canvas(W, H)
        draw(canvas)
        canvas.save(os.path.join(folder, "diffuser-step-%d.png" % index))
    badge = Canvas(16, 16)
    recommended(badge)
    badge.save(os.path.join(folder, "diffuser-recommended.png"))


if __name__ == "__main__":
    main()
