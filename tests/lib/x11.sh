# shellcheck shell=bash
# What the window's shell tests share: the X server (Xvfb) with its own cookie, korvelin started
# and its window found, screenshots and the window's pixels checked, the pointer put on a point of
# the screen, the closing notice awaited, the close button. Sourced by window*.test.sh after they
# set test_name (for messages) and display_base (the first X display number tried, different for
# each test so that they may run at once); it sources testkit.sh.
# Leaves: korvelin, sim, work, DISPLAY, XAUTHORITY, XDG_PICTURES_DIR, XDG_DATA_HOME (so that the
# logbook keeps the tests' flights in work), xvfb (the server's process), notice.txt in work (the
# closing notice as the headless machine shows it).
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "${BASH_SOURCE[0]}")/testkit.sh"

build=$(cd "${1:?build folder}" && pwd)
korvelin=$build/korvelin
sim=$build/korvelin-sim
game=""

on_fail() {
  local f
  for f in "$work"/err*.txt; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
}

need Xvfb xauth xdotool python3
[ -x "$korvelin" ] || skip "$korvelin was not built"
[ -x "$sim" ] || skip "$sim was not built"

# ---- The X server ------------------------------------------------------------------------------

# Ends the X server and waits until it has gone.
stop_xvfb() {
  [ -n "$xvfb" ] || return 0
  kill "$xvfb" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
  xvfb=""
}

server=$(python3 "$testkit_py" xvfb "${display_base:-99}" "$work/Xauthority" "$work/xvfb.txt") ||
  skip "Xvfb did not start: $(tail -1 "$work/xvfb.txt" 2>/dev/null)"
read -r display xvfb <<<"$server"
at_exit stop_xvfb
stop_game() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  wait 2>/dev/null
}
at_exit stop_game
export DISPLAY=:$display XAUTHORITY=$work/Xauthority
export SDL_AUDIODRIVER=dummy
export XDG_PICTURES_DIR=$work/pictures
mkdir -p "$XDG_PICTURES_DIR"
export XDG_DATA_HOME=$work/data

# ---- The closing notice ------------------------------------------------------------------------

# The notice of the headless run with the options given, as the window prints it, in
# $work/notice.txt: what check_notice holds the window's standard output against.
expect_notice() {
  "$sim" "$@" --out "$work/sim-notice" --text-screen "$work/notice.txt" >/dev/null ||
    fail "korvelin-sim $* did not run"
  [ -s "$work/notice.txt" ] || fail "no closing notice from korvelin-sim $*"
}
printf '1 key esc\n' >"$work/esc.script"
expect_notice --script "$work/esc.script" --limit 20

check_notice() {
  diff "$work/notice.txt" "$work/out$1.txt" >"$work/diff$1.txt" ||
    fail "run $1: standard output is not the closing notice: $(cat "$work/diff$1.txt")"
}

# ---- The game and its window -------------------------------------------------------------------

# Starts korvelin for run $1 (with the options after it) and waits for its window; sets game,
# wid, W, H. KORVELIN_LOG goes to $work/log$1.txt, standard output and error to out$1, err$1, or
# they are closed when closed_standard_files=1.
start_game() {
  local run=$1
  shift
  if [ "${closed_standard_files:-0}" = 1 ]; then
    KORVELIN_LOG=$work/log$run.txt "$korvelin" "$@" >&- 2>&- &
  else
    KORVELIN_LOG=$work/log$run.txt "$korvelin" "$@" >"$work/out$run.txt" 2>"$work/err$run.txt" &
  fi
  game=$!
  wid=$(python3 "$testkit_py" find-window "$game" 2>&1) || fail "run $run: $wid"
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$wid" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
  W=$WIDTH
  H=$HEIGHT
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}

