#!/usr/bin/env bash
# Sets up the machine, builds the release game and the sanitized test tree, runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# Screenshots that missed their reference keep the shot and a difference image
# there: cleared for each run, and said at the end, failed or not.
artefacts=build/asan/artefacts
rm -rf "$artefacts"
report_artefacts() {
  if [ -d "$artefacts" ]; then
    echo "screenshot artefacts ($(ls -A "$artefacts" | wc -l) files) kept in $root/$artefacts"
  fi
}
release_pid=""
on_exit() {
  # A failure before the release tests were waited for leaves none running.
  if [ -n "$release_pid" ] && kill -0 "$release_pid" 2>/dev/null; then
    pkill -P "$release_pid" 2>/dev/null || true
    kill "$release_pid" 2>/dev/null || true
  fi
  report_artefacts
}
trap on_exit EXIT

bash scripts/setup.sh
jobs=$(nproc)

# Every C++ file keeps the layout of .clang-format (scripts/format.sh applies it).
bash scripts/format.sh --check

# No circle of includes, and game/play's headers include downwards only.
bash scripts/includes.sh

# Every build here treats a warning in the project's own code as an error.
werror=-DVX_WERROR=ON

# The tests run in a home of the run's own (scripts/run-home.sh), which
# must come out of the run empty: every test has a user folder of its own.
source scripts/run-home.sh
run_home_enter "$root/build/test-run"

# The release game with its program folder at build/demo/, its tests and the
# benchmarks (so they keep building): what players run.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=ON "$werror" >/dev/null
ninja -C build

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}"

# The end-to-end tests and the story on the release build, beside the
# sanitized build and its tests (they wait on the clock and the X server more
# than on the processors). Their output is shown when they end.
release_log=build/release-tests.log
in_run_home ctest --test-dir build -j 3 --output-on-failure --timeout 600 -L '^(e2e|story)$' >"$release_log" 2>&1 &
release_pid=$!
release_done() {
  local status=0
  wait "$release_pid" || status=$?
  echo "release tests (e2e and story):"
  tail -n 40 "$release_log"
  if [ "$status" -ne 0 ]; then
    grep -E "^[0-9]+/[0-9]+ Test .*(Failed|Exception|Timeout|SEGFAULT|Not Run)" "$release_log" || true
    echo "release tests failed (whole output in $root/$release_log)" >&2
  fi
  release_pid=""
  return "$status"
}

# The tests, under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_BUILD_BENCH=OFF "$werror" >/dev/null
ninja -C build/asan
asan_status=0
in_run_home ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 300 -LE '^e2e-alone$' || asan_status=$?
release_status=0
release_done || release_status=$?
if [ "$asan_status" != 0 ] || [ "$release_status" != 0 ]; then exit 1; fi

# The mouse play of the puzzles through the X server in real time, on the
# release build and alone on the machine: its drags follow the game's frames,
# and now and then a bead of the rosary stays short of its string's end, so the
# others go each one ring early (up to half the runs right after the suite,
# cause not found): a failed run gets three more.
in_run_home ctest --test-dir build --output-on-failure --repeat until-pass:4 -L '^e2e-alone$'

# Each test binary once more as a whole, all its cases in one process, so that
# no case depends on the fresh process CTest gives it (tests/support/whole/
# shuts the services down after each case).
whole() {
  (cd build/asan/tests && in_run_home env VX_PLATFORM=headless ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen \
    XDG_DATA_HOME="$root/build/asan/test-home" timeout 900 "$@" --gtest_brief=1)
}
for name in test_platform test_core test_frame test_graphics test_video test_anim test_gui test_scene test_sound test_tools test_game test_e2e; do
  [ -x "build/asan/tests/$name" ] || continue
  echo "whole: $name"
  if [ "$name" = test_sound ]; then
    # OpenAL Soft reads its backend configuration once per process: each
    # SoundWave case writes to a file of its own and each SoundEarlyOpen case
    # chooses a backend of its own, so those run one a process.
    alone='SoundWave.*:SoundEarlyOpen*'
    whole "./$name" --gtest_filter="-$alone"
    mapfile -t wave_cases < <(cd build/asan/tests && ALSOFT_DRIVERS=null "./$name" --gtest_list_tests \
      --gtest_filter="$alone" | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
    [ "${#wave_cases[@]}" -gt 0 ]
    for wave_case in "${wave_cases[@]}"; do
      whole "./$name" --gtest_filter="$wave_case"
    done
  else
    whole "./$name"
  fi
done

# The fuzz corpora once more under clang's sanitizers, which catch pointer
# arithmetic outside an array that GCC's miss. Only the replay programs are built.
cmake -S . -B build/clang-asan -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_BUILD_BENCH=OFF "$werror" >/dev/null
mapfile -t corpus_targets < <(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
ninja -C build/clang-asan "${corpus_targets[@]}"
in_run_home ctest --test-dir build/clang-asan -j "$jobs" --output-on-failure --timeout 300 -R '^corpus\.'

# The threaded tests under ThreadSanitizer (build/tsan/).
bash scripts/tsan.sh build/tsan "$werror"

# Nothing was written into the run's home.
run_home_check
