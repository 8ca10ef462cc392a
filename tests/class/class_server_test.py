"""tuvo-class and the class's validate_doc_update functions against the
stand-in server (pouchdb-server, in memory on 127.0.0.1): a class set up, who
may read and write what, lists assigned, the report, a card revoked (and a
revoke cut short), the cards and their files, children's names however they
are written, the server's CORS for school pages, addresses no card could
carry, and a hostile server's answers.

Environment: TUVO_CLASS_TOOL (the tuvo-class program), TUVO_CLASS_NPM
(tests/class/npm, where setup installs the stand-in).
"""

import http.server
import json
import os
import re
import shutil
import ssl
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from link_cut import LinkCut  # noqa: E402
from standin import StandIn  # noqa: E402

TOOL = os.environ.get("TUVO_CLASS_TOOL", "")
NPM = os.environ.get("TUVO_CLASS_NPM", os.path.join(os.path.dirname(os.path.abspath(__file__)), "npm"))
DEVICE = "00112233aabbccdd"

server = None


def setUpModule():
    global server
    server = StandIn(NPM).start()


def tearDownModule():
    server.stop()


def run_tool(*args, user=None, password=None, env_extra=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("TUVO_CLASS_")}
    env["TUVO_CLASS_USER"] = server.admin if user is None else user
    env["TUVO_CLASS_PASSWORD"] = server.password if password is None else password
    env.update(env_extra or {})
    done = subprocess.run([TOOL, *args], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=300)
    for text in (done.stdout, done.stderr):
        assert server.password not in text, "the password was printed"
    return done


def read_card(path):
    with open(path, encoding="utf-8") as f:
        html = f.read()
    link = re.search(r'<a href="([^"]+)"', html).group(1).replace("&amp;", "&")
    base, fragment = link.split("#", 1)
    fields = dict(urllib.parse.parse_qsl(fragment.split("&", 1)[1]))
    return html, base, fields


def set_up_class(name, children, cards):
    children_file = os.path.join(os.path.dirname(cards), name + ".txt")
    with open(children_file, "w", encoding="utf-8") as f:
        f.write("# " + name + "\n" + "\n".join(children) + "\n")
    done = run_tool("setup", "--server", server.url, "--class", name, "--children", children_file, "--cards", cards)
    assert done.returncode == 0, done.stderr
    paths = done.stdout.split()
    assert len(paths) == len(children), done.stdout
    return [read_card(p) + (p,) for p in paths]


def log_in(child, secret):
    status, body = server.request("POST", "/_session", json.dumps({"name": child, "password": secret}).encode(),
                                  auth=False)
    if status != 200:
        return None
    return server.last_headers["Set-Cookie"].split(";")[0]


def record(child, counter, word, outcome="spelled out", day="2026-12-10", game="spell", level="A",
           list_id="built-in", **extra):
    doc = {"_id": f"{child}:{DEVICE}:{counter:012d}", "game": game, "level": level, "word": word,
           "outcome": outcome, "day": day, "listId": list_id}
    doc.update(extra)
    return doc


def push(cookie, child, docs):
    status, body = server.request("POST", f"/tuvo_{child}/_bulk_docs", json.dumps({"docs": docs}).encode(),
                                  auth=False, cookie=cookie)
    return status, body


