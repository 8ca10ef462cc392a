#!/usr/bin/python3
"""The page checked by axe-core (tests/web/npm, installed by make setup) in
headless chromium, on every screen a player meets: the splash, the toy
switched on, each window the bar's buttons open, the word list's report and
the farewell. Any violation fails the run, each told by its rule, impact and
the elements it names:

    a11y.py BUILD/web [SCENARIO]

Scenarios: phone (a phone upright), laptop (a laptop's window).

The bar is walked as it stands: every enabled button of #bar with a
data-action is pressed and must open a window ([data-window]), so that a
window added to the page later is checked with no change here; only the
actions listed in NO_WINDOW open none.
"""

import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Failure, log  # noqa: E402
from play import choose_list, main, write  # noqa: E402

AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "npm", "node_modules", "axe-core", "axe.min.js")

# Bar actions that open no window of the page: the file chooser of a word
# list or a record, and a record's download.
NO_WINDOW = {"words", "built-in", "open-record", "save-record"}
# The bar's actions that open a menu of the bar: checked open, and left open
# (or opened again) for the actions inside it.
MENUS = {"player": "player-menu"}

# Whether a window of the page is showing: a dialog open, or another element
# not hidden, with a box.
SHOWING = ("(w) => (w.tagName === 'DIALOG' ? w.open : !w.hidden) && "
           "w.getBoundingClientRect().width > 0 && w.getBoundingClientRect().height > 0")

# axe run on the whole document as it shows now; its violations, and what it
# could not decide, as plain data.
CHECK = r"""
(async () => {
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  await frames();
  const result = await axe.run(document);
  const told = (list) => list.map((v) => ({
    id: v.id, impact: v.impact, help: v.help,
    nodes: v.nodes.map((n) => ({ target: n.target.join(' '), summary: n.failureSummary || '' })),
  }));
  return { violations: told(result.violations), incomplete: told(result.incomplete) };
})()
"""


class Checker:
    """axe in the page (loaded again after every navigation), and the
    violations of every screen checked, by the screen's name."""

    def __init__(self, run):
        self.run = run
        self.found = []  # (screen, violation)
        self.screens = []
        if not os.path.isfile(AXE):
            raise Failure(f"{AXE} is missing: make setup installs it (npm ci in tests/web/npm)")
        with open(AXE, encoding="utf-8") as f:
            self.source = f.read()

    async def check(self, screen):
        p = self.run.page
        if await p.evaluate("typeof window.axe") != "object":
            # Through DevTools: the page's Content-Security-Policy governs the
            # page's own scripts, not what the debugger evaluates.
            await p.evaluate(self.source + "\n;void 0")
            if await p.evaluate("typeof window.axe") != "object":
                raise Failure("axe-core did not load into the page")
        result = await p.evaluate(CHECK, await_promise=True)
        violations = result["violations"]
        self.screens.append(screen)
        for violation in violations:
            self.found.append((screen, violation))
        log(self.run.name, f"{screen}: {len(violations)} violation(s)")
        # What axe could not decide (a text's contrast over a picture, say)
        # is told, for a person to look at, and fails nothing.
        for v in result["incomplete"]:
            log(self.run.name, f"    to look at: {v['id']}: {v['help']}: " + ", ".join(n["target"] for n in v["nodes"]))

    def verdict(self):
        if not self.found:
            log(self.run.name, "ok: no violation on " + ", ".join(self.screens))
            return
        lines = [f"{len(self.found)} violation(s):"]
        for screen, v in self.found:
            lines.append(f"{screen}: {v['id']} ({v['impact']}): {v['help']}")
            for node in v["nodes"]:
                summary = " ".join(node["summary"].split())
                lines.append(f"    {node['target']}  -- {summary}")
        raise Failure("\n  ".join(lines))


async def showing_windows(p):
    return await p.evaluate(f"[...document.querySelectorAll('[data-window]')].filter({SHOWING})"
                            ".map((w) => w.dataset.window)")


async def wait_window(p, before, what):
    """The name of a window that shows now and did not before."""
    await p.wait_for(f"[...document.querySelectorAll('[data-window]')].some((w) => ({SHOWING})(w) && "
                     f"!{json.dumps(before)}.includes(w.dataset.window))", 20, what)
    return [w for w in await showing_windows(p) if w not in before][0]


