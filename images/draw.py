#!/usr/bin/env python3
"""Draws the programs' own icons and pictures as PNG files beside this script.

    python3 images/draw.py        # rewrites images/*.png

Every picture is made of a few flat shapes on a 32-unit grid (64 for the
larger pictures), one palette for all, so that the set looks of a piece at
the sizes the windows give (16 and 32 pixels for icons). Each shape is
sampled 4 x 4 times per pixel, which smooths its edges. Only the standard
library is used, so the set can be drawn again anywhere; the PNG files are
kept in the tree so that a build needs nothing but them.

A program names a picture by its file name ("Filter.ico", "~STR.ICO",
"Globe.gif"); the desktop finds the drawn one by the name's base, lower
case: filter.png, str.png, globe.png.
"""

import math
import os
import struct
import zlib

# The palette.
INK = (43, 58, 74)
BLUE = (58, 120, 194)
LIGHTBLUE = (170, 200, 236)
YELLOW = (242, 194, 48)
GREEN = (58, 154, 74)
RED = (200, 64, 58)
PAPER = (251, 251, 247)
GREY = (154, 164, 174)
LIGHTGREY = (222, 226, 230)
BROWN = (150, 96, 48)
ORANGE = (232, 140, 40)
WHITE = (255, 255, 255)


# ---- shapes: each is a test of a point (x, y) in grid units, with a bounding box ----

class Shape:
    def __init__(self, box, test):
        self.box, self.test = box, test


def rect(x0, y0, x1, y1):
    return Shape((x0, y0, x1, y1), lambda x, y: x0 <= x < x1 and y0 <= y < y1)


def rounded(x0, y0, x1, y1, r):
    def test(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return Shape((x0, y0, x1, y1), test)


def ellipse(cx, cy, rx, ry=None):
    ry = rx if ry is None else ry
    return Shape((cx - rx, cy - ry, cx + rx, cy + ry), lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1)


def ring(cx, cy, r, width):
    return Shape((cx - r - width, cy - r - width, cx + r + width, cy + r + width),
                 lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2)


def polygon(*pts):
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]

    def test(x, y):
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            (xi, yi), (xj, yj) = pts[i], pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside
    return Shape((min(xs), min(ys), max(xs), max(ys)), test)


def _segment_distance(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = 0 if dx == dy == 0 else max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def line(width, *pts, closed=False):
    segs = list(zip(pts, pts[1:])) + ([(pts[-1], pts[0])] if closed else [])
    xs, ys, h = [p[0] for p in pts], [p[1] for p in pts], width / 2
    return Shape((min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h),
                 lambda x, y: any(_segment_distance(x, y, a, b) <= h for a, b in segs))


def arc(cx, cy, r, width, start, end):
    """A ring's part from `start` to `end` degrees (0 east, counter-clockwise, y up)."""
    def test(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > width / 2:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (a - start) % 360 <= (end - start) % 360
    return Shape((cx - r - width, cy - r - width, cx + r + width, cy + r + width), test)


# ---- the canvas ----

class Canvas:
    SAMPLES = 4

    def __init__(self, size, grid=32):
        self.size, self.scale = size, size / grid
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(size)] for _ in range(size)]

    def fill(self, shape, colour, alpha=1.0):
        n, s = self.SAMPLES, self.scale
        x0, y0, x1, y1 = shape.box
        for py in range(max(0, int(y0 * s) - 1), min(self.size, int(y1 * s) + 2)):
            for px in range(max(0, int(x0 * s) - 1), min(self.size, int(x1 * s) + 2)):
                hits = sum(shape.test((px + (i + 0.5) / n) / s, (py + (j + 0.5) / n) / s)
                           for i in range(n) for j in range(n))
                if hits:
                    self._blend(px, py, colour, alpha * hits / (n * n))

    def _blend(self, x, y, colour, a):
        r, g, b, da = self.px[y][x]
        out = a + da * (1 - a)
        mix = lambda c, d: (c * a + d * da * (1 - a)) / out
        self.px[y][x] = (mix(colour[0], r), mix(colour[1], g), mix(colour[2], b), out)

    def png(self):
        raw = b"".join(b"\0" + bytes(v for p in row for v in (round(p[0]), round(p[1]), round(p[2]), round(p[3] * 255)))
                       for row in self.px)
        chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---- parts several pictures share ----

