"""What the tests and tools share in Python: the PNG pictures the game writes (read, compared row
by row, written), the X server they run the window on (Xvfb started, the window found, its pixels
read, its close button, the pointer moved through XTest), the title panel's look and the
window's KORVELIN_STATS lines.

As a module: import testkit (tests/lib on sys.path). As a command, for the shell tests:
  testkit.py xvfb FIRST AUTH LOG          starts Xvfb on the first free display from FIRST with a
                                          new cookie in AUTH; prints "DISPLAY PID"
  testkit.py find-window PID              the window of korvelin PID; prints its id
  testkit.py shot FILE [white]            "panel" or "no panel" for a screenshot (fails on a bad
                                          file); with white, the notice area's white pixels
  testkit.py window WID [white]           the same for the window's own pixels
  testkit.py close-window WID             the window manager's close message to the window
  testkit.py same-shots REPLAY SHOTS      every window screenshot in SHOTS (3200x2400) is the
                                          picture of the same name in REPLAY (640x200), enlarged
"""
import ctypes
import os
import struct
import subprocess
import sys
import time
import zlib
from typing import NamedTuple

# ---- PNG -----------------------------------------------------------------------------------------

SIGNATURE = b"\x89PNG\r\n\x1a\n"
SCREEN = (640, 200)  # the game's screen, in pixels
SHOT_SCALE = (5, 12)  # window screenshot pixels per screen pixel: 3200x2400, the 4:3 picture


class Picture(NamedTuple):
    """An 8-bit palette picture: the palette as RGB bytes, each row as its palette indices."""
    width: int
    height: int
    palette: bytes
    rows: list

    def rgb(self, x, y):
        """The colour of pixel (x, y) as six hex digits."""
        i = self.rows[y][x]
        return self.palette[3 * i:3 * i + 3].hex()


