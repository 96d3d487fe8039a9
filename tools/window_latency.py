#!/usr/bin/env python3
"""Input latency of the window: from a pointer motion sent to the X server (XTest, as a real
mouse's motion arrives) to the first picture the window presents that shows the game's answer.

  cursor  the title panel, the pointer followed: the menu cursor at its new place
  jet     an evader pass, the mouse captured: the jet turned the other way (it flies from the
          mouse's side; the mouse is thrown from one end of its range to the other)

Runs Xvfb and korvelin (with KORVELIN_LOG) itself and prints the median and worst of N tries of
each, in milliseconds. Usage: tools/window_latency.py BUILD_DIR [TRIES]   (Xvfb, xdotool)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lib"))
import testkit  # noqa: E402  (the X server's helpers the window tests use)

build = sys.argv[1] if len(sys.argv) > 1 else "build"
tries = int(sys.argv[2]) if len(sys.argv) > 2 else 50
work = tempfile.mkdtemp()
log_path = os.path.join(work, "log.txt")

xvfb, display = testkit.start_xvfb(180)
os.environ["DISPLAY"] = f":{display}"
x = testkit.Display()
move_to, move_by, click = x.move_to, x.move_by, x.click


def log_lines():
    if game.poll() is not None:
        raise SystemExit(f"korvelin ended (status {game.returncode})")
    try:
        with open(log_path) as f:
            return [line.split() for line in f]
    except FileNotFoundError:
        return []


def wait_for(pattern_fn, after_time, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        for words in log_lines():
            if float(words[0]) > after_time and pattern_fn(words):
                return words
        time.sleep(0.01)
    raise SystemExit(f"nothing in the log after {after_time} within {timeout} s")


def presents(after_time):
    return [w for w in log_lines() if float(w[0]) > after_time and w[1] == "present"]


env = dict(os.environ, KORVELIN_LOG=log_path, SDL_AUDIODRIVER="dummy")
game = subprocess.Popen([os.path.join(build, "korvelin")], env=env, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
try:
    wid = testkit.find_window(lambda: game.poll() is None)
    geometry = {}
    for _ in range(100):  # until the window is mapped
        geometry = dict(line.split("=") for line in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
            text=True).stdout.split() if "=" in line)
        if "X" in geometry:
            break
        time.sleep(0.1)
    left, top = int(geometry["X"]), int(geometry["Y"])
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    subprocess.run(["xdotool", "windowfocus", "--sync", wid])
    wait_for(lambda w: w[1] == "phase" and w[2] == "AwaitPanelChoice", 0, 30)
    time.sleep(1.5)

    def screen(sx, sy):  # the root position of a point of the 640x200 screen (4:3 window)
        return left + (2 * sx + 1) * width // 1280, top + (2 * sy + 1) * height // 400

    # ---- Pictures presented a second: the title panel waiting -----------------------------------
    idle_from = time.time()
    time.sleep(5)
    rates = {"title panel waiting": len(presents(idle_from)) / (time.time() - idle_from)}

    # ---- The cursor on the title panel: x 230 and x 400 of the strip, in turn -------------------
    cursor = []
    cursor_from = time.time()
    for i in range(tries):
        target = 230 if i % 2 == 0 else 400
        t = move_to(*screen(target, 95))
        hit = wait_for(lambda w: w[1] == "present" and abs(int(w[3]) - (target - 7)) <= 2, t, 5)
        cursor.append((float(hit[0]) - t) * 1000)
        time.sleep(0.15 + 0.0137 * (i % 7))  # not in step with the refresh
    rates["menu cursor moved every 0.2 s"] = len(presents(cursor_from)) / (time.time() - cursor_from)
    sweep_from = time.time()
    for i in range(200):  # the cursor swept to and fro, a step every 10 ms
        move_to(*screen(230 + (i % 40) * 4 if (i // 40) % 2 == 0 else 390 - (i % 40) * 4, 95))
        time.sleep(0.01)
    rates["menu cursor swept steadily"] = len(presents(sweep_from)) / (time.time() - sweep_from)

    # ---- The jet in an evader pass ---------------------------------------------------------------
    move_to(*screen(250, 95))
    time.sleep(0.3)
    click(1)  # BEGIN; the mouse is captured
    wait_for(lambda w: w[1] == "phase" and w[2] == "TakeOff", 0, 10)
    time.sleep(0.5)
    click(3)
    wait_for(lambda w: w[1] == "phase" and w[2] == "EvaderPass", 0, 30)
    move_by(0, -3000)  # the mouse to the top of its range, then down to the hit window's rows
    time.sleep(0.1)
    move_by(0, (64 - 8) * height // 200)
    jet = []
    jet_from_read = []  # from the program's first mouse read after the motion
    pass_presents, pass_seconds = 0, 0.0
    side = -1
    start = time.time()
    while len(jet) < tries and time.time() - start < 240:
        side = -side
        shown = presents(0)
        before = [p for p in shown if int(p[6]) >= 0]
        if len(before) < 2:  # no jet yet: the pass's wait
            move_by(side * 3000, 0)
            time.sleep(0.3)
            continue
        t = move_by(side * 3000, 0)  # to the far right (side 1): the jet turns left
        end = t + 0.3  # longer: the pass ended meanwhile (an escape), no answer to time
        answer = None
        while time.time() < end and answer is None:
            time.sleep(0.01)
            seen = [p for p in presents(t) if int(p[6]) >= 0]
            last = int(before[-1][6])
            for p in seen:
                x = int(p[6])
                if (x < last if side > 0 else x > last):
                    answer = float(p[0])
                    break
                last = x
        if answer is not None:
            jet.append((answer - t) * 1000)
            reads = [float(w[0]) for w in log_lines() if float(w[0]) > t and w[1] == "read"]
            if reads and reads[0] < answer:
                jet_from_read.append((answer - reads[0]) * 1000)
            pass_presents += len([p for p in presents(t) if float(p[0]) <= t + 0.25])
            pass_seconds += 0.25
        time.sleep(0.25 + 0.011 * (len(jet) % 5))
finally:
    game.kill()
    testkit.stop_xvfb(xvfb)

if pass_seconds:
    rates["evader pass, jet flying"] = pass_presents / pass_seconds
for name, rate in rates.items():
    print(f"pictures presented, {name}: {rate:.1f} a second")
for name, values in (("cursor", cursor), ("jet", jet), ("jet, from the mouse read", jet_from_read)):
    if values:
        print(f"{name}: median {statistics.median(values):.1f} ms, worst {max(values):.1f} ms"
              f" of {len(values)} tries")
    else:
        print(f"{name}: no tries")
