#!/usr/bin/env bash
# No display: the program says so in one line on stderr and ends with a
# non-zero exit code of its own, not with an abort, a core dump or a hang.
# Once with no DISPLAY at all, once with a DISPLAY where no server listens.
source "$(dirname "$0")/lib.sh"
e2e_init

_e2e_pulse_clients
export PULSE_SERVER=unix:$E2E_DIR/no-such-server

# A display number no X server uses on this machine.
free=
for ((n = 901; n < 999; n++)); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
    free=$n
    break
  fi
done
[[ -n $free ]] || e2e_fail "no free display number to point at"

while IFS='|' read -r what display; do
  [[ -n $what ]] || continue
  err=$E2E_DIR/stderr.$free.log
  status=0
  if [[ -z $display ]]; then
    (cd "$E2E_DIR" && exec timeout -k 5 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$TUVO_BIN") \
      >/dev/null 2>"$err" || status=$?
  else
    (cd "$E2E_DIR" && exec timeout -k 5 30 env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$TUVO_BIN") \
      >/dev/null 2>"$err" || status=$?
  fi
  lines=$(grep -c . "$err" || true)
  shown=$(head -c 600 "$err")
  ((status != 124 && status != 137)) || e2e_fail "$what: the program hung"
  ((status < 128)) || e2e_fail "$what: the program died of signal $((status - 128)); it said: $shown"
  ((status != 0)) || e2e_fail "$what: the program ended with exit code 0"
  ((lines == 1)) || e2e_fail "$what: $lines lines on stderr, not one: $shown"
  e2e_log "ok: $what: exit code $status, \"$shown\""
done <<EOF
no DISPLAY|
a DISPLAY with no server|:$free
EOF
