#!/usr/bin/env bash
# Installs the dependencies, builds VudTool, writes a demo working directory (./demo) when there
# is none yet, and starts the editor in it. Extra arguments go to the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vudtool vudcli
if [ ! -e demo/QovButton.wbx ]; then
  build/src/cli/vudcli demo demo
  echo "Wrote a demo working directory: $(pwd)/demo"
fi
exec build/vudtool demo "$@"
