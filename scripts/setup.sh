#!/usr/bin/env bash
# Installs every Debian package listed in scripts/packages.txt that is not
# installed yet and the npm packages of the tests (tests/web/npm, tests/class/npm)
# and of the page's benchmark (bench/npm) that are not, then fetches the Debian
# sources the page's speech module is compiled from (scripts/debian-sources.txt)
# into .cache/debian-src; does nothing for what is there already. Uses sudo
# when not root.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages.txt" | grep -v '^$')
mapfile -t sources < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/debian-sources.txt" | grep -v '^$')

sudo=()
as_root() {
  if [[ $(id -u) -ne 0 && ${#sudo[@]} -eq 0 ]]; then
    command -v sudo >/dev/null || { echo "setup: need root or sudo to $1" >&2; exit 1; }
    sudo=(sudo)
  fi
}
export DEBIAN_FRONTEND=noninteractive

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
install() {
  echo "setup: installing $*"
  as_root "install: $*"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@"
}
[[ ${#missing[@]} -eq 0 ]] || install "${missing[@]}"

# The npm packages of a folder of the project's (its package-lock.json) at
# the versions the lock pins, unless they are in already: nothing is fetched
# then. Node's npm comes with NodeSource's nodejs; Debian's nodejs needs
# Debian's npm beside it.
npm_folder() {
  local dir=$1 what=$2
  shift 2
  if ! (cd "$dir" && node -e '
    const { packages } = require("./package-lock.json");
    for (const [where, p] of Object.entries(packages)) {
      if (!where) continue;
      let version = null;
      try { version = require("./" + where + "/package.json").version; } catch {}
      if (version !== p.version) process.exit(1);
    }'); then
    echo "setup: installing $what in ${dir#$top/}"
    (cd "$dir" && npm ci "$@" --no-audit --no-fund --loglevel=error)
  fi
}
command -v npm >/dev/null || install npm
# The accessibility checker the page's tests load into the browser.
npm_folder "$top/tests/web/npm" "the page tests' npm packages"
# The class tests' stand-in for a CouchDB 3 server (pouchdb-server). Its
# packages' install scripts only build optional native parts the in-memory
# server does not use, so they are not run.
npm_folder "$top/tests/class/npm" "the class tests' stand-in server" --ignore-scripts
# Lighthouse, which only the page's benchmark (make bench) runs.
npm_folder "$top/bench/npm" "the page benchmark's Lighthouse"

# The sources: each package's upstream tarball (its .orig.tar.*), of the
# version Debian ships, which the build unpacks itself.
cache=$top/.cache/debian-src
fetch=()
for pkg in "${sources[@]}"; do
  compgen -G "$cache/${pkg}_*.orig.tar.*" >/dev/null || fetch+=("$pkg")
done
[[ ${#fetch[@]} -eq 0 ]] && exit 0

# apt needs a deb-src entry for the archive the system installs from: the
# suites and components of each deb entry of Debian's own archive, as a
# sources file of the project's beside them.
entry=/etc/apt/sources.list.d/tuvo-debian-src.sources
if ! apt-get source --print-uris --tar-only "${fetch[0]}" >/dev/null 2>&1; then
  if [[ ! -f $entry ]]; then
    echo "setup: adding $entry for apt-get source"
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    as_root "add a deb-src entry to apt's sources"
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
      "Suites: $codename $codename-updates" "Components: main" \
      "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | "${sudo[@]}" tee "$entry" >/dev/null
  fi
  as_root "update apt's lists"
  "${sudo[@]}" apt-get update -qq
fi

# Downloaded as the user who runs this, so that the files are theirs.
mkdir -p "$cache"
echo "setup: fetching the sources of ${fetch[*]} into $cache"
quiet=()
# root downloads itself: apt's own user cannot write to a folder of root's.
[[ $(id -u) -eq 0 ]] && quiet=(-o APT::Sandbox::User=root)
(cd "$cache" && apt-get source "${quiet[@]}" --download-only --tar-only "${fetch[@]}" >/dev/null)
for pkg in "${fetch[@]}"; do
  compgen -G "$cache/${pkg}_*.orig.tar.*" >/dev/null || { echo "setup: apt-get source gave no upstream tarball of $pkg" >&2; exit 1; }
done
