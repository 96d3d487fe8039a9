# shellcheck shell=bash
# What the tests that hold another build of korvelin-sim against the native one share (the
# WebAssembly one under Node, the Windows one under wine): a scripted flight with snapshots on the
# title panel and in flight, and the comparison of two runs' outputs. Sourced after testkit.sh,
# with work set.
# shellcheck disable=SC2154  # work, fault, count_files: testkit.sh's, sourced first

# sample_flight FILE: BEGIN, the take-off, a burst in flight, and snapshots of both.
sample_flight() {
  cat >"$1" <<'EOS'
0 on TitleMenu snap title
5 move 250 95
5.1 press left
5.2 release left
6 press right
6.1 release right
14 snap flight
15 move 400 120
15.5 press left
16 release left
18 snap fired
EOS
}

# sound_within_one A.wav B.wav: same header and length, no sample more than 1 apart.
sound_within_one() {
  [ -f "$1" ] || [ -f "$2" ] || return 0
  python3 - "$1" "$2" <<'EOP'
import array, sys
a, b = (open(f, "rb").read() for f in sys.argv[1:])
if len(a) != len(b) or a[:44] != b[:44]:
    sys.exit(1)
x, y = array.array("h", a[44:]), array.array("h", b[44:])
apart = [abs(p - q) for p, q in zip(x, y)]
if max(apart, default=0) > 1:
    sys.exit(1)
print(f"sound: {sum(apart)} of {len(x)} samples one step apart")
EOP
}

# same_outputs NAME SIDE WHAT [SKIP]: the files the run NAME wrote in $work/SIDE/NAME are those of
# $work/native/NAME, byte for byte (files matching the pattern SKIP left out), the sound within
# one step; WHAT names the other build in the messages ("the WebAssembly korvelin-sim").
same_outputs() {
  local name=$1 side=$2 what=$3 skip=${4:-} f
  sound_within_one "$work/native/$name/sound.wav" "$work/$side/$name/sound.wav" ||
    fault "$name: the sound differs by more than one step"
  for f in "$work/native/$name"/*; do
    f=${f##*/}
    # shellcheck disable=SC2053  # SKIP is a pattern
    [[ $f == sound.wav || ( -n $skip && $f == $skip ) ]] && continue
    if ! cmp -s "$work/native/$name/$f" "$work/$side/$name/$f"; then
      fault "$name: $f differs between the native and $what"
      diff "$work/native/$name/$f" "$work/$side/$name/$f" 2>/dev/null | head -5
    fi
  done
  [ "$(count_files "$work/native/$name" "*")" = "$(count_files "$work/$side/$name" "*")" ] ||
    fault "$name: the two wrote different files"
}
