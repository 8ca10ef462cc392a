#!/usr/bin/python3
"""The page played in headless chromium with real mouse and key events,
judged from its trace (?trace): the desktop's scenarios, in the browser.

    play.py BUILD/web SCENARIO

Scenarios: spell_turn, say_it_stopped, mystery_and_code, keyboard_play,
bad_list, voice_loading, own_words, offline, page_rules.
"""

import asyncio
import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import NO_SPEECH, Failure, Page, StaticServer, log, page_root  # noqa: E402

PRAISE = re.compile(r"tuvo\.voice: play sounds\\(that is correct|you are correct|you are right|that is right)\.wav")
INTRO = re.compile(r"tuvo\.voice: play sounds\\(spell|now spell|next spell)\.wav")
WORD = re.compile(r"tuvo\.voice: play sounds\\words\\([A-Z']+)\.wav")


class Run:
    """The page served from a sub-path (/web/) of a server of the test's own."""

    def __init__(self, name, root, width=390, height=844, held=()):
        self.name = name
        self.root = root
        self.server = StaticServer(os.path.dirname(root), held)
        self.url = f"http://127.0.0.1:{self.server.port}/{os.path.basename(root)}/"
        self.page = Page(name, width, height)

    async def __aenter__(self):
        await self.page.start()
        await self.page.send("Page.addScriptToEvaluateOnNewDocument", source=NO_SPEECH)
        return self

    async def __aexit__(self, *exc):
        await self.page.stop()
        self.server.stop()

    async def open(self, query="?trace"):
        await self.page.goto(self.url + query)

    async def lets_go(self):
        p = self.page
        await p.click("#letsgo")
        await p.wait_for("!document.getElementById('toy').hidden && document.querySelectorAll('#toy button.zone').length === 40",
                         30, "the toy with its 40 keys")

    async def switch_on(self):
        await self.press("On", 'tuvo.display: show "SPELL  A"')

    async def toy_on(self, query="?trace"):
        """The page opened, "Lets Go!", and ON."""
        await self.open(query)
        await self.lets_go()
        await self.switch_on()

    async def press(self, zone, line):
        """Clicks `zone` and waits for the trace line holding `line`."""
        mark = self.page.mark()
        await self.page.zone(zone)
        await self.page.wait_trace(mark, line)

    def check_clean(self):
        p = self.page
        if p.exceptions:
            raise Failure("the page threw: " + "; ".join(p.exceptions))
        foreign = [u for u in p.requests if not u.startswith(f"http://127.0.0.1:{self.server.port}/")
                   and not u.startswith("data:") and not u.startswith("blob:")]
        if foreign:
            raise Failure("requests left the page's origin: " + ", ".join(foreign))


def last_word(lines):
    words = [WORD.search(line).group(1) for line in lines if WORD.search(line)]
    if not words:
        raise Failure("no word in the trace")
    return words[-1]


