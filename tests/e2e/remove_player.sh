#!/usr/bin/env bash
# "Remove player…" driven by the keyboard under a window manager: the Menu
# key, Player, Remove player…; the window offers every player but the one
# playing, and Move to Trash puts the chosen player's folder, record and all,
# in the desktop's trash. The player playing stays, and so does the toy.
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_start_wm
e2e_no_pulse

players=$XDG_DATA_HOME/tuvo/players
for name in Anna Ben; do
  mkdir -p "$players/$name"
  printf 'time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n' >"$players/$name/record.tsv"
done
E2E_TOY_ARGS=(--player Anna)
e2e_start_toy
e2e_open_toy_by_key

REMOVE_WINDOW='Remove player – TUVO'
# The menu, its Player submenu (Alt-less mnemonics in a menu), Remove player….
e2e_keys Menu
e2e_wait_window 'TUVO menu' 5 >/dev/null
e2e_keys --delay 300 y r
dialog=$(e2e_wait_window "$REMOVE_WINDOW" 10)
e2e_expect_focus "$dialog" "the Remove player window"
[[ -n ${E2E_SHOTS:-} ]] && { sleep 0.5; import -window root "$E2E_SHOTS/remove-player.png"; }
# Ben, the only player offered, is chosen; Alt+M is Move to Trash.
e2e_keys alt+m
e2e_wait_window_gone "$REMOVE_WINDOW" 10
_ben_trashed() { [[ -f $XDG_DATA_HOME/Trash/files/Ben/record.tsv && ! -e $players/Ben ]]; }
e2e_poll 10 _ben_trashed || e2e_fail "Ben's folder is not in the trash: $(ls -R "$XDG_DATA_HOME" 2>&1 | head -n 20)"
[[ -f $XDG_DATA_HOME/Trash/info/Ben.trashinfo ]] || e2e_fail "the trash has no information file for Ben's folder"
[[ -f $players/Anna/record.tsv ]] || e2e_fail "Anna's folder went too"
e2e_log "ok: Ben's folder is in the desktop's trash; Anna, playing, stays"

# The toy has the keyboard again.
e2e_expect_focus "$E2E_TOY_WINDOW" "the toy window"
mark=$(e2e_mark)
e2e_keys F10
e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
e2e_no_crash_marks
