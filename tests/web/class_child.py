#!/usr/bin/python3
"""A child's side of a class on the page, in headless chromium against the
stand-in server (pouchdb-server, in memory on 127.0.0.1) behind a forwarder
that cuts the network (tests/class/link_cut.py). The class is set up by the
teacher's tool with the page's address, which sets the server's CORS to the
page's origin; child B joins with their card's link.

    class_child.py BUILD/web SCENARIO
    (TUVO_CLASS_TOOL: tuvo-class; TUVO_CLASS_NPM: tests/class/npm)

Scenarios: join_push_cut, kill_mid_push, revoke_rejoin, class_lists, bad_link,
hostile_server.
"""

import asyncio
import datetime
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "class"))
from browser import NO_SPEECH, Failure, Page, log, page_root  # noqa: E402
from link_cut import LinkCut  # noqa: E402
from play import PRAISE, WORD, Run  # noqa: E402
from record import HEADER, day_line, new_player, set_file, stored_lines  # noqa: E402
from standin import StandIn  # noqa: E402

TOOL = os.environ.get("TUVO_CLASS_TOOL", "")
NPM = os.environ.get("TUVO_CLASS_NPM", os.path.join(here, "..", "class", "npm"))
PUSHED = re.compile(r"^tuvo\.class: pushed \d+, cursor (\d+)$")
LIST_WORDS = ["APPLE", "BABY", "BALL", "CHAIR", "BROWN", "DANCE", "CASTLE"]
REFUSED = ("This player's class card no longer works. Ask the teacher for a new card: the words played are kept "
           "here and sent once it is joined.")


async def spell_right(run):
    """The word the toy says next spelled right by clicks (GO for the
    first of a run, after that the word the toy goes on to after its
    praise), returned once the page's record keeps it."""
    p = run.page
    mark = getattr(run, "after_praise", None)
    if mark is None:
        mark = p.mark()
        await p.zone("Go")
    line = await p.wait_line(mark, WORD.search, what="a word")
    word = WORD.search(line).group(1)
    mark = p.mark()
    for letter in word:
        await p.zone("Comma" if letter == "'" else letter)
    await p.zone("Enter")
    await p.wait_line(mark, PRAISE.search, what="a praise")
    run.after_praise = p.mark()
    await p.wait_line(mark, lambda line: line.startswith(f"tuvo.record: {word} "), what=f"{word} kept in the record")
    return word


class Class:
    """A class of two children on a fresh stand-in, reached through a
    forwarder, set up for the page at `page_url`."""

    def __init__(self, page_url):
        self.page_url = page_url
        self.folder = tempfile.mkdtemp(prefix="tuvo-web-class-")
        self.server = StandIn(NPM).start()
        self.link = LinkCut(self.server.port).start()
        children = os.path.join(self.folder, "children.txt")
        with open(children, "w", encoding="utf-8") as f:
            f.write("Ann\nBo\n")
        self.cards_dir = os.path.join(self.folder, "cards")
        done = self.tool("setup", "--server", self.link.url, "--class", "3B", "--children", children,
                         "--cards", self.cards_dir, "--page", page_url)
        self.cards = [self.read_card(path) for path in done.stdout.split()]

    def tool(self, *args, expect=0):
        env = {k: v for k, v in os.environ.items() if not k.startswith("TUVO_CLASS_")}
        env.update(TUVO_CLASS_USER=self.server.admin, TUVO_CLASS_PASSWORD=self.server.password)
        done = subprocess.run([TOOL, *args], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=300)
        if done.returncode != expect:
            raise Failure(f"tuvo-class {args[0]} ended {done.returncode}: {done.stderr}")
        return done

    @staticmethod
    def read_card(path):
        with open(path, encoding="utf-8") as f:
            link = re.search(r'<a href="([^"]+)"', f.read()).group(1).replace("&amp;", "&")
        fields = dict(urllib.parse.parse_qsl(link.split("#", 1)[1].split("&", 1)[1]))
        return link, fields

    def revoke(self, child):
        """The new card of `child` (the old one stops working): its link and fields."""
        done = self.tool("revoke", "--server", self.link.url, "--class", "3B", "--child", child,
                         "--cards", self.cards_dir, "--page", self.page_url)
        return self.read_card(done.stdout.strip())

    def assign(self, name, words):
        path = os.path.join(self.folder, name + ".txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("[A]\n" + "\n".join(words[:4]) + "\n[B]\n" + words[4] + "\n[C]\n" + words[5] + "\n[D]\n" +
                    words[6] + "\n")
        return self.tool("assign", "--server", self.link.url, "--class", "3B", "--list", path).stdout.strip()

    def records(self, child):
        """The record documents on the server in the child's database, read as its admin."""
        status, answer = self.server.request("GET", f"/tuvo_{child}/_all_docs?include_docs=true")
        if status != 200:
            raise Failure(f"reading the child's database gave HTTP {status}")
        return [row["doc"] for row in answer["rows"] if not row["id"].startswith("_design/")]

    def stop(self):
        self.link.stop()
        self.server.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


