#!/usr/bin/env bash
# Installs the Debian packages Tipbox builds with, if any are missing (tipbox-server's too:
# libsodium, libpqxx, PostgreSQL for its tests, wrk for its bench, ffmpeg's ffprobe for its
# video check, nginx for its TLS example's test).
# Usage: scripts/setup.sh [--web | --docs | --bench]   (--web adds emscripten for the browser build
# and its check, fonttools to cut the page's fonts, and chromium, ffmpeg (test videos) and npm's
# playwright-core for the browser tests; --docs adds Graphviz for the pictures drawn from text;
# --bench adds Xvfb and Godot 3's runner for bench/ratio.sh's window path and its peer engine)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libasound2-dev libsqlite3-dev libcurl4-openssl-dev
  libglm-dev nlohmann-json3-dev libstb-dev libcli11-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-wqy-microhei ca-certificates
  libgles-dev libegl-mesa0 libgl1-mesa-dri tzdata
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  hyperfine
  libsodium-dev libpqxx-dev postgresql wrk ffmpeg nginx-light
)
if [[ "${1:-}" == "--web" ]]; then
  packages+=(emscripten nodejs fonttools chromium ffmpeg)
elif [[ "${1:-}" == "--docs" ]]; then
  packages+=(graphviz)
fi
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(xvfb xauth godot3-runner)
fi

# playwright-core (the pinned version in tests/web/package-lock.json) drives Debian's chromium.
web_node_modules() {
  [[ "${1:-}" == "--web" ]] || return 0
  local dir
  dir="$(dirname "$0")/../tests/web"
  [[ -f "$dir/node_modules/playwright-core/package.json" ]] && return 0
  if ! command -v npm >/dev/null; then
    # Debian's nodejs comes without npm (package npm); NodeSource's nodejs carries its own.
    echo "setup: npm is missing (apt-get install npm) for tests/web's playwright-core" >&2
    return 1
  fi
  echo "setup: installing playwright-core into tests/web/node_modules"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
  web_node_modules "${1:-}"
  exit 0
fi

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
web_node_modules "${1:-}"
