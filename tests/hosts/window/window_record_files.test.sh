#!/usr/bin/env bash
# korvelin --record FILE against every kind of FILE, one row each. Without a display nothing is
# touched: a file, a symbolic link and its target, a device node stay as they were, and no new
# file is left. With one, the recording holds the flight and nothing else: through standard
# output ('-', /dev/stdout) with the closing notice on standard error, with the standard files
# closed and no sound device, into a FIFO once a reader comes (a line says it waits; a reader
# that goes away stops the recording, not the game), and onto a full device, which the title
# says at once and the exit status at the end.
# Usage: window_record_files.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with
# CI=true a skip is a failure.

# shellcheck disable=SC2317  # the rows and their helpers are called through the table at the end
set -uo pipefail

test_name="window record files test"
display_base=260
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"

# ---- Helpers -------------------------------------------------------------------------------------

# korvelin with the arguments and no display; sets status.
run_without_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$korvelin" "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null
  status=$?
}

# Run $1 with the arguments after it: the window, Esc, the closing notice dismissed; sets status.
fly_to_the_end() {
  local run=$1
  shift
  start_game "$run" "$@"
  sleep 1
  xdotool key Escape
  for _ in $(seq 300); do
    kill -0 "$game" 2>/dev/null || break
    xdotool key Return 2>/dev/null  # dismisses the closing notice once it shows
    sleep 0.2
  done
  wait_for_end "$run"
}

# Fails unless file $1 is a whole recording and nothing else: its lines are the format's, it
# ends with the end line, and korvelin-sim replays it without a word.
check_recording() {
  [ "$(head -1 "$1")" = "korvelin-script 3" ] || fail "$2: the recording starts with '$(head -1 "$1")'"
  sed -n 2p "$1" | grep -qE '^made-by korvelin [!-~]+ [!-~]+$' || fail "$2: the second line is '$(sed -n 2p "$1")'"
  local foreign
  foreign=$(grep -vE '^(korvelin-script 3|made-by korvelin [!-~]+ [!-~]+|# .*|start [0-9:.]+|mouse (on|off)|[0-9.]+ [a-z].*)$' "$1" | head -3)
  [ -z "$foreign" ] || fail "$2: the recording holds more than the flight: $foreign"
  tail -1 "$1" | grep -qE '^[0-9.]+ end  # ended=1 ' || fail "$2: the recording ends '$(tail -1 "$1")'"
  "$sim" --script "$1" --out "$work/replayed" >"$work/sim.txt" 2>"$work/err-sim.txt" ||
    fail "$2: korvelin-sim refused the recording: $(cat "$work/err-sim.txt")"
  [ -s "$work/err-sim.txt" ] && fail "$2: korvelin-sim on the recording said $(cat "$work/err-sim.txt")"
  return 0
}

# ---- The rows ------------------------------------------------------------------------------------

row_file_without_display() {
  printf '1 snap best\n' >"$work/best.flight"
  run_without_display --record "$work/best.flight"
  [ "$status" -eq 1 ] || fail "file: status $status without a display"
  [ "$(cat "$work/best.flight" 2>/dev/null)" = "1 snap best" ] ||
    fail "file: without a display the file became '$(cat "$work/best.flight" 2>&1)'"
}

row_link_without_display() {
  printf '1 snap target\n' >"$work/target"
  ln -s "$work/target" "$work/link.flight"
  run_without_display --record "$work/link.flight"
  [ -L "$work/link.flight" ] || fail "link: without a display the link went"
  [ "$(cat "$work/target")" = "1 snap target" ] ||
    fail "link: without a display the link's target became '$(cat "$work/target")'"
}

row_device_without_display() {
  if ! mknod "$work/null" c 1 3 2>/dev/null; then
    echo "device: no device node can be made here, left out"
    return 0
  fi
  run_without_display --record "$work/null"
  [ -c "$work/null" ] || fail "device: without a display the device node went"
}

row_new_file_without_display() {
  run_without_display --record "$work/new.flight"
  [ -e "$work/new.flight" ] && fail "new: without a display a file was left"
  return 0
}

row_standard_output() {
  local name run=0
  for name in - /dev/stdout; do
    run=$((run + 1))
    fly_to_the_end "stdout$run" --record "$name"
    [ "$status" -eq 0 ] || fail "$name: status $status"
    check_recording "$work/outstdout$run.txt" "$name"
    diff "$work/notice.txt" "$work/errstdout$run.txt" >/dev/null ||
      fail "$name: standard error is not the closing notice: $(head -3 "$work/errstdout$run.txt")"
    "$korvelin" --record "$name" >&- 2>"$work/err-closed.txt"
    status=$?
    { [ "$status" -eq 2 ] &&
      [ "$(cat "$work/err-closed.txt")" = "korvelin: cannot write the recording to standard output: it is closed" ]; } ||
      fail "$name with standard output closed: status $status, $(cat "$work/err-closed.txt")"
  done
}

