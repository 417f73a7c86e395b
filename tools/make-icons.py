#!/usr/bin/env python3
"""Draws the default skin's icons and the image viewer's pictures.

Writes resources/Skin/Default/images/*.ico (16, 24, 32 and 48 pixels, 32-bit
BMP entries with an AND mask, readable by every ICO reader), the program's own
icon resources/Rovana.ico (16 to 256 pixels, the same entries) with its
256-pixel picture resources/Rovana.png (the desktop menu's entries show it),
and the viewer's images in resources/tool/lightbox_plus/ (PNG and GIF).
Standard library only: shapes are signed distance fields, so every size is
drawn from the same outline with one pixel of anti-aliasing.

Usage: python3 tools/make-icons.py [resources folder]
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# Colours and canvas


def rgb(hexcode, a=1.0):
    hexcode = hexcode.lstrip("#")
    return (int(hexcode[0:2], 16) / 255.0, int(hexcode[2:4], 16) / 255.0, int(hexcode[4:6], 16) / 255.0, a)


class Canvas:
    """Premultiplied RGBA floats; coordinates in design units (32 per side)."""

    def __init__(self, size, design=32.0):
        self.size = size
        self.k = size / design  # pixels per design unit
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(size)] for _ in range(size)]

    def paint(self, sdf, color, grow=0.0):
        """Fills where sdf (in pixels) < grow; color is a tuple or f(x, y) in units."""
        k = self.k
        for j in range(self.size):
            for i in range(self.size):
                x = (i + 0.5) / k
                y = (j + 0.5) / k
                d = sdf(x, y) * k - grow
                cov = min(1.0, max(0.0, 0.5 - d))
                if cov <= 0.0:
                    continue
                c = color(x, y) if callable(color) else color
                a = c[3] * cov
                r0, g0, b0, a0 = self.px[j][i]
                self.px[j][i] = (c[0] * a + r0 * (1 - a), c[1] * a + g0 * (1 - a), c[2] * a + b0 * (1 - a), a + a0 * (1 - a))

    def fill(self, shape, color, outline=None, width=1.0):
        """Shape filled, with an optional outline `width` pixels wide outside it."""
        if outline is not None:
            self.paint(shape, outline, grow=width)
        self.paint(shape, color)

    def rows_rgba(self):
        out = []
        for row in self.px:
            line = []
            for r, g, b, a in row:
                if a > 0:
                    line.append((r / a, g / a, b / a, a))
                else:
                    line.append((0.0, 0.0, 0.0, 0.0))
            out.append(line)
        return out


# ---------------------------------------------------------------------------
# Signed distance functions (design units)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rbox(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

    return f


def segment(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy

    def f(x, y):
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) - w / 2

    return f


def polygon(points):
    pts = list(points)
    n = len(pts)

    def f(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            ll = ex * ex + ey * ey
            t = 0.0 if ll == 0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -d if inside else d

    return f


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(a, b):
    """a without b."""
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def rotate(shape, cx, cy, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))

    def f(x, y):
        dx, dy = x - cx, y - cy
        return shape(cx + dx * c + dy * s, cy - dx * s + dy * c)

    return f


def vgrad(top, bottom, y0=0.0, y1=32.0):
    def f(x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(top[i] * (1 - t) + bottom[i] * t for i in range(4))

    return f


# ---------------------------------------------------------------------------
# Palette

OUT = rgb("#1f2a36", 0.85)  # outline that keeps shapes apart on any toolbar
WHITE = rgb("#ffffff")
GREEN = vgrad(rgb("#5cc46a"), rgb("#2e8b3e"))
RED = vgrad(rgb("#f0685a"), rgb("#c0392b"))
BLUE = vgrad(rgb("#5b9bd8"), rgb("#2d6aa8"))
FOLDER = vgrad(rgb("#ffd66b"), rgb("#e8a928"))
FOLDER_BACK = vgrad(rgb("#e9b949"), rgb("#c98d1c"))
GREY = vgrad(rgb("#eef1f4"), rgb("#c3cbd3"))


def plus_sign(cx, cy, r, w):
    return union(rbox(cx - r, cy - w / 2, cx + r, cy + w / 2, w * 0.2), rbox(cx - w / 2, cy - r, cx + w / 2, cy + r, w * 0.2))


def cross_sign(cx, cy, r, w):
    return union(segment(cx - r, cy - r, cx + r, cy + r, w), segment(cx - r, cy + r, cx + r, cy - r, w))


def badge(c, kind):
    """Round badge in the lower right: 'plus' (green), 'remove' (red)."""
    cx, cy, r = 23.5, 23.5, 8.0
    fillc = GREEN if kind == "plus" else RED
    c.paint(circle(cx, cy, r), WHITE, grow=1.2)
    c.fill(circle(cx, cy, r), fillc, OUT, 0.8)
    if kind == "plus":
        c.paint(plus_sign(cx, cy, 5.0, 2.8), WHITE)
    else:
        c.paint(cross_sign(cx, cy, 3.6, 2.8), WHITE)


def pencil(c, x0, y0, x1, y1, w):
    """A pencil from its tip (x0, y0) to its end (x1, y1)."""
    length = math.hypot(x1 - x0, y1 - y0)
    ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
    # Drawn along the x axis from the tip, then turned into place.
    tip = 0.26 * length
    body = polygon([(x0, y0), (x0 + tip, y0 - w / 2), (x0 + length, y0 - w / 2), (x0 + length, y0 + w / 2), (x0 + tip, y0 + w / 2)])
    wood = polygon([(x0, y0), (x0 + tip, y0 - w / 2), (x0 + tip, y0 + w / 2)])
    lead = polygon([(x0, y0), (x0 + tip * 0.4, y0 - w * 0.2), (x0 + tip * 0.4, y0 + w * 0.2)])
    eraser = rbox(x0 + length - w * 0.9, y0 - w / 2, x0 + length, y0 + w / 2, w * 0.15)
    body_r = rotate(body, x0, y0, ang)
    c.fill(body_r, vgrad(rgb("#ffcf4a"), rgb("#f0a020"), y0 - w, y0 + w), OUT, 1.0)
    c.paint(rotate(wood, x0, y0, ang), rgb("#f3d6a4"))
    c.paint(rotate(lead, x0, y0, ang), rgb("#2b2b2b"))
    c.paint(rotate(eraser, x0, y0, ang), rgb("#e86a7a"))


def folder(c, dx=0.0, dy=0.0, scale=1.0, back=False):
    def t(x, y):
        return (dx + x * scale, dy + y * scale)

    tab = polygon([t(3, 7), t(12, 7), t(15, 10), t(29, 10), t(29, 26), t(3, 26)])
    c.fill(tab, FOLDER_BACK, OUT, 1.0)
    if not back:
        front = polygon([t(3, 13), t(29, 13), t(29, 26), t(3, 26)])
        c.paint(front, FOLDER)
        c.paint(rbox(t(4, 13.2)[0], t(4, 13.2)[1], t(28, 14.4)[0], t(28, 14.4)[1]), rgb("#fff1b8", 0.9))


# ---------------------------------------------------------------------------
# The icons


def icon_plus(c):
    c.fill(circle(16, 16, 13.5), GREEN, OUT, 1.0)
    c.paint(circle(16, 12, 10), rgb("#ffffff", 0.10))
    c.paint(plus_sign(16, 16, 8.5, 4.2), WHITE)


def icon_remove(c):
    c.fill(circle(16, 16, 13.5), RED, OUT, 1.0)
    c.paint(circle(16, 12, 10), rgb("#ffffff", 0.10))
    c.paint(cross_sign(16, 16, 6.2, 4.2), WHITE)


def sheet(c):
    page = polygon([(5, 3), (20, 3), (26, 9), (26, 29), (5, 29)])
    c.fill(page, vgrad(rgb("#ffffff"), rgb("#e4e9ee")), OUT, 1.0)
    c.fill(polygon([(20, 3), (26, 9), (20, 9)]), rgb("#c7d0d9"))
    for y in (13, 17.5, 22):
        c.paint(rbox(9, y - 0.9, 21, y + 0.9), rgb("#9aa7b4"))


def icon_edit(c):
    sheet(c)
    pencil(c, 9, 27, 29, 7, 6.0)


def icon_calc(c):
    c.fill(rbox(6, 2.5, 26, 29.5, 2.5), vgrad(rgb("#5d6b79"), rgb("#38434e")), OUT, 1.0)
    c.fill(rbox(9, 5.5, 23, 11.5, 1.0), vgrad(rgb("#d6f5d0"), rgb("#a9d99f")))
    for row in range(3):
        for col in range(3):
            x = 9 + col * 5
            y = 14 + row * 5
            color = rgb("#f39c3d") if (row == 2 and col == 2) else rgb("#eef1f4")
            c.paint(rbox(x, y, x + 4, y + 3.6, 0.8), color)


def icon_option(c):
    teeth = 8
    pts = []
    for i in range(teeth * 4):
        a = math.radians(i * 360.0 / (teeth * 4) - 90 + 360.0 / (teeth * 8))
        r = 14.0 if (i % 4) in (1, 2) else 10.8
        pts.append((16 + r * math.cos(a), 16 + r * math.sin(a)))
    gear = cut(polygon(pts), circle(16, 16, 4.6))
    c.fill(gear, vgrad(rgb("#a8b4c0"), rgb("#5f6d7b")), OUT, 1.0)
    c.paint(cut(circle(16, 16, 7.8), circle(16, 16, 4.6)), rgb("#ffffff", 0.22))


def icon_topmost(c):
    # Two windows, the front one lifted above with an upward arrow.
    c.fill(rbox(2.5, 12, 19, 28, 1.5), vgrad(rgb("#e4e9ee"), rgb("#c3cbd3")), OUT, 1.0)
    c.paint(rbox(2.5, 12, 19, 15.5, 1.5), rgb("#8a97a4"))
    c.fill(rbox(9, 4, 29.5, 22, 1.5), vgrad(rgb("#ffffff"), rgb("#e9eef3")), OUT, 1.0)
    c.paint(intersect(rbox(9, 4, 29.5, 22, 1.5), rbox(0, 0, 32, 8)), BLUE)
    arrow = polygon([(19.25, 9.5), (25.5, 15.5), (21.5, 15.5), (21.5, 20.5), (17, 20.5), (17, 15.5), (13, 15.5)])
    c.fill(arrow, vgrad(rgb("#f0685a"), rgb("#c0392b"), 9, 21))


def icon_itemeditor(c):
    # A price tag with its hole and string: the item catalogue.
    tag = rotate(polygon([(3.5, 16), (11, 6.5), (28.5, 6.5), (28.5, 25.5), (11, 25.5)]), 16, 16, 45)
    c.fill(tag, vgrad(rgb("#ffb35c"), rgb("#e07b12")), OUT, 1.0)
    hole = circle(11.4, 11.4, 2.4)
    c.paint(hole, WHITE, grow=0.6)
    c.paint(hole, rgb("#7a4a12"))
    line = rotate(rbox(14, 12.6, 25, 14.4, 0.8), 16, 16, 45)
    c.paint(line, rgb("#ffffff", 0.85))
    line2 = rotate(rbox(14, 17.6, 22, 19.4, 0.8), 16, 16, 45)
    c.paint(line2, rgb("#ffffff", 0.85))


def icon_fileopen(c):
    back = polygon([(3, 6), (12, 6), (15, 9), (26, 9), (26, 27), (3, 27)])
    c.fill(back, FOLDER_BACK, OUT, 1.0)
    c.paint(rbox(6, 11, 24, 24), rgb("#ffffff"))
    front = polygon([(7.5, 15), (31, 15), (26, 27), (3, 27)])
    c.fill(front, FOLDER, OUT, 0.8)


def icon_filesave(c):
    c.fill(polygon([(3.5, 3.5), (24.5, 3.5), (28.5, 7.5), (28.5, 28.5), (3.5, 28.5)]), BLUE, OUT, 1.0)
    c.fill(rbox(8, 3.5, 23, 12.5, 0.5), vgrad(rgb("#eef1f4"), rgb("#cdd5dd")))
    c.paint(rbox(18.5, 5, 21.5, 11), rgb("#3a4856"))
    c.fill(rbox(7, 16.5, 25, 28.5, 1.0), vgrad(rgb("#ffffff"), rgb("#e4e9ee")))
    for y in (20, 24):
        c.paint(rbox(9.5, y - 0.7, 22.5, y + 0.7), rgb("#9aa7b4"))


def icon_ctgadd(c):
    folder(c)
    badge(c, "plus")


def icon_ctgsubadd(c):
    folder(c, -1.5, -2.5, 0.78, back=True)
    folder(c, 6.5, 6.0, 0.78)
    badge(c, "plus")


def icon_ctgedit(c):
    folder(c)
    pencil(c, 13, 29, 30.5, 11.5, 5.6)


def icon_ctgremove(c):
    folder(c)
    badge(c, "remove")


def icon_sort(c):
    # Bars of growing length beside a downward arrow.
    for i, w in enumerate((6, 10, 14)):
        y = 6 + i * 8.5
        c.fill(rbox(15, y, 15 + w, y + 4.5, 1.0), BLUE, OUT, 0.8)
    c.fill(union(rbox(6, 3.5, 10, 21, 0.6), polygon([(2.5, 19.5), (13.5, 19.5), (8, 28.5)])), GREEN, OUT, 1.0)


def icon_program(c):
    """The program's own icon: a car with a fuel gauge above its rear."""
    # Body and cabin in one outline, wheels cut into the wheel arches.
    body = union(rbox(1.5, 15.5, 30.5, 25, 3.2), polygon([(6.5, 16.5), (10.5, 9.5), (20, 9.5), (25.5, 16.5)]))
    arches = union(circle(9, 25, 4.8), circle(23, 25, 4.8))
    c.fill(cut(body, arches), vgrad(rgb("#e8503f"), rgb("#a92a1e"), 9, 25), OUT, 1.0)
    c.paint(intersect(cut(body, arches), rbox(0, 15.5, 32, 17.2)), rgb("#ffffff", 0.25))
    windows = union(polygon([(9.3, 15.6), (12, 11), (15.3, 11), (15.3, 15.6)]),
                    polygon([(16.7, 15.6), (16.7, 11), (19.4, 11), (23.2, 15.6)]))
    c.paint(windows, vgrad(rgb("#d8ecfb"), rgb("#8dbde6"), 11, 15.6))
    c.paint(rbox(27.2, 17.5, 30, 19.5, 0.8), rgb("#ffe27a"))
    for x in (9, 23):
        c.fill(circle(x, 25, 3.9), rgb("#2b2f36"), OUT, 0.8)
        c.paint(circle(x, 25, 1.7), rgb("#c3cbd3"))
    # The gauge: a dial from empty (red) to full (green), its needle near full.
    gx, gy, gr = 24.5, 7.5, 6.8
    c.paint(circle(gx, gy, gr), WHITE, grow=1.2)
    c.fill(circle(gx, gy, gr), vgrad(rgb("#ffffff"), rgb("#e4e9ee"), 0, 14), OUT, 1.0)
    ring = cut(circle(gx, gy, gr - 1.1), circle(gx, gy, gr - 3.0))
    upper = rbox(gx - gr, gy - gr, gx + gr, gy + 0.6)
    c.paint(intersect(intersect(ring, upper), rbox(0, 0, gx - 1.2, 32)), rgb("#e74c3c"))
    c.paint(intersect(intersect(ring, upper), rbox(gx - 1.2, 0, gx + 1.2, 32)), rgb("#f1c40f"))
    c.paint(intersect(intersect(ring, upper), rbox(gx + 1.2, 0, 32, 32)), rgb("#2ecc71"))
    angle = math.radians(-35)
    tip = (gx + (gr - 1.6) * math.cos(angle), gy + (gr - 1.6) * math.sin(angle))
    c.paint(segment(gx, gy, tip[0], tip[1], 1.5), rgb("#1f2a36"))
    c.paint(circle(gx, gy, 1.3), rgb("#1f2a36"))


