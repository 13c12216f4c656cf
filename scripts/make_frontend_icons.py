#!/usr/bin/env python3
"""Draws the desktop program's placeholder icons (plain shapes) into
frontend/resources. Run again after changing a shape; the PNGs are kept in
the tree."""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frontend", "resources")


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, width=2):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1) * 2
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            for dx in range(width):
                for dy in range(width):
                    self.dot(int(round(x)) + dx - width // 2, int(round(y)) + dy - width // 2, c)

    def rect(self, x0, y0, x1, y1, c, fill=False):
        if fill:
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    self.dot(x, y, c)
        else:
            self.line(x0, y0, x1, y0, c)
            self.line(x1, y0, x1, y1, c)
            self.line(x1, y1, x0, y1, c)
            self.line(x0, y1, x0, y0, c)

    def circle(self, cx, cy, r, c, fill=False):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if (fill and d <= r) or (not fill and abs(d - r) < 1.0):
                    self.dot(x, y, c)

    def png(self):
        raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

    def ico(self):
        # One 32-bit image: header, BGRA rows bottom-up, then the AND mask.
        pixels = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(self.px) for p in row)
        mask_row = ((self.w + 31) // 32) * 4
        dib = struct.pack("<IiiHHIIiiII", 40, self.w, self.h * 2, 1, 32, 0, len(pixels), 0, 0, 0, 0)
        image = dib + pixels + b"\0" * mask_row * self.h
        return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", self.w, self.h, 0, 0, 1, 32, len(image),
                                                          22) + image


def hexc(text, a=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), a)


LIGHT = hexc("E0E0E0")
GREEN = hexc("76a24f")
LCD = hexc("90ee90")


def save(path, canvas, kind="png"):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(canvas.ico() if kind == "ico" else canvas.png())


def draw_view_icons():
    """The view toolbar's and the status bar's icons."""
    blue = hexc("2A82DA")
    red = hexc("FF0000")
    view = {
        "image_save": lambda c: (c.rect(10, 8, 38, 40, LIGHT), c.rect(16, 8, 32, 18, LIGHT, True),
                                 c.rect(16, 28, 32, 40, GREEN, True)),
        "setting": lambda c: (c.circle(24, 24, 13, LIGHT), c.circle(24, 24, 5, LIGHT, True)),
        "autofixed": lambda c: (c.line(8, 8, 18, 8, LIGHT), c.line(8, 8, 8, 18, LIGHT), c.line(40, 40, 30, 40, LIGHT),
                                c.line(40, 40, 40, 30, LIGHT), c.rect(17, 17, 31, 31, GREEN)),
        "heightmap": lambda c: [c.rect(8, 8 + 8 * i, 40, 14 + 8 * i, col, True)
                                for i, col in enumerate((red, hexc("FFBA02"), GREEN, blue))],
        "grayscale": lambda c: [c.rect(8, 8 + 8 * i, 40, 14 + 8 * i, hexc("%02x%02x%02x" % ((60 + 60 * i,) * 3)), True)
                                for i in range(4)],
        "uniform": lambda c: c.rect(8, 8, 40, 40, GREEN, True),
        "intensity": lambda c: (c.circle(24, 24, 14, hexc("f0c040"), True), c.circle(24, 24, 7, LIGHT, True)),
        "3d": lambda c: (c.rect(8, 16, 32, 40, LIGHT), c.line(8, 16, 16, 8, LIGHT), c.line(32, 16, 40, 8, LIGHT),
                         c.line(16, 8, 40, 8, LIGHT), c.line(40, 8, 40, 32, LIGHT), c.line(32, 40, 40, 32, LIGHT)),
        "point": lambda c: [c.circle(x, y, 3, GREEN, True) for x in (12, 24, 36) for y in (12, 24, 36)],
        "mesh": lambda c: ([c.line(8, y, 40, y, GREEN) for y in (8, 24, 40)] +
                           [c.line(x, 8, x, 40, GREEN) for x in (8, 24, 40)] + [c.line(8, 8, 40, 40, LIGHT)]),
        "layout": lambda c: (c.rect(8, 8, 40, 40, LIGHT), c.line(8, 24, 40, 24, LIGHT), c.line(24, 8, 24, 40, LIGHT)),
    }
    for name, draw in view.items():
        c = Canvas(48, 48); draw(c); save("app/app/large/%s.png" % name, c)
    medium = {
        "setting": lambda c: (c.circle(12, 12, 7, LIGHT), c.circle(12, 12, 3, LIGHT, True)),
        "clear_cmd": lambda c: (c.line(5, 5, 19, 19, red, 3), c.line(19, 5, 5, 19, red, 3)),
        "logclose": lambda c: (c.rect(4, 3, 19, 21, LIGHT), [c.line(7, y, 16, y, LIGHT, 1) for y in (8, 12, 16)]),
        "logopen": lambda c: (c.rect(4, 3, 19, 21, blue), [c.line(7, y, 16, y, GREEN, 1) for y in (8, 12, 16)]),
    }
    for name, draw in medium.items():
        c = Canvas(24, 24); draw(c); save("app/app/medium/%s.png" % name, c)


