#!/usr/bin/env python3
"""Draws the desktop program's icons into frontend/resources from the icon
font the tree installs (Debian's fonts-font-awesome): each icon is one glyph,
anti-aliased, in the program's few colours. Run again after changing a
choice; the PNGs, the ICO and the GIF are kept in the tree."""
import math
import os
import re
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frontend", "resources")
FONT = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"
NAMES = "/usr/share/fonts-font-awesome/css/font-awesome.css"


# ---- the icon font: glyph names, outlines ----

class IconFont:
    """The glyph outlines of a TrueType font, found by the icon set's names."""

    def __init__(self, font_path, names_path):
        with open(font_path, "rb") as f:
            self.data = f.read()
        self.tables = {}
        count = struct.unpack(">H", self.data[4:6])[0]
        for i in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", self.data[12 + 16 * i:28 + 16 * i])
            self.tables[tag.decode("latin-1")] = (offset, length)
        hhea = self.tables["hhea"][0]
        self.ascender, self.descender = struct.unpack(">hh", self.data[hhea + 4:hhea + 8])
        self.metrics_count = struct.unpack(">H", self.data[hhea + 34:hhea + 36])[0]
        head = self.tables["head"][0]
        self.units_per_em = struct.unpack(">H", self.data[head + 18:head + 20])[0]
        self.long_loca = struct.unpack(">h", self.data[head + 50:head + 52])[0] == 1
        self.cmap = self._read_cmap()
        with open(names_path, encoding="utf-8") as f:
            self.codes = self._read_names(f.read())

    @staticmethod
    def _read_names(css):
        codes = {}
        for selectors, code in re.findall(r"((?:\.fa-[a-z0-9-]+:before,?\s*)+)\{\s*content:\s*\"\\([0-9a-f]+)\"", css):
            for name in re.findall(r"\.fa-([a-z0-9-]+):before", selectors):
                codes[name] = int(code, 16)
        return codes

    def _read_cmap(self):
        base = self.tables["cmap"][0]
        count = struct.unpack(">H", self.data[base + 2:base + 4])[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack(">HHI", self.data[base + 4 + 8 * i:base + 12 + 8 * i])
            table = base + offset
            if struct.unpack(">H", self.data[table:table + 2])[0] == 4 and platform in (0, 3):
                return self._read_format4(table)
        raise SystemExit("icon font has no Unicode character map")

    def _read_format4(self, table):
        segments = struct.unpack(">H", self.data[table + 6:table + 8])[0] // 2
        ends_at = table + 14
        starts_at = ends_at + 2 * segments + 2
        deltas_at = starts_at + 2 * segments
        ranges_at = deltas_at + 2 * segments
        mapping = {}
        for s in range(segments):
            end = struct.unpack(">H", self.data[ends_at + 2 * s:ends_at + 2 * s + 2])[0]
            start = struct.unpack(">H", self.data[starts_at + 2 * s:starts_at + 2 * s + 2])[0]
            delta = struct.unpack(">h", self.data[deltas_at + 2 * s:deltas_at + 2 * s + 2])[0]
            range_offset = struct.unpack(">H", self.data[ranges_at + 2 * s:ranges_at + 2 * s + 2])[0]
            for code in range(start, min(end, 0xFFFE) + 1):
                if range_offset == 0:
                    glyph = (code + delta) & 0xFFFF
                else:
                    at = ranges_at + 2 * s + range_offset + 2 * (code - start)
                    glyph = struct.unpack(">H", self.data[at:at + 2])[0]
                    glyph = (glyph + delta) & 0xFFFF if glyph else 0
                if glyph:
                    mapping[code] = glyph
        return mapping

    def advance(self, name):
        index = min(self.cmap[self.codes[name]], self.metrics_count - 1)
        at = self.tables["hmtx"][0] + 4 * index
        return struct.unpack(">H", self.data[at:at + 2])[0]

    def _glyph_range(self, index):
        loca = self.tables["loca"][0]
        if self.long_loca:
            start, end = struct.unpack(">II", self.data[loca + 4 * index:loca + 4 * index + 8])
        else:
            start, end = (2 * v for v in struct.unpack(">HH", self.data[loca + 2 * index:loca + 2 * index + 4]))
        glyf = self.tables["glyf"][0]
        return glyf + start, end - start

    def contours(self, name):
        """Closed outlines of the named glyph in font units, each a list of
        (x, y, on_curve)."""
        if name not in self.codes or self.codes[name] not in self.cmap:
            raise SystemExit("icon font has no glyph %r" % name)
        return self._glyph_contours(self.cmap[self.codes[name]])

    def _glyph_contours(self, index):
        at, length = self._glyph_range(index)
        if length == 0:
            return []
        count = struct.unpack(">h", self.data[at:at + 2])[0]
        if count < 0:
            return self._compound(at + 10)
        ends = struct.unpack(">%dH" % count, self.data[at + 10:at + 10 + 2 * count])
        points = ends[-1] + 1 if ends else 0
        p = at + 10 + 2 * count
        p += 2 + struct.unpack(">H", self.data[p:p + 2])[0]
        flags = []
        while len(flags) < points:
            flag = self.data[p]
            p += 1
            flags.append(flag)
            if flag & 8:
                flags.extend([flag] * self.data[p])
                p += 1
        flags = flags[:points]

        def coordinates(short_bit, same_bit):
            nonlocal p
            values, value = [], 0
            for flag in flags:
                if flag & short_bit:
                    step = self.data[p]
                    p += 1
                    value += step if flag & same_bit else -step
                elif not flag & same_bit:
                    value += struct.unpack(">h", self.data[p:p + 2])[0]
                    p += 2
                values.append(value)
            return values

        xs = coordinates(2, 16)
        ys = coordinates(4, 32)
        result, first = [], 0
        for end in ends:
            result.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(first, end + 1)])
            first = end + 1
        return result

    def _compound(self, p):
        result = []
        while True:
            flags, index = struct.unpack(">HH", self.data[p:p + 4])
            p += 4
            if flags & 1:
                dx, dy = struct.unpack(">hh", self.data[p:p + 4])
                p += 4
            else:
                dx, dy = struct.unpack(">bb", self.data[p:p + 2])
                p += 2
            scale = (1.0, 0.0, 0.0, 1.0)
            if flags & 8:
                s = struct.unpack(">h", self.data[p:p + 2])[0] / 16384.0
                scale = (s, 0.0, 0.0, s)
                p += 2
            elif flags & 0x40:
                sx, sy = (v / 16384.0 for v in struct.unpack(">hh", self.data[p:p + 4]))
                scale = (sx, 0.0, 0.0, sy)
                p += 4
            elif flags & 0x80:
                scale = tuple(v / 16384.0 for v in struct.unpack(">hhhh", self.data[p:p + 8]))
                p += 8
            for contour in self._glyph_contours(index):
                result.append([(x * scale[0] + y * scale[2] + dx, x * scale[1] + y * scale[3] + dy, on)
                               for x, y, on in contour])
            if not flags & 0x20:
                return result


