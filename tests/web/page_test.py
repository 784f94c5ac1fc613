#!/usr/bin/env python3
"""The saver as a web page, in headless Chromium: its first picture is the
headless run's, pixel for pixel, on each display kind and at the device
pixels of a pixel ratio of 2; it follows the window's size and ratio, and
goes full screen; a scroll step converts only the rows that came in, and a
hidden page draws nothing until it is seen again; the settings dialog is
the headless one at scale 2, keeps its pixels when the window changes, and
after its list has been opened and closed or its caption dragged; it takes
a click and keeps what OK stores
in the page's local storage, where the next page finds it; the site is the
page alone; a full storage and bad queries are told in the page.

    page_test.py SITE_DIR SAVER   (exit code 77: skipped)
"""

import functools
import http.server
import json
import os
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

SKIPPED = 77
START_TIME = "1700000000.250"
WIDTH, HEIGHT = 640, 480
# The dialog's controls, as the saver's resources number them.
IDC_MOVING_CLOUDS = 3459
IDC_PSYCHEDELIC = 3460
IDC_PSYCHE_EXTRA = 3200
IDOK = 1
STORED_FILE = "selvane:windows/control.ini"


def read_png(path):
    with open(path, "rb") as f:
        return decode_png(f.read(), path)


def decode_png(data, name="the picture"):
    """Width, height and the pixels as (r, g, b) rows of an 8-bit RGB, RGBA
    or palette PNG without interlacing."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{name} is no PNG"
    pos, chunks, idat = 8, {}, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    assert depth == 8 and interlace == 0 and colour in (2, 3, 6), f"{name}: a PNG of a kind not read here"
    channels = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        previous = line
        if colour == 3:
            palette = chunks[b"PLTE"]
            rows.append([tuple(palette[3 * v:3 * v + 3]) for v in line])
        else:
            rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
    return width, height, rows


def differences(want, got):
    """How two pictures of (width, height, rows) differ, in words; None when they do not."""
    if want[:2] != got[:2]:
        return f"the picture is {got[0]}x{got[1]} in place of {want[0]}x{want[1]}"
    wrong = [(x, y) for y in range(want[1]) for x in range(want[0]) if want[2][y][x] != got[2][y][x]]
    if not wrong:
        return None
    x, y = wrong[0]
    return f"{len(wrong)} pixels differ, the first at {(x, y)}: {got[2][y][x]} in place of {want[2][y][x]}"


# The page's parts, as a test looks at them.
CANVAS = "document.getElementById('screen')"
CANVAS_SIZE = f"[{CANVAS}.width, {CANVAS}.height]"
SHOWN_SIZE = f"(() => {{ const r = {CANVAS}.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }})()"
# Null-safe: a page that is still loading has no box yet.
ENDED = "document.getElementById('ended')?.style.display === 'block'"
MESSAGES = "document.getElementById('messages').textContent"
NOTICE = "document.getElementById('notice')"
OPENED = "window.Module && Module.selvaneOpened"
# What the page counts of its drawing: refreshes drawn, rows put into the ring.
DRAWN = "[Module.selvaneStats.frames, Module.selvaneStats.rows]"
# The rows that do not show what the screen showed at the last refresh: of
# the ring, against the screen model; of the canvas, against the ring.
ROWS_WRONG = ("(() => { const S = SelvaneWeb, c = S.canvas, w = c.width, h = c.height;"
              " const shown = new Uint32Array(S.context.getImageData(0, 0, w, h).data.buffer);"
              " const ring = new Uint32Array(Module.HEAPU8.buffer, S.imageAt, w * h);"
              " let canvas = 0;"
              " for (let i = 0; i < h; ++i) {"
              "   const at = ((S.ringTop + i) % h) * w;"
              "   for (let x = 0; x < w; ++x) if (shown[i * w + x] !== ring[at + x]) { ++canvas; break; } }"
              " return [Module._selvane_web_ring_rows_wrong(), canvas]; })()")
MOVING_CLOUDS = "set=SpecialEffects=1"
MANY_COLOURS = (f"(() => {{ const c = {CANVAS}; const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
                " const seen = new Set();"
                " for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);"
                " return seen.size > 100; })()")


class WebPage(unittest.TestCase):
    page_dir = None
    saver = None

    def page_url(self, query):
        return "file://" + os.path.join(self.page_dir, "selvane.html") + "?" + query

    def headless_run(self, arguments, out):
        with tempfile.TemporaryDirectory() as windows:
            env = dict(os.environ, WINDIR=windows)
            subprocess.run([self.saver, *arguments], check=True, env=env, timeout=120)
        return read_png(out)

    def headless_picture(self, display, width, height, out):
        return self.headless_run([f"--export={width}x{height}", out, f"--display={display}",
                                  f"--start-time={START_TIME}"], out)

    def open_page(self, query, width=WIDTH, height=HEIGHT, ratio=1):
        page = browser.Page(width, height, ratio)
        self.addCleanup(page.close)
        page.call("Page.navigate", url=self.page_url(query))
        page.wait_for(OPENED)
        return page

    def assert_shows(self, page, want, timeout=30):
        """The page's window comes to show `want` pixel for pixel."""
        deadline = time.time() + timeout
        while True:
            difference = differences(want, decode_png(page.capture()))
            if difference is None:
                return
            if time.time() > deadline:
                self.fail(difference)
            time.sleep(0.25)

    # The size is given: headless Chromium lays the page out in a smaller
    # viewport than the window it captures. At a pixel ratio of 2 the size
    # is the screen's, in device pixels: the canvas shows it a pixel to a
    # pixel, at half that size on the page.
    def test_first_picture_is_the_headless_one(self):
        for display, ratio in (("truecolor", 1), ("colors16", 1), ("palette256", 1), ("truecolor", 2)):
            with self.subTest(display=display, ratio=ratio), tempfile.TemporaryDirectory() as work:
                width, height = WIDTH * ratio, HEIGHT * ratio
                expected, shown = os.path.join(work, "headless.png"), os.path.join(work, "page.png")
                want = self.headless_picture(display, width, height, expected)
                browser.screenshot(self.page_url(f"display={display}&size={width}x{height}&start-time={START_TIME}"),
                                   shown, WIDTH, HEIGHT, 3000, ratio)
                self.assertIsNone(differences(want, read_png(shown)))

    # Over the whole window at a pixel ratio of 2 the saver's screen is the
    # window's size in device pixels, and the window shows it unscaled.
    def test_whole_window_at_a_pixel_ratio_of_2_is_drawn_at_device_pixels(self):
        page = self.open_page(f"start-time={START_TIME}", ratio=2)
        self.assertEqual(page.evaluate(CANVAS_SIZE), [2 * WIDTH, 2 * HEIGHT])
        self.assertEqual(page.evaluate(SHOWN_SIZE), [0, 0, WIDTH, HEIGHT])
        with tempfile.TemporaryDirectory() as work:
            want = self.headless_picture("palette256", 2 * WIDTH, 2 * HEIGHT, os.path.join(work, "headless.png"))
        self.assert_shows(page, want)

    # The saver runs on at the window's new size or pixel ratio: a picture
    # of many colours grows there at the new device size, and the page has
    # not ended it.
    def test_saver_follows_the_window_to_a_new_size_and_ratio(self):
        for width, height, ratio in ((400, 300, 1), (WIDTH, HEIGHT, 2), (500, 250, 3)):
            with self.subTest(width=width, height=height, ratio=ratio):
                page = self.open_page(f"start-time={START_TIME}")
                self.assertEqual(page.evaluate(CANVAS_SIZE), [WIDTH, HEIGHT])
                page.resize(width, height, ratio)
                page.wait_for(f"(() => {{ const s = {CANVAS_SIZE}; return s[0] === {width * ratio} &&"
                              f" s[1] === {height * ratio}; }})()")
                self.assertEqual(page.evaluate(SHOWN_SIZE), [0, 0, width, height])
                page.wait_for(MANY_COLOURS)
                self.assertFalse(page.evaluate(ENDED), page.evaluate(MESSAGES))

    # Input ends the saver as on the other systems: a key, a mouse move of
    # four pixels or more from where the pointer was first seen; a smaller
    # move does not. The page then offers to start it again. A key of the
    # browser's own (its full screen) is the browser's.
    def test_input_ends_the_saver_from_four_pixels_on(self):
        # Two moves that the program finds waiting together are one, the
        # last (moves waiting in the queue are merged, as on Windows): the
        # second comes once the program has had time to take the first, as
        # a hand's move comes over time.
        def moves(page, to):
            page.move(200, 150)
            time.sleep(0.5)
            page.move(*to)

        cases = (("a key", lambda page: page.key("a", "KeyA", 65), True),
                 ("F11", lambda page: page.key("F11", "F11", 0x7A), False),
                 ("a move of 3 pixels", lambda page: moves(page, (202, 151)), False),
                 ("a move of 4 pixels", lambda page: moves(page, (202, 148)), True))
        for what, act, ends in cases:
            with self.subTest(what):
                # The page's pixels are the window's, so that a move is as
                # long on the canvas.
                page = self.open_page(f"start-time={START_TIME}")
                act(page)
                if ends:
                    page.wait_for(ENDED, timeout=10)
                else:
                    time.sleep(1.5)
                    self.assertFalse(page.evaluate(ENDED), "the saver ended")

    # The moving clouds' scroll: each refresh converts the 8 rows that came
    # in, not the screen, and the canvas shows the screen all the same.
    def test_scroll_converts_only_the_rows_that_come_in(self):
        for display in ("palette256", "truecolor"):
            with self.subTest(display=display):
                page = self.open_page(f"start-time={START_TIME}&{MOVING_CLOUDS}&display={display}")
                page.wait_for("Module.selvaneStats.frames > 60")
                frames, rows = page.evaluate(DRAWN)
                time.sleep(2)
                now_frames, now_rows = page.evaluate(DRAWN)
                self.assertGreater(now_frames - frames, 30)
                self.assertLessEqual(now_rows - rows, 16 * (now_frames - frames))
                self.assertEqual(page.evaluate(ROWS_WRONG), [0, 0])

    # A page that nobody sees draws nothing, and holds the moving clouds
    # where they are; seen again, it shows the screen at once, and input
    # ends the saver as before.
    def test_hidden_page_draws_nothing_until_seen_again(self):
        page = self.open_page(f"start-time={START_TIME}&{MOVING_CLOUDS}")
        page.wait_for("Module.selvaneStats.frames > 30")
        page.show(False)
        page.wait_for("document.hidden")
        drawn = page.evaluate(DRAWN)
        time.sleep(3)
        self.assertEqual(page.evaluate(DRAWN), drawn)
        page.show(True)
        page.wait_for(f"!document.hidden && Module.selvaneStats.frames > {drawn[0]}", timeout=5)
        self.assertEqual(page.evaluate(ROWS_WRONG), [0, 0])
        page.wait_for(f"Module.selvaneStats.frames > {drawn[0] + 30}", timeout=10)
        page.key("a", "KeyA", 65)
        page.wait_for(ENDED, timeout=10)

    def test_settings_dialog_keeps_its_choice_in_local_storage(self):
        page = self.open_page("mode=c", height=600)
        page.evaluate(f"localStorage.removeItem('{STORED_FILE}')")

        def middle(control):
            rect = page.wait_for(
                f"(() => {{ const r = Module._selvane_web_locate_control({control});"
                f" return r ? Array.from(Module.HEAP32.subarray(r >> 2, (r >> 2) + 4)) : null; }})()")
            return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2

        page.click(*middle(IDC_MOVING_CLOUDS))
        page.click(*middle(IDOK))
        page.wait_for(ENDED)
        stored = page.evaluate(f"localStorage.getItem('{STORED_FILE}')")
        self.assertIsNotNone(stored, "nothing was stored")
        self.assertIn("SpecialEffects=1", stored.splitlines())

        # The next page reads what the last one stored.
        page.call("Page.navigate", url=self.page_url("mode=c"))
        page.wait_for(OPENED)
        read = page.evaluate("new TextDecoder().decode(FS.readFile('/windows/control.ini'))")
        self.assertEqual(read, stored)

    # What the dialog's list and a move leave is painted again: after the
    # list has been opened, an item chosen, and opened and closed again by
    # clicks, or after a drag of the caption, the page shows the headless
    # run's picture of the same steps, pixel for pixel.
    def test_settings_dialog_after_its_list_or_a_move_is_the_headless_one(self):
        width, height = 640, 600
        for name in ("list", "drag"):
            with self.subTest(name):
                page = self.open_page(f"mode=c&start-time={START_TIME}", width, height)

                def rect(control):
                    return page.wait_for(
                        f"(() => {{ const r = Module._selvane_web_locate_control({control});"
                        f" return r ? Array.from(Module.HEAP32.subarray(r >> 2, (r >> 2) + 4)) : null; }})()")

                psyche, combo = rect(IDC_PSYCHEDELIC), rect(IDC_PSYCHE_EXTRA)
                events, at = [], 2.0
                if name == "list":
                    line = combo[3] - combo[1]
                    drop = (combo[2] - 4, (combo[1] + combo[3]) // 2)
                    item = (combo[0] + 10, combo[3] + line * 5 // 2)
                    for x, y in [((psyche[0] + psyche[2]) // 2, (psyche[1] + psyche[3]) // 2), drop, item, drop,
                                 drop]:
                        page.click(x, y)
                        time.sleep(0.5)
                        events.append(f"{at:.3f} click {x} {y}")
                        at += 0.5
                else:
                    # A point of the caption: the dialog stands where its
                    # template puts it, its caption above the first control.
                    x0, y0 = width // 2, 60
                    x1, y1 = x0 + 50, y0 + 40
                    page.move(x0, y0)
                    page.call("Input.dispatchMouseEvent", type="mousePressed", x=x0, y=y0, button="left",
                              clickCount=1)
                    for step in range(1, 6):
                        time.sleep(0.1)
                        page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x0 + (x1 - x0) * step // 5,
                                  y=y0 + (y1 - y0) * step // 5, button="left", buttons=1)
                    time.sleep(0.1)
                    page.call("Input.dispatchMouseEvent", type="mouseReleased", x=x1, y=y1, button="left",
                              clickCount=1)
                    events.append(f"{at:.3f} drag {x0} {y0} {x1} {y1}")
                    at += 1
                with tempfile.TemporaryDirectory() as work:
                    out = os.path.join(work, "dialog.png")
                    script = os.path.join(work, "events.txt")
                    with open(script, "w") as f:
                        f.write("\n".join(events) + "\n")
                    want = self.headless_run(["/c", f"--headless={width}x{height}", f"--start-time={START_TIME}",
                                              f"--events={script}", f"--run-for={at + 1:.3f}", f"--snapshot={out}"],
                                             out)
                self.assert_shows(page, want)

    # At a pixel ratio of 2 the dialog is drawn at scale 2, its text in the
    # scalable face packed into the page: the headless run's dialog at
    # --scale=2, with its picture of the same start time, pixel for pixel.
    def test_settings_dialog_at_a_pixel_ratio_of_2_is_the_headless_one_at_scale_2(self):
        width, height = 640, 600
        with tempfile.TemporaryDirectory() as work:
            out = os.path.join(work, "dialog.png")
            want = self.headless_run(["/c", f"--headless={2 * width}x{2 * height}", "--scale=2",
                                      f"--start-time={START_TIME}", "--run-for=3", f"--snapshot={out}"], out)
        page = self.open_page(f"mode=c&start-time={START_TIME}", width, height, ratio=2)
        self.assert_shows(page, want)

    # A dialog keeps its pixels and its place when the window changes: the
    # canvas is never stretched to the window, and a canvas larger than
    # the window scrolls.
    def test_settings_dialog_keeps_its_pixels_when_the_window_changes(self):
        page = self.open_page("mode=c", 1280, 720)
        self.assertEqual(page.evaluate(CANVAS_SIZE), [1280, 720])
        scrolls = "getComputedStyle(document.documentElement).overflow === 'auto'"
        for width, height, ratio, shown in ((900, 1000, 1, [0, 0, 1280, 720]), (1280, 720, 2, [0, 0, 640, 360]),
                                            (1280, 720, 1, [0, 0, 1280, 720])):
            with self.subTest(width=width, height=height, ratio=ratio):
                page.resize(width, height, ratio)
                larger = width < 1280 or height < 720
                page.wait_for(f"JSON.stringify({SHOWN_SIZE}) === '{json.dumps(shown, separators=(',', ':'))}' &&"
                              f" ({scrolls}) === {json.dumps(larger)}")
                self.assertEqual(page.evaluate(CANVAS_SIZE), [1280, 720])
        self.assertFalse(page.evaluate(ENDED), page.evaluate(MESSAGES))

    # "Start Selvane" in the box at the end starts the saver again in the
    # page, full screen; it leaves full screen when it ends.
    def test_start_selvane_goes_full_screen(self):
        page = self.open_page(f"start-time={START_TIME}")
        page.key("a", "KeyA", 65)
        page.wait_for(ENDED)
        link = page.evaluate("(() => { const r = document.getElementById('again').getBoundingClientRect();"
                             " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        page.click(*link)
        page.wait_for("document.fullscreenElement !== null && Module.selvaneOpened && "
                      "document.getElementById('ended').style.display === 'none'")
        page.wait_for(MANY_COLOURS)
        time.sleep(0.5)
        page.key("a", "KeyA", 65)
        page.wait_for(f"{ENDED} && document.fullscreenElement === null", timeout=10)

    # fullscreen=1: until the first click or key the saver runs in the
    # window and input does not end it; that press puts the page full
    # screen, and after a moment input ends the saver again.
    def test_fullscreen_query_goes_full_screen_at_the_first_key(self):
        page = self.open_page(f"start-time={START_TIME}&fullscreen=1")
        self.assertIn("full screen", page.evaluate(f"{NOTICE}.textContent"))
        page.move(200, 150)
        page.move(260, 220)
        page.key("a", "KeyA", 65)
        page.wait_for("document.fullscreenElement !== null")
        time.sleep(1)
        self.assertFalse(page.evaluate(ENDED), page.evaluate(MESSAGES))
        self.assertEqual(page.evaluate(f"{NOTICE}.style.display"), "none")
        page.key("a", "KeyA", 65)
        page.wait_for(f"{ENDED} && document.fullscreenElement === null", timeout=10)

    # The site is a folder of its own, the page alone: served as it is, its
    # address opens the saver, and nothing else of the build is there.
    def test_site_folder_holds_the_page_alone(self):
        self.assertEqual(sorted(os.listdir(self.page_dir)),
                         ["LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "favicon.ico", "index.html", "selvane.html",
                          "selvane.js", "selvane.wasm"])
        with open(os.path.join(self.page_dir, "THIRD-PARTY-NOTICES.txt"), encoding="utf-8") as f:
            notices = f.read()
        for what in ("The FreeType Project", "fonts-liberation", "xfonts-75dpi", "emscripten"):
            self.assertIn(what, notices)
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=self.page_dir)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.addCleanup(server.server_close)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        site = f"http://127.0.0.1:{server.server_address[1]}/"
        with self.assertRaises(urllib.error.HTTPError):
            urllib.request.urlopen(site + "CMakeCache.txt")
        page = browser.Page(WIDTH, HEIGHT)
        self.addCleanup(page.close)
        page.call("Page.navigate", url=site + f"?start-time={START_TIME}")
        page.wait_for(OPENED)
        page.wait_for(MANY_COLOURS)
        # The icon that browsers ask the site for is the program's.
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        with urllib.request.urlopen(site + "favicon.ico") as icon, \
                open(os.path.join(source, "saver", "resources", "selvane.ico"), "rb") as f:
            self.assertEqual(icon.read(), f.read())

    # Local storage full: the page says once, in its notice, that it cannot
    # keep control.ini (which the saver's first run writes), however often
    # the program waits and the page tries again; and not again for the
    # same reason when the saver ends, nor when it runs again.
    def test_full_storage_is_told_once_in_the_page(self):
        page = self.open_page(f"start-time={START_TIME}")
        page.evaluate("(() => { localStorage.clear();"
                      " for (let size = 1 << 20, n = 0; size >= 1; size >>= 2)"
                      "   try { for (;;) localStorage.setItem('filler' + n++, 'x'.repeat(size)); } catch (e) {} })()")
        page.call("Page.navigate", url=self.page_url(f"start-time={START_TIME}"))
        page.wait_for(OPENED)
        page.wait_for(f"{NOTICE}.style.display === 'block'")
        told = "Your settings will not be kept"
        self.assertIn(told, page.evaluate(f"{NOTICE}.textContent"))
        time.sleep(4)
        page.key("a", "KeyA", 65)
        page.wait_for(ENDED)
        page.evaluate("document.getElementById('again').click()")
        page.wait_for(f"{OPENED} && !({ENDED})")
        page.wait_for(MANY_COLOURS)
        self.assertEqual(sum(told in line for line in page.console), 1, page.console)
        page.evaluate("localStorage.clear()")

    # A query that cannot be is refused with what is wrong, in the box at
    # the end: among them a size that cannot hold the settings dialog.
    def test_bad_queries_are_refused_in_the_page(self):
        for query, told in (("mode=c&size=1x1", "the settings dialog needs a screen of at least"),
                            ("mode=c&size=300x600", "this one is 300x600"),
                            ("size=0x5", "size=0x5: the size is WIDTHxHEIGHT, each 1 to 16384 (such as size=800x600)"),
                            ("display=vga", "display=vga: the display kind is"),
                            ("set=Bogus=1", "set=Bogus=1: the section [ScreenSaver.Selvane] has no key Bogus;"
                             " its keys are TimeOnScreen,"),
                            ("mode=c&size=480x540&set=Bogus=1", "set=Bogus=1: the section [ScreenSaver.Selvane] has no key")):
            with self.subTest(query):
                page = browser.Page(WIDTH, HEIGHT)
                try:
                    page.call("Page.navigate", url=self.page_url(query))
                    page.wait_for(ENDED)
                    self.assertIn(told, page.evaluate(MESSAGES))
                finally:
                    page.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    WebPage.page_dir = os.path.abspath(sys.argv[1])
    WebPage.saver = os.path.abspath(sys.argv[2])
    if not os.path.exists(os.path.join(WebPage.page_dir, "selvane.html")):
        print(f"no web page in {WebPage.page_dir} (scripts/web.sh builds it): skipped")
        return SKIPPED
    if not browser.CHROMIUM:
        print("no chromium: skipped")
        return SKIPPED
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
