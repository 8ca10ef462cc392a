#!/usr/bin/env bash
# The display's LED face is not a system font: the program carries its own.
# With the system's fonts as they are, and with no fonts at all (fontconfig
# pointed at an empty folder), the program starts and the display lights its
# green segments for "SPELL  A".
source "$(dirname "$0")/lib.sh"
e2e_init

e2e_start_x
e2e_start_pulse

# The display's rectangle in the toy window, and its lit colour, as the
# layout tool gives them.
((${#E2E_DISPLAY[@]} == 4 && ${#E2E_DISPLAY_LIT[@]} == 3)) || e2e_fail "the layout tool gave no display"

mkdir -p "$E2E_DIR/nofonts" "$E2E_DIR/fccache"
cat >"$E2E_DIR/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$E2E_DIR/nofonts</dir>
  <cachedir>$E2E_DIR/fccache</cachedir>
</fontconfig>
EOF

# Counts the display's lit pixels before and after ON into LIT_BEFORE and
# LIT_AFTER, with the given environment.
lit_display() {
  local mark
  e2e_start_toy "$TUVO_BIN" "$@"
  e2e_open_toy
  sleep 0.3
  LIT_BEFORE=$("$TUVO_PROBE" count "$E2E_TOY_WINDOW" "${E2E_DISPLAY[@]}" "${E2E_DISPLAY_LIT[@]}" 40)
  mark=$(e2e_mark)
  e2e_click On
  e2e_wait_trace "$mark" 'tuvo.display: show "SPELL  A"' >/dev/null
  sleep 0.3
  LIT_AFTER=$("$TUVO_PROBE" count "$E2E_TOY_WINDOW" "${E2E_DISPLAY[@]}" "${E2E_DISPLAY_LIT[@]}" 40)
  e2e_click Off
  e2e_click_at "$(e2e_wait_window 'Final Words' 20)" "${E2E_FAREWELL_BUTTON[@]}"
  e2e_expect_clean_exit 20
}

# Six lit characters of a 14-segment face cover well over a hundred pixels.
enough=150
while IFS='|' read -r what env; do
  [[ -n $what ]] || continue
  read -r -a vars <<<"$env"
  lit_display "${vars[@]}"
  ((LIT_BEFORE == 0)) || e2e_fail "$what: the display is lit ($LIT_BEFORE pixels) before the toy is on"
  ((LIT_AFTER >= enough)) || e2e_fail "$what: only $LIT_AFTER lit pixels on the display after ON (want $enough)"
  e2e_log "ok: $what: $LIT_AFTER lit pixels for \"SPELL  A\""
done <<EOF
the system's fonts|TUVO_E2E_CASE=system-fonts
no fonts at all|FONTCONFIG_FILE=$E2E_DIR/fonts.conf
EOF
