#!/usr/bin/env bash
# Builds the release tree and runs every benchmark of bench/. Each figure is
# printed with its counters; "ratio" is always against a baseline of the same run.
# Extra arguments go to Google Benchmark (for example --benchmark_filter=Xml).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF >/dev/null
ninja -C build vx_bench
exec ./build/bench/vx_bench --benchmark_counters_tabular=true "$@"
