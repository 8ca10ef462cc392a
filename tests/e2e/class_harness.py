"""The class server side of the class's end-to-end test (class_push.sh): the
stand-in (tests/class/standin.py) behind the link forwarder
(tests/class/link_cut.py), a class of two children set up with tuvo-class.

    python3 class_harness.py DIR [PID]

writes DIR/link_a and DIR/link_b (the children's join links, mode 0600) and
DIR/ready, then takes commands from the named pipe DIR/ctl, one a line,
"N COMMAND [ARG]": it writes the answer to DIR/reply.N, then makes DIR/done.N.
It ends, and stops the stand-in, on "quit", when the pipe's writers go, or
when process PID (the test) has ended.

    cut | restore | hang      the link to the server
    drop                      the next push reaches the server, its answer is lost
    revoke                    tuvo-class revoke of child A: DIR/link_a is the new card's link
    assign FILE NAME          tuvo-class assign --list FILE --name NAME; the list's id
    docs                      child A's record documents, by id: counter game level word outcome listId
    report                    tuvo-class report's TSV
    roster                    "A<TAB>childId" for each child

Environment: TUVO_CLASS_TOOL (tuvo-class), TUVO_CLASS_NPM (tests/class/npm).
"""

import os
import re
import subprocess
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "class"))
from link_cut import LinkCut  # noqa: E402
from standin import StandIn  # noqa: E402

TOOL = os.environ["TUVO_CLASS_TOOL"]
NPM = os.environ.get("TUVO_CLASS_NPM", os.path.join(HERE, "..", "class", "npm"))


def main(folder, watched=None):
    server = StandIn(NPM).start()
    link = LinkCut(server.port).start()

    def watch():
        while True:
            time.sleep(0.5)
            try:
                os.kill(watched, 0)
            except OSError:
                link.stop()
                server.stop()
                os._exit(0)

    if watched:
        threading.Thread(target=watch, daemon=True).start()
    try:
        run(folder, server, link)
    finally:
        link.stop()
        server.stop()


def tool(server, *args):
    env = {k: v for k, v in os.environ.items() if not k.startswith("TUVO_CLASS_")}
    env["TUVO_CLASS_USER"] = server.admin
    env["TUVO_CLASS_PASSWORD"] = server.password
    return subprocess.run([TOOL, *args], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=300)


def run(folder, server, link):
    children = os.path.join(folder, "children.txt")
    with open(children, "w", encoding="utf-8") as f:
        f.write("Anna\nBen\n")
    cards = os.path.join(folder, "cards")
    # The class is set up straight on the server; the program talks through
    # the forwarder, so the cards' links are pointed at it.
    done = tool(server, "setup", "--server", server.url, "--class", "4A", "--children", children, "--cards", cards)
    if done.returncode != 0:
        raise SystemExit("setup failed: " + done.stderr)
    ids = {name: write_link(folder, name, path, server, link) for name, path in zip(("a", "b"), done.stdout.split())}
    ctl = os.path.join(folder, "ctl")
    os.mkfifo(ctl, 0o600)
    open(os.path.join(folder, "ready"), "w").close()
    with open(ctl, encoding="utf-8") as commands:
        for line in commands:
            number, _, rest = line.strip().partition(" ")
            command, _, arg = rest.partition(" ")
            if command == "quit":
                break
            reply = answer(command, arg, server, link, ids, folder)
            with open(os.path.join(folder, "reply." + number), "w", encoding="utf-8") as f:
                f.write(reply)
            open(os.path.join(folder, "done." + number), "w").close()


def write_link(folder, name, card, server, link):
    """DIR/link_NAME: the link of the join card in file `card`, pointed at the
    forwarder; the child's id."""
    with open(card, encoding="utf-8") as f:
        found = re.search(r'<a href="([^"]+)"', f.read()).group(1).replace("&amp;", "&")
    base, fragment = found.split("#", 1)
    fields = dict(urllib.parse.parse_qsl(fragment.split("&", 1)[1]))
    if fields.get("server") != server.url:
        raise SystemExit("the card's link does not name the server as expected")
    found = (base + "#tuvo-join&server=" + urllib.parse.quote(link.url, safe="") + "&class=" + fields["class"] +
             "&child=" + fields["child"] + "&secret=" + fields["secret"])
    target = os.path.join(folder, "link_" + name)
    fd = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(found + "\n")
    return fields["child"]


def answer(command, arg, server, link, ids, folder):
    if command == "cut":
        link.cut()
    elif command == "restore":
        link.restore()
    elif command == "hang":
        link.hang()
    elif command == "drop":
        link.drop_answers(b"_bulk_docs", 1)
    elif command == "revoke":
        done = tool(server, "revoke", "--server", server.url, "--class", "4A", "--child", "Anna", "--cards",
                    os.path.join(folder, "cards"))
        if done.returncode != 0:
            return "failed: " + done.stderr
        write_link(folder, "a", done.stdout.strip(), server, link)
    elif command == "assign":
        path, _, name = arg.partition(" ")
        done = tool(server, "assign", "--server", server.url, "--class", "4A", "--list", path, "--name", name)
        return done.stdout.strip() if done.returncode == 0 else "failed: " + done.stderr
    elif command == "report":
        done = tool(server, "report", "--server", server.url, "--class", "4A")
        return done.stdout if done.returncode == 0 else "failed: " + done.stderr
    elif command == "roster":
        return "".join(f"{name.upper()}\t{child}\n" for name, child in ids.items())
    elif command == "docs":
        status, body = server.request("GET", f"/tuvo_{ids['a']}/_all_docs?include_docs=true")
        if status != 200:
            return f"failed: HTTP {status}\n"
        lines = []
        for row in body["rows"]:
            doc = row["doc"]
            if row["id"].startswith("_design/"):
                continue
            counter = int(row["id"].rsplit(":", 1)[1])
            lines.append(f"{counter}\t{doc['game']}\t{doc['level']}\t{doc['word']}\t{doc['outcome']}\t{doc['listId']}\n")
        return "".join(lines)
    else:
        return "unknown command " + command
    return "ok"


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else None)
