# shellcheck shell=bash
# The end-to-end harness, sourced by every test under tests/e2e and by the
# benchmarks. Sourcing it only defines; a script then calls e2e_init, which
# makes the test's work folder and reads the program's layout. It runs the
# real program on servers of its own:
#
#   e2e_start_x        an Xvfb on a free display          (exports DISPLAY)
#   e2e_start_wm       openbox as its window manager
#   e2e_start_sway     or a headless sway compositor of its own (exports
#                      WAYLAND_DISPLAY, SWAYSOCK, QT_QPA_PLATFORM=wayland)
#   e2e_start_wl_pointer  under sway, a virtual pointer for clicks and drags
#   e2e_start_pulse    a private PulseAudio server with a null sink
#                      (exports XDG_RUNTIME_DIR, PULSE_SERVER)
#   e2e_start_record   the null sink's monitor recorded with parec
#   e2e_start_toy      build/bin/tuvo with its trace on, into $E2E_TRACE
#
# then finds windows, clicks zones by name and types keys (the same helpers
# under X and Wayland: e2e_wait_window, e2e_click, e2e_keys, ...), waits for
# trace lines, and reads what the toy said. Everything it starts is stopped by
# the EXIT trap, by process id. Every wait is bounded and fails with a clear
# message.
#
# Needs TUVO_BIN (the program) and TUVO_PROBE (tuvo-e2e-probe) in the
# environment, and for Wayland TUVO_WL_POINTER (tuvo-wl-pointer). E2E_KEEP=1
# keeps the work folder for a look afterwards.

# Set by e2e_init.
E2E_NAME=
E2E_DIR=
E2E_TRACE=
E2E_RAW=
E2E_STAMPS=
E2E_CLOCK_OFFSET=
E2E_SINK=tuvo_e2e
# The kind of session the servers make: x or wayland.
E2E_SESSION=
E2E_XVFB_PID=
E2E_WM_PID=
E2E_PULSE_PID=
E2E_PAREC_PID=
E2E_RECORDER_PID=
E2E_TOY_PID=
E2E_TOY_STATUS=
E2E_TOY_ARGS=()
E2E_SWAY_PID=
E2E_SWAY_DIR=
E2E_WLP_PID=

# Starts the test: the shell's strict modes, a private work folder (exits
# stop whatever the test started and remove it), the clock offset and the
# program's layout. NAME (by default the script's) heads the test's messages.
e2e_init() {
  set -euo pipefail
  : "${TUVO_BIN:?TUVO_BIN must name the tuvo program}"
  : "${TUVO_PROBE:?TUVO_PROBE must name tuvo-e2e-probe}"
  E2E_NAME=${1:-$(basename "${0%.sh}")}
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tuvo-e2e.XXXXXX")
  chmod 700 "$E2E_DIR"
  trap _e2e_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  # The program remembers its zoom and place: each test starts from none;
  # and each keeps its players' records in a folder of its own.
  export XDG_CONFIG_HOME=$E2E_DIR/config XDG_DATA_HOME=$E2E_DIR/data
  E2E_TRACE=$E2E_DIR/trace.log
  E2E_RAW=$E2E_DIR/monitor.raw
  E2E_STAMPS=$E2E_DIR/monitor.stamps
  E2E_CLOCK_OFFSET=$("$TUVO_PROBE" offset)
  _e2e_read_layout
}

e2e_log() { printf '[%s] %s\n' "$E2E_NAME" "$*" >&2; }

# Stops the test: says why and shows the end of the trace; on the way out,
# how the program ended if it has (see _e2e_toy_end_report).
e2e_fail() {
  e2e_log "FAIL: $*"
  [[ -z $E2E_DIR || -d $E2E_DIR ]] || e2e_log "the test's work folder $E2E_DIR is gone: something outside the test removed it"
  if [[ -n $E2E_TRACE && -s $E2E_TRACE ]]; then
    e2e_log "last lines of the program's output:"
    tail -n 25 "$E2E_TRACE" | sed 's/^/    /' >&2
  fi
  exit 1
}

e2e_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || e2e_fail "'$tool' is not installed (make setup installs it)"
  done
}

