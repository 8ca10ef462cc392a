#!/usr/bin/python3
"""The teacher's view in the page (Teacher… in the bar), in headless chromium,
against the stand-in server (pouchdb-server, in memory on 127.0.0.1) and
against a server that answers badly:

    class_teacher.py BUILD/web [SCENARIO]

Scenarios:
  teacher_view    a class of two set up with tuvo-class setup --page, records
                  pushed as each child; the grid as GRID writes it (its
                  ties in order), each child's report the figures of
                  tuvo-class report; a wrong password, a typed
                  list assigned and read back by a child, a refused list's
                  problems as tuvo-class assign tells them; the password in no
                  trace line and no address; axe and a phone's screen.
  hostile_server  an address that is not allowed, a server that is not there,
                  and one answering HTML, 20 MB, JSON nested too deep, or a
                  damaged roster: each a clear message, never a raw error.

Environment: TUVO_CLASS_TOOL (the tuvo-class program), TUVO_CLASS_NPM
(tests/class/npm, where make setup installs the stand-in); TUVO_TEST_SHOTS,
if set, a folder for the phone's screenshot.
"""

import asyncio
import base64
import datetime
import http.server
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "class"))
from a11y import Checker  # noqa: E402
from browser import Failure, log, page_root  # noqa: E402
from play import Run, write  # noqa: E402
from standin import StandIn  # noqa: E402

TOOL = os.environ.get("TUVO_CLASS_TOOL", "")
NPM = os.environ.get("TUVO_CLASS_NPM", os.path.join(HERE, "..", "class", "npm"))
DEVICE = "00112233aabbccdd"
PROBLEM = "document.getElementById('teacher-sign-in-problem').textContent"
RAW = re.compile(r"TypeError|SyntaxError|Unexpected token|JSON|undefined|null|NaN|Failed to fetch|\[object", re.I)


def run_tool(server, *args, cwd=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("TUVO_CLASS_")}
    env["TUVO_CLASS_USER"], env["TUVO_CLASS_PASSWORD"] = server.admin, server.password
    return subprocess.run([TOOL, *args], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=300, cwd=cwd)


def card_fields(path):
    with open(path, encoding="utf-8") as f:
        link = re.search(r'<a href="([^"]+)"', f.read()).group(1).replace("&amp;", "&")
    return dict(urllib.parse.parse_qsl(link.split("#", 1)[1].split("&", 1)[1]))


def as_child(server, card, method, path, body=None):
    """(status, JSON) of a request made as the child of `card`, with Basic auth."""
    request = urllib.request.Request(server.url + path, method=method,
                                     data=None if body is None else json.dumps(body).encode())
    token = base64.b64encode(f"{card['child']}:{card['secret']}".encode()).decode()
    request.add_header("Authorization", "Basic " + token)
    request.add_header("Content-Type", "application/json")
    try:
        with urllib.request.urlopen(request, timeout=30) as reply:
            return reply.status, json.load(reply)
    except urllib.error.HTTPError as error:
        return error.code, None


def record(child, counter, word, outcome, day, game="spell", level="A", device=DEVICE):
    return {"_id": f"{child}:{device}:{counter:012d}", "game": game, "level": "" if game == "mystery" else level,
            "word": word, "outcome": outcome, "day": day.isoformat(), "listId": "built-in"}


def parse_report(tsv):
    lines = tsv.rstrip("\n").split("\n")
    if lines[0] != "child\tword\tmisses\tlast missed":
        raise Failure(f"tuvo-class report's header: {lines[0]!r}")
    return [tuple(line.split("\t")) for line in lines[1:]]


# The grid of the class set up in teacher_view: the ten words the class
# missed most, by misses over the class (CLOCK's 3 before DOG's 2 of two
# children), equal misses by how many children missed the word (CAT of both
# before CLOCK of Ann alone; DOG of both before BAT of Bo alone, though B
# comes first), then A to Z: of the eleven words missed once by one child,
# CAN to PAN make the ten and PAT, RAT, SAT, TAN and VAT do not.
GRID = [
    ["Child", "CAT", "CLOCK", "DOG", "BAT", "CAN", "FAT", "HAT", "MAT", "MOON", "PAN"],
    ["Ann Lee", "2", "3", "1", "", "", "", "", "", "1", ""],
    ["Bo", "1", "", "1", "2", "1", "1", "1", "1", "", "1"],
]