class ClassRun(Run):
    """The page's run, its requests allowed to go to the class's server too."""

    def check_clean(self):
        p = self.page
        if p.exceptions:
            raise Failure("the page threw: " + "; ".join(p.exceptions))
        own = (f"http://127.0.0.1:{self.server.port}/", self.klass.link.url + "/", "data:", "blob:",
               *getattr(self, "also", ()))
        foreign = [u for u in p.requests if not u.startswith(own)]
        if foreign:
            raise Failure("requests left the page's origin and the class's server: " + ", ".join(foreign))
        for secret in self.secrets:
            if any(secret in line for line in p.lines()):
                raise Failure("the page's console holds a secret")
            if any(secret in url for url in p.requests):
                raise Failure("a request's address holds a secret")


# A record line of each outcome and of each kind of list, as the toy keeps
# them in a player's record, and the document the class's server gets for
# each: the day as the line's own clock had it, and no typed letters, time of
# day or own list's file name.
EACH_OUTCOME = [
    ("2026-11-30T08:05:00+01:00\tspell\tA\tCAT\tright first try\tCAT\tbuilt-in",
     {"game": "spell", "level": "A", "word": "CAT", "outcome": "right first try", "day": "2026-11-30",
      "listId": "built-in"}),
    ("2026-11-30T23:59:59-05:00\tspell\tB\tDON'T\tright second try\tDONT,DON'T\treview",
     {"game": "spell", "level": "B", "word": "DON'T", "outcome": "right second try", "day": "2026-11-30",
      "listId": "review"}),
    ("2026-12-01T00:00:00+00:00\tspell\tD\tPLANET\tspelled out\tPLANIT,PLANNET\tclass:list:20261201T080000Z-0a1b2c3d",
     {"game": "spell", "level": "D", "word": "PLANET", "outcome": "spelled out", "day": "2026-12-01",
      "listId": "list:20261201T080000Z-0a1b2c3d"}),
    ("2026-12-02T10:00:00+00:00\tmystery\t\tZEBRA\twon\tE,Z\tanimals.txt",
     {"game": "mystery", "level": "", "word": "ZEBRA", "outcome": "won", "day": "2026-12-02", "listId": "own"}),
    ("2026-12-02T10:01:00+00:00\tmystery\t\tHOUSE\tlost\tE,A,I,Q,X\tbuilt-in",
     {"game": "mystery", "level": "", "word": "HOUSE", "outcome": "lost", "day": "2026-12-02", "listId": "built-in"}),
]


def right_first_try(word, list_id="built-in"):
    """The document of `word` of level A, spelled right at the first try on
    the page just now."""
    return {"game": "spell", "level": "A", "word": word, "outcome": "right first try",
            "day": datetime.date.today().isoformat(), "listId": list_id}


async def session(page, key=""):
    return await page.stored_setting("class-session:" + key)


