#!/usr/bin/env python3
"""Underruns of the window's sound while it is played: korvelin on its own Xvfb with sound through
the sound server SDL finds (PulseAudio), games flown one after another for SECONDS after loading
(BEGIN, the take-off, the mouse moved about and the guns fired; korvelin started again when a game
ends at its closing screen, where the sound has stopped), and what KORVELIN_STATS said of the sound
when each start had loaded and at its end. Keep other cores busy meanwhile to measure it under
load (the script adds no load of its own).

Usage: tools/window_sound_load.py KORVELIN [SECONDS]   (Xvfb; a sound server)
Prints: "underruns while loading U0, after loading U over S s in N starts (P s played after
loading; load L0-L1) resyncs R margin M kept K left on average A" (R, M and K of the last
start; A: the samples left in the ring after a callback, each second after loading, on average:
the sound's latency beyond a callback and the server's buffer)
"""
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lib"))
import testkit  # noqa: E402  (the X server's helpers the window tests use)

korvelin = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 150
work = tempfile.mkdtemp()

xvfb, display = testkit.start_xvfb(170)
os.environ["DISPLAY"] = f":{display}"
x = testkit.Display()
# The phases of a sortie, where the mouse steers and the left button fires.
FLYING = {"EngineRunUp", "SortieLoop", "RandomWait", "EvaderPass", "AttackerPass", "EnemyBurst",
          "ShotDown", "GunFire", "HitTest", "KillSequence", "FlyOff"}


def stats_now(stats_path):
    lines = testkit.korvelin_stats(stats_path)
    return lines[-1] if lines else {}


def phase(log_path):
    with open(log_path) as f:
        phases = [line.split()[2] for line in f if line.split()[1:2] == ["phase"]]
    return phases[-1] if phases else ""


def underruns_where(start, lines, loaded_lines):
    """Each second of a start's stats lines in which underruns came: (the start, seconds after it,
    how many, the margin kept before them, the phase, whether it was still loading)."""
    found = []
    before = {"underruns": 0, "(kept": "the start's"}
    for i, line in enumerate(lines):
        more = int(line.get("underruns", 0)) - int(before.get("underruns", 0))
        if more > 0:
            found.append((start, i + 1, more, before.get("(kept"), line.get("phase"),
                          i < loaded_lines))
        before = line
    return found


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def fly(start, end, rng):
    """One start of korvelin flown until `end` or its closing screen: (underruns while loading,
    after loading, seconds played after loading, the last stats)."""
    log_path = os.path.join(work, f"log{start}.txt")
    stats_path = os.path.join(work, f"stats{start}.txt")
    open(log_path, "w").close()
    env = dict(os.environ, KORVELIN_LOG=log_path, KORVELIN_STATS="1",
               SDL_AUDIODRIVER="pulseaudio", XDG_DATA_HOME=os.path.join(work, "data"))
    with open(stats_path, "w") as stats:
        game = subprocess.Popen([korvelin], env=env, stdout=subprocess.DEVNULL, stderr=stats)
    try:
        wid = testkit.find_window(lambda: game.poll() is None)
        subprocess.run(["xdotool", "windowfocus", "--sync", wid])
        geometry = dict(line.split("=") for line in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
            text=True).stdout.split() if "=" in line)
        left, top = int(geometry["X"]), int(geometry["Y"])
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        ready = time.time() + 60
        while phase(log_path) != "AwaitPanelChoice":
            if time.time() > ready or game.poll() is not None:
                raise SystemExit("the title panel did not come")
            time.sleep(0.1)
        time.sleep(2)  # a stats line after loading
        loaded = stats_now(stats_path)
        loaded_lines = len(testkit.korvelin_stats(stats_path))
        loaded_at = time.time()
        sorties = 0
        while time.time() < end and game.poll() is None:
            now = phase(log_path)
            if now == "AwaitPanelChoice" and sorties == 0:
                x.move_to(left + (2 * 250 + 1) * width // 1280,
                          top + (2 * 95 + 1) * height // 400)
                time.sleep(0.3)
                x.click(1)  # BEGIN
                time.sleep(1.5)
            elif now == "AwaitPanelChoice":  # after a sortie: EXIT, and a new start
                x.move_by(3000, 0)
                time.sleep(0.3)
                x.click(1)
                time.sleep(1)
            elif now == "ClosingScreen":  # the sound has stopped; the window waits for a click
                break
            elif now == "TakeOff":
                x.click(3)
                sorties += 1
                time.sleep(1)
            elif now in FLYING:  # the mouse about, the guns now and then
                x.move_by(rng.randint(-60, 60), rng.randint(-20, 20))
                if rng.random() < 0.1:
                    x.click(1)
                time.sleep(0.05)
            else:
                time.sleep(0.1)
        played = time.time() - loaded_at
        time.sleep(1.5)  # the last stats line
        final = stats_now(stats_path)
        lines = testkit.korvelin_stats(stats_path)
        kept.extend(int(line["margin"]) for line in lines[loaded_lines:] if "margin" in line)
        where.extend(underruns_where(start, lines, loaded_lines))
    finally:
        game.kill()
        game.wait()
    while_loading = int(loaded.get("underruns", 0))
    return while_loading, int(final.get("underruns", 0)) - while_loading, played, final


rng = random.Random(21)
where = []  # each second in which underruns came
kept = []  # samples left in the ring after a callback, smoothed, each second after loading
load_from = load()
begin = time.time()
end = begin + seconds
starts, loading, after, played, final = 0, 0, 0, 0.0, {}
try:
    while time.time() < end:
        u0, u, p, final = fly(starts, end, rng)
        starts += 1
        loading += u0
        after += u
        played += p
finally:
    testkit.stop_xvfb(xvfb)
print(f"underruns while loading {loading}, after loading {after} over {time.time() - begin:.0f} s "
      f"in {starts} starts ({played:.0f} s played after loading; load {load_from}-{load()}) audio {final.get('audio')} "
      f"resyncs {final.get('resyncs')} margin {final.get('margin')} kept {final.get('(kept')} "
      f"left on average {sum(kept) / max(1, len(kept)):.0f}")
for start, second, more, margin, name, loading_then in where:
    print(f"  start {start} at {second} s: {more} underrun(s), margin {margin} before, phase "
          f"{name}{' (loading)' if loading_then else ''}")