async def spell_turn(run):
    """ON, level C, GO, the word typed by clicks and praised; the next word
    answered wrong twice and spelled out letter by letter."""
    p = run.page
    await run.toy_on()
    await run.press("C", 'tuvo.display: show "SPELL  C"')

    mark = p.mark()
    await p.zone("Go")
    await p.wait_line(mark, WORD.search, what="a word")
    word = last_word(p.lines(mark))
    log(run.name, f"the toy says {word}")
    mark = p.mark()
    for letter in word:
        await p.zone("Comma" if letter == "'" else letter)
    await p.zone("Enter")
    await p.wait_line(mark, PRAISE.search, what="a praise")
    for i in range(1, len(word) + 1):
        if f'tuvo.display: show "{word[:i]}"' not in p.lines(mark):
            raise Failure(f'the display never showed "{word[:i]}" while {word} was typed')

    # The word after the praise (the toy may draw the same word again: only
    # the letters' clips came since the mark before it).
    await p.wait_line(mark, WORD.search, 30, "a second word")
    second = last_word(p.lines(mark))
    log(run.name, f"next the toy says {second}")
    mark = p.mark()
    for letter in second[:-1]:
        await p.zone("Comma" if letter == "'" else letter)
    await p.zone("Enter")
    await p.wait_trace(mark, "tuvo.voice: play sounds\\wrong try again.wav")
    await p.wait_trace(mark, f"tuvo.voice: play sounds\\words\\{second}.wav")
    mark = p.mark()
    await p.zone("X")
    await p.zone("Enter")
    await p.wait_trace(mark, "tuvo.voice: play sounds\\that is incorrect.wav")
    await p.wait_line(mark, INTRO.search, 40, "the next intro")

    lines = [line for line in p.toy_lines(mark)
             if not line.startswith(("tuvo.keys:", "tuvo.record:")) and 'show ""' not in line]
    start = next(i for i, line in enumerate(lines) if line.endswith("that is incorrect.wav"))
    end = next(i for i, line in enumerate(lines) if i > start and INTRO.search(line))
    expected = ["tuvo.voice: play sounds\\that is incorrect.wav",
                "tuvo.voice: play sounds\\the correct spelling of.wav",
                f"tuvo.voice: play sounds\\words\\{second}.wav",
                "tuvo.voice: play sounds\\is.wav"]
    for i in range(1, len(second) + 1):
        expected += [f'tuvo.display: show "{second[:i]}"', f"tuvo.voice: play sounds\\{second[i - 1]}.wav"]
    expected.append(f"tuvo.voice: play sounds\\words\\{second}.wav")
    if lines[start:end] != expected:
        raise Failure("the spell-out is not the word, its letters one by one, then the word:\n  expected:\n    " +
                      "\n    ".join(expected) + "\n  got:\n    " + "\n    ".join(lines[start:end]))
    log(run.name, f"ok: {word} praised; {second} spelled out letter by letter")


async def say_it_stopped(run):
    """SAY IT and GO: words shown and spoken; SAY IT clicked while a word is
    spoken waits for the pump point, then stops the run for good."""
    p = run.page
    await run.toy_on()
    await run.press("Sayit", 'tuvo.display: show "SAY IT A"')
    mark = p.mark()
    await p.zone("Go")
    await p.wait_line(mark, WORD.search, 30, "the first word of Say It")
    await p.wait_trace(p.mark(), "tuvo.voice: play sounds\\say it.wav", 10)
    # While "say it" and its pause run, the click waits in the page's queue.
    clicked = p.mark()
    await p.zone("Sayit")
    await asyncio.sleep(0.5)
    if any(line == "tuvo.keys: click Sayit" for line in p.lines(clicked)):
        raise Failure("SAY IT ran in the middle of the toy's pause instead of waiting for its turn")
    await p.wait_trace(clicked, "tuvo.keys: click Sayit", 10)
    stop = p.mark()
    await asyncio.sleep(6)
    after = p.toy_lines(stop)
    spoken = [line for line in after if "say it.wav" in line or WORD.search(line)]
    if spoken:
        raise Failure("Say It went on after SAY IT stopped it: " + "; ".join(spoken))
    log(run.name, "ok: SAY IT waited for the pump point and stopped the run")


