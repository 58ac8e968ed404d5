#!/usr/bin/env bash
# Sets up the machine, builds the release game and starts it on its bundled demo data.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF >/dev/null
ninja -C build vxgame
cd build/demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./vxgame "$@"
fi
echo "run: no display available; running the game under Xvfb for a few seconds instead"
timeout --signal=TERM 5 xvfb-run -a -s "-screen 0 1920x1080x24" ./vxgame "$@" || true
