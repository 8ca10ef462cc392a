#!/usr/bin/env bash
# Assembles the page into one static folder: the page's own files (its
# modules bundled and minified, the version and the service worker's file
# list filled in, comments left out), the layout, texts
# and outlines the desktop shares with it (written by tuvo-page-layout from
# the desktop's tables, filled into index.html), the case folding of
# players' names from the desktop's ICU (by tuvo-case-folding), the compiled core and the speech module,
# the clips compressed as Opus in Ogg and packed into one file with an index
# (the clips a child hears first at its front), the display font as WOFF2,
# the face artwork and the icons; then a brotli and a gzip copy of each file
# worth compressing, for servers that send them as they are. Clips are
# encoded again only when their WAV is newer than the last encoding.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
version= module= sounds= alert= art= layout= work= out= order=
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
    --order) order=$2 ;;
    *) echo "assemble.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
for tool in opusenc woff2_compress rsvg-convert optipng brotli gzip esbuild; do
  command -v "$tool" >/dev/null || { echo "assemble.sh: '$tool' is not installed (make setup installs it)" >&2; exit 1; }
done
for file in layout.css layout.js texts.json; do
  [[ -f $layout/$file ]] || { echo "assemble.sh: no $file in '$layout' (the native build's tuvo_page_layout makes it)" >&2; exit 1; }
done
[[ -f $layout/case_folding.js ]] || { echo "assemble.sh: no case_folding.js in '$layout' (the native build's tuvo_case_folding makes it)" >&2; exit 1; }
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

# One file of clips, and its index: key -> [offset, length]. The page
# streams it and plays each clip as soon as its bytes are in, so the clips
# come in the order a child meets them: the chimes of ON, the alert, then
# the toy's catalogue (--order, as tuvo-clips lists it: letters, phrases,
# then the words level by level); any clip it does not list comes last.
/usr/bin/python3 - "$list" "$out/clips.bin" "$out/clips.json" "$order" <<'PY'
import json, re, sys
clips = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8")]
catalogue = []
if sys.argv[4]:
    catalogue = [line.split("\t")[0].lower() for line in open(sys.argv[4], encoding="utf-8") if line.strip()]
place = {key: i for i, key in enumerate(catalogue)}
def rank(clip):
    key = clip[0]
    if re.fullmatch(r"sounds\\on\d+\.wav", key):
        return (0, key)
    if key == "alert":
        return (1, key)
    return (2, place.get(key, len(place)), key)
index, offset = {}, 0
with open(sys.argv[2], "wb") as bundle:
    for key, path in sorted(clips, key=rank):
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
# The icons, each PNG made as small as it goes without a change of a pixel.
icon=$art/desktop/org.tuvotoy.Tuvo.svg
for size in 192 512; do
  if [[ ! -f $work/icon-$size.png || $icon -nt $work/icon-$size.png ]]; then
    rsvg-convert -w "$size" -h "$size" "$icon" -o "$work/icon-$size.tmp.png"
    optipng -quiet -o2 -strip all "$work/icon-$size.tmp.png"
    mv "$work/icon-$size.tmp.png" "$work/icon-$size.png"
  fi
  cp "$work/icon-$size.png" "$out/icon-$size.png"
done

# The compiled core, and the speech module the page fetches only when a
# word list needs it (speech.js loads it; its size and key go into speech.js).
cp "$module/tuvo-core.js" "$module/tuvo-core.wasm" "$out/"
cp "$module/tuvo-speech.js" "$module/tuvo-speech.wasm" "$out/"
speech_bytes=$(stat -c %s "$out/tuvo-speech.wasm")
speech_key=$(cat "$out/tuvo-speech.js" "$out/tuvo-speech.wasm" | sha256sum | cut -c1-16)