async def mystery_and_code(run):
    """A Mystery Word game guessed to its end, then Secret Code both ways, a
    double click typing its letter twice."""
    p = run.page
    await run.toy_on()
    mark = p.mark()
    await p.zone("Word")
    board_line = await p.wait_line(mark, lambda line: re.fullmatch(r'tuvo\.display: show "_{5,8}"', line), 30, "the board")
    board = board_line.split('"')[1]
    log(run.name, f"the board: {board}")
    outcome = None
    for letter in "EAOIRTNSLCUDPMHGBFYWKVXZJQ":
        await p.zone(letter)
        await p.wait_trace(mark, f"tuvo.keys: click {letter}", 30)
        outcome = next((line for line in p.lines(mark) if re.search(r"play sounds\\(you win|i win)\.wav", line)), None)
        if outcome:
            break
    if not outcome:
        outcome = await p.wait_line(mark, lambda line: re.search(r"play sounds\\(you win|i win)\.wav", line), 20)
    boards = [line.split('"')[1] for line in p.toy_lines(mark)
              if re.fullmatch(r'tuvo\.display: show "[A-Z_]+"', line)]
    if any(len(b) != len(board) for b in boards):
        raise Failure(f"a board of another length than {len(board)}: {boards}")
    before_end = []
    for line in p.toy_lines(mark):
        if re.search(r"(you win|i win)\.wav", line):
            break
        before_end.append(line)
    final = [line.split('"')[1] for line in before_end if re.fullmatch(r'tuvo\.display: show "[A-Z_]+"', line)][-1]
    if not re.fullmatch(r"[A-Z]+", final) or len(final) != len(board):
        raise Failure(f"the game ended without the word on the display (last shown: {final!r})")
    log(run.name, f"ok: {outcome.rsplit(chr(92), 1)[-1]} with {final}")

    # The double L as one double click: a letter clicked twice quickly is typed twice.
    text = "HELLO'S"
    mark = p.mark()
    await p.zone("Code")
    await p.zone("H")
    await p.zone("E")
    await p.double_click('#toy button[data-zone="L"]')
    for c in "O'S":
        await p.zone("Comma" if c == "'" else c)
    await p.wait_trace(mark, f'tuvo.display: show "{text}"')
    mark = p.mark()
    await p.zone("Enter")
    coded = (await p.wait_line(mark, lambda line: line.startswith('tuvo.display: show "'))).split('"')[1]
    if len(coded) != len(text) or coded == text or coded[5] != "'" or coded[2] != coded[3]:
        raise Failure(f'"{text}" coded to "{coded}"')
    if any(a == b for a, b in zip(text, coded) if a != "'"):
        raise Failure(f'"{text}" coded to "{coded}": a letter stands for itself')
    mark = p.mark()
    await p.zone("Enter")
    decoded = (await p.wait_line(mark, lambda line: line.startswith('tuvo.display: show "'))).split('"')[1]
    if decoded != text:
        raise Failure(f'"{coded}" decoded to "{decoded}", not "{text}"')
    log(run.name, f'ok: "{text}" -> "{coded}" -> "{decoded}"')


async def keyboard_play(run):
    """The splash taken by a key; ON by the digit 9, a level letter, GO by F2,
    the word typed and Return: the clicks are the keys, in order. A held key
    presses once; Ctrl or Alt with a key presses nothing; neither a digit nor
    F1 is OFF."""
    p = run.page
    await run.open()
    await p.key("Return")
    await p.wait_for("!document.getElementById('toy').hidden && document.querySelectorAll('#toy button.zone').length === 40",
                     30, "the toy, after a key on the splash")
    mark = p.mark()
    await p.key("9")
    await p.wait_trace(mark, 'tuvo.display: show "SPELL  A"')
    await p.key("c")
    await p.wait_trace(mark, 'tuvo.display: show "SPELL  C"')
    # Ctrl+D, Alt+B and a held E: one E, nothing else.
    quiet = p.mark()
    await p.key("d", modifiers=2)
    await p.key("b", modifiers=1)
    await p.key("e", repeat=True)
    await p.key("Backspace")
    await p.wait_trace(quiet, "tuvo.keys: click Erase")
    clicks = [line for line in p.lines(quiet) if line.startswith("tuvo.keys:")]
    if clicks != ["tuvo.keys: click E", "tuvo.keys: click Erase"]:
        raise Failure(f"Ctrl+D, Alt+B, a held E and Backspace gave {clicks}")

    mark = p.mark()
    await p.key("F2")
    await p.wait_line(mark, WORD.search, what="a word")
    word = last_word(p.lines(mark))
    log(run.name, f"the toy says {word}")
    mark = p.mark()
    await p.type(word.lower())
    await p.key("Return")
    await p.wait_line(mark, PRAISE.search, 30, "a praise")
    clicks = [line.removeprefix("tuvo.keys: click ") for line in p.lines(mark) if line.startswith("tuvo.keys:")]
    expected = ["Comma" if c == "'" else c for c in word] + ["Enter"]
    if clicks != expected:
        raise Failure(f"typed {word}: the clicks were {clicks}, not {expected}")

    # The digits 1 to 9 press the top row from GO on; no key presses OFF (F1
    # is help everywhere, and no stray key may end the game): a click does.
    table = await p.evaluate("JSON.stringify([...document.querySelectorAll('#toy button.zone')].slice(0, 10)"
                             ".map(b => b.dataset.zone))")
    if table != '["Off","Go","Replay","Repeaet","Clue","Word","Code","Letter","Sayit","On"]':
        raise Failure(f"the top row is {table}")
    mark = p.mark()
    await p.key("F1")
    await p.wait_for("document.querySelector('[data-window=keys]').open", 10, "the keyboard keys window after F1")
    await p.key("Escape")
    await p.wait_for("!document.querySelector('[data-window=keys]').open", 10, "the keys window closed by Escape")
    if [line for line in p.lines(mark) if line.startswith("tuvo.keys:")]:
        raise Failure(f"F1 pressed a key: {p.lines(mark)}")
    await p.zone("Off")
    await p.wait_for("!document.getElementById('farewell').hidden", 10, "the farewell after OFF")
    await p.wait_trace(mark, "tuvo.keys: click Off")
    await p.key("Return")
    await p.wait_for("!document.getElementById('splash').hidden", 10, "the splash after the farewell")
    log(run.name, f"ok: {word} typed on the keyboard and praised; F1 showed the keys and pressed none, OFF said goodbye")


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


