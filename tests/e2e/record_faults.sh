#!/usr/bin/env bash
# The record under a disk's faults, end to end. --report never waits on a
# named pipe nor reads a device for ever, and reads a record a spreadsheet
# saved with CR LF, a byte order mark and damage, saying how many lines it
# skipped; --progress opens its window on a named pipe. A word list taken with a warning says so beside the toy. Then a
# full disk: the word played is kept, the toy says once beside it that the
# record is behind, and once that it caught up when there is room again; no
# word is lost. The full disk is a 64 KiB tmpfs when the test runs as root,
# else (or with the argument "seam") writes that fail through a preloaded
# write().
source "$(dirname "$0")/lib.sh"
e2e_init "record_faults${1:+.$1}"
: "${TUVO_FULL_DISK:?TUVO_FULL_DISK must name tuvo-e2e-full-disk}"

players=$XDG_DATA_HOME/tuvo/players
TUVO_TODAY=$(date +%F)
export TUVO_TODAY

# The program's visible windows called TUVO: the toy, and each message beside it.
tuvo_windows() { xdotool search --onlyvisible --name '^TUVO$' 2>/dev/null | wc -l; }

# Waits until COUNT windows are called TUVO.
expect_tuvo_windows() {
  local want=$1
  _e2e_tuvo_windows_are() { (($(tuvo_windows) == want)); }
  e2e_poll 20 _e2e_tuvo_windows_are || e2e_fail "$(tuvo_windows) windows called TUVO, not $want (the toy and its messages)"
}

