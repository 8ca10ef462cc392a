#!/usr/bin/env python3
"""make bench's server for the toy's click to sound while a push runs: the
stand-in with a class of one, and the player without a name in that class
with years of record not yet pushed, so that the program pushes all through
the clicks.

    bench/class_backlog.py BUILD DIR YEARS PID

writes the record of YEARS years to $XDG_DATA_HOME/tuvo/players/_default/
record.tsv and the player's class session (its cursor at the record's start)
to $XDG_CONFIG_HOME/tuvo/class/_default.session, then DIR/ready. It stops the
stand-in and ends when DIR/stop appears or process PID has ended.
"""

import datetime
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import class_bench  # noqa: E402


def main(argv):
    build, folder, years, watched = argv[1], argv[2], int(argv[3]), int(argv[4])
    bench = class_bench.Bench(build)
    try:
        (_, fields), = bench.set_up("backlog", 1)
        player = os.path.join(os.environ["XDG_DATA_HOME"], "tuvo", "players", "_default")
        os.makedirs(player, exist_ok=True)
        today = datetime.date.today()
        with open(os.path.join(player, "record.tsv"), "w", encoding="utf-8") as f:
            f.write(class_bench.record_of_a_year(today, seed=0, days=365 * years))
        class_bench.write_session(os.path.join(os.environ["XDG_CONFIG_HOME"], "tuvo", "class"), bench.url, fields,
                                  "00000000000000b0")
        open(os.path.join(folder, "ready"), "w").close()
        while not os.path.exists(os.path.join(folder, "stop")):
            try:
                os.kill(watched, 0)
            except OSError:
                break
            time.sleep(0.3)
    finally:
        bench.close()


if __name__ == "__main__":
    main(sys.argv)