async def wait_cursor(page, mark, cursor, timeout=120):
    await page.wait_line(mark, lambda line: PUSHED.match(line) and int(PUSHED.match(line).group(1)) == cursor,
                         timeout, f"pushed through to cursor {cursor}")


async def check_server(run, child, want):
    """The server holds `want`, the documents of the player's record lines
    from the first on (None for a line taken from a record file, which stays
    on the device), each once under its line's counter, and nothing else;
    the page keeps as many lines, and its cursor is past them all."""
    kept = await session(run.page)
    lines = len(await run.page.stored_rows(""))
    expected = [{"_id": f"{child}:{kept['deviceId']}:{n:012d}", **doc} for n, doc in enumerate(want) if doc]
    got = sorted(({k: v for k, v in doc.items() if k != "_rev"} for doc in run.klass.records(child)),
                 key=lambda d: d["_id"])
    if got != expected:
        wrong = [f"  expected {json.dumps(e)}\n  server   {json.dumps(g)}" for e, g in zip(expected, got) if e != g]
        raise Failure(f"the server holds {len(got)} records, expected {len(expected)}; those that differ:\n" +
                      "\n".join(wrong + [f"  expected {json.dumps(e)}, not on the server" for e in expected[len(got):]] +
                                [f"  server   {json.dumps(g)}, not expected" for g in got[len(expected):]]))
    if lines != len(want) or kept["cursor"] != len(want):
        raise Failure(f"the cursor is {kept['cursor']} with {lines} lines kept, expected {len(want)}")


async def open_with_link(run, link):
    """The page opened from the card's link (with ?trace), as a child's tap on it would."""
    base, fragment = link.split("#", 1)
    await run.page.goto(base + "?trace#" + fragment)


async def check_address_clean(run, secret):
    p = run.page
    href = await p.evaluate("location.href")
    if "#" in href or secret in href or "tuvo-join" in href:
        raise Failure(f"the address still holds the link: {href}")
    history = await p.send("Page.getNavigationHistory")
    urls = [entry["url"] for entry in history["entries"]]
    if any(secret in url or "tuvo-join" in url for url in urls):
        raise Failure(f"the browser's history holds the link: {urls}")
    if await p.evaluate("history.length") != len(urls):
        raise Failure("the history has entries the browser does not list")


async def joined(run, fields):
    """The page opened with B's link: joined, the address clean, no list yet."""
    p = run.page
    mark = p.mark()
    await open_with_link(run, fields[0])
    await check_address_clean(run, fields[1]["secret"])
    await p.wait_trace(mark, "tuvo.class: joined as " + fields[1]["child"])
    kept = await session(p)
    if not kept or kept["childId"] != fields[1]["child"] or kept["classId"] != fields[1]["class"]:
        raise Failure(f"the session kept is {kept}")
    if not re.fullmatch(r"[0-9a-f]{16}", kept["deviceId"]) or kept["cursor"] != kept["first"]:
        raise Failure(f"the session kept is {kept}")
    notice = await p.evaluate("document.getElementById('notice').textContent")
    if "joined the class" not in notice.lower() or fields[1]["secret"] in notice:
        raise Failure(f"the bar says {notice!r} after the join")
    return kept


async def about_line(page, pattern):
    """About's class line, once it matches `pattern` (it is brought up to
    date as About opens)."""
    await page.click('[data-action="about"]')
    await page.wait_for("document.getElementById('about').open", 10, "About")
    try:
        await page.wait_for(f"(() => {{ const l = document.getElementById('about-class');"
                            f" return !l.hidden && new RegExp({json.dumps(pattern)}).test(l.textContent); }})()", 10)
    except Failure:
        text = await page.evaluate("document.getElementById('about-class').textContent")
        raise Failure(f"About says {text!r}, not {pattern}")
    await page.click('#about .close')


