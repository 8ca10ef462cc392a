#!/usr/bin/python3
"""The players and their records on the page, played in headless chromium
with real mouse and key events, judged from the trace and the page's windows.

    record.py BUILD/web SCENARIO     (TUVO_BIN: the desktop program, for desktop_report)

Scenarios: kill_mid_round, player_and_list_stay, desktop_report, review_round,
storage_faults, no_storage, record_files.
"""

import asyncio
import datetime
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import NO_SPEECH, Failure, Page, log  # noqa: E402
from play import PRAISE, WORD, choose_list, last_word, main, write  # noqa: E402

CHIME = re.compile(r"tuvo\.voice: play sounds\\on\d\.wav")
RECORD = re.compile(r"^tuvo\.record: ([A-Z']+) (right first try|right second try|spelled out|won|lost)$")
HEADER = "time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n"


async def spell_right(run):
    """GO, the word typed by clicks, ENTER: the word, once praised."""
    p = run.page
    mark = p.mark()
    await p.zone("Go")
    await p.wait_line(mark, WORD.search, what="a word")
    word = last_word(p.lines(mark))
    for letter in word:
        await p.zone("Comma" if letter == "'" else letter)
    await p.zone("Enter")
    await p.wait_line(mark, PRAISE.search, what="a praise")
    return word


async def stored_lines(page, player=""):
    """The record lines the page keeps for `player`, read from the browser's storage."""
    return [row["line"] for row in await page.stored_rows(player)]


async def set_file(page, selector, path):
    node = await page.send("DOM.getDocument")
    found = await page.send("DOM.querySelector", nodeId=node["root"]["nodeId"], selector=selector)
    await page.send("DOM.setFileInputFiles", files=[path], nodeId=found["nodeId"])


async def window_text(page, name, timeout=20):
    await page.wait_for(f"(() => {{ const w = document.querySelector('[data-window=\"{name}\"]');"
                        f" return w && !w.hidden && (w.tagName !== 'DIALOG' || w.open); }})()", timeout, f"the {name} window")
    return await page.evaluate(f"document.querySelector('[data-window=\"{name}\"]').innerText")


async def close_window(page, name):
    await page.click(f'[data-window="{name}"] .close')
    await page.wait_for(f"(() => {{ const w = document.querySelector('[data-window=\"{name}\"]');"
                        f" return w.hidden || (w.tagName === 'DIALOG' && !w.open); }})()", 10, f"the {name} window closed")


async def new_player(page, name):
    await page.click('[data-action="player"]')
    await page.wait_for("!document.getElementById('player-menu').hidden", 10, "the players' menu")
    await page.click('[data-action="new-player"]')
    await page.wait_for("document.getElementById('new-player').open", 10, "the new player window")
    await page.click("#new-player-name")
    await page.evaluate(f"document.getElementById('new-player-name').value = {name!r}")
    await page.click("#new-player-ok")


def day_line(days_ago, hour, rest):
    day = datetime.date.today() - datetime.timedelta(days=days_ago)
    offset = datetime.datetime.now().astimezone().strftime("%z")
    return f"{day.isoformat()}T{hour:02d}:00:00{offset[:3]}:{offset[3:]}\t{rest}\n"


def missed_record(words, days_ago=1):
    """A record whose Spell words `words` were each spelled out once."""
    return HEADER + "".join(day_line(days_ago, 9 + i % 10, f"spell\tA\t{w}\tspelled out\tX,Y\tbuilt-in")
                            for i, w in enumerate(words))


async def kill_mid_round(run):
    """A word judged, its trace line seen, the browser killed at once: after
    a restart on the same profile the word is in the record."""
    p = run.page
    await run.toy_on()
    mark = p.mark()
    word = await spell_right(run)
    line = await p.wait_line(mark, RECORD.search, what="the record's line")
    if line != f"tuvo.record: {word} right first try":
        raise Failure(f"the record's trace line is {line!r}, not for {word} right first try")
    await p.kill()
    again = Page(run.name, profile=p.profile)
    again.own_profile = True
    run.page = again
    await again.start()
    await again.send("Page.addScriptToEvaluateOnNewDocument", source=NO_SPEECH)
    await run.open()
    lines = await stored_lines(again)
    if not any(f"\tspell\t" in l and f"\t{word}\tright first try\t{word}\tbuilt-in" in l for l in lines):
        raise Failure(f"after the kill the record holds {lines}, not {word}")
    log(run.name, f"ok: {word} kept across a kill")