# Ends a process we started: TERM, a bounded wait, then KILL.
_e2e_stop() {
  local pid=$1 i
  [[ -n $pid ]] || return 0
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 30; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

_e2e_cleanup() {
  local status=$?
  set +e
  if ((status != 0)); then
    _e2e_toy_end_report
  elif [[ -n $E2E_TOY_PID ]] && e2e_wait_exit 0 && ((E2E_TOY_STATUS > 128)); then
    # A test that passed without noticing that the program died.
    e2e_log "FAIL: the program died during the test"
    _e2e_toy_end_report
    status=1
  fi
  _e2e_stop "$E2E_TOY_PID"
  _e2e_stop "$E2E_PAREC_PID"
  _e2e_stop "$E2E_RECORDER_PID"
  _e2e_stop "$E2E_PULSE_PID"
  _e2e_stop "$E2E_WM_PID"
  _e2e_stop "$E2E_XVFB_PID"
  _e2e_stop "$E2E_WLP_PID"
  _e2e_stop "$E2E_SWAY_PID"
  wait 2>/dev/null
  if [[ ${E2E_KEEP:-0} == 1 ]]; then
    e2e_log "work folder kept: $E2E_DIR"
    [[ -n $E2E_SWAY_DIR ]] && e2e_log "the compositor's folder kept: $E2E_SWAY_DIR"
  else
    rm -rf "$E2E_DIR"
    [[ -n $E2E_SWAY_DIR ]] && rm -rf "$E2E_SWAY_DIR"
  fi
  exit "$status"
}

# Polls `condition` (a command) every 50 ms for at most `seconds`.
e2e_poll() {
  local seconds=$1
  shift
  local end
  end=$(awk -v now="$EPOCHREALTIME" -v s="$seconds" 'BEGIN { printf "%.6f", now + s }')
  while :; do
    "$@" && return 0
    ((${EPOCHREALTIME/./} < ${end/./})) || return 1
    sleep 0.05
  done
}

# Says how the program ended, if it has: its exit status or the signal it
# died of, the reason it gave in its trace ("tuvo.program: end: ..."; an end
# without one is a fault), and the stack of a crash as the program wrote it,
# its own frames named with function, file and line. Only the test's own
# shell can tell (bash reaps its children whenever they end), so a failing
# test says it on its way out.
_e2e_toy_end_report() {
  local status reason
  [[ -n $E2E_TOY_PID ]] && e2e_wait_exit 0 || return 0
  status=$E2E_TOY_STATUS
  if ((status > 128)); then
    e2e_log "the program died of signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null || echo '?'))"
  else
    e2e_log "the program ended with exit code $status"
  fi
  reason=$(_e2e_end_reasons)
  if [[ -n $reason ]]; then
    e2e_log "it said why: $reason"
  else
    e2e_log "it gave no reason for ending in its trace: an end no orderly way explains"
  fi
  grep -q '^tuvo: fatal signal' "$E2E_TRACE" 2>/dev/null || return 0
  e2e_log "the stack it wrote:"
  sed -n '/^tuvo: fatal signal/,/^tuvo: end of stack/p' "$E2E_TRACE" | _e2e_name_frames | sed 's/^/    /' >&2
}

# Frames as backtrace_symbols_fd() writes them, "FILE(+0xOFFSET)[0xADDRESS]"
# or "FILE(SYMBOL+0xOFFSET)[...]", named where addr2line or c++filt can (a
# call's own line: the return address less one); other lines as they are.
_e2e_name_frames() {
  local line named
  while IFS= read -r line; do
    named=
    if [[ $line =~ ^(.+)\(\+(0x[0-9a-f]+)\)\[ ]] && command -v addr2line >/dev/null 2>&1; then
      named=$(addr2line -f -C -i -p -e "${BASH_REMATCH[1]}" "$(printf '0x%x' $((BASH_REMATCH[2] - 1)))" 2>/dev/null |
        tr '\n' ' ')
      [[ $named == '??'* ]] && named=
      [[ -z $named ]] || named+=" (${BASH_REMATCH[1]##*/})"
    elif [[ $line =~ ^(.+)\(([^+\)]+)\+0x ]]; then
      named="$(c++filt "${BASH_REMATCH[2]}" 2>/dev/null || echo "${BASH_REMATCH[2]}") (${BASH_REMATCH[1]##*/})"
    fi
    printf '%s\n' "${named:-$line}"
  done
}

# ---------------------------------------------------------------- servers

# Starts an Xvfb on the first free display (the server picks it itself) with a
# black root window, 1280x1024 unless a size is given (`e2e_start_x 800x600`),
# and exports DISPLAY.
e2e_start_x() {
  local size=${1:-1280x1024}
  e2e_need Xvfb xdotool xwininfo
  local file=$E2E_DIR/display
  : >"$file"
  # -noreset: a server whose last client leaves resets, turning away whoever
  # connects meanwhile; between two steps of a test nothing may be connected.
  Xvfb -displayfd 3 -noreset -nolisten tcp -br -screen 0 "${size}x24" 3>"$file" 2>"$E2E_DIR/xvfb.log" &
  E2E_XVFB_PID=$!
  _e2e_display_ready() { [[ -s $file ]] && grep -q '^[0-9]' "$file"; }
  e2e_poll 15 _e2e_display_ready || e2e_fail "Xvfb did not start: $(tail -n 3 "$E2E_DIR/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$file" | tr -dc '0-9')"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  E2E_SESSION=x
}

# Starts openbox on the X server as its window manager, with a home of its
# own, and waits until it has taken over the screen.
e2e_start_wm() {
  e2e_need openbox xprop
  mkdir -p -m 700 "$E2E_DIR/home"
  HOME=$E2E_DIR/home openbox --sm-disable >"$E2E_DIR/wm.log" 2>&1 &
  E2E_WM_PID=$!
  _e2e_wm_ready() {
    kill -0 "$E2E_WM_PID" 2>/dev/null || e2e_fail "openbox did not start: $(tail -n 3 "$E2E_DIR/wm.log")"
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
  }
  e2e_poll 15 _e2e_wm_ready || e2e_fail "openbox did not take over the screen"
}

# The client side of PulseAudio: never start a server on our behalf.
_e2e_pulse_clients() {
  export XDG_RUNTIME_DIR=$E2E_DIR/run
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  printf 'autospawn = no\n' >"$E2E_DIR/client.conf"
  export PULSE_CLIENTCONFIG=$E2E_DIR/client.conf
}

# Starts a PulseAudio server of our own (root is fine: its runtime folder is
# private) whose only sink is a null sink, and points every client at it. It
# runs in the foreground as our child rather than as a daemon, so that nothing
# outlives the test even when the test itself is killed.
e2e_start_pulse() {
  e2e_need pulseaudio pactl parec
  _e2e_pulse_clients
  local socket=$XDG_RUNTIME_DIR/native
  mkdir -p -m 700 "$E2E_DIR/home"
  HOME=$E2E_DIR/home pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --realtime=no --high-priority=no --log-target="file:$E2E_DIR/pulse.log" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
    -L "module-null-sink sink_name=$E2E_SINK rate=48000" \
    -L module-always-sink >/dev/null 2>&1 &
  E2E_PULSE_PID=$!
  export PULSE_SERVER=unix:$socket
  _e2e_pulse_ready() {
    kill -0 "$E2E_PULSE_PID" 2>/dev/null || e2e_fail "PulseAudio did not start: $(tail -n 3 "$E2E_DIR/pulse.log" 2>/dev/null)"
    timeout 5 pactl info >/dev/null 2>&1
  }
  e2e_poll 15 _e2e_pulse_ready || e2e_fail "PulseAudio does not answer on $socket"
  timeout 5 pactl set-default-sink "$E2E_SINK" || e2e_fail "cannot make $E2E_SINK the default sink"
}

# Points the program at a sound server that does not exist.
e2e_no_pulse() {
  _e2e_pulse_clients
  export PULSE_SERVER=unix:$E2E_DIR/no-such-server
}

# Records the null sink's monitor: 48 kHz mono s16le into $E2E_RAW, with the
# arrival time of every read in $E2E_STAMPS (see tuvo-e2e-probe record).
e2e_start_record() {
  local fifo=$E2E_DIR/monitor.fifo
  mkfifo "$fifo"
  "$TUVO_PROBE" record "$E2E_RAW" "$E2E_STAMPS" <"$fifo" &
  E2E_RECORDER_PID=$!
  parec -d "$E2E_SINK.monitor" --raw --format=s16le --rate=48000 --channels=1 --latency-msec=10 >"$fifo" \
    2>"$E2E_DIR/parec.log" &
  E2E_PAREC_PID=$!
  _e2e_recording() { [[ -s $E2E_STAMPS ]]; }
  e2e_poll 10 _e2e_recording || e2e_fail "parec records nothing: $(tail -n 3 "$E2E_DIR/parec.log")"
}

# The arrival time of the newest recorded read.
e2e_recorded_until() { tail -n 1 "$E2E_STAMPS" | awk '{ print $2 }'; }

# Waits until the recording holds everything up to monotonic time T.
e2e_wait_recorded() {
  local t=$1
  _e2e_recorded_past() { awk -v a="$(e2e_recorded_until)" -v t="$t" 'BEGIN { exit !(a > t) }'; }
  e2e_poll 15 _e2e_recorded_past || e2e_fail "the recording stopped before $t"
}

# "peak rms samples" of the recording from T0 to T1 (monotonic seconds).
e2e_level() { "$TUVO_PROBE" level "$E2E_RAW" "$E2E_STAMPS" "$1" "$2"; }

# ---------------------------------------------------------------- the program

E2E_MESSAGE_PATTERN='%{time boot} %{if-category}%{category}: %{endif}%{message}'

# Starts the program (TUVO_BIN, or the path given) with its trace on, from a
# folder of its own; extra arguments are VAR=value pairs for its environment,
# and the array E2E_TOY_ARGS holds arguments for the program.
# The trace and everything else it writes to stderr goes to $E2E_TRACE (under
# Wayland with the program's side of the protocol); its start time to
# $E2E_DIR/start.stamp.
e2e_start_toy() {
  local bin=${1:-$TUVO_BIN} protocol=()
  shift || true
  [[ $E2E_SESSION != wayland ]] || protocol=(WAYLAND_DEBUG=client)
  mkdir -p "$E2E_DIR/cwd"
  E2E_WL_ENTERED=
  (
    cd "$E2E_DIR/cwd"
    exec env QT_LOGGING_RULES="tuvo.*=true" QT_MESSAGE_PATTERN="$E2E_MESSAGE_PATTERN" "${protocol[@]}" "$@" \
      "$TUVO_PROBE" launch "$E2E_DIR/start.stamp" -- "$bin" "${E2E_TOY_ARGS[@]}"
  ) >"$E2E_DIR/stdout.log" 2>"$E2E_TRACE" &
  E2E_TOY_PID=$!
  E2E_TOY_STATUS=
}

e2e_toy_running() { [[ -n $E2E_TOY_PID ]] && kill -0 "$E2E_TOY_PID" 2>/dev/null && [[ -z $E2E_TOY_STATUS ]]; }

# Waits at most `seconds` for the program to end; sets E2E_TOY_STATUS to its
# exit status (128 + n for a signal) and returns 0, or returns 1 if it still runs.
e2e_wait_exit() {
  local seconds=${1:-15}
  [[ -n $E2E_TOY_STATUS ]] && return 0
  _e2e_toy_gone() { ! kill -0 "$E2E_TOY_PID" 2>/dev/null || [[ $(ps -o stat= -p "$E2E_TOY_PID" 2>/dev/null) == Z* ]]; }
  e2e_poll "$seconds" _e2e_toy_gone || return 1
  local status=0
  wait "$E2E_TOY_PID" || status=$?
  E2E_TOY_STATUS=$status
  return 0
}

# Fails unless the program ended by itself with exit code 0 within `seconds`,
# writing why to its trace: "tuvo.program: end: REASON" if a reason is given
# ("farewell closed", "window closed", "signal SIGTERM from process 4242
# (bash)"), any reason if not.
e2e_expect_clean_exit() {
  local seconds=${1:-15} reason=${2:-}
  e2e_wait_exit "$seconds" || e2e_fail "the program did not end within ${seconds} s"
  ((E2E_TOY_STATUS < 128)) || e2e_fail "the program died of signal $((E2E_TOY_STATUS - 128))"
  ((E2E_TOY_STATUS == 0)) || e2e_fail "the program ended with exit code $E2E_TOY_STATUS"
  e2e_no_crash_marks
  e2e_expect_end_reason "$reason"
}

# The reasons the program gave for ending ("tuvo.program: end: REASON"), one a line.
_e2e_end_reasons() { grep -F 'tuvo.program: end: ' "$E2E_TRACE" 2>/dev/null | sed 's/.*tuvo\.program: end: //' || true; }

# Fails unless the trace says, once, why the program ended: REASON exactly,
# or any reason if REASON is empty.
e2e_expect_end_reason() {
  local ends
  ends=$(_e2e_end_reasons)
  [[ -n $ends ]] || e2e_fail "the program ended without writing why to its trace"
  (($(wc -l <<<"$ends") == 1)) || e2e_fail "the program wrote more than one end to its trace: $ends"
  [[ -z $1 || $ends == "$1" ]] || e2e_fail "the program's trace says it ended for \"$ends\", not \"$1\""
}

# Fails if the program's output carries the marks of a crash or an abort.
e2e_no_crash_marks() {
  if grep -E -i 'segmentation fault|core dumped|aborted|terminate called|ASSERT|AddressSanitizer|runtime error|tuvo: fatal signal' \
    "$E2E_TRACE" >/dev/null 2>&1; then
    e2e_fail "the program's output shows a crash"
  fi
}

# ---------------------------------------------------------------- windows

# The same helpers serve both kinds of session. A window is known by a handle:
# its X window id, or its container id in sway's tree.

# Prints the handle of the visible window called NAME (exactly), or nothing.
_e2e_find_window() {
  case $E2E_SESSION in
    x) xdotool search --onlyvisible --name "^${1}\$" 2>/dev/null | head -n 1 || true ;;
    wayland)
      swaymsg -t get_tree 2>/dev/null | jq -r --arg name "$1" \
        'first(.. | objects | select(.pid? != null and .name? == $name and .visible? == true)) | .id' || true ;;
    *) e2e_fail "no display server: start one (e2e_start_x or e2e_start_sway) first" ;;
  esac
}