# The program's own icon, in every size a desktop asks for.
PROGRAM_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)

ICONS = {
    "Plus": icon_plus,
    "Edit": icon_edit,
    "Remove": icon_remove,
    "Calc": icon_calc,
    "Option": icon_option,
    "TopMost": icon_topmost,
    "ItemEditor": icon_itemeditor,
    "FileOpen": icon_fileopen,
    "FileSave": icon_filesave,
    "CtgAdd": icon_ctgadd,
    "CtgSubAdd": icon_ctgsubadd,
    "CtgEdit": icon_ctgedit,
    "CtgRemove": icon_ctgremove,
    "Sort": icon_sort,
}

ICON_SIZES = (16, 24, 32, 48)

# ---------------------------------------------------------------------------
# File writers


def to_bytes(v):
    return max(0, min(255, int(round(v * 255))))


def ico_entry(rows):
    """A 32-bit BMP image with its AND mask, as ICO entries hold them."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((to_bytes(b), to_bytes(g), to_bytes(r), to_bytes(a)))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for i, (_, _, _, a) in enumerate(row):
            if to_bytes(a) == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def write_ico(path, images):
    entries = [ico_entry(rows) for rows in images]
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for rows, data in zip(images, entries):
        size = len(rows)
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in entries:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def write_png(path, rows):
    h = len(rows)
    w = len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((to_bytes(r), to_bytes(g), to_bytes(b), to_bytes(a)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def flatten(rows, matte):
    """RGB over the matte colour and a one-bit mask, for GIF."""
    out = []
    for row in rows:
        line = []
        for r, g, b, a in row:
            if a < 0.5:
                line.append(None)
            else:
                line.append(tuple(to_bytes(c * a + m / 255.0 * (1 - a)) for c, m in zip((r, g, b), matte)))
        out.append(line)
    return out


def palette_for(frames):
    counts = {}
    for rows in frames:
        for row in rows:
            for p in row:
                if p is not None:
                    counts[p] = counts.get(p, 0) + 1
    colours = sorted(counts, key=lambda p: -counts[p])
    if len(colours) > 255:
        # Keep the most used colours; the rest take their nearest one.
        colours = colours[:255]
    return colours


def lzw(indices, min_size):
    clear = 1 << min_size
    end = clear + 1
    out = bytearray()
    bitbuf = 0
    bitlen = 0
    size = min_size + 1

    def emit(code):
        nonlocal bitbuf, bitlen
        bitbuf |= code << bitlen
        bitlen += size
        while bitlen >= 8:
            out.append(bitbuf & 0xFF)
            bitbuf >>= 8
            bitlen -= 8

    table = {(i,): i for i in range(clear)}
    nxt = end + 1
    emit(clear)
    w = ()
    for k in indices:
        wk = w + (k,)
        if wk in table:
            w = wk
            continue
        emit(table[w])
        if nxt < 4096:
            table[wk] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            nxt = end + 1
            size = min_size + 1
        w = (k,)
    if w:
        emit(table[w])
    emit(end)
    if bitlen:
        out.append(bitbuf & 0xFF)
    return bytes(out)


def write_gif(path, frames, delay=0):
    """frames: flattened rows (RGB tuples or None for transparent)."""
    h = len(frames[0])
    w = len(frames[0][0])
    colours = palette_for(frames)
    lookup = {c: i + 1 for i, c in enumerate(colours)}  # 0 is transparent

    def index(p):
        if p is None:
            return 0
        if p in lookup:
            return lookup[p]
        best = min(colours, key=lambda c: sum((a - b) ** 2 for a, b in zip(c, p)))
        return lookup[best]

    bits = 1
    while (1 << bits) < len(colours) + 1:
        bits += 1
    table = bytearray(3)  # the transparent entry
    for c in colours:
        table += bytes(c)
    table += bytes(3 * ((1 << bits) - len(colours) - 1))

    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", w, h, 0x80 | ((bits - 1) << 4) | (bits - 1), 0, 0)
    out += table
    if len(frames) > 1:
        out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    min_size = max(2, bits)
    for rows in frames:
        # Graphic control: transparent index 0, restore to background.
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, (2 << 2) | 1, delay, 0, 0)
        out += struct.pack("<BHHHHB", 0x2C, 0, 0, w, h, 0)
        data = lzw([index(p) for row in rows for p in row], min_size)
        out.append(min_size)
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            out.append(len(block))
            out += block
        out.append(0)
    out.append(0x3B)
    with open(path, "wb") as f:
        f.write(out)


# ---------------------------------------------------------------------------
# The viewer's pictures (24 design units = 24 pixels for the buttons)

BUTTON = vgrad(rgb("#3f74a8"), rgb("#24507c"), 0, 24)


def viewer_button(glyph):
    c = Canvas(24, 24.0)
    c.fill(circle(12, 12, 11.2), BUTTON)
    glyph(c)
    return c.rows_rgba()


def glyph_prev(c):
    c.paint(polygon([(7, 12), (14.5, 5.5), (14.5, 18.5)]), WHITE)


def glyph_next(c):
    c.paint(polygon([(17, 12), (9.5, 5.5), (9.5, 18.5)]), WHITE)


def glyph_close(c):
    c.paint(cross_sign(12, 12, 4.8, 2.8), WHITE)


def corner_arrows(c, outward):
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        if outward:
            tip = (12 + sx * 6.5, 12 + sy * 6.5)
            base = (12 + sx * 2.5, 12 + sy * 2.5)
        else:
            tip = (12 + sx * 2.0, 12 + sy * 2.0)
            base = (12 + sx * 6.5, 12 + sy * 6.5)
        c.paint(segment(base[0], base[1], tip[0], tip[1], 2.0), WHITE)
        hx, hy = tip
        dx, dy = (-sx, -sy) if outward else (sx, sy)
        c.paint(polygon([(hx, hy), (hx + dx * 4.2, hy), (hx, hy + dy * 4.2)]), WHITE)


def glyph_expand(c):
    corner_arrows(c, True)


def glyph_shrink(c):
    corner_arrows(c, False)


def zoom_mark():
    c = Canvas(20, 20.0)
    c.fill(circle(10, 10, 9.4), rgb("#1f2a36", 0.9))
    c.paint(cut(circle(8.8, 8.8, 4.6), circle(8.8, 8.8, 3.0)), WHITE)
    c.paint(segment(12, 12, 15.2, 15.2, 2.4), WHITE)
    c.paint(plus_sign(8.8, 8.8, 1.9, 1.1), WHITE)
    return c.rows_rgba()


def loading_frames(count=12):
    frames = []
    for f in range(count):
        c = Canvas(32, 32.0)
        for i in range(count):
            a = math.radians(i * 360.0 / count - 90)
            age = (f - i) % count
            alpha = max(0.18, 1.0 - age / (count * 0.75))
            x0, y0 = 16 + 7 * math.cos(a), 16 + 7 * math.sin(a)
            x1, y1 = 16 + 13 * math.cos(a), 16 + 13 * math.sin(a)
            c.paint(segment(x0, y0, x1, y1, 3.0), rgb("#336494", alpha))
        frames.append(c.rows_rgba())
    return frames


def overlay_tile():
    # A faint fine weave over the viewer's dark backdrop.
    rows = []
    for j in range(4):
        row = []
        for i in range(4):
            row.append((1.0, 1.0, 1.0, 0.035) if (i + j) % 4 == 0 else (0.0, 0.0, 0.0, 0.0))
        rows.append(row)
    return rows


def main():
    base = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    images = os.path.join(base, "Skin", "Default", "images")
    viewer = os.path.join(base, "tool", "lightbox_plus")
    os.makedirs(images, exist_ok=True)
    os.makedirs(viewer, exist_ok=True)

    for name, draw in ICONS.items():
        sizes = []
        for size in ICON_SIZES:
            c = Canvas(size)
            draw(c)
            sizes.append(c.rows_rgba())
        write_ico(os.path.join(images, name + ".ico"), sizes)
        print("wrote", name + ".ico")

    sizes = []
    for size in PROGRAM_ICON_SIZES:
        c = Canvas(size)
        icon_program(c)
        sizes.append(c.rows_rgba())
    write_ico(os.path.join(base, "Rovana.ico"), sizes)
    write_png(os.path.join(base, "Rovana.png"), sizes[-1])
    print("wrote Rovana.ico and Rovana.png")

    white = (255, 255, 255)
    for name, glyph in (("prev", glyph_prev), ("next", glyph_next), ("close", glyph_close),
                        ("expand", glyph_expand), ("shrink", glyph_shrink)):
        write_gif(os.path.join(viewer, name + ".gif"), [flatten(viewer_button(glyph), white)])
    write_gif(os.path.join(viewer, "zzoop.gif"), [flatten(zoom_mark(), (128, 128, 128))])
    write_gif(os.path.join(viewer, "loading.gif"), [flatten(f, (243, 245, 248)) for f in loading_frames()], delay=8)
    write_gif(os.path.join(viewer, "blank.gif"), [[[None]]])
    write_png(os.path.join(viewer, "overlay.png"), overlay_tile())
    print("wrote the viewer's pictures")


if __name__ == "__main__":
    main()
