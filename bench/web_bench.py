#!/usr/bin/python3
"""The page's part of make bench, in headless chromium from 127.0.0.1:

- the transfer: every file of the page but the speech module (tuvo-speech*,
  fetched only for a family's own words: web_speech_bench.py measures it),
  compressed as a server sends it (gzip level 6, and brotli level 11 as for
  files compressed ahead);
- a first visit on a slow phone: Chrome's "Slow 4G" (562.5 ms latency,
  1.44 Mbit/s down, 675 kbit/s up) and the CPU 4x slower, a new profile
  (nothing cached): navigation to "Lets Go!" clickable, and from the tap on
  "Lets Go!" to the first clip's start when ON is tapped as soon as it shows;
- Lighthouse (bench/npm) on the mobile preset: Performance and Accessibility,
  and the audits that cost points;
- navigation to "Lets Go!" clickable (the page's own mark), warm cache;
- click to clip start inside the page: from the click event to the clip's
  AudioBufferSourceNode start (scheduled for the next render quantum), and the
  base and output latency the browser reports, separately;
- memory: the JS heap and the core's linear memory, and the decoded clips;
- the idle toy: timers armed by the page, the renderer's busy time and the
  CPU of every chromium process over ten seconds while the toy waits for a
  key, after ten seconds of silence; against the same browser showing a
  blank page for as long, before the page was opened.

    web_bench.py BUILD/web BUILD/bench.json

Prints its rows of the bench table and adds a "web" object to the JSON.
"""

import asyncio
import gzip
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Failure, Page, StaticServer, chromium_path, log  # noqa: E402
from figures import add_figures  # noqa: E402,F401  (web_speech_bench.py takes it from here too)

# Types a server compresses; the rest (Opus, WOFF2, PNG) are compressed already.
COMPRESSED_TYPES = (".html", ".css", ".js", ".json", ".svg", ".wasm", ".webmanifest")
IDLE_SECONDS = 10
IDLE_WINDOWS = 3   # idle windows in a row, each IDLE_SECONDS: the median is taken
SILENCE_SECONDS = 10
# The speech module's files: fetched only for a family's own words.
SPEECH_PREFIX = "tuvo-speech"

# Chrome DevTools' "Slow 4G" preset: 150 ms RTT x 3.75 of latency, 1.6 Mbit/s
# x 0.9 down and 750 kbit/s x 0.9 up, in bytes per second (Lighthouse's mobile
# preset simulates the same latency and upload, and 1.47 Mbit/s down); and the
# CPU 4x slower, as Lighthouse's.
SLOW_4G = {"offline": False, "latency": 150 * 3.75,
           "downloadThroughput": 1.6e6 / 8 * 0.9, "uploadThroughput": 750e3 / 8 * 0.9}
CPU_SLOWDOWN = 4
# The toy is up: its ON key shows (the keys are made before the toy shows).
ON_SHOWN = """(() => { const on = document.querySelector('#toy button.zone[data-zone="On"]');
  return !!on && !document.getElementById('toy').hidden && on.offsetParent !== null; })()"""
COLD_RUNS = 3
LIGHTHOUSE_RUNS = 5
LIGHTHOUSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "npm", "node_modules", ".bin", "lighthouse")

# For the first visit: when "Lets Go!" and ON were tapped (their events'
# time stamps) and when each clip started, on the page's clock.
COLD_PROBE = r"""
(() => {
  const cold = window.__cold = { letsGo: null, on: null, starts: [] };
  document.addEventListener('click', (event) => {
    if (cold.letsGo === null && event.target instanceof Element && event.target.closest('#letsgo')) cold.letsGo = event.timeStamp;
  }, true);
  document.addEventListener('pointerdown', (event) => {
    if (cold.on === null && event.target instanceof Element && event.target.closest('#toy [data-zone="On"]')) cold.on = event.timeStamp;
  }, true);
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    cold.starts.push(performance.now());
    return start.apply(this, args);
  };
})();
"""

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


def packed(path):
    """A file's bytes as they are, and as gzip (level 6) and brotli (level 11) send them."""
    data = open(path, "rb").read()
    if not path.endswith(COMPRESSED_TYPES):
        return len(data), len(data), len(data)
    br = len(subprocess.run(["brotli", "-c", "-q", "11", path], check=True, capture_output=True).stdout)
    return len(data), len(gzip.compress(data, compresslevel=6)), br


