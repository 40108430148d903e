#!/usr/bin/env bash
# Installs what the project needs and is missing: the Debian packages of tools/apt-packages.txt and
# the client's npm packages. Safe to run again: it only acts on what is absent or out of date.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$top/tools/apt-packages.txt" | grep -v '^$')
missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "bootstrap: installing ${#missing[@]} Debian packages: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    sudo=sudo
    command -v sudo >/dev/null || { echo "bootstrap: run as root, or install: ${missing[*]}" >&2; exit 1; }
  else
    sudo=
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -q "${missing[@]}"
fi

# npm ci when the lockfile changed since the last install.
stamp="$top/client/node_modules/.veridraft-npm-ci"
if [[ ! -f "$stamp" || "$top/client/package-lock.json" -nt "$stamp" ]]; then
  echo "bootstrap: npm ci in client/"
  (cd "$top/client" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$stamp"
fi