class ClassOfTwo(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="tuvo-class-test-")
        cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)
        cls.cards = os.path.join(cls.folder, "cards")
        cls.made = set_up_class("3B", ["Ann Lee", "Bo"], cls.cards)
        (_, _, cls.a), (_, _, cls.b) = [(html, base, fields) for html, base, fields, _ in cls.made]
        cls.a_cookie = log_in(cls.a["child"], cls.a["secret"])
        cls.b_cookie = log_in(cls.b["child"], cls.b["secret"])

    def test_cards_name_the_child_and_carry_the_secret_in_the_fragment(self):
        html, base, fields, path = self.made[0]
        self.assertIn('<h2 class="name">Ann Lee</h2>', html)
        self.assertIn("<svg", html)
        self.assertEqual(os.path.basename(path), "01-Ann-Lee.html")
        self.assertEqual(base, "tuvo:join")
        self.assertEqual(fields["server"], server.url)
        self.assertRegex(fields["child"], r"^k[0-9a-f]{24}$")
        self.assertRegex(fields["class"], r"^c[0-9a-f]{24}$")
        self.assertRegex(fields["secret"], r"^[0-9a-f]{32}$")
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertIsNotNone(self.a_cookie)
        self.assertIsNotNone(self.b_cookie)
        self.assertEqual(stat.S_IMODE(os.stat(self.cards).st_mode), 0o700)
        # All the class's cards in one file to print, with the same links.
        everyone = os.path.join(self.cards, "3B cards.html")
        self.assertEqual(stat.S_IMODE(os.stat(everyone).st_mode), 0o600)
        with open(everyone, encoding="utf-8") as f:
            links = [link.replace("&amp;", "&") for link in re.findall(r'<a href="([^"]+)"', f.read())]
        self.assertEqual([urllib.parse.parse_qsl(link.split("#", 1)[1].split("&", 1)[1]) for link in links],
                         [list(fields.items()) for _, _, fields, _ in self.made])

    def test_no_child_name_in_any_id_and_the_roster_is_the_teachers(self):
        status, dbs = server.request("GET", "/_all_dbs")
        self.assertNotIn("ann", json.dumps(dbs).lower())
        status, users = server.request("GET", "/_users/_all_docs")
        self.assertNotIn("ann", json.dumps(users).lower())
        for cookie in (self.a_cookie, None):
            status, _ = server.request("GET", "/tuvo_classes/_all_docs?include_docs=true", auth=False, cookie=cookie)
            self.assertIn(status, (401, 403))

    def test_a_child_reads_only_their_own_records_and_the_class_lists(self):
        a, b = self.a["child"], self.b["child"]
        status, _ = server.request("GET", f"/tuvo_{a}/_all_docs", auth=False, cookie=self.a_cookie)
        self.assertEqual(status, 200)
        status, _ = server.request("GET", f"/tuvo_{b}/_all_docs", auth=False, cookie=self.a_cookie)
        self.assertIn(status, (401, 403))
        status, _ = server.request("GET", f"/tuvo_{b}/_changes", auth=False, cookie=self.a_cookie)
        self.assertIn(status, (401, 403))
        status, _ = server.request("GET", f"/tuvo_{self.a['class']}/_all_docs", auth=False, cookie=self.a_cookie)
        self.assertEqual(status, 200)
        for db in (a, b, self.a["class"]):  # nobody else reads anything
            status, _ = server.request("GET", f"/tuvo_{db}/_all_docs", auth=False)
            self.assertIn(status, (401, 403), db)

    def test_nobody_else_reads_anything(self):
        # An account anyone may make on a CouchDB (a user document without
        # roles), and a child of another class.
        stranger = {"_id": "org.couchdb.user:stranger", "name": "stranger", "type": "user", "roles": [],
                    "password": "letmein"}
        status, body = server.request("PUT", "/_users/org.couchdb.user:stranger", json.dumps(stranger).encode(),
                                      auth=False)
        self.assertIn(status, (201, 202), body)
        other = set_up_class("Other", ["Di"], os.path.join(self.folder, "other-cards"))[0][2]
        for cookie in (log_in("stranger", "letmein"), log_in(other["child"], other["secret"])):
            self.assertIsNotNone(cookie)
            for db in (self.a["child"], self.b["child"], self.a["class"], "classes"):
                status, _ = server.request("GET", f"/tuvo_{db}/_all_docs", auth=False, cookie=cookie)
                self.assertIn(status, (401, 403), db)
            status, answers = push(cookie, self.a["child"], [record(self.a["child"], 301, "CAT")])
            self.assertTrue(status in (401, 403) or answers[0].get("error") in ("unauthorized", "forbidden"))
        # A made-up role is refused to anyone but an admin.
        status, _ = server.request("PUT", "/_users/org.couchdb.user:sneak", json.dumps(
            dict(stranger, _id="org.couchdb.user:sneak", name="sneak", roles=[f"tuvo_{self.a['class']}"])).encode(),
            auth=False)
        self.assertIn(status, (401, 403))

    def test_a_child_may_not_write_a_class_list(self):
        doc = {"_id": "list:20261213T184500Z-0a1b2c3d", "name": "Mine", "assigned": "2026-12-13T18:45:00Z",
               "text": "CAT\nDOG\nSUN\nRUN\n"}
        status, body = server.request("PUT", f"/tuvo_{self.a['class']}/{doc['_id']}", json.dumps(doc).encode(),
                                      auth=False, cookie=self.a_cookie)
        self.assertEqual(status, 403, body)
        # CouchDB refuses the request; the stand-in answers 201 with each
        # document refused.
        status, body = push(self.a_cookie, self.b["child"], [record(self.b["child"], 1, "CAT")])
        self.assertTrue(status in (401, 403) or body[0].get("error") in ("unauthorized", "forbidden"), body)
        status, _ = server.request("GET", f"/tuvo_{self.b['child']}/{record(self.b['child'], 1, 'CAT')['_id']}")
        self.assertEqual(status, 404)

    def test_the_server_refuses_a_malformed_record(self):
        a = self.a["child"]
        bad = [
            record(a, 101, "CAT", tries="KAT,CAT"),                # what was typed stays on the device
            record(a, 102, "cat"),
            record(a, 103, "CAT", outcome="won"),                  # not a spell outcome
            record(a, 104, "CAT", day="13/12/2026"),
            record(a, 105, "CAT", list_id="week 12.txt"),          # a file name stays on the device
            record(self.b["child"], 106, "CAT"),                   # another child's id
            dict(record(a, 107, "CAT"), _id=f"{a}:{DEVICE}:107"),  # counter not padded
        ]
        status, answers = push(self.a_cookie, a, bad)
        self.assertEqual([r.get("error") for r in answers], ["forbidden"] * len(bad), answers)
        # The teacher may read the record but not write one.
        status, answers = server.request("POST", f"/tuvo_{a}/_bulk_docs",
                                         json.dumps({"docs": [record(a, 108, "CAT")]}).encode())
        self.assertEqual(answers[0].get("error"), "forbidden", answers)

    def test_a_record_pushed_twice_changes_nothing(self):
        a = self.a["child"]
        doc = record(a, 201, "HOUSE", game="mystery", level="", outcome="lost")
        status, answers = push(self.a_cookie, a, [doc])
        self.assertTrue(answers[0].get("ok"), answers)
        first = server.request("GET", f"/tuvo_{a}/{doc['_id']}")[1]
        status, answers = push(self.a_cookie, a, [dict(doc, outcome="won")])
        self.assertIn(answers[0].get("error"), ("conflict", "forbidden"), answers)
        status, answers = push(self.a_cookie, a, [dict(doc, outcome="won", _rev=first["_rev"])])
        self.assertEqual(answers[0].get("error"), "forbidden", answers)
        self.assertEqual(server.request("GET", f"/tuvo_{a}/{doc['_id']}")[1], first)
        status, answers = push(self.a_cookie, a, [dict(_id=doc["_id"], _rev=first["_rev"], _deleted=True)])
        self.assertEqual(answers[0].get("error"), "forbidden", answers)

    def test_a_list_assigned_is_read_by_a_child(self):
        path = os.path.join(self.folder, "Week 12.txt")
        with open(path, "w") as f:
            f.write("# this week\n[A]\ncat\ndog\n[B]\nsun\n[C]\nrun\n[D]\nhouse\n")
        done = run_tool("assign", "--server", server.url, "--class", "3B", "--list", path)
        self.assertEqual(done.returncode, 0, done.stderr)
        list_id = done.stdout.strip()
        self.assertRegex(list_id, r"^list:\d{8}T\d{6}Z-[0-9a-f]{8}$")
        status, doc = server.request("GET", f"/tuvo_{self.a['class']}/{urllib.parse.quote(list_id)}", auth=False,
                                     cookie=self.b_cookie)
        self.assertEqual(status, 200)
        self.assertEqual(doc["name"], "Week 12")
        with open(path) as f:
            self.assertEqual(doc["text"], f.read())

    def test_a_refused_list_prints_its_problems_and_exits_2(self):
        path = os.path.join(self.folder, "bad.txt")
        with open(path, "w") as f:
            f.write("cat\nd0g\nsun\nelephants\n")
        done = run_tool("assign", "--server", server.url, "--class", "3B", "--list", path)
        self.assertEqual(done.returncode, 2)
        lines = done.stderr.splitlines()
        self.assertEqual(len(lines), 2, done.stderr)
        self.assertTrue(lines[0].startswith(path + ":2: "), lines)
        self.assertTrue(lines[1].startswith(path + ":4: "), lines)

    def test_revoke_ends_the_old_card_and_writes_a_new_one(self):
        made = set_up_class("Revoked", ["Cy"], os.path.join(self.folder, "revoke-cards"))
        old = made[0][2]
        old_cookie = log_in(old["child"], old["secret"])
        self.assertIsNotNone(old_cookie)
        done = run_tool("revoke", "--server", server.url, "--class", "Revoked", "--child", "Cy", "--cards",
                        os.path.join(self.folder, "revoke-cards"))
        self.assertEqual(done.returncode, 0, done.stderr)
        _, _, new = read_card(done.stdout.strip())
        self.assertEqual(new["child"], old["child"])
        self.assertNotEqual(new["secret"], old["secret"])
        self.assertIsNone(log_in(old["child"], old["secret"]))
        status, _ = server.request("GET", f"/tuvo_{old['child']}/_all_docs", auth=False, cookie=old_cookie)
        self.assertIn(status, (401, 403))
        self.assertIsNotNone(log_in(new["child"], new["secret"]))

    def test_wrong_credentials_and_addresses_are_refused(self):
        cases = [
            (dict(password="wrong"), ["report", "--server", server.url, "--class", "3B"], 1, "refused the name"),
            (dict(user="", password=""), ["report", "--server", server.url, "--class", "3B"], 1, "TUVO_CLASS_USER"),
            ({}, ["report", "--server", "http://192.0.2.1:5984", "--class", "3B"], 2, "only https://"),
            ({}, ["report", "--server", server.url.replace("//", "//u:p@"), "--class", "3B"], 2, "name or password"),
            ({}, ["report", "--server", server.url, "--class", "4C"], 1, 'no class "4C"'),
        ]
        for env, args, status, message in cases:
            done = run_tool(*args, **env)
            self.assertEqual(done.returncode, status, (args, done.stderr))
            self.assertIn(message, done.stderr)
        # A child's secret is no teacher's.
        for args in (["report", "--server", server.url, "--class", "3B"],
                     ["revoke", "--server", server.url, "--class", "3B", "--child", "Bo"]):
            done = run_tool(*args, user=self.a["child"], password=self.a["secret"])
            self.assertEqual(done.returncode, 1, done.stderr)
            self.assertRegex(done.stderr, "may not read the class roster|is not an admin of the server")

    def test_each_school_page_is_let_in_and_the_servers_other_settings_are_kept(self):
        # Another school's page, let in before, and the session cookie's and
        # credentials' settings as another program set them.
        before = {("cors", "origins"): "https://other.example", ("cors", "credentials"): "false",
                  ("chttpd_auth", "same_site"): "strict"}
        for (section, key), value in before.items():
            status, _ = server.request("PUT", f"/_config/{section}/{key}", json.dumps(value).encode())
            self.assertEqual(status, 200)
        self.addCleanup(server.request, "PUT", "/_config/cors/origins", json.dumps("*").encode())
        self.addCleanup(server.request, "PUT", "/_config/cors/credentials", json.dumps("true").encode())
        folder = os.path.join(self.folder, "page")
        os.makedirs(folder)
        with open(os.path.join(folder, "kids.txt"), "w") as f:
            f.write("Di\n")
        link = LinkCut(server.port).start()
        self.addCleanup(link.stop)
        pages = [("Paged", "https://tuvo.school.example/play/", link.url),
                 ("Paged 2", "https://tuvo.other-school.example:8443/", server.url),
                 ("Paged 3", "https://tuvo.school.example/again/", server.url)]
        for name, page, url in pages:
            done = run_tool("setup", "--server", url, "--class", name, "--children", os.path.join(folder, "kids.txt"),
                            "--cards", os.path.join(folder, "cards"), "--page", page)
            self.assertEqual(done.returncode, 0, done.stderr)
            _, base, fields = read_card(done.stdout.strip())
            self.assertEqual(base, page)
        # Set on each node the server lists (the stand-in is one node).
        self.assertEqual(link.requests(b"PUT /_node/node1@127.0.0.1/_config/cors/origins "), 1)
        status, cors = server.request("GET", "/_config/cors")
        self.assertEqual(cors["origins"],
                         "https://other.example, https://tuvo.school.example, https://tuvo.other-school.example:8443")
        self.assertEqual(cors["credentials"], "false")
        self.assertEqual(server.request("GET", "/_config/chttpd_auth/same_site")[1], "strict")
        self.assertEqual(server.request("GET", "/_config/httpd/enable_cors")[1], "true")
        # A browser's preflight from each page is let in, from any other not.
        for origin, allowed in (("https://other.example", True), ("https://tuvo.school.example", True),
                                ("https://tuvo.other-school.example:8443", True), ("https://evil.example", False)):
            server.request("OPTIONS", "/tuvo_classes", auth=False, headers={
                "Origin": origin, "Access-Control-Request-Method": "GET",
                "Access-Control-Request-Headers": "authorization"})
            self.assertEqual(server.last_headers.get("Access-Control-Allow-Origin") == origin, allowed, origin)
        # A class of that name is not made twice.
        done = run_tool("setup", "--server", server.url, "--class", "Paged", "--children",
                        os.path.join(folder, "kids.txt"), "--cards", os.path.join(folder, "cards"))
        self.assertEqual(done.returncode, 1)
        self.assertIn("is on the server already", done.stderr)

    def test_a_bad_children_file_makes_nothing(self):
        path = os.path.join(self.folder, "bad-kids.txt")
        with open(path, "w") as f:
            f.write("Ann\nAnn\n")
        done = run_tool("setup", "--server", server.url, "--class", "Never", "--children", path)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr, path + ':2: "Ann" is named twice\n')
        status, _ = server.request("GET", "/tuvo_classes/class:Never")
        self.assertEqual(status, 404)


