# shellcheck shell=bash
# The end-to-end harness, sourced by every test under tests/e2e and by the
# benchmarks. It runs the real program on servers of its own:
#
#   e2e_start_x        an Xvfb on a free display          (exports DISPLAY)
#   e2e_start_wm       openbox as its window manager
#   e2e_start_pulse    a private PulseAudio server with a null sink
#                      (exports XDG_RUNTIME_DIR, PULSE_SERVER)
#   e2e_start_record   the null sink's monitor recorded with parec
#   e2e_start_toy      build/bin/tuvo with its trace on, into $E2E_TRACE
#
# then clicks zones by name with xdotool, waits for trace lines and windows,
# and reads what the toy said. Everything it starts is stopped by the EXIT
# trap, by process id. Every wait is bounded and fails with a clear message.
#
# Needs TUVO_BIN (the program) and TUVO_PROBE (tuvo-e2e-probe) in the
# environment. E2E_KEEP=1 keeps the work folder for a look afterwards.

set -euo pipefail

: "${TUVO_BIN:?TUVO_BIN must name the tuvo program}"
: "${TUVO_PROBE:?TUVO_PROBE must name tuvo-e2e-probe}"

E2E_NAME=$(basename "${0%.sh}")
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tuvo-e2e.XXXXXX")
chmod 700 "$E2E_DIR"
# The program remembers its zoom and place: each test starts from none.
export XDG_CONFIG_HOME=$E2E_DIR/config
E2E_TRACE=$E2E_DIR/trace.log
E2E_RAW=$E2E_DIR/monitor.raw
E2E_STAMPS=$E2E_DIR/monitor.stamps
E2E_SINK=tuvo_e2e
E2E_XVFB_PID=
E2E_WM_PID=
E2E_PULSE_PID=
E2E_PAREC_PID=
E2E_RECORDER_PID=
E2E_TOY_PID=
E2E_TOY_STATUS=
E2E_TOY_ARGS=()
# Each test keeps its players' records in a folder of its own.
export XDG_DATA_HOME=$E2E_DIR/data

e2e_log() { printf '[%s] %s\n' "$E2E_NAME" "$*" >&2; }

# Stops the test: says why and shows the end of the trace.
e2e_fail() {
  e2e_log "FAIL: $*"
  if [[ -s $E2E_TRACE ]]; then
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
  _e2e_stop "$E2E_TOY_PID"
  _e2e_stop "$E2E_PAREC_PID"
  _e2e_stop "$E2E_RECORDER_PID"
  _e2e_stop "$E2E_PULSE_PID"
  _e2e_stop "$E2E_WM_PID"
  _e2e_stop "$E2E_XVFB_PID"
  wait 2>/dev/null
  if [[ ${E2E_KEEP:-0} == 1 ]]; then
    e2e_log "work folder kept: $E2E_DIR"
  else
    rm -rf "$E2E_DIR"
  fi
  exit "$status"
}
trap _e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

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

# ---------------------------------------------------------------- servers

