#!/usr/bin/env python3
"""make bench's class part: a class with a year's record for every child,
pushed from cold to the server, then the teacher's report of the class.

    bench/class_bench.py BUILD JSON_OUT

By default a class of 30 children on the stand-in (pouchdb-server in memory,
tests/class/npm). With TUVO_BENCH_COUCHDB=URL (and the server admin's
TUVO_CLASS_USER / TUVO_CLASS_PASSWORD) it runs on that real CouchDB 3 with a
school of 300 children instead, a class of 30 at a time as a school has them.

A year is 50 words a day for 365 days: 18,250 record documents a child.
Each child's record is pushed by the program itself (BUILD/bin/tuvo, one a
child, every child at once as their devices would, each with the year in its
record and a class session not yet pushed), and the push rate is the
documents the server holds over the time from the programs' start until it
holds them all. The report is `tuvo-class report` of one class,
its median over 3 runs. Figures go to the table printed and to JSON_OUT's
"class" object; nothing fails on a target.
"""

import base64
import datetime
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "class"))
from figures import add_figures  # noqa: E402
from standin import StandIn  # noqa: E402

DAYS = 365
WORDS_A_DAY = 50
CLASS_SIZE = 30
SCHOOL_SIZE = 300
# Words of the toy's size; a year of a child draws from them.
WORDS = ("ABOUT ACROSS AFTER AGAIN ALWAYS ANIMAL ANSWER BEAUTIFUL BECAUSE BEFORE BELIEVE BETWEEN BREAD BRIGHT "
         "BROTHER BUILD CARRY CAUGHT CHANGE CHILDREN CIRCLE CLIMB COLOR COUNTRY CROWD DAUGHTER DIFFERENT DOCTOR "
         "EARLY EARTH EIGHT ENOUGH EVERY FAMILY FAVORITE FIELD FRIEND GARDEN GREAT GUESS HAPPEN HEARD HEAVY "
         "IMPORTANT ISLAND KNOWLEDGE LAUGH LEARN LISTEN MACHINE MIDDLE MINUTE MORNING MOTHER MOUNTAIN NEIGHBOR "
         "NOTHING OCEAN OFTEN PEOPLE PICTURE PIECE PLEASE QUESTION QUIET REMEMBER RHYTHM SCHOOL SCIENCE SECOND "
         "SENTENCE SPECIAL STRAIGHT STRENGTH SUDDEN SUGAR SURPRISE THOUGHT THROUGH TOGETHER TOMORROW TOUCH "
         "TROUBLE USUALLY VOICE WATCH WEATHER WEIGHT WHOLE WOMEN WONDER WRITE YESTERDAY YOUNG").split()
WORDS = [w for w in WORDS if len(w) <= 8]
SPELL_OUTCOMES = ["right first try"] * 7 + ["right second try"] * 2 + ["spelled out"]


def log(text):
    print(f"[bench] {text}", file=sys.stderr, flush=True)


def record_of_a_year(today, seed, days=DAYS):
    """A player's record file holding a year (or `days`): WORDS_A_DAY words
    a day, oldest first, nine in ten of Spell, the rest Mystery Word."""
    rng = random.Random(seed)
    lines = ["time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n"]
    start = today - datetime.timedelta(days=days - 1)
    for d in range(days):
        day = (start + datetime.timedelta(days=d)).isoformat()
        for n in range(WORDS_A_DAY):
            time_ = f"{day}T{16 + n // 30:02d}:{n % 30 * 2:02d}:00+00:00"
            word = rng.choice(WORDS)
            if rng.random() < 0.9:
                outcome = rng.choice(SPELL_OUTCOMES)
                tries = word if outcome == "right first try" else word[1:] + "," + word[:-1]
                if outcome == "right second try":
                    tries = word[1:] + "," + word
                lines.append(f"{time_}\tspell\t{rng.choice('ABCD')}\t{word}\t{outcome}\t{tries}\tbuilt-in\n")
            else:
                lines.append(f"{time_}\tmystery\t\t{word}\t{rng.choice(['won', 'lost'])}\tE,A\tbuilt-in\n")
    return "".join(lines)


def write_session(folder, server, fields, device):
    """The class session of the player without a name, as a join from the
    card's `fields` makes it, but with its cursor at the record's start: the
    whole record waits to be pushed."""
    os.makedirs(folder, mode=0o700, exist_ok=True)
    session = {"server": server, "classId": fields["class"], "childId": fields["child"], "secret": fields["secret"],
               "deviceId": device, "first": 0, "cursor": 0, "lastSent": None}
    path = os.path.join(folder, "_default.session")
    with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w", encoding="utf-8") as f:
        json.dump(session, f)