async def player_and_list_stay(run):
    """A new player, their own list: both stay across OFF and a reload; a
    name the desktop refuses is refused with its reason."""
    p = run.page
    folder = tempfile.mkdtemp(prefix="tuvo-web-lists-")
    words = ["CAT", "DOG", "FISH", "BIRD", "FROG", "DUCK"]
    await run.toy_on()
    await new_player(p, "Zoe 2")
    await p.wait_for("!document.getElementById('new-player').open", 10, "the new player window closed")
    await new_player(p, "Zo\u00eb<")
    problem = await p.evaluate("document.getElementById('new-player-problem').textContent")
    if "has '<'" not in problem:
        raise Failure(f"a name with '<' gave {problem!r}")
    await p.click("#new-player-cancel")
    await choose_list(p, write(folder, "pets.txt", "".join(w.lower() + "\n" for w in words)))
    await window_text(p, "list-report")
    await close_window(p, "list-report")

    async def plays_the_list():
        mark = p.mark()
        await p.zone("On")
        await p.wait_line(mark, CHIME.search, what="the ON chime")
        mark = p.mark()
        await p.zone("Go")
        await p.wait_line(mark, WORD.search, what="a word")
        if last_word(p.lines(mark)) not in words:
            raise Failure(f"the toy says {last_word(p.lines(mark))}, not a word of the list")

    await plays_the_list()
    await p.zone("Off")
    await p.wait_for("!document.getElementById('farewell').hidden", 10, "the farewell")
    await p.click("#letmeout")
    await run.lets_go()
    await plays_the_list()
    await run.open()
    await p.wait_for("document.getElementById('player-shown').textContent === 'Zoe 2'", 10, "Zoe 2 playing after a reload")
    await run.lets_go()
    await plays_the_list()
    # The player without a name plays the built-in words.
    await p.click('[data-action="player"]')
    await p.wait_for("!document.getElementById('player-menu').hidden", 10, "the players' menu")
    mark = p.mark()
    await p.click('#player-list [role="menuitemradio"]:first-child')
    await p.wait_line(mark, CHIME.search, what="the ON chime of the built-in words")
    log(run.name, "ok: the player and their list stay across OFF and a reload")