# Starts an Xvfb on the first free display (the server picks it itself) with a
# black root window, and exports DISPLAY.
e2e_start_x() {
  e2e_need Xvfb xdotool
  local file=$E2E_DIR/display
  : >"$file"
  # -noreset: a server whose last client leaves resets, turning away whoever
  # connects meanwhile; between two steps of a test nothing may be connected.
  Xvfb -displayfd 3 -noreset -nolisten tcp -br -screen 0 1280x1024x24 3>"$file" 2>"$E2E_DIR/xvfb.log" &
  E2E_XVFB_PID=$!
  _e2e_display_ready() { [[ -s $file ]] && grep -q '^[0-9]' "$file"; }
  e2e_poll 15 _e2e_display_ready || e2e_fail "Xvfb did not start: $(tail -n 3 "$E2E_DIR/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$file" | tr -dc '0-9')"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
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
# The trace and everything else it writes to stderr goes to $E2E_TRACE; its
# start time to $E2E_DIR/start.stamp.
e2e_start_toy() {
  local bin=${1:-$TUVO_BIN}
  shift || true
  mkdir -p "$E2E_DIR/cwd"
  (
    cd "$E2E_DIR/cwd"
    exec env QT_LOGGING_RULES="tuvo.*=true" QT_MESSAGE_PATTERN="$E2E_MESSAGE_PATTERN" "$@" \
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

# Fails unless the program ended by itself with exit code 0 within `seconds`.
e2e_expect_clean_exit() {
  local seconds=${1:-15}
  e2e_wait_exit "$seconds" || e2e_fail "the program did not end within ${seconds} s"
  ((E2E_TOY_STATUS < 128)) || e2e_fail "the program died of signal $((E2E_TOY_STATUS - 128))"
  ((E2E_TOY_STATUS == 0)) || e2e_fail "the program ended with exit code $E2E_TOY_STATUS"
  e2e_no_crash_marks
}

# Fails if the program's output carries the marks of a crash or an abort.
e2e_no_crash_marks() {
  if grep -E -i 'segmentation fault|core dumped|aborted|terminate called|ASSERT|AddressSanitizer|runtime error' \
    "$E2E_TRACE" >/dev/null 2>&1; then
    e2e_fail "the program's output shows a crash"
  fi
}

# ---------------------------------------------------------------- windows

# Prints the id of the visible window called NAME (exactly) once there is one.
e2e_wait_window() {
  local name=$1 seconds=${2:-20} id=
  _e2e_find_window() {
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
    [[ -n $id ]] && return 0
    e2e_toy_running || e2e_fail "the program ended before the window \"$name\" appeared"
    return 1
  }
  e2e_poll "$seconds" _e2e_find_window || e2e_fail "no window \"$name\" within ${seconds} s"
  printf '%s\n' "$id"
}

# Waits until no visible window is called NAME.
e2e_wait_window_gone() {
  local name=$1 seconds=${2:-20}
  _e2e_window_gone() { [[ -z $(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null) ]]; }
  e2e_poll "$seconds" _e2e_window_gone || e2e_fail "the window \"$name\" is still there after ${seconds} s"
}

# Sets E2E_GEOM_X, E2E_GEOM_Y (on the screen), E2E_GEOM_W, E2E_GEOM_H of a window.
e2e_geometry() {
  local out
  out=$(xdotool getwindowgeometry --shell "$1") || e2e_fail "cannot read the geometry of window $1"
  E2E_GEOM_X=$(sed -n 's/^X=//p' <<<"$out")
  E2E_GEOM_Y=$(sed -n 's/^Y=//p' <<<"$out")
  E2E_GEOM_W=$(sed -n 's/^WIDTH=//p' <<<"$out")
  E2E_GEOM_H=$(sed -n 's/^HEIGHT=//p' <<<"$out")
}

# Clicks with the left button at a point of a window (window coordinates).
e2e_click_at() {
  local window=$1 x=$2 y=$3
  e2e_geometry "$window"
  xdotool mousemove $((E2E_GEOM_X + x)) $((E2E_GEOM_Y + y)) click 1
}

# Waits for the splash, dismisses it with its button, waits for the toy;
# sets E2E_TOY_WINDOW.
e2e_open_toy() {
  local splash
  splash=$(e2e_wait_window ' ' 30)
  e2e_click_at "$splash" "${E2E_SPLASH_BUTTON[@]}"
  E2E_TOY_WINDOW=$(e2e_wait_window TUVO 20)
  e2e_wait_window_gone ' ' 10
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
# pixels; E2E_SPLASH_BUTTON and E2E_FAREWELL_BUTTON are the centres of the
# "Lets Go!" and "OK let me out now!" buttons in their windows.
declare -A E2E_ZONE
E2E_SPLASH_BUTTON=()
E2E_FAREWELL_BUTTON=()
_e2e_read_layout() {
  local tool=${TUVO_LAYOUT:-$(dirname "$TUVO_BIN")/tuvo-layout} kind name a b c d
  [[ -x $tool ]] || e2e_fail "no layout tool at $tool (it is built with the program)"
  while read -r kind name a b c d; do
    case $kind in
      zone) E2E_ZONE[$name]="$a $b $c $d" ;;
      button)
        case $name in
          frmSplash) E2E_SPLASH_BUTTON=("$a" "$b") ;;
          Form2) E2E_FAREWELL_BUTTON=("$a" "$b") ;;
        esac ;;
    esac
  done < <("$tool" 2>"$E2E_DIR/layout.log")
  ((${#E2E_ZONE[@]} == 40)) || e2e_fail "the layout tool gave ${#E2E_ZONE[@]} zones, not 40: $(cat "$E2E_DIR/layout.log")"
  ((${#E2E_SPLASH_BUTTON[@]} == 2 && ${#E2E_FAREWELL_BUTTON[@]} == 2)) || e2e_fail "the layout tool gave no dialog buttons"
}
_e2e_read_layout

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

# The toy's own lines after a mark, without time stamps: "tuvo.voice: play ...".
e2e_toy_lines() { e2e_since "$1" | grep -E '^ *[0-9.]+ tuvo\.' | sed -E 's/^ *[0-9.]+ //'; }

# The last word the toy said (from its last word clip), e.g. APPLE.
e2e_last_word() {
  grep -F 'tuvo.voice: play sounds\words\' "$E2E_TRACE" | tail -n 1 | sed -E 's/.*\\words\\([A-Z]+)\.wav.*/\1/'
}

# The monotonic clock, without starting a process: bash's realtime clock less
# the offset between the two, measured once.
E2E_CLOCK_OFFSET=$("$TUVO_PROBE" offset)
e2e_now() { awk -v r="$EPOCHREALTIME" -v o="$E2E_CLOCK_OFFSET" 'BEGIN { printf "%.6f", r - o }'; }
