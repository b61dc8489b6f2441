#!/usr/bin/env python3
"""Writes the accessory placement help videos into resources/:

    python3 scripts/make-help-videos.py [resources folder]

accessory_placement_light.mp4, accessory_placement_dark.mp4 and
accessory_placement_drag_crosshairs.mp4. The program plays them in virtual time and decodes
nothing, so each is the smallest MP4 a player accepts: a file-type box and a movie box whose
movie header gives the length. Only the standard library is used; the output is the same on
every run.
"""

import os
import struct
import sys

TIMESCALE = 600  # units per second, the usual movie timescale
VIDEOS = {
    "accessory_placement_light": 8.0,            # seconds
    "accessory_placement_dark": 8.0,
    "accessory_placement_drag_crosshairs": 6.0,
}


def box(kind, body):
    return struct.pack(">I", 8 + len(body)) + kind + body


def movie(seconds):
    ftyp = box(b"ftyp", b"isom" + struct.pack(">I", 512) + b"isomiso2mp41")
    identity = struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)
    mvhd = box(
        b"mvhd",
        struct.pack(">B3xIIII", 0, 0, 0, TIMESCALE, int(round(seconds * TIMESCALE)))
        + struct.pack(">IH10x", 0x10000, 0x100)  # rate 1.0, volume 1.0
        + identity
        + bytes(24)                              # pre-defined
        + struct.pack(">I", 2),                  # next track id
    )
    return ftyp + box(b"moov", mvhd)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    for name, seconds in VIDEOS.items():
        with open(os.path.join(folder, name + ".mp4"), "wb") as out:
            out.write(movie(seconds))


if __name__ == "__main__":
    main()
