#!/usr/bin/env bash
# Builds the release tree and runs every benchmark of bench/ in rounds (three
# unless VX_BENCH_ROUNDS says otherwise). Each figure is printed with its
# counters, round by round, then as min/median/max over the rounds with the
# date and the load; "ratio" is always against a baseline of the same run.
# Extra arguments go to Google Benchmark (for example --benchmark_filter=Xml).
# VX_BENCH_BUILD_DIR names another release tree than build/; VX_BENCH_SKIP_SETUP=1
# skips the package set-up.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${VX_BENCH_BUILD_DIR:-build}
rounds=${VX_BENCH_ROUNDS:-3}
if [ "${VX_BENCH_SKIP_SETUP:-0}" != 1 ]; then bash scripts/setup.sh; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" vx_bench
# OpenAL Soft reads its backend once per process, before the first device
# opens: the null backend for every benchmark (the binary chooses it too).
export ALSOFT_DRIVERS=null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
started="$(date -u '+%d %B %Y %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
"$build/bench/vx_bench" --benchmark_counters_tabular=true --benchmark_repetitions="$rounds" \
  --benchmark_out="$out" --benchmark_out_format=json "$@" || status=$?
echo
echo "min/median/max of $rounds rounds (from $started, to $(date -u '+%H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores):"
# Every counter of each benchmark over its rounds, and its time per iteration.
jq -r '
  def sig: if . == 0 then 0 else pow(10; 2 - (fabs | log10 | floor)) as $m | (. * $m | round) / $m end;
  def spread: sort | (length) as $n | if $n == 0 then "-" else
    "\(.[0] | sig)/\(if $n % 2 == 1 then .[($n - 1) / 2] else (.[$n / 2 - 1] + .[$n / 2]) / 2 end | sig)/\(.[$n - 1] | sig)" end;
  ["name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions", "repetition_index",
   "threads", "iterations", "real_time", "cpu_time", "time_unit", "error_occurred", "error_message",
   "aggregate_name", "aggregate_unit", "label"] as $fixed
  | [.benchmarks[] | select(.run_type == "iteration" and (.error_occurred | not))]
  | group_by(.run_name)[]
  | "  \(.[0].run_name): cpu_time \([.[].cpu_time] | spread) \(.[0].time_unit)"
    + ([.[0] | keys_unsorted[] | select(. as $k | $fixed | index($k) | not)] as $counters
       | . as $runs | [$counters[] | . as $c | " \($c) \([$runs[][$c]] | map(select(type == "number")) | spread)"] | join(","))
' "$out"
exit "$status"
