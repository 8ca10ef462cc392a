#!/usr/bin/python3
"""The page's speech module in headless chromium from 127.0.0.1: a family's
list of 100 words (words_bench.cpp's) said through speech.js, all asked for
at once as the page asks when a list comes in (and, cached, one by one too)

- cold: the module fetched, started and every clip made;
- cached: the page opened again, the clips kept from before;
- module cached: the clips forgotten, the module from the service worker;
- offline: the same with no network at all;

and the module's size as a server sends it.

    web_speech_bench.py BUILD/web BUILD/bench.json

Prints its rows of the bench table and adds a "web_speech" object to the JSON.
"""

import asyncio
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Page, StaticServer, log  # noqa: E402
from web_bench import add_figures, run  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def words():
    text = open(os.path.join(HERE, "words_bench.cpp"), encoding="utf-8").read()
    listed = re.search(r"kWords\[\] = \{(.*?)\};", text, re.S).group(1)
    return re.findall(r'"([a-z]+)"', listed)


def packed_size(path):
    raw = open(path, "rb").read()
    br = len(subprocess.run(["brotli", "-c", "-q", "11", path], check=True, capture_output=True).stdout)
    gz = len(subprocess.run(["gzip", "-c", "-9", "-n", path], check=True, capture_output=True).stdout)
    return len(raw), gz, br


INJECT = "import('./speech.js').then((speech) => { window.speech = speech; return true; })"


# True once the kept clips' database holds COUNT clips.
KEPT = """indexedDB.databases().then((list) => {
  const found = list.find((d) => d.name.startsWith('speech-clips-'));
  if (!found) return false;
  return new Promise((done) => {
    const open = indexedDB.open(found.name);
    open.onerror = () => done(false);
    open.onsuccess = () => {
      const db = open.result;
      const count = db.transaction('clips').objectStore('clips').count();
      count.onsuccess = () => { db.close(); done(count.result >= COUNT); };
      count.onerror = () => { db.close(); done(false); };
    };
  });
})"""


def say_all(word_list, load, one_by_one=False):
    return f"""(async () => {{
  const words = {json.dumps(word_list)};
  const reports = [];
  const t0 = performance.now();
  {"await speech.load((r, t) => reports.push([r, t]));" if load else ""}
  const t1 = performance.now();
  let samples = 0;
  {"for (const w of words) samples += (await speech.say(w)).samples.length;" if one_by_one else
   "for (const clip of await Promise.all(words.map((w) => speech.say(w)))) samples += clip.samples.length;"}
  const t2 = performance.now();
  return {{ load_ms: t1 - t0, words_ms: t2 - t1, total_ms: t2 - t0, samples, reports: reports.length }};
}})()"""


async def fresh(page, url):
    await page.reload()
    await page.evaluate(INJECT, await_promise=True)


async def measure(root, word_list):
    server = StaticServer(root)
    page = Page("speech")
    figures = {}
    try:
        await page.start()
        url = f"http://127.0.0.1:{server.port}/index.html"
        await page.goto(url)
        # The service worker in charge, as on a second visit, before the module is ever fetched.
        await page.evaluate("navigator.serviceWorker.ready.then(() => true)", await_promise=True)
        await page.wait_for("!!navigator.serviceWorker.controller", what="the service worker in charge")
        await fresh(page, url)
        figures["cold"] = await page.evaluate(say_all(word_list, True), await_promise=True)
        await page.wait_for(KEPT.replace("COUNT", str(len(word_list))), 30, "every clip kept")
        figures["kept_by_service_worker"] = await page.evaluate(
            "caches.match('tuvo-speech.wasm').then((r) => !!r)", await_promise=True)
        await fresh(page, url)
        figures["cached"] = await page.evaluate(say_all(word_list, False), await_promise=True)
        await fresh(page, url)
        figures["cached_one_by_one"] = await page.evaluate(say_all(word_list, False, True), await_promise=True)
        forget = ("indexedDB.databases().then((list) => Promise.all(list.filter((d) => d.name.startsWith('speech-clips-'))"
                  ".map((d) => new Promise((done) => { const r = indexedDB.deleteDatabase(d.name); r.onsuccess = r.onerror = r.onblocked = done; }))))")
        await page.evaluate(forget, await_promise=True)
        await fresh(page, url)
        figures["module_cached"] = await page.evaluate(say_all(word_list, True), await_promise=True)
        await page.evaluate(forget, await_promise=True)
        await page.send("Network.emulateNetworkConditions", offline=True, latency=0,
                        downloadThroughput=-1, uploadThroughput=-1)
        await fresh(page, url)
        figures["offline"] = await page.evaluate(say_all(word_list, True), await_promise=True)
    finally:
        await page.stop()
        server.stop()
    return figures


def main(argv):
    if len(argv) != 3 or not os.path.isfile(os.path.join(argv[1], "index.html")):
        print("usage: web_speech_bench.py BUILD/web BUILD/bench.json (make web first)", file=sys.stderr)
        return 2
    root, json_path = os.path.abspath(argv[1]), argv[2]
    if not all(os.path.isfile(os.path.join(root, name)) for name in ("tuvo-speech.js", "tuvo-speech.wasm")):
        # A page built without its speech module: its rows say so, and nothing fails.
        for name, target in (("web speech: module, gzip / brotli", "<= 3.5"),
                             (f"web speech: {len(words())} words, cold module", "<= 10"),
                             (f"web speech: {len(words())} words, cached", "<= 0.5")):
            print(f"{name:<46} {'not built':>12}  {'':<10} {target}")
        return 0
    word_list = words()
    sizes = [packed_size(os.path.join(root, name)) for name in ("tuvo-speech.js", "tuvo-speech.wasm")]
    raw, gz, br = (sum(s[i] for s in sizes) for i in range(3))
    log("bench", f"the page's speech module in headless chromium, {len(word_list)} words")
    figures = asyncio.run(measure(root, word_list))
    figures["module_kib"] = {"raw": round(raw / 1024, 1), "gzip": round(gz / 1024, 1), "brotli": round(br / 1024, 1),
                             "target_max": 3.5 * 1000 * 1000 / 1024}
    n = len(word_list)
    rows = [
        ("web speech: module, gzip / brotli", f"{gz / 1e6:.2f} / {br / 1e6:.2f}", "MB", "<= 3.5"),
        (f"web speech: {n} words, cold module", f"{figures['cold']['total_ms'] / 1000:.2f}", "s", "<= 10"),
        (f"web speech: {n} words, cached", f"{figures['cached']['total_ms'] / 1000:.3f}", "s", "<= 0.5"),
        (f"web speech: {n} words, cached, one by one", f"{figures['cached_one_by_one']['total_ms'] / 1000:.3f}", "s", ""),
        (f"web speech: {n} words, module cached, new clips", f"{figures['module_cached']['total_ms'] / 1000:.2f}", "s", ""),
        (f"web speech: {n} words offline, new clips", f"{figures['offline']['total_ms'] / 1000:.2f}", "s", ""),
    ]
    for name, value, unit, target in rows:
        print(f"{name:<46} {value:>12}  {unit:<10} {target}")
    add_figures(json_path, "web_speech", figures)
    return 0


if __name__ == "__main__":
    run(main, "bench/web_speech_bench.py")
