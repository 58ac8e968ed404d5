#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer and runs each one for the
# given number of seconds (default 60), starting from its seed corpus.
# Usage: scripts/fuzz.sh [seconds] [target-name-pattern]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-60}
pattern=${2:-}
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_FUZZ=ON \
  -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF >/dev/null
targets=()
for src in fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  if [ -z "$pattern" ] || [[ "$name" == *$pattern* ]]; then targets+=("$name"); fi
done
ninja -C build/fuzz "${targets[@]}"
status=0
for name in "${targets[@]}"; do
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  echo "== $name for ${seconds}s"
  # New inputs go to the work folder; the committed seeds are only read.
  if ! VX_PLATFORM=headless ALSOFT_DRIVERS=null "build/fuzz/fuzz/$name" -max_total_time="$seconds" \
       -artifact_prefix="build/fuzz/$name-" "$work" "fuzz/corpus/$name"; then
    echo "== $name found a failure (see build/fuzz/$name-*)"
    status=1
  fi
done
exit $status
