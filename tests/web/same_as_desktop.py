#!/usr/bin/python3
"""The page shows what the desktop shows. tuvo-page-layout writes from the
desktop's tables where the toy's face, display and 40 keys and every item of
the splash and the farewell sit, in which face, size and colour, and their
texts and outlines. This test runs it afresh and checks

  - the assembled page against what it writes now: layout.css as it is,
    layout.js as it is or inside one of the page's scripts (a page built
    before a change to the tables fails here);
  - the page drawn by headless chromium at a laptop's and a phone's size,
    upright and sideways: each element that layout.css places is drawn with
    that box in its window, in that face, size, colour and alignment, at the
    scale the window is drawn at; the display has the desktop's number of
    cells; each text and outline of texts.json is the page's.

usage: same_as_desktop.py TUVO-PAGE-LAYOUT BUILD/web
"""

import asyncio
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Failure, log, page_root  # noqa: E402
from play import Run  # noqa: E402

# "calc(208 * var(--px))": 208 of the window's pixels at 100 %.
CALC = re.compile(r"calc\((-?[0-9.]+(?:e[+-]?[0-9]+)?) \* var\(--px\)\)")
# How far a drawn place or size may be from the desktop's, in CSS pixels: the
# browser places boxes in 1/64 px steps. A desktop pixel is drawn about a CSS
# pixel wide or more at every size below, so a place one pixel off fails.
TOLERANCE = 0.1

# The sizes the page is drawn at (CSS px; touch: a phone's coarse pointer),
# and what each shows: the splash, the toy, the display strip pinned at the
# top of a phone held sideways, the farewell.
LAPTOP, PHONE, SIDEWAYS = (1280, 800, False), (390, 844, True), (844, 390, True)

# Every element a rule of layout.css matches, as drawn now: its box against
# its containing block's padding box, the computed values of the rule's
# properties, and the content box of its window (the nearest element that
# layout.css gives the desktop's --width), whose width sets the scale.
MEASURE = r"""
((rules, windows) => {
  const px = (v) => parseFloat(v) || 0;
  const padding = (e) => {
    const r = e.getBoundingClientRect(), s = getComputedStyle(e);
    return { left: r.left + px(s.borderLeftWidth), top: r.top + px(s.borderTopWidth) };
  };
  const content = (e) => {
    const r = e.getBoundingClientRect(), s = getComputedStyle(e);
    return { width: r.width - px(s.borderLeftWidth) - px(s.borderRightWidth) - px(s.paddingLeft) - px(s.paddingRight),
             height: r.height - px(s.borderTopWidth) - px(s.borderBottomWidth) - px(s.paddingTop) - px(s.paddingBottom) };
  };
  const found = [];
  for (const [selector, properties] of rules) {
    const all = [...document.querySelectorAll(selector)];
    if (!all.length) found.push({ selector, missing: true });
    all.forEach((e, index) => {
      if (!e.getClientRects().length) return;  // not drawn now
      const own = windows.find((w) => e.matches(w));
      const window = own ? e : e.parentElement.closest(windows.join(', '));
      const r = e.getBoundingClientRect();
      const parent = e.offsetParent ? padding(e.offsetParent) : { left: 0, top: 0 };
      const s = getComputedStyle(e);
      const style = {};
      for (const p of properties) if (!p.startsWith('--')) style[p] = s.getPropertyValue(p);
      found.push({ selector, index, window: window && windows.find((w) => window.matches(w)),
                   scale: window && content(window),
                   box: { left: r.left - parent.left, top: r.top - parent.top, width: r.width, height: r.height },
                   style });
    });
  }
  return found;
})(%s, %s)
"""


def rules_of(css):
    """The top-level rules of layout.css: [(selector, {property: value})].
    Those under @container and @media keep the toy from shrinking below a
    finger's size; page_promises.py's key_sizes measures what they promise."""
    css = re.sub(r"/\*.*?\*/", "", css, flags=re.S)
    rules, at = [], 0
    while True:
        opening = css.find("{", at)
        if opening < 0:
            return rules
        depth, end = 1, opening + 1
        while depth:
            depth += {"{": 1, "}": -1}.get(css[end], 0)
            end += 1
        prelude, body = css[at:opening].strip(), css[opening + 1:end - 1]
        if not prelude.startswith("@"):
            declarations = (part.split(":", 1) for part in body.split(";") if part.strip())
            rules.append((prelude, {name.strip(): value.strip() for name, value in declarations}))
        at = end


