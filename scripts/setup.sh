#!/usr/bin/env bash
# Installs every Debian package listed in scripts/packages.txt that is not
# installed yet, and the page tests' npm packages (tests/web/npm) that are
# not; does nothing when all are present. Uses sudo when not root.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages.txt" | grep -v '^$')

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
install() {
  echo "setup: installing $*"
  if [[ ${#sudo[@]} -gt 0 ]] && ! command -v sudo >/dev/null; then
    echo "setup: need root or sudo to install: $*" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@"
}
[[ ${#missing[@]} -eq 0 ]] || install "${missing[@]}"

# The page's tests' npm packages (tests/web/npm: the accessibility checker
# they load into the browser), at the versions its lock file pins; nothing
# is fetched once they are in. Node's npm comes with NodeSource's nodejs;
# Debian's nodejs needs Debian's npm beside it.
command -v npm >/dev/null || install npm
npm_dir=$here/../tests/web/npm
if ! (cd "$npm_dir" && node -e '
  const { packages } = require("./package-lock.json");
  for (const [where, p] of Object.entries(packages)) {
    if (!where) continue;
    let version = null;
    try { version = require("./" + where + "/package.json").version; } catch {}
    if (version !== p.version) process.exit(1);
  }'); then
  echo "setup: installing the page tests' npm packages in tests/web/npm"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi

# The class tests' stand-in for a CouchDB 3 server (tests/class/npm:
# pouchdb-server), at the versions its lock file pins; nothing is fetched
# once they are in. Its packages' install scripts only build optional native
# parts the in-memory server does not use, so they are not run.
class_npm_dir=$here/../tests/class/npm
if ! (cd "$class_npm_dir" && node -e '
  const { packages } = require("./package-lock.json");
  for (const [where, p] of Object.entries(packages)) {
    if (!where) continue;
    let version = null;
    try { version = require("./" + where + "/package.json").version; } catch {}
    if (version !== p.version) process.exit(1);
  }'); then
  echo "setup: installing the class tests' stand-in server in tests/class/npm"
  (cd "$class_npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