async def open_teacher(p):
    # While the page starts, its bar's loading sign and the player's name
    # move the bar's buttons: the button is pressed once it stays in place.
    await p.wait_for("document.getElementById('loading').hidden && document.getElementById('player-shown').textContent",
                     60, "the page's clips loaded and its player shown")
    where = "JSON.stringify(document.querySelector('#bar [data-action=\"teacher\"]').getBoundingClientRect())"
    before = None
    for _ in range(50):
        now = await p.evaluate(where)
        if now == before:
            break
        before = now
        await asyncio.sleep(0.3)
    await p.click('#bar [data-action="teacher"]')
    await p.wait_for("!!document.getElementById('teacher') && document.getElementById('teacher').open", 20,
                     "the teacher's window")


async def fill(p, **fields):
    for name, value in fields.items():
        await p.evaluate(f"document.getElementById('teacher-{name}').value = {json.dumps(value)}")


async def sign_in(p, server, user, password, class_name):
    await fill(p, server=server, user=user, password=password, **{"class": class_name})
    await p.click("#teacher-sign-in-button")


async def wait_problem(p, what):
    await p.wait_for(f"{PROBLEM} !== '' && !{PROBLEM}.startsWith('Reading')", 90, what)
    text = await p.evaluate(PROBLEM)
    if RAW.search(text):
        raise Failure(f"{what}: a raw error shown: {text!r}")
    return text