def numbers(text):
    return [float(n) for n in re.findall(r"-?[0-9.]+", text)]


def family(text):
    return [name.strip().strip('"\'') for name in text.split(",")]


def lengths(want, got, px):
    """Problems of a computed value of lengths (and words such as auto)
    against the desktop's, token by token: calc(N * var(--px)) is N * px."""
    wanted, shown = re.findall(r"calc\([^)]*\)\)|\S+", want), got.split()
    if len(wanted) != len(shown):
        return [f"is {got!r}, not {want!r}"]
    problems = []
    for w, g in zip(wanted, shown):
        calc = CALC.fullmatch(w)
        if calc or re.fullmatch(r"-?[0-9.]+", w):
            target = float(calc.group(1)) * px if calc else float(w)
            if not g.endswith("px") or abs(float(g[:-2]) - target) > TOLERANCE:
                problems.append(f"is {got!r}, not {target:.2f}px ({want})")
        elif w != g:
            problems.append(f"is {got!r}, not {want!r}")
    return problems


def check(found, rules, where):
    """Problems of the elements drawn at `where` against the rules."""
    sizes = {selector: props for selector, props in rules if "--width" in props}
    declared = dict(rules)
    problems = []
    for item in found:
        selector = item["selector"]
        if item.get("missing"):
            continue  # told once, after every size
        name = f"{where}: {selector}" + (f" #{item['index'] + 1}" if item["index"] else "")
        if not item["window"]:
            problems.append(f"{name} is drawn outside the windows layout.css sizes")
            continue
        width = float(sizes[item["window"]]["--width"])
        px = item["scale"]["width"] / width
        for prop, want in declared[selector].items():
            got = item["style"].get(prop, "")
            if prop == "--width":
                continue  # the scale itself
            if prop == "--height":
                # The window keeps the desktop's proportions.
                if abs(item["scale"]["height"] - float(want) * px) > TOLERANCE:
                    problems.append(f"{name} is {item['scale']['height']:.2f} px high, not {float(want) * px:.2f} "
                                    f"({want} of its {width:g} pixels' width)")
            elif prop in ("left", "top", "width", "height"):
                target = float(CALC.fullmatch(want).group(1)) * px
                if abs(item["box"][prop] - target) > TOLERANCE:
                    problems.append(f"{name}'s {prop} is {item['box'][prop]:.2f} px, not {target:.2f} ({want})")
            elif prop in ("font-size", "line-height", "background-position", "background-size"):
                problems += [f"{name}'s {prop} {p}" for p in lengths(want, got, px)]
            elif prop in ("color", "background-color"):
                if numbers(got) != numbers(want) and numbers(got) != numbers(want) + [1.0]:
                    problems.append(f"{name}'s {prop} is {got}, not {want}")
            elif prop == "font-family":
                if family(got) != family(want):
                    problems.append(f"{name}'s {prop} is {got}, not {want}")
            elif prop == "font-weight":
                if got != {"bold": "700", "normal": "400"}[want]:
                    problems.append(f"{name}'s {prop} is {got}, not {want}")
            elif prop == "text-align":
                if got != want:
                    problems.append(f"{name}'s {prop} is {got}, not {want}")
            else:
                problems.append(f"{name}: this test does not know how to check {prop}: {want}")
    return problems


async def draw(run, rules, windows):
    p = run.page
    await p.evaluate("document.fonts.ready.then(() => new Promise((r) => requestAnimationFrame(() => "
                     "requestAnimationFrame(r))))", await_promise=True)
    return await p.evaluate(MEASURE % (json.dumps([[s, list(props)] for s, props in rules]), json.dumps(windows)))


