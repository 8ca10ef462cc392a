#!/usr/bin/python3
"""The page's own promises around the toy, played in headless chromium with
real mouse, touch and key events (as play.py plays the toy):

    page_promises.py BUILD/web SCENARIO

Scenarios: tab_past_off, early_tap, sounds_loading, key_sizes, idle_rest,
windows_close, served_compressed, title_contrast.
"""

import asyncio
import gzip
import json
import os
import subprocess
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Failure, log  # noqa: E402
from play import WORD, Run, choose_list, main, write  # noqa: E402

# WCAG 2.2's minimum target size, in CSS pixels.
MIN_TARGET = 24
TOY_UP = ("!document.getElementById('toy').hidden && "
          "document.querySelectorAll('#toy button.zone').length === 40")


async def tab_past_off(run):
    """Keys only: the splash taken by Return, ON by 9; Tab goes from key to
    key and never lands on OFF, so Tab then Space presses GO, not OFF."""
    p = run.page
    await run.open()
    await p.key("Return")
    await p.wait_for(TOY_UP, 30, "the toy after Return on the splash")
    mark = p.mark()
    await p.key("9")
    await p.wait_trace(mark, 'tuvo.display: show "SPELL  A"')
    await p.key("Tab")
    first = await p.evaluate("document.activeElement.dataset.zone || document.activeElement.id")
    if first != "Go":
        raise Failure(f"the first Tab landed on {first!r}, not on GO")
    mark = p.mark()
    await p.key(" ")
    await p.wait_trace(mark, "tuvo.keys: click Go")
    await asyncio.sleep(0.3)
    if "tuvo.keys: click Off" in p.lines(mark) or await p.evaluate("!document.getElementById('farewell').hidden"):
        raise Failure("Tab then Space ended the game")
    # Round the toy both ways: every key but OFF, each once.
    seen = []
    for _ in range(39):
        await p.key("Tab")
        seen.append(await p.evaluate("document.activeElement.dataset.zone || ''"))
    await p.key("Tab", modifiers=8)
    back = await p.evaluate("document.activeElement.dataset.zone || ''")
    keys = [z for z in seen if z]
    if "Off" in keys or back == "Off" or len(set(keys)) != 38:
        raise Failure(f"Tab went over {keys} and Shift+Tab back to {back!r}: not the 39 keys past OFF")
    log(run.name, "ok: Tab skips OFF both ways; Tab then Space pressed GO")


async def early_tap(run):
    """"Lets Go!" tapped while page.js is still on its way (the server holds
    it): the tap shows that the toy is coming, is acted on once page.js runs
    with no second tap, and the first ON is heard."""
    p = run.page
    await p.send("Page.navigate", url=run.url + "?trace")
    await p.wait_for("!!document.getElementById('letsgo') && "
                     "document.getElementById('letsgo').getBoundingClientRect().width > 0", 30, "the splash")
    if await p.evaluate("typeof window.tuvoPage") != "undefined":
        raise Failure("page.js ran although the server held it")
    await p.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
    await p.tap("#letsgo")
    await p.wait_for("document.getElementById('letsgo').getAttribute('aria-busy') === 'true' && "
                     "!document.getElementById('loading').hidden", 10, "a sign that the toy is coming")
    await asyncio.sleep(0.5)
    run.server.release("page.js")
    await p.wait_for(TOY_UP, 30, "the toy, from the tap made before page.js ran")
    mark = p.mark()
    await p.tap('#toy button[data-zone="On"]')
    await p.wait_trace(mark, 'tuvo.display: show "SPELL  A"')
    await p.wait_for("tuvoPage.metrics.starts.length > 0", 20, "the chime of ON")
    state = await p.evaluate("tuvoPage.metrics.audio().state")
    if state != "running":
        raise Failure(f"the sound is {state!r} after the early tap")
    log(run.name, "ok: the early tap was kept; the toy came up and ON was heard")