row_closed_standard_files() {
  : >"$work/no-alsa.conf"
  SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=$work/no-alsa.conf closed_standard_files=1 \
    fly_to_the_end closed --record "$work/closed.flight"
  [ "$status" -eq 0 ] || fail "closed: status $status"
  check_recording "$work/closed.flight" "closed"
}

row_fifo() {
  mkfifo "$work/fifo"
  rm -f "$work/errfifo.txt"
  # The reader comes once korvelin has said it waits for one (the window opens after that).
  (
    for _ in $(seq 300); do
      grep -q "waiting" "$work/errfifo.txt" 2>/dev/null && break
      sleep 0.1
    done
    cat "$work/fifo" >"$work/fifo.flight"
  ) &
  local reader=$!
  fly_to_the_end fifo --record "$work/fifo"
  wait "$reader"
  [ "$status" -eq 0 ] || fail "fifo: status $status"
  [ "$(head -1 "$work/errfifo.txt")" = "korvelin: waiting for a reader of '$work/fifo' (a FIFO)" ] ||
    fail "fifo: before a reader came, standard error said '$(head -1 "$work/errfifo.txt")'"
  check_recording "$work/fifo.flight" "fifo"
  # Ctrl+C while it waits for a reader ends it, and the FIFO stays.
  "$korvelin" --record "$work/fifo" >/dev/null 2>"$work/err-waiting.txt" &
  local waiting=$!
  for _ in $(seq 100); do
    grep -q "waiting" "$work/err-waiting.txt" && break
    sleep 0.1
  done
  kill -INT "$waiting"
  for _ in $(seq 100); do
    kill -0 "$waiting" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$waiting" 2>/dev/null && { kill "$waiting"; fail "fifo: Ctrl+C did not end the wait for a reader"; }
  [ -p "$work/fifo" ] || fail "fifo: the FIFO went after Ctrl+C"
}

row_fifo_reader_gone() {
  mkfifo "$work/gone.fifo"
  rm -f "$work/errgone.txt"
  head -c 10 "$work/gone.fifo" >/dev/null &
  local reader=$!
  start_game gone --record "$work/gone.fifo"
  wait "$reader"
  local title=""
  local i
  for i in $(seq 100); do
    kill -0 "$game" 2>/dev/null || fail "gone: the game ended when the recording's reader went"
    point_at $((200 + i)) 95  # input, for a write that finds the reader gone
    title=$(xdotool getwindowname "$wid")
    [[ $title == *"recording stopped"* ]] && break
    sleep 0.1
  done
  [[ $title == *"recording stopped: cannot write '$work/gone.fifo' (Broken pipe)"* ]] ||
    fail "gone: the title does not say the recording stopped: $title"
  close_window "$wid"
  wait_for_end gone
  [ "$status" -eq 1 ] || fail "gone: status $status for a recording that is not whole"
}

row_full_device() {
  [ -w /dev/full ] || { echo "full: no /dev/full here, left out"; return 0; }
  start_game full --record /dev/full
  local title=""
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$wid")
    [[ $title == *"recording stopped"* ]] && break
    sleep 0.1
  done
  [[ $title == *"recording stopped: cannot write '/dev/full' (No space left on device)"* ]] ||
    fail "full: the title does not say the recording stopped: $title"
  kill -0 "$game" 2>/dev/null || fail "full: the game ended when the recording stopped"
  close_window "$wid"
  wait_for_end full
  [ "$status" -eq 1 ] || fail "full: status $status for a recording that is not whole"
  grep -qxF "korvelin: the recording is not whole: cannot write '/dev/full' (No space left on device)" \
    "$work/errfull.txt" || fail "full: standard error: $(cat "$work/errfull.txt")"
}

row_file_replaced() {
  printf '1 snap best\n' >"$work/old.flight"
  fly_to_the_end replaced --record "$work/old.flight"
  check_recording "$work/old.flight" "replaced"
}

for row in row_file_without_display row_link_without_display row_device_without_display \
  row_new_file_without_display row_standard_output row_closed_standard_files row_fifo \
  row_fifo_reader_gone row_full_device row_file_replaced; do
  # Each row in a subshell of its own: a row that fails is a fault, and the next row still runs.
  if ("$row"); then
    echo "${row#row_}: as it should be"
  else
    fault "${row#row_}: see above"
  fi
done

finish "every kind of file as it should be"