ZOE = "Zo\u00eb Bront\u00eb"             # composed
ZOE_APART = "Zoe\u0308 Bronte\u0308"    # decomposed: e and a combining diaeresis


class TeachersTool(unittest.TestCase):
    """The cards' files, the children's names, the addresses refused, and a
    revoke cut short."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tuvo-class-tool-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_names_are_one_child_however_they_are_written_and_keep_their_letters_in_file_names(self):
        kids = self.write("kids.txt", f"{ZOE}\nAnn\n{ZOE_APART.upper()}\n")
        done = run_tool("setup", "--server", server.url, "--class", "Named", "--children", kids)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertEqual(done.stderr, f'{kids}:3: "{ZOE_APART.upper()}" is named twice (as "{ZOE}" on line 1)\n')
        self.assertEqual(server.request("GET", "/tuvo_classes/class:Named")[0], 404)

        cards = os.path.join(self.folder, "cards")
        made = set_up_class("Zo\u00eb's 3B", ["Ann", ZOE], cards)
        path = made[1][3]
        self.assertEqual(os.path.basename(path), "02-Zo\u00eb-Bront\u00eb.html")
        self.assertTrue(os.path.isfile(os.path.join(cards, "Zo\u00eb's 3B cards.html")))
        old = made[1][2]
        done = run_tool("revoke", "--server", server.url, "--class", "Zo\u00eb's 3B", "--child", ZOE_APART.lower(),
                        "--cards", cards)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, path + "\n")
        html, _, new = read_card(path)
        self.assertIn(f'<h2 class="name">{ZOE}</h2>', html)
        self.assertEqual(new["child"], old["child"])
        self.assertIsNone(log_in(old["child"], old["secret"]))
        self.assertIsNotNone(log_in(new["child"], new["secret"]))
        self.assertEqual(sorted(os.listdir(cards)),
                         ["01-Ann.html", "02-Zo\u00eb-Bront\u00eb.html", "Zo\u00eb's 3B cards.html"])

    def test_an_address_no_card_could_carry_is_refused_before_anything_is_made(self):
        kids = self.write("kids.txt", "Ann\n")
        cards = os.path.join(self.folder, "cards")
        port = server.url.rsplit(":", 1)[1]
        cases = [
            (["--server", f"http://127.0.0.2:{port}"], "only https:// is spoken to (http:// only on"),
            (["--server", f"http://127.1:{port}"], "only https:// is spoken to (http:// only on"),
            (["--server", server.url, "--page", "https://tuvo.example/" + "p" * 1950], "longer than 2048 bytes"),
            (["--server", server.url, "--page", "https://tuvo.example/#start"], "holds a #"),
        ]
        for args, message in cases:
            done = run_tool("setup", "--class", "Unjoinable", "--children", kids, "--cards", cards, *args)
            self.assertEqual(done.returncode, 2, (args, done.stderr))
            self.assertIn(message, done.stderr)
            self.assertFalse(os.path.exists(cards))
            self.assertEqual(server.request("GET", "/tuvo_classes/class:Unjoinable")[0], 404)
        done = run_tool("revoke", "--server", f"http://127.0.0.2:{port}", "--class", "3B", "--child", "Ann")
        self.assertEqual(done.returncode, 2, done.stderr)

    def revoke_cut_short(self, class_name, cut):
        """A class of one, its revoke cut short by `cut(link)`; the card files
        and the secrets old and pending."""
        cards = os.path.join(self.folder, "cards")
        made = set_up_class(class_name, ["Cy"], cards)
        card, old = made[0][3], made[0][2]
        link = LinkCut(server.port).start()
        self.addCleanup(link.stop)
        cut(link)
        args = ["revoke", "--server", link.url, "--class", class_name, "--child", "Cy", "--cards", cards]
        done = run_tool(*args)
        self.assertEqual(done.returncode, 1, done.stderr)
        pending = os.path.join(cards, "01-Cy.new.html")
        self.assertIn("the revoke of Cy is not finished", done.stderr)
        self.assertIn(pending, done.stderr)
        self.assertEqual(stat.S_IMODE(os.stat(pending).st_mode), 0o600)
        self.assertEqual(read_card(card)[2], old)  # the card's own file is still the old card
        return link, args, card, old, read_card(pending)[2]

    def finish(self, link, args, card, pending_secret):
        link.clear_rules()
        done = run_tool(*args)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("finished the revoke cut short before", done.stderr)
        self.assertEqual(done.stdout, card + "\n")
        self.assertFalse(os.path.exists(card.replace(".html", ".new.html")))
        new = read_card(card)[2]
        self.assertEqual(new["secret"], pending_secret["secret"])  # the card written first is the one that works
        self.assertIsNotNone(log_in(new["child"], new["secret"]))

    def test_a_revoke_cut_before_the_password_changes_leaves_the_old_card_working(self):
        # Every try at the account's change (a client may send it again) never
        # reaches the server.
        link, args, card, old, pending = self.revoke_cut_short("Cut before",
                                                              lambda link: link.refuse_requests(b"PUT /_users/", 9))
        self.assertIsNotNone(log_in(old["child"], old["secret"]))
        self.assertIsNone(log_in(pending["child"], pending["secret"]))
        self.finish(link, args, card, pending)
        self.assertIsNone(log_in(old["child"], old["secret"]))

    def test_a_revoke_cut_after_the_password_changed_has_its_new_card_written(self):
        # The server changes the account, and its answer is lost.
        link, args, card, old, pending = self.revoke_cut_short("Cut after", lambda link: link.drop_answers(b"PUT /_users/", 9))
        self.assertIsNone(log_in(old["child"], old["secret"]))
        self.assertIsNotNone(log_in(pending["child"], pending["secret"]))
        self.finish(link, args, card, pending)


class Report(unittest.TestCase):
    def test_report_prints_exactly_the_missed_words_child_by_child(self):
        folder = tempfile.mkdtemp(prefix="tuvo-class-report-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        made = set_up_class("Report", ["Ann", "Bo", "Cy"], os.path.join(folder, "cards"))
        (_, _, a, _), (_, _, b, _), (_, _, c, _) = made
        a_cookie, b_cookie = log_in(a["child"], a["secret"]), log_in(b["child"], b["secret"])
        c_cookie = log_in(c["child"], c["secret"])
        ka, kb, kc = a["child"], b["child"], c["child"]
        docs_a = [record(ka, 1, "CAT", "spelled out", "2026-12-10"),
                  record(ka, 2, "DOG", "right second try", "2026-12-12"),
                  record(ka, 3, "DOG", "spelled out", "2026-12-13"),
                  record(ka, 4, "SUN", "right first try", "2026-12-13"),
                  record(ka, 5, "OLD", "spelled out", "2026-11-13"),       # before the 30 days
                  record(ka, 6, "HOUSE", "lost", "2026-12-13", game="mystery", level="")]
        # Many pages of records for Bo, from two devices.
        docs_b = [record(kb, n, "RUN", "right first try", "2026-12-01") for n in range(1, 2101)]
        docs_b += [dict(record(kb, n, "FOX", "spelled out", "2026-12-02"),
                        _id=f"{kb}:ffeeddccbbaa9988:{n:012d}") for n in range(1, 4)]
        # Cy: two devices with long runs of old records under the recent ones
        # (the report skips those), and a clock set back for three words.
        def on(device, n, word, outcome, day):
            return dict(record(kc, n, word, outcome, day), _id=f"{kc}:{device}:{n:012d}")
        low, high = "0000000000000001", "ffffffffffffff01"
        docs_c = [on(low, n, "OLDER", "spelled out", "2026-10-01") for n in range(1, 301)]
        docs_c += [on(low, 301, "CLOCK", "spelled out", "2026-12-05"), on(low, 302, "CLOCK", "right second try", "2026-12-05")]
        docs_c += [on(low, n, "BLIP", "spelled out", "2026-01-01") for n in range(303, 306)]
        docs_c += [on(low, 306, "CLOCK", "spelled out", "2026-12-06")]
        docs_c += [on(high, n, "OLDER", "spelled out", "2026-10-01") for n in range(1, 251)]
        docs_c += [on(high, 251, "MOON", "spelled out", "2026-12-11")]
        for cookie, child, docs in ((a_cookie, ka, docs_a), (b_cookie, kb, docs_b), (c_cookie, kc, docs_c)):
            status, answers = push(cookie, child, docs)
            self.assertEqual(status, 201)
            self.assertTrue(all(r.get("ok") for r in answers), answers[:3])
        push(a_cookie, ka, docs_a)  # pushed again: nothing changes
        done = run_tool("report", "--server", server.url, "--class", "Report", env_extra={"TUVO_TODAY": "2026-12-13"})
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout,
                         "child\tword\tmisses\tlast missed\n"
                         "Ann\tDOG\t2\t2026-12-13\n"
                         "Ann\tCAT\t1\t2026-12-10\n"
                         "Bo\tFOX\t3\t2026-12-02\n"
                         "Cy\tCLOCK\t3\t2026-12-06\n"
                         "Cy\tMOON\t1\t2026-12-11\n")
        self.assertEqual(done.stderr, "")


class HostileServer(unittest.TestCase):
    """tuvo-class against a server that answers badly fails with a message."""

    def serve(self, body, status=200, context=None, trickle=None):
        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                try:
                    if trickle:
                        for at in range(len(body)):
                            self.wfile.write(body[at:at + 1])
                            self.wfile.flush()
                            time.sleep(trickle)
                    else:
                        self.wfile.write(body)
                except OSError:
                    pass

            def log_message(self, *args):
                pass

        httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        if context:
            httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        self.addCleanup(httpd.server_close)
        self.addCleanup(httpd.shutdown)
        return f"{'https' if context else 'http'}://127.0.0.1:{httpd.server_address[1]}"

    def test_a_certificate_the_system_does_not_trust_is_refused(self):
        folder = tempfile.mkdtemp(prefix="tuvo-class-tls-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        url = self.serve(b"{}", context=context)
        done = run_tool("report", "--server", url, "--class", "3B")
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("cannot reach the server", done.stderr)
        self.assertIn("self-signed", done.stderr)

    def test_a_server_that_trickles_its_answer_is_given_up_on(self):
        url = self.serve(b"[" + b" " * 1000 + b"]", trickle=0.2)
        done = run_tool("report", "--server", url, "--class", "3B", env_extra={"TUVO_CLASS_TIMEOUT": "2"})
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("did not answer GET /tuvo_classes/class%3A3B within 2 seconds", done.stderr)

    def test_bad_answers_give_a_clear_message(self):
        roster = json.dumps({"classId": "c" + "0" * 24, "children": "everyone"}).encode()
        cases = [
            (b"x" * (20 << 20), "larger than 16 MB"),
            (b"<html>hello</html>", "is not JSON"),
            (b"[" * 100000 + b"]" * 100000, "nested too deeply"),
            (roster, "is damaged"),
            (b'{"classId": 7}', "is damaged"),
        ]
        for body, message in cases:
            url = self.serve(body)
            done = run_tool("report", "--server", url, "--class", "3B")
            self.assertEqual(done.returncode, 1, (message, done.stderr))
            self.assertIn(message, done.stderr)
            self.assertEqual(done.stderr.count("\n"), 1, done.stderr)


if __name__ == "__main__":
    if not os.access(TOOL, os.X_OK):
        sys.exit("set TUVO_CLASS_TOOL to the tuvo-class program")
    unittest.main(verbosity=2)