async def joined_and_pushed(run, words):
    """B joined from the card's link, the toy on, and `words` words played
    and on the server: the session at the join, and the words' documents."""
    p = run.page
    b = run.klass.cards[1]
    kept = await joined(run, b)
    await run.lets_go()
    await run.switch_on()
    mark = p.mark()
    want = [right_first_try(await spell_right(run)) for _ in range(words)]
    await wait_cursor(p, mark, words, 60)
    await check_server(run, b[1]["child"], want)
    return kept, want


async def join_push_cut(run):
    """B joins from the card's link and plays; the network is cut for two
    more words and restored: the server holds each word once."""
    p = run.page
    child = run.klass.cards[1][1]["child"]
    _, want = await joined_and_pushed(run, 2)
    await about_line(p, r"^Class records last sent \d{4}-\d\d-\d\d \d\d:\d\d$")

    run.klass.link.cut()
    mark = p.mark()
    want += [right_first_try(await spell_right(run)) for _ in range(2)]
    await p.wait_trace(mark, "tuvo.class: push failed: the server cannot be reached, next try in 5 s", 60)
    await about_line(p, r"^Class records last sent .* \(2 waiting\)$")
    if len(run.klass.records(child)) != 2:
        raise Failure("the server got words while the network was cut")
    # The toy plays on while the server is away.
    want.append(right_first_try(await spell_right(run)))
    run.klass.link.restore()
    await wait_cursor(p, mark, 5)
    await check_server(run, child, want)
    await about_line(p, r"^Class records last sent [^(]*$")
    # Words of a record file opened into B's record were judged elsewhere: they stay here.
    folder = tempfile.mkdtemp(prefix="tuvo-web-class-record-")
    try:
        path = os.path.join(folder, "record.tsv")
        with open(path, "w", encoding="utf-8") as f:
            f.write(HEADER + day_line(1, 9, "spell\tA\tCAT\tspelled out\tCAX,CAY\tbuilt-in") +
                    day_line(1, 10, "mystery\t\tZEBRA\twon\tE,Z\tbuilt-in"))
        await set_file(p, "#record-file", path)
        await p.wait_for("document.getElementById('list-report-title').textContent.startsWith('Added 2 lines')", 20,
                         "the record file added")
        await p.click("#list-report-close")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    want += [None, None]
    # Lines of every outcome and kind of list, kept as the toy keeps a judged
    # word's, go with the next word judged.
    await p.store_lines("", [line for line, _ in EACH_OUTCOME])
    want += [doc for _, doc in EACH_OUTCOME]
    mark = p.mark()
    want.append(right_first_try(await spell_right(run)))
    await wait_cursor(p, mark, len(want), 60)
    await check_server(run, child, want)

    # The class is B's: another player on the device is in none, and sends nothing.
    await new_player(p, "Sib")
    await p.wait_for("document.getElementById('player-shown').textContent === 'Sib'", 10, "Sib playing")
    await p.click('[data-action="about"]')
    await p.wait_for("document.getElementById('about').open", 10, "About")
    await asyncio.sleep(0.5)
    if not await p.evaluate("document.getElementById('about-class').hidden"):
        raise Failure("About shows a class line for a player in no class")
    await p.click('#about .close')
    if await session(p, "sib"):
        raise Failure("the new player has a class session")
    log(run.name, "ok: joined from the link, pushed, cut, restored: every word once")