async def teacher_view(run):
    p = run.page
    folder = tempfile.mkdtemp(prefix="tuvo-teacher-")
    with StandIn(NPM) as server:
        children = write(folder, "children.txt", "Ann Lee\nBo\n")
        done = run_tool(server, "setup", "--server", server.url, "--class", "3B", "--children", children,
                        "--cards", os.path.join(folder, "cards"), "--page", run.url)
        if done.returncode != 0:
            raise Failure("tuvo-class setup: " + done.stderr)
        ann, bo = [card_fields(path) for path in done.stdout.split()]

        today = datetime.date.today()
        day = lambda n: today - datetime.timedelta(days=n)  # noqa: E731
        a, b = ann["child"], bo["child"]
        ann_docs = [record(a, 0, "CAT", "spelled out", day(0)), record(a, 1, "CAT", "spelled out", day(2)),
                    record(a, 2, "DOG", "right second try", day(1)), record(a, 3, "SUN", "right first try", day(0)),
                    record(a, 4, "OLD", "spelled out", day(45)), record(a, 5, "ZEBRA", "lost", day(3), game="mystery")]
        # Ann has two more devices with long runs of records from before the
        # report's days under a few recent misses (the view skips the rest of
        # such a device, as tuvo-class report does), and a clock set back for
        # three words between recent ones on the lower.
        low, high = "0000000000000001", "ffffffffffffff01"
        ann_docs += [record(a, n, "OLDER", "spelled out", day(70), device=low) for n in range(1, 301)]
        ann_docs += [record(a, 301, "CLOCK", "spelled out", day(8), device=low),
                     record(a, 302, "CLOCK", "right second try", day(8), device=low)]
        ann_docs += [record(a, n, "BLIP", "spelled out", day(340), device=low) for n in range(303, 306)]
        ann_docs += [record(a, 306, "CLOCK", "spelled out", day(7), device=low)]
        ann_docs += [record(a, n, "OLDER", "spelled out", day(70), device=high) for n in range(1, 251)]
        ann_docs += [record(a, 251, "MOON", "spelled out", day(2), device=high)]
        # Bo misses more words than the grid has columns, two of them as Ann does.
        words = ["BAT", "HAT", "MAT", "RAT", "PAT", "SAT", "VAT", "FAT", "TAN", "CAN", "PAN"]
        bo_docs = [record(b, i, w, "spelled out", day(i % 5)) for i, w in enumerate(words)]
        bo_docs += [record(b, 20, "CAT", "spelled out", day(4)), record(b, 21, "BAT", "right second try", day(1)),
                    record(b, 22, "DOG", "spelled out", day(3))]
        for card, docs in ((ann, ann_docs), (bo, bo_docs)):
            status, body = as_child(server, card, "POST", f"/tuvo_{card['child']}/_bulk_docs", {"docs": docs})
            if status != 201 or not all(r.get("ok") for r in body):
                raise Failure(f"pushing as {card['child']}: HTTP {status} {body}")

        done = run_tool(server, "report", "--server", server.url, "--class", "3B")
        if done.returncode != 0:
            raise Failure("tuvo-class report: " + done.stderr)
        expected = parse_report(done.stdout)
        if not any(r[0] == "Ann Lee" for r in expected) or not any(r[0] == "Bo" for r in expected):
            raise Failure(f"the report holds too little to compare: {expected}")
        if not {("Ann Lee", "CLOCK", "3"), ("Ann Lee", "MOON", "1")} <= {r[:3] for r in expected}:
            raise Failure(f"tuvo-class report lost Ann's recent misses above the old runs: {expected}")

        await run.open("?trace")
        await open_teacher(p)

        # A wrong password: told plainly.
        await sign_in(p, server.url, server.admin, "not-" + server.password, "3B")
        text = await wait_problem(p, "the wrong password's message")
        if "refused the teacher's name or password" not in text.replace("\u2019", "'"):
            raise Failure(f"a wrong password gave {text!r}")
        # A child's account is no teacher's.
        await sign_in(p, server.url, ann["child"], ann["secret"], "3B")
        text = await wait_problem(p, "a child's account's message")
        if "may not read the class roster" not in text:
            raise Failure(f"a child's account gave {text!r}")
        # No such class.
        await sign_in(p, server.url, server.admin, server.password, "4C")
        text = await wait_problem(p, "a missing class's message")
        if 'no class "4C"' not in text:
            raise Failure(f"a missing class gave {text!r}")

        # The view's reads of the records, seen by the page's fetch.
        await p.evaluate("(() => { window.recordReads = []; const fetched = window.fetch;"
                         " window.fetch = (url, options) => { if (String(url).includes('/_all_docs'))"
                         " window.recordReads.push(decodeURIComponent(String(url))); return fetched(url, options); }; })()")
        await sign_in(p, server.url + "/", server.admin, server.password, "3B")
        await p.wait_for("!document.getElementById('teacher-class-view').hidden", 60, "the class's view")
        # Each old run ended its device: the next read started below it.
        reads = await p.evaluate("window.recordReads")
        for device in (high, low):
            if not any(f'startkey="{a}:{device}:"' in url and "descending=true" in url for url in reads):
                raise Failure(f"the view read on past the old run of device {device}: {reads}")
        if await p.evaluate("document.getElementById('teacher-password').value") != "":
            raise Failure("the password stays in its field once signed in")

        # The grid: children against the class's most missed words.
        grid = await p.evaluate(
            "[...document.querySelectorAll('#teacher-grid tr')].map((tr) => [...tr.cells].map((c) => c.textContent))")
        if grid != GRID:
            raise Failure("the grid is\n  " + "\n  ".join(map(str, grid)) + "\nexpected\n  " +
                          "\n  ".join(map(str, GRID)))

        # Each child's report: their rows of tuvo-class report, in its order.
        for row, child in enumerate(("Ann Lee", "Bo"), 1):
            await p.click(f"#teacher-grid tbody tr:nth-child({row}) th button")
            shown = await p.evaluate(
                "[...document.querySelectorAll('#teacher-child-rows tr')].map((tr) => [...tr.cells].map((c) => c.textContent))")
            want = [list(r[1:]) for r in expected if r[0] == child]
            if shown != want:
                raise Failure(f"{child}'s report {shown}, expected {want}")
        log(run.name, f"ok: the grid and both children's reports hold tuvo-class report's {len(expected)} rows")

        # Checked by axe, and on a phone: nothing wider than the screen, every control a finger's size.
        checker = Checker(run)
        await checker.check("the teacher's view (signed in)")
        await p.viewport(390, 844, touch=True)
        await p.evaluate("document.getElementById('teacher').scrollTop = 0")
        wide = await p.evaluate(
            "(() => { const d = document.getElementById('teacher').getBoundingClientRect();"
            " return [d.left, d.right, document.documentElement.scrollWidth]; })()")
        if wide[0] < 0 or wide[1] > 390 or wide[2] > 390:
            raise Failure(f"the window does not fit a phone's screen: {wide}")
        small = await p.evaluate(
            "[...document.querySelectorAll('#teacher button, #teacher input, #teacher select, #teacher textarea')]"
            ".filter((e) => e.offsetParent !== null && e.getBoundingClientRect().height < 44)"
            ".map((e) => (e.id || e.textContent) + ': ' + e.getBoundingClientRect().height)")
        if small:
            raise Failure(f"controls smaller than 44 px on a phone: {small}")
        shots = os.environ.get("TUVO_TEST_SHOTS") or folder
        os.makedirs(shots, exist_ok=True)
        shot = await p.send("Page.captureScreenshot", format="png")
        path = os.path.join(shots, "teacher_phone.png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        log(run.name, f"the phone's screen: {path}")
        await checker.check("the teacher's view on a phone")

        # A refused list: its problems one a line, as tuvo-class assign tells them.
        bad = "cat\ndog5\nTOOLONGWORD\n"
        await fill(p, **{"list-name": "Week 13", "list-words": bad})
        await p.click("#teacher-assign-button")
        await p.wait_for("document.querySelectorAll('#teacher-assign-problems li').length > 0", 30, "the list's problems")
        shown = await p.evaluate("[...document.querySelectorAll('#teacher-assign-problems li')].map((li) => li.textContent)")
        await p.evaluate("document.getElementById('teacher-assign-button').scrollIntoView({ block: 'end' })")
        shot = await p.send("Page.captureScreenshot", format="png")
        with open(os.path.join(shots, "teacher_phone_assign.png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        write(folder, "typed words", bad)
        done = run_tool(server, "assign", "--server", server.url, "--class", "3B", "--list", "typed words", cwd=folder)
        if done.returncode != 2 or shown != done.stderr.strip().split("\n"):
            raise Failure(f"the refused list's problems {shown}, tuvo-class assign's (status {done.returncode}): "
                          f"{done.stderr!r}")

        # A typed list, assigned, read back by a child as a list document.
        typed = "cat\ndog\nfish\nbird\n"
        await fill(p, **{"list-name": "Week 12", "list-words": typed})
        await p.click("#teacher-assign-button")
        await p.wait_for("document.getElementById('teacher-assign-said').textContent.includes('Week 12')", 30,
                         "the list assigned")
        # And a file: its name the list's name unless another is typed.
        node = await p.send("DOM.getDocument")
        found = await p.send("DOM.querySelector", nodeId=node["root"]["nodeId"], selector="#teacher-list-file")
        await p.send("DOM.setFileInputFiles", files=[write(folder, "week14.txt", "[A]\nsun\n[B]\nmoon\n[C]\nstar\n[D]\nplanet\n")],
                     nodeId=found["nodeId"])
        await p.wait_for("document.getElementById('teacher-list-name').value === 'week14'", 10, "the file's name as the list's")
        await p.click("#teacher-assign-button")
        await p.wait_for("document.getElementById('teacher-assign-said').textContent.includes('week14')", 30,
                         "the file assigned")
        query = "?include_docs=true&startkey=%22list%3A%22&endkey=%22list%3A%EF%BF%B0%22"
        status, body = as_child(server, ann, "GET", f"/tuvo_{ann['class']}/_all_docs{query}")
        docs = [row["doc"] for row in (body or {}).get("rows", [])]
        if status != 200 or len(docs) != 2:
            raise Failure(f"the child reads the class's lists: HTTP {status} {body}")
        named = {d["name"]: d for d in docs}
        if "week14" not in named or not named["week14"]["text"].startswith("[A]\nsun\n"):
            raise Failure(f"the list from a file: {docs}")
        doc = named.get("Week 12", {"name": None})
        if (doc["name"] != "Week 12" or doc["text"] != typed or
                not re.fullmatch(r"list:\d{8}T\d{6}Z-[0-9a-f]{8}", doc["_id"]) or
                not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", doc["assigned"]) or
                doc["_id"][5:20] != doc["assigned"].replace("-", "").replace(":", "")[:15]):
            raise Failure(f"the list document: {doc}")
        log(run.name, "ok: a refused list's problems as tuvo-class tells them; a typed list and a file assigned and "
                      "read by a child")

        # The password: in no trace line, no address; gone when the window closes.
        await p.click("#teacher .close")
        await p.wait_for("!document.getElementById('teacher').open", 10, "the window closed")
        lines = p.lines()
        if not any("class: teacher read 2 children" in line for line in lines):
            raise Failure("no trace line of the class read")
        href = await p.evaluate("location.href")
        for where, texts in (("the console", lines), ("the addresses asked for", p.requests), ("the address", [href])):
            if any(server.password in t or ann["secret"] in t for t in texts):
                raise Failure(f"a password is in {where}")
        if await p.evaluate("document.getElementById('teacher-password').value") != "":
            raise Failure("the password stays in the closed window")
        log(run.name, "ok: the password is in no trace line and no address")


class Hostile(http.server.BaseHTTPRequestHandler):
    """A server that lets the page in (CORS) and answers by its first path
    segment: html, huge (20 MB), deep (JSON nested too deep), roster (a
    damaged roster), climb (a sound roster, and records whose next page would
    start above the page before, newest first)."""
    origin = ""

    def log_message(self, *args):
        pass

    def cors(self):
        self.send_header("Access-Control-Allow-Origin", self.origin)
        self.send_header("Access-Control-Allow-Headers", "authorization, content-type, accept")
        self.send_header("Access-Control-Allow-Methods", "GET, PUT, POST")

    def do_OPTIONS(self):
        self.send_response(204)
        self.cors()
        self.end_headers()

    def do_GET(self):
        mode = self.path.split("/")[1]
        self.send_response(200)
        self.cors()
        if mode == "huge":
            self.send_header("Content-Type", "application/json")
            self.end_headers()
            try:
                self.wfile.write(b'{"rows":["')
                chunk = b"x" * 65536
                for _ in range(20 * 16):
                    self.wfile.write(chunk)
            except OSError:
                pass
            return
        if mode == "html":
            body = b"<!doctype html><html><body><h1>Welcome to nginx!</h1></body></html>"
            kind = "text/html"
        elif mode == "deep":
            body = b"[" * 100000 + b"]" * 100000
            kind = "application/json"
        elif mode == "climb" and "/_all_docs" in self.path:
            child = "k" + "1" * 24
            rows = [{"id": f"x{n}"} for n in range(1000)] + [{"id": child + ";"}]
            body = json.dumps({"rows": rows}).encode()
            kind = "application/json"
        elif mode == "climb":
            body = json.dumps({"classId": "c" + "0" * 24, "children": [{"id": "k" + "1" * 24, "name": "Ann"}]}).encode()
            kind = "application/json"
        else:
            body = json.dumps({"classId": "not an id", "children": []}).encode()
            kind = "application/json"
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


async def hostile_server(run):
    p = run.page
    await run.open("?trace")
    handler = type("H", (Hostile,), {"origin": urllib.parse.urlsplit(run.url)._replace(path="").geturl()})
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{httpd.server_address[1]}"
    with socket_closed() as closed:
        cases = [
            ("http://class.example.org", "https://"),
            (base + "/x?y=1", "https://"),
            (closed, "could not be reached"),
            (base + "/html", "does not answer as a class server does"),
            (base + "/huge", "larger than 16 MB"),
            (base + "/deep", "does not answer as a class server does"),
            (base + "/roster", "is damaged"),
            (base + "/climb", "does not answer as a class server does"),
        ]
        try:
            await open_teacher(p)
            for address, want in cases:
                await p.evaluate(f"document.getElementById('teacher-sign-in-problem').textContent = ''")
                await sign_in(p, address, "teacher", "secret-password", "3B")
                text = await wait_problem(p, f"the message for {address}")
                if want not in text:
                    raise Failure(f"{address}: {text!r}, expected it to say {want!r}")
                log(run.name, f"ok: {address}: {text}")
        finally:
            httpd.shutdown()
            httpd.server_close()
    if any("secret-password" in line for line in p.lines()):
        raise Failure("the password is in the console")


class socket_closed:
    """The address of a port on 127.0.0.1 that nothing listens on."""

    def __enter__(self):
        import socket
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        return f"http://127.0.0.1:{port}"

    def __exit__(self, *exc):
        return False


SCENARIOS = {f.__name__: f for f in (teacher_view, hostile_server)}


async def run_scenarios(argv):
    """Each scenario named (all when none is) in a browser of its own. The
    page may ask the class's server, on 127.0.0.1, and nothing else; it
    throws nothing."""
    root = page_root(argv)
    for name in argv[2:] or list(SCENARIOS):
        started = time.monotonic()
        async with Run(name, root) as run:
            try:
                await SCENARIOS[name](run)
                p = run.page
                if p.exceptions:
                    raise Failure("the page threw: " + "; ".join(p.exceptions))
                foreign = [u for u in p.requests if not u.startswith("http://127.0.0.1:") and not u.startswith("data:")]
                if foreign:
                    raise Failure("requests left this computer: " + ", ".join(foreign))
            except Failure:
                log(name, "the page's console:\n    " + "\n    ".join(run.page.lines()[-30:]))
                raise
        log(name, f"passed in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    try:
        asyncio.run(run_scenarios(sys.argv))
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
