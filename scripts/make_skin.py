#!/usr/bin/env python3
"""Draws the panel's ten skin pictures into panel/skin/.

Usage: python3 scripts/make_skin.py [output-dir]

Standard library only, so the artwork can be changed and regenerated on any
machine. Pictures are lists of rows, top to bottom, of (r, g, b) tuples; the
icon's transparent pixels are None.
"""

import math
import struct
import sys
from pathlib import Path

# Side bands, from the outside in.
RIM_SIDE = (122, 198, 113, 46)
SEPARATOR = (18, 0, 24)
SIDE_BLUES = ((35, 86, 106), (44, 107, 140), (41, 105, 137))
SIDE_DARK = (20, 30, 34)

BODY = (124, 125, 126)
SCAN_LINE = (103, 103, 103)

# Bottom band, top to bottom.
BOTTOM_BAND = (
    (111, 129, 140),
    (43, 140, 187), (50, 160, 212), (50, 153, 203),
    (46, 114, 150), (41, 92, 116), (35, 67, 80),
    (20, 25, 25),
)
CORNER_SEPARATOR = (16, 16, 16)

# Title bar cross-section, top to bottom: 22 rows.
GLOSS = (0, 10, 40, 72, 54, 36, 25, 19, 16, 15, 15, 15, 15, 15, 15, 15)
TITLE_BAR = (
    ((21, 29, 32), (104, 102, 104))
    + tuple((v, v, v) for v in GLOSS)
    + ((130, 135, 130), (48, 132, 173), (44, 119, 160), (22, 36, 42))
)
BLOCK_TOP = (30, 67, 80)
BLOCK_LOW = (55, 166, 212)
BLOCK_FOOT = (45, 124, 163)
BLOCK_PEAK_ROW = 14
HIGHLIGHT = (228, 255, 210)
RIM_TOP, RIM_BOTTOM = 46, 171
STRIP_H = 22

YELLOW = (255, 255, 0)

# Close knob, in right-piece pixels, and the hover face cut around it.
RIGHT_BLOCK_X = 58
KNOB_X, KNOB_Y, KNOB_W, KNOB_H = RIGHT_BLOCK_X + 26, 4, 11, 13
FACE_X, FACE_Y, FACE_W, FACE_H = 83, 1, 13, 18


def clamp(v):
    return max(0, min(255, int(round(v))))


def lerp(a, b, t):
    return tuple(clamp(x + (y - x) * t) for x, y in zip(a, b))


def shade(c, f):
    return tuple(clamp(x * f) for x in c)


def grey(v):
    return (clamp(v),) * 3


def mirror(rows):
    return [list(reversed(r)) for r in rows]


def supersample(n=6):
    """Sub-pixel offsets for an n x n grid inside one pixel."""
    return [((i + 0.5) / n, (j + 0.5) / n) for j in range(n) for i in range(n)]


SUB = supersample()


def average(colours):
    n = len(colours)
    return tuple(clamp(sum(c[k] for c in colours) / n) for k in range(3))



def strip_rim(row):
    """Rim columns outer to inner: dark at the top of the strip, light below."""
    g = RIM_TOP + (RIM_BOTTOM - RIM_TOP) * row / (STRIP_H - 1)
    return [grey(g * v / RIM_SIDE[1]) for v in RIM_SIDE]


def block_row(row):
    if row <= BLOCK_PEAK_ROW:
        t = row / BLOCK_PEAK_ROW
        return lerp(BLOCK_TOP, BLOCK_LOW, t ** 1.3)
    return lerp(BLOCK_LOW, BLOCK_FOOT, (row - BLOCK_PEAK_ROW) / (STRIP_H - 1 - BLOCK_PEAK_ROW))


def block_pixel(row, u, width):
    """Glossy blue: rounded sideways a little, like a glass rod."""
    edge = abs(2 * (u + 0.5) / width - 1)
    return shade(block_row(row), 1 - 0.14 * edge ** 3)


def highlight_strength(y):
    return 0.38 + 0.62 * math.exp(-((y - 5.0) / 3.2) ** 2)


