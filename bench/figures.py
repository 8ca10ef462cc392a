"""The bench's JSON (BUILD/bench.json): each part of make bench adds its own
object to what bench/run.sh wrote."""

import json
import os
import sys


def add_figures(json_path, key, figures):
    """Puts `figures` under `key` in the bench's JSON, keeping what else it holds."""
    bench = {}
    if os.path.isfile(json_path):
        with open(json_path, encoding="utf-8") as f:
            bench = json.load(f)
    bench[key] = figures
    with open(json_path, "w", encoding="utf-8") as f:
        json.dump(bench, f, indent=2)
    print(f"[bench] {key} figures added to {json_path}", file=sys.stderr, flush=True)
