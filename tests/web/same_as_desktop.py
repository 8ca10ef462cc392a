"""The page shows what the desktop shows. The assembled page's layout, texts
and outlines are what tuvo-page-layout writes from the desktop's tables now
(a page built before a change to them fails here), and the page's own files
in web/ write none of the face's numbers by hand.

usage: same_as_desktop.py TUVO-PAGE-LAYOUT PAGE-FOLDER WEB-SOURCE-FOLDER
"""

import html
import json
import os
import re
import subprocess
import sys
import tempfile

# A number standing on its own: not part of a name, a colour (#808080), a
# decimal's tail, a unit's head or a percentage (1.5cqw, 2em and 100% are the
# page's own).
NUMBER = re.compile(r"(?<![\w.#-])\d+(?:\.\d+)?(?![\w.%]| %)")
# Comments, which say what the code does in words and numbers of their own.
COMMENT = re.compile(r"/\*.*?\*/|<!--.*?-->|(?<![:'\"])//[^\n]*", re.S)
# A place worked out by hand from the desktop's pixels: "49.2813%".
HAND_PERCENT = re.compile(r"\d+\.\d{3,}%")
# Numbers below this are too common to tell a face's number from the page's own.
SMALLEST = 20


def main(tool, page, source):
    problems = []
    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run([tool, fresh], check=True)
        made = {name: open(os.path.join(fresh, name), encoding="utf-8").read()
                for name in ("layout.css", "layout.js", "texts.json")}

    # layout.css as it is; layout.js inside page.js, which the build joins the page's scripts into.
    for name, into in (("layout.css", "layout.css"), ("layout.js", "page.js")):
        try:
            built = open(os.path.join(page, into), encoding="utf-8").read()
        except OSError as error:
            problems.append(f"the page has no {into}: {error}")
            continue
        if made[name] not in built:
            problems.append(f"{page}/{into} does not hold what tuvo-page-layout writes now as {name} (make web builds it again)")

    index = open(os.path.join(page, "index.html"), encoding="utf-8").read()
    for key, text in json.loads(made["texts.json"]).items():
        if html.escape(text) not in index:
            problems.append(f"the page's index.html does not show {key} as the desktop does: {text!r}")
    for left in sorted(set(re.findall(r"@[a-z0-9-]+@", index))):
        problems.append(f"the page's index.html still holds {left}")

    face = {n for n in NUMBER.findall(made["layout.css"] + made["layout.js"]) if float(n) >= SMALLEST}
    for name in sorted(os.listdir(source)):
        if not name.endswith((".html", ".css", ".js")):
            continue
        text = open(os.path.join(source, name), encoding="utf-8").read()
        # Comments blanked out, line breaks kept, so that line numbers hold.
        text = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
        for number, line in enumerate(text.splitlines(), 1):
            found = sorted({n for n in NUMBER.findall(line) if n in face} | set(HAND_PERCENT.findall(line)))
            if found:
                problems.append(f"web/{name}:{number}: {', '.join(found)} written by hand: {line.strip()}")

    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print("ok: the page's layout, texts and outlines are the desktop's, and web/ writes none of them")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