def flatten(contour, steps=8):
    """A closed polyline through a quadratic TrueType contour."""
    if not contour:
        return []
    points = list(contour)
    # Start on an on-curve point (or the midpoint of two off-curve ones).
    start = next((i for i, p in enumerate(points) if p[2]), None)
    if start is None:
        a, b = points[0], points[1]
        points.insert(1, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, True))
        start = 1
    points = points[start:] + points[:start]
    points.append(points[0])
    line = [(points[0][0], points[0][1])]
    control = None
    for x, y, on in points[1:]:
        if on:
            if control is None:
                line.append((x, y))
            else:
                line.extend(quadratic(line[-1], control, (x, y), steps))
                control = None
        else:
            if control is not None:
                middle = ((control[0] + x) / 2, (control[1] + y) / 2)
                line.extend(quadratic(line[-1], control, middle, steps))
            control = (x, y)
    return line


def quadratic(p0, p1, p2, steps):
    out = []
    for i in range(1, steps + 1):
        t = i / steps
        u = 1 - t
        out.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))
    return out


def coverage(polylines, w, h, samples=4):
    """Fraction of each pixel inside the outlines (non-zero winding), the
    outlines already in pixel coordinates with y growing downwards."""
    cover = [[0.0] * w for _ in range(h)]
    edges = []
    for line in polylines:
        for (x0, y0), (x1, y1) in zip(line, line[1:] + line[:1]):
            if y0 != y1:
                edges.append((x0, y0, x1, y1))
    for row in range(h * samples):
        y = (row + 0.5) / samples
        crossings = []
        for x0, y0, x1, y1 in edges:
            if (y0 <= y < y1) or (y1 <= y < y0):
                crossings.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), 1 if y1 > y0 else -1))
        crossings.sort()
        winding, target = 0, cover[row // samples]
        for (xa, direction), nxt in zip(crossings, crossings[1:] + [None]):
            winding += direction
            if winding != 0 and nxt is not None:
                add_span(target, xa, nxt[0], 1.0 / samples)
    return cover


def add_span(target, xa, xb, weight):
    xa, xb = max(xa, 0.0), min(xb, float(len(target)))
    if xb <= xa:
        return
    first, last = int(xa), min(int(xb), len(target) - 1)
    if first == last:
        target[first] += (xb - xa) * weight
        return
    target[first] += (first + 1 - xa) * weight
    for x in range(first + 1, last):
        target[x] += weight
    target[last] += (xb - last) * weight


# ---- images ----

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def blend(self, x, y, colour, alpha):
        """Paints the colour over the pixel with the given opacity."""
        if not (0 <= x < self.w and 0 <= y < self.h) or alpha <= 0:
            return
        alpha = min(alpha, 1.0) * colour[3] / 255.0
        r, g, b, a = self.px[y][x]
        under = a / 255.0
        out = alpha + under * (1 - alpha)
        if out <= 0:
            return
        mix = [(colour[k] * alpha + (r, g, b)[k] * under * (1 - alpha)) / out for k in range(3)]
        self.px[y][x] = tuple(int(round(v)) for v in mix) + (int(round(out * 255)),)

    def rounded_rect(self, x0, y0, x1, y1, radius, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx = max(x0 + radius - (x + 0.5), 0, (x + 0.5) - (x1 - radius))
                dy = max(y0 + radius - (y + 0.5), 0, (y + 0.5) - (y1 - radius))
                self.blend(x, y, colour, min(1.0, max(0.0, radius + 0.5 - math.hypot(dx, dy))))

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


def gif(frames, background, delay_cs):
    """An endlessly looping GIF of the frames, flattened onto the background;
    pixels mostly transparent stay transparent (index 0)."""
    palette = [(0, 0, 0)]
    index_of = {}
    indexed = []
    for frame in frames:
        rows = []
        for row in frame.px:
            out = []
            for r, g, b, a in row:
                if a < 64:
                    out.append(0)
                    continue
                t = a / 255.0
                rgb = tuple(int(round(c * t + bg * (1 - t))) >> 3 << 3 for c, bg in zip((r, g, b), background))
                if rgb not in index_of:
                    if len(palette) == 256:
                        rgb = min(index_of, key=lambda c: sum((u - v) ** 2 for u, v in zip(c, rgb)))
                    else:
                        index_of[rgb] = len(palette)
                        palette.append(rgb)
                out.append(index_of[rgb])
            rows.append(out)
        indexed.append(rows)
    palette += [(0, 0, 0)] * (256 - len(palette))
    w, h = frames[0].w, frames[0].h
    out = b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0) + b"".join(bytes(c) for c in palette)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for rows in indexed:
        out += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x09, delay_cs, 0, 0)
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x08" + lzw_blocks([i for r in rows for i in r])
    return out + b"\x3B"


