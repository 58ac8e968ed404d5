#!/usr/bin/env bash
# Builds the release tree and runs every benchmark of bench/. Each figure is
# printed with its counters; "ratio" is always against a baseline of the same run.
# Extra arguments go to Google Benchmark (for example --benchmark_filter=Xml).
# VX_BENCH_BUILD_DIR names another release tree than build/; VX_BENCH_SKIP_SETUP=1
# skips the package set-up.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${VX_BENCH_BUILD_DIR:-build}
if [ "${VX_BENCH_SKIP_SETUP:-0}" != 1 ]; then bash scripts/setup.sh; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" vx_bench
# OpenAL Soft reads its backend once per process, before the first device
# opens: the null backend for every benchmark (the binary chooses it too).
export ALSOFT_DRIVERS=null
exec "$build/bench/vx_bench" --benchmark_counters_tabular=true "$@"
