#!/usr/bin/env bash
# The demo's busiest moments on software OpenGL, and its start-up from the two
# forms of its data.
#
# Moments: vxgame plays a replay that bench/demo_moments writes (seeded, from
# the engine's controls' "Play", as a prepared player) on an Xvfb of its own
# with Mesa's llvmpipe and OpenAL Soft's null backend, at its own 60 frames per
# second; "--report-frames" puts the frame count into the log every 15
# frames, and each count is paired with the process's CPU ticks as it
# appears. The CPU per frame over the moment's window of replay time:
# - hog: the hidden-object room while its seven finds fly to the inventory;
# - nochniki: the night-lights close-up solved, its 80 glows lit, held open;
# - film: the porch's memory film playing;
# - hall: the level's first hall left alone;
# - recharge: the hall after a hint, while the hint button's plate recharges;
# - switch: the hall's door to the puzzle hall clicked, the scene switch.
# The baseline is the plain SDL2 loop of scripts/bench-frame.sh
# (bench/plain_quad, one full-screen textured quad at 60 frames per second)
# in the same round; each ratio counts the X server's CPU on both sides (a
# swapped frame costs the server its copy of the window), and is taken round
# by round, then printed as min/median/max over the rounds (the
# targets: the idle hall at most 0.3, the film at most 1.2). Beside it each
# moment's floor (the target: at most 1.15 of it), as bench-frame.sh's:
# the draw list of the window's middle frame (bench/frame_record on the null
# device, the replay on the fixed step) drawn by bench/frame_replay with the
# fewest OpenGL calls, what the moment's picture costs the rasteriser alone.
# Each moment's frame times (the waits between presents that "--report-frames"
# logs; the floors print theirs) give the 95th and 99th percentile and the
# longest frame of the game and of its floor in the same round (the target:
# the game's at most 1.1 of the floor's).
# The moments that only animate (hall, recharge, nochniki held open) also
# have the floor of drawing only their changed draws: the middle frame's list
# redrawn only under the bounds of the draws that differ in the next frame's
# (bench/frame_replay --changed; the target: at most 1.3 of it). Beside the
# plain loop runs the trivial window (bench/plain_quad present: a present
# and nothing drawn); the idle hall, game and X server together, against it
# (the target: at most 2).
#
# Start-up: exec to the main menu's first presented frame, headless, of the
# demo as built (game.pack with the binary images) against the same demo
# whose pack lacks every ".bindump" (strings, textures, fonts, sounds, quest
# and scripts build from their XML; the clip and particle sources lie loose
# beside it, where their loaders read them), run by run in turn.
#
# Usage: scripts/bench-demo.sh [rounds (default 3)] [start-up runs per form (default 15)]
# VX_BENCH_BUILD_DIR names another release tree than build/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
rounds=${1:-3}
starts=${2:-15}
if [ "${VX_BENCH_SKIP_SETUP:-0}" != 1 ]; then bash scripts/setup.sh; fi
build=${VX_BENCH_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" vxgame demo_data vx_plain_quad vx_demo_moments vx_frame_record vx_frame_replay vx-packwriter >/dev/null
build=$(cd "$build" && pwd)

. "$root/scripts/bench-lib.sh"
me=$(basename "$0")
user="$work/data/Vellmora Demo/Lanterns of Vellmora"
log="$user/log.vxlog"
report=15 # frames between counts in the log

"$build/bench/vx_demo_moments" prepare "$work/moments" >"$work/windows"

# "p95 p99 longest" of the frame times (ms) on the input's "frame times"
# lines; the floors print theirs at the end of a run.
frame_stats() {
  grep -a 'frame times (ms):' | sed 's/.*frame times (ms)://' | tr ' ' '\n' | grep . | sort -n |
    awk '{ v[NR] = $1 } END {
      if (!NR) { print "0 0 0"; exit }
      i95 = int(NR * 0.95 + 0.999); i99 = int(NR * 0.99 + 0.999)
      if (i95 > NR) i95 = NR
      if (i99 > NR) i99 = NR
      printf "%s %s %s\n", v[i95], v[i99], v[NR]
    }'
}