# Prints the handle of the visible window called NAME once there is one.
e2e_wait_window() {
  local name=$1 seconds=${2:-20} id=
  _e2e_window_found() {
    id=$(_e2e_find_window "$name")
    [[ -n $id ]] && return 0
    [[ -z $E2E_TOY_PID ]] || e2e_toy_running || e2e_fail "the program ended before the window \"$name\" appeared"
    return 1
  }
  e2e_poll "$seconds" _e2e_window_found || e2e_fail "no window \"$name\" within ${seconds} s"
  printf '%s\n' "$id"
}

# Waits until no visible window is called NAME.
e2e_wait_window_gone() {
  local name=$1 seconds=${2:-20}
  _e2e_window_gone() { [[ -z $(_e2e_find_window "$name") ]]; }
  e2e_poll "$seconds" _e2e_window_gone || e2e_fail "the window \"$name\" is still there after ${seconds} s"
}

# Sets E2E_GEOM_X, E2E_GEOM_Y (on the screen, or on sway's output layout),
# E2E_GEOM_W, E2E_GEOM_H of a window. Under X from xwininfo's absolute place:
# under a window manager that frames the window, xdotool's getwindowgeometry
# is off by the frame's title bar.
e2e_geometry() {
  local out
  case $E2E_SESSION in
    x)
      out=$(xwininfo -id "$1" 2>/dev/null) || e2e_fail "cannot read the geometry of window $1"
      E2E_GEOM_X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$out")
      E2E_GEOM_Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$out")
      E2E_GEOM_W=$(sed -n 's/^ *Width: *//p' <<<"$out")
      E2E_GEOM_H=$(sed -n 's/^ *Height: *//p' <<<"$out")
      ;;
    wayland)
      out=$(_e2e_sway_window "$1" '"\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"')
      [[ -n $out ]] || e2e_fail "window $1 is not in the compositor's tree"
      read -r E2E_GEOM_X E2E_GEOM_Y E2E_GEOM_W E2E_GEOM_H <<<"$out"
      ;;
  esac
}