def lzw_blocks(indices):
    # Codes of 9 bits throughout: a clear code before the table would grow.
    clear, stop = 256, 257
    bits, nbits, data = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    for i, value in enumerate(indices):
        if i % 250 == 0:
            emit(clear)
        emit(value)
    emit(stop)
    if nbits:
        data.append(bits & 0xFF)
    blocks = b"".join(bytes((len(data[i:i + 255]),)) + bytes(data[i:i + 255]) for i in range(0, len(data), 255))
    return blocks + b"\x00"


# ---- drawing ----

def hexc(text, a=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), a)


LIGHT = hexc("E0E0E0")
GREEN = hexc("76a24f")
LCD = hexc("90ee90")
GREY = hexc("9a9ea3")
RED = hexc("E5534B")
AMBER = hexc("F0A030")
BLUE = hexc("2A82DA")
FRAME = hexc("3B4045")

FONT_OUTLINES = None


def icon_font():
    global FONT_OUTLINES
    if FONT_OUTLINES is None:
        for path in (FONT, NAMES):
            if not os.path.exists(path):
                raise SystemExit("%s missing: install the icon font (apt-get install fonts-font-awesome)" % path)
        FONT_OUTLINES = IconFont(FONT, NAMES)
    return FONT_OUTLINES


def glyph(canvas, name, colour, box=None, angle=0.0, shade=None, em=False):
    """Draws the named glyph fitted into box (x, y, w, h; the whole canvas by
    default), centred, turned by angle degrees; shade(y fraction) may give a
    colour per height instead of one colour. With em the glyph's whole cell
    is fitted (its place in the cell kept), else its outline's extent."""
    font = icon_font()
    contours = font.contours(name)
    x, y, w, h = box or (0, 0, canvas.w, canvas.h)
    points = [p for c in contours for p in c]
    if em:
        xmin, xmax = 0, font.advance(name)
        ymin, ymax = font.descender, font.ascender
    else:
        xmin, xmax = min(p[0] for p in points), max(p[0] for p in points)
        ymin, ymax = min(p[1] for p in points), max(p[1] for p in points)
    scale = min(w / (xmax - xmin), h / (ymax - ymin))
    cx, cy = (xmin + xmax) / 2, (ymin + ymax) / 2
    cos, sin = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def place(px, py):
        dx, dy = (px - cx) * scale, (py - cy) * scale
        return (x + w / 2 + dx * cos - dy * sin, y + h / 2 - (dx * sin + dy * cos))

    lines = [[place(px, py) for px, py in flatten(c)] for c in contours]
    cover = coverage(lines, canvas.w, canvas.h)
    for row in range(canvas.h):
        tint = shade((row - y) / max(h, 1)) if shade else colour
        for col in range(canvas.w):
            canvas.blend(col, row, tint, cover[row][col])


