#!/usr/bin/env python3
"""The saver as a web page, in headless Chromium: its first picture is the
headless run's, pixel for pixel, on each display kind; the settings dialog
takes a click and keeps what OK stores in the page's local storage, where
the next page finds it.

    page_test.py BUILD_WEB_DIR SAVER   (exit code 77: skipped)
"""

import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

SKIPPED = 77
START_TIME = "1700000000.250"
WIDTH, HEIGHT = 640, 480
# The dialog's controls, as the saver's resources number them.
IDC_MOVING_CLOUDS = 3459
IDOK = 1
STORED_FILE = "selvane:windows/control.ini"


def read_png(path):
    """Width, height and the pixels as (r, g, b) rows of an 8-bit RGB, RGBA
    or palette PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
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
    assert depth == 8 and interlace == 0 and colour in (2, 3, 6), f"{path}: a PNG of a kind not read here"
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


class WebPage(unittest.TestCase):
    page_dir = None
    saver = None

    def page_url(self, query):
        return "file://" + os.path.join(self.page_dir, "selvane.html") + "?" + query

    def headless_picture(self, display, out):
        with tempfile.TemporaryDirectory() as windows:
            env = dict(os.environ, WINDIR=windows)
            subprocess.run([self.saver, f"--export={WIDTH}x{HEIGHT}", out, f"--display={display}",
                            f"--start-time={START_TIME}"], check=True, env=env, timeout=120)

    # The size is given: headless Chromium lays the page out in a smaller
    # viewport than the window it captures.
    def test_first_picture_is_the_headless_one(self):
        for display in ("truecolor", "colors16", "palette256"):
            with self.subTest(display=display), tempfile.TemporaryDirectory() as work:
                expected, shown = os.path.join(work, "headless.png"), os.path.join(work, "page.png")
                self.headless_picture(display, expected)
                browser.screenshot(self.page_url(f"display={display}&size={WIDTH}x{HEIGHT}&start-time={START_TIME}"), shown,
                                   WIDTH, HEIGHT, 3000)
                ew, eh, want = read_png(expected)
                sw, sh, got = read_png(shown)
                self.assertEqual((sw, sh), (ew, eh))
                wrong = [(x, y) for y in range(eh) for x in range(ew) if want[y][x] != got[y][x]]
                self.assertEqual(len(wrong), 0, f"{len(wrong)} pixels differ, the first at {wrong[:1]}: "
                                 f"{got[wrong[0][1]][wrong[0][0]] if wrong else ''} in place of "
                                 f"{want[wrong[0][1]][wrong[0][0]] if wrong else ''}")

    def test_saver_follows_the_window_to_a_new_size(self):
        page = browser.Page(WIDTH, HEIGHT)
        try:
            page.call("Page.navigate", url=self.page_url(f"start-time={START_TIME}"))
            page.wait_for("window.Module && Module.selvaneOpened")
            size = "[document.getElementById('screen').width, document.getElementById('screen').height]"
            self.assertEqual(page.evaluate(size), [WIDTH, HEIGHT])
            page.call("Emulation.setDeviceMetricsOverride", width=400, height=300, deviceScaleFactor=1, mobile=False)
            page.wait_for(f"(() => {{ const s = {size}; return s[0] === 400 && s[1] === 300; }})()")
            # The saver runs on at the new size: a picture of many colours
            # grows there, and the page has not ended it.
            page.wait_for("(() => { const c = document.getElementById('screen');"
                          " const d = c.getContext('2d').getImageData(0, 0, 400, 300).data;"
                          " const seen = new Set();"
                          " for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);"
                          " return seen.size > 100; })()")
            self.assertNotEqual(page.evaluate("document.getElementById('ended').style.display"), "block",
                                page.evaluate("document.getElementById('messages').textContent"))
        finally:
            page.close()

    # Input ends the saver as on the other systems: a key, a mouse move of
    # four pixels or more from where the pointer was first seen; a smaller
    # move does not. The page then offers to start it again.
    def test_input_ends_the_saver_from_four_pixels_on(self):
        ended = "document.getElementById('ended').style.display === 'block'"
        cases = (("a key", lambda page: page.key("a", "KeyA", 65), True),
                 ("a move of 3 pixels", lambda page: (page.move(200, 150), page.move(202, 151)), False),
                 ("a move of 4 pixels", lambda page: (page.move(200, 150), page.move(202, 148)), True))
        for what, act, ends in cases:
            with self.subTest(what):
                page = browser.Page(WIDTH, HEIGHT)
                try:
                    # The page's pixels are the window's, so that a move is
                    # as long on the canvas.
                    page.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1,
                              mobile=False)
                    page.call("Page.navigate", url=self.page_url(f"start-time={START_TIME}"))
                    page.wait_for("window.Module && Module.selvaneOpened")
                    act(page)
                    if ends:
                        page.wait_for(ended, timeout=10)
                    else:
                        time.sleep(1.5)
                        self.assertFalse(page.evaluate(ended), "the saver ended")
                finally:
                    page.close()

    def test_settings_dialog_keeps_its_choice_in_local_storage(self):
        page = browser.Page(WIDTH, 600)
        try:
            page.call("Page.navigate", url=self.page_url("mode=c"))
            page.wait_for("window.Module && Module.selvaneOpened")
            page.evaluate(f"localStorage.removeItem('{STORED_FILE}')")

            def middle(control):
                rect = page.wait_for(
                    f"(() => {{ const r = Module._selvane_web_locate_control({control});"
                    f" return r ? Array.from(Module.HEAP32.subarray(r >> 2, (r >> 2) + 4)) : null; }})()")
                return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2

            page.click(*middle(IDC_MOVING_CLOUDS))
            page.click(*middle(IDOK))
            page.wait_for("document.getElementById('ended').style.display === 'block'")
            stored = page.evaluate(f"localStorage.getItem('{STORED_FILE}')")
            self.assertIsNotNone(stored, "nothing was stored")
            self.assertIn("SpecialEffects=1", stored.splitlines())

            # The next page reads what the last one stored.
            page.call("Page.navigate", url=self.page_url("mode=c"))
            page.wait_for("window.Module && Module.selvaneOpened")
            read = page.evaluate("new TextDecoder().decode(FS.readFile('/windows/control.ini'))")
            self.assertEqual(read, stored)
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