# Milliseconds of a log line's "[hh:mm:ss:ms]" time.
log_ms() { awk '{ print ((substr($0, 2, 2) * 60 + substr($0, 5, 2)) * 60 + substr($0, 8, 2)) * 1000 + substr($0, 11, 3) }'; }

# moment NAME FROM TO: one run of the moment's replay; appends "fps
# cpu_ms_per_frame xserver_ms_per_frame" over the window to $work/NAME.
moment() {
  local name=$1 from=$2 to=$3
  rm -rf "$work/data"
  mkdir -p "$user"
  cp -r "$work/moments/$name/saves" "$user/"
  : >"$work/samples"
  start_xvfb
  run_dir="$build/demo"
  start_on_display ./vxgame --seed 1 --demo-controls --report-frames "$report" --replay "$work/moments/$name/replay"
  # Each new count with the ticks of the game and of the X server; the
  # replay quits the game by itself.
  local last="" line c x waited=0
  while kill -0 "$app_pid" 2>/dev/null; do
    line=$(grep -a ' frames presented' "$log" 2>/dev/null | tail -1) || true
    if [ -n "$line" ] && [ "$line" != "$last" ]; then
      c=$(ticks "$app_pid" 2>/dev/null) || break
      x=$(ticks "$xvfb_pid")
      echo "$(log_ms <<<"$line") ${line##*]: } $c $x" >>"$work/samples"
      last=$line
    fi
    sleep 0.01
    waited=$((waited + 1))
    if [ $waited -gt $(((to + 90000) / 10)) ]; then
      echo "$me: $name did not end by itself" >&2
      exit 1
    fi
  done
  wait "$app_pid" || true
  app_pid=""
  stop_xvfb
  local first
  first=$(grep -a 'first frame presented' "$log" | log_ms) ||
    { echo "$me: $name presented no frame" >&2; cat "$work/stderr" >&2; exit 1; }
  case $name in
  hog) grep -qa hog_ribbon "$user/saves/bench001.save" || { echo "$me: hog: the room was not searched" >&2; exit 1; } ;;
  nochniki) grep -qa 'nochniki: solved' "$log" || { echo "$me: nochniki: not solved" >&2; exit 1; } ;;
  film) grep -qa 'cutscenes.xml' "$log" || { echo "$me: film: no cut-scene played" >&2; exit 1; } ;;
  esac
  # The frame times reported inside the window.
  awk -v lo=$((first + from)) -v hi=$((first + to)) '/frame times \(ms\)/ {
      t = ((substr($0, 2, 2) * 60 + substr($0, 5, 2)) * 60 + substr($0, 8, 2)) * 1000 + substr($0, 11, 3)
      if (t > lo && t <= hi) print }' "$log" | frame_stats >>"$work/ft_$name"
  # The counts inside the window (replay time 0 is the first frame): the
  # first and the last of them bound the measurement.
  awk -v lo=$((first + from)) -v hi=$((first + to)) -v hz="$tick" -v name="$name" -v me="$me" '
    $1 >= lo && $1 <= hi {
      if (n && $2 <= f1) { printf "%s: %s: the frame count started again (a device reset)\n", me, name > "/dev/stderr"; bad = 1 }
      if (!n++) { t0 = $1; f0 = $2; c0 = $5; x0 = $6 }
      t1 = $1; f1 = $2; c1 = $5; x1 = $6
    }
    END {
      if (bad) exit 1
      if (n < 2 || f1 - f0 < 60) { printf "%s: %s: %d counts in its window\n", me, name, n > "/dev/stderr"; exit 1 }
      f = f1 - f0
      printf "%.2f %.3f %.3f\n", f * 1000 / (t1 - t0), (c1 - c0) / hz * 1000 / f, (x1 - x0) / hz * 1000 / f
    }' "$work/samples" >>"$work/$name"
}

