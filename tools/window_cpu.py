#!/usr/bin/env python3
"""CPU of the window at the waiting title panel: korvelin on its own Xvfb, the process's CPU time
over WINDOWS windows of SECONDS each after the program has loaded, in percent of one core, and
what its sound reported meanwhile (KORVELIN_STATS).

Usage: tools/window_cpu.py KORVELIN [--sound] [--windows N] [--seconds S] [--settle S]
  --sound   played through the sound server SDL finds (PulseAudio); without it SDL's dummy driver
Prints one line: "min M median M max M (%) windows N audio on|off underruns U resyncs R margin K"
(audio off with --sound: no sound server answered, nothing was measured with sound; status 2).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lib"))
import testkit  # noqa: E402  (the X server's helpers the window tests use)

parser = argparse.ArgumentParser()
parser.add_argument("korvelin")
parser.add_argument("--sound", action="store_true")
parser.add_argument("--windows", type=int, default=3)
parser.add_argument("--seconds", type=float, default=15)
parser.add_argument("--settle", type=float, default=8, help="seconds to load and reach the title")
args = parser.parse_args()

ticks = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime and stime


xvfb, display = testkit.start_xvfb(150)
work = tempfile.mkdtemp()
stats_path = os.path.join(work, "stats.txt")
env = dict(os.environ, DISPLAY=f":{display}", KORVELIN_STATS="1",
           XDG_DATA_HOME=os.path.join(work, "data"))
env["SDL_AUDIODRIVER"] = "pulseaudio" if args.sound else "dummy"
with open(stats_path, "w") as stats:
    game = subprocess.Popen([args.korvelin], env=env, stdout=subprocess.DEVNULL, stderr=stats)
try:
    time.sleep(args.settle)
    shares = []
    for _ in range(args.windows):
        a, t0 = cpu_seconds(game.pid), time.monotonic()
        time.sleep(args.seconds)
        b, t1 = cpu_seconds(game.pid), time.monotonic()
        shares.append((b - a) / (t1 - t0) * 100)
    s = (testkit.korvelin_stats(stats_path) or [{}])[-1]
finally:
    game.terminate()
    game.wait()
    testkit.stop_xvfb(xvfb)
audio = s.get("audio", "?")
print(f"min {min(shares):.2f} median {statistics.median(shares):.2f} max {max(shares):.2f} (%) "
      f"windows {len(shares)} audio {audio} underruns {s.get('underruns', '?')} "
      f"resyncs {s.get('resyncs', '?')} margin {s.get('margin', '?')} kept {s.get('(kept', '?')}")
sys.exit(2 if args.sound and audio != "on" else 0)