def outlined(shape_of, colour, border=1.5):
    """A shape in `colour` with an ink border: shape_of(grow) gives the shape grown by `grow` units."""
    return [(shape_of(border / 2), INK), (shape_of(-border / 2), colour)]


def sheet(x0=7, y0=3, x1=25, y1=29):
    fold = 6
    body = lambda g: polygon((x0 - g, y0 - g), (x1 - fold + g, y0 - g), (x1 + g, y0 + fold - g), (x1 + g, y1 + g),
                             (x0 - g, y1 + g))
    return outlined(body, PAPER) + [(line(1.2, (x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)), INK)]


def window_frame(title=BLUE):
    return outlined(lambda g: rect(3 - g, 5 - g, 29 + g, 27 + g), PAPER) + [(rect(3, 5, 29, 10), title)]


def arrow(direction, cx=16, cy=16, size=9, colour=BLUE):
    """A filled triangle pointing left, right, up or down."""
    h = size / 2
    pts = {"left": ((cx + h, cy - size), (cx + h, cy + size), (cx - h, cy)),
           "right": ((cx - h, cy - size), (cx - h, cy + size), (cx + h, cy)),
           "up": ((cx - size, cy + h), (cx + size, cy + h), (cx, cy - h)),
           "down": ((cx - size, cy - h), (cx + size, cy - h), (cx, cy + h))}[direction]
    return [(line(1.5, *pts, closed=True), INK), (polygon(*pts), colour)]


def checkbox(x, y, size, ticked, colour=PAPER):
    parts = outlined(lambda g: rect(x - g, y - g, x + size + g, y + size + g), colour)
    if ticked:
        parts.append((line(size / 5, (x + size * .2, y + size * .5), (x + size * .42, y + size * .75),
                           (x + size * .82, y + size * .22)), GREEN))
    return parts


def book(colour, x=6, y=5):
    cover = lambda g: rect(x - g, y - g, x + 18 + g, y + 22 + g)
    return (outlined(cover, colour) + [(rect(x + 3, y + 19, x + 18, y + 22), PAPER),
                                       (line(1.2, (x + 3, y), (x + 3, y + 22)), INK)])


def plus(cx, cy, size, colour=GREEN):
    return [(line(size / 2.2 + 1.5, (cx - size, cy), (cx + size, cy)), INK),
            (line(size / 2.2 + 1.5, (cx, cy - size), (cx, cy + size)), INK),
            (line(size / 2.2, (cx - size + .7, cy), (cx + size - .7, cy)), colour),
            (line(size / 2.2, (cx, cy - size + .7), (cx, cy + size - .7)), colour)]


def pencil(x0, y0, x1, y1, width=5):
    return [(line(width + 1.5, (x0, y0), (x1, y1)), INK), (line(width, (x0, y0), (x1, y1)), YELLOW),
            (ellipse(x1, y1, 1.6), INK)]


def cross(cx, cy, size, colour=RED, width=4.5):
    a, b = (cx - size, cy - size), (cx + size, cy + size)
    c, d = (cx - size, cy + size), (cx + size, cy - size)
    return [(line(width + 1.5, a, b), INK), (line(width + 1.5, c, d), INK),
            (line(width, a, b), colour), (line(width, c, d), colour)]


def tick(cx, cy, size, colour=GREEN, width=4.5):
    pts = ((cx - size, cy), (cx - size / 3, cy + size * .7), (cx + size, cy - size * .7))
    return [(line(width + 1.5, *pts), INK), (line(width, *pts), colour)]