async def choose_list(page, path):
    node = await page.send("DOM.getDocument")
    found = await page.send("DOM.querySelector", nodeId=node["root"]["nodeId"], selector="#words-file")
    await page.send("DOM.setFileInputFiles", files=[path], nodeId=found["nodeId"])


async def drop_list(page, path):
    x, y = await page.centre("#toy")
    data = {"items": [], "files": [path], "dragOperationsMask": 1}
    for kind in ("dragEnter", "dragOver", "drop"):
        await page.send("Input.dispatchDragEvent", type=kind, x=x, y=y, data=data)


async def report(page):
    await page.wait_for("!document.getElementById('list-report').hidden", 20, "the list's report")
    text = await page.evaluate("document.getElementById('list-report').innerText")
    await page.evaluate("document.getElementById('list-report').hidden = true")
    return text


async def bad_list(run):
    """A list with problems: each shown by line, the alert, and the toy keeps
    its words and its state. Without a local English voice a list of new
    words is refused the same way."""
    p = run.page
    folder = tempfile.mkdtemp(prefix="tuvo-web-lists-")
    await run.toy_on()
    bad = write(folder, "broken.txt", "cat\ndog5\n\n[E]\nelephants\n")
    mark = p.mark()
    await choose_list(p, bad)
    text = await report(p)
    for expected in ("broken.txt:2:", "broken.txt:4:", "broken.txt:5:", "not used"):
        if expected not in text:
            raise Failure(f"the report of the broken list has no {expected!r}:\n{text}")
    await p.wait_trace(mark, "tuvo.voice: alert")
    # Nothing changed: the toy is still on at level A, with its own words.
    mark = p.mark()
    await p.zone("Go")
    await p.wait_line(mark, WORD.search, what="a built-in word after the refused list")
    if await p.evaluate("tuvoPage.metrics.ownWordsSaid.length") != 0:
        raise Failure("a refused list's words were spoken")
    log(run.name, "ok: the broken list named lines 2, 4 and 5 and changed nothing")