async def kill_mid_push(run):
    """The browser killed while the server keeps a push whose answer never
    comes back: opened again, the page pushes the rest, nothing lost or twice."""
    p = run.page
    b = run.klass.cards[1]
    child = b[1]["child"]
    await joined(run, b)
    await run.lets_go()
    await run.switch_on()
    mark = p.mark()
    want = [right_first_try(await spell_right(run))]
    await wait_cursor(p, mark, 1, 60)
    # Two words kept on the page while the network is cut; when it is back,
    # the server keeps their push, its answer is lost, and the browser is
    # killed at once: the page never learnt that the server has them.
    link = run.klass.link
    link.cut()
    mark = p.mark()
    want += [right_first_try(await spell_right(run)) for _ in range(2)]
    await p.wait_trace(mark, "tuvo.class: push failed", 60)
    before = link.requests(b"POST /tuvo_")
    link.drop_answers(b"POST /tuvo_", 1)
    link.restore()
    deadline = time.monotonic() + 120
    while link.requests(b"POST /tuvo_") == before:
        if time.monotonic() > deadline:
            raise Failure("no push came once the network was back")
        await asyncio.sleep(0.005)
    await p.kill()
    deadline = time.monotonic() + 20
    while len(run.klass.records(child)) < 3:
        if time.monotonic() > deadline:
            raise Failure("the server did not keep the push whose answer was lost")
        await asyncio.sleep(0.1)
    again = Page(run.name, profile=p.profile)
    again.own_profile = True
    run.page = again
    await again.start()
    await again.send("Page.addScriptToEvaluateOnNewDocument", source=NO_SPEECH)
    mark = again.mark()
    await run.open()
    await wait_cursor(again, mark, 3, 60)
    await check_server(run, child, want)
    log(run.name, "ok: a kill mid-push lost and doubled nothing")


async def watch_notices(page):
    """From now on, each sentence put in the bar is kept, in order, in the
    page's `seenNotices` (a sentence said again counts again)."""
    await page.evaluate("(() => { window.seenNotices = []; const n = document.getElementById('notice');"
                        " new MutationObserver(() => seenNotices.push(n.textContent))"
                        ".observe(n, { childList: true, characterData: true, subtree: true }); })()")


async def notices(page):
    return await page.evaluate("seenNotices")


async def notice_seen(page, text):
    """The bar says `text`, and it is on screen: neither scrolled out of the
    bar, which scrolls sideways on a narrow screen, nor out of the window."""
    await page.wait_for(f"(() => {{ const n = document.getElementById('notice');"
                        f" return !n.hidden && n.textContent === {json.dumps(text)}; }})()", 20, "the bar's notice")
    where = ("(() => { const n = document.getElementById('notice'), r = n.getBoundingClientRect();"
             " const bar = document.getElementById('bar').getBoundingClientRect();"
             " const inside = r.width > 0 && r.height > 0 && r.left >= bar.left - 0.5 && r.right <= bar.right + 0.5 &&"
             "   r.left >= -0.5 && r.right <= innerWidth + 0.5 && r.top >= -0.5 && r.bottom <= innerHeight + 0.5;"
             " const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);"
             " return { seen: inside && !!hit && n.contains(hit), rect: [r.left, r.top, r.right, r.bottom],"
             "          bar: [bar.left, bar.right], window: [innerWidth, innerHeight] }; })()")
    try:
        await page.wait_for(where + ".seen", 5)
    except Failure:
        raise Failure(f"the notice is not on screen: {await page.evaluate(where)}")


