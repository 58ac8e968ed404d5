#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer and runs each one for the
# given number of seconds (default 60), starting from its seed corpus, in a
# tree of its own (build/libfuzzer). Undefined behaviour stops the run like a
# crash does, so what it finds is kept as an artifact.
# Usage: scripts/fuzz.sh [seconds] [target-name-pattern]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-60}
pattern=${2:-}
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build/libfuzzer -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_FUZZ=ON \
  -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF >/dev/null
targets=()
for src in fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  if [ -z "$pattern" ] || [[ "$name" == *$pattern* ]]; then targets+=("$name"); fi
done
ninja -C build/libfuzzer "${targets[@]}"
status=0
for name in "${targets[@]}"; do
  work="build/libfuzzer/corpus/$name"
  mkdir -p "$work"
  echo "== $name for ${seconds}s"
  # A target's dictionary of tokens, when it has one: fuzz/dict/<name without fuzz_>.dict.
  dict=()
  if [ -f "fuzz/dict/${name#fuzz_}.dict" ]; then dict=("-dict=fuzz/dict/${name#fuzz_}.dict"); fi
  # New inputs go to the work folder; the committed seeds are only read.
  if ! VX_PLATFORM=headless ALSOFT_DRIVERS=null UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
       ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
       "build/libfuzzer/fuzz/$name" -max_total_time="$seconds" "${dict[@]}" \
       -artifact_prefix="build/libfuzzer/$name-" "$work" "fuzz/corpus/$name"; then
    echo "== $name found a failure (see build/libfuzzer/$name-*)"
    status=1
  fi
done
exit $status