def cap_pixel(row, col, width, power):
    """The bar's rounded end; col counts from the bar side, 0..width-1.

    The end is a superellipse of the given power across the strip's height
    (2: an ellipse; higher: squarer, for a one-pixel end that should still
    show its full highlight), rimmed by a one-pixel pale highlight, with the
    blue block beyond it."""
    samples = []
    for sx, sy in SUB:
        s, y = col + sx, row + sy
        k = (y - STRIP_H / 2) / (STRIP_H / 2)
        edge = width * max(0.0, 1 - abs(k) ** power) ** (1 / power)
        if s < edge - 1:
            samples.append(TITLE_BAR[row])
        elif s < edge:
            samples.append(lerp((30, 44, 40), HIGHLIGHT, highlight_strength(y)))
        else:
            samples.append(block_row(row))
    return average(samples)


def soften_foot(rows, cols):
    """Where the body lies below a block, its last rows darken into the bar's
    bottom line, so the strip ends in one dark edge."""
    for x in cols:
        rows[STRIP_H - 1][x] = lerp(rows[STRIP_H - 1][x], TITLE_BAR[-1], 0.7)
        rows[STRIP_H - 2][x] = lerp(rows[STRIP_H - 2][x], TITLE_BAR[-1], 0.15)


def title_middle():
    return [[TITLE_BAR[r]] * 32 for r in range(STRIP_H)]


def title_left():
    rows = []
    for r in range(STRIP_H):
        row = strip_rim(r) + [SEPARATOR]
        row += [block_pixel(r, u, 7) for u in range(7)]
        row += [cap_pixel(r, 0, 1, 3)]
        row += [TITLE_BAR[r]] * 54
        rows.append(row)
    # The bar's first column takes a trace of the end's curve.
    for r in (0, 1, STRIP_H - 2, STRIP_H - 1):
        rows[r][13] = lerp(rows[r][13], rows[r][12], 0.35)
    soften_foot(rows, range(9, 13))
    return rows


def knob_coverage(px, py):
    """Fraction of the pixel inside the knob's ellipse."""
    cx, cy = KNOB_X + KNOB_W / 2, KNOB_Y + KNOB_H / 2
    inside = sum(((px + sx - cx) / (KNOB_W / 2)) ** 2 + ((py + sy - cy) / (KNOB_H / 2)) ** 2 <= 1 for sx, sy in SUB)
    return inside / len(SUB)


def knob_face(px, py):
    """The knob's own colour at a pixel: dark blue, lit from above."""
    cx, cy = KNOB_X + KNOB_W / 2, KNOB_Y + KNOB_H / 2
    x, y = (px + 0.5 - cx) / (KNOB_W / 2), (py + 0.5 - cy) / (KNOB_H / 2)
    r = math.hypot(x, y)
    base = lerp((24, 54, 100), (44, 104, 166), max(0.0, y) ** 1.4)
    if y < 0:
        base = lerp(base, (96, 142, 192), 0.6 * math.exp(-((y + 0.6) / 0.22) ** 2) * max(0.0, 1 - 1.3 * abs(x)))
    if r > 0.72:
        base = lerp(base, (8, 20, 40), min(1.0, (r - 0.72) / 0.28))
    return base


def cross_pixels():
    """A small x of single pixels in the knob's middle."""
    cx, cy = KNOB_X + KNOB_W // 2, KNOB_Y + KNOB_H // 2
    return {(cx + d, cy + s * d) for d in range(-2, 3) for s in (-1, 1)}


def draw_knob(rows, cross_colour):
    for py in range(KNOB_Y, KNOB_Y + KNOB_H):
        for px in range(KNOB_X, KNOB_X + KNOB_W):
            inside = knob_coverage(px, py)
            if inside > 0:
                rows[py][px] = lerp(rows[py][px], knob_face(px, py), inside)
    for px, py in cross_pixels():
        rows[py][px] = cross_colour


def title_right(cross_colour=(4, 10, 20)):
    rows = []
    for r in range(STRIP_H):
        row = [TITLE_BAR[r]] * 55
        row += [cap_pixel(r, c, 3, 2) for c in range(3)]
        for u in range(39):
            c = block_pixel(r, u, 39)
            if u % 8 == 4:
                c = shade(c, 1.07)
            row.append(c)
        row += [SEPARATOR] + list(reversed(strip_rim(r)))
        rows.append(row)
    soften_foot(rows, range(55, RIGHT_BLOCK_X + 35))
    draw_knob(rows, cross_colour)
    return rows


def close_hover():
    rows = title_right(YELLOW)
    return [row[FACE_X:FACE_X + FACE_W] for row in rows[FACE_Y:FACE_Y + FACE_H]]