async def desktop_report(run):
    """The same record opened on the page and read by the desktop: the same report."""
    p = run.page
    folder = tempfile.mkdtemp(prefix="tuvo-web-record-")
    text = HEADER + "".join([
        day_line(40, 10, "spell\tB\tHOUSE\tright first try\tHOUSE\tbuilt-in"),
        day_line(3, 9, "spell\tA\tCAT\tspelled out\tCAX,CAY\tbuilt-in"),
        day_line(3, 9, "spell\tA\tDOG\tright second try\tDOQ,DOG\tpets.txt"),
        day_line(2, 11, "mystery\t\tZEBRA\twon\tE,Z\tbuilt-in"),
        day_line(1, 12, "spell\tA\tCAT\tright second try\tKAT,CAT\tbuilt-in"),
        day_line(0, 8, "spell\tD\tRHYTHM\tright first try\tRHYTHM\tbuilt-in"),
    ])
    path = write(folder, "record.tsv", text)
    data = os.path.join(folder, "data")
    os.makedirs(os.path.join(data, "tuvo", "players", "_default"))
    write(os.path.join(data, "tuvo", "players", "_default"), "record.tsv", text)
    desktop = subprocess.run([os.environ["TUVO_BIN"], "--report"], capture_output=True, text=True, timeout=60,
                             env={**os.environ, "XDG_DATA_HOME": data, "QT_QPA_PLATFORM": "offscreen"})
    if desktop.returncode != 0:
        raise Failure(f"tuvo --report ended {desktop.returncode}: {desktop.stderr}")
    await run.open()
    await set_file(p, "#record-file", path)
    added = await window_text(p, "list-report")
    if "Added 6 lines" not in added:
        raise Failure(f"opening the record said {added!r}")
    await close_window(p, "list-report")
    await p.click('[data-action="report"]')
    await window_text(p, "report")
    report = await p.evaluate("document.getElementById('report-text').textContent")
    if report != desktop.stdout:
        raise Failure("the page's report differs from the desktop's:\n--- page\n" + report + "\n--- desktop\n" + desktop.stdout)
    await close_window(p, "report")
    # The progress window lists the same missed words under its chart.
    await p.click('[data-action="progress"]')
    await window_text(p, "progress")
    rows = await p.evaluate("[...document.querySelectorAll('#progress .progress-missed tbody tr')]"
                            ".map((r) => [...r.cells].slice(0, 2).map((c) => c.textContent).join(' '))")
    if rows != ["CAT 2 times", "DOG once"]:
        raise Failure(f"the progress window's missed words are {rows}")
    await close_window(p, "progress")
    # Saved, it is the desktop's file again: the same lines under the same header.
    downloads = os.path.join(folder, "downloads")
    os.makedirs(downloads)
    await p.send("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    await p.click('[data-action="save-record"]')
    saved = os.path.join(downloads, "record.tsv")
    for _ in range(100):
        if os.path.exists(saved):
            break
        await asyncio.sleep(0.1)
    with open(saved, encoding="utf-8") as f:
        if f.read() != text:
            raise Failure("the saved record is not the record opened")
    log(run.name, "ok: the page's report is the desktop's, line for line, and its saved record the same file")


async def review_round(run):
    """Review with three missed words: no round, and why; with five, a round of them."""
    p = run.page
    folder = tempfile.mkdtemp(prefix="tuvo-web-record-")
    await run.toy_on()
    await set_file(p, "#record-file", write(folder, "few.tsv", missed_record(["CAT", "DOG", "FISH"])))
    await window_text(p, "list-report")
    await close_window(p, "list-report")
    await p.click('[data-action="review"]')
    text = await window_text(p, "list-report")
    if "missed only 3 words" not in text or "needs at least 4" not in text:
        raise Failure(f"a review of 3 missed words said {text!r}")
    await close_window(p, "list-report")
    missed = ["CAT", "DOG", "FISH", "FROG", "DUCK"]
    await set_file(p, "#record-file", write(folder, "more.tsv", missed_record(["FROG", "DUCK"], 2)))
    await window_text(p, "list-report")
    await close_window(p, "list-report")
    # A review round leaves the toy as ON does, chime and all; every level holds its words.
    await run.press("C", 'tuvo.display: show "SPELL  C"')
    mark = p.mark()
    await p.click('[data-action="review"]')
    await p.wait_line(mark, CHIME.search, what="the ON chime")
    for _ in range(3):
        mark = p.mark()
        await p.zone("Go")
        await p.wait_line(mark, WORD.search, what="a word")
        if last_word(p.lines(mark)) not in missed:
            raise Failure(f"the review round says {last_word(p.lines(mark))}, not a missed word")
        await p.zone("On")
    log(run.name, "ok: review rounds as the desktop's")


async def storage_faults(run):
    """The browser's storage full: play goes on, the page says once that the
    record is behind and once that it caught up, and no word is lost."""
    p = run.page
    await run.toy_on()
    origin = run.url.split("/web/")[0].rstrip("/")
    await p.send("Storage.overrideQuotaForOrigin", origin=origin, quotaSize=1)
    first = await spell_right(run)
    await p.wait_for("document.getElementById('notice').textContent.includes('cannot be kept')", 20, "the record's behind notice")
    await p.send("Storage.overrideQuotaForOrigin", origin=origin)
    await p.wait_line(0, lambda l: l == f"tuvo.record: {first} right first try", 30, "the kept line")
    await p.wait_for("document.getElementById('notice').textContent.includes('caught up')", 20, "the caught-up notice")
    lines = await stored_lines(p)
    if not any(f"\t{first}\t" in l for l in lines):
        raise Failure(f"the word judged while the storage was full is not in the record: {lines}")
    log(run.name, "ok: a full storage loses no word and says so twice")


async def no_storage(run):
    """A browser that keeps nothing for the page (a private window, storage
    turned off): the page says so once, and the record lasts the visit."""
    p = run.page
    await p.send("Page.addScriptToEvaluateOnNewDocument",
                 source="Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });")
    await run.toy_on()
    notice = await p.evaluate("document.getElementById('notice').textContent")
    if "keeps nothing" not in notice:
        raise Failure(f"with no storage the page said {notice!r}")
    mark = p.mark()
    word = await spell_right(run)
    await p.wait_trace(mark, f"tuvo.record: {word} right first try")
    await p.click('[data-action="report"]')
    await window_text(p, "report")
    if "100%" not in await p.evaluate("document.getElementById('report-text').textContent"):
        raise Failure("the report of the visit does not hold the word played: " +
                      await p.evaluate("document.getElementById('report-text').textContent"))
    log(run.name, "ok: no storage said once, the record kept for the visit")


async def record_files(run):
    """Record files opened on the page: garbage, a newer format and a huge
    file are refused with a reason; the same record twice adds nothing."""
    p = run.page
    folder = tempfile.mkdtemp(prefix="tuvo-web-record-")
    await run.open()
    with open(os.path.join(folder, "noise.tsv"), "wb") as f:
        f.write(os.urandom(1 << 20))
    huge = os.path.join(folder, "huge.tsv")
    with open(huge, "wb") as f:
        f.truncate(65 << 20)
    cases = [
        (os.path.join(folder, "noise.tsv"), "is not a TUVO record"),
        (write(folder, "newer.tsv", HEADER.replace("record 1", "record 2") + day_line(1, 9, "spell\tA\tCAT\tspelled out\tX,Y\tbuilt-in\tmore")), "newer TUVO"),
        (huge, "a record is at most"),
    ]
    for path, expected in cases:
        await set_file(p, "#record-file", path)
        text = await window_text(p, "list-report")
        if expected not in text:
            raise Failure(f"{os.path.basename(path)} said {text!r}, not {expected!r}")
        await close_window(p, "list-report")
    good = write(folder, "good.tsv", missed_record(["CAT", "DOG"]) + "broken line\r\n")
    await set_file(p, "#record-file", good)
    text = await window_text(p, "list-report")
    if "Added 2 lines" not in text or "1 line could not be read" not in text:
        raise Failure(f"a record with a broken line said {text!r}")
    await close_window(p, "list-report")
    await set_file(p, "#record-file", good)
    text = await window_text(p, "list-report")
    if "Added 0 lines" not in text or "2 of its lines were in the record already" not in text:
        raise Failure(f"the same record again said {text!r}")
    log(run.name, "ok: bad record files refused, a record twice added once")


SCENARIOS = {f.__name__: f for f in (kill_mid_round, player_and_list_stay, desktop_report, review_round,
                                      storage_faults, no_storage, record_files)}

if __name__ == "__main__":
    main(SCENARIOS)
