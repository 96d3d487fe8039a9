# shellcheck shell=bash
# The stored flights replayed by one korvelin-sim, native or WebAssembly: every flight of
# tests/flights/ (README.md there says what each is) and the recording the reader's fuzzer starts
# from must end with the very closing line its end line keeps, and edited copies of them (inputs
# changed, the end line kept) must be found as ending otherwise. Sourced by the tests after they
# set test_name; it sources testkit.sh.
#   replay_stored_flights SIM SOURCE_DIR   fails on the first flight that ends otherwise, naming it
#   find_edited_flights SIM SOURCE_DIR     fails on the first edited copy that is not found
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "${BASH_SOURCE[0]}")/testkit.sh"

# The stored flights, one path a line.
stored_flights() {
  printf '%s\n' "$1"/tests/flights/*.flight "$1/tests/hosts/flight/fuzz/seeds/recording.script"
}

# The closing line flight $1's end line keeps, or nothing.
end_note() { sed -n 's/^[0-9.]* end  # //p' "$1"; }

replay_stored_flights() {
  local sim=$1 src=$2 flight name stored replayed count=0 seconds=0
  while read -r flight; do
    name=${flight#"$src"/}
    stored=$(end_note "$flight")
    [ -n "$stored" ] || fail "$name has no end line"
    rm -rf "$work/replay" && mkdir -p "$work/replay"
    replayed=$("$sim" --verify --script "$flight" --out "$work/replay" 2>"$work/replay.err")
    local status=$?
    if [ "$status" -ne 0 ] || [ "$replayed" != "$stored" ]; then
      fail "$name ends otherwise (status $status): '$replayed', its end line '$stored'; $(cat "$work/replay.err")"
    fi
    [ -s "$work/replay.err" ] && fail "$name: korvelin-sim said $(cat "$work/replay.err")"
    count=$((count + 1))
    seconds=$(awk -v a="$seconds" -v line="$stored" \
      'BEGIN { sub(/.*seconds=/, "", line); sub(/ .*/, "", line); printf "%.1f", a + line }')
  done < <(stored_flights "$src")
  [ "$count" -gt 0 ] || fail "no stored flight in $src/tests/flights"
  echo "$count stored flights, $seconds emulated seconds, each ended as its end line says"
}

# flight (under tests/flights/) | what the edit does | the sed script that makes the copy. Each
# changes what the pilot did, never the end line: each replay must end otherwise than it says.
edited_flights=(
  "v1-guns-held.flight|the guns never fired|/^12 press left$/d"
  "v1-locks-and-close.flight|the window not closed|/^10 quit$/d"
  "v2-window-logbook-1-kills.flight|the guns held back from the attacker|/^25.996263333 press left$/d"
  "v2-window-logbook-1-kills.flight|the guns let go and Esc pressed a second sooner|s/^30\.031093 release left$/29.031093 release left/;s/^30\.038218 key esc$/29.038218 key esc/"
  "v2-page-timeline.flight|BEGIN missed, EXIT chosen|s/^3.840839083 move 250 97$/3.840839083 move 400 97/"
  "v2-window-record.flight|no take-off|/^5\.[0-9]* press right$/d"
  "v2-page-pilot-2-games.flight|the second game's BEGIN on the title panel left out|/^264\.064797333 press left$/d"
  "v3-window-timeline.flight|BEGIN never clicked|/^4\.369714083 press left$/d"
  "v3-window-two-games.flight|the guns held back from the second attacker|/^34\.203603167 press left$/d"
  "v3-page-two-games.flight|the first attacker let go|/^25\.[0-9]* press left$/d"
)

# flight | what the edit does | the sed script | the game whose result line the replay finds
# otherwise. Each changes a result line alone: the end line still holds, the game does not.
edited_results=(
  "v3-window-two-games.flight|the first game's score raised|s/ game 1 from \(.*\) score 150 / game 1 from \1 score 1500 /|1"
  "v3-page-two-games.flight|the second game said ended early, not rated|s/ game 2 \(.*\) score 0 rated / game 2 \1 score 0 early /|2"
)

find_edited_flights() {
  local sim=$1 src=$2 row name what edit copy replayed status
  for row in "${edited_flights[@]}"; do
    IFS='|' read -r name what edit <<<"$row"
    [ -f "$src/tests/flights/$name" ] || fail "edited copies: no flight $name"
    copy=$work/edited.flight
    sed -e "$edit" "$src/tests/flights/$name" >"$copy"
    cmp -s "$copy" "$src/tests/flights/$name" && fail "$name ($what): the edit changed nothing"
    [ "$(end_note "$copy")" = "$(end_note "$src/tests/flights/$name")" ] ||
      fail "$name ($what): the edit changed the end line"
    rm -rf "$work/replay" && mkdir -p "$work/replay"
    replayed=$("$sim" --verify --script "$copy" --out "$work/replay" 2>"$work/replay.err")
    status=$?
    [ "$status" -eq 1 ] || fail "$name ($what): status $status, not 1: '$replayed' $(cat "$work/replay.err")"
    # One line for the end, which names both builds when the flight's is not this one's, and one
    # for each game whose result line the replay found otherwise.
    if ! grep -qF \
      "korvelin-sim: '$copy': the replay ended otherwise than the flight: $replayed (the flight: $(end_note "$copy")" \
      "$work/replay.err" ||
      [ "$(grep -vc "^korvelin-sim: '$copy': game [0-9]* ended otherwise: " "$work/replay.err")" -ne 1 ]; then
      fail "$name ($what): korvelin-sim said '$(cat "$work/replay.err")'"
    fi
  done
  local game
  for row in "${edited_results[@]}"; do
    IFS='|' read -r name what edit game <<<"$row"
    copy=$work/edited.flight
    sed -e "$edit" "$src/tests/flights/$name" >"$copy"
    cmp -s "$copy" "$src/tests/flights/$name" && fail "$name ($what): the edit changed nothing"
    replayed=$("$sim" --verify --script "$copy" --out "$work/replay" 2>"$work/replay.err")
    status=$?
    [ "$status" -eq 1 ] || fail "$name ($what): status $status, not 1: '$replayed' $(cat "$work/replay.err")"
    [ "$replayed" = "$(end_note "$copy")" ] || fail "$name ($what): the end changed: '$replayed'"
    if [ "$(wc -l <"$work/replay.err")" -ne 1 ] ||
      ! grep -q "^korvelin-sim: '$copy': game $game ended otherwise: " "$work/replay.err"; then
      fail "$name ($what): korvelin-sim said '$(cat "$work/replay.err")'"
    fi
  done
  echo "${#edited_flights[@]} edited copies of stored flights found, the end line's in its own line," \
    "and ${#edited_results[@]} edited result lines, each with status 1"
}