def band_end(col, row, radius=2.0):
    """Coverage of the band's rounded left end; col counts from the end."""
    inside = 0
    for sx, sy in SUB:
        x, y = col + sx, row + sy
        dy = max(0.0, radius - y, y - (len(BOTTOM_BAND) - radius))
        dx = max(0.0, radius - x)
        if dx * dx + dy * dy <= radius * radius:
            inside += 1
    return inside / len(SUB)


def corner_rim(col, row):
    """The rim turning the corner: light at the top, near black below."""
    t = (row / (len(BOTTOM_BAND) - 1)) ** 0.85
    return lerp(grey(RIM_SIDE[col + 1]), (20, 20, 20), t)


def bottom_corner(rim_columns, band_columns):
    """A left corner piece: the rim's inner columns, the separator, then the
    band from its rounded end on."""
    rows = []
    for r, band in enumerate(BOTTOM_BAND):
        row = [corner_rim(c, r) for c in range(rim_columns)] + [CORNER_SEPARATOR]
        row += [lerp(CORNER_SEPARATOR, band, band_end(c, r)) for c in range(band_columns)]
        rows.append(row)
    return rows


def bottom_middle():
    rows = [[band] * 40 for band in BOTTOM_BAND]
    for x, y, f in ((11, 2, 1.07), (27, 5, 1.08)):
        rows[y][x] = shade(rows[y][x], f)
    return rows


def bottom_right():
    # One rim column fewer: the panel cuts off the right edge's outermost one.
    return mirror(bottom_corner(2, 39))


def side_row():
    return [grey(v) for v in RIM_SIDE] + [SEPARATOR] + list(SIDE_BLUES) + [SIDE_DARK]


def edge_left(title):
    """The side bands; the top rows repeat the strip's left end, which lies
    above them."""
    rows = [r[:9] for r in title[STRIP_H - 8:]]
    side = side_row()
    rows.append([lerp(a, b, 0.5) for a, b in zip(rows[-1], side)])
    rows += [list(side) for _ in range(141 - len(rows))]
    return rows


def edge_right(title):
    """The mirrored side bands plus the body's column, scan lines included;
    the top rows carry on from the strip's right end."""
    side = list(reversed(side_row()))
    rows = [r[92:102] for r in title[STRIP_H - 4:]]
    top = rows[-1][1:]
    for t in (0.4, 0.75):
        rows.append([BODY] + [lerp(a, b, t) for a, b in zip(top, side)])
    for y in range(len(rows), 171):
        rows.append([SCAN_LINE if y % 3 == 0 else BODY] + side)
    return rows


SILVER = {"base": (184, 190, 198), "light": (250, 252, 255), "dark": (98, 104, 116), "line": (42, 46, 56)}
GOLD = {"base": (234, 160, 42), "light": (255, 232, 140), "dark": (166, 86, 12), "line": (90, 40, 4)}


def key_sdf(px, py, key):
    """Signed distance to one key (negative inside). Local u runs from the
    bow's centre to the tip, v across it towards the bit."""
    (bx, by), (tx, ty), side = key
    length = math.hypot(tx - bx, ty - by)
    ca, sa = (tx - bx) / length, (ty - by) / length
    dx, dy = px - bx, py - by
    u, v = dx * ca + dy * sa, side * (-dx * sa + dy * ca)

    def box(u0, u1, v0, v1):
        qu, qv = max(u0 - u, u - u1), max(v0 - v, v - v1)
        return math.hypot(max(qu, 0.0), max(qv, 0.0)) + min(max(qu, qv), 0.0)

    ring = max(math.hypot(u, v) - 6.2, 2.6 - math.hypot(u + 0.4, v))
    collar = box(5.0, 8.4, -2.6, 2.6) - 0.4
    shaft = box(5.5, length - 1.0, -1.5, 1.5) - 0.2
    tip = math.hypot(u - length + 1.0, v) - 1.7
    bit = box(length - 7.6, length - 1.0, 0.5, 6.0) - 0.3
    notch = box(length - 5.0, length - 3.4, 3.4, 9.0) - 0.2
    return min(ring, collar, shaft, tip, max(bit, -notch))