async def sounds_loading(run):
    """The clips held back by the server: the toy comes up all the same and
    the bar says that its sounds are loading; once they are in, the sign goes
    and GO speaks. The clips a child hears first lead the bundle."""
    p = run.page
    index = await fetch_json(run, "clips.json")
    order = [key for key, _ in sorted(index.items(), key=lambda item: item[1][0])]
    if order[:4] != ["sounds\\on1.wav", "sounds\\on2.wav", "sounds\\on3.wav", "alert"] or \
            not all("\\words\\" in key for key in order[-100:]) or "\\words\\" in order[4]:
        raise Failure(f"the bundle's order is {order[:6]} ... {order[-3:]}")
    await run.open()
    await run.lets_go()
    text = await p.evaluate("!document.getElementById('loading').hidden && "
                            "document.getElementById('loading-text').textContent")
    if not text or "Loading sounds" not in text:
        raise Failure(f"no sign of the sounds loading while the toy is up: {text!r}")
    mark = p.mark()
    await p.zone("On")
    await p.wait_trace(mark, 'tuvo.display: show "SPELL  A"')
    run.server.release("clips.bin")
    await p.wait_for("document.getElementById('loading').hidden", 30, "the loading sign gone")
    starts = await p.evaluate("tuvoPage.metrics.starts.length")
    mark = p.mark()
    await p.zone("Go")
    await p.wait_line(mark, WORD.search, what="a word")
    await p.wait_for(f"tuvoPage.metrics.starts.length > {starts}", 20, "the word heard")
    log(run.name, f"ok: the toy was up while its sounds loaded ({text}); then GO was heard")


async def fetch_json(run, name):
    with urllib.request.urlopen(f"{run.url}{name}", timeout=10) as response:
        return json.load(response)


# Windows a family's devices have, in CSS pixels, and whether they are touch
# screens: phones upright and sideways (with and without the browser's bars),
# tablets, laptops.
SIZES = [
    (320, 568, True), (360, 640, True), (390, 844, True), (568, 320, True), (640, 360, True),
    (844, 390, True), (844, 340, True), (932, 430, True), (768, 1024, True), (1024, 600, False),
    (700, 400, False), (1366, 768, False),
]

MEASURE = r"""
(async () => {
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  await frames();
  const keys = [...document.querySelectorAll('#toy button.zone')];
  const stage = document.getElementById('stage');
  const box = stage.getBoundingClientRect();
  const toy = document.getElementById('toy').getBoundingClientRect();
  const small = keys.map((k) => [k.dataset.zone, k.getBoundingClientRect()])
    .filter(([, r]) => r.width < %(min)s - 0.01 || r.height < %(min)s - 0.01)
    .map(([name, r]) => `${name} ${r.width.toFixed(1)}x${r.height.toFixed(1)}`);
  const inside = (r) => r.top >= box.top - 0.5 && r.bottom <= box.bottom + 0.5 &&
                        r.left >= box.left - 0.5 && r.right <= box.right + 0.5;
  const meets = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
  // A key of each row brought into view as a finger scrolls to it: it is
  // whole, and the display (the toy's own, or its pinned strip, covering no
  // key) is in view with it.
  const hidden = [];
  for (const name of ['Off', 'A', 'K', 'U', 'Enter', 'On']) {
    const key = document.querySelector(`#toy button[data-zone="${name}"]`);
    key.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    await frames();
    const k = key.getBoundingClientRect();
    const pin = document.getElementById('pin');
    const own = inside(document.getElementById('display').getBoundingClientRect());
    const pinned = !!pin && !pin.hidden && inside(pin.querySelector('.display').getBoundingClientRect()) &&
                   !keys.some((other) => inside(other.getBoundingClientRect()) && meets(other.getBoundingClientRect(), pin.getBoundingClientRect()));
    if (!inside(k)) hidden.push(name + ' not in view');
    else if (!own && !pinned) hidden.push('no display in view with ' + name);
  }
  return { small, hidden, toyWidth: toy.width, stageWidth: stage.clientWidth };
})()
"""