# Whether WINDOW has the keyboard focus.
e2e_has_focus() {
  case $E2E_SESSION in
    x) [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]] ;;
    wayland) [[ $(_e2e_sway_window "$1" .focused) == true ]] ;;
  esac
}

# Waits until WINDOW has the keyboard focus: keys typed before go elsewhere.
# WHAT names the window in the failure.
e2e_expect_focus() {
  local window=$1 what=${2:-window $1}
  _e2e_focused() { e2e_has_focus "$window"; }
  e2e_poll 10 _e2e_focused || e2e_fail "$what did not take the keyboard focus"
}

# Clicks with a button (left or right; left by default) at a point of a
# window, in the window's own coordinates.
e2e_click_at() {
  local window=$1 x=$2 y=$3 button=${4:-left}
  case $E2E_SESSION in
    x)
      e2e_geometry "$window"
      case $button in left) button=1 ;; right) button=3 ;; esac
      xdotool mousemove $((E2E_GEOM_X + x)) $((E2E_GEOM_Y + y)) click "$button"
      ;;
    wayland)
      _e2e_wl_enter "$window" "$x" "$y"
      e2e_geometry "$window"
      e2e_pointer move $((E2E_GEOM_X + x)) $((E2E_GEOM_Y + y))
      e2e_pointer click "$button"
      ;;
  esac
}