async def revoke_rejoin(run):
    """B's card is revoked while B plays: the push is refused, the bar says
    so once, and the card is not tried again, nor when the page is opened
    again; B's new card opened, the words played since the first join reach
    the server, each once, from the same device."""
    p = run.page
    klass = run.klass
    child = klass.cards[1][1]["child"]
    before, want = await joined_and_pushed(run, 2)

    new_link, new_fields = klass.revoke("Bo")
    run.secrets.append(new_fields["secret"])
    await watch_notices(p)
    posts = klass.link.requests(b"POST /tuvo_")
    mark = p.mark()
    want += [right_first_try(await spell_right(run)) for _ in range(2)]
    await p.wait_trace(mark, "tuvo.class: card refused", 60)
    await notice_seen(p, REFUSED)
    # Played on: the words wait, and the dead card is not tried again (a
    # retry came 5 s after a failure, a push 3 s after a word).
    want.append(right_first_try(await spell_right(run)))
    await asyncio.sleep(12)
    refused = klass.link.requests(b"POST /tuvo_") - posts
    if refused != 1:
        raise Failure(f"{refused} pushes went with the revoked card, not 1")
    said = await notices(p)
    if said.count(REFUSED) != 1 or any(s in text for s in run.secrets for text in said):
        raise Failure(f"the bar said {said}")
    await about_line(p, r"^Class records last sent .* \(3 waiting\)$")
    kept = await session(p)
    if kept.get("refused") is not True or kept["cursor"] != 2:
        raise Failure(f"after the refusal the session is {kept}")

    # Opened again: told again, once, and no push.
    await run.open()
    await notice_seen(p, REFUSED)
    await watch_notices(p)
    await asyncio.sleep(8)
    if klass.link.requests(b"POST /tuvo_") - posts != 1:
        raise Failure("the page pushed with the revoked card once opened again")
    if await notices(p):
        raise Failure(f"the bar said {await notices(p)} after the page was opened")

    # The new card, for the same child: only the secret changes, and the
    # words waiting go at once.
    await p.goto("about:blank")
    mark = p.mark()
    await open_with_link(run, new_link)
    await check_address_clean(run, new_fields["secret"])
    await p.wait_trace(mark, "tuvo.class: joined as " + child)
    notice = await p.evaluate("document.getElementById('notice').textContent")
    if "joined the class again" not in notice:
        raise Failure(f"the bar says {notice!r} after the new card was joined")
    await wait_cursor(p, mark, 5, 60)
    kept = await session(p)
    same = {k: before[k] for k in ("server", "classId", "childId", "deviceId", "first")}
    if {k: kept[k] for k in same} != same or kept["secret"] != new_fields["secret"] or "refused" in kept:
        raise Failure(f"the session after the new card is {kept}, was {before}")
    await check_server(run, child, want)
    await about_line(p, r"^Class records last sent [^(]*$")
    log(run.name, "ok: revoked, refused once and told once, the new card sent every word once")


async def class_lists(run):
    """A list assigned before the join is in use at once; one assigned later
    shows in the menu after a push, and is used when chosen."""
    p = run.page
    klass = run.klass
    b = klass.cards[1]
    child = b[1]["child"]
    first = klass.assign("Week 12", LIST_WORDS)
    mark = p.mark()
    await joined(run, b)
    await p.wait_trace(mark, "tuvo.class: lists 1")
    options = await p.evaluate("[...document.querySelectorAll('#class-lists option:not([disabled])')].map((o) => o.textContent)")
    if options != ["Class: Week 12"]:
        raise Failure(f"the class lists' menu holds {options}")
    await run.lets_go()
    await run.switch_on()
    mark = p.mark()
    word = await spell_right(run)
    if word not in LIST_WORDS:
        raise Failure(f"the toy said {word}, not a word of the class's list")
    await wait_cursor(p, mark, 1, 60)
    lines = await stored_lines(p)
    if not lines[-1].endswith("\tclass:" + first):
        raise Failure(f"the record's line is {lines[-1]!r}, not of the class list {first}")
    want = [right_first_try(word, first)]
    await check_server(run, child, want)

    later = ["BABY", "BALL", "APPLE", "CHAIR", "DANCE", "CASTLE", "BROWN"]
    second = klass.assign("Week 13", later)
    mark = p.mark()
    want.append(right_first_try(await spell_right(run), first))
    await p.wait_trace(mark, "tuvo.class: lists 2", 60)
    options = await p.evaluate("[...document.querySelectorAll('#class-lists option:not([disabled])')].map((o) => o.textContent)")
    if options != ["Class: Week 13", "Class: Week 12"]:
        raise Failure(f"the class lists' menu holds {options}")
    chosen = p.mark()
    await p.evaluate("(() => { const s = document.getElementById('class-lists'); s.value = " + json.dumps(second) +
                     "; s.dispatchEvent(new Event('change')); })()")
    await p.wait_for("!document.getElementById('list-report').hidden", 20, "the list's report")
    title = await p.evaluate("document.getElementById('list-report-title').textContent")
    if title != "Playing with the 7 words of Class: Week 13":
        raise Failure(f"choosing Week 13 said {title!r}")
    await p.click("#list-report-close")
    # The toy starts again with the list, as with any list taken.
    await p.wait_trace(chosen, 'tuvo.display: show "SPELL  A"')
    run.after_praise = None
    mark = p.mark()
    want.append(right_first_try(await spell_right(run), second))
    await wait_cursor(p, mark, 3, 60)
    lines = await stored_lines(p)
    if not lines[-1].endswith("\tclass:" + second):
        raise Failure(f"the record's line is {lines[-1]!r}, not of the class list {second}")
    await check_server(run, child, want)
    log(run.name, "ok: the class's lists shown as Class: NAME, the newest used at the join")