def magnifier(cx, cy, r):
    return [(line(4.5, (cx + r * .7, cy + r * .7), (cx + r * 1.6, cy + r * 1.6)), INK),
            (ellipse(cx, cy, r + .8), INK), (ellipse(cx, cy, r - .8), LIGHTBLUE)]


def funnel(colour):
    pts = ((4, 5), (28, 5), (19, 16), (19, 27), (13, 23), (13, 16))
    return [(line(1.5, *pts, closed=True), INK), (polygon(*pts), colour)]


def printer(x=4, y=4):
    return ([(rect(x + 5, y, x + 19, y + 10), INK), (rect(x + 6.5, y + 1.5, x + 17.5, y + 10), PAPER)]
            + outlined(lambda g: rounded(x - g, y + 8 - g, x + 24 + g, y + 20 + g, 2), GREY)
            + [(rect(x + 5, y + 16, x + 19, y + 24), INK), (rect(x + 6.5, y + 17.5, x + 17.5, y + 22.5), PAPER),
               (ellipse(x + 20, y + 11.5, 1.2), GREEN)])


def folder(open_):
    back = lambda g: polygon((3 - g, 8 - g), (12 + g, 8 - g), (14 + g, 11 - g), (27 + g, 11 - g), (27 + g, 26 + g),
                             (3 - g, 26 + g))
    parts = outlined(back, YELLOW)
    if open_:
        front = lambda g: polygon((8 - g, 15 - g), (31 + g, 15 - g), (27 + g, 26 + g), (3 - g, 26 + g))
        parts += outlined(front, (250, 216, 110))
    return parts


def letter_q(cx, cy, size, colour):
    """A question mark."""
    return [(arc(cx, cy - size * .35, size * .45, size * .28, -90, 180), colour),
            (line(size * .28, (cx, cy - size * .35 + size * .45), (cx, cy + size * .25)), colour),
            (ellipse(cx, cy + size * .62, size * .17), colour)]


def gear(cx, cy, r, colour=GREY):
    teeth = [line(4.5, (cx, cy), (cx + (r + 2.5) * math.cos(math.radians(a)), cy + (r + 2.5) * math.sin(math.radians(a))))
             for a in range(0, 360, 45)]
    parts = [(t, INK) for t in teeth]
    parts += [(line(2.5, (cx, cy), (cx + (r + 1.8) * math.cos(math.radians(a)), cy + (r + 1.8) * math.sin(math.radians(a)))),
               colour) for a in range(0, 360, 45)]
    parts += [(ellipse(cx, cy, r + .8), INK), (ellipse(cx, cy, r - .7), colour), (ellipse(cx, cy, r * .4 + .7), INK),
              (ellipse(cx, cy, r * .4), PAPER)]
    return parts


def globe(cx, cy, r):
    parts = [(ellipse(cx, cy, r + 1), INK), (ellipse(cx, cy, r), BLUE)]
    land = [polygon((cx - r * .6, cy - r * .7), (cx - r * .1, cy - r * .8), (cx + r * .05, cy - r * .35),
                    (cx - r * .3, cy), (cx - r * .25, cy + r * .45), (cx - r * .55, cy + r * .2), (cx - r * .8, cy - r * .3)),
            polygon((cx + r * .25, cy - r * .2), (cx + r * .75, cy - r * .45), (cx + r * .85, cy + r * .1),
                    (cx + r * .5, cy + r * .7), (cx + r * .2, cy + r * .35))]
    circle = ellipse(cx, cy, r)
    parts += [(Shape(l.box, (lambda l: lambda x, y: l.test(x, y) and circle.test(x, y))(l)), GREEN) for l in land]
    for rx in (r * .45, r * .85):
        parts.append((Shape((cx - rx - 1, cy - r, cx + rx + 1, cy + r),
                            (lambda rx: lambda x, y: abs(((x - cx) / rx) ** 2 + ((y - cy) / r) ** 2 - 1) < 0.09)(rx)),
                      (220, 235, 250)))
    for dy in (-r * .5, 0, r * .5):
        half = math.sqrt(r * r - dy * dy)
        parts.append((line(r * .05, (cx - half, cy + dy), (cx + half, cy + dy)), (220, 235, 250)))
    return parts


