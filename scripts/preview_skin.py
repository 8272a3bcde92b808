#!/usr/bin/env python3
"""Composes the skin pictures at their panel places into a zoomed PNG.

Usage: python3 scripts/preview_skin.py [skin-dir] [out.png] [zoom]

Two panels side by side: as first shown, and with the close button's hover
face. A quick look at seams and colours, not the program's own drawing.
"""

import struct
import sys
import zlib
from pathlib import Path

W, H = 285, 153
BODY, SCAN = (124, 125, 126), (103, 103, 103)


def read_bmp(data):
    off, = struct.unpack_from("<I", data, 10)
    w, h, _, bpp = struct.unpack_from("<iiHH", data, 18)
    assert bpp == 24
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(abs(h)):
        src = off + (abs(h) - 1 - y if h > 0 else y) * stride
        rows.append([tuple(reversed(data[src + 3 * x: src + 3 * x + 3])) for x in range(w)])
    return rows


def read_ico(data):
    off, = struct.unpack_from("<I", data, 18)
    size, w, h2, _, bpp = struct.unpack_from("<IiiHH", data, off)
    assert bpp == 8
    h = h2 // 2
    pal = [tuple(reversed(data[off + size + 4 * i: off + size + 4 * i + 3])) for i in range(256)]
    xor = off + size + 1024
    mask = xor + w * h
    mstride = ((w + 31) // 32) * 4
    rows = []
    for y in range(h):
        sy = h - 1 - y
        row = []
        for x in range(w):
            clear = data[mask + sy * mstride + x // 8] & (0x80 >> (x % 8))
            row.append(None if clear else pal[data[xor + sy * w + x]])
        rows.append(row)
    return rows


def resample(rows, w, h):
    """Area-averaged scaling, near what a smooth stretch shows."""
    sh, sw = len(rows), len(rows[0])
    out = []
    for y in range(h):
        y0, y1 = y * sh / h, (y + 1) * sh / h
        row = []
        for x in range(w):
            x0, x1 = x * sw / w, (x + 1) * sw / w
            acc, wt = [0.0, 0.0, 0.0], 0.0
            for sy in range(int(y0), min(sh, int(y1) + 1)):
                fy = min(y1, sy + 1) - max(y0, sy)
                for sx in range(int(x0), min(sw, int(x1) + 1)):
                    f = fy * (min(x1, sx + 1) - max(x0, sx))
                    if f > 0:
                        for k in range(3):
                            acc[k] += rows[sy][sx][k] * f
                        wt += f
            row.append(tuple(int(round(a / wt)) for a in acc))
        out.append(row)
    return out


def compose(skin, hover):
    img = [[SCAN if y % 3 == 0 and y <= 150 else BODY for _ in range(W)] for y in range(H)]

    def put(rows, x0, y0, w=None, h=None):
        if w is not None:
            rows = resample(rows, w, h)
        for y, row in enumerate(rows):
            for x, c in enumerate(row):
                if c is not None and 0 <= x0 + x < W and 0 <= y0 + y < H:
                    img[y0 + y][x0 + x] = c

    def box(x0, y0, w, h, c):
        put([[c] * w for _ in range(h)], x0, y0)

    put(skin["title_right"], 184, 2)
    put(skin["title_middle"], 59, 2, 143, 22)
    if hover:
        put(skin["close_hover"], 267, 3)
    put(skin["edge_left"], 0, 16, 9, 128)
    put(skin["edge_right"], 276, 22, 10, 123)
    put(skin["bottom_middle"], 48, 144, 198, 8)
    put(skin["bottom_right"], 242, 144)
    put(skin["bottom_left"], 1, 144)
    put(skin["title_left"], 0, 2)
    put(skin["keys"], 213, 84)
    box(76, 44, 169, 25, (192, 255, 255))
    box(73, 80, 137, 41, (212, 208, 200))
    return img


def png(rows, path, zoom):
    raw = b""
    for row in rows:
        line = b"".join(bytes(c) * zoom for c in row)
        raw += (b"\0" + line) * zoom
    h, w = len(rows) * zoom, len(rows[0]) * zoom

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = Path(__file__).resolve().parent.parent / "panel" / "skin"
    skin_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else here
    out = sys.argv[2] if len(sys.argv) > 2 else "skin_preview.png"
    zoom = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    skin = {p.stem: read_bmp(p.read_bytes()) for p in skin_dir.glob("*.bmp")}
    skin["keys"] = read_ico((skin_dir / "keys.ico").read_bytes())
    a, b = compose(skin, False), compose(skin, True)
    gap = [(40, 40, 40)] * 6
    png([ra + gap + rb for ra, rb in zip(a, b)], out, zoom)


if __name__ == "__main__":
    main()
