#!/usr/bin/python3
"""The page's part of make bench, in headless chromium from 127.0.0.1:

- the transfer: every file of the page but the speech module (fetched only
  when a list needs it), compressed as a server sends it
  (gzip level 6, and brotli level 11 as for files compressed ahead);
- navigation to "Lets Go!" clickable (the page's own mark), warm cache;
- click to clip start inside the page: from the click event to the clip's
  AudioBufferSourceNode start (scheduled for the next render quantum), and the
  base and output latency the browser reports, separately;
- memory: the JS heap and the core's linear memory, and the decoded clips;
- the idle toy: timers armed by the page, the renderer's busy time and the
  CPU of every chromium process over ten seconds while the toy waits for a key.

    web_bench.py BUILD/web BUILD/bench.json

Prints its rows of the bench table and adds a "web" object to the JSON.
"""

import asyncio
import gzip
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Failure, Page, StaticServer, log  # noqa: E402

# Types a server compresses; the rest (Opus, WOFF2, PNG) are compressed already.
COMPRESSED_TYPES = (".html", ".css", ".js", ".json", ".svg", ".wasm", ".webmanifest")
IDLE_SECONDS = 10

# Counts every timer and frame callback the page arms, for the idle figure.
TIMER_COUNTER = r"""
(() => {
  window.__armed = 0;
  for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback']) {
    const original = window[name];
    if (typeof original !== 'function') continue;
    window[name] = function (...args) { window.__armed += 1; return original.apply(this, args); };
  }
})();
"""


def transfer(root):
    raw = gz = br = 0
    for name in sorted(os.listdir(root)):
        if name.endswith((".br", ".gz")):
            continue  # the compressed copies a server sends in place of their file
        if name.startswith("tuvo-speech."):
            continue  # the speech module, fetched only for a list of a family's own words (web_speech_bench.py)
        path = os.path.join(root, name)
        data = open(path, "rb").read()
        raw += len(data)
        if name.endswith(COMPRESSED_TYPES):
            gz += len(gzip.compress(data, compresslevel=6))
            br += len(subprocess.run(["brotli", "-c", "-q", "11", path], check=True, capture_output=True).stdout)
        else:
            gz += len(data)
            br += len(data)
    return raw, gz, br


