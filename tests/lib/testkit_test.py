"""The test kit's PNG reader and picture comparison, on the game's own screenshot: a comparison
that passed a wrong picture would pass every picture test with it.
Usage: python3 tests/lib/testkit_test.py   (tests/lib/testkit.test.sh runs it)
"""
import os
import random
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import testkit  # noqa: E402

TITLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                     "screenshots", "title.png")


def screen_of(shot):
    """The 640x200 screen a window screenshot enlarges, one pixel from each block."""
    sx, sy = testkit.SHOT_SCALE
    rows = [shot.rows[y * sy][::sx] for y in range(testkit.SCREEN[1])]
    return testkit.Picture(testkit.SCREEN[0], testkit.SCREEN[1], shot.palette, rows)


def with_pixel(picture, x, y, index):
    rows = list(picture.rows)
    row = bytearray(rows[y])
    row[x] = index
    rows[y] = bytes(row)
    return picture._replace(rows=rows)


def other_colour(picture, x, y):
    """An index of picture's palette whose colour is not that of pixel (x, y)."""
    colours = len(picture.palette) // 3
    return next(i for i in range(colours) if picture.palette[3 * i:3 * i + 3] !=
                picture.palette[3 * picture.rows[y][x]:3 * picture.rows[y][x] + 3])


class FirstDifferenceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shot = testkit.read_png(TITLE)
        cls.screen = screen_of(cls.shot)

    def test_the_screenshot_is_its_screen_enlarged(self):
        self.assertEqual((self.shot.width, self.shot.height), (3200, 2400))
        self.assertIsNone(testkit.first_difference(self.shot, self.screen))

    def test_finds_the_one_pixel_that_differs(self):
        sx, sy = testkit.SHOT_SCALE
        # (which picture is changed, the screen pixel, the enlarged pixel within its block)
        cases = [("screen", (0, 0), None), ("screen", (639, 199), None),
                 ("screen", (320, 100), None), ("shot", (7, 199), (sx - 1, sy - 1)),
                 ("shot", (639, 0), (0, 5)), ("shot", (100, 50), (2, 0))]
        for which, (x, y), inner in cases:
            with self.subTest(which=which, at=(x, y), inner=inner):
                shot, screen = self.shot, self.screen
                if which == "screen":
                    screen = with_pixel(screen, x, y, other_colour(screen, x, y))
                else:
                    bx, by = x * sx + inner[0], y * sy + inner[1]
                    shot = with_pixel(shot, bx, by, other_colour(shot, bx, by))
                self.assertEqual(testkit.first_difference(shot, screen), (x, y))

    def test_the_colours_count_not_the_palette_order(self):
        colours = len(self.shot.palette) // 3
        order = list(range(colours))
        random.Random(7).shuffle(order)  # old index i is new index order[i]
        palette = bytearray(len(self.shot.palette))
        for i, new in enumerate(order):
            palette[3 * new:3 * new + 3] = self.shot.palette[3 * i:3 * i + 3]
        table = bytes(order) + bytes(256 - colours)
        shuffled = self.shot._replace(palette=bytes(palette),
                                      rows=[row.translate(table) for row in self.shot.rows])
        self.assertIsNone(testkit.first_difference(shuffled, self.screen))

    def test_a_colour_the_screen_lacks_is_a_difference(self):
        palette = self.shot.palette + b"\x12\x34\x56"
        new = len(palette) // 3 - 1
        shot = with_pixel(self.shot._replace(palette=palette), 3200 - 1, 2400 - 1, new)
        self.assertEqual(testkit.first_difference(shot, self.screen), (639, 199))

    def test_a_size_that_is_no_whole_enlargement_is_refused(self):
        cut = self.shot._replace(width=3199, rows=[row[:3199] for row in self.shot.rows])
        with self.assertRaises(ValueError):
            testkit.first_difference(cut, self.screen)


def filtered_png(path, width, palette, rows, kinds):
    """A palette PNG with each row filtered by the kind given for it (0-4), as encoders do."""
    def paeth(a, b, c):
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        return a if pa <= pb and pa <= pc else b if pb <= pc else c

    raw, prior = b"", bytes(width)
    for row, kind in zip(rows, kinds):
        out = bytearray()
        for x, v in enumerate(row):
            a = row[x - 1] if x else 0
            b, c = prior[x], prior[x - 1] if x else 0
            guess = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
            out.append((v - guess) & 255)
        raw += bytes([kind]) + bytes(out)
        prior = row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, len(rows), 8, 3, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(testkit.SIGNATURE + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class ReadPngTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "p.png")

    def tearDown(self):
        self.folder.cleanup()

    def test_every_filter_is_undone(self):
        generator = random.Random(3)
        palette = bytes(generator.randrange(256) for _ in range(16 * 3))
        rows = [bytes(generator.randrange(16) for _ in range(37)) for _ in range(10)]
        kinds = [0, 1, 2, 3, 4, 2, 2, 4, 1, 3]  # Up after Up: the prior row is the undone one
        filtered_png(self.path, 37, palette, rows, kinds)
        picture = testkit.read_png(self.path)
        self.assertEqual((picture.width, picture.height, picture.palette), (37, 10, palette))
        self.assertEqual(picture.rows, rows)

    def test_written_pictures_read_back(self):
        picture = testkit.Picture(3, 2, b"\x00\x00\x00\xff\xff\xff", [b"\x00\x01\x00", b"\x01\x01\x00"])
        testkit.write_png(self.path, picture)
        self.assertEqual(testkit.read_png(self.path), picture)

    def test_broken_files_are_refused(self):
        def png(picture):
            testkit.write_png(self.path, picture)
            with open(self.path, "rb") as f:
                return f.read()

        whole = png(testkit.Picture(2, 2, b"\x00\x00\x00", [b"\x00\x00"] * 2))
        cases = {"not a PNG": b"GIF89a" + whole[6:], "cut short": whole[:len(whole) // 2],
                 "empty": b"", "no palette": whole.replace(b"PLTE", b"PLTx"),
                 "a pixel beyond the palette": png(testkit.Picture(2, 1, b"\x00" * 6, [b"\x00\x02"]))}
        for name, data in cases.items():
            with self.subTest(name):
                with open(self.path, "wb") as f:
                    f.write(data)
                with self.assertRaises(ValueError):
                    testkit.read_png(self.path)


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "needs Xvfb and xdotool")
class XvfbTest(unittest.TestCase):
    def test_a_stopped_server_leaves_its_display_free(self):
        """A tool run twice on one display: the first server's lock and socket must be gone."""
        server, display = testkit.start_xvfb(240)
        testkit.stop_xvfb(server)
        self.assertFalse(os.path.exists(f"/tmp/.X{display}-lock"))
        self.assertFalse(os.path.exists(f"/tmp/.X11-unix/X{display}"))
        again, display_again = testkit.start_xvfb(display)
        testkit.stop_xvfb(again)
        self.assertEqual(display_again, display)


if __name__ == "__main__":
    unittest.main()