async def close_window(p, window):
    await p.click(f'[data-window="{window}"] .close')
    await p.wait_for(f"!({SHOWING})(document.querySelector('[data-window=\"{window}\"]'))", 10,
                     f"the {window} window closed by its Close")


async def every_screen(run):
    p = run.page
    axe = Checker(run)
    await run.open()
    await p.wait_for("document.getElementById('letsgo').getBoundingClientRect().width > 0", 30, "the splash")
    await axe.check("the splash")
    await run.lets_go()
    await axe.check("the toy")
    await run.switch_on()
    await axe.check("the toy switched on")

    # A record to report on and to chart.
    folder = tempfile.mkdtemp(prefix="tuvo-web-record-")
    record = write(folder, "record.tsv", "time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n" +
                   "2026-12-10T09:00:00+00:00\tspell\tA\tCAT\tspelled out\tX,Y\tbuilt-in\n" +
                   "2026-12-11T09:00:00+00:00\tspell\tB\tHOUSE\tright first try\tHOUSE\tbuilt-in\n" +
                   "2026-12-11T09:05:00+00:00\tmystery\t\tZEBRA\twon\tE,Z\tbuilt-in\n")
    node = await p.send("DOM.getDocument")
    found = await p.send("DOM.querySelector", nodeId=node["root"]["nodeId"], selector="#record-file")
    await p.send("DOM.setFileInputFiles", files=[record], nodeId=found["nodeId"])
    window = await wait_window(p, [], "the report of the record opened")
    await axe.check(f"the {window} window (a record opened)")
    await close_window(p, window)

    actions = await p.evaluate("[...document.querySelectorAll('#bar [data-action]')]"
                               ".map((b) => [b.dataset.action, b.disabled || b.getAttribute('aria-disabled') === 'true'])")
    opened = []
    for action, disabled in actions:
        if disabled or action in NO_WINDOW:
            log(run.name, f"bar action {action}: " + ("disabled" if disabled else "opens no window"))
            continue
        # An action inside a menu that an action before it closed: the menu opened again.
        for menu_action, menu in MENUS.items():
            if await p.evaluate(f"!!document.querySelector('#{menu} [data-action=\"{action}\"]') && "
                                f"document.getElementById('{menu}').hidden"):
                await p.click(f'#bar [data-action="{menu_action}"]')
                await p.wait_for(f"!document.getElementById('{menu}').hidden", 10, f"the bar's {menu_action} menu")
        before = await showing_windows(p)
        await p.click(f'#bar [data-action="{action}"]')
        if action in MENUS:
            await p.wait_for(f"!document.getElementById('{MENUS[action]}').hidden", 10, f"the bar's {action} menu")
            await axe.check(f"the bar's {action} menu")
            continue
        window = await wait_window(p, before, f"a window opened by the bar's {action} (if it opens none, "
                                              f"add it to NO_WINDOW in {os.path.basename(__file__)})")
        await axe.check(f"the {window} window (bar: {action})")
        await close_window(p, window)
        opened.append(window)
    if not opened:
        raise Failure(f"no bar button opened a window: {actions}")

    # The word list's report, from a list with faults.
    folder = tempfile.mkdtemp(prefix="tuvo-web-lists-")
    bad = write(folder, "broken.txt", "cat\ndog5\n" + "".join(f"b{i}d\n" for i in range(40)))
    before = await showing_windows(p)
    await choose_list(p, bad)
    window = await wait_window(p, before, "the word list's report")
    await axe.check(f"the {window} window (a list with faults)")
    await close_window(p, window)

    await p.zone("Off")
    await p.wait_for("!document.getElementById('farewell').hidden", 10, "the farewell")
    await axe.check("the farewell")
    axe.verdict()


async def phone(run):
    """A phone upright (390 by 844 CSS px)."""
    await every_screen(run)


async def laptop(run):
    """A laptop's window (1366 by 768 CSS px)."""
    await run.page.viewport(1366, 768)
    await every_screen(run)


SCENARIOS = {f.__name__: f for f in (phone, laptop)}


if __name__ == "__main__":
    main(SCENARIOS)