def table(x0, y0, x1, y1, header=BLUE, rows=3, cols=2):
    parts = outlined(lambda g: rect(x0 - g, y0 - g, x1 + g, y1 + g), PAPER) + [(rect(x0, y0, x1, y0 + 5), header)]
    h = (y1 - y0 - 5) / rows
    parts += [(line(1, (x0, y0 + 5 + h * k), (x1, y0 + 5 + h * k)), GREY) for k in range(1, rows)]
    parts += [(line(1, (x0 + (x1 - x0) * k / cols, y0), (x0 + (x1 - x0) * k / cols, y1)), INK) for k in range(1, cols)]
    return parts


def text_lines(x0, y0, x1, count, gap=4, colour=GREY):
    return [(line(1.6, (x0, y0 + k * gap), (x1 - (k % 2) * 4, y0 + k * gap)), colour) for k in range(count)]


def stacked(one):
    """Three of a small picture, one behind another."""
    return one(10, 2) + one(6, 8) + one(2, 14)


# ---- the pictures ----

ICONS = {
    # Entry types.
    "asterisk": [(line(5.5, (16, 4), (16, 28)), INK), (line(5.5, (5.6, 10), (26.4, 22)), INK),
                 (line(5.5, (5.6, 22), (26.4, 10)), INK), (line(3.5, (16, 5), (16, 27)), YELLOW),
                 (line(3.5, (6.5, 10.5), (25.5, 21.5)), YELLOW), (line(3.5, (6.5, 21.5), (25.5, 10.5)), YELLOW)],
    "str": sheet() + [(polygon((10, 9), (14, 9), (12, 15)), BLUE), (polygon((15, 9), (19, 9), (17, 15)), BLUE)]
    + text_lines(10, 19, 22, 3),
    "text": outlined(lambda g: rounded(3 - g, 9 - g, 29 + g, 23 + g, 3), LIGHTGREY) + [(line(2, (8, 16), (24, 16)), INK)],
    "message": window_frame() + [(rect(3, 21, 29, 27), YELLOW), (line(1.2, (3, 21), (29, 21)), INK),
                                 (line(1.6, (6, 24), (20, 24)), INK)],
    "tip": [(line(1.5, (4, 6), (28, 6), (28, 20), (14, 20), (8, 27), (9, 20), (4, 20), closed=True), INK),
            (polygon((4, 6), (28, 6), (28, 20), (14, 20), (8, 27), (9, 20), (4, 20)), (255, 240, 170))]
    + text_lines(8, 10, 24, 3, gap=3.5, colour=INK),
    "menu": window_frame(GREY) + [(rect(3, 10, 29, 15), LIGHTBLUE), (line(1.2, (3, 15), (29, 15)), INK)]
    + [(line(1.6, (x, 12.5), (x + 5, 12.5)), INK) for x in (6, 14, 22)],
    "menuitem": outlined(lambda g: rect(7 - g, 3 - g, 25 + g, 29 + g), PAPER) + [(rect(7, 12, 25, 18), BLUE)]
    + [(line(1.6, (10, y), (21, y)), INK if y != 15 else WHITE) for y in (7, 15, 23)],
    "wintitle": window_frame() + [(line(1.6, (6, 7.5), (18, 7.5)), WHITE), (rect(24, 6, 27.5, 9), PAPER)],
    "helpitem": [(ellipse(16, 16, 13.5), INK), (ellipse(16, 16, 12), GREEN), (ellipse(16, 9.5, 2.2), WHITE),
                 (line(4, (16, 14.5), (16, 24)), WHITE)],
    "lboxfmt": table(3, 5, 29, 27),
    "quest": [(ellipse(16, 16, 13.5), INK), (ellipse(16, 16, 12), YELLOW)] + letter_q(16, 14, 14, INK),
    "pic": [(arc(16, 16, 12, 3.5, -40, 270), BLUE), (ring(15.5, 16, 4.8, 3.2), BLUE),
            (line(3.2, (20.3, 10.5), (20.3, 19.5), (22.5, 22), (25.5, 21.5)), BLUE)],
    # Buttons.
    "filter": funnel(BLUE),
    "filteroff": funnel(PAPER),
    "insert": sheet() + plus(21, 21, 6),
    "edit": sheet() + pencil(10, 24, 24, 10)[:2] + [(polygon((8, 26), (9, 21.5), (12.5, 25)), INK)],
    "delete": sheet() + cross(19, 20, 6),
    "exits": [(rect(6, 3, 20, 29), INK), (rect(7.5, 4.5, 18.5, 27.5), BROWN), (ellipse(16, 16, 1.3), YELLOW)]
    + [(line(5, (17, 16), (24, 16)), INK), (polygon((22, 9), (30, 16), (22, 23)), INK),
       (line(2.5, (17.5, 16), (24, 16)), GREEN), (polygon((23.2, 12), (28, 16), (23.2, 20)), GREEN)],
    "find": sheet() + magnifier(15, 15, 6),
    "select": tick(16, 16, 11),
    "close": outlined(lambda g: rounded(4 - g, 4 - g, 28 + g, 28 + g, 3), LIGHTGREY) + cross(16, 16, 6.5, INK, 3.5)[2:],
    "cancel": [(ellipse(16, 16, 13.5), INK), (ellipse(16, 16, 12), RED), (ellipse(16, 16, 8), WHITE),
               (line(4, (10, 10), (22, 22)), RED)],
    "view": [(ellipse(16, 16, 14, 9), INK), (ellipse(16, 16, 12.5, 7.5), PAPER), (ellipse(16, 16, 6), BLUE),
             (ellipse(16, 16, 2.8), INK), (ellipse(14.5, 14.5, 1.1), WHITE)],
    "copies": sheet(3, 2, 20, 24) + sheet(12, 8, 29, 30),
    "merge": [(line(4.5, (5, 6), (14, 16), (5, 26)), INK), (line(4.5, (14, 16), (24, 16)), INK)]
    + [(line(2.5, (5, 6), (14, 16), (5, 26)), BLUE), (line(2.5, (14, 16), (23, 16)), BLUE)]
    + arrow("right", 25, 16, 6, BLUE),
    "lines": sheet() + text_lines(10, 10, 22, 5),
    "altdown": outlined(lambda g: rounded(3 - g, 5 - g, 29 + g, 27 + g, 3), LIGHTGREY) + arrow("down", 16, 15, 7, INK)
    + [(line(2, (9, 22), (23, 22)), INK)],
    "boxcheck": checkbox(5, 5, 22, True),
    "boxempty": checkbox(5, 5, 22, False),
    "tagone": checkbox(6, 6, 20, True),
    "untagone": checkbox(6, 6, 20, False),
    "flipone": checkbox(6, 6, 20, False, LIGHTBLUE) + [(polygon((6, 26), (26, 6), (26, 26)), PAPER),
                                                       (line(1.5, (6, 26), (26, 6)), INK)],
    "prevtag": checkbox(3, 12, 15, True) + arrow("up", 24, 14, 6),
    "nexttag": checkbox(3, 5, 15, True) + arrow("down", 24, 18, 6),
    "tagall2": stacked(lambda x, y: checkbox(x, y, 16, True)),
    "untagal2": stacked(lambda x, y: checkbox(x, y, 16, False)),
    "flipall2": stacked(lambda x, y: checkbox(x, y, 16, (x + y) % 4 == 0, LIGHTBLUE if (x + y) % 4 else PAPER)),
    # Moving through a calendar.
    "vcrfirst": [(rect(5, 7, 9, 25), INK)] + arrow("left", 16, 16, 9) + arrow("left", 23, 16, 9),
    "vcrprior": arrow("left", 12, 16, 9) + arrow("left", 20, 16, 9),
    "vcrup": arrow("up", 16, 16, 11),
    "vcrdown": arrow("down", 16, 16, 11),
    "vcrnext": arrow("right", 12, 16, 9) + arrow("right", 20, 16, 9),
    "vcrlast": arrow("right", 9, 16, 9) + arrow("right", 16, 16, 9) + [(rect(23, 7, 27, 25), INK)],
    # The editor's toolbar.
    "setup": gear(16, 16, 9),
    "open": folder(True),
    "save": outlined(lambda g: rounded(4 - g, 4 - g, 28 + g, 28 + g, 2), BLUE) + [(rect(9, 4, 23, 13), PAPER),
                                                                                  (rect(18, 6, 21, 11), INK),
                                                                                  (rect(8, 18, 24, 28), LIGHTGREY)],
    "print": printer(),
    "newdict": book(GREEN) + plus(23, 22, 6, YELLOW),
    "opendict": book(GREEN) + [(line(4.5, (15, 20), (25, 20)), INK), (line(2.5, (15, 20), (25, 20)), YELLOW)]
    + arrow("right", 26, 20, 5, YELLOW),
    "editdict": book(GREEN) + pencil(14, 26, 27, 13, 4)[:2],
    "prntdict": book(GREEN, 3, 2) + [(rect(17, 13, 27, 19), INK), (rect(18.5, 14.5, 25.5, 19), PAPER),
                                     (rect(14, 18, 30, 29), INK), (rect(15.5, 19.5, 28.5, 27.5), GREY),
                                     (rect(17.5, 24, 26.5, 27.5), PAPER)],
    "langcode": [(ellipse(13, 13, 10.5), INK)] + globe(13, 13, 9.5)[1:] + [
        (rounded(15, 17, 31, 29, 2), INK), (rounded(16.5, 18.5, 29.5, 27.5, 1.5), YELLOW),
        (line(1.6, (19, 21.5), (27, 21.5)), INK), (line(1.6, (19, 24.5), (24, 24.5)), INK)],
    # The programs' own icons.
    "books01": book(RED, 3, 6) + book(BLUE, 10, 3)[:2] + [(rect(13, 22, 28, 25), PAPER),
                                                           (line(1.2, (13, 3), (13, 25)), INK)],
    "lion": [(ellipse(16, 16, 14), INK), (ellipse(16, 16, 12.5), ORANGE), (ellipse(16, 17, 8.5), INK),
             (ellipse(16, 17, 7.2), YELLOW), (ellipse(13, 15, 1.3), INK), (ellipse(19, 15, 1.3), INK),
             (polygon((14, 19), (18, 19), (16, 21.5)), INK)],
    "env": outlined(lambda g: rect(5 - g, 4 - g, 27 + g, 28 + g), PAPER) + [
        (line(1.6, (9, y), (23, y)), GREY) for y in (9, 13)] + gear(20, 21, 5, GREEN),
    "app": window_frame() + text_lines(7, 15, 25, 3),
}

# The larger pictures, on a grid of 64.
PICTURES = {
    "globe": globe(32, 32, 28),
    "vemranox": outlined(lambda g: rounded(4 - g, 4 - g, 60 + g, 60 + g, 10), BLUE, 3) + [
        (polygon((14, 14), (24, 14), (32, 40), (40, 14), (50, 14), (37, 52), (27, 52)), WHITE)],
    "lingmark": [(ellipse(32, 30, 27), INK), (ellipse(32, 30, 25), (238, 244, 252)),
                 (polygon((14, 46), (22, 60), (28, 52)), INK)] + globe(32, 30, 16)[:4] + [
        (line(5, (40, 18), (40, 42), (52, 42)), RED)],
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, parts, grid, size in ([(n, p, 32, 32) for n, p in ICONS.items()]
                                    + [(n, p, 64, 128) for n, p in PICTURES.items()]):
        c = Canvas(size, grid)
        for shape, colour in parts:
            c.fill(shape, colour)
        with open(os.path.join(here, name + ".png"), "wb") as f:
            f.write(c.png())


if __name__ == "__main__":
    main()
