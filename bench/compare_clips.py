#!/usr/bin/env python3
"""Compares two renders of the voice clips, clip by clip.

    bench/compare_clips.py REFERENCE_SOUNDS NEW_SOUNDS [MAX_DB MAX_MS]

Both folders are sounds/ folders (words/ inside). For every clip of the
reference: the RMS level of its sound (from the first to the last sample at
or above -50 dBFS) and its length, against the same clip of the new render.
Prints the clips that differ most and the worst figures; exits 1 when a clip
is missing or differs by more than MAX_DB (default 0.1) or MAX_MS (default 30).
"""
import array
import math
import os
import sys
import wave

THRESHOLD = 104  # out of 32768: -50 dBFS, the clip tests' edge of sound


def measure(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise SystemExit(f"{path}: not 16-bit mono")
        rate = w.getframerate()
        samples = array.array("h", w.readframes(w.getnframes()))
    loud = [i for i, s in enumerate(samples) if abs(s) >= THRESHOLD]
    if not loud:
        return float("-inf"), 1000.0 * len(samples) / rate, 0.0
    sound = samples[loud[0]:loud[-1] + 1]
    rms = math.sqrt(sum(s * s for s in sound) / len(sound))
    return 20 * math.log10(rms / 32768), 1000.0 * len(samples) / rate, 1000.0 * len(sound) / rate


def clips(root):
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            if name.lower().endswith(".wav"):
                full = os.path.join(folder, name)
                found[os.path.relpath(full, root).lower()] = full
    return found


def main():
    if len(sys.argv) not in (3, 5):
        raise SystemExit(__doc__)
    max_db, max_ms = (float(sys.argv[3]), float(sys.argv[4])) if len(sys.argv) == 5 else (0.1, 30.0)
    ref, new = clips(sys.argv[1]), clips(sys.argv[2])
    rows, missing = [], sorted(set(ref) - set(new))
    for key in sorted(set(ref) & set(new)):
        (ref_db, ref_ms, ref_sound), (new_db, new_ms, new_sound) = measure(ref[key]), measure(new[key])
        rows.append((abs(new_db - ref_db), abs(new_ms - ref_ms), key, new_db - ref_db, new_ms - ref_ms,
                     new_sound - ref_sound))
    for key in missing:
        print(f"missing: {key}")
    print(f"{'clip':32} {'dB':>7} {'ms':>7} {'sound ms':>9}")
    for row in sorted(rows, key=lambda r: -max(r[0] / max_db, r[1] / max_ms))[:12]:
        print(f"{row[2]:32} {row[3]:+7.3f} {row[4]:+7.1f} {row[5]:+9.1f}")
    worst_db = max(r[0] for r in rows)
    worst_ms = max(r[1] for r in rows)
    over = [r for r in rows if r[0] > max_db or r[1] > max_ms]
    print(f"{len(rows)} clips compared: worst {worst_db:.3f} dB RMS, worst {worst_ms:.1f} ms; "
          f"{len(over)} beyond {max_db} dB / {max_ms:.0f} ms")
    sys.exit(1 if over or missing else 0)


main()