async def key_sizes(run):
    """At every window 320 CSS px wide or more, upright and sideways, each of
    the 40 keys is at least 24 by 24 CSS px, with the display in view while
    keys are tapped; on a phone held sideways the toy fills the width (as far
    as the keys and the display fit), and a tap still presses its key."""
    p = run.page
    await run.toy_on()
    problems = []
    for width, height, touch in SIZES:
        await p.viewport(width, height, touch)
        found = await p.evaluate(MEASURE % {"min": MIN_TARGET}, await_promise=True)
        where = f"{width}x{height}{' touch' if touch else ''}"
        if found["small"]:
            problems.append(f"{where}: keys under {MIN_TARGET} px: {', '.join(found['small'])}")
        if found["hidden"]:
            problems.append(f"{where}: {', '.join(found['hidden'])}")
        if touch and width > height and width <= 932 and found["toyWidth"] < min(found["stageWidth"] - 1, 0.85 * width):
            problems.append(f"{where}: the toy is {found['toyWidth']:.0f} px wide in a stage of {found['stageWidth']} px")
        log(run.name, f"{where}: toy {found['toyWidth']:.0f} px wide")
    if problems:
        raise Failure("\n  ".join(["the keys do not fit a finger:"] + problems))
    # A phone held sideways: a tap on U (the bottom row) and on G presses them.
    await p.viewport(844, 390, True)
    await p.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))", await_promise=True)
    for name in ("U", "G"):
        mark = p.mark()
        await p.tap(f'#toy button[data-zone="{name}"]')
        await p.wait_trace(mark, f"tuvo.keys: click {name}", 10)
    log(run.name, f"ok: every key at least {MIN_TARGET} px with the display in view at {len(SIZES)} sizes")


async def audio_state(page):
    return await page.evaluate("tuvoPage.metrics.audio() && tuvoPage.metrics.audio().state")


async def idle_rest(run):
    """The audio output is suspended after a few quiet seconds, at once on
    OFF and when the page is hidden; the next key resumes it, and the first
    clip after that starts from its start only once the output runs."""
    p = run.page
    await run.toy_on()
    await p.wait_for("tuvoPage.metrics.audio().state === 'suspended'", 15, "the output suspended when quiet")
    log(run.name, "quiet: suspended")
    starts = await p.evaluate("tuvoPage.metrics.starts.length")
    mark = p.mark()
    await p.zone("Go")
    await p.wait_line(mark, WORD.search, what="a word")
    await p.wait_for(f"tuvoPage.metrics.starts.length > {starts}", 10, "the word started")
    first = await p.evaluate(f"tuvoPage.metrics.starts[{starts}]")
    if first != {"state": "running", "waited": True}:
        raise Failure(f"the first clip after the rest started as {first}, not once the output ran again")
    if await audio_state(p) != "running":
        raise Failure("the output did not resume for the key")
    delay = await p.evaluate("tuvoPage.metrics.clickToStart[tuvoPage.metrics.clickToStart.length - 1]")
    log(run.name, f"resumed by GO; its clip started {delay:.0f} ms after the click")

    # Hidden: suspended at once, and nothing sounds until a key.
    other = await p.send("Target.createTarget", url="about:blank")
    await p.wait_for("document.hidden", 10, "the page hidden behind another tab")
    await p.wait_for("tuvoPage.metrics.audio().state === 'suspended'", 3, "the output suspended when hidden")
    await p.send("Target.closeTarget", targetId=other["targetId"])
    await p.send("Page.bringToFront")
    await p.wait_for("!document.hidden", 10, "the page shown again")
    mark = p.mark()
    await p.zone("Repeaet")
    await p.wait_trace(mark, "tuvo.keys: click Repeaet")
    await p.wait_for("tuvoPage.metrics.audio().state === 'running'", 5, "the output running for the next key")

    # OFF: suspended at once, not after the quiet seconds.
    await p.zone("Off")
    await p.wait_for("!document.getElementById('farewell').hidden", 10, "the farewell")
    await p.wait_for("tuvoPage.metrics.audio().state === 'suspended'", 2, "the output suspended on OFF")
    log(run.name, "ok: suspended when quiet, hidden and off; resumed by the next key with its clip whole")