# ------------------------------------------------------------- --report
# A named pipe and a link to /dev/zero: said, at once.
mkdir -p "$players/Pipe" "$players/Zero"
mkfifo "$players/Pipe/record.tsv"
ln -s /dev/zero "$players/Zero/record.tsv"
for who in Pipe:"a named pipe" Zero:"a character device"; do
  name=${who%%:*} kind=${who#*:}
  status=0
  timeout 30 "$TUVO_BIN" --report --player "$name" >"$E2E_DIR/report" 2>"$E2E_DIR/report.err" || status=$?
  ((status != 124)) || e2e_fail "--report waited on $kind"
  ((status == 0)) || e2e_fail "--report of a record that is $kind ended with $status"
  grep -qF "The record $players/$name/record.tsv cannot be read: it is $kind, not a regular file." "$E2E_DIR/report" ||
    e2e_fail "--report of a record that is $kind: $(cat "$E2E_DIR/report" "$E2E_DIR/report.err")"
done
[[ -p $players/Pipe/record.tsv ]] || e2e_fail "the named pipe was replaced"

# Saved again by a spreadsheet: a byte order mark, CR LF, a line cut short,
# binary garbage and a line of 1 MB among four good lines.
mkdir -p "$players/Dora"
{
  printf '\xef\xbb\xbftime (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\r\n'
  printf '%sT10:00:00+00:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in\r\n' "$TUVO_TODAY"
  printf '%sT10:01:00+00:00\tspell\tA\tFIVE\tspelled out\tFIV,FVE\tbuilt-in\r\n' "$TUVO_TODAY"
  printf '%sT10:02:00+00:00\tspell\tA\tHO' "$TUVO_TODAY"
  printf '\r\n\x00\x01\xfe\xff garbage\r\n'
  head -c 1048576 /dev/zero | tr '\0' 'x'
  printf '\r\n%sT10:03:00+00:00\tspell\tA\tNOW\tright first try\tNOW\tbuilt-in\r' "$TUVO_TODAY"
  printf '%sT10:04:00+00:00\tmystery\t\tLITTLE\twon\tL,I,T,E\tbuilt-in' "$TUVO_TODAY"
} >"$players/Dora/record.tsv"
"$TUVO_BIN" --report --player Dora >"$E2E_DIR/report" 2>"$E2E_DIR/report.err" || e2e_fail "--report of Dora ended with $?"
grep -qx "  $TUVO_TODAY     3   67%           -           -           -" "$E2E_DIR/report" &&
  grep -qx "  $TUVO_TODAY  1 of 1" "$E2E_DIR/report" &&
  grep -qx "3 lines of the record could not be read and were skipped." "$E2E_DIR/report" ||
  e2e_fail "the report of a damaged record: $(cat "$E2E_DIR/report")"
(($(wc -l <"$E2E_DIR/report.err") == 3)) || e2e_fail "the skipped lines were not each named: $(cat "$E2E_DIR/report.err")"

# ------------------------------------------------------------- the toy
e2e_start_x
e2e_start_pulse

# F10 (ON); the display shows SPELL.
switch_on() {
  local mark
  mark=$(e2e_mark)
  e2e_keys F10
  e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  ' >/dev/null
}

# --progress of the named pipe: its window opens, saying why it is empty.
E2E_TOY_ARGS=(--progress --player Pipe)
e2e_start_toy
e2e_wait_window "TUVO: progress of Pipe" 30 >/dev/null
grep -q "record.tsv: warning: the record cannot be read: it is a named pipe" "$E2E_TRACE" ||
  e2e_fail "--progress did not say why the record cannot be read: $(cat "$E2E_TRACE")"
kill -TERM "$E2E_TOY_PID"
e2e_wait_exit 20 || e2e_fail "the progress window did not end"
E2E_TOY_PID=

# A list of short words only: taken, with its warning shown beside the toy.
printf 'ant\nbee\ncat\ndog\n' >"$E2E_DIR/short.txt"
E2E_TOY_ARGS=(--words "$E2E_DIR/short.txt" --no-record)
e2e_start_toy
e2e_open_toy_by_key
expect_tuvo_windows 2
grep -q "short.txt: warning: no word has 5 letters or more" "$E2E_TRACE" || e2e_fail "the list's warning is not on standard error"
kill -TERM "$E2E_TOY_PID"
e2e_expect_clean_exit 20
E2E_TOY_PID=

# The full disk.
full=$E2E_DIR/full
mkdir -p "$full"
mode=seam
if [[ ${1:-} != seam && $(id -u) == 0 ]] && mount -t tmpfs -o size=64k tmpfs "$full" 2>/dev/null; then
  mode=tmpfs
  trap 'umount -l "$full" 2>/dev/null; _e2e_cleanup' EXIT
  # Filled up to its last byte.
  dd if=/dev/zero of="$full/filler" bs=4096 2>/dev/null || true
  make_room() { rm -f "$full/filler"; }
  run=(XDG_DATA_HOME="$full")
else
  : >"$E2E_DIR/disk-is-full"
  make_room() { rm -f "$E2E_DIR/disk-is-full"; }
  run=(XDG_DATA_HOME="$full" LD_PRELOAD="$TUVO_FULL_DISK" TUVO_FULL_DISK_UNDER="$full" TUVO_FULL_DISK_FLAG="$E2E_DIR/disk-is-full")
fi
e2e_log "a full disk made by $mode"
record=$full/tuvo/players/Anna/record.tsv

E2E_TOY_ARGS=(--player Anna)
e2e_start_toy "$TUVO_BIN" "${run[@]}"
e2e_open_toy_by_key
switch_on
first=$(e2e_go)
e2e_answer_right "$first"
e2e_wait_trace 0 "tuvo: the disk is full: the record $record is behind" >/dev/null
expect_tuvo_windows 2
[[ ! -s $record ]] || e2e_fail "the full disk took: $(cat "$record")"

make_room
second=$(e2e_next_word "$E2E_MARK")
e2e_answer_right "$second"
e2e_wait_trace 0 "tuvo: the record $record has caught up" >/dev/null
expect_tuvo_windows 3
kill -TERM "$E2E_TOY_PID"
e2e_expect_clean_exit 20
E2E_TOY_PID=
(($(grep -c 'the disk is full' "$E2E_TRACE") == 1)) || e2e_fail "the full disk was told more than once"
got=$(tail -n +2 "$record" | cut -f 4,5)
want=$(printf '%s\tright first try\n%s\tright first try' "$first" "$second")
[[ $got == "$want" ]] || e2e_fail "Anna's record after the full disk:
$(cat "$record")"
head -n 1 "$record" | grep -q '^time (tuvo record 1)' || e2e_fail "the record has no header: $(head -n 1 "$record")"

e2e_no_crash_marks
e2e_log "ok: --report of a pipe, a device and a damaged record; a list's warning shown; a full disk ($mode) lost no word"