def key_colour(metal, d, gx, gy):
    if d > -1.0:
        return metal["line"]
    n = math.hypot(gx, gy) or 1.0
    facing = (gx + gy) / (n * math.sqrt(2))
    if d > -2.1:
        tone = metal["dark"] if facing > 0 else metal["light"]
        return lerp(metal["base"], tone, min(1.0, abs(facing) * 1.3))
    return metal["base"]


def keys_icon():
    """Two keys across each other on a transparent ground: silver from the
    upper left, gold from the upper right above it, bits pointing down."""
    silver = ((7.0, 9.0), (29.0, 25.0), 1)
    gold = ((25.0, 9.0), (3.0, 25.0), -1)
    rows = []
    eps = 0.05
    for py in range(32):
        row = []
        for px in range(32):
            opaque = []
            for sx, sy in SUB:
                x, y = px + sx, py + sy
                for metal, key in ((GOLD, gold), (SILVER, silver)):
                    d = key_sdf(x, y, key)
                    if d <= 0:
                        gx = key_sdf(x + eps, y, key) - d
                        gy = key_sdf(x, y + eps, key) - d
                        c = key_colour(metal, d, gx, gy)
                        if key is silver and key_sdf(x - 1.0, y - 1.2, gold) < 0:
                            c = shade(c, 0.72)
                        opaque.append(c)
                        break
            row.append(average(opaque) if len(opaque) * 2 >= len(SUB) else None)
        rows.append(row)
    return rows, make_palette(rows)


def make_palette(rows, size=255):
    """Median cut down to `size` colours, black first for the ground."""
    counts = {}
    for row in rows:
        for c in row:
            if c is not None:
                counts[c] = counts.get(c, 0) + 1
    boxes = [list(counts)]
    while len(boxes) < size:
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        b = max(splittable, key=lambda b: max(max(c[k] for c in b) - min(c[k] for c in b) for k in range(3)))
        axis = max(range(3), key=lambda k: max(c[k] for c in b) - min(c[k] for c in b))
        b.sort(key=lambda c: c[axis])
        boxes.remove(b)
        boxes += [b[: len(b) // 2], b[len(b) // 2:]]
    palette = [(0, 0, 0)]
    for b in boxes:
        n = sum(counts[c] for c in b)
        palette.append(tuple(clamp(sum(c[k] * counts[c] for c in b) / n) for k in range(3)))
    for row in rows:
        for x, c in enumerate(row):
            if c is not None and c not in palette:
                row[x] = min(palette[1:], key=lambda p: sum((p[k] - c[k]) ** 2 for k in range(3)))
    return palette



def bmp_bytes(rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    pad = bytes(stride - w * 3)
    data = b"".join(
        b"".join(bytes((b, g, r)) for r, g, b in row) + pad for row in reversed(rows)
    )
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + data


def ico_bytes(rows, palette):
    """One 32 x 32 entry: 8 bits per pixel, 256 colours, AND mask."""
    h, w = len(rows), len(rows[0])
    index = {c: i for i, c in enumerate(palette)}
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    pal += bytes(4 * (256 - len(palette)))
    xor = b"".join(
        bytes(index[c] if c is not None else 0 for c in row) for row in reversed(rows)
    )
    mask_stride = ((w + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, c in enumerate(row):
            if c is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 8, 0, len(xor) + len(mask), 0, 0, 256, 0)
    image = info + pal + xor + mask
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, 1, 8, len(image), 6 + 16)
    return head + entry + image


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "panel" / "skin"
    out.mkdir(parents=True, exist_ok=True)
    left, right = title_left(), title_right()
    bitmaps = {
        "title_left.bmp": (left, 67, 22),
        "title_middle.bmp": (title_middle(), 32, 22),
        "title_right.bmp": (right, 102, 22),
        "close_hover.bmp": (close_hover(), 13, 18),
        "bottom_left.bmp": (bottom_corner(3, 44), 48, 8),
        "bottom_middle.bmp": (bottom_middle(), 40, 8),
        "bottom_right.bmp": (bottom_right(), 42, 8),
        "edge_left.bmp": (edge_left(left), 9, 141),
        "edge_right.bmp": (edge_right(right), 10, 171),
    }
    for name, (rows, w, h) in bitmaps.items():
        assert len(rows) == h and all(len(r) == w for r in rows), name
        (out / name).write_bytes(bmp_bytes(rows))
    icon, palette = keys_icon()
    (out / "keys.ico").write_bytes(ico_bytes(icon, palette))


if __name__ == "__main__":
    main()
