#!/usr/bin/env bash
# An 800 x 600 screen under openbox, after the toy was used on a larger one:
# its remembered place and zoom come back cut and pulled inside the screen,
# zoom grows no further than the screen holds, and the progress window that
# --progress opens fits the screen with its frame, its Close button showing.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x 800x600
e2e_start_wm
e2e_no_pulse

# Whether WINDOW, with the frame the window manager gives it, lies on the screen.
on_screen() {
  local window=$1 left=0 right=0 top=0 bottom=0 extents
  e2e_geometry "$window"
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [[ -z $extents ]] || IFS=, read -r left right top bottom <<<"$extents"
  ((E2E_GEOM_X - left >= 0 && E2E_GEOM_Y - top >= 0 && E2E_GEOM_X + E2E_GEOM_W + right <= 800 &&
    E2E_GEOM_Y + E2E_GEOM_H + bottom <= 600))
}
where() { e2e_geometry "$1"; printf '%s,%s %sx%s' "$E2E_GEOM_X" "$E2E_GEOM_Y" "$E2E_GEOM_W" "$E2E_GEOM_H"; }

# Left at 150 % near the bottom-right of a 1280 x 1024 screen: on this one
# only its top-left corner would show.
conf=$XDG_CONFIG_HOME/tuvo/tuvo.conf
mkdir -p "$(dirname "$conf")"
printf '[toy]\nposition=@Point(700 500)\nzoom=150\n' >"$conf"
e2e_start_toy
e2e_open_toy
e2e_poll 5 on_screen "$E2E_TOY_WINDOW" || e2e_fail "the toy came up at $(where "$E2E_TOY_WINDOW"), not all on the 800x600 screen"
e2e_geometry "$E2E_TOY_WINDOW"
# 112 % is the largest the 600 pixels hold; the place moves no further than it must.
[[ "$E2E_GEOM_W $E2E_GEOM_H" == "427 599" ]] || e2e_fail "the toy came up at ${E2E_GEOM_W}x$E2E_GEOM_H, not 427x599 (112 %)"
[[ "$E2E_GEOM_X $E2E_GEOM_Y" == "373 1" ]] || e2e_fail "the toy came up at $E2E_GEOM_X,$E2E_GEOM_Y, not 373,1"
e2e_log "ok: a place and zoom from a larger screen come back inside this one"

e2e_expect_focus "$E2E_TOY_WINDOW"
e2e_keys ctrl+plus
sleep 0.5
e2e_poll 5 on_screen "$E2E_TOY_WINDOW" || e2e_fail "zoomed in, the toy is at $(where "$E2E_TOY_WINDOW")"
e2e_keys ctrl+0
e2e_expect_size 381 535
e2e_poll 5 on_screen "$E2E_TOY_WINDOW" || e2e_fail "at 100 %, the toy is at $(where "$E2E_TOY_WINDOW")"
kill -TERM "$E2E_TOY_PID"
e2e_expect_clean_exit 20
E2E_TOY_PID=

# A year of play, a round every third day.
players=$XDG_DATA_HOME/tuvo/players
mkdir -p "$players/Ben"
{
  printf 'time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n'
  for ((d = 365; d >= 0; d -= 3)); do
    day=$(date -u -d "-$d days" +%F)
    for level in A B C D; do
      printf '%sT10:00:00+00:00\tspell\t%s\tCASTLE\tspelled out\tX,Y\tbuilt-in\n' "$day" "$level"
      printf '%sT10:01:00+00:00\tspell\t%s\tEAGLE\tright first try\tEAGLE\tbuilt-in\n' "$day" "$level"
    done
  done
} >"$players/Ben/record.tsv"
E2E_TOY_ARGS=(--progress --player Ben)
e2e_start_toy
progress=$(e2e_wait_window 'TUVO: progress of Ben' 20)
e2e_poll 5 on_screen "$progress" || e2e_fail "the progress window is at $(where "$progress") with its frame, not all on the screen"
e2e_log "ok: the progress window fits the 800x600 screen, frame and all ($(where "$progress"))"
# Escape closes it, and with it the program.
xdotool windowactivate --sync "$progress" key Escape
e2e_wait_exit 20 || e2e_fail "Escape did not close the progress window"
((E2E_TOY_STATUS == 0)) || e2e_fail "the program ended with $E2E_TOY_STATUS after the progress window"
e2e_no_crash_marks
