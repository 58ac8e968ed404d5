#!/usr/bin/env bash
# The demo frame on software OpenGL: runs vxgame on its demo data and two plain
# SDL2 programs in turn, each on an Xvfb of its own with Mesa's llvmpipe, and
# prints the frame rate and the CPU time per frame of each and the ratios.
# - bench/plain_quad: one full-screen textured quad at 60 frames per second.
# - bench/frame_replay, the fair floor: the draw list of one demo frame (its
#   textures, batches, blend modes and vertices), recorded once by
#   bench/frame_record on the null device, drawn at 60 frames per second with
#   the fewest OpenGL calls that give the same pixels.
# Each run is measured from its first presented frame for the given seconds:
# vxgame twice, its splash from the first frame and its idle main menu from
# $menu_at seconds on (the splash over, the menu faded in), each beside the
# floor of a frame of its own (frame 120, two seconds in, and frame 1875,
# thirty seconds in, on the fixed step).
# OpenAL Soft plays on its null backend, which mixes in real time as a sound
# card would, so the measured frame decodes its music also on a machine
# without a sound device.
# Usage: scripts/bench-frame.sh [seconds per run (default 10)] [rounds (default 3)]
# VX_BENCH_BUILD_DIR names another release tree than build/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-10}
rounds=${2:-3}
if [ "${VX_BENCH_SKIP_SETUP:-0}" != 1 ]; then bash scripts/setup.sh; fi
build=${VX_BENCH_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" vxgame demo_data vx_plain_quad vx_frame_record vx_frame_replay >/dev/null
build=$(cd "$build" && pwd)

. "$root/scripts/bench-lib.sh"

menu_at=26
# The floors' draw lists: frame 120 of the demo (two seconds in, the splash)
# and frame 1875 (thirty seconds in, the menu), headless.
for at in 120 1875; do
  rm -rf "$work/record"
  (cd "$work" && env VX_PLATFORM=headless ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/record" HOME="$work" \
    XDG_RUNTIME_DIR="$work" "$build/bench/vx_frame_record" "$build/demo" "$work/frame$at.vxdl" $at >/dev/null) ||
    { echo "bench-frame: the demo frame $at could not be recorded" >&2; exit 1; }
done

log="$work/data/Vellmora Demo/Lanterns of Vellmora/log.vxlog"
for round in $(seq "$rounds"); do
  rm -rf "$work/data"
  run_dir="$build/demo"
  run vxgame "$log" ./vxgame
  rm -rf "$work/data"
  skip=$menu_at run menu "$log" ./vxgame --report-frames 15
  run_dir="$build/bench"
  run plain "$work/stdout" ./vx_plain_quad 1920 1080
  run replay "$work/stdout" ./vx_frame_replay "$work/frame120.vxdl"
  run floor_menu "$work/stdout" ./vx_frame_replay "$work/frame1875.vxdl"
  echo "round $round: vxgame $(tail -1 "$work/vxgame"), menu $(tail -1 "$work/menu"), plain $(tail -1 "$work/plain")," \
    "replay $(tail -1 "$work/replay"), floor_menu $(tail -1 "$work/floor_menu") (fps, CPU ms/frame, X server ms/frame)"
done

vx_fps=$(cut -d' ' -f1 "$work/vxgame" | spread)
vx_cpu=$(cut -d' ' -f2 "$work/vxgame" | spread)
vx_x=$(cut -d' ' -f3 "$work/vxgame" | spread)
pl_fps=$(cut -d' ' -f1 "$work/plain" | spread)
pl_cpu=$(cut -d' ' -f2 "$work/plain" | spread)
pl_x=$(cut -d' ' -f3 "$work/plain" | spread)
re_fps=$(cut -d' ' -f1 "$work/replay" | spread)
re_cpu=$(cut -d' ' -f2 "$work/replay" | spread)
re_x=$(cut -d' ' -f3 "$work/replay" | spread)
# The ratios are taken round by round (the machine's speed drifts), then
# printed as min/median/max over the rounds; each side counts its X server's
# CPU with its own, since a swapped frame costs the server its copy of the
# window.
both() { paste -d' ' "$work/$1" "$work/$2" | awk '{ printf "%.3g\n", ($2 + $3) / ($5 + $6) }' | spread; }
ratio=$(both vxgame plain)
replay_ratio=$(both vxgame replay)
menu_ratio=$(both menu plain)
menu_floor_ratio=$(both menu floor_menu)
menu_floor_plain=$(both floor_menu plain)
echo
echo "min/median/max of $rounds rounds of ${seconds}s, 1920x1080, Mesa llvmpipe under Xvfb ($(date -u '+%d %B %Y %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores):"
printf '  %-8s %s fps  %s ms CPU per frame  (X server %s ms)\n' vxgame "$vx_fps" "$vx_cpu" "$vx_x"
printf '  %-8s %s fps  %s ms CPU per frame  (X server %s ms)\n' plain "$pl_fps" "$pl_cpu" "$pl_x"
printf '  %-8s %s fps  %s ms CPU per frame  (X server %s ms)\n' replay "$re_fps" "$re_cpu" "$re_x"
for name in menu floor_menu; do
  printf '  %-8s %s fps  %s ms CPU per frame  (X server %s ms)\n' "$name" "$(cut -d' ' -f1 "$work/$name" | spread)" \
    "$(cut -d' ' -f2 "$work/$name" | spread)" "$(cut -d' ' -f3 "$work/$name" | spread)"
done
echo "  CPU per frame with the X server's, splash: vxgame / plain: $ratio; vxgame / its floor: $replay_ratio (at most 1.15 is the target, at 60 fps)"
echo "  CPU per frame with the X server's, idle menu: vxgame / plain: $menu_ratio (at most 0.3 is the target); vxgame / its floor:" \
  "$menu_floor_ratio; floor / plain: $menu_floor_plain"