class Bench:
    def __init__(self, build):
        self.build = build
        self.tool = os.path.join(build, "bin", "tuvo-class")
        self.program = os.path.join(build, "bin", "tuvo")
        for program in (self.tool, self.program):
            if not os.access(program, os.X_OK):
                raise SystemExit(f"class_bench: {program} is missing; build first (make build)")
        self.folder = tempfile.mkdtemp(prefix="tuvo-class-bench-")
        self.real = os.environ.get("TUVO_BENCH_COUCHDB", "")
        if self.real:
            self.url = self.real.rstrip("/")
            self.user = os.environ.get("TUVO_CLASS_USER", "")
            self.password = os.environ.get("TUVO_CLASS_PASSWORD", "")
            if not self.user or not self.password:
                raise SystemExit("class_bench: TUVO_BENCH_COUCHDB needs the admin's TUVO_CLASS_USER and TUVO_CLASS_PASSWORD")
            self.standin = None
        else:
            self.standin = StandIn(os.path.join(ROOT, "tests", "class", "npm")).start()
            self.url, self.user, self.password = self.standin.url, self.standin.admin, self.standin.password
        self.made = []  # (class name, its children's cards' fields)

    def close(self):
        if self.standin:
            self.standin.stop()
        else:
            for name, made in self.made:
                self.remove(name, made)
        shutil.rmtree(self.folder, ignore_errors=True)

    def admin(self, method, path):
        """(status, JSON) of one request as the server's admin."""
        token = base64.b64encode(f"{self.user}:{self.password}".encode()).decode()
        request = urllib.request.Request(self.url + path, method=method, headers={"Authorization": "Basic " + token})
        try:
            with urllib.request.urlopen(request, timeout=600) as reply:
                return reply.status, json.load(reply)
        except urllib.error.HTTPError as error:
            return error.code, None

    def remove(self, name, made):
        """Takes a class the bench made off a real server: its databases,
        accounts and roster document."""
        ids = [fields["child"] for _, fields in made] + [made[0][1]["class"]] if made else []
        for id_ in ids:
            self.admin("DELETE", f"/tuvo_{id_}")
        for _, fields in made:
            user = urllib.parse.quote("org.couchdb.user:" + fields["child"], safe="")
            status, doc = self.admin("GET", f"/_users/{user}")
            if status == 200:
                self.admin("DELETE", f"/_users/{user}?rev={doc['_rev']}")
        roster = urllib.parse.quote("class:" + name, safe="")
        status, doc = self.admin("GET", f"/tuvo_classes/{roster}")
        if status == 200:
            self.admin("DELETE", f"/tuvo_classes/{roster}?rev={doc['_rev']}")

    def tool_run(self, *args, env_extra=None):
        env = {k: v for k, v in os.environ.items() if not k.startswith("TUVO_CLASS_")}
        env.update({"TUVO_CLASS_USER": self.user, "TUVO_CLASS_PASSWORD": self.password, "TUVO_CLASS_TIMEOUT": "600"})
        env.update(env_extra or {})
        started = time.monotonic()
        done = subprocess.run([self.tool, *args], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit(f"class_bench: tuvo-class {args[0]} failed: {done.stderr.strip()}")
        return done.stdout, time.monotonic() - started

    def set_up(self, name, size):
        children = os.path.join(self.folder, name + ".txt")
        with open(children, "w", encoding="utf-8") as f:
            f.write("".join(f"Child {i + 1:03d}\n" for i in range(size)))
        cards = os.path.join(self.folder, name + "-cards")
        out, seconds = self.tool_run("setup", "--server", self.url, "--class", name, "--children", children,
                                     "--cards", cards)
        made = []
        for path in out.split():
            with open(path, encoding="utf-8") as f:
                html = f.read()
            link = html.split('<a href="', 1)[1].split('"', 1)[0].replace("&amp;", "&")
            fields = dict(urllib.parse.parse_qsl(link.split("#", 1)[1].split("&", 1)[1]))
            made.append((link, fields))
        self.made.append((name, made))
        log(f"class {name} of {size} set up in {seconds:.1f} s")
        return made

    def push(self, made, today):
        """Each child's year pushed from cold by the program itself, every
        child's device at once: a `tuvo` a child, with the year in its
        record and a class session whose cursor is at the record's start.
        (documents, seconds from the programs' start to the server holding
        every document)."""
        homes = []
        for i, (link, fields) in enumerate(made):
            home = os.path.join(self.folder, f"child-{i}")
            player = os.path.join(home, "data", "tuvo", "players", "_default")
            os.makedirs(player)
            with open(os.path.join(player, "record.tsv"), "w", encoding="utf-8") as f:
                f.write(record_of_a_year(today, seed=i))
            write_session(os.path.join(home, "config", "tuvo", "class"), self.url, fields, f"{i:016x}")
            homes.append((home, fields["child"]))
        started = time.monotonic()
        programs = []
        for home, _ in homes:
            env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                       XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="offscreen", PULSE_SERVER="unix:/nonexistent",
                       QT_LOGGING_RULES="tuvo.class=true")
            env.pop("DISPLAY", None)
            env.pop("WAYLAND_DISPLAY", None)
            log_file = open(os.path.join(home, "trace.log"), "wb")
            programs.append(subprocess.Popen([self.program], env=env, cwd=home, stdin=subprocess.DEVNULL,
                                             stdout=log_file, stderr=subprocess.STDOUT))
        total = DAYS * WORDS_A_DAY * len(homes)
        try:
            waiting = {child for _, child in homes}
            held = {}
            moved = time.monotonic()
            while waiting:
                for child in list(waiting):
                    status, info = self.admin("GET", f"/tuvo_{child}")
                    # The database also holds its design document.
                    count = info.get("doc_count", 0) - 1 if status == 200 else 0
                    if count != held.get(child):
                        held[child] = count
                        moved = time.monotonic()
                    if count >= DAYS * WORDS_A_DAY:
                        waiting.discard(child)
                for program, (home, _) in zip(programs, homes):
                    if program.poll() is not None:
                        raise SystemExit(f"class_bench: tuvo ended during the push; see {home}/trace.log")
                if time.monotonic() - moved > 120:
                    raise SystemExit(f"class_bench: the push stopped with {sum(held.values())} of {total} documents "
                                     f"on the server; see {homes[0][0]}/trace.log")
                if waiting:
                    time.sleep(0.2)
            seconds = time.monotonic() - started
        finally:
            for program in programs:
                program.kill()
                program.wait()
        return total, seconds

    def report(self, name, today):
        runs = []
        out = ""
        for _ in range(3):
            out, seconds = self.tool_run("report", "--server", self.url, "--class", name,
                                         env_extra={"TUVO_TODAY": today.isoformat()})
            runs.append(seconds)
        return statistics.median(runs), len(out.splitlines()) - 1


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, json_out = argv[1], argv[2]
    bench = Bench(build)
    try:
        today = datetime.date(2026, 12, 13)
        classes = SCHOOL_SIZE // CLASS_SIZE if bench.real else 1
        where = "CouchDB 3 at " + bench.url if bench.real else "the stand-in (pouchdb-server, in memory)"
        log(f"{classes * CLASS_SIZE} children, a year each, on {where}")
        total = 0
        seconds = 0.0
        report_seconds = []
        for c in range(classes):
            name = f"bench-{c + 1}-{int(time.time())}"
            made = bench.set_up(name, CLASS_SIZE)
            docs, took = bench.push(made, today)
            total += docs
            seconds += took
            log(f"class {name}: {docs} documents pushed in {took:.1f} s")
            median, lines = bench.report(name, today)
            report_seconds.append(median)
            log(f"class {name}: report of {lines} lines in {median:.2f} s (median of 3)")
        figures = {
            "server": "couchdb" if bench.real else "stand-in",
            "children": classes * CLASS_SIZE,
            "documents": total,
            "push_seconds": round(seconds, 1),
            "push_documents_per_second": round(total / seconds),
            "report_class_seconds": round(max(report_seconds), 2),
        }
    finally:
        bench.close()
    rows = [
        ("class: documents pushed from cold", f"{figures['documents']}", "docs", f"{figures['children']} children"),
        ("class: push rate, every device at once", f"{figures['push_documents_per_second']}", "docs/s", ""),
        ("class: tuvo-class report of a class of 30", f"{figures['report_class_seconds']:.2f}", "s", "target <= 2"),
    ]
    for name, value, unit, target in rows:
        print(f"{name:<46} {value:>12}  {unit:<10} {target}")
    add_figures(json_out, "class", figures)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
