#!/usr/bin/env python3
"""Checks the links of the project's guides: README.md and docs/*.md under a root.

Every relative link (or image) must name a file or folder inside the root, and an
#anchor must name a heading of the Markdown file it points into, made into an anchor
as GitHub makes one. Links in code blocks and code spans are text, not links;
links with a scheme (https:, mailto:) are not followed.

  check_links.py ROOT [--expect FILE]

Prints one line a broken link, FILE:LINE: TARGET: why, and exits 1 if there is any.
With --expect, the lines printed must be exactly those of FILE (the checker's own
test on a fixture): exit 0 when they are, 1 with the difference when not."""

import argparse
import os
import re
import sys

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
HEADING = re.compile(r"^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$")
CODE_SPAN = re.compile(r"(`+).*?\1")
# [text](target "title") and ![alt](target); the text may hold one level of brackets.
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HTML_ATTR = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)=\"([^\"]*)\"", re.IGNORECASE)
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def text_lines(path):
    """The file's lines outside fenced code blocks, as (number, line)."""
    fence = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            m = FENCE.match(line)
            if fence is None and m:
                fence = m.group(1)
                continue
            if fence is not None:
                if m and m.group(1)[0] == fence[0] and len(m.group(1)) >= len(fence):
                    fence = None
                continue
            yield number, line


def slug(heading):
    """The anchor GitHub gives a heading: its text as shown, lower case, with
    punctuation dropped and each space a hyphen."""
    text = INLINE_LINK.sub(lambda m: m.group(0)[m.group(0).index("[") + 1:m.group(0).index("](")], heading)
    text = text.replace("`", "").replace("*", "")
    text = re.sub(r"<[^>]+>", "", text).strip().lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(path, cache={}):
    """Every anchor the headings of a Markdown file give, a repeated one as
    GitHub numbers it (name, name-1, name-2...)."""
    if path not in cache:
        seen = {}
        found = set()
        for _, line in text_lines(path):
            m = HEADING.match(line)
            if not m:
                continue
            base = slug(m.group(2))
            n = seen.get(base, 0)
            seen[base] = n + 1
            found.add(base if n == 0 else f"{base}-{n}")
        cache[path] = found
    return cache[path]


def targets(line):
    """The link targets of one line of text."""
    line = CODE_SPAN.sub("", line)
    m = REFERENCE.match(line)
    if m:
        yield m.group(1)
        return
    for m in INLINE_LINK.finditer(line):
        yield m.group(1)
    for m in HTML_ATTR.finditer(line):
        yield m.group(1)


def problem(root, source, target):
    """Why a link from `source` to `target` does not hold, or None when it does."""
    if SCHEME.match(target) or target.startswith("//"):
        return None
    path, _, anchor = target.partition("#")
    if path:
        if path.startswith("/"):
            return "an absolute path, which works on no other copy of the tree"
        resolved = os.path.normpath(os.path.join(os.path.dirname(source), path))
        if os.path.relpath(resolved, root).startswith(".."):
            return "outside the tree"
        if not os.path.exists(resolved):
            return "no such file or folder"
    else:
        resolved = source
    if anchor:
        if not resolved.endswith(".md") or not os.path.isfile(resolved):
            return "an anchor into a file that is not a guide"
        if anchor not in anchors(resolved):
            return f"no heading gives #{anchor}"
    return None


def check(root):
    """The broken links of the guides under root, one line each."""
    root = os.path.abspath(root)
    guides = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    if os.path.isdir(docs):
        guides += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    found = []
    for guide in guides:
        if not os.path.isfile(guide):
            found.append(f"{os.path.relpath(guide, root)}: missing")
            continue
        for number, line in text_lines(guide):
            for target in targets(line):
                why = problem(root, guide, target)
                if why:
                    found.append(f"{os.path.relpath(guide, root)}:{number}: {target}: {why}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("--expect", help="a file of the exact lines the check must print")
    args = parser.parse_args()
    found = check(args.root)
    for line in found:
        print(line)
    if args.expect:
        with open(args.expect, encoding="utf-8") as f:
            wanted = [line.rstrip("\n") for line in f if line.strip()]
        if found == wanted:
            return 0
        for line in sorted(set(wanted) - set(found)):
            print(f"not found: {line}", file=sys.stderr)
        for line in sorted(set(found) - set(wanted)):
            print(f"found but not expected: {line}", file=sys.stderr)
        if set(found) == set(wanted):
            print("found in another order or more than once", file=sys.stderr)
        return 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
