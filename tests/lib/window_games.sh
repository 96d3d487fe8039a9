# shellcheck shell=bash
# shellcheck disable=SC2154  # work (x11.sh's) and logbook are the sourcing test's
# Games flown in the window under Xvfb, through the real pointer and keyboard, with scores known in
# advance: the attacker comes in on the sight when the mouse stays still, so guns held through its
# pass shoot it down (75 points), and guns held back let it shoot the player down, which ends the
# game at its rating. Sourced after x11.sh by the tests that fly games (window_logbook,
# window_watch); rated_game reads `logbook`, the logbook's folder.

# The cursor of run $1 onto BEGIN of the panel open. A panel puts the cursor on its middle, and a
# captured mouse moves it by its motion: the pointer is moved by as much as the presented
# cursor (the game's log says where its white is) is away from BEGIN, until it is there.
cursor_on_begin() {
  local x bw
  point_at 250 95
  for _ in $(seq 20); do
    sleep 0.3
    x=$(sed -n 's/^.*present cursor \([0-9-][0-9]*\) [0-9-]* jet .*/\1/p' "$work/log$1.txt" | tail -1)
    [ -n "$x" ] && [ "$x" -ge 0 ] && [ "$x" -ge 235 ] && [ "$x" -le 265 ] && return 0
    if [ $((W * 3)) -gt $((H * 4)) ]; then bw=$((H * 4 / 3)); else bw=$W; fi
    [ -n "$x" ] && [ "$x" -ge 0 ] && xdotool mousemove_relative -- $(((250 - x) * bw / 640)) 0
  done
  fail "run $1: the cursor did not come onto BEGIN (last at x $x)"
}

# BEGIN on the title panel and the take-off of run $1, after its log's line $2 (default 0); returns
# once the first sortie has begun, found set to its log line.
take_off() {
  wait_for_panel "$1"
  cursor_on_begin "$1"
  hold_click 1 0.25
  wait_for_log "$1" "phase TakeOff" "${2:-0}"
  sleep 0.5
  hold_click 3 0.25
  wait_for_log "$1" "phase SortieLoop" "$found"
}

# The next attacker of run $1 (after its log's line $2) shot down: the guns held from the start of
# its pass until the sortie ends, the mouse still. Sets found to the log line of that end.
shoot_down_attacker() {
  wait_for_log "$1" "phase AttackerPass" "$2" 60
  xdotool mousedown 1
  wait_for_log "$1" "phase KillSequence" "$found" 60
  wait_for_log "$1" "phase EndOfSortie" "$found" 30
  xdotool mouseup 1
}

# A game of run $1 with $2 attackers shot down, then the next one let shoot the player down; waits
# for the rating (after the log's line $3) and for standard error to say the game is kept as game
# $4 with the rank $5. Sets found to the log line of the rating.
rated_game() {
  take_off "$1" "$3"
  local line=$found
  for _ in $(seq "$2"); do
    shoot_down_attacker "$1" "$line"
    line=$found
  done
  wait_for_log "$1" "phase Rating" "$line" 120
  local rating=$found
  for _ in $(seq 100); do
    grep -qF "korvelin: game $4 is in the logbook, this game: $5: '$logbook/korvelin-" "$work/err$1.txt" && break
    sleep 0.1
  done
  grep -qF "korvelin: game $4 is in the logbook, this game: $5: '$logbook/korvelin-" "$work/err$1.txt" ||
    fail "run $1: game $4 is not said to be kept as '$5': $(cat "$work/err$1.txt")"
  found=$rating
}

# BEGIN on the rating's panel of run $1 (after its log's line $2): back to the title panel.
begin_after_rating() {
  wait_for_log "$1" "phase AwaitPanelChoice" "$2" 30
  cursor_on_begin "$1"
  hold_click 1 0.25
  wait_for_log "$1" "phase TitleMenu" "$2" 30
}
