#!/usr/bin/env python3
"""The pixels of a window as the X server has them, for the window's shell tests (x11.sh).

Usage: window_pixels.py WID W H COMMAND ARGS
  rows FROM TO      white pixels in rows FROM to TO of the 640x200 picture, one sample at the
                    middle of each screen pixel, through the picture's 4:3 letterbox
  box X Y W H       white pixels in that rectangle of the window's own pixels
  blocks BW BH      "even" when, from the window's top left, every block of BW x BH pixels is of
                    one colour (a whole-pixel scale), else the first block that is not
  png FILE          the window as an RGB PNG
"""
import ctypes
import struct
import sys
import zlib


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def read_window(wid, w, h):
    """The window's pixels as rows of 0xRRGGBB."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    display = x.XOpenDisplay(None)
    assert display, "no display"
    image = x.XGetImage(display, wid, 0, 0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
    assert image, "cannot read the window"
    im = image.contents
    assert im.bits_per_pixel == 32, f"{im.bits_per_pixel} bits a pixel"
    raw = ctypes.string_at(im.data, im.bytes_per_line * h)
    rows = []
    for y in range(h):
        line = raw[y * im.bytes_per_line:y * im.bytes_per_line + w * 4]
        rows.append([int.from_bytes(line[i:i + 3], "little") for i in range(0, w * 4, 4)])
    return rows


def main():
    wid, w, h = (int(a) for a in sys.argv[1:4])
    command, args = sys.argv[4], sys.argv[5:]
    rows = read_window(wid, w, h)
    white = 0xFFFFFF
    if command == "rows":
        bw, bh = (h * 4 // 3, h) if w * 3 > h * 4 else (w, w * 3 // 4)
        bx, by = (w - bw) // 2, (h - bh) // 2
        first, last = int(args[0]), int(args[1])
        print(sum(rows[by + (2 * sy + 1) * bh // 400][bx + (2 * sx + 1) * bw // 1280] == white
                  for sy in range(first, last + 1) for sx in range(640)))
    elif command == "box":
        x0, y0, bw, bh = (int(a) for a in args)
        print(sum(rows[y][x] == white for y in range(y0, y0 + bh) for x in range(x0, x0 + bw)))
    elif command == "blocks":
        bw, bh = int(args[0]), int(args[1])
        for y in range(h // bh * bh):
            row, top = rows[y], rows[y - y % bh]
            for x in range(w // bw * bw):
                if row[x] != top[x - x % bw]:
                    print(f"uneven at {x},{y}: {row[x]:06x} beside {top[x - x % bw]:06x}")
                    return
        print("even")
    elif command == "png":
        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        data = b"".join(b"\0" + b"".join(p.to_bytes(3, "big") for p in row) for row in rows)
        with open(args[0], "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" +
                      chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                      chunk(b"IDAT", zlib.compress(data, 6)) + chunk(b"IEND", b""))
    else:
        sys.exit(f"unknown command {command}")


main()
