#!/usr/bin/env bash
# A child's record, end to end. Words played from the keyboard under two
# players' names: Anna's round is killed in the middle of a spell-out, and
# every word she finished is in her record, which still reads whole; Zoë's
# words go to a folder of her own. Then --report and --review, which need no
# display, and a review round of a record with enough missed words.
source "$(dirname "$0")/lib.sh"
e2e_init

players=$XDG_DATA_HOME/tuvo/players
TUVO_TODAY=$(date +%F)
export TUVO_TODAY

e2e_start_x
e2e_start_pulse

# Starts the toy with the arguments given, dismisses the splash with a key and
# switches on with F10.
start_toy() {
  E2E_TOY_ARGS=("$@")
  e2e_start_toy
  e2e_open_toy_by_key
  switch_on
}

# F10 (ON); the display shows SPELL and the level.
switch_on() {
  local mark
  mark=$(e2e_mark)
  e2e_keys F10
  e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  ' >/dev/null
}

# ------------------------------------------------------------- Anna, killed
start_toy --player Anna
first=$(e2e_go)
e2e_answer_right "$first"
# Each judged word is in the trace too, as the record names its outcome.
e2e_wait_trace "$E2E_MARK" "tuvo.record: $first right first try" 10 >/dev/null
second=$(e2e_next_word "$E2E_MARK")

mark=$(e2e_mark)
e2e_answer ZZ
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\wrong try again.wav' >/dev/null
e2e_wait_trace "$mark" "tuvo.voice: play sounds\\words\\$second.wav" 10 >/dev/null
e2e_answer_right "$second"
e2e_wait_trace "$E2E_MARK" "tuvo.record: $second right second try" 10 >/dev/null
third=$(e2e_next_word "$E2E_MARK")

mark=$(e2e_mark)
e2e_answer ""
e2e_wait_trace "$mark" "tuvo.voice: play sounds\\words\\$third.wav" 10 >/dev/null
mark=$(e2e_mark)
e2e_answer Q
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\the correct spelling of.wav' 10 >/dev/null
# In the middle of the spell-out, the program is killed.
kill -KILL "$E2E_TOY_PID"
e2e_wait_exit 10 || e2e_fail "the killed program is still there"
E2E_TOY_PID=
e2e_log "Anna: $first right, $second at the second try, $third spelled out, then killed"

record=$players/Anna/record.tsv
[[ -f $record ]] || e2e_fail "no record at $record"
want=$(printf '%s\n' \
  "spell A $first right first try $first" \
  "spell A $second right second try ZZ,$second" \
  "spell A $third spelled out ,Q")
got=$(tail -n +2 "$record" | awk -F '\t' '{ print $2, $3, $4, $5, $6 }')
[[ $got == "$want" ]] || e2e_fail "Anna's record after the kill:
$got
not:
$want"
head -n 1 "$record" | grep -q '^time (tuvo record 1)' || e2e_fail "the record has no header: $(head -n 1 "$record")"
if tail -n +2 "$record" | cut -f 1 | grep -Evq "^${TUVO_TODAY}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}\$" ||
  [[ $(tail -n +2 "$record" | cut -f 7 | sort -u) != built-in ]]; then
  e2e_fail "a line of the record has no local time with its offset, or no list: $(cat "$record")"
fi

# ------------------------------------------------------------- Zoë, quit
start_toy --player "Zo$(printf '\xc3\xab')"
word=$(e2e_go)
e2e_answer_right "$word"
kill -TERM "$E2E_TOY_PID"
e2e_expect_clean_exit 20
E2E_TOY_PID=
zoe=$players/Zo$(printf '\xc3\xab')/record.tsv
[[ $(tail -n +2 "$zoe" | cut -f 4,5) == "$word	right first try" ]] || e2e_fail "Zoë's record: $(cat "$zoe")"
(($(wc -l <"$record") == 4)) || e2e_fail "Zoë's words went into Anna's record"

# ------------------------------------------------------------- the report
"$TUVO_BIN" --report --player anna >"$E2E_DIR/report" 2>"$E2E_DIR/report.err" || e2e_fail "--report ended with $?"
[[ ! -s $E2E_DIR/report.err ]] || e2e_fail "--report warned: $(cat "$E2E_DIR/report.err")"
grep -qx "Progress of Anna, up to $TUVO_TODAY" "$E2E_DIR/report" || e2e_fail "the report: $(cat "$E2E_DIR/report")"
grep -qx "  $TUVO_TODAY     3   33%           -           -           -" "$E2E_DIR/report" ||
  e2e_fail "the report has no day of 3 words, 33 % right at the first try: $(cat "$E2E_DIR/report")"
# The toy may draw the same word twice in a row: then it was missed twice.
for w in $(printf '%s\n' "$second" "$third" | sort -u); do
  times=once
  [[ $second == "$third" ]] && times="2 times"
  grep -qE "^  $w +$times, last on $TUVO_TODAY\$" "$E2E_DIR/report" || e2e_fail "the report misses $w: $(cat "$E2E_DIR/report")"
done
"$TUVO_BIN" --report --player Cara >"$E2E_DIR/report" || e2e_fail "--report of a new player ended with $?"
[[ $(cat "$E2E_DIR/report") == "No record yet for Cara: no word has been played under this name." ]] ||
  e2e_fail "the report of a player with no record: $(cat "$E2E_DIR/report")"
status=0
"$TUVO_BIN" --report --player "../Anna" >/dev/null 2>"$E2E_DIR/report.err" || status=$?
((status == 2)) || e2e_fail "--player ../Anna ended with $status, not 2"
grep -q "has '.'" "$E2E_DIR/report.err" || e2e_fail "--player ../Anna said: $(cat "$E2E_DIR/report.err")"

# ------------------------------------------------------------- review rounds
# Anna missed two words only: the usual words, and why.
start_toy --review --player Anna
grep -q "Anna missed only 2 words in the last 30 days" "$E2E_TRACE" ||
  e2e_fail "--review with two missed words did not say why: $(head -n 5 "$E2E_TRACE")"
kill -TERM "$E2E_TOY_PID"
e2e_expect_clean_exit 20
E2E_TOY_PID=

# Ben missed five words this week: every level of his review round holds them all.
mkdir -p "$players/Ben"
{
  printf 'time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n'
  for w in CASTLE EAGLE KNIFE WINDOW PARK; do
    printf '%sT10:00:00+00:00\tspell\tD\t%s\tspelled out\tX,Y\tbuilt-in\n' "$TUVO_TODAY" "$w"
  done
} >"$players/Ben/record.tsv"
start_toy --review --player Ben
for level in a b c d; do
  word=$(e2e_go "$level")
  [[ " CASTLE EAGLE KNIFE WINDOW PARK " == *" $word "* ]] || e2e_fail "level $level of Ben's review round asked $word"
  switch_on
done
kill -TERM "$E2E_TOY_PID"
e2e_expect_clean_exit 20

e2e_no_crash_marks
e2e_log "ok: records kept through a kill, one folder a player, the report and the review round"