def save(path, canvas, kind="png"):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(canvas.ico() if kind == "ico" else canvas.png())


def icon(path, size, name, colour=LIGHT, margin=None, **options):
    w, h = size
    m = max(1, round(min(w, h) / 8)) if margin is None else margin
    c = Canvas(w, h)
    glyph(c, name, colour, (m, m, w - 2 * m, h - 2 * m), **options)
    save(path, c)


def height_shade(fraction):
    # Red at the top through amber and green to blue at the bottom, as the height colour map runs.
    stops = [RED, AMBER, GREEN, BLUE]
    t = min(max(fraction, 0.0), 1.0) * (len(stops) - 1)
    i = min(int(t), len(stops) - 2)
    a, b = stops[i], stops[i + 1]
    return tuple(int(round(a[k] + (b[k] - a[k]) * (t - i))) for k in range(3)) + (255,)


def grey_shade(fraction):
    v = int(round(230 - 150 * min(max(fraction, 0.0), 1.0)))
    return (v, v, v, 255)


# Window frame: title-bar buttons (44 x 18) and the small frame buttons.
WINDOW = [
    ("window/Window/titlemini.png", (44, 18), "window-minimize"),
    ("window/Window/titlemax.png", (44, 18), "window-maximize"),
    ("window/Window/WindowButton_Restore_Normal.png", (44, 18), "window-restore"),
    ("window/Window/titleclose.png", (44, 18), "times"),
    ("window/Window/help.png", (16, 16), "question-circle", GREEN),
    ("window/Window/undock.png", (16, 16), "external-link"),
    ("window/Window/icon_zoom.png", (16, 16), "search"),
]

# Ribbon pages and the scan panel's modes (48 x 48).
RIBBON = [
    ("manage", "cogs"), ("scan", "barcode"), ("model", "object-group"), ("measure", "crosshairs"),
    ("output", "sign-out"), ("statistics", "bar-chart"), ("vedio", "video-camera"), ("profile", "line-chart"),
    ("surface", "area-chart"), ("sensor", "camera"), ("part", "cubes"),
    # The matrix page's two orders.
    ("normal", "sort-amount-asc"), ("reverse", "sort-amount-desc"),
]

# The 3-D view's toolbar (48 x 48).
VIEW = [
    ("image_save", "file-image-o"), ("setting", "cog"), ("autofixed", "arrows-alt"), ("uniform", "square"),
    ("intensity", "sun-o"), ("3d", "cube"), ("point", "braille"), ("mesh", "th"), ("layout", "th-large"),
]