async def bad_link(run):
    """A damaged link, and one whose server is plain http elsewhere: the bar
    says why, the address is cleaned, and nothing is kept."""
    p = run.page
    link, fields = run.klass.cards[1]
    cases = [
        (link.replace("secret=" + fields["secret"], "secret=" + fields["secret"][:-3]), "damaged or cut short"),
        (link.replace("server=http%3A%2F%2F127.0.0.1", "server=http%3A%2F%2Fcouch.example"),
         "must be https://"),
    ]
    for text, why in cases:
        await p.goto("about:blank")
        await open_with_link(run, text)
        await check_address_clean(run, fields["secret"][:-3])
        await p.wait_for("document.getElementById('notice').textContent.includes(" + json.dumps(why) + ")", 20,
                         f"the bar saying {why!r}")
        if await session(p):
            raise Failure("a bad link was kept as a session")
    # Pasted into the players' menu's Join a class…: told in the window.
    await p.click('[data-action="player"]')
    await p.wait_for("!document.getElementById('player-menu').hidden", 10, "the players' menu")
    await p.click('[data-action="join-class"]')
    await p.wait_for("document.getElementById('join-class').open", 10, "the join window")
    await p.evaluate("document.getElementById('join-class-link').value = 'https://example.com/card'")
    await p.click("#join-class-ok")
    await p.wait_for("document.getElementById('join-class-problem').textContent.includes(\"not a class's join link\")",
                     10, "the join window's problem")
    # The whole link pasted there joins.
    mark = p.mark()
    await p.evaluate("document.getElementById('join-class-link').value = " + json.dumps(link))
    await p.click("#join-class-ok")
    await p.wait_trace(mark, "tuvo.class: joined as " + fields["child"])
    await p.wait_for("!document.getElementById('join-class').open", 10, "the join window closed")
    log(run.name, "ok: bad links told in the bar and the window, the good one joins")


class Hostile:
    """A server that lets the page's origin in (CORS) and answers every
    other request as `mode` says: badly."""

    def __init__(self, origin):
        hostile = self
        self.mode = "malformed"

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def cors(self):
                self.send_header("Access-Control-Allow-Origin", origin)
                self.send_header("Access-Control-Allow-Headers", "accept, authorization, content-type")
                self.send_header("Access-Control-Allow-Methods", "GET, POST")

            def do_OPTIONS(self):
                self.send_response(204)
                self.cors()
                self.end_headers()

            def answer(self):
                length = int(self.headers.get("Content-Length") or 0)
                self.rfile.read(length)
                mode = hostile.mode
                if mode == "slow":
                    time.sleep(45)
                status = {"error": 500, "refuse": 401}.get(mode, 200)
                self.send_response(status)
                self.cors()
                self.send_header("Content-Type", "application/json")
                self.end_headers()
                if mode == "huge":  # no length said: refused as it streams in
                    self.wfile.write(b'["')
                    for _ in range(17):
                        self.wfile.write(b"x" * (1 << 20))
                    self.wfile.write(b'"]')
                elif mode == "deep":
                    self.wfile.write(b"[" * 100000 + b"]" * 100000)
                elif mode == "lies":  # kept, it says, but other records than those pushed
                    self.wfile.write(b'[{"id": "k000000000000000000000000:0000000000000000:000000000000", "ok": true}]')
                elif mode == "refuse":
                    self.wfile.write(b'{"error": "unauthorized", "reason": "Name or password is incorrect."}')
                else:
                    self.wfile.write(b'[{"id": ')

            do_GET = answer
            do_POST = answer

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.httpd.handle_error = lambda request, address: None  # the page hung up on an answer: as meant
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


