#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary DESTDIR lays out
# the standard tree; the tree, moved to a folder of its own (with a blank in
# its name), runs from an unrelated working folder and plays the ON chime from
# its own data folder: the recorded chime has the loudness of the installed
# clip, not that of the alert tone that stands in for a missing one.
# Needs TUVO_BUILD_DIR (the configured, built tree) besides lib.sh's variables.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_need cmake strings sox appstreamcli /usr/bin/identify
: "${TUVO_BUILD_DIR:?TUVO_BUILD_DIR must name the build tree}"

id=org.tuvotoy.Tuvo
stage=$E2E_DIR/stage
DESTDIR=$stage cmake --install "$TUVO_BUILD_DIR" --prefix /usr >"$E2E_DIR/install.log" 2>&1 ||
  e2e_fail "cmake --install failed: $(tail -n 5 "$E2E_DIR/install.log")"

# The tree a distribution expects.
wanted=(
  bin/tuvo
  share/tuvo/README.txt
  share/tuvo/family-guide.md
  share/tuvo/sounds/a.wav
  "share/tuvo/sounds/that is correct.wav"
  share/tuvo/sounds/on2.wav
  share/tuvo/sounds/clips.bank
  share/tuvo/sounds/words/APPLE.wav
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man6/tuvo.6
)
for size in 16 24 32 48 64 128 256; do wanted+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for file in "${wanted[@]}"; do
  [[ -f $stage/usr/$file ]] || e2e_fail "the install has no /usr/$file"
done
[[ -x $stage/usr/bin/tuvo ]] || e2e_fail "the installed program is not executable"
for size in 16 24 32 48 64 128 256; do
  got=$(/usr/bin/identify -format '%wx%h' "$stage/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
  [[ $got == "${size}x${size}" ]] || e2e_fail "the ${size}x${size} icon is $got"
done
e2e_log "ok: the install tree has the program, its data, the menu entry, the icons and the manual page"
# The AppStream data and the menu entry it launches, as installed together.
appstreamcli validate-tree --no-net --strict "$stage" >"$E2E_DIR/appstream.log" 2>&1 ||
  e2e_fail "appstreamcli validate-tree: $(cat "$E2E_DIR/appstream.log")"

# No folder is compiled in: the only data path in the program is relative.
paths=$( { strings -a "$stage/usr/bin/tuvo"; strings -a -e l "$stage/usr/bin/tuvo"; } | grep -F 'share/tuvo' | sort -u)
[[ $paths == "../share/tuvo" ]] || e2e_fail "the program names data folders other than ../share/tuvo: $paths"

# Moved away from where it was installed, run from a folder of no interest.
moved="$E2E_DIR/moved tree"
mkdir -p "$moved"
mv "$stage/usr" "$moved/usr"
bin=$moved/usr/bin/tuvo

e2e_start_x
e2e_start_pulse
e2e_start_record
e2e_start_toy "$bin"
e2e_open_toy
e2e_switch_on
line=$(e2e_wait_trace "$E2E_MARK" 'tuvo.voice: play sounds\on')
clip=$(sed -E 's/.*play sounds\\(on[0-9]\.wav).*/\1/' <<<"$line")
file=$moved/usr/share/tuvo/sounds/$clip
[[ -f $file ]] || e2e_fail "the toy played $clip, which the install does not have"

t=$(e2e_stamp "$line")
e2e_wait_recorded "$(awk -v t="$t" 'BEGIN { printf "%.6f", t + 1.2 }')"
read -r peak _ < <(e2e_level "$t" "$(awk -v t="$t" 'BEGIN { printf "%.6f", t + 1.0 }')")
# The clip's own peak, in the recording's 16-bit units.
expected=$(sox "$file" -n stat 2>&1 | awk '/^Maximum amplitude/ { printf "%d", $3 * 32767 }')
((expected > 1000)) || e2e_fail "cannot read the loudness of $file"
low=$((expected * 8 / 10)) high=$((expected * 12 / 10))
((peak >= low && peak <= high)) ||
  e2e_fail "the chime after ON peaks at $peak, not near the installed $clip's $expected: another sound played"
e2e_log "ok: ON played the installed $clip (peak $peak, the file's $expected)"
e2e_no_crash_marks