def read_png(path):
    """The 8-bit palette PNG at path, without interlace, as a Picture. Raises ValueError."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != SIGNATURE:
        raise ValueError(f"{path} is not a PNG")
    pos, idat, palette, header = 8, [], None, None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None or header[2:5] != (8, 3, 0) or header[6] != 0 or palette is None:
        raise ValueError(f"{path} is not an 8-bit palette PNG without interlace")
    width, height = header[0], header[1]
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise ValueError(f"{path}: {e}") from e
    stride = width + 1
    if len(raw) != stride * height:
        raise ValueError(f"{path} has {len(raw)} bytes of pixels, not {stride * height}")
    rows, prior = [], bytes(width)
    for y in range(height):
        line = raw[y * stride + 1:(y + 1) * stride]
        prior = _unfilter(raw[y * stride], line, prior)
        rows.append(prior)
    if width and max(max(row) for row in rows) * 3 >= len(palette):
        raise ValueError(f"{path} has pixels beyond its {len(palette) // 3} colours")
    return Picture(width, height, palette, rows)


def _unfilter(kind, line, prior):
    """A row with its PNG filter undone. Rows written unfiltered (as libpng writes palette
    pictures) are taken as they are; Up is undone on the whole row at once."""
    if kind == 0:
        return line
    if kind == 2:  # each byte plus the one above, mod 256, without carries between bytes
        n = len(line)
        low = int.from_bytes(b"\x7f" * n, "big")
        a, b = int.from_bytes(line, "big"), int.from_bytes(prior, "big")
        return (((a & low) + (b & low)) ^ ((a ^ b) & ~low & ((1 << 8 * n) - 1))).to_bytes(n, "big")
    if kind not in (1, 3, 4):
        raise ValueError(f"unknown PNG filter {kind}")
    out = bytearray(line)
    for x in range(len(out)):
        a = out[x - 1] if x else 0
        b, c = prior[x], prior[x - 1] if x else 0
        if kind == 1:
            out[x] = (out[x] + a) & 255
        elif kind == 3:
            out[x] = (out[x] + (a + b) // 2) & 255
        else:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            out[x] = (out[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    return bytes(out)


def enlarge(rows, sx, sy):
    """Each row widened sx times and repeated sy times."""
    out = []
    for row in rows:
        wide = bytes(v for v in row for _ in range(sx))
        out.extend([wide] * sy)
    return out


def write_png(path, picture):
    """Writes picture as an 8-bit palette PNG, rows unfiltered."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + row for row in picture.rows)
    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 3, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(SIGNATURE + chunk(b"IHDR", header) + chunk(b"PLTE", picture.palette) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def first_difference(big, small):
    """Where `big` is not `small` enlarged to its size (whole factors, each of small's pixels a
    block of one colour in big): None when it is, else the (x, y) of small's first pixel that
    differs. The palettes may differ in order; the colours count. Compares whole rows as bytes."""
    if big.width % small.width or big.height % small.height:
        raise ValueError(f"{big.width}x{big.height} is no whole enlargement of "
                         f"{small.width}x{small.height}")
    sx, sy = big.width // small.width, big.height // small.height
    # Both pictures' indices as the first index of their colour in small's palette; a colour
    # small has not becomes 255, which no colour of small's then is.
    colours = [small.palette[i:i + 3] for i in range(0, len(small.palette), 3)]
    if len(colours) > 255:
        raise ValueError("the smaller picture has more than 255 colours")
    first = {}
    for i, colour in enumerate(colours):
        first.setdefault(colour, i)
    small_table, big_table = bytearray(256), bytearray([255] * 256)
    for i, colour in enumerate(colours):
        small_table[i] = first[colour]
    for i in range(0, len(big.palette), 3):
        big_table[i // 3] = first.get(big.palette[i:i + 3], 255)
    for y, row in enumerate(small.rows):
        wide = bytes(v for v in row.translate(small_table) for _ in range(sx))
        for j in range(sy):
            got = big.rows[y * sy + j].translate(big_table)
            if got != wide:
                return next(i for i in range(len(got)) if got[i] != wide[i]) // sx, y
    return None


# ---- What the game shows -------------------------------------------------------------------------

# Points of the title panel's light green face, and one of the sky beside it (screen pixels).
PANEL_FACE = [(212, 44), (425, 44), (212, 110), (420, 110), (300, 114), (205, 92)]
PANEL_SKY = (100, 60)
PANEL_GREEN = "55ff55"
# Where the window's notices stand when the picture fills the window: its bottom rows, y 184-199
# of the screen, over the cockpit panel, the whole width (never the top 40 rows, where the
# attacker appears). The game draws no white there.
NOTICE_ROWS = (184, 200)


def panel_shows(rgb):
    """Whether rgb(x, y) of the screen shows the title panel."""
    return (all(rgb(x, y) == PANEL_GREEN for x, y in PANEL_FACE) and
            rgb(*PANEL_SKY) != PANEL_GREEN)


def notice_white(rgb):
    """The white pixels of rgb(x, y) in the notice area."""
    return sum(rgb(x, y) == "ffffff" for y in range(*NOTICE_ROWS) for x in range(SCREEN[0]))


def shot_screen(picture):
    """rgb(x, y) of the screen in a window screenshot (4:3), at the middle of each block."""
    if picture.width * 3 != picture.height * 4:
        raise ValueError(f"{picture.width}x{picture.height} is not 4:3")
    sx, sy = picture.width // SCREEN[0], picture.height // SCREEN[1]
    return lambda x, y: picture.rgb(x * sx + sx // 2, y * sy + sy // 2)


def letterbox(width, height):
    """The picture's rectangle (x, y, w, h) in a window of width x height: 4:3, centred."""
    w, h = (height * 4 // 3, height) if width * 3 > height * 4 else (width, width * 3 // 4)
    return (width - w) // 2, (height - h) // 2, w, h


def window_point(width, height, x, y):
    """The window pixel at the middle of screen pixel (x, y), through the letterbox."""
    bx, by, bw, bh = letterbox(width, height)
    return bx + (2 * x + 1) * bw // (2 * SCREEN[0]), by + (2 * y + 1) * bh // (2 * SCREEN[1])


# ---- What the window says of itself ---------------------------------------------------------------


def korvelin_stats(path):
    """The window's KORVELIN_STATS lines in file `path` (its standard error), one a second: each
    line's words after their names, as a dict ("stats: cpu 2.1% ... margin 896 (kept 640) of
    1024" gives {"cpu": "2.1%", ..., "margin": "896", "(kept": "640", ...})."""
    with open(path) as f:
        lines = [line.split() for line in f if line.startswith("stats:")]
    return [{words[i]: words[i + 1].rstrip(")") for i in range(1, len(words) - 1)}
            for words in lines]


# ---- The X server --------------------------------------------------------------------------------

def free_display(first):
    """The first display number from `first` that no X server holds."""
    n = first
    while os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
        n += 1
    return n


def _answers(display):
    env = dict(os.environ, DISPLAY=f":{display}")
    return subprocess.run(["xdotool", "getmouselocation"], env=env,
                          capture_output=True).returncode == 0


def start_xvfb(first, auth=None, log=subprocess.DEVNULL):
    """Xvfb on the first free display from `first` (1280x1024, 24 bits), with a new cookie in the
    file `auth` when given; waits until it answers. A display that another test's server took in
    the meantime is passed over for the next. Returns (process, display number); raises
    RuntimeError when it does not start."""
    start = first
    for _ in range(10):
        try:
            return _start_xvfb_on(free_display(first), auth, log)
        except _DisplayTaken as taken:
            first = taken.display + 1
    raise RuntimeError(f"no display from :{start} to :{first - 1} was free long enough to start on")


class _DisplayTaken(Exception):
    def __init__(self, display):
        super().__init__(f":{display} was taken")
        self.display = display


def _start_xvfb_on(display, auth, log):
    command = ["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               # without -noreset the server resets whenever its last client leaves, and a game
               # started in that moment finds no display
               "-noreset"]
    if auth:
        cookie = os.urandom(16).hex()
        made = subprocess.run(["xauth", "-f", auth, "-q", "add", f":{display}", ".", cookie],
                              capture_output=True)
        if made.returncode != 0:
            raise RuntimeError("xauth cannot write a cookie")
        command += ["-auth", auth]
        os.environ["XAUTHORITY"] = auth
    server = subprocess.Popen(command, stdout=log, stderr=log, stdin=subprocess.DEVNULL)
    for _ in range(100):
        if _answers(display):
            return server, display
        if server.poll() is not None:
            if os.path.exists(f"/tmp/.X{display}-lock"):
                raise _DisplayTaken(display)  # another server holds it now
            raise RuntimeError(f"Xvfb :{display} did not start (status {server.returncode})")
        time.sleep(0.1)
    stop_xvfb(server)
    raise RuntimeError(f"Xvfb :{display} did not answer")


def stop_xvfb(server, timeout=10.0):
    """Ends an X server started by start_xvfb so that it removes its lock file and socket (a
    server killed outright leaves them, and the next server on that display cannot start): asked
    to end, waited for, and killed only when it does not end within `timeout` seconds."""
    if server.poll() is not None:
        return
    server.terminate()
    try:
        server.wait(timeout)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def xdotool(*args):
    """xdotool's output, or None when it failed."""
    run = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return run.stdout.strip() if run.returncode == 0 else None


def find_window(alive, timeout=50.0):
    """The id of korvelin's window. SDL may make its window again as the renderer starts (a new
    window id): the window is the one found twice in a row, half a second apart, that the server
    still answers for. `alive()` says whether the game still runs. Raises RuntimeError."""
    seen = None
    end = time.time() + timeout
    while time.time() < end:
        found = (xdotool("search", "--name", "^KORVELIN") or "").split()
        wid = found[-1] if found else None
        if wid and wid == seen and xdotool("getwindowgeometry", wid) is not None:
            return wid
        seen = wid
        if not alive():
            raise RuntimeError("korvelin ended before its window showed")
        time.sleep(0.5)
    raise RuntimeError(f"no window within {timeout:.0f} s")


class Display:
    """A connection to the X server of DISPLAY, through libX11 and XTest."""

    def __init__(self):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetPixel.restype = ctypes.c_ulong
        x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._x = x
        self._xtest = None
        self._d = x.XOpenDisplay(None)
        if not self._d:
            raise RuntimeError("no display")

    def close(self):
        self._x.XCloseDisplay(self._d)

    def screen(self, wid, width, height):
        """rgb(x, y) of the 640x200 screen as the window shows it now, through the letterbox."""
        image = self._x.XGetImage(self._d, int(wid), 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("cannot read the window")

        def rgb(x, y):
            return "%06x" % (self._x.XGetPixel(image, *window_point(width, height, x, y)) & 0xFFFFFF)
        return rgb

    def close_window(self, wid):
        """The window's close button: the window manager's WM_DELETE_WINDOW message."""
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        e = Event()
        e.xclient.type = 33  # ClientMessage
        e.xclient.window = int(wid)
        e.xclient.message_type = self._x.XInternAtom(self._d, b"WM_PROTOCOLS", 0)
        e.xclient.format = 32
        e.xclient.data[0] = self._x.XInternAtom(self._d, b"WM_DELETE_WINDOW", 0)
        if not self._x.XSendEvent(self._d, int(wid), 0, 0, ctypes.byref(e)):
            raise RuntimeError("cannot send the close message")
        self._x.XFlush(self._d)

    def _test(self):
        if self._xtest is None:
            t = ctypes.cdll.LoadLibrary("libXtst.so.6")
            t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.c_int, ctypes.c_ulong]
            t.XTestFakeRelativeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int,
                                                       ctypes.c_int, ctypes.c_ulong]
            t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                               ctypes.c_ulong]
            self._xtest = t
        return self._xtest

    def _sent(self):
        self._x.XFlush(self._d)
        return time.time()

    def move_to(self, x, y):
        """The pointer to root position (x, y), as a mouse's motion arrives; the time it went."""
        self._test().XTestFakeMotionEvent(self._d, -1, x, y, 0)
        return self._sent()

    def move_by(self, dx, dy):
        """The pointer moved by (dx, dy); the time it went."""
        self._test().XTestFakeRelativeMotionEvent(self._d, dx, dy, 0)
        return self._sent()

    def click(self, button):
        """A press and, 50 ms later, a release of the button."""
        self._test().XTestFakeButtonEvent(self._d, button, 1, 0)
        self._sent()
        time.sleep(0.05)
        self._test().XTestFakeButtonEvent(self._d, button, 0, 0)
        self._sent()


# ---- The command ---------------------------------------------------------------------------------

def _same_shots(replayed, shots):
    names = sorted(n for n in os.listdir(shots) if n.endswith(".png"))
    if not names:
        raise ValueError("no window screenshot")
    for name in names:
        window = read_png(os.path.join(shots, name))
        size = (SCREEN[0] * SHOT_SCALE[0], SCREEN[1] * SHOT_SCALE[1])
        if (window.width, window.height) != size:
            raise ValueError(f"{name} is {window.width}x{window.height}, not {size[0]}x{size[1]}")
        mine = os.path.join(replayed, name)
        if not os.path.exists(mine):
            raise ValueError(f"the replay wrote no {name}")
        replay = read_png(mine)
        if (replay.width, replay.height) != SCREEN:
            raise ValueError(f"the replay's {name} is {replay.width}x{replay.height}")
        at = first_difference(window, replay)
        if at is not None:
            x, y = at
            raise ValueError(f"{name}: pixel {x},{y} is {window.rgb(x * 5, y * 12)} in the "
                             f"window, {replay.rgb(x, y)} replayed")
        print(name, "the same, pixel for pixel")


def main(argv):
    command, args = (argv[1], argv[2:]) if len(argv) > 1 else ("", [])
    try:
        if command == "xvfb" and len(args) == 3:
            with open(args[2], "ab") as log:
                server, display = start_xvfb(int(args[0]), args[1], log)
            print(display, server.pid)
        elif command == "find-window" and len(args) == 1:
            def alive():  # a process that ended but was not waited for yet stays as Z
                try:
                    with open(f"/proc/{int(args[0])}/stat") as f:
                        return f.read().rsplit(")", 1)[1].split()[0] != "Z"
                except OSError:
                    return False
            print(find_window(alive))
        elif command == "shot" and len(args) in (1, 2):
            rgb = shot_screen(read_png(args[0]))
            print(notice_white(rgb) if args[1:] == ["white"] else
                  "panel" if panel_shows(rgb) else "no panel")
        elif command == "window" and len(args) in (1, 2):
            geometry = xdotool("getwindowgeometry", "--shell", args[0])
            if geometry is None:
                raise RuntimeError(f"no window {args[0]}")
            size = dict(line.split("=") for line in geometry.split() if "=" in line)
            display = Display()
            rgb = display.screen(args[0], int(size["WIDTH"]), int(size["HEIGHT"]))
            print(notice_white(rgb) if args[1:] == ["white"] else
                  "panel" if panel_shows(rgb) else "no panel")
        elif command == "close-window" and len(args) == 1:
            display = Display()
            display.close_window(args[0])
            display.close()
        elif command == "same-shots" and len(args) == 2:
            _same_shots(*args)
        else:
            print(__doc__.strip(), file=sys.stderr)
            return 2
    except (OSError, ValueError, RuntimeError) as e:
        print(f"testkit {command}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
