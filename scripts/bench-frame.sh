#!/usr/bin/env bash
# The demo frame on software OpenGL: runs vxgame on its demo data and two plain
# SDL2 programs in turn, each on an Xvfb of its own with Mesa's llvmpipe, and
# prints the frame rate and the CPU time per frame of each and the ratios.
# - bench/plain_quad: one full-screen textured quad at 60 frames per second.
# - bench/frame_replay, the fair floor: the draw list of one demo frame (its
#   textures, batches, blend modes and vertices), recorded once by
#   bench/frame_record on the null device, drawn at 60 frames per second with
#   the fewest OpenGL calls that give the same pixels.
# Each run is measured from its first presented frame for the given seconds.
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

tick=$(getconf CLK_TCK)
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# CPU seconds (user + system, all threads) of a live process, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The screen has the design size: vxgame goes full screen at the desktop's
# size, and so draws the 1920x1080 picture the floor records, without bars.
start_xvfb() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "bench-frame: Xvfb did not start" >&2; exit 1; }
  display=":$(tr -d '[:space:]' <"$work/display")"
}

stop_xvfb() {
  kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# run NAME OUTPUT-FILE COMMAND...: one measured run; appends "fps cpu_ms_per_frame
# xserver_ms_per_frame" to $work/NAME.
run() {
  local name=$1 out=$2
  shift 2
  start_xvfb
  (cd "$run_dir" && exec env DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe ALSOFT_DRIVERS=null \
    XDG_DATA_HOME="$work/data" HOME="$work" XDG_RUNTIME_DIR="$work" "$@" >"$work/stdout" 2>"$work/stderr") &
  app_pid=$!
  local waited=0
  until grep -q "first frame presented" "$out" 2>/dev/null; do
    sleep 0.01
    waited=$((waited + 1))
    if [ $waited -gt 3000 ] || ! kill -0 "$app_pid" 2>/dev/null; then
      echo "bench-frame: $name presented no frame" >&2
      cat "$work/stderr" >&2
      exit 1
    fi
  done
  local c0 x0 t0 c1 x1 t1
  c0=$(ticks "$app_pid"); x0=$(ticks "$xvfb_pid"); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(ticks "$app_pid"); x1=$(ticks "$xvfb_pid"); t1=$(date +%s.%N)
  kill -TERM "$app_pid"
  wait "$app_pid" || true
  app_pid=""
  stop_xvfb
  local frames
  frames=$(grep -o '[0-9]* frames presented' "$out" | tail -1 | cut -d' ' -f1)
  [ -n "$frames" ] || { echo "bench-frame: $name did not report its frames" >&2; exit 1; }
  # The first frame is the start of the measurement.
  awk -v f="$frames" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" -v hz="$tick" \
    'BEGIN { n = f - 1; printf "%.2f %.3f %.3f\n", n / (t1 - t0), (c1 - c0) / hz * 1000 / n, (x1 - x0) / hz * 1000 / n }' \
    >>"$work/$name"
}

# The floor's draw list: frame 120 of the demo (two seconds in), headless.
(cd "$work" && env VX_PLATFORM=headless ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/record" HOME="$work" \
  XDG_RUNTIME_DIR="$work" "$build/bench/vx_frame_record" "$build/demo" "$work/frame.vxdl" 120) ||
  { echo "bench-frame: the demo frame could not be recorded" >&2; exit 1; }

log="$work/data/Vellmora Demo/Lanterns of Vellmora/log.vxlog"
for round in $(seq "$rounds"); do
  rm -rf "$work/data"
  run_dir="$build/demo"
  run vxgame "$log" ./vxgame
  run_dir="$build/bench"
  run plain "$work/stdout" ./vx_plain_quad 1920 1080
  run replay "$work/stdout" ./vx_frame_replay "$work/frame.vxdl"
  echo "round $round: vxgame $(tail -1 "$work/vxgame"), plain $(tail -1 "$work/plain")," \
    "replay $(tail -1 "$work/replay") (fps, CPU ms/frame, X server ms/frame)"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
vx_fps=$(cut -d' ' -f1 "$work/vxgame" | median)
vx_cpu=$(cut -d' ' -f2 "$work/vxgame" | median)
vx_x=$(cut -d' ' -f3 "$work/vxgame" | median)
pl_fps=$(cut -d' ' -f1 "$work/plain" | median)
pl_cpu=$(cut -d' ' -f2 "$work/plain" | median)
pl_x=$(cut -d' ' -f3 "$work/plain" | median)
re_fps=$(cut -d' ' -f1 "$work/replay" | median)
re_cpu=$(cut -d' ' -f2 "$work/replay" | median)
re_x=$(cut -d' ' -f3 "$work/replay" | median)
# The ratios are taken round by round (the machine's speed drifts), then the median.
ratio=$(paste -d' ' "$work/vxgame" "$work/plain" | awk '{ print $2 / $5 }' | median)
replay_ratio=$(paste -d' ' "$work/vxgame" "$work/replay" | awk '{ print $2 / $5 }' | median)
echo
echo "medians of $rounds rounds of ${seconds}s, 1920x1080, Mesa llvmpipe under Xvfb:"
printf '  %-8s %8s fps  %8s ms CPU per frame  (X server %s ms)\n' vxgame "$vx_fps" "$vx_cpu" "$vx_x"
printf '  %-8s %8s fps  %8s ms CPU per frame  (X server %s ms)\n' plain "$pl_fps" "$pl_cpu" "$pl_x"
printf '  %-8s %8s fps  %8s ms CPU per frame  (X server %s ms)\n' replay "$re_fps" "$re_cpu" "$re_x"
echo "  CPU per frame, vxgame / plain: $ratio"
echo "  CPU per frame, vxgame / replayed demo frame: $replay_ratio (at most 1.15 is the target, at 60 fps)"