# Clicks a dialog's point given in its content's coordinates (WIDTH x HEIGHT
# without a frame). A window manager's frame lies outside the X window; where
# the toolkit draws a title bar and borders of its own (under Wayland), the
# frame takes the same width left, right and below, the rest above.
e2e_click_dialog() {
  local window=$1 width=$2 height=$3 x=$4 y=$5 side=0 top=0
  if [[ $E2E_SESSION == wayland ]]; then
    _e2e_wl_enter "$window" 10 10
    e2e_geometry "$window"
    side=$(((E2E_GEOM_W - width) / 2))
    top=$((E2E_GEOM_H - height - side))
  fi
  e2e_click_at "$window" $((side + x)) $((top + y))
}

# Types keys on the keyboard, to the window with the focus: `e2e_keys F10`,
# `e2e_keys ctrl+plus`, `e2e_keys --delay 800 shift+F10 k` (keysym names,
# modifiers joined with +; the delay in ms between keys).
e2e_keys() {
  local delay=
  if [[ ${1:-} == --delay ]]; then
    delay=$2
    shift 2
  fi
  case $E2E_SESSION in
    x) xdotool key ${delay:+--delay "$delay"} "$@" ;;
    wayland) _e2e_wl_keys "${delay:-0}" "$@" ;;
  esac
}

# Holds a key down for SECONDS, long enough for the keyboard to repeat it,
# then lets it go: `e2e_hold_key m 1.2`.
e2e_hold_key() {
  local key=$1 seconds=$2
  case $E2E_SESSION in
    x)
      xdotool keydown "$key"
      sleep "$seconds"
      xdotool keyup "$key"
      ;;
    wayland) _e2e_wtype -P "$key" -s "$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000 }')" -p "$key" ;;
  esac
}

# Waits for the splash, dismisses it with its button, waits for the toy;
# sets E2E_TOY_WINDOW.
e2e_open_toy() {
  local splash
  splash=$(e2e_wait_window ' ' 30)
  e2e_click_dialog "$splash" "${E2E_SPLASH_SIZE[@]}" "${E2E_SPLASH_BUTTON[@]}"
  E2E_TOY_WINDOW=$(e2e_wait_window TUVO 20)
  e2e_wait_window_gone ' ' 10
}

# Waits for the splash and its focus, dismisses it with a key, waits for the
# toy and its focus; sets E2E_TOY_WINDOW.
e2e_open_toy_by_key() {
  local splash
  splash=$(e2e_wait_window ' ' 30)
  e2e_expect_focus "$splash" "the splash"
  e2e_keys space
  E2E_TOY_WINDOW=$(e2e_wait_window TUVO 20)
  e2e_wait_window_gone ' ' 10
  e2e_expect_focus "$E2E_TOY_WINDOW" "the toy window"
}

# Waits until the toy window is WIDTH x HEIGHT (after a zoom).
e2e_expect_size() {
  local want="$1 $2"
  _e2e_size_is() { e2e_geometry "$E2E_TOY_WINDOW"; [[ "$E2E_GEOM_W $E2E_GEOM_H" == "$want" ]]; }
  e2e_poll 10 _e2e_size_is || e2e_fail "the toy window is ${E2E_GEOM_W} x ${E2E_GEOM_H}, not ${1} x ${2}"
}

