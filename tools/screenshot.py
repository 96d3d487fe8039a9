#!/usr/bin/env python3
"""The screenshot for software centres: the title panel as korvelin-sim draws it, enlarged to the
4:3 picture the player sees (each screen pixel 5 x 12, 3200x2400, as the window's Ctrl+F5 saves).

Usage: tools/screenshot.py SIM OUT.png            writes the screenshot
       tools/screenshot.py --check SIM FILE.png   exit 0 when FILE.png is what SIM draws now,
                                                  1 when it differs, 2 on bad use
SIM is a built korvelin-sim (e.g. build/korvelin-sim); the committed file is
data/screenshots/title.png.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lib"))
import testkit  # noqa: E402  (the PNG reader and writer the tests use)

SCRIPT = b"0 on TitleMenu snap title\n"
LIMIT_SECONDS = "10"  # emulated; the title panel opens within the first seconds


def title_panel(sim):
    """The title panel as SIM draws it, 640x200, as a testkit.Picture."""
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run([sim, "--limit", LIMIT_SECONDS, "--out", out, "--script", "-"],
                             input=SCRIPT, capture_output=True)
        shot = os.path.join(out, "title-1.png")
        if run.returncode != 0 or not os.path.exists(shot):
            raise RuntimeError(f"{sim} drew no title panel (status {run.returncode}): "
                               f"{run.stderr.decode(errors='replace').strip()}")
        return testkit.read_png(shot)


def main(argv):
    check = len(argv) == 4 and argv[1] == "--check"
    if not check and len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    sim, path = argv[-2], argv[-1]
    sx, sy = testkit.SHOT_SCALE
    try:
        title = title_panel(sim)
        if not check:
            wanted = testkit.Picture(title.width * sx, title.height * sy, title.palette,
                                     testkit.enlarge(title.rows, sx, sy))
            testkit.write_png(path, wanted)
            print(f"{path}: {wanted.width}x{wanted.height}, the title panel")
            return 0
        got = testkit.read_png(path)
        size = (title.width * sx, title.height * sy)
        differ = (f"it is {got.width}x{got.height}" if (got.width, got.height) != size else
                  testkit.first_difference(got, title))
    except (OSError, ValueError, RuntimeError) as e:
        print(f"screenshot: {e}", file=sys.stderr)
        return 2 if not check else 1
    if differ is not None:
        print(f"{path} is not the title panel korvelin-sim draws now ({size[0]}x{size[1]}; "
              f"{differ if isinstance(differ, str) else 'screen pixel %d,%d differs' % differ}); "
              f"make it again with tools/screenshot.py {sim} {path}", file=sys.stderr)
        return 1
    print(f"{path}: the title panel as korvelin-sim draws it")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