def on_demand(root):
    """The files the page fetches only when asked (the speech module for a
    family's own words, the teacher's view on Teacher...): the list its
    service worker keeps out of the install."""
    with open(os.path.join(root, "sw.js"), encoding="utf-8") as f:
        found = re.search(r"const kOnDemand = (\[[^\]]*\]);", f.read())
    if not found:
        raise Failure("sw.js has no kOnDemand list")
    return json.loads(found.group(1))


def transfer(root, names=None):
    """(raw, gzip, brotli) of the files `names`, by default every file the
    page's first visit and install fetch (all but those fetched on demand)."""
    if names is None:
        skip = set(on_demand(root))
        names = [n for n in sorted(os.listdir(root)) if not n.endswith((".br", ".gz")) and n not in skip]
    total = [0, 0, 0]
    for name in names:
        total = [a + b for a, b in zip(total, packed(os.path.join(root, name)))]
    return total


def chromium_threads(page):
    """The CPU time of each thread of the chromium processes of this page's
    session, in seconds by (pid, tid): the scheduler's nanosecond count
    (utime and stime count 10 ms ticks, too coarse for a dozen processes
    over ten seconds)."""
    times = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[3]) != page.process.pid:  # the session id: chromium's session leader
                continue
            for tid in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    times[(pid, tid)] = int(f.read().split()[0]) / 1e9
        except (OSError, IndexError, ValueError):
            continue
    return times


def process_kind(pid):
    """Chromium's name for the kind of process `pid` is: browser, renderer, gpu-process, AudioService..."""
    try:
        with open(f"/proc/{pid}/cmdline") as f:
            line = f.read().replace("\0", " ")
    except OSError:
        return "gone"
    sub = re.search(r"--utility-sub-type=\S*?(\w+)(\s|$)", line)
    kind = re.search(r"--type=(\S+)", line)
    return sub.group(1) if sub else kind.group(1) if kind else "browser"