# Types the letters of WORD on the keyboard, then Return: an answer.
e2e_answer() {
  local keys=() i
  for ((i = 0; i < ${#1}; i++)); do keys+=("${1:i:1}"); done
  e2e_keys --delay 30 "${keys[@],,}" Return
}

# Clicks ON and waits for the spell prompt. E2E_MARK is left at the trace
# line before the click, for waits that look on from there.
e2e_switch_on() {
  E2E_MARK=$(e2e_mark)
  e2e_click On
  e2e_wait_trace "$E2E_MARK" 'tuvo.display: show "SPELL  A"' >/dev/null
}

# ---------------------------------------------------------------- key zones

# Where the program puts what the tests click, as tuvo-layout (beside the
# program) prints it: E2E_ZONE[name] is "left top width height" in window
# pixels; E2E_DISPLAY is the display's "left top width height" and
# E2E_DISPLAY_LIT its lit segments' "red green blue"; E2E_SPLASH_BUTTON and
# E2E_FAREWELL_BUTTON are the centres of the
# "Lets Go!" and "OK let me out now!" buttons in their windows, and
# E2E_SPLASH_SIZE and E2E_FAREWELL_SIZE those windows' sizes; E2E_MENU_SIZE is
# the toy menu's "width height" and E2E_MENU_ENTRY[name] the centre of an
# entry in it ("Zoom_in", "Keyboard_keys").
declare -A E2E_ZONE
declare -A E2E_MENU_ENTRY
E2E_MENU_SIZE=
E2E_DISPLAY=()
E2E_DISPLAY_LIT=()
E2E_SPLASH_BUTTON=()
E2E_FAREWELL_BUTTON=()
E2E_SPLASH_SIZE=()
E2E_FAREWELL_SIZE=()
_e2e_read_layout() {
  local tool=${TUVO_LAYOUT:-$(dirname "$TUVO_BIN")/tuvo-layout} kind name a b c d
  [[ -x $tool ]] || e2e_fail "no layout tool at $tool (it is built with the program)"
  while read -r kind name a b c d; do
    case $kind in
      zone) E2E_ZONE[$name]="$a $b $c $d" ;;
      display) E2E_DISPLAY=("$a" "$b" "$c" "$d") ;;
      colour) [[ $name == display_lit ]] && E2E_DISPLAY_LIT=("$a" "$b" "$c") ;;
      button)
        case $name in
          frmSplash) E2E_SPLASH_BUTTON=("$a" "$b") ;;
          Form2) E2E_FAREWELL_BUTTON=("$a" "$b") ;;
        esac ;;
      window)
        case $name in
          frmSplash) E2E_SPLASH_SIZE=("$a" "$b") ;;
          Form2) E2E_FAREWELL_SIZE=("$a" "$b") ;;
        esac ;;
      menu) E2E_MENU_SIZE="$name $a" ;;
      entry) E2E_MENU_ENTRY[$name]="$a $b" ;;
    esac
  done < <("$tool" 2>"$E2E_DIR/layout.log")
  ((${#E2E_ZONE[@]} == 40)) || e2e_fail "the layout tool gave ${#E2E_ZONE[@]} zones, not 40: $(cat "$E2E_DIR/layout.log")"
  ((${#E2E_SPLASH_BUTTON[@]} == 2 && ${#E2E_FAREWELL_BUTTON[@]} == 2)) || e2e_fail "the layout tool gave no dialog buttons"
}

# Clicks the centre of a zone of the toy window: `e2e_click On`, `e2e_click A`.
e2e_click() {
  local zone=$1 left top width height
  [[ -n ${E2E_ZONE[$zone]:-} ]] || e2e_fail "no zone called $zone"
  read -r left top width height <<<"${E2E_ZONE[$zone]}"
  [[ -n ${E2E_TOY_WINDOW:-} ]] || e2e_fail "the toy window is not open"
  e2e_click_at "$E2E_TOY_WINDOW" $((left + width / 2)) $((top + height / 2))
}

# Clicks the letter keys of a text; an apostrophe is the Comma zone.
e2e_type() {
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if [[ $c == "'" ]]; then e2e_click Comma; else e2e_click "$c"; fi
  done
}

# ---------------------------------------------------------------- the trace

# The number of lines in the trace so far: a mark to wait from.
e2e_mark() { wc -l <"$E2E_TRACE" | tr -d ' '; }

# The trace lines after a mark.
e2e_since() { tail -n +$(($1 + 1)) "$E2E_TRACE"; }

# Waits until a trace line after MARK contains TEXT (fixed string); prints the
# first such line.
e2e_wait_trace() { _e2e_wait_trace -F "\"$2\"" "$@"; }

# The same for an extended regular expression.
e2e_wait_trace_re() { _e2e_wait_trace -E "/$2/" "$@"; }

# _e2e_wait_trace GREP_MODE SHOWN MARK PATTERN [SECONDS]
_e2e_wait_trace() {
  local mode=$1 shown=$2 mark=$3 pattern=$4 seconds=${5:-20} line=
  _e2e_trace_has() {
    line=$(e2e_since "$mark" | grep "$mode" -m 1 -- "$pattern" || true)
    [[ -n $line ]] && return 0
    e2e_toy_running || e2e_fail "the program ended while waiting for $shown in its trace"
    return 1
  }
  e2e_poll "$seconds" _e2e_trace_has || e2e_fail "no $shown in the trace within ${seconds} s"
  printf '%s\n' "$line"
}

# The time stamp (monotonic seconds) of a trace line.
e2e_stamp() { awk '{ print $1 }' <<<"$1"; }

# The toy's own lines after a mark (clicks, clips, the display; not the
# program's end), without time stamps: "tuvo.voice: play ...".
e2e_toy_lines() { e2e_since "$1" | grep -E '^ *[0-9.]+ tuvo\.(keys|voice|display):' | sed -E 's/^ *[0-9.]+ //'; }

# The last word the toy said (from its last word clip), e.g. APPLE.
e2e_last_word() {
  grep -F 'tuvo.voice: play sounds\words\' "$E2E_TRACE" | tail -n 1 | sed -E 's/.*\\words\\([A-Z]+)\.wav.*/\1/'
}

# GO (F2), after KEYS if any (a level's key, say), and waits for the word;
# prints the word.
e2e_go() {
  local mark
  mark=$(e2e_mark)
  e2e_keys "$@" F2
  e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' >/dev/null
  e2e_last_word
}

E2E_PRAISE='tuvo\.voice: play sounds\\(that is correct|you are correct|you are right|that is right)\.wav'

# Answers WORD right and waits for the praise; E2E_MARK is left at the trace
# line before the answer.
e2e_answer_right() {
  E2E_MARK=$(e2e_mark)
  e2e_answer "$1"
  e2e_wait_trace_re "$E2E_MARK" "$E2E_PRAISE" 20 >/dev/null
}

# Spells WORD from the keyboard and waits for the praise; fails unless the
# toy took exactly its letters and ENTER, each once.
e2e_spell_right() {
  local mark clicks expected i
  mark=$(e2e_mark)
  e2e_answer "$1"
  e2e_wait_trace_re "$mark" "$E2E_PRAISE" 30 >/dev/null
  clicks=$(e2e_toy_lines "$mark" | grep -F 'tuvo.keys:' | sed 's/^tuvo.keys: click //' | paste -sd ' ')
  expected="$(for ((i = 0; i < ${#1}; i++)); do printf '%s ' "${1:i:1}"; done)Enter"
  [[ $clicks == "$expected" ]] || e2e_fail "typed $1: the clicks were \"$clicks\", not \"$expected\""
}

# Waits from MARK for the next word clip after the praise; prints the word.
e2e_next_word() {
  e2e_wait_trace_re "$1" 'tuvo\.voice: play sounds\\(spell|now spell|next spell)\.wav' 30 >/dev/null
  e2e_wait_trace "$1" 'tuvo.voice: play sounds\words\' 10 >/dev/null
  e2e_last_word
}

# The monotonic clock, without starting a process: bash's realtime clock less
# the offset between the two, measured once (by e2e_init).
e2e_now() { awk -v r="$EPOCHREALTIME" -v o="$E2E_CLOCK_OFFSET" 'BEGIN { printf "%.6f", r - o }'; }

# ---------------------------------------------------------------- Wayland

# The user sway runs as when the tests run as root, which sway refuses; made
# (a system user with no home) the first time it is needed.
E2E_SWAY_USER=tuvo-e2e
# The one output's size: the layout the pointer moves over.
E2E_WL_SIZE=(1280 1024)
# The window the program last saw the pointer enter (see _e2e_wl_enter).
E2E_WL_ENTERED=

# Starts a headless sway of our own with one output, no borders and no
# Xwayland, on a runtime folder of its own, and points every Wayland client
# of the test at it (WAYLAND_DISPLAY by its full path, SWAYSOCK,
# QT_QPA_PLATFORM=wayland; DISPLAY is unset). As root, sway runs as
# $E2E_SWAY_USER; the test's own clients stay root and reach its socket by
# its path, so the program, its build tree and the sound server need no
# other rights. The program started on it writes its side of the protocol
# (WAYLAND_DEBUG=client) to its trace: the pointer and keyboard waits read it.
e2e_start_sway() {
  e2e_need sway swaymsg jq
  local -a as_user=()
  E2E_SWAY_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tuvo-sway.XXXXXX")
  if ((EUID == 0)); then
    e2e_need setpriv useradd
    if ! id -u "$E2E_SWAY_USER" >/dev/null 2>&1; then
      # Two tests may race to make it: the loser finds it made.
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$E2E_SWAY_USER" \
        2>"$E2E_DIR/useradd.log" || id -u "$E2E_SWAY_USER" >/dev/null 2>&1 ||
        e2e_fail "cannot make the user $E2E_SWAY_USER to run sway: $(cat "$E2E_DIR/useradd.log")"
    fi
    chown "$E2E_SWAY_USER:" "$E2E_SWAY_DIR"
    as_user=(setpriv --reuid="$(id -u "$E2E_SWAY_USER")" --regid="$(id -g "$E2E_SWAY_USER")" --clear-groups)
  fi
  chmod 700 "$E2E_SWAY_DIR"
  cat >"$E2E_SWAY_DIR/config" <<CONFIG
output HEADLESS-1 resolution ${E2E_WL_SIZE[0]}x${E2E_WL_SIZE[1]} position 0 0
xwayland disable
default_border none
default_floating_border none
focus_follows_mouse no
CONFIG
  chmod 644 "$E2E_SWAY_DIR/config"
  (
    cd "$E2E_SWAY_DIR"
    exec "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$E2E_SWAY_DIR" XDG_RUNTIME_DIR="$E2E_SWAY_DIR" \
      WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$E2E_SWAY_DIR/config"
  ) >"$E2E_DIR/sway.log" 2>&1 &
  E2E_SWAY_PID=$!
  local socket= ipc=
  _e2e_sway_ready() {
    kill -0 "$E2E_SWAY_PID" 2>/dev/null || e2e_fail "sway did not start: $(tail -n 5 "$E2E_DIR/sway.log")"
    socket=$(find "$E2E_SWAY_DIR" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)
    ipc=$(find "$E2E_SWAY_DIR" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -n 1)
    [[ -n $socket && -n $ipc ]] && swaymsg -s "$ipc" -t get_outputs >/dev/null 2>&1
  }
  e2e_poll 15 _e2e_sway_ready || e2e_fail "sway does not answer on $E2E_SWAY_DIR"
  export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc QT_QPA_PLATFORM=wayland
  unset DISPLAY
  E2E_SESSION=wayland
  # The clients' own runtime folder (the sound server's too, if one starts).
  export XDG_RUNTIME_DIR=$E2E_DIR/run
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

# Starts the virtual pointer (tuvo-wl-pointer) as a coprocess that lives as
# long as the test: clients bind the seat's pointer once, when it appears.
# Start it before the program, so that the program finds a pointer there.
e2e_start_wl_pointer() {
  : "${TUVO_WL_POINTER:?TUVO_WL_POINTER must name tuvo-wl-pointer}"
  coproc E2E_WLP { exec "$TUVO_WL_POINTER" "${E2E_WL_SIZE[@]}" 2>>"$E2E_DIR/pointer.log"; }
  e2e_pointer move $((E2E_WL_SIZE[0] - 1)) $((E2E_WL_SIZE[1] - 1))
}

# Sends the virtual pointer one command (see tuvo-wl-pointer) and waits until
# the compositor has handled it: `e2e_pointer move 10 20`, `e2e_pointer down`.
e2e_pointer() {
  local reply=
  [[ -n ${E2E_WLP_PID:-} ]] || e2e_fail "the virtual pointer is not running: $(tail -n 3 "$E2E_DIR/pointer.log" 2>/dev/null)"
  printf '%s\n' "$*" >&"${E2E_WLP[1]}" ||
    e2e_fail "the virtual pointer is gone: $(tail -n 3 "$E2E_DIR/pointer.log" 2>/dev/null)"
  read -r -t 10 reply <&"${E2E_WLP[0]}" || e2e_fail "the virtual pointer did not answer \"$*\""
  [[ $reply == ok ]] || e2e_fail "the virtual pointer refused \"$*\": $reply"
}

# Prints a field of the window HANDLE in the compositor's tree (a jq
# expression on its node: `.focused`), or nothing if it is not there.
_e2e_sway_window() {
  swaymsg -t get_tree 2>/dev/null | jq -r --argjson id "$1" "first(.. | objects | select(.id? == \$id)) | $2" || true
}

# Moves the pointer into WINDOW, at a point of its own coordinates, and waits
# until the program has seen it enter (its protocol trace says so), once for
# each window. A window is in the compositor's tree before its first frame is
# on the screen, and a press before then reaches no one: the first click on a
# new window waits for this. The pointer goes to the output's far corner
# first, so that it enters afresh.
_e2e_wl_enter() {
  local window=$1 x=$2 y=$3 mark
  [[ $window != "$E2E_WL_ENTERED" ]] || return 0
  e2e_pointer move $((E2E_WL_SIZE[0] - 1)) $((E2E_WL_SIZE[1] - 1))
  e2e_geometry "$window"
  mark=$(e2e_mark)
  e2e_pointer move $((E2E_GEOM_X + x)) $((E2E_GEOM_Y + y))
  e2e_wait_trace_re "$mark" 'wl_pointer@[0-9]+\.enter\(' 10 >/dev/null
  E2E_WL_ENTERED=$window
}

# Whether the program has bound a keyboard after trace line MARK and been
# told it has the focus: its get_keyboard request, then that keyboard's enter.
_e2e_wl_keyboard_entered() {
  e2e_since "$1" | awk '
    match($0, /get_keyboard\(new id wl_keyboard@[0-9]+\)/) {
      keyboard = substr($0, RSTART, RLENGTH)
      sub(/.*@/, "", keyboard)
      sub(/\)$/, "", keyboard)
      next
    }
    keyboard != "" && index($0, "wl_keyboard@" keyboard ".enter(") { found = 1; exit }
    END { exit !found }'
}

# Types keys with wtype (see e2e_keys): DELAY ms between them.
_e2e_wl_keys() {
  local delay=$1 key mod
  shift
  local -a args=() mods
  for key; do
    ((${#args[@]} == 0 || delay == 0)) || args+=(-s "$delay")
    IFS=+ read -r -a mods <<<"$key"
    key=${mods[-1]}
    unset 'mods[-1]'
    for mod in "${mods[@]}"; do args+=(-M "$mod"); done
    args+=(-k "$key")
    for mod in "${mods[@]}"; do args+=(-m "$mod"); done
  done
  _e2e_wtype "${args[@]}"
}

# Runs wtype with ARGS (its own: -k KEY, -P KEY, -s MS, ...) once the program
# has bound the keyboard it brings.
#
# Each wtype run brings a keyboard of its own to the seat and takes it away
# when it ends; the program binds that keyboard only once it is there, and a
# key pressed before is lost. So wtype is told to read its standard input
# first (`wtype -`): it makes its keyboard and then waits there, before its
# first key, and that input ends once the program's protocol trace shows the
# new keyboard bound and entered into the window with the focus.
_e2e_wtype() {
  local mark missing=$E2E_DIR/keyboard.missing
  e2e_need wtype
  rm -f "$missing"
  mark=$(e2e_mark)
  # The braces hold the pipe open (their output is the pipe) until the wait ends.
  { e2e_poll 10 _e2e_wl_keyboard_entered "$mark" </dev/null >/dev/null || : >"$missing"; } |
    wtype - "$@" 2>>"$E2E_DIR/wtype.log" || e2e_fail "wtype $* failed: $(tail -n 2 "$E2E_DIR/wtype.log")"
  [[ ! -e $missing ]] ||
    e2e_fail "the program did not bind wtype's keyboard within 10 s (no wl_keyboard enter in its protocol trace)"
}

# Saves a screenshot of the whole output as $E2E_DIR/NAME.png (kept with
# E2E_KEEP=1) and, when E2E_SHOTS names a folder, there as well.
e2e_wl_shot() {
  e2e_need grim
  grim "$E2E_DIR/$1.png" 2>>"$E2E_DIR/grim.log" || e2e_fail "grim could not take a screenshot"
  [[ -z ${E2E_SHOTS:-} ]] || cp "$E2E_DIR/$1.png" "$E2E_SHOTS/$E2E_NAME-$1.png"
}
