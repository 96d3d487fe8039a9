#!/usr/bin/env python3
"""The screenshot for software centres: the title panel as korvelin-sim draws it, enlarged to the
4:3 picture the player sees (each screen pixel 5 x 12, 3200x2400, as the window's Ctrl+F5 saves).

Usage: tools/screenshot.py SIM OUT.png            writes the screenshot
       tools/screenshot.py --check SIM FILE.png   exit 0 when FILE.png is what SIM draws now,
                                                  1 when it differs, 2 on bad use
SIM is a built korvelin-sim (e.g. build/korvelin-sim); the committed file is
data/screenshots/title.png.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SCALE_X, SCALE_Y = 5, 12  # picture pixels per screen pixel: 640x200 becomes 3200x2400
SCRIPT = b"0 on TitleMenu snap title\n"
LIMIT_SECONDS = "10"  # emulated; the title panel opens within the first seconds


def read_png(path):
    """An 8-bit palette PNG as (width, height, palette bytes, rows of index bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, palette, header = 8, b"", None, None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if header is None or header[2:5] != (8, 3, 0) or header[6] != 0 or palette is None:
        raise ValueError(f"{path} is not an 8-bit palette PNG without interlace")
    width, height = header[0], header[1]
    raw = zlib.decompress(idat)
    stride = width + 1
    if len(raw) != stride * height:
        raise ValueError(f"{path} has {len(raw)} bytes of pixels, not {stride * height}")
    rows, prior = [], bytes(width)
    for y in range(height):
        kind, line = raw[y * stride], raw[y * stride + 1:(y + 1) * stride]
        if kind != 0:
            line = unfilter(kind, bytearray(line), prior)
        rows.append(bytes(line))
        prior = rows[-1]
    return width, height, palette, rows


def unfilter(kind, line, prior):
    for x in range(len(line)):
        a = line[x - 1] if x else 0
        b, c = prior[x], prior[x - 1] if x else 0
        if kind == 1:
            line[x] = (line[x] + a) & 255
        elif kind == 2:
            line[x] = (line[x] + b) & 255
        elif kind == 3:
            line[x] = (line[x] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        else:
            raise ValueError(f"unknown PNG filter {kind}")
    return line


def enlarge(rows):
    """Each row widened SCALE_X times and repeated SCALE_Y times."""
    out = []
    for row in rows:
        wide = bytes(v for v in row for _ in range(SCALE_X))
        out.extend([wide] * SCALE_Y)
    return out


def write_png(path, width, height, palette, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + row for row in rows)
    data = (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)) +
            chunk(b"PLTE", palette) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def title_panel(sim):
    """The title panel as SIM draws it: (width, height, palette, rows) of 640x200."""
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run([sim, "--limit", LIMIT_SECONDS, "--out", out, "--script", "-"],
                             input=SCRIPT, capture_output=True)
        shot = os.path.join(out, "title-1.png")
        if run.returncode != 0 or not os.path.exists(shot):
            raise RuntimeError(f"{sim} drew no title panel (status {run.returncode}): "
                               f"{run.stderr.decode(errors='replace').strip()}")
        return read_png(shot)


def main(argv):
    check = len(argv) == 4 and argv[1] == "--check"
    if not check and len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    sim, path = argv[-2], argv[-1]
    try:
        width, height, palette, rows = title_panel(sim)
        wanted = enlarge(rows)
        size = (width * SCALE_X, height * SCALE_Y)
        if not check:
            write_png(path, *size, palette, wanted)
            print(f"{path}: {size[0]}x{size[1]}, the title panel")
            return 0
        w, h, pal, got = read_png(path)
    except (OSError, ValueError, RuntimeError, zlib.error) as e:
        print(f"screenshot: {e}", file=sys.stderr)
        return 2 if not check else 1
    if (w, h) != size or pal != palette or got != wanted:
        differ = next((y for y in range(min(h, len(wanted))) if got[y] != wanted[y]), None)
        print(f"{path} ({w}x{h}) is not the title panel korvelin-sim draws now "
              f"({size[0]}x{size[1]}; first differing row: {differ}); make it again with "
              f"tools/screenshot.py {sim} {path}", file=sys.stderr)
        return 1
    print(f"{path}: the title panel as korvelin-sim draws it")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