async def voice_loading(run):
    """The first list with words that have no clip fetches the toy's voice,
    the bar showing how far it is; then the words are said in it."""
    p = run.page
    folder = tempfile.mkdtemp(prefix="tuvo-web-lists-")
    await run.toy_on()
    await choose_list(p, write(folder, "ours.txt", "zebra\nyacht\nkayak\nquartz\n"))
    text = await report(p)
    if "4 words" not in text:
        raise Failure(f"the list's report: {text}")
    await p.wait_for("!document.getElementById('loading').hidden && "
                     "document.getElementById('loading-text').textContent.startsWith('Loading the voice')",
                     20, "the voice's progress in the bar")
    run.server.release("tuvo-speech.wasm")
    await p.wait_for("document.getElementById('loading').hidden", 60, "the voice loaded")
    mark = p.mark()
    await p.zone("Go")
    said = last_word([await p.wait_line(mark, WORD.search, what="an own word")])
    await p.wait_for(f"tuvoPage.metrics.ownWordsSaid.includes({said!r})", 20, f"{said} said in the toy's voice")
    log(run.name, f"ok: the voice came with a progress bar; {said} said in it")


async def own_words(run):
    """A good list dropped while the toy speaks waits its turn, then leaves the
    toy as ON does; its words are said in the toy's own voice, with no speech
    of the browser's at all (it is taken away), and the next clip cuts them."""
    p = run.page
    folder = tempfile.mkdtemp(prefix="tuvo-web-lists-")
    words = ["ZEBRA", "YACHT", "KAYAK", "QUARTZ", "WALRUS", "HIPPO", "BADGER", "LEMUR"]
    good = write(folder, "our words.txt", "# this week\n" + "".join(w.lower() + "\n" for w in words))
    await run.toy_on()
    mark = p.mark()
    await p.zone("Go")
    await p.wait_trace(mark, "tuvo.voice: play sounds\\")
    await drop_list(p, good)
    text = await report(p)
    if "8 words" not in text:
        raise Failure(f"the good list's report: {text}")
    # Taken in its turn: after the GO handler's word, then as ON (the chime, SPELL A).
    lines = p.toy_lines(mark)
    word_at = next((i for i, line in enumerate(lines) if WORD.search(line)), None)
    on_at = next((i for i, line in enumerate(lines) if i > (word_at or 0) and line == 'tuvo.display: show "SPELL  A"'), None)
    if word_at is None or on_at is None:
        raise Failure("the list did not wait for the GO handler's word, then act as ON:\n    " + "\n    ".join(lines))
    mark = p.mark()
    await p.zone("Go")
    said = last_word([await p.wait_line(mark, WORD.search, what="an own word")])
    if said not in words:
        raise Failure(f"GO said {said}, not a word of the list")
    await p.wait_for(f"tuvoPage.metrics.ownWordsSaid.includes({said!r})", 30, f"{said} said in the toy's voice")
    starts = await p.evaluate("tuvoPage.metrics.starts.length")
    mark = p.mark()
    await p.zone("On")
    await p.wait_line(mark, re.compile(r"play sounds\\on\d\.wav").search, what="the ON chime")
    await p.wait_for(f"tuvoPage.metrics.starts.length > {starts}", 10, "the chime started over the word")
    log(run.name, f"ok: the dropped list waited its turn; {said} said in the toy's voice")


async def offline(run):
    """The first visit fills the service worker's cache; a reload with the
    server gone still gives the toy, with sound."""
    p = run.page
    await run.open()
    await p.wait_for("navigator.serviceWorker.controller !== null || "
                     "navigator.serviceWorker.getRegistration().then(r => !!(r && r.active))", 30, "the service worker")
    await p.evaluate("navigator.serviceWorker.ready.then(() => true)", await_promise=True)
    await p.wait_for("caches.keys().then(k => k.length > 0)", 30, "the cache")
    await p.evaluate("new Promise(r => setTimeout(r, 500))", await_promise=True)
    run.server.stop()
    log(run.name, "the server is gone; reloading")
    await p.reload()
    await run.lets_go()
    await run.switch_on()
    mark = p.mark()
    await p.zone("Go")
    await p.wait_line(mark, WORD.search, what="a word, offline")
    played = await p.evaluate("tuvoPage.metrics.clickToStart.length")
    if not played:
        raise Failure("no clip started offline")
    log(run.name, "ok: the page played with the network cut")