# Each moment's floor: the window's middle frame, headless.
changed=""
while read -r name from to; do
  rm -rf "$work/data"
  mkdir -p "$user"
  cp -r "$work/moments/$name/saves" "$user/"
  (cd "$work" && env VX_PLATFORM=headless ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/data" HOME="$work" \
    XDG_RUNTIME_DIR="$work" "$build/bench/vx_frame_record" "$build/demo" "$work/$name.vxdl" $(((from + to) / 32)) \
    "$work/moments/$name/replay" >/dev/null) || { echo "$me: $name: its frame could not be recorded" >&2; exit 1; }
  case $name in
  hall | recharge | nochniki)
    rm -rf "$work/data"
    mkdir -p "$user"
    cp -r "$work/moments/$name/saves" "$user/"
    (cd "$work" && env VX_PLATFORM=headless ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/data" HOME="$work" \
      XDG_RUNTIME_DIR="$work" "$build/bench/vx_frame_record" "$build/demo" "$work/$name.next.vxdl" \
      $(((from + to) / 32 + 1)) "$work/moments/$name/replay" >/dev/null) ||
      { echo "$me: $name: its next frame could not be recorded" >&2; exit 1; }
    changed="$changed $name"
    ;;
  esac
done <"$work/windows"

# Each floor draws the game's pixels: its frame against vxgame's snapshot of
# the same frame of the same replay, on the fixed step.
while read -r name from to; do
  frame=$(((from + to) / 32))
  rm -rf "$work/data"
  mkdir -p "$user"
  cp -r "$work/moments/$name/saves" "$user/"
  start_xvfb
  run_dir="$build/demo"
  start_on_display ./vxgame --seed 1 --fixed-step --demo-controls --snapshot-frames "$frame" \
    --replay "$work/moments/$name/replay"
  wait "$app_pid" || true
  run_dir="$build/bench"
  start_on_display ./vx_frame_replay "$work/$name.vxdl" "$work/floor_$name.ppm"
  wait "$app_pid" || true
  app_pid=""
  stop_xvfb
  shot="$user/snapshots/frame_$frame.ppm"
  if [ ! -s "$shot" ] || [ ! -s "$work/floor_$name.ppm" ]; then
    echo "$me: $name: no picture of frame $frame to compare" >&2
    exit 1
  fi
  differ=$(cmp -l "$shot" "$work/floor_$name.ppm" | awk '{ n++ } END { print n + 0 }' || true)
  echo "$name: the floor's frame $frame differs from vxgame's in $differ of $((1920 * 1080 * 3)) bytes"
done <"$work/windows"

names=$(cut -d' ' -f1 "$work/windows")
seconds=4 # the plain loop's and the floors' runs, as long as the moments' windows
for round in $(seq "$rounds"); do
  while read -r name from to; do moment "$name" "$from" "$to"; done <"$work/windows"
  rm -rf "$work/data"
  run_dir="$build/bench"
  run plain "$work/stdout" ./vx_plain_quad 1920 1080
  run present "$work/stdout" ./vx_plain_quad 1920 1080 present
  for name in $names; do
    run "floor_$name" "$work/stdout" ./vx_frame_replay "$work/$name.vxdl"
    frame_stats <"$work/stdout" >>"$work/ft_floor_$name"
  done
  for name in $changed; do
    run "changed_$name" "$work/stdout" ./vx_frame_replay "$work/$name.vxdl" --changed "$work/$name.next.vxdl"
  done
  summary="round $round:"
  for name in $names plain present; do summary="$summary $name $(tail -1 "$work/$name"),"; done
  for name in $names; do summary="$summary floor_$name $(tail -1 "$work/floor_$name"),"; done
  for name in $changed; do summary="$summary changed_$name $(tail -1 "$work/changed_$name"),"; done
  echo "$summary (fps, CPU ms/frame, X server ms/frame)"
  summary="round $round, frame times p95 p99 longest (ms):"
  for name in $names; do summary="$summary $name $(tail -1 "$work/ft_$name"), floor $(tail -1 "$work/ft_floor_$name");"; done
  echo "$summary"
done

echo
echo "min/median/max of $rounds rounds, 1920x1080, Mesa llvmpipe under Xvfb ($(date -u '+%d %B %Y %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores):"
# shellcheck disable=SC2086 # the names are words
for name in $names plain present $(printf 'floor_%s ' $names) $(printf 'changed_%s ' $changed); do
  printf '  %-14s %s fps  %s ms CPU per frame  (X server %s ms)\n' "$name" \
    "$(cut -d' ' -f1 "$work/$name" | spread)" "$(cut -d' ' -f2 "$work/$name" | spread)" \
    "$(cut -d' ' -f3 "$work/$name" | spread)"
done
# ratio A B: min/median/max of the rounds' CPU per frame of A over B's,
# each with its X server's.
ratio() { paste -d' ' "$work/$1" "$work/$2" | awk '{ printf "%.3g\n", ($2 + $3) / ($5 + $6) }' | spread; }
for name in $names; do
  case $name in
  hall | recharge) target=" (at most 0.3 is the target)" ;;
  film) target=" (at most 1.2 is the target)" ;;
  *) target="" ;;
  esac
  echo "  CPU per frame with the X server's, $name / plain: $(ratio "$name" plain)$target;" \
    "$name / its floor: $(ratio "$name" "floor_$name") (at most 1.15); floor / plain: $(ratio "floor_$name" plain)"
