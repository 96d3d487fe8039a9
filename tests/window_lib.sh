# What the window's shell tests share: the X server (Xvfb) with its own cookie, korvelin started
# and found, screenshots and the window's pixels checked, the closing notice awaited, the close
# button. Sourced by window*.test.sh after they set test_name (for messages) and display_base
# (the first X display number tried, different for each test so that they may run at once).
# Leaves: korvelin, sim, work (a folder removed at exit), DISPLAY, XAUTHORITY, XDG_PICTURES_DIR,
# notice.txt (the closing notice as the headless machine shows it).
build=$(cd "${1:?build folder}" && pwd)
korvelin=$build/korvelin
sim=$build/korvelin-sim

skip() {
  echo "$test_name skipped: $*"
  if [ "${CI:-}" = true ]; then
    echo "$test_name: CI=true, so a skip is a failure"
    exit 1
  fi
  exit 77
}
fail() {
  echo "$test_name FAILED: $*"
  for f in "$work"/err*.txt; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

for tool in Xvfb xauth xdotool python3; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (make test installs it)"
done
[ -x "$korvelin" ] || skip "$korvelin was not built"
[ -x "$sim" ] || skip "$sim was not built"

work=$(mktemp -d)
xvfb=""
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# ---- The X server ------------------------------------------------------------------------------

n=${display_base:-99}
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
export DISPLAY=:$n XAUTHORITY=$work/Xauthority
xauth -q add "$DISPLAY" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null ||
  skip "xauth cannot write a cookie"
# -noreset: without it the server resets whenever its last client leaves, and a game started
# in that moment finds no display.
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$XAUTHORITY" >"$work/xvfb.txt" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  kill -0 "$xvfb" 2>/dev/null || skip "Xvfb did not start: $(tail -1 "$work/xvfb.txt")"
  sleep 0.1
done
xdotool getmouselocation >/dev/null 2>&1 || skip "Xvfb did not answer"

export SDL_AUDIODRIVER=dummy
export XDG_PICTURES_DIR=$work/pictures
mkdir -p "$XDG_PICTURES_DIR"

# The closing notice as the headless machine shows it, trailing empty rows dropped.
printf '1 key esc\n' >"$work/esc.script"
"$sim" --script "$work/esc.script" --out "$work/sim" --limit 20 >/dev/null ||
  fail "korvelin-sim did not run"
sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$work/sim/final.txt" >"$work/notice.txt"
[ -s "$work/notice.txt" ] || fail "no closing notice from korvelin-sim"

# ---- Helpers -----------------------------------------------------------------------------------

# Starts korvelin for run $1 (with the options after it) and waits for its window; sets game,
# wid, W, H. KORVELIN_LOG goes to $work/log$1.txt. Standard output and error go to
# $work/out$1.txt and $work/err$1.txt, or are closed when closed_standard_files=1.
start_game() {
  local run=$1
  shift
  if [ "${closed_standard_files:-0}" = 1 ]; then
    KORVELIN_LOG=$work/log$run.txt "$korvelin" "$@" >&- 2>&- &
  else
    KORVELIN_LOG=$work/log$run.txt "$korvelin" "$@" >"$work/out$run.txt" 2>"$work/err$run.txt" &
  fi
  game=$!
  # SDL may make its window again as the renderer starts (a new window id): the window is the
  # one found twice in a row, half a second apart, that the server still answers for.
  wid=""
  local seen=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^KORVELIN' 2>/dev/null | tail -1)
    if [ -n "$wid" ] && [ "$wid" = "$seen" ] && xdotool getwindowgeometry "$wid" >/dev/null 2>&1; then
      break
    fi
    seen=$wid
    wid=""
    kill -0 "$game" 2>/dev/null || fail "run $run: korvelin ended before its window showed"
    sleep 0.5
  done
  [ -n "$wid" ] || fail "run $run: no window within 50 s"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  W=$WIDTH
  H=$HEIGHT
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}

# Checks a screenshot: 4:3, and the panel face light green at points of the 640x200 screen.
# Prints "panel" when the title panel shows, "no panel" otherwise; fails on a broken file. With
# a second argument "white" it prints instead how many pixels of the top left (x 0-319, y 0-14)
# are white.
check_shot() {
  python3 - "$1" "${2:-}" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, idat, palette = 8, b"", None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"PLTE":
        palette = [body[i:i + 3] for i in range(0, len(body), 3)]
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
assert colour == 3 and depth == 8 and palette, "not an 8-bit palette PNG"
assert width * 3 == height * 4, f"{width}x{height} is not 4:3"
raw = zlib.decompress(idat)
stride = width + 1
sx, sy = width // 640, height // 200

def unfilter_all():
    rows, prior = [], bytearray(width)
    for y in range(height):
        f, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for x in range(width):
            a = line[x - 1] if x else 0
            b, c = prior[x], prior[x - 1] if x else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prior = line
    return rows

filtered = any(raw[y * stride] for y in range(height))
rows = unfilter_all() if filtered else None

def rgb(x, y):
    px, py = x * sx + sx // 2, y * sy + sy // 2
    index = rows[py][px] if rows else raw[py * stride + 1 + px]
    return palette[index].hex()

if sys.argv[2] == "white":
    print(sum(1 for y in range(15) for x in range(320) if rgb(x, y) == "ffffff"))
    sys.exit(0)
face = [(212, 44), (425, 44), (212, 110), (420, 110), (300, 114), (205, 92)]
sky = (100, 60)
on_face = [rgb(x, y) for x, y in face]
print("panel" if all(c == "55ff55" for c in on_face) and rgb(*sky) != "55ff55" else "no panel")
EOF
}
shot_white() { check_shot "$1" white; }

# Reads the window's own pixels from the X server at the panel face's points of the 640x200
# screen, through the picture's letterbox. Prints "panel" or "no panel".
check_window() {
  python3 - "$wid" "$W" "$H" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
d = x.XOpenDisplay(None)
wid, w, h = (int(a) for a in sys.argv[1:4])
image = x.XGetImage(d, wid, 0, 0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
assert image, "cannot read the window"
bw, bh = (h * 4 // 3, h) if w * 3 > h * 4 else (w, w * 3 // 4)
bx, by = (w - bw) // 2, (h - bh) // 2
def rgb(sx, sy):
    px, py = bx + (2 * sx + 1) * bw // 1280, by + (2 * sy + 1) * bh // 400
    return "%06x" % (x.XGetPixel(image, px, py) & 0xFFFFFF)
face = [(212, 44), (425, 44), (212, 110), (420, 110), (300, 114), (205, 92)]
print("panel" if all(rgb(*p) == "55ff55" for p in face) and rgb(100, 60) != "55ff55" else "no panel")
EOF
}

# Counts the white pixels of the window in the picture's top left (x 0-319, y 0-14 of the
# 640x200 screen), where the window draws its notices; the game draws no white there.
overlay_white() {
  python3 - "$wid" "$W" "$H" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
d = x.XOpenDisplay(None)
wid, w, h = (int(a) for a in sys.argv[1:4])
image = x.XGetImage(d, wid, 0, 0, w, h, 0xFFFFFFFF, 2)
assert image, "cannot read the window"
bw, bh = (h * 4 // 3, h) if w * 3 > h * 4 else (w, w * 3 // 4)
bx, by = (w - bw) // 2, (h - bh) // 2
white = 0
for sy in range(15):
    for sx in range(320):
        px, py = bx + (2 * sx + 1) * bw // 1280, by + (2 * sy + 1) * bh // 400
        white += (x.XGetPixel(image, px, py) & 0xFFFFFF) == 0xFFFFFF
print(white)
EOF
}

# Presses Ctrl+F5 until a screenshot shows the title panel (60 s at most).
wait_for_panel() {
  for _ in $(seq 120); do
    rm -f "$XDG_PICTURES_DIR"/*.png
    xdotool key --window "$wid" ctrl+F5 2>/dev/null || xdotool key ctrl+F5
    shot=""
    for _ in $(seq 50); do
      shot=$(ls "$XDG_PICTURES_DIR"/*.png 2>/dev/null | head -1)
      [ -n "$shot" ] && break
      sleep 0.1
    done
    if [ -n "$shot" ]; then
      sleep 0.3  # written in one go, but let it land
      verdict=$(check_shot "$shot") || fail "run $1: bad screenshot $shot"
      if [ "$verdict" = panel ]; then
        # The screenshot is the machine's picture as it took the key; the window presents the
        # same picture a moment later, later still on a busy machine.
        for _ in $(seq 30); do
          [ "$(check_window)" = panel ] && return 0
          sleep 0.1
        done
        fail "run $1: the screenshot has the panel, the window not within 3 s"
      fi
    fi
    kill -0 "$game" 2>/dev/null || fail "run $1: korvelin ended while waiting for the title panel"
    sleep 0.4
  done
  fail "run $1: the title panel did not show within 60 s"
}

# Waits for the closing notice on standard output (30 s at most), checks it, and checks that the
# window still shows it.
wait_for_notice() {
  for _ in $(seq 300); do
    cmp -s "$work/notice.txt" "$work/out$1.txt" && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  check_notice "$1"
  sleep 0.5
  kill -0 "$game" 2>/dev/null || fail "run $1: the window did not keep showing the notice"
}

# Waits for the game to end (30 s at most); sets status.
wait_for_end() {
  for _ in $(seq 300); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && fail "run $1: korvelin did not end"
  wait "$game"
  status=$?
  game=""
}

# Waits (20 s at most) for a line of the game's log ($work/log$1.txt) matching the pattern $2 after
# the line count $3 (default 0); sets found to its line number.
wait_for_log() {
  local after=${3:-0}
  for _ in $(seq 200); do
    found=$(awk -v after="$after" -v pat="$2" 'NR > after && $0 ~ pat { print NR; exit }' \
      "$work/log$1.txt" 2>/dev/null)
    [ -n "$found" ] && return 0
    kill -0 "$game" 2>/dev/null || fail "run $1: korvelin ended while waiting for '$2'"
    sleep 0.1
  done
  fail "run $1: no '$2' in the game's log within 20 s"
}

# Moves the pointer to the window's pixel for point (x, y) of the 640x200 screen, through the
# picture's letterbox.
point_at() {
  local bw bh
  if [ $((W * 3)) -gt $((H * 4)) ]; then bw=$((H * 4 / 3)) bh=$H; else bw=$W bh=$((W * 3 / 4)); fi
  xdotool mousemove --window "$wid" $(((W - bw) / 2 + (2 * $1 + 1) * bw / 1280)) \
    $(((H - bh) / 2 + (2 * $2 + 1) * bh / 400))
}

# The window's close button: the window manager's WM_DELETE_WINDOW message to the window.
close_window() {
  python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
assert d, "no display"
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
assert x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
EOF
}

# Minimises the window $1 (on) or brings it back (off) as a window manager tells it: the
# _NET_WM_STATE_HIDDEN state on the window (Xvfb has no window manager to iconify it).
minimise_window() {
  python3 - "$1" "$2" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                              ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
assert d, "no display"
hidden = (ctypes.c_ulong * 1)(x.XInternAtom(d, b"_NET_WM_STATE_HIDDEN", 0))
xa_atom, replace = 4, 0
x.XChangeProperty(d, int(sys.argv[1]), x.XInternAtom(d, b"_NET_WM_STATE", 0), xa_atom, 32,
                  replace, hidden, 1 if sys.argv[2] == "on" else 0)
x.XFlush(d)
x.XCloseDisplay(d)
EOF
}

# The number of mouse reads in the game's log of run $1 so far.
reads_of() {
  grep -c ' read$' "$work/log$1.txt" 2>/dev/null || true
}

check_notice() {
  diff "$work/notice.txt" "$work/out$1.txt" >"$work/diff$1.txt" ||
    fail "run $1: standard output is not the closing notice: $(cat "$work/diff$1.txt")"
}

