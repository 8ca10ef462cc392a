#!/usr/bin/env bash
# Assembles the page into one static folder: the page's own files (with the
# version and the service worker's file list filled in), the layout, texts
# and outlines the desktop shares with it (written by tuvo-page-layout from
# the desktop's tables, filled into index.html), the compiled core,
# the clips compressed as Opus in Ogg and packed into one file with an index,
# the display font as WOFF2, the face artwork and the icons. Clips are
# encoded again only when their WAV is newer than the last encoding.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
version= module= sounds= alert= art= layout= work= out=
while [[ $# -gt 0 ]]; do
  case $1 in
    --version) version=$2 ;;
    --module) module=$2 ;;
    --sounds) sounds=$2 ;;
    --alert) alert=$2 ;;
    --art) art=$2 ;;
    --layout) layout=$2 ;;
    --work) work=$2 ;;
    --out) out=$2 ;;
    *) echo "assemble.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
for tool in opusenc woff2_compress rsvg-convert; do
  command -v "$tool" >/dev/null || { echo "assemble.sh: '$tool' is not installed (make setup installs it)" >&2; exit 1; }
done
for file in layout.css layout.js texts.json; do
  [[ -f $layout/$file ]] || { echo "assemble.sh: no $file in '$layout' (the native build's tuvo_page_layout makes it)" >&2; exit 1; }
done
[[ -d $sounds ]] || { echo "assemble.sh: no rendered clips in $sounds (the native build makes them)" >&2; exit 1; }
font=/usr/share/fonts/truetype/dseg/DSEG14Classic-Regular.ttf
[[ -f $font ]] || { echo "assemble.sh: the display font $font is missing (package fonts-dseg)" >&2; exit 1; }

mkdir -p "$work/clips" "$out"

# The clips: each WAV as Opus (speech, mono, 24 kbit/s), named by the path
# the toy gives it, in lower case ("sounds\words\apple.wav").
encode() {
  local wav=$1 opus=$2
  if [[ ! -f $opus || $wav -nt $opus ]]; then
    opusenc --quiet --bitrate 24 --downmix-mono --discard-comments --discard-pictures "$wav" "$opus.tmp"
    mv "$opus.tmp" "$opus"
  fi
}
list=$work/clips.list
: >"$list"
while IFS= read -r -d '' wav; do
  rel=${wav#"$sounds"/}
  key="sounds\\${rel//\//\\}"
  opus=$work/clips/$(tr '/ ' '__' <<<"${rel,,}").opus
  encode "$wav" "$opus"
  printf '%s\t%s\n' "${key,,}" "$opus" >>"$list"
done < <(find "$sounds" -name '*.wav' -print0 | sort -z)
[[ -s $list ]] || { echo "assemble.sh: no clips found in $sounds" >&2; exit 1; }
encode "$alert" "$work/clips/alert.opus"
printf '%s\t%s\n' "alert" "$work/clips/alert.opus" >>"$list"

# One file of clips, and its index: key -> [offset, length].
/usr/bin/python3 - "$list" "$out/clips.bin" "$out/clips.json" <<'PY'
import json, sys
index, offset = {}, 0
with open(sys.argv[2], "wb") as bundle:
    for line in open(sys.argv[1], encoding="utf-8"):
        key, path = line.rstrip("\n").split("\t")
        data = open(path, "rb").read()
        bundle.write(data)
        index[key] = [offset, len(data)]
        offset += len(data)
json.dump(index, open(sys.argv[3], "w"), separators=(",", ":"), sort_keys=True)
PY

# The display font and the artwork.
if [[ ! -f $work/dseg14.woff2 || $font -nt $work/dseg14.woff2 ]]; then
  cp "$font" "$work/dseg14.ttf"
  woff2_compress "$work/dseg14.ttf" >/dev/null 2>&1
fi
cp "$work/dseg14.woff2" "$out/dseg14.woff2"
cp "$art/art/face.svg" "$out/face.svg"
for size in 192 512; do
  rsvg-convert -w "$size" -h "$size" "$art/desktop/org.tuvotoy.Tuvo.svg" -o "$out/icon-$size.png"
done

# The compiled core.
cp "$module/tuvo-core.js" "$module/tuvo-core.wasm" "$out/"

# The page's own files, with the version filled in; the desktop's layout.
for file in tuvo.css clip_index.js page.js manifest.webmanifest; do
  sed "s/@VERSION@/$version/g" "$here/$file" >"$out/$file"
done
cp "$layout/layout.css" "$layout/layout.js" "$out/"
# index.html with every "@ID@" (an element's id) replaced by the text or outline of that id;
# each of them has its one place.
/usr/bin/python3 - "$here/index.html" "$layout/texts.json" "$version" "$out/index.html" <<'PY'
import html, json, re, sys
page = open(sys.argv[1], encoding="utf-8").read().replace("@VERSION@", sys.argv[3])
texts = json.load(open(sys.argv[2], encoding="utf-8"))
unused = set(texts)
def fill(match):
    key = match.group(1)
    if key not in texts:
        sys.exit(f"assemble.sh: index.html asks for @{key}@, which {sys.argv[2]} does not give")
    unused.discard(key)
    return html.escape(texts[key])
page = re.sub(r"@([a-z0-9-]+)@", fill, page)
if unused:
    sys.exit("assemble.sh: index.html has no place for " + ", ".join(sorted(unused)))
open(sys.argv[4], "w", encoding="utf-8").write(page)
PY

# The service worker keeps every file of this folder; its cache is named by
# the contents, so a new build replaces the old cache as a whole.
files=$(cd "$out" && find . -type f ! -name sw.js ! -name '*.gz' ! -name '*.br' | sed 's|^\./||' | sort)
stamp=$(cd "$out" && sha256sum $files | sha256sum | cut -c1-16)
json=$(printf '%s\n' "./" $files | /usr/bin/python3 -c 'import json,sys; print(json.dumps(sys.stdin.read().split()))')
sed -e "s/@VERSION@/$version/g" -e "s/@CACHE@/tuvo-$version-$stamp/" -e "s|@FILES@|$json|" "$here/sw.js" >"$out/sw.js"
echo "assemble.sh: the page is in $out ($(du -sh "$out" | cut -f1))"
