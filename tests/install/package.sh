#!/usr/bin/env bash
# The Debian package, built into a folder of its own from the build tree given:
# it carries the install tree under /usr and nothing outside it, depends on
# the package of every library the program links and on the faces its text is
# set in; the package, its changelog, the AppStream release, the manual page,
# the program's --version and the players' README.txt all give the project's
# one version; the copyright and the AppStream data give its licence; and
# lintian finds no error and no warning in it.
set -euo pipefail
build=${1:?usage: package.sh BUILD_DIR VERSION LICENSE_FILE SPDX_EXPRESSION}
version=${2:?usage: package.sh BUILD_DIR VERSION LICENSE_FILE SPDX_EXPRESSION}
license_file=${3:?usage: package.sh BUILD_DIR VERSION LICENSE_FILE SPDX_EXPRESSION}
spdx=${4:?usage: package.sh BUILD_DIR VERSION LICENSE_FILE SPDX_EXPRESSION}
work=$(mktemp -d "${TMPDIR:-/tmp}/tuvo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package: FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 5 "$work/cpack.log")"
debs=("$work"/tuvo_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no tuvo_*.deb: $(ls "$work")"
deb=${debs[0]}

id=org.tuvotoy.Tuvo
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's#^\./##' >"$work/files"
wanted=(
  usr/bin/tuvo
  usr/share/tuvo/README.txt
  usr/share/tuvo/family-guide.md
  usr/share/tuvo/sounds/on2.wav
  usr/share/tuvo/sounds/clips.bank
  usr/share/tuvo/sounds/words/APPLE.wav
  usr/share/applications/$id.desktop
  usr/share/metainfo/$id.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/$id.svg
  usr/share/man/man6/tuvo.6.gz
  usr/share/doc/tuvo/copyright
  usr/share/doc/tuvo/changelog.gz
)
for size in 16 24 32 48 64 128 256; do wanted+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for file in "${wanted[@]}"; do
  grep -q -x -F "$file" "$work/files" || fail "the package has no /$file"
done
outside=$(grep -v -E '^(usr/|$)' "$work/files" || true)
[[ -z $outside ]] || fail "the package has files outside /usr: $outside"
echo "package: ok: $(grep -c . "$work/files") entries, the whole tree under /usr"

# Every library the program links, by the package that holds it here, and the
# faces its windows' text is set in.
depends=$(dpkg-deb -f "$deb" Depends)
# The package names Depends lists, alternatives included, one a line.
tr ',|' '\n\n' <<<"$depends" | sed -e 's/^ *//' -e 's/ .*//' >"$work/depends"
has_dependency() { grep -q -x -F -- "$1" "$work/depends"; }
mkdir "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
libraries=$(objdump -p "$work/tree/usr/bin/tuvo" | awk '$1 == "NEEDED" { print $2 }')
[[ -n $libraries ]] || fail "objdump lists no library the program needs"
for library in $libraries; do
  owners=$(dpkg-query -S "*/$library" 2>/dev/null |
    awk -F': ' -v l="$library" '{ n = split($2, p, "/"); if (p[n] == l) print $1 }' |
    tr ',' '\n' | sed -e 's/^ *//' -e 's/:.*//' | sort -u)
  [[ -n $owners ]] || fail "no installed package holds $library"
  found=
  for owner in $owners; do has_dependency "$owner" && found=$owner; done
  [[ -n $found ]] || fail "Depends lacks the package of $library ($owners): $depends"
done
for package in fonts-liberation fonts-dejavu-core; do
  has_dependency "$package" || fail "Depends lacks $package: $depends"
done
echo "package: ok: Depends: $depends"

# One version everywhere it is written.
tree=$work/tree
metainfo=$tree/usr/share/metainfo/$id.metainfo.xml
declare -A said=(
  [the package]=$(dpkg-deb -f "$deb" Version)
  [the changelog]=$(zcat "$tree/usr/share/doc/tuvo/changelog.gz" | sed -n '1s/^tuvo (\([^)]*\)).*/\1/p')
  [the AppStream release]=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
  [the manual page]=$(zcat "$tree/usr/share/man/man6/tuvo.6.gz" | sed -n 's/^\.TH .* "tuvo \([^"]*\)".*/\1/p')
  [tuvo --version]=$("$tree/usr/bin/tuvo" --version 2>&1 | sed -n 's/^tuvo //p')
  ["the players' README.txt"]=$(sed -n '1s/^TUVO Speller //p' "$tree/usr/share/tuvo/README.txt")
)
for where in "${!said[@]}"; do
  [[ ${said[$where]} == "$version" ]] || fail "$where says version \"${said[$where]}\", the project $version"
done
echo "package: ok: version $version in the package, changelog, AppStream release, manual page, --version and README.txt"

# One licence: the copyright carries LICENSE's text under the licence's short
# name, for the files that are not the font; AppStream gives the expression.
copyright=$tree/usr/share/doc/tuvo/copyright
# The stand-alone licence paragraph as a file again: one space in, "." empty.
awk 'prev == "" && /^License: PolyForm-Noncommercial-1.0.0$/ { on = 1; next }
     { prev = $0 }
     on && !/^ / { exit }
     on { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' "$copyright" >"$work/license-in-copyright"
cmp -s "$license_file" "$work/license-in-copyright" ||
  fail "the copyright file's PolyForm-Noncommercial-1.0.0 text is not LICENSE's: $(diff "$license_file" "$work/license-in-copyright" | head -n 5)"
files_license=$(awk '/^Files: \*$/ { on = 1 } on && /^License:/ { print $2; exit }' "$copyright")
[[ $files_license == PolyForm-Noncommercial-1.0.0 ]] || fail "the copyright puts the program under \"$files_license\""
grep -q -F "<project_license>$spdx</project_license>" "$metainfo" || fail "the AppStream data does not give the licence as $spdx"
echo "package: ok: the licence's text in the copyright file, $spdx in the AppStream data"

# As root lintian says so on stderr; only its findings count.
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(grep -E '^[EW]:' "$work/lintian.log" || cat "$work/lintian.log")"
echo "package: ok: lintian finds no error or warning"