# Medium (24 x 24): log strip, status bar, the system management dialog's pages, the template panel.
MEDIUM = [
    ("setting", "cog", LIGHT), ("clear_cmd", "eraser", RED), ("logclose", "file-text-o", LIGHT),
    ("logopen", "file-text", GREEN), ("accelerator", "bolt", AMBER), ("cpu", "microchip", LCD),
    ("memory", "database", LCD),
    ("jobs", "briefcase", LIGHT), ("motion_align", "arrows", LIGHT), ("networking", "sitemap", LIGHT),
    ("layout", "th", LIGHT), ("sdk", "code", LIGHT), ("about", "info-circle", LIGHT),
    ("laser", "bullseye", LIGHT), ("emulator", "desktop", LIGHT), ("info", "info-circle", BLUE),
]

# Small (16 x 16): a tool's state badge and its copy button.
SMALL = [
    ("state_ok", "check-circle", GREEN), ("internal_error", "times-circle", RED),
    ("anchoring_invalid", "chain-broken", AMBER), ("not_un_uniform", "exclamation-triangle", AMBER),
    ("not_uniform", "exclamation-circle", AMBER), ("copy", "files-o", LIGHT),
]


def ringed(path, size, inner, colour, inner_size):
    """A round button's face: a thin ring with a glyph in it."""
    c = Canvas(size, size)
    glyph(c, "circle-thin", LIGHT, (1, 1, size - 2, size - 2))
    offset = (size - inner_size) / 2
    glyph(c, inner, colour, (offset, offset, inner_size, inner_size))
    if path:
        save(path, c)
    return c


def draw_record_strip():
    """The ribbon's job and record strip: round play and record buttons, the
    save state, the replay switch and the clear button."""
    ringed("app/app/large/play.png", 48, "play", GREEN, 18)
    ringed("app/app/large/stop.png", 48, "stop", RED, 16)
    ringed("app/app/large/front.png", 48, "step-forward", LIGHT, 16)
    ringed("app/app/large/back.png", 48, "step-backward", LIGHT, 16)
    ringed("app/app/large/stop_record.png", 38, "circle", RED, 16)
    # Recording: the red dot pulses.
    frames = [ringed(None, 38, "circle", colour, 16) for colour in (RED, hexc("8A2E2A"))]
    with open(os.path.join(ROOT, "app/app/large/start_record.gif"), "wb") as f:
        f.write(gif(frames, FRAME[:3], 50))
    icon("app/app/medium/save.png", (24, 24), "floppy-o", GREEN, margin=2)
    icon("app/app/medium/no_save.png", (24, 24), "floppy-o", GREY, margin=2)
    icon("app/app/medium/delete.png", (24, 24), "trash-o", LIGHT, margin=2)
    icon("app/app/medium/playback.png", (24, 24), "repeat", GREEN, margin=3)
    icon("app/app/medium/playback_.png", (24, 24), "repeat", GREY, margin=3)


def main():
    for path, size, name, *colour in WINDOW:
        title_bar = size[1] == 18
        icon(path, size, name, colour[0] if colour else LIGHT, margin=2 if title_bar else 1, em=title_bar)
    for name, glyph_name in RIBBON + VIEW:
        icon("app/app/large/%s.png" % name, (48, 48), glyph_name)
    icon("app/app/large/heightmap.png", (48, 48), "map-o", shade=height_shade)
    icon("app/app/large/grayscale.png", (48, 48), "adjust", shade=grey_shade)
    for name, glyph_name, colour in MEDIUM:
        icon("app/app/medium/%s.png" % name, (24, 24), glyph_name, colour, margin=2)
    for name, glyph_name, colour in SMALL:
        icon("app/app/small/%s.png" % name, (16, 16), glyph_name, colour, margin=1)
    icon("app/app/small/top.png", (8, 9), "caret-up", GREY, margin=1)
    icon("app/app/small/bottom.png", (8, 9), "caret-down", GREY, margin=1)
    draw_record_strip()

    # A busy spinner turning in eight steps, over the dialogs' dark grey.
    frames = []
    for step in range(8):
        c = Canvas(32, 32)
        glyph(c, "spinner", LIGHT, (3, 3, 26, 26), angle=-45.0 * step)
        frames.append(c)
    with open(os.path.join(ROOT, "app/app/large/progress.gif"), "wb") as f:
        f.write(gif(frames, FRAME[:3], 10))

    # The program icon: the measuring cube on the frame's grey.
    c = Canvas(32, 32)
    c.rounded_rect(0, 0, 32, 32, 5, FRAME)
    glyph(c, "cube", GREEN, (6, 6, 20, 20))
    save("Icon/app.ico", c, "ico")
    return 0


if __name__ == "__main__":
    sys.exit(main())