async def hostile_server(run):
    """A server answering badly (malformed, huge, deep, an error, refusing the
    card, a false answer, no answer): each push fails with its reason, the
    toy plays on, the record keeps every word, and the cursor stays."""
    p = run.page
    hostile = Hostile(f"http://127.0.0.1:{run.server.port}")
    run.also = (hostile.url + "/",)
    try:
        secret = "c" * 32
        run.secrets = [secret]
        child = "k" + "b" * 24
        link = (f"{run.url}#tuvo-join&server={urllib.parse.quote(hostile.url, safe='')}&class=c{'a' * 24}"
                f"&child={child}&secret={secret}")
        await joined(run, (link, {"child": child, "class": "c" + "a" * 24, "secret": secret}))
        await run.lets_go()
        await run.switch_on()
        mark = p.mark()
        await spell_right(run)
        await p.wait_trace(mark, "tuvo.class: push failed: the server's answer is not JSON, next try in 5 s", 30)
        for mode, reason in (("huge", "the server's answer is too large"),
                             ("deep", "the server's answer is nested too deep"),
                             ("error", "the server answered HTTP 500"),
                             ("lies", "the server kept 0 of 1 records")):
            hostile.mode = mode
            mark = p.mark()
            await run.open()
            await p.wait_trace(mark, "tuvo.class: push failed: " + reason, 30)
        # A server that never answers: the toy plays on meanwhile.
        hostile.mode = "slow"
        mark = p.mark()
        await run.open()
        await run.lets_go()
        await run.switch_on()
        run.after_praise = None
        await spell_right(run)
        await p.wait_trace(mark, "tuvo.class: push failed: the server did not answer", 60)
        await about_line(p, r"^Class records not sent yet \(2 waiting\)$")
        kept = await session(p)
        lines = await stored_lines(p)
        if len(lines) != 2 or kept["cursor"] != kept["first"] or kept["lastSent"] is not None:
            raise Failure(f"after the bad answers the record holds {len(lines)} lines and the session is {kept}")
        # A server refusing the card: told in the bar, and the card is marked refused.
        hostile.mode = "refuse"
        mark = p.mark()
        await run.open()
        await p.wait_trace(mark, "tuvo.class: push failed: the server does not take this join card", 60)
        await p.wait_trace(mark, "tuvo.class: card refused")
        await notice_seen(p, REFUSED)
        kept = await session(p)
        if kept.get("refused") is not True or kept["cursor"] != kept["first"]:
            raise Failure(f"after the card was refused the session is {kept}")
        log(run.name, "ok: every bad answer a failed push with its reason; nothing passed over")
    finally:
        hostile.stop()


SCENARIOS = {f.__name__: f for f in (join_push_cut, kill_mid_push, revoke_rejoin, class_lists, bad_link,
                                      hostile_server)}


async def run_scenario(root, name):
    run = ClassRun(name, root)
    klass = None
    try:
        klass = Class(run.url)
        run.klass = klass
        run.secrets = [klass.cards[1][1]["secret"]]
        await run.__aenter__()
        started = time.monotonic()
        try:
            await SCENARIOS[name](run)
            run.check_clean()
        except Failure:
            log(name, "the page's console:\n    " + "\n    ".join(run.page.lines()[-30:]))
            raise
        log(name, f"passed in {time.monotonic() - started:.1f} s")
    finally:
        await run.__aexit__()
        if klass:
            klass.stop()


def main():
    try:
        root = page_root(sys.argv)
        if not os.access(TOOL, os.X_OK):
            raise Failure("TUVO_CLASS_TOOL must name the tuvo-class program")
        for name in sys.argv[2:] or list(SCENARIOS):
            asyncio.run(run_scenario(root, name))
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