done
for name in $changed; do
  echo "  CPU per frame with the X server's, $name / drawing only its changed draws: $(ratio "$name" "changed_$name") (at most 1.3)"
done
# Frame times: each statistic over the rounds, the game's, its floor's and
# the game's against its floor's round by round (at most 1.1).
for name in $names; do
  line="  frame times (ms), $name against its floor:"
  for col in 1 2 3; do
    g=$(cut -d' ' -f$col "$work/ft_$name" | spread)
    f=$(cut -d' ' -f$col "$work/ft_floor_$name" | spread)
    r=$(paste -d' ' "$work/ft_$name" "$work/ft_floor_$name" |
      awk -v c=$col '{ printf "%.2f\n", ($(c + 3) > 0 ? $c / $(c + 3) : 0) }' | spread)
    label=$(echo "p95 p99 longest" | cut -d' ' -f$col)
    line="$line $label $g against $f = $r;"
  done
  echo "$line (at most 1.1)"
done
# Game and X server together, per second: an idle frame draws and presents nothing.
together() { paste -d' ' "$work/$1" "$work/$2" | awk '{ printf "%.3g\n", ($1 * ($2 + $3)) / ($4 * ($5 + $6)) }' | spread; }
echo "  CPU per second with the X server's, hall / the trivial window: $(together hall present) (at most 2)"

# ---- Start-up ----

# The XML form: vxgame and its loose files beside a pack without the images.
xml="$work/xml-form"
mkdir -p "$xml/properties"
cp -r "$build/demo-data" "$work/xml-data"
find "$work/xml-data" -name '*.bindump' -delete
for f in "$build/demo"/*; do
  case $(basename "$f") in
  game.pack) ;;
  vxgame) ln "$f" "$xml/" 2>/dev/null || cp "$f" "$xml/" ;;
  *) cp -r "$f" "$xml/" ;;
  esac
done
"$build/tools/packwriter/vx-packwriter" "$work/xml-data" "$xml/game.pack" >/dev/null
cp -r "$work/xml-data/clips" "$xml/"
cp "$work/xml-data/properties/particle.xml" "$xml/properties/"

# first_frame FORM FOLDER: appends the milliseconds to $work/start_FORM and
# checks that the quest was read in that form.
first_frame() {
  rm -rf "$work/data"
  env VX_PLATFORM=headless ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/data" HOME="$work" XDG_RUNTIME_DIR="$work" \
    "$build/bench/vx_demo_moments" first-frame "$2" >>"$work/start_$1"
  local want="(properties/quest.bindump)"
  [ "$1" = xml ] && want="(built from quest.xml)"
  if ! grep -a "Quest data:" "$log" | grep -qF "$want"; then
    echo "$me: the $1 form did not read its quest $want" >&2
    exit 1
  fi
}
for _ in $(seq "$starts"); do
  first_frame binary "$build/demo"
  first_frame xml "$xml"
done
bin_ms=$(median <"$work/start_binary")
xml_ms=$(median <"$work/start_xml")
echo
echo "start-up to the main menu's first frame, headless, $starts runs each, in turn (min/median/max):"
printf '  %-9s %s ms\n' binary "$(spread <"$work/start_binary")" xml "$(spread <"$work/start_xml")"
echo "  first frame, XML / binary: $(awk -v a="$xml_ms" -v b="$bin_ms" 'BEGIN { printf "%.2f", a / b }')"