# Waits for run $1 to end ($2 seconds at most, default 30); sets status. With a third argument
# "dismiss", a key dismisses the closing notice once it is on standard output.
wait_for_end() {
  for _ in $(seq $((${2:-30} * 10))); do
    kill -0 "$game" 2>/dev/null || break
    [ "${3:-}" = dismiss ] && [ -s "$work/out$1.txt" ] && xdotool key Return 2>/dev/null
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && fail "run $1: korvelin did not end"
  wait "$game"
  # shellcheck disable=SC2034  # read by the tests
  status=$?
  game=""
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

# Waits until the file $1 has a line matching the pattern $2 after the line count $3 (default 0),
# $4 seconds at most (default 20), while korvelin runs; sets found to its line number.
wait_for_line() {
  local after=${3:-0} seconds=${4:-20}
  for _ in $(seq $((seconds * 10))); do
    found=$(awk -v after="$after" -v pat="$2" 'NR > after && $0 ~ pat { print NR; exit }' \
      "$1" 2>/dev/null)
    [ -n "$found" ] && return 0
    kill -0 "$game" 2>/dev/null || fail "korvelin ended while waiting for '$2' in $1"
    sleep 0.1
  done
  fail "no line '$2' in $1 within $seconds s"
}

# Waits until the event log of run $1 has a line matching the pattern $2 after the line count $3
# (default 0), $4 seconds at most (default 20); sets found to its line number.
wait_for_log() { wait_for_line "$work/log$1.txt" "$2" "${3:-0}" "${4:-20}"; }

# ---- Pictures ----------------------------------------------------------------------------------

# Ctrl+F5 to the window; prints the screenshot's path once a new PNG is in folder $1 (default the
# pictures folder), within 5 s, else fails. The window writes it under a hidden temporary name
# and renames it, so a PNG there is whole.
# shellcheck disable=SC2120  # $1 is optional
screenshot() {
  local folder=${1:-$XDG_PICTURES_DIR} before
  before=$(count_files "$folder")
  xdotool key --window "$wid" ctrl+F5 2>/dev/null || xdotool key ctrl+F5
  for _ in $(seq 50); do
    if [ "$(count_files "$folder")" -gt "$before" ]; then
      find "$folder" -maxdepth 1 -name '*.png' -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# A screenshot checked: 4:3, and the panel face light green at points of the 640x200 screen.
# Prints "panel" when the title panel shows, "no panel" otherwise; fails on a broken file.
check_shot() { python3 "$testkit_py" shot "$1"; }
# How many pixels of the screenshot's notice area (its bottom rows, y 184-199) are white.
shot_white() { python3 "$testkit_py" shot "$1" white; }
# The window's own pixels from the X server, through the picture's letterbox: "panel" or not.
check_window() { python3 "$testkit_py" window "$wid"; }
# The window's own true-colour pixels as the X server has them (tests/lib/window_pixels.py):
#   white_in_rows FROM TO  white pixels of the picture's rows FROM to TO of the 640x200 screen,
#                          through the letterbox, one sample a screen pixel
#   white_in_box X Y W H   white pixels of that rectangle of the window's own pixels
#   window_png NAME        the window as $work/NAME.png, and into $KORVELIN_TEST_SHOTS when set
#   even_blocks BW BH      "even" when the picture is blocks of BW x BH pixels of one colour each
#                          from the window's top left
xwindow() { python3 "$(dirname "${BASH_SOURCE[0]}")/window_pixels.py" "$wid" "$W" "$H" "$@"; }
white_in_rows() { xwindow rows "$1" "$2"; }
white_in_box() { xwindow box "$@"; }
even_blocks() { xwindow blocks "$1" "$2"; }
window_png() {
  xwindow png "$work/$1.png" || fail "cannot read the window for $1.png"
  if [ -n "${KORVELIN_TEST_SHOTS:-}" ]; then
    mkdir -p "$KORVELIN_TEST_SHOTS" && cp "$work/$1.png" "$KORVELIN_TEST_SHOTS/"
  fi
}

# Presses Ctrl+F5 until a screenshot shows the title panel (60 s at most), then waits for the
# window to show it too.
wait_for_panel() {
  local shot verdict
  for _ in $(seq 120); do
    rm -f "$XDG_PICTURES_DIR"/*.png
    if shot=$(screenshot); then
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

# ---- Input -------------------------------------------------------------------------------------

# Moves the pointer to the window's pixel for point (x, y) of the 640x200 screen, through the
# picture's letterbox.
point_at() {
  local bw bh
  if [ $((W * 3)) -gt $((H * 4)) ]; then bw=$((H * 4 / 3)) bh=$H; else bw=$W bh=$((W * 3 / 4)); fi
  xdotool mousemove --window "$wid" $(((W - bw) / 2 + (2 * $1 + 1) * bw / 1280)) \
    $(((H - bh) / 2 + (2 * $2 + 1) * bh / 400))
}

# A press and release of button $1, held $2 seconds (default 0.3).
hold_click() {
  xdotool mousedown "$1"
  sleep "${2:-0.3}"
  xdotool mouseup "$1"
}

# The window's close button: the window manager's WM_DELETE_WINDOW message to window $1.
close_window() { python3 "$testkit_py" close-window "$1"; }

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