async def windows_close(run):
    """On a phone: the word list's report, the keyboard keys, About and the
    teacher's view each close with Close at their top (in view as they
    open), with Escape, and with a tap outside. A tap outside the report on a
    key also presses it."""
    p = run.page
    folder = tempfile.mkdtemp(prefix="tuvo-web-lists-")
    bad = write(folder, "broken.txt", "cat\ndog5\n" + "".join(f"b{i}d\n" for i in range(40)))
    await run.toy_on()
    await p.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)

    async def open_window(name):
        if name == "list-report":
            await choose_list(p, bad)
        elif name == "keys-by-f1":
            await p.key("F1")
        else:
            await p.tap(f'#bar [data-action="{name}"]')
        window = "keys" if name == "keys-by-f1" else name
        # (The teacher's view makes its window when it is first opened.)
        await p.wait_for(f"(() => {{ const w = document.querySelector('[data-window=\"{window}\"]');"
                         f" return !!w && (w.open || (w.tagName !== 'DIALOG' && !w.hidden)); }})()", 20,
                         f"the {name} window")
        close = await p.evaluate(
            f"(() => {{ const w = document.querySelector('[data-window=\"{window}\"]');"
            f" const c = w.querySelector('.close').getBoundingClientRect(), b = w.getBoundingClientRect();"
            f" return [c.top - b.top, c.bottom <= innerHeight && c.top >= 0]; }})()")
        if close[0] > 60 or not close[1]:
            raise Failure(f"the {name} window's Close is not at its top, in view: {close}")
        return window

    async def closed(window, how):
        await p.wait_for(f"(() => {{ const w = document.querySelector('[data-window=\"{window}\"]');"
                         f" return !(w.open || (w.tagName !== 'DIALOG' && !w.hidden)); }})()", 10,
                         f"the {window} window closed by {how}")

    for name in ("list-report", "keys", "keys-by-f1", "about", "teacher"):
        for how in ("its Close", "Escape", "a tap outside"):
            window = await open_window(name)
            if how == "its Close":
                await p.tap(f'[data-window="{window}"] .close')
            elif how == "Escape":
                await p.key("Escape")
            elif window == "list-report":
                # Where it leaves G in view, a tap on G closes it and presses G;
                # elsewhere a tap beside it closes it, and then G takes a tap.
                mark = p.mark()
                free = await p.evaluate(
                    "(() => { const r = document.getElementById('list-report').getBoundingClientRect(),"
                    " g = document.querySelector('#toy [data-zone=G]').getBoundingClientRect();"
                    " return g.bottom < r.top || g.top > r.bottom || g.right < r.left || g.left > r.right; })()")
                if not free:
                    await p.tap_at(4, 4)
                    await closed(window, how)
                await p.tap('#toy button[data-zone="G"]')
                await closed(window, how)
                await p.wait_trace(mark, "tuvo.keys: click G", 10)
                continue
            else:
                box = await p.evaluate(f"(() => {{ const b = document.querySelector('[data-window=\"{window}\"]')"
                                       f".getBoundingClientRect(); return [b.left, b.top]; }})()")
                await p.tap_at(max(2, box[0] / 2), max(2, box[1] / 2))
            await closed(window, how)
    log(run.name, "ok: the list's report, the keys, About and the teacher's view closed by Close, Escape and a tap outside")


