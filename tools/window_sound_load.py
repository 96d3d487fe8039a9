#!/usr/bin/env python3
"""Underruns of the window's sound while it is played: korvelin on its own Xvfb with sound through
the sound server SDL finds (PulseAudio), games flown one after another for SECONDS after loading
(BEGIN, the take-off, the mouse moved about and the guns fired), and what KORVELIN_STATS said of the
sound when loading was over and at the end. Keep other cores busy meanwhile to measure it under
load (the script adds no load of its own).

Usage: tools/window_sound_load.py KORVELIN [SECONDS]   (Xvfb; a sound server)
Prints: "underruns while loading U0, after loading U over S s (load L0-L1) resyncs R margin M kept K"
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
log_path = os.path.join(work, "log.txt")
stats_path = os.path.join(work, "stats.txt")

xvfb, display = testkit.start_xvfb(170)
os.environ["DISPLAY"] = f":{display}"
x = testkit.Display()
env = dict(os.environ, KORVELIN_LOG=log_path, KORVELIN_STATS="1", SDL_AUDIODRIVER="pulseaudio",
           XDG_DATA_HOME=os.path.join(work, "data"))
with open(stats_path, "w") as stats:
    game = subprocess.Popen([korvelin], env=env, stdout=subprocess.DEVNULL, stderr=stats)


# The phases of a sortie, where the mouse steers and the left button fires.
FLYING = {"EngineRunUp", "SortieLoop", "RandomWait", "EvaderPass", "AttackerPass", "EnemyBurst",
          "ShotDown", "GunFire", "HitTest", "KillSequence", "FlyOff", "EndOfSortie"}


def stats_now():
    with open(stats_path) as f:
        lines = [line.split() for line in f if line.startswith("stats:")]
    words = lines[-1] if lines else []
    return {words[i]: words[i + 1].rstrip(")") for i in range(1, len(words) - 1)}


def phase():
    with open(log_path) as f:
        phases = [line.split()[2] for line in f if line.split()[1:2] == ["phase"]]
    return phases[-1] if phases else ""


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


try:
    wid = testkit.find_window(lambda: game.poll() is None)
    subprocess.run(["xdotool", "windowfocus", "--sync", wid])
    geometry = dict(line.split("=") for line in subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
        text=True).stdout.split() if "=" in line)
    left, top = int(geometry["X"]), int(geometry["Y"])
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    end = time.time() + 60
    while phase() != "AwaitPanelChoice":
        if time.time() > end or game.poll() is not None:
            raise SystemExit("the title panel did not come")
        time.sleep(0.1)
    time.sleep(2)  # a stats line after loading
    loaded = stats_now()
    load_from = load()
    rng = random.Random(21)
    start = time.time()
    end = start + seconds
    while time.time() < end and game.poll() is None:
        now = phase()
        if now == "AwaitPanelChoice":
            x.move_to(left + (2 * 250 + 1) * width // 1280, top + (2 * 95 + 1) * height // 400)
            time.sleep(0.3)
            x.click(1)  # BEGIN
            time.sleep(1.5)
        elif now == "TakeOff":
            x.click(3)
            time.sleep(1)
        elif now in FLYING:  # the mouse about, the guns now and then
            x.move_by(rng.randint(-60, 60), rng.randint(-20, 20))
            if rng.random() < 0.1:
                x.click(1)
            time.sleep(0.05)
        else:  # a screen between: the menu's EXIT is not chosen by chance
            time.sleep(0.1)
    flown = time.time() - start
    time.sleep(1.5)  # the last stats line
    final = stats_now()
    ended = game.poll()
    last_phase = phase()
finally:
    game.kill()
    xvfb.kill()

print(f"underruns while loading {loaded.get('underruns')}, after loading "
      f"{int(final.get('underruns', 0)) - int(loaded.get('underruns', 0))} over {flown:.0f} s "
      f"(load {load_from}-{load()}) audio {final.get('audio')} resyncs {final.get('resyncs')} "
      f"margin {final.get('margin')} kept {final.get('(kept')}"
      + ("" if ended is None else f"; korvelin ended (status {ended}) after phase {last_phase}"))
