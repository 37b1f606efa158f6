#!/usr/bin/env bash
# Builds the optimised release of vudtool and vudcli in build-package/ (the programs without the
# tests and benchmarks) and makes the Debian package vudtool_VERSION_ARCH.deb in the repository's
# folder with CPack's DEB generator; prints its path. Install it with
#
#   sudo apt install ./vudtool_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUD_BUILD_GUI=ON \
  -DVUD_BUILD_TESTS=OFF -DVUD_BUILD_BENCH=OFF -DVUD_SANITIZE=OFF >/dev/null
cmake --build build-package -j "$(nproc)"
rm -f build-package/vudtool_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(cd build-package && ls vudtool_*.deb)
mv "build-package/$deb" .
echo "$(pwd)/$deb"