async def idle_cpu(page):
    """Chromium's CPU over IDLE_WINDOWS windows of IDLE_SECONDS in a row, in
    percent of a core: the windows' figures, and the median window's split
    by kind of process."""
    windows = []
    for _ in range(IDLE_WINDOWS):
        before, t0 = chromium_threads(page), time.monotonic()
        await asyncio.sleep(IDLE_SECONDS)
        after, t1 = chromium_threads(page), time.monotonic()
        kinds = {}
        for (pid, tid), t in after.items():
            kind = process_kind(pid)
            kinds[kind] = kinds.get(kind, 0.0) + (t - before.get((pid, tid), 0.0)) / (t1 - t0) * 100
        windows.append((cpu_between(before, after) / (t1 - t0) * 100, kinds))
    middle = sorted(windows, key=lambda w: w[0])[len(windows) // 2]
    return [round(w[0], 2) for w in windows], {k: round(v, 2) for k, v in sorted(middle[1].items())}


def cpu_between(before, after):
    """CPU seconds used between two chromium_threads snapshots: threads that
    began meanwhile count whole; a thread that ended took its last share along."""
    return sum(t - before.get(key, 0.0) for key, t in after.items())


async def cold_visit(root):
    """One first visit on Slow 4G with the CPU slowed, in a new profile:
    the page's marks and the taps' times, in ms on the page's clock."""
    server = StaticServer(os.path.dirname(root))
    url = f"http://127.0.0.1:{server.port}/{os.path.basename(root)}/"
    page = Page("bench-cold", 412, 823)
    try:
        await page.start()
        await page.send("Page.addScriptToEvaluateOnNewDocument", source=COLD_PROBE)
        await page.send("Network.emulateNetworkConditions", **SLOW_4G)
        await page.send("Emulation.setCPUThrottlingRate", rate=CPU_SLOWDOWN)
        # Not page.goto: that waits for the load event, and a child taps as
        # soon as the button is there.
        await page.send("Page.navigate", url=url)
        await page.wait_for("location.protocol === 'http:' && performance.getEntriesByName('tuvo-ready').length > 0",
                            60, "Lets Go! clickable")
        await page.click("#letsgo")
        await page.wait_for("(() => { const b = document.querySelector('#toy button.zone[data-zone=\"On\"]');"
                            " return !!b && !document.getElementById('toy').hidden && b.offsetParent !== null; })()",
                            60, "the toy's ON key")
        await page.zone("On")
        await page.wait_for("window.__cold.on !== null && window.__cold.starts.some((t) => t >= window.__cold.on)",
                            60, "ON's chime")
        return await page.evaluate("""(() => {
          const nav = performance.getEntriesByType('navigation')[0];
          const cold = window.__cold;
          return { ready: performance.getEntriesByName('tuvo-ready')[0].startTime,
                   document: nav.responseEnd, letsGo: cold.letsGo, on: cold.on,
                   sound: cold.starts.find((t) => t >= cold.on),
                   before_on: cold.starts.filter((t) => t < cold.on).length };
        })()""")
    finally:
        await page.stop()
        server.stop()


def cold_visits(root):
    runs = []
    for run in range(COLD_RUNS):
        log("bench", f"first visit on Slow 4G, CPU {CPU_SLOWDOWN}x slower ({run + 1} of {COLD_RUNS})")
        runs.append(asyncio.run(cold_visit(root)))
    med = lambda f: round(statistics.median(f(r) for r in runs), 1)  # noqa: E731
    return {"network": {"latency_ms": SLOW_4G["latency"], "download_kbit_s": SLOW_4G["downloadThroughput"] * 8 / 1000,
                        "upload_kbit_s": SLOW_4G["uploadThroughput"] * 8 / 1000, "preset": "Chrome DevTools Slow 4G"},
            "cpu_slowdown": CPU_SLOWDOWN, "runs": COLD_RUNS,
            "ready_ms": {"median": med(lambda r: r["ready"]), "target_max": 2500,
                         "samples": [round(r["ready"], 1) for r in runs]},
            "letsgo_to_sound_ms": {"median": med(lambda r: r["sound"] - r["letsGo"]), "target_max": 3500,
                                   "samples": [round(r["sound"] - r["letsGo"], 1) for r in runs]},
            "letsgo_to_on_ms": med(lambda r: r["on"] - r["letsGo"]),
            "on_to_sound_ms": med(lambda r: r["sound"] - r["on"]),
            "document_ms": med(lambda r: r["document"]),
            "clips_before_on": max(r["before_on"] for r in runs)}


def lighthouse(root):
    """Lighthouse's mobile preset (simulated Slow 4G, CPU 4x slower) on the
    page, LIGHTHOUSE_RUNS times: the median Performance score, the lowest
    Accessibility score, and what cost points in the median run. None where
    Lighthouse is not installed."""
    if not os.access(LIGHTHOUSE, os.X_OK):
        return None
    server = StaticServer(os.path.dirname(root))
    url = f"http://127.0.0.1:{server.port}/{os.path.basename(root)}/"
    reports = []
    try:
        with tempfile.TemporaryDirectory(prefix="tuvo-lighthouse-") as work:
            for run in range(LIGHTHOUSE_RUNS):
                log("bench", f"Lighthouse, mobile ({run + 1} of {LIGHTHOUSE_RUNS})")
                out = os.path.join(work, f"report{run}.json")
                done = subprocess.run(
                    [LIGHTHOUSE, url, "--only-categories=performance,accessibility", "--output=json",
                     f"--output-path={out}", "--quiet", "--chrome-flags=--headless=new --no-sandbox --disable-gpu"],
                    env={**os.environ, "CHROME_PATH": chromium_path()}, cwd=work, timeout=300,
                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                if done.returncode != 0 or not os.path.isfile(out):
                    raise Failure(f"lighthouse failed: {done.stderr.strip()[-500:]}")
                with open(out, encoding="utf-8") as f:
                    reports.append(json.load(f))
    finally:
        server.stop()
    score = lambda r, c: round(r["categories"][c]["score"] * 100)  # noqa: E731
    reports.sort(key=lambda r: score(r, "performance"))
    middle = reports[len(reports) // 2]
    costs = []
    for category in ("performance", "accessibility"):
        for ref in middle["categories"][category]["auditRefs"]:
            audit = middle["audits"][ref["id"]]
            if ref["weight"] > 0 and audit["score"] is not None and audit["score"] < 1:
                costs.append({"category": category, "audit": ref["id"], "score": audit["score"],
                              "weight": ref["weight"], "value": audit.get("displayValue", "")})
    metrics = {key: middle["audits"][key].get("numericValue") for key in
               ("first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
                "cumulative-layout-shift", "speed-index", "interactive")}
    long_tasks = [{"url": item.get("url"), "ms": round(item.get("duration", 0), 1)}
                  for item in (middle["audits"].get("long-tasks", {}).get("details") or {}).get("items", [])[:10]]
    return {"version": middle["lighthouseVersion"], "form_factor": middle["configSettings"]["formFactor"],
            "throttling": middle["configSettings"]["throttling"],
            "benchmark_index": middle["environment"].get("benchmarkIndex"),
            "performance": {"median": score(middle, "performance"), "target_min": 90,
                            "samples": [score(r, "performance") for r in reports]},
            "accessibility": {"min": min(score(r, "accessibility") for r in reports), "target_min": 100,
                              "samples": [score(r, "accessibility") for r in reports]},
            "metrics": {k: round(v, 1) if v is not None else None for k, v in metrics.items()},
            "costs": costs, "long_tasks": long_tasks}


async def measure(root):
    server = StaticServer(os.path.dirname(root))
    url = f"http://127.0.0.1:{server.port}/{os.path.basename(root)}/"
    page = Page("bench-web", 1280, 800)
    figures = {}
    try:
        await page.start()
        # The floor: the same browser showing a blank page, before the page
        # (and its sound) was ever opened.
        await asyncio.sleep(5)
        blank_windows, blank_kinds = await idle_cpu(page)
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
        await page.wait_for(ON_SHOWN, 30, "the toy's ON key")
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

        # The toy waits for a key, silent for SILENCE_SECONDS: nothing of the page may run.
        await asyncio.sleep(SILENCE_SECONDS)
        armed0 = await page.evaluate("window.__armed")
        metrics0 = {m["name"]: m["value"] for m in (await page.send("Performance.getMetrics"))["metrics"]}
        toy_windows, toy_kinds = await idle_cpu(page)
        metrics1 = {m["name"]: m["value"] for m in (await page.send("Performance.getMetrics"))["metrics"]}
        armed1 = await page.evaluate("window.__armed")
        foreign = [u for u in page.requests if not u.startswith(f"http://127.0.0.1:{server.port}/")]
        figures["requests_elsewhere"] = len(foreign)
        toy_cpu, blank_cpu = statistics.median(toy_windows), statistics.median(blank_windows)
        # The renderer's own tasks, less those that answered this benchmark's DevTools commands.
        busy = ((metrics1["TaskDuration"] - metrics0["TaskDuration"])
                - (metrics1["DevToolsCommandDuration"] - metrics0["DevToolsCommandDuration"]))
        figures["idle"] = {"seconds": IDLE_SECONDS, "windows": IDLE_WINDOWS, "after_silence_s": SILENCE_SECONDS,
                           "timers_armed": armed1 - armed0, "target_timers": 0,
                           "renderer_task_ms": round(busy * 1000 / IDLE_WINDOWS, 1),
                           "chromium_cpu_percent": round(toy_cpu, 2), "blank_page_cpu_percent": round(blank_cpu, 2),
                           "toy_windows": toy_windows, "blank_windows": blank_windows,
                           "toy_by_process": toy_kinds, "blank_by_process": blank_kinds,
                           "above_blank_percent": round(toy_cpu - blank_cpu, 2), "target_above_blank_max": 0.5,
                           "audio_state": await page.evaluate("tuvoPage.metrics.audio().state")}
    finally:
        await page.stop()
        server.stop()
    return figures


def kib(sizes):
    return {"raw": round(sizes[0] / 1024, 1), "gzip": round(sizes[1] / 1024, 1), "brotli": round(sizes[2] / 1024, 1)}


def main(argv):
    if len(argv) != 3 or not os.path.isfile(os.path.join(argv[1], "index.html")):
        print("usage: web_bench.py BUILD/web BUILD/bench.json (make web first)", file=sys.stderr)
        return 2
    root, json_path = os.path.abspath(argv[1]), argv[2]
    page_sizes = transfer(root)
    teacher_sizes = transfer(root, [n for n in on_demand(root) if not n.startswith(SPEECH_PREFIX)])
    log("bench", "the page in headless chromium")
    figures = asyncio.run(measure(root))
    figures["transfer_kib"] = {**kib(page_sizes), "target_max": 700, "without": on_demand(root)}
    figures["teacher_view_kib"] = kib(teacher_sizes)
    figures["first_visit"] = cold_visits(root)
    figures["lighthouse"] = lighthouse(root) or "not installed (make setup installs it in bench/npm)"
    first, lh, idle = figures["first_visit"], figures["lighthouse"], figures["idle"]
    transfer_kib = figures["transfer_kib"]
    rows = [
        ("web: transfer without speech, gzip / brotli", f"{transfer_kib['gzip']:.0f} / {transfer_kib['brotli']:.0f}", "KiB", "<= 700"),
        ("web: teacher's view, on demand, gzip / brotli",
         f"{figures['teacher_view_kib']['gzip']:.1f} / {figures['teacher_view_kib']['brotli']:.1f}", "KiB", ""),
        (f"web: Slow 4G, CPU {CPU_SLOWDOWN}x: Lets Go! clickable", f"{first['ready_ms']['median'] / 1000:.2f}", "s", "<= 2.5"),
        (f"web: Slow 4G, CPU {CPU_SLOWDOWN}x: Lets Go! to first sound", f"{first['letsgo_to_sound_ms']['median'] / 1000:.2f}", "s", "<= 3.5"),
        ("web:   Lets Go! to ON tapped / ON to its chime",
         f"{first['letsgo_to_on_ms'] / 1000:.2f} / {first['on_to_sound_ms'] / 1000:.2f}", "s", ""),
    ]
    if isinstance(lh, dict):
        rows += [("web: Lighthouse mobile Performance, median", f"{lh['performance']['median']}", "score", ">= 90"),
                 ("web: Lighthouse Accessibility, lowest", f"{lh['accessibility']['min']}", "score", "100")]
    else:
        rows += [("web: Lighthouse", "not installed", "", ">= 90, 100")]
    rows += [
        ("web: navigation to Lets Go! clickable, warm", f"{figures['ready_ms']['median']:.1f}", "ms", "<= 300"),
        ("web: click to clip start, median", f"{figures['click_to_start_ms']['median']:.2f}", "ms", "<= 30"),
        ("web: browser's base / output latency", f"{figures['audio']['base_latency_ms']:.1f} / {figures['audio']['output_latency_ms']:.1f}", "ms", ""),
        ("web: JS heap + core memory", f"{figures['memory_mib']['total']:.2f}", "MiB", ""),
        ("web: decoded clips", f"{figures['memory_mib']['decoded_clips']:.2f}", "MiB", ""),
        (f"web: timers armed while idle ({IDLE_SECONDS} s)", f"{idle['timers_armed']}", "", "0"),
        ("web: renderer busy while idle, less DevTools", f"{idle['renderer_task_ms']:.1f}", f"ms/{IDLE_SECONDS} s", ""),
        (f"web: chromium CPU idle / blank, median of {IDLE_WINDOWS}", f"{idle['chromium_cpu_percent']:.2f} / {idle['blank_page_cpu_percent']:.2f}", "% core", ""),
        (f"web: idle CPU above blank, after {SILENCE_SECONDS} s quiet", f"{idle['above_blank_percent']:.2f}", "% core", "<= 0.5"),
    ]
    for name, value, unit, target in rows:
        print(f"{name:<46} {value:>12}  {unit:<10} {target}")
    if isinstance(lh, dict) and lh["costs"]:
        print("  Lighthouse's audits that cost points (median run):")
        for cost in lh["costs"]:
            print(f"    {cost['category']}: {cost['audit']} (score {cost['score']}, weight {cost['weight']}) {cost['value']}")
    add_figures(json_path, "web", figures)
    return 0


def run(main, name):
    """The command line of a page benchmark: main's status, or 1 with its failure told."""
    try:
        sys.exit(main(sys.argv))
    except Failure as failure:
        print(f"{name}: {failure}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    run(main, "bench/web_bench.py")