async def drawn(run, made, problems):
    """Adds to `problems` those of the page as drawn, against what
    tuvo-page-layout wrote."""
    p = run.page
    rules = rules_of(made["layout.css"])
    windows = [selector for selector, props in rules if "--width" in props]
    shown = set()

    async def measure(where):
        found = await draw(run, rules, windows)
        problems.extend(check(found, rules, where))
        shown.update(item["selector"] for item in found if not item.get("missing"))
        log(run.name, f"{where}: {sum(not item.get('missing') for item in found)} elements measured")

    await p.viewport(*LAPTOP)
    await run.open()
    await p.wait_for("!document.getElementById('splash').hidden", 20, "the splash")
    # Each text and outline of the desktop's in its element.
    texts = json.loads(made["texts.json"])
    page_texts = await p.evaluate(
        "((ids) => Object.fromEntries(ids.map((id) => { const e = document.getElementById(id);"
        " return [id, !e ? null : e.localName === 'clippath' || e.localName === 'clipPath'"
        " ? e.querySelector('path').getAttribute('d') : e.textContent]; })))(" + json.dumps(list(texts)) + ")")
    for key, text in texts.items():
        if page_texts.get(key) != text:
            problems.append(f"the page's #{key} holds {page_texts.get(key)!r}, not the desktop's {text!r}")
    await measure("the splash on a laptop")
    await run.lets_go()
    cells = int(re.search(r"displayCells: (\d+)", made["layout.js"]).group(1))
    shown_cells = await p.evaluate("document.querySelectorAll('#display .cell').length")
    if shown_cells != cells:
        problems.append(f"the display has {shown_cells} cells, not the desktop's {cells}")
    await measure("the toy on a laptop")
    await p.viewport(*PHONE)
    await measure("the toy on a phone")
    await p.viewport(*SIDEWAYS)
    try:
        await p.wait_for("!document.getElementById('pin').hidden", 10)
    except Failure:
        problems.append("a phone held sideways does not pin the display at the top (its keys are not where "
                        "layout.css puts them?)")
    await measure("the toy on a phone held sideways")
    await p.viewport(*LAPTOP)
    await run.switch_on()
    await p.zone("Off")
    await p.wait_for("!document.getElementById('farewell').hidden", 10, "the farewell")
    await measure("the farewell on a laptop")
    for selector, _ in rules:
        if selector not in shown:
            problems.append(f"the page never draws {selector} (layout.css places it)")


def made_now(tool):
    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run([tool, fresh], check=True)
        return {name: open(os.path.join(fresh, name), encoding="utf-8").read()
                for name in ("layout.css", "layout.js", "texts.json")}


def files(made, page):
    """Problems of the page's files against what tuvo-page-layout wrote."""
    problems = []
    try:
        if open(os.path.join(page, "layout.css"), encoding="utf-8").read() != made["layout.css"]:
            problems.append(f"{page}/layout.css is not what tuvo-page-layout writes now (make web builds it again)")
    except OSError as error:
        problems.append(f"the page has no layout.css: {error}")
    scripts = [name for name in sorted(os.listdir(page)) if name.endswith((".js", ".mjs"))]
    if not any(made["layout.js"] in open(os.path.join(page, name), encoding="utf-8").read() for name in scripts):
        problems.append(f"none of the page's scripts holds layout.js as tuvo-page-layout writes it now "
                        f"(make web builds it again): {', '.join(scripts)}")
    index = open(os.path.join(page, "index.html"), encoding="utf-8").read()
    for left in sorted(set(re.findall(r"@[a-z0-9-]+@", index))):
        problems.append(f"the page's index.html still holds {left}")
    return problems


async def run_test(tool, page):
    made = made_now(tool)
    problems = files(made, page)
    async with Run("same_as_desktop", page, *LAPTOP[:2]) as run:
        try:
            await drawn(run, made, problems)
            run.check_clean()
        except Failure:
            log(run.name, "the page's console:\n    " + "\n    ".join(run.page.lines()[-30:]))
            for problem in problems:
                print(problem, file=sys.stderr)
            raise
    return problems


def main(tool, page):
    try:
        page = page_root([sys.argv[0], page])
        problems = asyncio.run(run_test(tool, page))
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"FAIL: {len(problems)} differences from the desktop's layout", file=sys.stderr)
        return 1
    print("ok: the page's files are what tuvo-page-layout writes now, and the page draws its layout, texts and outlines")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:3]))
