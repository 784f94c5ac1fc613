"""Headless Chromium for the page's tests: screenshots from the command
line, and a page driven through the DevTools protocol over a WebSocket of
our own (python3's standard library alone)."""

import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import time
import urllib.request

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")

# What every run of the browser is given: no network of its own, no GPU,
# colours as they are (sRGB), and the page's .wasm readable from a file.
BASE_FLAGS = [
    "--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", "--force-color-profile=srgb", "--allow-file-access-from-files",
    "--hide-scrollbars", "--mute-audio",
]
if os.geteuid() == 0:
    BASE_FLAGS.append("--no-sandbox")


def screenshot(url, out, width, height, budget_ms, ratio=1):
    """The page at `url` once `budget_ms` of its virtual time have passed, as
    PNG, in a window of `width` x `height` of the page's pixels at a device
    pixel ratio of `ratio`."""
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run([CHROMIUM, *BASE_FLAGS, f"--user-data-dir={profile}", f"--screenshot={out}",
                        f"--force-device-scale-factor={ratio}", f"--window-size={width},{height}",
                        f"--virtual-time-budget={budget_ms}", url],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


class WebSocket:
    """The client side of RFC 6455, enough for the DevTools protocol: text
    frames, masked, on a local connection."""

    def __init__(self, url):
        assert url.startswith("ws://")
        hostport, path = url[5:].split("/", 1)
        host, port = hostport.split(":")
        self.sock = socket.create_connection((host, int(port)), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {hostport}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("the browser closed the connection")
            reply += chunk
        if b" 101 " not in reply.split(b"\r\n", 1)[0]:
            raise ConnectionError(reply.decode(errors="replace"))
        self.buffer = reply.split(b"\r\n\r\n", 1)[1]

    def send(self, text):
        data = text.encode()
        header = bytes([0x81])
        if len(data) < 126:
            header += bytes([0x80 | len(data)])
        elif len(data) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("the browser closed the connection")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def receive(self):
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise ConnectionError("the browser closed the connection")
            if opcode in (0x9, 0xA):
                continue
            message += payload
            if first & 0x80:
                return message.decode()


class Page:
    """One tab of a headless Chromium, driven through the DevTools protocol."""

    def __init__(self, width, height, ratio=1):
        self.profile = tempfile.mkdtemp()
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        self.process = subprocess.Popen(
            [CHROMIUM, *BASE_FLAGS, f"--user-data-dir={self.profile}", "--remote-debugging-port=0",
             f"--window-size={width},{height}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        def port():
            try:
                with open(port_file) as f:
                    words = f.read().split()
                return int(words[0]) if words else None
            except OSError:
                return None
        while port() is None:
            if time.time() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError("the browser did not open its DevTools port")
            time.sleep(0.05)
        with urllib.request.urlopen(f"http://127.0.0.1:{port()}/json/list") as reply:
            targets = json.load(reply)
        page = next(t for t in targets if t["type"] == "page")
        self.ws = WebSocket(page["webSocketDebuggerUrl"])
        self.next_id = 0
        self.console = []
        self.call("Runtime.enable")
        self.resize(width, height, ratio)

    def resize(self, width, height, ratio=1):
        """The page's window: its size in the page's pixels, and its device
        pixel ratio (1: a pixel of the page to a pixel of the screen)."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                  mobile=False)
        # A ratio changed alone does not reach the page's media queries in
        # this browser (a window moved to another monitor does): a change
        # of the emulated media, between two names of the same, has it
        # look at them again.
        self.media = "" if getattr(self, "media", "") == "screen" else "screen"
        self.call("Emulation.setEmulatedMedia", media=self.media)

    def show(self, shown):
        """The page's window minimized (False: nobody sees the page, as for a
        tab in the background) or as it was (True)."""
        window = self.call("Browser.getWindowForTarget")["windowId"]
        self.call("Browser.setWindowBounds", windowId=window,
                  bounds={"windowState": "normal" if shown else "minimized"})

    def capture(self):
        """What the page's window shows, as PNG, at its device pixels."""
        return base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            reply = json.loads(self.ws.receive())
            if reply.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", "")) for a in reply["params"]["args"]))
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.05)
        raise TimeoutError(f"the page never had {expression}")

    def click(self, x, y):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y,
                      button="none" if kind == "mouseMoved" else "left", clickCount=1)

    def move(self, x, y):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="none")

    # A key pressed and let go: its name, its code and the virtual key the
    # page gives it.
    def key(self, name, code, virtual_key):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=name, code=code,
                      windowsVirtualKeyCode=virtual_key, nativeVirtualKeyCode=virtual_key,
                      text=name if kind == "keyDown" else "")

    def close(self):
        if getattr(self, "ws", None):
            self.ws.sock.close()
            self.ws = None
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
