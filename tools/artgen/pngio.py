"""Writes cairo surfaces as PNG files whose bytes depend on the pixels only.

cairo's own writer would do, but writing the file here fixes the colour type
(8-bit RGBA for every picture), the filter and the compression level, and
keeps out every chunk but IHDR, IDAT and IEND, so the same pixels always give
the same bytes.
"""
import struct
import zlib

import cairo


def rgba_rows(surface):
    """Straight (not premultiplied) RGBA bytes of an ARGB32 surface, by row."""
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    stride = surface.get_stride()
    data = bytes(surface.get_data())
    rows = []
    for y in range(h):
        src = data[y * stride:y * stride + 4 * w]
        out = bytearray(4 * w)
        # Native-endian ARGB32 on a little-endian machine is B, G, R, A.
        out[0::4] = src[2::4]
        out[1::4] = src[1::4]
        out[2::4] = src[0::4]
        out[3::4] = src[3::4]
        for x in range(w):
            a = out[4 * x + 3]
            if a not in (0, 255):
                for k in range(3):
                    out[4 * x + k] = min(255, (out[4 * x + k] * 255 + a // 2) // a)
            elif a == 0:
                out[4 * x:4 * x + 3] = b"\0\0\0"
        rows.append(bytes(out))
    return w, h, rows


def _chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode(w, h, rows):
    raw = b"".join(b"\x00" + r for r in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n"
            + _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + _chunk(b"IDAT", zlib.compress(raw, 9))
            + _chunk(b"IEND", b""))


def write(surface, path):
    w, h, rows = rgba_rows(surface)
    with open(path, "wb") as f:
        f.write(encode(w, h, rows))


def new_surface(w, h):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
