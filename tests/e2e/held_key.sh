#!/usr/bin/env bash
# A key held down presses once, however the keyboard repeats it, with both
# cores busy (the load under which the window system's repeats used to pass
# for new presses): a letter held 1.2 s three times at the level choice gives
# three clicks; in a word, its first letter held, the word is still spelled
# right; Space held on a key zone that has the focus clicks it once.
#
# Usage: held_key.sh [wayland] (plain Xvfb, no window manager, by default).
source "$(dirname "$0")/lib.sh"
e2e_init "held_key${1:+.$1}"

if [[ ${1:-} == wayland ]]; then
  e2e_start_sway
else
  e2e_start_x
fi
e2e_no_pulse
e2e_start_toy
e2e_open_toy_by_key

# Both cores kept busy; each loop ends by itself should the test fail.
busy=()
for _ in 1 2; do
  timeout 90 sh -c 'while :; do :; done' &
  busy+=($!)
done

clicks() { e2e_toy_lines "$1" | grep -F 'tuvo.keys:' | sed 's/^tuvo.keys: click //' | paste -sd ' '; }

mark=$(e2e_mark)
e2e_keys F10
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null

# At the level choice.
mark=$(e2e_mark)
for _ in 1 2 3; do
  e2e_hold_key m 1.2
  sleep 0.3
done
# GO (F2) after the holds: every click before it is in the trace by then.
e2e_keys F2
e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' >/dev/null
got=$(clicks "$mark")
[[ $got == 'M M M Go' ]] || e2e_fail "m held three times, then F2: the clicks were \"$got\", not \"M M M Go\""
e2e_log "ok: a letter held three times at the level choice clicks three times"

# In a word: the first letter held, the rest typed.
word=$(e2e_last_word)
first=${word:0:1}
rest=()
for ((i = 1; i < ${#word}; i++)); do rest+=("${word:i:1}"); done
mark=$(e2e_mark)
e2e_hold_key "${first,,}" 1.2
e2e_keys --delay 40 "${rest[@],,}" Return
e2e_wait_trace_re "$mark" "$E2E_PRAISE" 40 >/dev/null
got=$(clicks "$mark")
expected="$(for ((i = 0; i < ${#word}; i++)); do printf '%s ' "${word:i:1}"; done)Enter"
[[ $got == "$expected" ]] || e2e_fail "$word with its $first held: the clicks were \"$got\", not \"$expected\""
e2e_log "ok: $word spelled with its first letter held"

# Space held on the zone that Tab gives the focus to (GO, the first after OFF),
# while the toy praises and says its next word: the keys wait, Space then goes
# to the zone that the Tab before it focused.
mark=$(e2e_mark)
e2e_keys Tab
e2e_hold_key space 1.2
e2e_keys F2
_two_gos() { (($(e2e_since "$mark" | grep -c -F 'tuvo.keys: click Go') >= 2)); }
e2e_poll 20 _two_gos || e2e_fail "Space held on GO, then F2: the clicks were \"$(clicks "$mark")\""
got=$(clicks "$mark")
[[ $got == 'Go Go' ]] || e2e_fail "Space held on GO, then F2: the clicks were \"$got\", not \"Go Go\""
e2e_log "ok: Space held on a focused zone clicks it once"

kill "${busy[@]}" 2>/dev/null || true
e2e_no_crash_marks