async def page_rules(run):
    """The page's own promises: 40 real buttons with the desktop's zone names
    and accessible names, the display's face, the About panel, the farewell
    back to the splash, and no request leaving the page's origin."""
    p = run.page
    await run.open()
    await run.lets_go()
    zones = await p.evaluate("[...document.querySelectorAll('#toy button.zone')].map(b => b.dataset.zone + '=' + b.getAttribute('aria-label'))")
    expected_names = ("Off Go Replay Repeaet Clue Word Code Letter Sayit On " +
                      " ".join(chr(c) for c in range(65, 91)) + " Comma Hash Erase Enter").split()
    if [z.split("=")[0] for z in zones] != expected_names:
        raise Failure(f"the zones are {zones}")
    labels = dict(z.split("=", 1) for z in zones)
    for name, label in (("Off", "Off"), ("Go", "Go"), ("Word", "Mystery word"), ("A", "Letter A")):
        if labels[name] != label:
            raise Failure(f"{name} is called {labels[name]!r}, not {label!r}")
    font = await p.evaluate("document.fonts.check('20px \"DSEG14 Classic\"') && getComputedStyle(document.querySelector('#display .cell')).fontFamily")
    if not font or "DSEG14" not in font:
        raise Failure(f"the display's face is {font!r}")
    await p.click("#about-button")
    about = await p.evaluate("document.getElementById('about').open && document.getElementById('about').innerText")
    if not about or "PolyForm Noncommercial License 1.0.0" not in about or "OFL-1.1" not in about:
        raise Failure("the About panel has no licence")
    # It opens at its top, its title focused, not scrolled down to its button.
    top = await p.evaluate("[document.activeElement.id, document.getElementById('about').scrollTop]")
    if top != ["about-title", 0]:
        raise Failure(f"the About panel opened with focus and scroll {top}, not on its title at the top")
    await p.click("#about-close")
    await run.switch_on()
    # "Lets Go!" was the gesture: the sound runs.
    state = await p.evaluate("tuvoPage.metrics.audio() && tuvoPage.metrics.audio().state")
    if state != "running":
        raise Failure(f"the audio is {state!r} after Lets Go! and ON")
    # A tap presses a key, as a click does.
    await p.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
    x, y = await p.centre('#toy button[data-zone="B"]')
    mark = p.mark()
    await p.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    await p.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    await p.wait_trace(mark, "tuvo.keys: click B", 10)
    await p.send("Emulation.setTouchEmulationEnabled", enabled=False)
    mark = p.mark()
    await p.zone("Off")
    await p.wait_for("!document.getElementById('farewell').hidden", 10, "the farewell")
    await p.click("#letmeout")
    await p.wait_for("!document.getElementById('splash').hidden", 10, "the splash again")
    await run.lets_go()
    await run.switch_on()
    log(run.name, "ok: buttons, names, font, About, sound, a tap, farewell and a second start")


SCENARIOS = {f.__name__: f for f in (spell_turn, say_it_stopped, mystery_and_code, keyboard_play, bad_list,
                                      voice_loading, own_words, offline, page_rules)}


async def run_scenarios(argv, scenarios, held=None):
    """Runs the scenarios named on the command line (all of them when none
    is), each in a browser of its own, from the page in argv[1]; `held` maps
    a scenario to the files the server holds back for it."""
    root = page_root(argv)
    for name in argv[2:] or list(scenarios):
        started = time.monotonic()
        async with Run(name, root, held=(held or {}).get(name, ())) as run:
            try:
                await scenarios[name](run)
                run.check_clean()
            except Failure:
                log(name, "the page's console:\n    " + "\n    ".join(run.page.lines()[-30:]))
                raise
        log(name, f"passed in {time.monotonic() - started:.1f} s")


def main(scenarios, held=None):
    """The command line of a scenario file: exit 1 with the failure told."""
    try:
        asyncio.run(run_scenarios(sys.argv, scenarios, held))
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)


# The files the server holds back for a scenario until it releases them.
HELD = {"voice_loading": ("tuvo-speech.wasm",)}

if __name__ == "__main__":
    main(SCENARIOS, HELD)
