#!/usr/bin/env python3
"""The moving clouds in the web page beside the floor page, in headless
Chromium: the processor time of the browser's processes (all of them: the
browser, its renderer, its GPU process without a GPU, its utilities) over a
fixed wall time, from /proc/PID/stat (user and system), after a warm-up;
each page alone in a browser of its own, one after the other, in one run,
so that both see the same machine. The floor page (floor_page.html beside
this script) scrolls as cheaply as a page can: a canvas used as a ring, the
8 rows that come into view converted each animation frame, the ring drawn
in two pieces.

Per size it prints, for each page, the per cent of one core, the frames
drawn a second and the animation frames missed (frames that came more than
one and a half periods of 60 Hz after the one before), and the saver's
time as times the floor's; then the moving clouds in a minimized window
(document.hidden, as for a tab in the background), which draws nothing.

    page_bench.py [--site build-web/site] [--sizes 1920x1080,3840x2160]
                  [--seconds 10] [--warmup 4] [--rounds 1] [--json OUT]
"""

import argparse
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import browser  # noqa: E402

START_TIME = "1700000000.250"
TICKS = os.sysconf("SC_CLK_TCK")

# What each page reports of its frames: drawn, and missed.
FLOOR_STATS = "window.floorStats && [floorStats.frames, floorStats.missed]"
SAVER_STATS = "window.Module && Module.selvaneStats && [Module.selvaneStats.frames, Module.selvaneStats.missed]"


def descendants(root):
    """root and every process below it."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(name))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def cpu_seconds(pids):
    """Per process, its user and system time so far."""
    times = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        times[pid] = (int(fields[11]) + int(fields[12])) / TICKS
    return times


def kind(pid):
    """The kind of a browser's process, from its --type= (the browser itself: "browser")."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            # (its children set their titles: the words are then one string)
            words = f.read().replace(b"\0", b" ").split()
    except OSError:
        return "gone"
    for word in words:
        if word.startswith(b"--type="):
            return word[7:].decode()
    return "browser"


def measure(url, stats, width, height, seconds, warmup, hidden=False):
    """Per cent of one core of the browser's processes, frames a second and
    frames missed while `url` ran for `seconds` after `warmup`; with
    `hidden`, in a window minimized after the warm-up."""
    page = browser.Page(width, height)
    try:
        page.call("Page.navigate", url=url)
        page.wait_for(stats, timeout=60)
        time.sleep(warmup)
        if hidden:
            page.show(False)
            page.wait_for("document.hidden")
            time.sleep(1)
        before = page.evaluate(stats)
        start_cpu = cpu_seconds(descendants(page.process.pid))
        start = time.monotonic()
        time.sleep(seconds)
        end_cpu = cpu_seconds(descendants(page.process.pid))
        kinds_of = {pid: kind(pid) for pid in end_cpu}
        wall = time.monotonic() - start
        after = page.evaluate(stats)
    finally:
        page.close()
    # A process that started meanwhile counts from 0.
    used = {pid: t - start_cpu.get(pid, 0.0) for pid, t in end_cpu.items()}
    kinds = {}
    for pid, t in used.items():
        kinds[kinds_of[pid]] = kinds.get(kinds_of[pid], 0.0) + 100 * t / wall
    return {"percent": 100 * sum(used.values()) / wall, "frames_per_second": (after[0] - before[0]) / wall,
            "missed": after[1] - before[1], "by_process": kinds}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(HERE, "..", "build-web", "site"))
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--warmup", type=float, default=4)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--json")
    args = parser.parse_args()
    if not browser.CHROMIUM:
        sys.exit("page_bench: no chromium")
    site = os.path.abspath(args.site)
    if not os.path.exists(os.path.join(site, "selvane.html")):
        sys.exit(f"page_bench: no page in {site} (scripts/web.sh builds it)")
    floor_url = "file://" + os.path.join(HERE, "floor_page.html")
    saver_url = "file://" + os.path.join(site, "selvane.html") + f"?set=SpecialEffects=1&start-time={START_TIME}"
    results = []
    for size in args.sizes.split(","):
        width, height = (int(n) for n in size.split("x"))
        for _ in range(args.rounds):
            floor = measure(floor_url, FLOOR_STATS, width, height, args.seconds, args.warmup)
            saver = measure(saver_url, SAVER_STATS, width, height, args.seconds, args.warmup)
            result = {"width": width, "height": height, "floor": floor, "saver": saver,
                      "times_the_floor": saver["percent"] / floor["percent"]}
            results.append(result)
            print(f"{width} x {height}: floor {floor['percent']:.1f} % ({floor['frames_per_second']:.1f} frames/s,"
                  f" {floor['missed']} missed), moving clouds {saver['percent']:.1f} %"
                  f" ({saver['frames_per_second']:.1f} frames/s, {saver['missed']} missed),"
                  f" {result['times_the_floor']:.2f} times the floor", flush=True)
            hidden = measure(saver_url, SAVER_STATS, width, height, args.seconds, args.warmup, hidden=True)
            result["hidden"] = hidden
            print(f"    hidden: {hidden['percent']:.1f} % ({hidden['frames_per_second']:.1f} frames/s)", flush=True)
            for name, figures in (("floor", floor), ("moving clouds", saver), ("hidden", hidden)):
                parts = ", ".join(f"{k} {v:.1f} %" for k, v in sorted(figures["by_process"].items()))
                print(f"    {name}: {parts}", flush=True)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=2)


if __name__ == "__main__":
    main()
