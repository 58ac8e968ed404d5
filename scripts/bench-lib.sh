# shellcheck shell=bash
# What the frame benchmarks on software OpenGL share (sourced by
# scripts/bench-frame.sh and scripts/bench-demo.sh): a scratch folder $work,
# an Xvfb of the design size per run, the CPU ticks of a live process and a
# median. The caller sets app_pid while a measured program runs.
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
# size, and so draws the 1920x1080 picture, without bars. Sets $display.
start_xvfb() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
  display=":$(tr -d '[:space:]' <"$work/display")"
}

stop_xvfb() {
  kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# Runs the command in the background on the display with Mesa's llvmpipe and
# OpenAL Soft's null backend (which mixes in real time as a sound card
# would), in the folder $run_dir, with the user folder $work/data; sets app_pid.
start_on_display() {
  (cd "$run_dir" && exec env DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe ALSOFT_DRIVERS=null \
    XDG_DATA_HOME="$work/data" HOME="$work" XDG_RUNTIME_DIR="$work" "$@" >"$work/stdout" 2>"$work/stderr") &
  app_pid=$!
}

# run NAME OUTPUT-FILE COMMAND...: one measured run of $seconds from the first
# presented frame (OUTPUT-FILE tells it, and the count at the end), or from
# $skip seconds after it when set; appends "fps cpu_ms_per_frame
# xserver_ms_per_frame" to $work/NAME.
run() {
  local name=$1 out=$2 skip=${skip:-0}
  shift 2
  start_xvfb
  start_on_display "$@"
  local waited=0
  until grep -q "first frame presented" "$out" 2>/dev/null; do
    sleep 0.01
    waited=$((waited + 1))
    if [ $waited -gt 3000 ] || ! kill -0 "$app_pid" 2>/dev/null; then
      echo "$(basename "$0"): $name presented no frame" >&2
      cat "$work/stderr" >&2
      exit 1
    fi
  done
  local c0 x0 t0 c1 x1 t1 f0=1
  if [ "$skip" != 0 ]; then
    # The count the log gives when the measurement starts (--report-frames).
    sleep "$skip"
    f0=$(grep -ao '[0-9]* frames presented' "$out" | tail -1 | cut -d' ' -f1)
    [ -n "$f0" ] || { echo "$(basename "$0"): $name reported no count at ${skip}s" >&2; exit 1; }
  fi
  c0=$(ticks "$app_pid"); x0=$(ticks "$xvfb_pid"); t0=$(date +%s.%N)
  sleep "$seconds"
  local f1=""
  [ "$skip" != 0 ] && f1=$(grep -ao '[0-9]* frames presented' "$out" | tail -1 | cut -d' ' -f1)
  c1=$(ticks "$app_pid"); x1=$(ticks "$xvfb_pid"); t1=$(date +%s.%N)
  kill -TERM "$app_pid"
  wait "$app_pid" || true
  app_pid=""
  stop_xvfb
  local frames
  frames=${f1:-$(grep -ao '[0-9]* frames presented' "$out" | tail -1 | cut -d' ' -f1)}
  [ -n "$frames" ] || { echo "$(basename "$0"): $name did not report its frames" >&2; exit 1; }
  # The first frame (or the count at the skip) is the start of the measurement.
  awk -v f="$frames" -v f0="$f0" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" -v hz="$tick" \
    'BEGIN { n = f - f0; printf "%.2f %.3f %.3f\n", n / (t1 - t0), (c1 - c0) / hz * 1000 / n, (x1 - x0) / hz * 1000 / n }' \
    >>"$work/$name"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# "min/median/max" of the numbers on the input, one a line.
spread() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (!NR) { print "-"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s/%s/%s\n", v[1], m, v[NR]
  }'
}
