#!/usr/bin/env bash
# Close and quit requests in the middle of the toy's sequences: the program
# ends cleanly (no crash, an exit code rather than a signal, its trace saying
# why), and nothing is said or shown after the request. OFF clicked during
# Say It brings the farewell and stops the sequence. And a crash: the program
# dies of its signal, and the harness shows the stack with the program's own
# frames named.
#
#   fault_close.sh close-pause | close-sayit | term-pause | term-sayit | off-sayit | crash-pause
#
# A window manager's close arrives as WM_DELETE_WINDOW, which Qt's X11 layer
# counts as user input: a wait that holds user input back holds it back too.
source "$(dirname "$0")/lib.sh"
e2e_init

scenario=${1:?which scenario: close-pause, close-sayit, term-pause, term-sayit, off-sayit or crash-pause}
E2E_NAME="fault_close $scenario"

e2e_start_x
e2e_start_pulse

# Starts the toy, switches it on and starts a sequence: "pause" is GO's
# second-long pause between the intro and the word, "sayit" the Say It
# sequence after its first "say it". Leaves E2E_MARK at the sequence's start.
start_sequence() {
  e2e_start_toy
  e2e_open_toy
  e2e_switch_on
  case $1 in
    pause)
      e2e_click Go
      e2e_wait_trace "$E2E_MARK" 'tuvo.voice: play sounds\spell.wav' >/dev/null
      ;;
    sayit)
      e2e_click Sayit
      e2e_wait_trace "$E2E_MARK" 'tuvo.display: show "SAY IT A"' >/dev/null
      e2e_click Go
      e2e_wait_trace "$E2E_MARK" 'tuvo.voice: play sounds\say it.wav' >/dev/null
      ;;
  esac
}

# Fails if the toy spoke or showed anything later than a twentieth of a
# second after monotonic time T, when the request had surely reached it (a
# clip may start in the very moment the request comes). Times, not trace
# lines, so that a harness slowed by a busy machine, sending the request late,
# is not taken for a toy that went on.
expect_quiet_after() {
  local t=$1 what=$2 said
  if e2e_toy_running; then sleep 1.5; fi  # longer than the pause the request interrupted
  said=$(awk -v t="$t" '$1 + 0 > t + 0.05' "$E2E_TRACE" | grep -E '^ *[0-9.]+ tuvo\.(voice|display):' || true)
  [[ -z $said ]] || e2e_fail "$what: the toy went on after the request: $said"
}

case $scenario in
  close-pause | close-sayit)
    # The window system closes the toy window.
    sequence=${scenario#close-}
    start_sequence "$sequence"
    at=$("$TUVO_PROBE" close "$E2E_TOY_WINDOW")
    e2e_expect_clean_exit 20 'window closed'
    expect_quiet_after "$at" "a close during $sequence"
    e2e_log "ok: a window-system close during $sequence ends the program cleanly"
    ;;
  term-pause | term-sayit)
    # A quit request, as a session ending sends: a clean end, not death by
    # the signal.
    sequence=${scenario#term-}
    start_sequence "$sequence"
    kill -TERM "$E2E_TOY_PID"
    at=$(e2e_now)
    e2e_wait_exit 20 || e2e_fail "SIGTERM during $sequence: the program did not end"
    ((E2E_TOY_STATUS < 128)) ||
      e2e_fail "SIGTERM during $sequence: the program died of the signal ($((E2E_TOY_STATUS - 128)))"
    e2e_no_crash_marks
    # The signal was sent by this shell (kill is its builtin).
    e2e_expect_end_reason "signal SIGTERM from process $$ (bash)"
    expect_quiet_after "$at" "SIGTERM during $sequence"
    e2e_log "ok: SIGTERM during $sequence ends the program with exit code $E2E_TOY_STATUS"
    ;;
  off-sayit)
    # OFF, handled at the sequence's next pump, brings the farewell; the
    # sequence says and shows nothing more. The farewell closed by the window
    # system ends the program.
    start_sequence sayit
    e2e_click Off
    farewell=$(e2e_wait_window 'Final Words' 20)
    at=$(e2e_stamp "$(grep -F 'tuvo.keys: click Off' "$E2E_TRACE")")
    expect_quiet_after "$at" "OFF during Say It"
    e2e_toy_running || e2e_fail "the program ended before its farewell was closed"
    "$TUVO_PROBE" close "$farewell" >/dev/null
    e2e_expect_clean_exit 20 'farewell closed'
    e2e_log "ok: OFF during Say It brings the farewell; closing it ends the program"
    ;;
  crash-pause)
    # A fault in GO's pause, as a stray pointer would cause it: SIGSEGV, on
    # the main thread (the kernel gives a process's signal to its main
    # thread first), which is waiting in QtHost::Wait.
    start_sequence pause
    kill -SEGV "$E2E_TOY_PID"
    e2e_wait_exit 20 || e2e_fail "SIGSEGV: the program did not end"
    ((E2E_TOY_STATUS == 128 + 11)) || e2e_fail "SIGSEGV: the program ended with status $E2E_TOY_STATUS, not death by it"
    grep -q -F 'tuvo: fatal signal 11 (SIGSEGV), stack:' "$E2E_TRACE" || e2e_fail "the program wrote no stack as it died"
    grep -q -F 'tuvo.program: end: ' "$E2E_TRACE" && e2e_fail "a crash was traced as an orderly end"
    report=$(_e2e_toy_end_report 2>&1)
    for want in 'died of signal 11 (SEGV)' 'gave no reason for ending' 'tuvo::desktop::QtHost::Wait(double) at '; do
      grep -q -F -- "$want" <<<"$report" || e2e_fail "the harness's report of the crash lacks \"$want\": $report"
    done
    e2e_log "ok: a crash during a pause shows the stack, named: $(grep -F -m 1 'QtHost::Wait' <<<"$report")"
    E2E_TOY_PID=  # its death is this test's subject, not a fault of it
    ;;
  *)
    e2e_fail "no scenario called $scenario"
    ;;
esac
