#!/usr/bin/env bash
# Sets up the machine, builds the release game and starts it on its bundled demo data.
# Without a display it runs the game under Xvfb for a few seconds instead and
# saves a screenshot to build/screenshot.png (and the game's log beside it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh
# The release tree that scripts/test.sh builds too; only the game and its data are built here.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build vxgame demo_data
cd build/demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./vxgame "$@"
fi

echo "run: no display available; running the game under Xvfb for a few seconds and saving a screenshot to build/screenshot.png"
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -TERM "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A 16:10 screen: the game's 16:9 frame in full screen leaves black bars above
# and below. A window always keeps the frame's aspect, so the run asks for full
# screen through the player's settings in a user folder of its own.
user="$work/data/Vellmora Demo/Lanterns of Vellmora"
mkdir -p "$user/saves"
printf '<?xml version="1.0" encoding="utf-8"?>\n<GameSettings screen_mode="1"/>\n' >"$user/saves/settings.xml"

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "run: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
display=":$(tr -d '[:space:]' <"$work/display")"

DISPLAY="$display" XDG_DATA_HOME="$work/data" HOME="$work" XDG_RUNTIME_DIR="$work" ./vxgame "$@" &
game_pid=$!
sleep 5
if ! kill -0 "$game_pid" 2>/dev/null; then
  echo "run: the game ended early" >&2
  game_pid=""
  cp "$user/log.vxlog" "$root/build/screenshot-log.vxlog" 2>/dev/null || true
  exit 1
fi
xwd -display "$display" -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$root/build/screenshot.png"
kill -TERM "$game_pid"
wait "$game_pid" || true
game_pid=""
cp "$user/log.vxlog" "$root/build/screenshot-log.vxlog" 2>/dev/null || true
echo "run: screenshot saved to build/screenshot.png (the game's log: build/screenshot-log.vxlog)"
