#!/usr/bin/env bash
# Installs every build and test dependency on a Debian 12 machine. Idempotent: packages
# already present are skipped. Works as root or through sudo. When another program holds
# the package lock (an unattended upgrade, a software centre), apt waits for it.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config git
  libasan8 libubsan1 libtsan2
  clang llvm libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev libpng-dev
  libxcb1-dev libxcb-shm0-dev libx11-dev libxext-dev libxtst-dev
  juce-modules-source-data
  xvfb xauth xdg-utils
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix googletest wine64
  nodejs npm
)
# The file chooser the editor runs, and the manual's converter (pandoc with the weasyprint
# PDF engine; poppler-utils checks the PDF). Their recommendations (spell checkers, a TeX
# system) are not needed, and some fail to configure in containers.
lean_packages=(zenity pandoc weasyprint poppler-utils)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
lean=()
for p in "${lean_packages[@]}"; do
  installed "$p" || lean+=("$p")
done
# nodejs from another repository may bring its own npm; accept any working npm.
if command -v npm >/dev/null 2>&1; then
  missing=("${missing[@]/npm}")
fi
want=()
for p in "${missing[@]}"; do [ -n "$p" ] && want+=("$p"); done

if [ ${#want[@]} -gt 0 ] || [ ${#lean[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "setup: installing ${want[*]} ${lean[*]}"
  # Another program holding the package lock is waited for, up to five minutes, rather
  # than failing at once: apt's own lock timeout, and a wait for the package lists' lock,
  # which apt-get update takes.
  apt=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)
  locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock)
  if command -v fuser >/dev/null 2>&1 && $SUDO fuser "${locks[@]}" >/dev/null 2>&1; then
    echo "setup: another program holds the package lock; waiting for it (up to 5 minutes)"
    for _ in $(seq 300); do
      $SUDO fuser "${locks[@]}" >/dev/null 2>&1 || break
      sleep 1
    done
  fi
  "${apt[@]}" update -qq
  if [ ${#want[@]} -gt 0 ]; then
    "${apt[@]}" install -y -qq "${want[@]}"
  fi
  if [ ${#lean[@]} -gt 0 ]; then
    "${apt[@]}" install -y -qq --no-install-recommends "${lean[@]}"
  fi
fi

# Fonts for the editor come from the npm registry.
top="$(cd "$(dirname "$0")/.." && pwd)"
fontdir="$top/.deps/npm"
if [ ! -f "$fontdir/node_modules/@expo-google-fonts/oxanium/package.json" ]; then
  mkdir -p "$fontdir"
  (cd "$fontdir" && npm install --silent --no-audit --no-fund --prefix "$fontdir" @expo-google-fonts/oxanium@0.4.2 >/dev/null) \
    || echo "setup: warning: could not fetch the Oxanium fonts"
fi
echo "setup: done"
