#!/usr/bin/env bash
# A child's records pushed to the class's server, end to end. A class of two
# is set up with tuvo-class on the stand-in, behind a forwarder that cuts the
# link (class_harness.py). Anna plays a word, then joins with --join: the
# class's list comes into use, and what she plays from then on reaches the
# server through a cut, an answer lost after the server kept a push, and a
# kill in the middle of a push, and a start while the server is away (the
# class's list kept from the last fetch); the server then holds each of her
# words from the join on exactly once, as her record has them, and the
# teacher's report names her missed word. Then the teacher revokes her card:
# the program says once that the card no longer works and stops pushing, the
# words she plays meanwhile wait (across a restart too), and joining with the
# new card sends them, so that the server again holds every word from the
# first join once. Bad links are refused saying what is wrong; the session
# file is the user's alone; no secret, old or new, is in any output.
source "$(dirname "$0")/lib.sh"
e2e_init
: "${TUVO_CLASS_TOOL:?TUVO_CLASS_TOOL must name tuvo-class}"
e2e_need python3
export TUVO_CLASS_PUSH_DELAY_MS=300

class=$E2E_DIR/class
mkdir -p "$class"
# The harness stops the stand-in and ends when this script has ended; it is
# no job of this shell's, which waits for its jobs on the way out.
python3 "$(dirname "$0")/class_harness.py" "$class" $$ >"$E2E_DIR/harness.log" 2>&1 &
harness=$!
disown "$harness"
_class_ready() { [[ -e $class/ready ]] || { kill -0 "$harness" 2>/dev/null || e2e_fail "the class server did not start: $(cat "$E2E_DIR/harness.log")"; false; }; }
e2e_poll 150 _class_ready || e2e_fail "the class server was not set up within 150 s: $(cat "$E2E_DIR/harness.log")"
exec 7>"$class/ctl"
ctl_n=0
CTL=
# ctl COMMAND [ARG]: one command to the harness; its answer in CTL.
ctl() {
  ctl_n=$((ctl_n + 1))
  printf '%s %s\n' "$ctl_n" "$*" >&7
  _ctl_done() { [[ -e $class/done.$ctl_n ]]; }
  e2e_poll 120 _ctl_done || e2e_fail "the class server did not answer '$*': $(cat "$E2E_DIR/harness.log")"
  CTL=$(cat "$class/reply.$ctl_n")
}
link=$(cat "$class/link_a")
secret=${link##*secret=}
[[ ${#secret} == 32 ]] || e2e_fail "the join link has no secret"
ctl roster
child=$(awk -F '\t' '$1 == "A" { print $2 }' <<<"$CTL")

# The secret (and the one a revoke replaced) is in nothing the program wrote.
old_secret=
no_secret() {
  local file
  for file in "$E2E_TRACE" "$E2E_DIR/stdout.log" "$@"; do
    [[ -e $file ]] || continue
    ! grep -qF "$secret" "$file" || e2e_fail "the secret is in $file"
    [[ -z $old_secret ]] || ! grep -qF "$old_secret" "$file" || e2e_fail "the revoked secret is in $file"
  done
}

# ------------------------------------------------------------- bad links
# Checked before any display is needed; the message says what is wrong and
# never repeats the link.
status=0
"$TUVO_BIN" --join "https://example.org/page#start" >/dev/null 2>"$E2E_DIR/join.err" || status=$?
((status == 2)) || e2e_fail "--join with no join link ended with $status"
grep -q "tuvo: --join: it is not a join link" "$E2E_DIR/join.err" || e2e_fail "--join with no join link said: $(cat "$E2E_DIR/join.err")"
! grep -q "example.org" "$E2E_DIR/join.err" || e2e_fail "--join repeated the link: $(cat "$E2E_DIR/join.err")"
status=0
printf '%s\n' "${link%??}" | "$TUVO_BIN" --join - >/dev/null 2>"$E2E_DIR/join.err" || status=$?
((status == 2)) || e2e_fail "--join - with a cut link ended with $status"
grep -q "secret is not in its form" "$E2E_DIR/join.err" || e2e_fail "--join - with a cut link said: $(cat "$E2E_DIR/join.err")"
no_secret "$E2E_DIR/join.err"
status=0
printf '%s\n' "${link/http%3A/ftp%3A}" | "$TUVO_BIN" --join - >/dev/null 2>"$E2E_DIR/join.err" || status=$?
grep -q "server is not an https:// address" "$E2E_DIR/join.err" || e2e_fail "--join - with an ftp server said: $(cat "$E2E_DIR/join.err")"
# The whole link from standard input is taken: what stops the program then is
# the missing display.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$TUVO_BIN" --join - <"$class/link_a" >/dev/null 2>"$E2E_DIR/join.err" || status=$?
((status == 1)) && grep -q "no display found" "$E2E_DIR/join.err" || e2e_fail "--join - with a good link: $status, $(cat "$E2E_DIR/join.err")"
no_secret "$E2E_DIR/join.err"

# The class's list of this week: built-in words, so that their clips are there.
printf 'ABOUT\nAFTER\nAPPLE\nBABY\nBALL\nBRING\n' >"$E2E_DIR/week12.txt"
ctl assign "$E2E_DIR/week12.txt" Week12
list_id=$CTL
[[ $list_id == list:* ]] || e2e_fail "the list was not assigned: $list_id"

e2e_start_x
e2e_start_pulse

start_toy() {
  E2E_TOY_ARGS=("$@")
  e2e_start_toy
  e2e_open_toy_by_key
  local mark
  mark=$(e2e_mark)
  e2e_keys F10
  e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  ' >/dev/null
}
# Ends the program as a SIGTERM does, and checks it left no secret behind.
stop_toy() {
  kill -TERM "$E2E_TOY_PID"
  e2e_expect_clean_exit 20
  E2E_TOY_PID=
  no_secret
}
# Plays the word asked right, and waits for the next.
word=
play_right() {
  e2e_answer_right "$word"
  e2e_wait_trace "$E2E_MARK" "tuvo.record: $word right first try" 10 >/dev/null
  word=$(e2e_next_word "$E2E_MARK")
}
record=$XDG_DATA_HOME/tuvo/players/Anna/record.tsv
lines() { tail -n +2 "$record" | wc -l | tr -d ' '; }
wait_cursor() { e2e_wait_trace_re "$1" "tuvo.class: pushed [0-9]+, cursor $2\$" "${3:-30}" >/dev/null; }

# ------------------------------------------------------------- before joining
start_toy --player Anna
word=$(e2e_go)
play_right
stop_toy
(($(lines) == 1)) || e2e_fail "Anna's record before the join: $(cat "$record")"

# ------------------------------------------------------------- the join
start_toy --player Anna --join "$link"
e2e_wait_trace 0 "tuvo.class: joined as $child, from record line 1" 20 >/dev/null
e2e_wait_trace 0 "tuvo.class: lists 1" 20 >/dev/null
session=$XDG_CONFIG_HOME/tuvo/class/Anna.session
[[ $(stat -c %a "$session") == 600 ]] || e2e_fail "the session file's mode is $(stat -c %a "$session")"
[[ $(stat -c %a "$(dirname "$session")") == 700 ]] || e2e_fail "the session folder's mode is $(stat -c %a "$(dirname "$session")")"
sleep 1  # the list goes into use in the toy's turn
word=$(e2e_go)
[[ " ABOUT AFTER APPLE BABY BALL BRING " == *" $word "* ]] || e2e_fail "the class's list is not in use: the toy asked $word"
play_right
# A missed word: a wrong try, then spelled out.
missed=$word
mark=$(e2e_mark)
e2e_answer ""
e2e_wait_trace "$mark" "tuvo.voice: play sounds\\words\\$missed.wav" 10 >/dev/null
mark=$(e2e_mark)
e2e_answer Q
e2e_wait_trace "$mark" "tuvo.record: $missed spelled out" 20 >/dev/null
# The next word: the first word clip after the prompt that follows the spell-out.
_asked_after() {
  e2e_since "$1" | awk '/play sounds\\(spell|now spell|next spell)\.wav/ { p = 1; next } p && /play sounds\\words\\/ { f = 1 } END { exit !f }'
}
e2e_poll 30 _asked_after "$mark" || e2e_fail "no word asked after $missed was spelled out"
word=$(e2e_last_word)
wait_cursor 0 3

# ------------------------------------------------------------- the link cut
ctl cut
mark=$(e2e_mark)
play_right
e2e_wait_trace "$mark" "tuvo.class: push failed: " 30 >/dev/null
play_right
(($(lines) == 5)) || e2e_fail "Anna's record while the server is away: $(cat "$record")"
ctl restore
mark=$(e2e_mark)
play_right
wait_cursor "$mark" 6 40

# ------------------------------------------------------------- an answer lost
# The server keeps the push, its answer is lost on the way: the push is made
# again (by Qt's network stack at once, or by the program later), and the
# server keeps its records once.
ctl drop
mark=$(e2e_mark)
play_right
wait_cursor "$mark" 7 40
ctl docs
(($(wc -l <<<"$CTL") == 6)) || e2e_fail "the server holds, after an answer lost:
$CTL"

# ------------------------------------------------------------- killed in a push
ctl hang
mark=$(e2e_mark)
play_right
e2e_wait_trace "$mark" "tuvo.class: pushing 1 from line 7" 30 >/dev/null
kill -KILL "$E2E_TOY_PID"
e2e_wait_exit 10 || e2e_fail "the killed program is still there"
E2E_TOY_PID=
no_secret
(($(lines) == 8)) || e2e_fail "Anna's record after the kill: $(cat "$record")"
# Started again while the server is away: the class's list, kept from the
# last fetch, is in use again; once the server is back the rest goes.
ctl cut
start_toy --player Anna
e2e_wait_trace 0 "tuvo.class: push failed: " 30 >/dev/null
sleep 1
word=$(e2e_go)
[[ " ABOUT AFTER APPLE BABY BALL BRING " == *" $word "* ]] || e2e_fail "the class's list is not in use after a start without the server: the toy asked $word"
play_right
ctl restore
wait_cursor 0 9 60
no_secret

# ------------------------------------------------------------- what the server holds
# Each line of Anna's record from the join on (the first line was played
# before it), once, under its line's counter.
server_holds_the_record() {
  ctl docs
  local want
  want=$(tail -n +2 "$record" | awk -F '\t' -v OFS='\t' 'NR > 1 {
    list = $7 ~ /^class:/ ? substr($7, 7) : $7
    print NR - 1, $2, $3, $4, $5, list }')
  [[ $CTL == "$want" ]] || e2e_fail "the server holds$1:
$CTL
not, as Anna's record has it:
$want"
}
server_holds_the_record
tail -n +3 "$record" | cut -f 7 | grep -qvx "class:$list_id" && e2e_fail "a line played with the class's list does not name it: $(cat "$record")"
ctl report
grep -qP "^Anna\t$missed\t1\t" <<<"$CTL" || e2e_fail "the teacher's report: $CTL"

# ------------------------------------------------------------- a revoke
# The teacher gives Anna a new card. The next push is refused: the program
# says so once, in the trace's one line and the sentence beside the toy (on
# standard error too), and pushes no more with the dead card.
ctl revoke
[[ $CTL == ok ]] || e2e_fail "the revoke: $CTL"
old_secret=$secret
link=$(cat "$class/link_a")
secret=${link##*secret=}
[[ ${#secret} == 32 && $secret != "$old_secret" ]] || e2e_fail "the revoke gave no new secret"
notice="tuvo: This player's class card no longer works. Ask the teacher for a new card: the words played are kept here and sent once it is joined."
mark=$(e2e_mark)
play_right
e2e_wait_trace "$mark" "tuvo.class: card refused" 30 >/dev/null
e2e_wait_trace "$mark" "$notice" 10 >/dev/null
play_right
play_right
sleep 2  # a push would go 0.3 s after each word, a retry 5 s after a failure
(($(e2e_since "$mark" | grep -c 'tuvo\.class: pushing') == 1)) || e2e_fail "pushes after the card was refused:
$(e2e_since "$mark" | grep 'tuvo\.class:')"
(($(e2e_since "$mark" | grep -cxF "$notice") == 1)) || e2e_fail "the card's refusal was not said exactly once:
$(e2e_since "$mark" | grep -F 'class card')"
grep -q '"refused": true' "$session" || e2e_fail "the session does not keep the refusal: $(grep -v secret "$session")"
(($(lines) == 12)) || e2e_fail "Anna's record while her card is refused: $(cat "$record")"
stop_toy
# Started again: the refusal is kept, said again, and the dead card not tried.
start_toy --player Anna
e2e_wait_trace 0 "$notice" 20 >/dev/null
sleep 1
word=$(e2e_go)
play_right
sleep 1
! e2e_since 0 | grep -q 'tuvo\.class: pushing' || e2e_fail "a push with the refused card after a start"
stop_toy

# ------------------------------------------------------------- the new card
# Joined with the new card, the session goes on from where it stood: the
# words played since the refusal go, and none is lost or sent twice.
(($(lines) == 13)) || e2e_fail "Anna's record before the new card: $(cat "$record")"
start_toy --player Anna --join "$link"
e2e_wait_trace 0 "tuvo.class: joined as $child, from record line 1" 20 >/dev/null
wait_cursor 0 13 40
! e2e_since 0 | grep -qF "$notice" || e2e_fail "the refusal was said although the new card was joined at the start"
grep -q '"refused": false' "$session" || e2e_fail "the session still says the card is refused"
server_holds_the_record " after the new card"
stop_toy
e2e_log "ok: joined, pushed through a cut, a lost answer, a kill and a revoke, each word on the server once"
