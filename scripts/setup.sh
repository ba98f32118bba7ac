#!/usr/bin/env bash
# Installs the Debian packages Tipbox builds with, if any are missing.
# Usage: scripts/setup.sh [--web]   (--web adds emscripten for the browser build and its check)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libasound2-dev libsqlite3-dev libcurl4-openssl-dev
  libglm-dev nlohmann-json3-dev libstb-dev libcli11-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-wqy-microhei ca-certificates
  libgles-dev libegl-mesa0 libgl1-mesa-dri tzdata
)
if [[ "${1:-}" == "--web" ]]; then
  packages+=(emscripten nodejs)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
else
  echo "setup: these Debian packages are missing and I cannot install them without root:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
