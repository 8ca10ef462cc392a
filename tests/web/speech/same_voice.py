#!/usr/bin/env python3
"""The page's speech module says a family's own words as the desktop does.

    same_voice.py SPEAK_WORDS ENGINE NODE WEB_DIR COMPARE_CLIPS

Each word below is spoken by the desktop's engine module (SPEAK_WORDS with
ENGINE) and by the page's module through web/speech.js under NODE (from
WEB_DIR, as make web assembles it); bench/compare_clips.py (COMPARE_CLIPS)
then holds each page clip to the desktop's: its level within 0.1 dB and its
length within 30 ms. The load must report its progress from 0 up to the
module's whole size, and a second caller of a running module its whole size.
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

WORDS = [
    "DON'T",            # an apostrophe, in capitals as a list gives it
    "library",          # said from pronunciations.tsv
    "heavy",            # from pronunciations.tsv, its first sound held longer
    "giraffe",          # a plain word flite's lexicon knows
    "extraordinarily",  # too long for its slot: played faster (libsox's tempo)
]


def main():
    if len(sys.argv) != 6:
        raise SystemExit(__doc__)
    speak_words, engine, node, web, compare = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        desktop, page = os.path.join(work, "desktop"), os.path.join(work, "page")
        os.mkdir(desktop)
        os.mkdir(page)
        subprocess.run([speak_words, engine, desktop, *WORDS], check=True)
        out = subprocess.run([node, os.path.join(HERE, "speak_words.js"), web, page, *WORDS],
                             check=True, capture_output=True, text=True).stdout
        progress = json.loads(out.strip().splitlines()[-1])
        size = os.path.getsize(os.path.join(web, "tuvo-speech.wasm"))
        if progress["reports"] < 2 or progress["first"] != [0, size] or progress["last"] != [size, size] \
                or progress["again"] != [[size, size]]:
            raise SystemExit(f"the load's progress went {progress}, not from 0 to {size} of {size}")
        for i, word in enumerate(WORDS):
            print(f"{i}.wav: {word}")
        result = subprocess.run([sys.executable, compare, desktop, page, "0.1", "30"])
        sys.exit(result.returncode)


if __name__ == "__main__":
    main()