# The page's modules, bundled and minified by esbuild: page.js with every
# module it imports, and each part the page imports only when needed (the
# class's child side and teacher's view, speech.js) as a bundle of its own.
# layout.js, the desktop's numbers, goes into page.js as tuvo-page-layout
# wrote it.
src=$work/src
rm -rf "$src"
mkdir -p "$src"
cp "$here"/*.js "$layout/layout.js" "$layout/case_folding.js" "$src/"
rm "$src/early.js" "$src/sw.js"
sed -i -e "s/@SPEECH_WASM_BYTES@/$speech_bytes/" -e "s/@SPEECH_KEY@/$speech_key/" "$src/speech.js"
lazy=(class_child.js class_teacher.js speech.js)
find "$out" -maxdepth 1 -name '*.js' ! -name tuvo-core.js ! -name tuvo-speech.js -delete
(cd "$src" && esbuild page.js "${lazy[@]}" --bundle --format=esm --minify --charset=utf8 --log-level=warning \
   --outdir="$out" --external:./layout.js)
/usr/bin/python3 - "$out/page.js" "$layout/layout.js" <<'PY'
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
layout = open(sys.argv[2], encoding="utf-8").read()
imports = re.compile(r'import\s*\{\s*layout(?:\s+as\s+([\w$]+))?\s*\}\s*from\s*"\./layout\.js";?')
names = [name or "layout" for name in imports.findall(page)]
if not names or "export const layout" not in layout:
    sys.exit("assemble.sh: page.js should import layout.js's layout, as esbuild writes it")
page = imports.sub("", page)
# The bundle's own names must leave layout.js's alone.
if "layout" not in names and re.search(r"(?<![.\w$])layout(?![\w$:])", page):
    sys.exit("assemble.sh: page.js has a name layout of its own besides layout.js's")
names = [name for name in names if name != "layout"]
bind = "const " + ",".join(name + "=layout" for name in names) + ";\n" if names else ""
open(sys.argv[1], "w", encoding="utf-8").write(layout + bind + page)
PY
# The styles, minified; layout.css as the desktop's tables give it.
for file in tuvo.css class_teacher.css; do
  esbuild "$here/$file" --minify --charset=utf8 --log-level=warning --outfile="$out/$file"
done
cp "$layout/layout.css" "$out/"
sed "s/@VERSION@/$version/g" "$here/manifest.webmanifest" >"$out/manifest.webmanifest"
# index.html with every "@ID@" (an element's id) replaced by the text or outline of that id;
# each of them has its one place; its comments left out. early.js, minified, goes inside it,
# allowed by its hash in the page's Content-Security-Policy, so that it runs before the page
# is drawn at no request's cost.
esbuild "$here/early.js" --minify --charset=utf8 --log-level=warning --outfile="$work/early.js"
/usr/bin/python3 - "$here/index.html" "$layout/texts.json" "$version" "$out/index.html" "$work/early.js" <<'PY'
import base64, hashlib, html, json, re, sys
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
early = open(sys.argv[5], encoding="utf-8").read()
if "</script" in early.lower():
    sys.exit("assemble.sh: early.js cannot go inside index.html: it holds </script")
page = re.sub(r"<!--.*?-->\n?", "", page, flags=re.S)
tag = '<script src="early.js"></script>'
policy = "script-src 'self' "
if page.count(tag) != 1 or page.count(policy) != 1:
    sys.exit("assemble.sh: index.html needs one " + tag + " and one " + policy.strip() + " in its policy")
digest = base64.b64encode(hashlib.sha256(early.encode("utf-8")).digest()).decode("ascii")
page = page.replace(tag, "<script>" + early + "</script>")
page = page.replace(policy, policy + "'sha256-" + digest + "' ")
open(sys.argv[4], "w", encoding="utf-8").write(page)
PY

# The service worker keeps every file of this folder; its cache is named by
# the contents, so a new build replaces the old cache as a whole. The speech
# module and the teacher's view are kept once the page first fetches them,
# not on install (the speech module's file last: sw.js looks for it there).
files=$(cd "$out" && find . -type f ! -name sw.js ! -name '*.gz' ! -name '*.br' | sed 's|^\./||' | sort)
stamp=$(cd "$out" && sha256sum $files | sha256sum | cut -c1-16)
on_demand="class_teacher.js class_teacher.css tuvo-speech.js tuvo-speech.wasm"
tojson() { /usr/bin/python3 -c 'import json,sys; print(json.dumps(sys.stdin.read().split()))'; }
json=$(printf '%s\n' "./" $files | grep -vxF $(printf -- '-e %s ' $on_demand) | tojson)
json_on_demand=$(printf '%s\n' $on_demand | tojson)
sed -e "s/@VERSION@/$version/g" -e "s/@CACHE@/tuvo-$version-$stamp/" -e "s|@FILES@|$json|" \
    -e "s|@ON_DEMAND@|$json_on_demand|" -e '/^ *\/\//d' "$here/sw.js" >"$out/sw.js"

# A brotli and a gzip copy beside each file that compresses (the clips, the
# font and the icons are compressed already), for servers that send them as
# they are (make run-web's, nginx's brotli_static and gzip_static); copies
# whose file is gone go too.
find "$out" -type f \( -name '*.br' -o -name '*.gz' \) | while IFS= read -r packed; do
  [[ -f ${packed%.*} ]] || rm -f "$packed"
done
while IFS= read -r -d '' file; do
  brotli --force --best --output="$file.br" "$file"
  gzip --force --best --no-name --keep "$file"
done < <(find "$out" -type f \( -name '*.html' -o -name '*.css' -o -name '*.js' -o -name '*.json' -o -name '*.svg' \
                               -o -name '*.wasm' -o -name '*.webmanifest' \) -print0)
echo "assemble.sh: the page is in $out ($(du -sh "$out" | cut -f1))"
