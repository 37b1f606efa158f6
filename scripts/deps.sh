#!/usr/bin/env bash
# Installs what VudTool needs to build, test and run on Debian 12. Safe to run again.
# `scripts/deps.sh fuzz` adds clang and its libFuzzer runtime for scripts/fuzz.sh;
# `scripts/deps.sh bench` adds GNU time for scripts/startup-bench.sh;
# `scripts/deps.sh package` adds what CPack needs to make the Debian package (scripts/package.sh);
# `scripts/deps.sh test` adds to that what the package test checks it with, and LibreOffice Calc
# for the spreadsheet round trip of vudcli's tables (scripts/test.sh).
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config git
          qt6-base-dev qt6-base-dev-tools libgl-dev nlohmann-json3-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang-format
          fonts-liberation2 fonts-nanum xvfb xauth
          scdoc librsvg2-bin)
case "${1:-}" in
  fuzz) packages+=(clang libclang-rt-dev) ;;
  bench) packages+=(time) ;;
  package) packages+=(dpkg-dev file) ;;
  test) packages+=(dpkg-dev file appstream desktop-file-utils man-db bash-completion lintian
                   libreoffice-calc-nogui) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