def main():
    c = Canvas(44, 18); c.line(16, 12, 28, 12, LIGHT); save("window/Window/titlemini.png", c)
    c = Canvas(44, 18); c.rect(16, 3, 28, 14, LIGHT); save("window/Window/titlemax.png", c)
    c = Canvas(44, 18); c.rect(15, 6, 25, 15, LIGHT); c.line(19, 3, 29, 3, LIGHT); c.line(29, 3, 29, 12, LIGHT)
    save("window/Window/WindowButton_Restore_Normal.png", c)
    c = Canvas(44, 18); c.line(16, 3, 28, 15, LIGHT); c.line(28, 3, 16, 15, LIGHT); save("window/Window/titleclose.png", c)
    c = Canvas(16, 16); c.circle(8, 8, 6, GREEN); c.rect(7, 10, 8, 11, GREEN, True); c.line(8, 4, 8, 8, GREEN)
    save("window/Window/help.png", c)
    c = Canvas(16, 16); c.rect(2, 5, 11, 13, LIGHT); c.line(6, 2, 14, 2, LIGHT); c.line(14, 2, 14, 10, LIGHT)
    save("window/Window/undock.png", c)
    c = Canvas(16, 16); c.circle(6, 6, 4, LIGHT); c.line(9, 9, 14, 14, LIGHT); save("window/Window/icon_zoom.png", c)
    large = {
        "manage": lambda c: (c.rect(8, 8, 40, 40, GREEN), c.line(8, 18, 40, 18, GREEN)),
        "scan": lambda c: (c.line(6, 30, 42, 30, GREEN), c.line(24, 6, 24, 26, LIGHT)),
        "model": lambda c: (c.rect(8, 8, 40, 40, GREEN), c.rect(18, 18, 30, 30, LIGHT)),
        "measure": lambda c: (c.line(6, 38, 42, 10, GREEN), c.line(6, 32, 6, 42, LIGHT), c.line(42, 6, 42, 16, LIGHT)),
        "output": lambda c: (c.line(8, 24, 38, 24, GREEN), c.line(30, 16, 38, 24, GREEN), c.line(30, 32, 38, 24, GREEN)),
        "statistics": lambda c: (c.rect(8, 28, 14, 40, GREEN, True), c.rect(20, 18, 26, 40, GREEN, True),
                                 c.rect(32, 8, 38, 40, GREEN, True)),
        # Scan panel: the three scan modes and the two frames of reference.
        "vedio": lambda c: (c.rect(6, 12, 32, 36, GREEN), c.line(32, 20, 42, 14, LIGHT), c.line(32, 28, 42, 34, LIGHT),
                            c.line(42, 14, 42, 34, LIGHT)),
        "profile": lambda c: (c.line(4, 32, 16, 32, GREEN), c.line(16, 32, 22, 16, GREEN), c.line(22, 16, 30, 16, GREEN),
                              c.line(30, 16, 34, 32, GREEN), c.line(34, 32, 44, 32, GREEN)),
        "surface": lambda c: (c.line(4, 36, 20, 26, GREEN), c.line(20, 26, 44, 26, GREEN), c.line(4, 36, 28, 36, GREEN),
                              c.line(28, 36, 44, 26, GREEN), c.line(12, 31, 36, 31, LIGHT), c.line(24, 10, 24, 24, LIGHT)),
        "sensor": lambda c: (c.rect(12, 6, 36, 18, GREEN, True), c.line(24, 18, 10, 42, LIGHT), c.line(24, 18, 38, 42, LIGHT),
                             c.line(10, 42, 38, 42, LIGHT)),
        "part": lambda c: (c.rect(8, 22, 40, 38, GREEN, True), c.rect(16, 12, 32, 22, GREEN), c.line(4, 42, 44, 42, LIGHT)),
    }
    for name, draw in large.items():
        c = Canvas(48, 48); draw(c); save("app/app/large/%s.png" % name, c)
    draw_view_icons()
    c = Canvas(24, 24)
    for y in range(2, 22):
        for x in range(4, 20):
            if abs(x - 12) * 2 <= 22 - y:
                c.dot(x, y, hexc("f0c040"))
    save("app/app/medium/accelerator.png", c)
    c = Canvas(24, 24); c.rect(5, 5, 19, 19, LCD); c.rect(9, 9, 15, 15, LCD, True); save("app/app/medium/cpu.png", c)
    c = Canvas(24, 24); c.rect(3, 7, 21, 16, LCD)
    for x in (7, 12, 17):
        c.line(x, 17, x, 21, LCD)
    save("app/app/medium/memory.png", c)
    grey = hexc("9a9ea3")
    c = Canvas(8, 9)
    for y in range(1, 8):
        for x in range(8):
            if abs(x - 3.5) <= (y - 1) / 2 + 0.5:
                c.dot(x, y, grey)
    save("app/app/small/top.png", c)
    c = Canvas(8, 9)
    for y in range(1, 8):
        for x in range(8):
            if abs(x - 3.5) <= (7 - y) / 2 + 0.5:
                c.dot(x, y, grey)
    save("app/app/small/bottom.png", c)
    c = Canvas(32, 32); c.rect(0, 0, 31, 31, hexc("3B4045"), True); c.circle(16, 16, 9, GREEN, True)
    c.rect(4, 15, 27, 17, LIGHT, True); save("Icon/app.ico", c, "ico")
    return 0


if __name__ == "__main__":
    sys.exit(main())