async def served_compressed(run):
    """make run-web's server sends the brotli or the gzip copy as the browser
    asks (Accept-Encoding), with the page's types; the file itself to a
    browser that takes neither."""
    root = run.root
    cases = [  # Accept-Encoding, the coding expected
        ("br, gzip", "br"), ("gzip, deflate, br", "br"), ("gzip", "gzip"), ("br;q=0.5, gzip", "gzip"),
        ("identity", None), ("", None), ("br;q=0, gzip;q=0", None), ("*", "br"),
    ]
    problems = []
    for name, kind in (("tuvo-core.wasm", "application/wasm"), ("page.js", "text/javascript"),
                       ("index.html", "text/html"), ("clips.json", "application/json"),
                       ("manifest.webmanifest", "application/manifest+json")):
        plain = open(os.path.join(root, name), "rb").read()
        for accept, expected in cases:
            request = urllib.request.Request(run.url + ("" if name == "index.html" else name),
                                             headers={"Accept-Encoding": accept} if accept else {})
            with urllib.request.urlopen(request, timeout=10) as response:
                body = response.read()
                coding = response.headers.get("Content-Encoding")
                ctype = response.headers.get("Content-Type", "")
                vary = response.headers.get("Vary", "")
            if coding != expected or not ctype.startswith(kind) or "Accept-Encoding" not in vary:
                problems.append(f"{name} for {accept!r}: {coding} {ctype!r} Vary {vary!r}")
                continue
            if coding == "br":
                body = subprocess.run(["brotli", "--decompress", "--stdout"], input=body,
                                      capture_output=True, check=True).stdout
            elif coding == "gzip":
                body = gzip.decompress(body)
            if body != plain:
                problems.append(f"{name} for {accept!r}: not the file")
    # Already compressed: sent as it is.
    with urllib.request.urlopen(urllib.request.Request(run.url + "clips.bin", headers={"Accept-Encoding": "br, gzip"}),
                                timeout=10) as response:
        if response.headers.get("Content-Encoding") or len(response.read()) != os.path.getsize(os.path.join(root, "clips.bin")):
            problems.append("clips.bin was not sent as it is")
    if problems:
        raise Failure("\n  ".join(["the server's answers:"] + problems))
    # The browser gets the toy through it, brotli and all.
    sizes = {}

    def on_response(method, params):
        if method == "Network.responseReceived":
            headers = {k.lower(): v for k, v in params["response"]["headers"].items()}
            sizes[params["response"]["url"].rsplit("/", 1)[-1]] = headers.get("content-encoding")
    run.page.listeners.append(on_response)
    await run.open()
    await run.lets_go()
    if sizes.get("tuvo-core.wasm") != "br" or sizes.get("page.js") != "br":
        raise Failure(f"chromium was not sent the brotli copies: {sizes}")
    log(run.name, "ok: brotli, gzip or the file itself, as asked, with the page's types")


async def title_contrast(run):
    """The splash title's colour against the splash's grey: 3:1 at least,
    as large text needs (WCAG 1.4.3)."""
    p = run.page
    await run.open()
    colours = await p.evaluate("[getComputedStyle(document.getElementById('splash-title')).color,"
                               " getComputedStyle(document.getElementById('splash')).backgroundColor]")

    def luminance(css):
        values = [float(v) for v in css[css.index("(") + 1:css.index(")")].replace(",", " ").split()[:3]]
        linear = [v / 255 / 12.92 if v / 255 <= 0.04045 else ((v / 255 + 0.055) / 1.055) ** 2.4 for v in values]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    fore, back = (luminance(c) for c in colours)
    ratio = (max(fore, back) + 0.05) / (min(fore, back) + 0.05)
    if ratio < 3:
        raise Failure(f"the title's {colours[0]} on {colours[1]} has a contrast of {ratio:.2f}:1")
    log(run.name, f"ok: the title's contrast is {ratio:.2f}:1")


SCENARIOS = {f.__name__: f for f in (tab_past_off, early_tap, sounds_loading, key_sizes, idle_rest, windows_close,
                                      served_compressed, title_contrast)}
# What the server holds back for a scenario.
HELD = {"early_tap": ("page.js",), "sounds_loading": ("clips.bin",)}


if __name__ == "__main__":
    main(SCENARIOS, HELD)
