#!/usr/bin/env bash
# make bench: measures the real program on a private X server and a private
# sound server (the end-to-end harness), the program's pause, and the core;
# prints one table and writes the same figures to BUILD/bench.json.
#
#   bench/run.sh [BUILD]        BUILD defaults to build
#
# Targets are printed beside the figures; nothing fails on them. The run
# fails only when a measurement cannot be made.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-build}" && pwd)
export TUVO_BIN=$build/bin/tuvo
export TUVO_PROBE=$build/bin/tuvo-e2e-probe
for bin in "$TUVO_BIN" "$TUVO_PROBE" "$build/bin/tuvo_pause_bench" "$build/bin/tuvo_core_throughput" \
  "$build/bin/tuvo_face_bench" "$build/bin/tuvo_floor_window" "$build/bin/tuvo_words_bench" \
  "$build/bin/tuvo_report_bench" "$build/bin/tuvo-class"; do
  [[ -x $bin ]] || { echo "bench: $bin is missing; build first (make build)" >&2; exit 1; }
done
json_out=$build/bench.json

source "$root/tests/e2e/lib.sh"
e2e_init bench
say() { printf '[bench] %s\n' "$*" >&2; }

# Statistics of numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "nan"; exit } m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f\n", m }'; }
maximum() { sort -g | tail -n 1 | awk '{ printf "%.3f\n", $1 }'; }
calc() { awk "BEGIN { printf \"%.3f\", $* }"; }

# utime + stime of a process, in seconds.
cpu_seconds() {
  local ticks
  ticks=$(getconf CLK_TCK)
  # Fields after the command's closing parenthesis: utime is the 12th, stime the 13th.
  sed -E 's/^.*\) //' "/proc/$1/stat" | awk -v hz="$ticks" '{ printf "%.4f", ($12 + $13) / hz }'
}

e2e_start_x
e2e_start_pulse
e2e_start_record

# ---------------------------------------------------------------- 1. start-up
# From exec to the first window mapped and painted on the X server, and the
# memory peak half a second later, for TUVO (its splash) and for the floor (a
# bare Qt window of the toy's size) in turns, five starts each; medians.
say "start to first window, TUVO and a bare Qt window in turns (5 starts each)"
declare -A mapped_ms painted_ms rest_mib
# start_once PROGRAM WINDOW-NAME KEY: one start, its figures appended under KEY.
start_once() {
  "$TUVO_PROBE" map "$2" 30 >"$E2E_DIR/map" 2>"$E2E_DIR/map.err" &
  local watcher=$! started mapped painted
  sleep 0.3  # the watcher listens before the program starts
  e2e_start_toy "$1"
  wait "$watcher" || e2e_fail "$3: no window seen: $(cat "$E2E_DIR/map.err")"
  started=$(cat "$E2E_DIR/start.stamp")
  read -r mapped painted <"$E2E_DIR/map"
  sleep 0.5
  mapped_ms[$3]+="$(calc "($mapped - $started) * 1000") "
  painted_ms[$3]+="$(calc "($painted - $started) * 1000") "
  rest_mib[$3]+="$(awk '/^VmHWM:/ { printf "%.3f", $2 / 1024 }' "/proc/$E2E_TOY_PID/status") "
  _e2e_stop "$E2E_TOY_PID"
  wait "$E2E_TOY_PID" 2>/dev/null || true
  E2E_TOY_PID=
}
for run in 1 2 3 4 5; do
  start_once "$build/bin/tuvo_floor_window" floor floor
  start_once "$TUVO_BIN" ' ' tuvo
done
med() { printf '%s\n' $1 | median; }
splash_mapped_ms=$(med "${mapped_ms[tuvo]}")
splash_ms=$(med "${painted_ms[tuvo]}")
floor_mapped_ms=$(med "${mapped_ms[floor]}")
floor_painted_ms=$(med "${painted_ms[floor]}")
rest_mem_mib=$(med "${rest_mib[tuvo]}")
floor_mem_mib=$(med "${rest_mib[floor]}")
start_ratio=$(calc "$splash_mapped_ms / $floor_mapped_ms")
painted_ratio=$(calc "$splash_ms / $floor_painted_ms")
say "  TUVO mapped: ${mapped_ms[tuvo]}ms; floor mapped: ${mapped_ms[floor]}ms"
say "  TUVO memory: ${rest_mib[tuvo]}MiB; floor memory: ${rest_mib[floor]}MiB"