def chromium_cpu_seconds(page):
    """utime + stime of the chromium processes of this page's session."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0.0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[2]) != page.process.pid:  # the session id: chromium's process group leader
                continue
            total += (int(fields[11]) + int(fields[12])) / ticks
        except (OSError, IndexError, ValueError):
            continue
    return total


async def measure(root):
    server = StaticServer(os.path.dirname(root))
    url = f"http://127.0.0.1:{server.port}/{os.path.basename(root)}/"
    page = Page("bench-web", 1280, 800)
    figures = {}
    try:
        await page.start()
        await page.send("Page.addScriptToEvaluateOnNewDocument", source=TIMER_COUNTER)
        await page.send("Performance.enable")
        # First visit: fills the service worker's cache.
        await page.goto(url)
        await page.wait_for("navigator.serviceWorker.ready.then(() => caches.keys()).then(k => k.length > 0)", 30,
                            "the service worker's cache")
        await asyncio.sleep(1)
        ready = []
        for _ in range(7):
            await page.goto(url)
            ready.append(await page.evaluate("performance.getEntriesByName('tuvo-ready')[0].startTime"))
        figures["ready_ms"] = {"median": round(statistics.median(ready), 1), "samples": [round(r, 1) for r in ready],
                               "target_max": 300}

        await page.click("#letsgo")
        await page.wait_for("document.querySelectorAll('#toy button.zone').length === 40", 30, "the toy")
        await page.zone("On")
        await page.wait_for("tuvoPage.metrics.decodedAll", 60, "every clip decoded")
        await asyncio.sleep(1.5)
        await page.evaluate("tuvoPage.metrics.clickToStart.length = 0")
        for letter in "ABCDEFGHIJKLMNOP":
            await page.zone(letter)
            await asyncio.sleep(0.7)
        samples = await page.evaluate("tuvoPage.metrics.clickToStart")
        if not samples:
            raise Failure("no clip started after a click")
        audio = await page.evaluate("tuvoPage.metrics.audio()")
        figures["click_to_start_ms"] = {"median": round(statistics.median(samples), 2),
                                        "max": round(max(samples), 2), "samples": [round(s, 2) for s in samples],
                                        "target_median_max": 30,
                                        "render_quantum_ms": round(128 / audio["sampleRate"] * 1000, 2)}
        figures["audio"] = {"base_latency_ms": round((audio.get("baseLatency") or 0) * 1000, 2),
                            "output_latency_ms": round((audio.get("outputLatency") or 0) * 1000, 2),
                            "sample_rate": audio["sampleRate"], "state": audio["state"]}

        await page.send("HeapProfiler.collectGarbage")
        heap = await page.send("Runtime.getHeapUsage")
        core = await page.evaluate("tuvoPage.metrics.coreBytes()")
        decoded = await page.evaluate("tuvoPage.metrics.decodedBytes()", await_promise=True)
        figures["memory_mib"] = {"js_heap": round(heap["usedSize"] / 2**20, 2), "core": round(core / 2**20, 2),
                                 "total": round((heap["usedSize"] + core) / 2**20, 2),
                                 "decoded_clips": round(decoded / 2**20, 2)}

        # The toy waits for a key: nothing of the page may run.
        await asyncio.sleep(3)
        armed0 = await page.evaluate("window.__armed")
        metrics0 = {m["name"]: m["value"] for m in (await page.send("Performance.getMetrics"))["metrics"]}
        cpu0, t0 = chromium_cpu_seconds(page), time.monotonic()
        await asyncio.sleep(IDLE_SECONDS)
        cpu1, t1 = chromium_cpu_seconds(page), time.monotonic()
        metrics1 = {m["name"]: m["value"] for m in (await page.send("Performance.getMetrics"))["metrics"]}
        armed1 = await page.evaluate("window.__armed")
        foreign = [u for u in page.requests if not u.startswith(f"http://127.0.0.1:{server.port}/")]
        figures["requests_elsewhere"] = len(foreign)
        # The floor: the same browser showing a blank page for as long.
        await page.goto("about:blank")
        await asyncio.sleep(3)
        blank0, b0 = chromium_cpu_seconds(page), time.monotonic()
        await asyncio.sleep(IDLE_SECONDS)
        blank1, b1 = chromium_cpu_seconds(page), time.monotonic()
        figures["idle"] = {"seconds": IDLE_SECONDS, "timers_armed": armed1 - armed0, "target_timers": 0,
                           "renderer_task_ms": round((metrics1["TaskDuration"] - metrics0["TaskDuration"]) * 1000, 1),
                           "chromium_cpu_percent": round((cpu1 - cpu0) / (t1 - t0) * 100, 2),
                           "blank_page_cpu_percent": round((blank1 - blank0) / (b1 - b0) * 100, 2)}
    finally:
        await page.stop()
        server.stop()
    return figures


def main(argv):
    if len(argv) != 3 or not os.path.isfile(os.path.join(argv[1], "index.html")):
        print("usage: web_bench.py BUILD/web BUILD/bench.json (make web first)", file=sys.stderr)
        return 2
    root, json_path = os.path.abspath(argv[1]), argv[2]
    raw, gz, br = transfer(root)
    log("bench", "the page in headless chromium")
    figures = asyncio.run(measure(root))
    figures["transfer_kib"] = {"raw": round(raw / 1024, 1), "gzip": round(gz / 1024, 1), "brotli": round(br / 1024, 1),
                               "target_max": 2048}
    rows = [
        ("web: transfer, gzip / brotli", f"{figures['transfer_kib']['gzip']:.0f} / {figures['transfer_kib']['brotli']:.0f}", "KiB", "<= 2048"),
        ("web: navigation to Lets Go! clickable, warm", f"{figures['ready_ms']['median']:.1f}", "ms", "<= 300"),
        ("web: click to clip start, median", f"{figures['click_to_start_ms']['median']:.2f}", "ms", "<= 30"),
        ("web: browser's base / output latency", f"{figures['audio']['base_latency_ms']:.1f} / {figures['audio']['output_latency_ms']:.1f}", "ms", ""),
        ("web: JS heap + core memory", f"{figures['memory_mib']['total']:.2f}", "MiB", ""),
        ("web: decoded clips", f"{figures['memory_mib']['decoded_clips']:.2f}", "MiB", ""),
        (f"web: timers armed while idle ({IDLE_SECONDS} s)", f"{figures['idle']['timers_armed']}", "", "0"),
        ("web: renderer busy while idle", f"{figures['idle']['renderer_task_ms']:.1f}", f"ms/{IDLE_SECONDS} s", ""),
        ("web: chromium CPU while idle / blank page", f"{figures['idle']['chromium_cpu_percent']:.2f} / {figures['idle']['blank_page_cpu_percent']:.2f}", "% core", ""),
    ]
    for name, value, unit, target in rows:
        print(f"{name:<46} {value:>12}  {unit:<10} {target}")
    with open(json_path, encoding="utf-8") as f:
        bench = json.load(f)
    bench["web"] = figures
    with open(json_path, "w", encoding="utf-8") as f:
        json.dump(bench, f, indent=2)
    log("bench", f"web figures added to {json_path}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Failure as failure:
        print(f"bench/web_bench.py: {failure}", file=sys.stderr)
        sys.exit(1)
