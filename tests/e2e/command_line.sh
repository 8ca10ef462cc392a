#!/usr/bin/env bash
# The command line, with no display and no sound server: --help and --version
# print to standard output and end with 0; anything the program does not know
# is named in one line on standard error and ends with 2. None of them opens
# a window or waits for anything.
source "$(dirname "$0")/lib.sh"
e2e_init

_e2e_pulse_clients
export PULSE_SERVER=unix:$E2E_DIR/no-such-server

# arguments | exit code | what standard output holds (extended regular
# expressions, all of them, separated by ;;) | what the one error line names
cases='
--help|0|^Usage: tuvo \[OPTION\]\.\.\.$;;-v, --version|
-h|0|^Usage: tuvo|
--help --version|0|^Usage: tuvo|
--help --report --progress|0|^Usage: tuvo|
--version|0|^tuvo [0-9]+\.[0-9]+\.[0-9]+$|
-v|0|^tuvo [0-9]+\.[0-9]+\.[0-9]+$|
--bogus|2||--bogus
-platform offscreen|2||-platform
--help=yes|2||--help
words.txt|2||words.txt
-|2||-
--report --progress|2||--progress
--progress --review|2||--review
--report --words list.txt|2||--words
--player Anna --player Ben|2||--player
--words a.txt --words b.txt|2||--words
--words=|2||--words
--player|2||--player
-- --help|2||--help
--join|2||--join
--join x --join y|2||--join
--join - --no-record|2||--no-record
--report --join -|2||--join
'

# The keyboard map and the trace switch, exactly as a reader needs them.
help_lines=(
  "A to Z, '" "Backspace +ERASE" "Return, Enter +ENTER"
  "Ctrl\+Q +OFF" "F1 +the keyboard keys" "Menu, Shift\+F10 +the toy's menu" "Ctrl\+O +open a word list"
  "F2, 1 +GO" "F3, 2 +REPLAY" "F4, 3 +REPEAT" "F5, 4 +CLUE"
  "F6, 5 +MYSTERY WORD" "F7, 6 +SECRET CODE" "F8, 7 +LETTER" "F9, 8 +SAY IT" "F10, 9 +ON"
  "Ctrl\+plus, Ctrl\+minus, Ctrl\+0" 'QT_LOGGING_RULES="tuvo\.\*=true"'
)

while IFS='|' read -r args code wanted named; do
  [[ -n $args ]] || continue
  out=$E2E_DIR/out.log err=$E2E_DIR/err.log status=0
  read -r -a argv <<<"$args"
  (cd "$E2E_DIR" && exec timeout -k 5 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$TUVO_BIN" "${argv[@]}") \
    >"$out" 2>"$err" || status=$?
  ((status != 124 && status != 137)) || e2e_fail "'$args': the program hung"
  ((status == code)) || e2e_fail "'$args': exit code $status, not $code; it said: $(head -c 400 "$err")"
  if ((code == 0)); then
    [[ ! -s $err ]] || e2e_fail "'$args': wrote to standard error: $(head -c 400 "$err")"
    IFS=';' read -r -a patterns <<<"${wanted//;;/;}"
    for pattern in "${patterns[@]}"; do
      grep -E -q -- "$pattern" "$out" || e2e_fail "'$args': no line matching /$pattern/ on standard output"
    done
  else
    [[ ! -s $out ]] || e2e_fail "'$args': wrote to standard output: $(head -c 400 "$out")"
    lines=$(grep -c . "$err" || true)
    ((lines == 1)) || e2e_fail "'$args': $lines lines on standard error, not one: $(head -c 400 "$err")"
    grep -q -F -- "'$named'" "$err" || e2e_fail "'$args': the error does not name '$named': $(cat "$err")"
  fi
  e2e_log "ok: '$args' exit code $status"
done <<<"$cases"

# What the terminal is given is shown, never acted on: a line end in an
# argument, an escape in a word of a list, a file name that is not UTF-8 (the
# file is opened all the same, by its bytes).
err=$E2E_DIR/err.log
printf 'apple\nzeb\033[31mra\nyacht\nkayak\n' >"$E2E_DIR/escape.txt"
printf 'apple\nb4\nyacht\nkayak\n' >"$E2E_DIR/caf"$'\xe9'".txt"
# Each: what the one error line must match | the arguments, separated by |.
raw_cases=(
  "unexpected argument 'a\\\\x0ab'|a"$'\n'"b"
  '"zeb\\x1b\[31mra" has a control character|--words|escape.txt'
  'caf\\xe9\.txt:2: "b4" has the digit 4|--words|caf'$'\xe9''.txt'
)
for raw in "${raw_cases[@]}"; do
  wanted=${raw%%|*}
  mapfile -d '|' -t argv < <(printf '%s' "${raw#*|}")
  status=0
  (cd "$E2E_DIR" && exec timeout -k 5 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$TUVO_BIN" "${argv[@]}") \
    >/dev/null 2>"$err" || status=$?
  ((status == 2)) || e2e_fail "'${argv[*]}': exit code $status, not 2"
  lines=$(grep -c . "$err" || true)
  ((lines == 1)) || e2e_fail "'${argv[*]}': $lines lines on standard error, not one: $(head -c 400 "$err")"
  ! grep -q $'\033' "$err" || e2e_fail "'${argv[*]}': an escape reached the terminal"
  grep -E -q -- "$wanted" "$err" || e2e_fail "'${argv[*]}': the error is not /$wanted/: $(cat "$err")"
  e2e_log "ok: '${argv[*]}' shown escaped"
done

out=$E2E_DIR/help.log
"$TUVO_BIN" --help >"$out"
for line in "${help_lines[@]}"; do
  grep -E -q -- "$line" "$out" || e2e_fail "--help does not show /$line/"
done
e2e_log "ok: --help shows the keyboard map and the trace switch"

# The players' README beside the program tells the same map.
readme=$(dirname "$TUVO_BIN")/README.txt
for line in "${help_lines[@]:0:13}"; do
  grep -E -q -- "$line" "$readme" || e2e_fail "README.txt does not show /$line/"
done
e2e_log "ok: README.txt shows the keyboard map"