# ---------------------------------------------------------------- 2. the session
# toy_on: the program started, its window found and measured, ON clicked
# and "SPELL  A" shown.
toy_on() {
  local mark
  e2e_start_toy
  e2e_open_toy
  e2e_geometry "$E2E_TOY_WINDOW"
  mark=$(e2e_mark)
  e2e_click On
  e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
}
toy_on
sleep 1.5

# Click to sound: the probe clicks (its time is when the release reached the X
# server) and the recording says when the first sample of the letter's clip
# arrived at the sink's monitor.
# click_letters: the 12 letter keys clicked, each once the last one's clip is
# over; their times in latencies, arrivals and handler_ms (ms).
click_letters() {
  local zone left top width height mark clicked line onset arrived
  latencies=()
  arrivals=()
  handler_ms=()
  for zone in B F K M P R S W X Z G H; do
    read -r left top width height <<<"${E2E_ZONE[$zone]}"
    mark=$(e2e_mark)
    clicked=$("$TUVO_PROBE" click $((E2E_GEOM_X + left + width / 2)) $((E2E_GEOM_Y + top + height / 2)) 0.03)
    line=$(e2e_wait_trace "$mark" 'tuvo.voice: play sounds\')
    e2e_wait_recorded "$(calc "$clicked + 0.9")"
    onset=$("$TUVO_PROBE" onset "$E2E_RAW" "$E2E_STAMPS" "$clicked" 600 0.8)
    [[ $onset != none ]] || e2e_fail "no sound after the click on $zone"
    latencies+=("$(calc "($onset - $clicked) * 1000")")
    arrived=$("$TUVO_PROBE" arrival "$E2E_RAW" "$E2E_STAMPS" "$clicked" 600 0.8)
    arrivals+=("$(calc "($arrived - $clicked) * 1000")")
    handler_ms+=("$(calc "($(e2e_stamp "$line") - $clicked) * 1000")")
  done
}
say "click to first sound sample (12 letter keys)"
click_letters
click_sound_ms=$(printf '%s\n' "${latencies[@]}" | median)
click_sound_max=$(printf '%s\n' "${latencies[@]}" | maximum)
click_arrival_ms=$(printf '%s\n' "${arrivals[@]}" | median)
say "  ${latencies[*]} ms"
say "  read arrived: ${arrivals[*]} ms"

# CPU while the toy spells out an eight-letter word, three times, the median:
# ON, level D, GO until the word has eight letters (ON clears the word), then
# two wrong answers. MARK is left at the last spell-out's start.
say "CPU while spelling out an eight-letter word (3 spell-outs)"
cpu_runs=()
spell_out() {
  mark=$(e2e_mark)
  e2e_click On
  e2e_click D
  e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  D"' >/dev/null
  word=
  local attempt cpu0 cpu1 t0 t1
  for attempt in $(seq 1 40); do
    mark=$(e2e_mark)
    e2e_click Go
    e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' >/dev/null
    word=$(e2e_last_word)
    ((${#word} == 8)) && break
    mark=$(e2e_mark)
    e2e_click On
    e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  D"' >/dev/null
    word=
  done
  [[ -n $word ]] || e2e_fail "no eight-letter word in 40 draws at level D"
  mark=$(e2e_mark)
  e2e_click Enter
  e2e_wait_trace "$mark" "tuvo.voice: play sounds\\words\\$word.wav" 30 >/dev/null
  sleep 0.5
  mark=$(e2e_mark)
  cpu0=$(cpu_seconds "$E2E_TOY_PID")
  t0=$(e2e_now)
  e2e_click Enter
  # Keep the machine quiet while the toy speaks: one look at the trace at the end.
  sleep 11
  e2e_wait_trace_re "$mark" 'tuvo\.voice: play sounds\\(spell|now spell|next spell)\.wav' 20 >/dev/null
  cpu1=$(cpu_seconds "$E2E_TOY_PID")
  t1=$(e2e_now)
  cpu_runs+=("$(calc "100 * ($cpu1 - $cpu0) / ($t1 - $t0)")")
  spellout_s=$(calc "$t1 - $t0")
  say "  $word: ${cpu_runs[-1]} % of a core over $spellout_s s"
}
for run in 1 2 3; do spell_out; done
cpu_percent=$(printf '%s\n' "${cpu_runs[@]}" | median)

# The steps of that spell-out, from the clip starts in the trace (whole
# milliseconds): each gap less the pause the toy asked for. Besides the
# pause's own overshoot a step holds the work around it: starting the clip
# and repainting the display.
expected_gaps="1.3 1.5 1.0 0.5"
for ((i = 1; i < ${#word}; i++)); do expected_gaps+=" 0.5"; done
expected_gaps+=" 1.4 2.0"
mapfile -t starts < <(e2e_since "$mark" | grep -F 'tuvo.voice: play' | awk '{ print $1 }')
read -r -a gaps <<<"$expected_gaps"
((${#starts[@]} >= ${#gaps[@]} + 1)) || e2e_fail "the spell-out's trace has ${#starts[@]} clips, want $((${#gaps[@]} + 1))"
trace_overshoots=()
for i in "${!gaps[@]}"; do
  trace_overshoots+=("$(calc "(${starts[i + 1]} - ${starts[i]} - ${gaps[i]}) * 1000")")
done
trace_over_median=$(printf '%s\n' "${trace_overshoots[@]}" | median)
trace_over_max=$(printf '%s\n' "${trace_overshoots[@]}" | maximum)

# The speech engine of own words is not loaded by a session without a list.
voice_without_list=$(grep -c -e libflite -e tuvo-voice "/proc/$E2E_TOY_PID/maps" || true)

# Peak resident memory of the whole session so far.
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$E2E_TOY_PID/status")
peak_mib=$(calc "$peak_kib / 1024")
peak_ratio=$(calc "$peak_mib / $floor_mem_mib")

e2e_click Off
e2e_click_at "$(e2e_wait_window 'Final Words' 20)" "${E2E_FAREWELL_BUTTON[@]}"
e2e_expect_clean_exit 20

# ---------------------------------------------------------------- 2b. ENTER with the record on and off
# ENTER judges the answer and hands its record to the writer's thread before
# the praise: click to the praise's first sample, on a fresh session with the
# record on (the player without a name, in this run's own data folder) and on
# one with --no-record, 8 words each. Each word: its letters clicked once its
# clip has ended, then ENTER by the probe once their sounds have died away.
praise_re='tuvo\.voice: play sounds\\(that is correct|you are correct|you are right|that is right)\.wav'
enter_session() {
  local i word mark clicked onset left top width height
  E2E_TOY_ARGS=("$@")
  e2e_start_toy
  e2e_open_toy
  e2e_geometry "$E2E_TOY_WINDOW"
  e2e_switch_on
  sleep 1.5
  read -r left top width height <<<"${E2E_ZONE[Enter]}"
  enter_ms=()
  mark=$(e2e_mark)
  e2e_click Go
  for ((i = 0; i < 8; i++)); do
    e2e_wait_trace "$mark" 'tuvo.voice: play sounds\words\' 20 >/dev/null
    word=$(e2e_last_word)
    sleep 1.1
    e2e_type "$word"
    sleep 0.8
    mark=$(e2e_mark)
    clicked=$("$TUVO_PROBE" click $((E2E_GEOM_X + left + width / 2)) $((E2E_GEOM_Y + top + height / 2)) 0.03)
    e2e_wait_trace_re "$mark" "$praise_re" 10 >/dev/null
    e2e_wait_recorded "$(calc "$clicked + 0.9")"
    onset=$("$TUVO_PROBE" onset "$E2E_RAW" "$E2E_STAMPS" "$clicked" 600 0.8)
    [[ $onset != none ]] || e2e_fail "no praise heard after ENTER on $word"
    enter_ms+=("$(calc "($onset - $clicked) * 1000")")
  done
  _e2e_stop "$E2E_TOY_PID"
  wait "$E2E_TOY_PID" 2>/dev/null || true
  E2E_TOY_PID=
  E2E_TOY_ARGS=()
}
say "ENTER to the praise's first sample, record on and off (8 words each)"
enter_session
enter_on=("${enter_ms[@]}")
enter_on_lines=$(($(wc -l <"$XDG_DATA_HOME/tuvo/players/_default/record.tsv") - 1))
((enter_on_lines >= 8)) || e2e_fail "the record holds $enter_on_lines lines after 8 words"
enter_session --no-record
enter_off=("${enter_ms[@]}")
enter_on_ms=$(printf '%s\n' "${enter_on[@]}" | median)
enter_off_ms=$(printf '%s\n' "${enter_off[@]}" | median)
say "  on: ${enter_on[*]} ms; off: ${enter_off[*]} ms"

# ---------------------------------------------------------------- 2c. click to sound while a class push runs
# The player without a name in a class on the stand-in, with five years of
# record not yet pushed (class_backlog.py): the program pushes them from its
# own thread all through the 12 letter keys, clicked as in 2. The push must
# still be running after the last click for the figure to count.
say "click to first sound sample while a class push runs (12 letter keys)"
push_dir=$E2E_DIR/class-push
mkdir -p "$push_dir"
cp "$XDG_DATA_HOME/tuvo/players/_default/record.tsv" "$push_dir/record.kept"
# Not a job of this shell's (the harness waits for those on the way out): it
# ends itself when this script has ended.
/usr/bin/python3 "$here/class_backlog.py" "$build" "$push_dir" 5 $$ >"$push_dir/log" 2>&1 &
disown $!
_push_ready() { [[ -e $push_dir/ready ]]; }
e2e_poll 300 _push_ready || e2e_fail "the class's stand-in was not ready: $(tail -n 3 "$push_dir/log")"
toy_on
e2e_wait_trace 0 'tuvo.class: pushed ' 60 >/dev/null
sleep 1.5
kept=("${latencies[@]}") kept_arrivals=("${arrivals[@]}") kept_handler=("${handler_ms[@]}")
push_t0=$(date +%s.%N)
push_cpu0=$(cpu_seconds "$E2E_TOY_PID")
click_letters
push_cpu1=$(cpu_seconds "$E2E_TOY_PID")
push_t1=$(date +%s.%N)
# The program's CPU (the toy and its pushing thread) over the clicks, in
# percent of a core; the stand-in server's own is not in it.
push_cpu_percent=$(calc "($push_cpu1 - $push_cpu0) * 100 / ($push_t1 - $push_t0)")
push_latencies=("${latencies[@]}")
latencies=("${kept[@]}") arrivals=("${kept_arrivals[@]}") handler_ms=("${kept_handler[@]}")
push_click_ms=$(printf '%s\n' "${push_latencies[@]}" | median)
push_click_max=$(printf '%s\n' "${push_latencies[@]}" | maximum)
push_mark=$(e2e_mark)
sleep 2
push_running=no
e2e_since "$push_mark" | grep -q 'tuvo.class: pushed ' && push_running=yes
push_cursor=$(e2e_since 0 | sed -n 's/^.*tuvo\.class: pushed [0-9]*, cursor \([0-9]*\)$/\1/p' | tail -n 1)
say "  ${push_latencies[*]} ms; the push still running after the last click: $push_running (cursor ${push_cursor:-0}); the program's CPU ${push_cpu_percent} % of a core"
_e2e_stop "$E2E_TOY_PID"
wait "$E2E_TOY_PID" 2>/dev/null || true
E2E_TOY_PID=
touch "$push_dir/stop"
rm -f "$XDG_CONFIG_HOME/tuvo/class/_default.session" "$XDG_CONFIG_HOME/tuvo/class/_default.lists"
mv "$push_dir/record.kept" "$XDG_DATA_HOME/tuvo/players/_default/record.tsv"

# ---------------------------------------------------------------- 3. the pause itself
say "QtHost::Wait over pauses of 0.1 to 4 s"
"$build/bin/tuvo_pause_bench" >"$E2E_DIR/pause.txt" || e2e_fail "tuvo_pause_bench failed"
pause_median=$(awk '/^pause/ { print $6 }' "$E2E_DIR/pause.txt" | median)
pause_max=$(awk '/^pause/ { print $6 }' "$E2E_DIR/pause.txt" | maximum)
pause_count=$(grep -c '^pause' "$E2E_DIR/pause.txt")
wait_cpu=$(awk '/^cpu_percent/ { printf "%.3f", $2 }' "$E2E_DIR/pause.txt")

# ---------------------------------------------------------------- 3b. zoom and pressed keys
say "a zoom step and a pressed key's repaint, at 100 to 300 %"
"$build/bin/tuvo_face_bench" >"$E2E_DIR/face.txt" 2>"$E2E_DIR/face.err" || e2e_fail "tuvo_face_bench failed"
zoom_step_ms=$(awk '$2 == 300 { print $4 }' "$E2E_DIR/face.txt")
press_paint_ms=$(awk '$2 == 300 { print $6 }' "$E2E_DIR/face.txt")
[[ -n $zoom_step_ms && -n $press_paint_ms ]] || e2e_fail "tuvo_face_bench printed no figures for 300 %"

# ---------------------------------------------------------------- 4. the core
say "a million random clicks through the core"
read -r _ storm_clicks _ storm_seconds _ storm_rate _ < <("$build/bin/tuvo_core_throughput" 1000000) ||
  e2e_fail "the click storm failed"

# ---------------------------------------------------------------- 4b. the progress report
# A year of daily play (365 days of 50 words): the record read and the report
# made and printed, the median of five (wall clock, and CPU time).
say "the progress report of a year of daily play"
report_data=$E2E_DIR/report-data
read -r _ report_s _ report_cpu_s _ report_lines _ report_words < <("$build/bin/tuvo_report_bench" "$report_data/tuvo/players/Bench") ||
  e2e_fail "tuvo_report_bench failed"
# And the program itself on that record, start to exit, five times.
report_runs=()
for run in 1 2 3 4 5; do
  t0=$EPOCHREALTIME
  TUVO_TODAY=2026-12-13 XDG_DATA_HOME=$report_data "$TUVO_BIN" --report --player Bench >"$E2E_DIR/report.txt" ||
    e2e_fail "tuvo --report failed"
  report_runs+=("$(calc "$EPOCHREALTIME - $t0")")
done
report_program_s=$(printf '%s\n' "${report_runs[@]}" | median)
grep -q '^Missed most in the last 30 days' "$E2E_DIR/report.txt" || e2e_fail "tuvo --report printed no report"

# ---------------------------------------------------------------- 5. own words
# A list of 100 new words: read, every clip made and handed to the player.
# Each run with an empty cache folder, then again from the filled one, each in
# a process of its own (the second must not load the voice at all).
say "a family's own list of 100 words, new and from the cache (3 runs)"
words_new=()
words_cached=()
voice_cached=0
for run in 1 2 3; do
  cache=$E2E_DIR/words-cache.$run
  read -r _ seconds _ word_count _ _ < <("$build/bin/tuvo_words_bench" "$build/bin/tuvo-voice.so" "$cache") ||
    e2e_fail "tuvo_words_bench failed"
  words_new+=("$seconds")
  read -r _ seconds _ _ _ loaded < <("$build/bin/tuvo_words_bench" "$build/bin/tuvo-voice.so" "$cache") ||
    e2e_fail "tuvo_words_bench failed"
  words_cached+=("$seconds")
  voice_cached=$((voice_cached + loaded))
done
words_new_s=$(printf '%s\n' "${words_new[@]}" | median)
words_cached_s=$(printf '%s\n' "${words_cached[@]}" | median)
say "  new: ${words_new[*]} s; from the cache: ${words_cached[*]} s"

# ---------------------------------------------------------------- report
machine="$(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(. /etc/os-release && echo "$PRETTY_NAME")"

table() {
  printf '%-46s %12s  %-10s %s\n' "measure" "figure" "unit" "target"
  printf '%-46s %12s  %-10s %s\n' "CPU while spelling out, median of 3" "$cpu_percent" "% core" "<= 0.5"
  printf '%-46s %12s  %-10s %s\n' "pause overshoot, median (QtHost::Wait, n=$pause_count)" "$pause_median" "ms" "<= 2"
  printf '%-46s %12s  %-10s %s\n' "pause overshoot, maximum (QtHost::Wait)" "$pause_max" "ms" ""
  printf '%-46s %12s  %-10s %s\n' "step overshoot, median (spell-out trace)" "$trace_over_median" "ms" "(1 ms steps)"
  printf '%-46s %12s  %-10s %s\n' "step overshoot, maximum (spell-out trace)" "$trace_over_max" "ms" ""
  printf '%-46s %12s  %-10s %s\n' "CPU during QtHost::Wait" "$wait_cpu" "% core" ""
  printf '%-46s %12s  %-10s %s\n' "click to first sound sample, median (n=${#latencies[@]})" "$click_sound_ms" "ms" "<= 12"
  printf '%-46s %12s  %-10s %s\n' "click to first sound sample, maximum" "$click_sound_max" "ms" ""
  printf '%-46s %12s  %-10s %s\n' "the same while a class push runs, median" "$push_click_ms" "ms" "no change"
  printf '%-46s %12s  %-10s %s\n' "  the push still running after the last click" "$push_running" "" "yes"
  printf '%-46s %12s  %-10s %s\n' "  the program's CPU meanwhile" "$push_cpu_percent" "% core" ""
  printf '%-46s %12s  %-10s %s\n' "  bound: click to the read carrying it, median" "$click_arrival_ms" "ms" ""
  printf '%-46s %12s  %-10s %s\n' "start to first window mapped / bare window" "$start_ratio" "ratio" "<= 1.3"
  printf '%-46s %12s  %-10s %s\n' "  TUVO splash mapped, median of 5" "$splash_mapped_ms" "ms" ""
  printf '%-46s %12s  %-10s %s\n' "  bare window mapped, median of 5" "$floor_mapped_ms" "ms" ""
  printf '%-46s %12s  %-10s %s\n' "start to first window painted / bare window" "$painted_ratio" "ratio" ""
  printf '%-46s %12s  %-10s %s\n' "  TUVO splash painted, median of 5" "$splash_ms" "ms" "<= 150"
  printf '%-46s %12s  %-10s %s\n' "peak memory of the session / bare window" "$peak_ratio" "ratio" "<= 1.5"
  printf '%-46s %12s  %-10s %s\n' "  TUVO peak resident memory (VmHWM)" "$peak_mib" "MiB" "<= 60"
  printf '%-46s %12s  %-10s %s\n' "  bare window peak memory, median of 5" "$floor_mem_mib" "MiB" ""
  printf '%-46s %12s  %-10s %s\n' "  TUVO peak memory after start, median of 5" "$rest_mem_mib" "MiB" ""
  printf '%-46s %12s  %-10s %s\n' "zoom step to 300 %, face drawn and painted" "$zoom_step_ms" "ms" ""
  printf '%-46s %12s  %-10s %s\n' "pressed key drawn, at 300 %" "$press_paint_ms" "ms" ""
  printf '%-46s %12s  %-10s %s\n' "core throughput (random clicks, SimHost)" "$storm_rate" "clicks/s" ""
  printf '%-46s %12s  %-10s %s\n' "ENTER to praise, record on, median (n=${#enter_on[@]})" "$enter_on_ms" "ms" "= off"
  printf '%-46s %12s  %-10s %s\n' "ENTER to praise, record off, median (n=${#enter_off[@]})" "$enter_off_ms" "ms" ""
  printf '%-46s %12s  %-10s %s\n' "tuvo --report of a year ($report_words words)" "$report_program_s" "s" "<= 0.2"
  printf '%-46s %12s  %-10s %s\n' "  read and made in-process, median" "$report_s" "s" ""
  printf '%-46s %12s  %-10s %s\n' "  its CPU time, median" "$report_cpu_s" "s" ""
  printf '%-46s %12s  %-10s %s\n' "own list of $word_count new words ready, median" "$words_new_s" "s" "<= 3"
  printf '%-46s %12s  %-10s %s\n' "own list of $word_count words ready from the cache" "$words_cached_s" "s" "<= 0.2"
  printf '%-46s %12s  %-10s %s\n' "voice loaded: session without a list" "$voice_without_list" "mappings" "0"
  printf '%-46s %12s  %-10s %s\n' "voice loaded: cached list (runs of 3)" "$voice_cached" "runs" "0"
}
{
  echo "TUVO benchmarks on $machine"
  table
} | tee "$E2E_DIR/table.txt"

# The same figures as JSON.
list() { local IFS=,; echo "[$*]"; }
cat >"$json_out" <<EOF
{
  "machine": "$machine",
  "date": "$(date -u +%Y-%m-%dT%H:%M:%SZ)",
  "cpu_while_speaking": { "value": $cpu_percent, "unit": "percent of one core", "target_max": 0.5,
                          "samples": $(list "${cpu_runs[@]}"), "window_s": $spellout_s },
  "pause_overshoot_wait": { "median": $pause_median, "max": $pause_max, "unit": "ms", "target_median_max": 2,
                            "samples": $pause_count, "cpu_percent": $wait_cpu },
  "step_overshoot_trace": { "median": $trace_over_median, "max": $trace_over_max, "unit": "ms",
                             "resolution_ms": 1, "samples": $(list "${trace_overshoots[@]}") },
  "click_to_sound": { "median": $click_sound_ms, "max": $click_sound_max, "unit": "ms", "target_median_max": 12,
                      "samples": $(list "${latencies[@]}"), "click_to_handler_ms": $(list "${handler_ms[@]}"),
                      "read_arrival_median": $click_arrival_ms, "read_arrival": $(list "${arrivals[@]}") },
  "start_to_first_window": { "ratio_to_floor": $start_ratio, "target_ratio_max": 1.3, "unit": "ms",
                             "mapped_median": $splash_mapped_ms, "floor_mapped_median": $floor_mapped_ms,
                             "mapped": $(list ${mapped_ms[tuvo]}), "floor_mapped": $(list ${mapped_ms[floor]}),
                             "painted_ratio_to_floor": $painted_ratio, "painted_median": $splash_ms,
                             "painted_target_max": 150, "floor_painted_median": $floor_painted_ms },
  "peak_memory": { "value": $peak_mib, "unit": "MiB", "target_max": 60, "ratio_to_floor": $peak_ratio,
                   "target_ratio_max": 1.5, "floor_median": $floor_mem_mib, "floor": $(list ${rest_mib[floor]}),
                   "after_start_median": $rest_mem_mib, "after_start": $(list ${rest_mib[tuvo]}) },
  "zoom_step_300": { "value": $zoom_step_ms, "unit": "ms" },
  "pressed_key_paint_300": { "value": $press_paint_ms, "unit": "ms" },
  "core_throughput": { "value": $storm_rate, "unit": "clicks per second", "clicks": $storm_clicks,
                       "seconds": $storm_seconds },
  "click_to_sound_while_pushing": { "median": $push_click_ms, "max": $push_click_max, "unit": "ms",
                                    "samples": $(list "${push_latencies[@]}"), "push_running_after": "$push_running",
                                    "pushed_through": ${push_cursor:-0}, "program_cpu_percent": $push_cpu_percent },
  "enter_to_praise": { "record_on_median": $enter_on_ms, "record_off_median": $enter_off_ms, "unit": "ms",
                       "record_on": $(list "${enter_on[@]}"), "record_off": $(list "${enter_off[@]}") },
  "report_year": { "program_median": $report_program_s, "program_runs": $(list "${report_runs[@]}"),
                   "median": $report_s, "cpu_median": $report_cpu_s, "unit": "s", "target_max": 0.2,
                   "days": 365, "words": $report_words, "report_lines": $report_lines },
  "own_words": { "words": $word_count,
                 "ready_new": { "median": $words_new_s, "unit": "s", "target_max": 3, "samples": $(list "${words_new[@]}") },
                 "ready_cached": { "median": $words_cached_s, "unit": "s", "target_max": 0.2,
                                   "samples": $(list "${words_cached[@]}") },
                 "voice_mappings_without_list": $voice_without_list, "voice_loaded_cached_runs": $voice_cached }
}
EOF
say "written $json_out"

# ---------------------------------------------------------------- 5. the voice
# Its own rows of the table and its own object in the JSON.
bash "$here/voice.sh" "$build" "$json_out"

# ---------------------------------------------------------------- 6. the page
# The browser's build (make web) in headless chromium: its own rows and a
# "web" object in the JSON.
/usr/bin/python3 "$here/web_bench.py" "$build/web" "$json_out"
# Its speech module: size, and a list of 100 words said cold and cached.
/usr/bin/python3 "$here/web_speech_bench.py" "$build/web" "$json_out"

# ---------------------------------------------------------------- 7. the class
# A class of 30 with a year each pushed from cold by the program, and the
# teacher's report (a school of 300 on a real CouchDB 3 given by
# TUVO_BENCH_COUCHDB): its own rows and a "class" object in the JSON.
/usr/bin/python3 "$here/class_bench.py" "$build" "$json_out"
