#!/usr/bin/env bash
# Builds the test tree under ThreadSanitizer and runs the tests that start
# threads: the thread pool, the sound pool and its refill worker, the device
# opened ahead, device changes, the audio manager, the video decode tasks, the
# pictures decoded ahead, the log's muted threads, and the saved games' writer
# with the saves, profiles and game window that wait for it.
#   scripts/tsan.sh [build folder, default build/tsan] [extra cmake options]
# VX_JOBS caps the parallel compiles and tests (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${1:-build/tsan}
shift || true
jobs=${VX_JOBS:-$(nproc)}
# The tests run in the home scripts/test.sh gives its run, when it calls.
source scripts/run-home.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=thread -DVX_BUILD_BENCH=OFF "$@" >/dev/null
binaries=(test_core test_platform test_sound test_video test_graphics test_game)
ninja -C "$build" -j "$jobs" "${binaries[@]}"

# OpenAL Soft's own races stay suppressed (tests/tsan.supp says why that
# hides none of ours). A report fails its test.
tsan="suppressions=$root/tests/tsan.supp halt_on_error=1 exitcode=66 second_deadlock_stack=1"
suites=(ThreadPoolTest ThreadPoolStress ThreadPoolPrimitives EventTest LogTest SoundPool SoundEarlyOpen SoundPlayer
  SoundDeviceNotifier SoundMessages AudioManager AudioManagerRepeat WebMVideoTest DemoVideoTest VideoFactoryTest
  ImageFileTest CursorFilesAhead SaveFileWriter SavedGameTest ProfileStore GameWindowTest)
regex="^($(IFS='|'; echo "${suites[*]}"))\\."
filter="$(IFS=:; echo "${suites[*]/%/.*}")"

# A device change holds the pool lock and every slot lock at once, past the
# 64 locks a thread may hold under the deadlock detector: the runs over the
# whole pool leave detection off. Each case in a process of its own ...
export TSAN_OPTIONS="$tsan detect_deadlocks=0"
in_run_home ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error --timeout 600 -R "$regex"

# ... then each binary whole, three times over, so that threads a case leaves
# running meet the next ones.
cd "$build/tests"
export VX_PLATFORM=headless ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen
data_home="$(dirname "$PWD")/test-home"
pids=()
for name in "${binaries[@]}"; do
  in_run_home env XDG_DATA_HOME="$data_home" timeout 900 "./$name" --gtest_filter="$filter" --gtest_repeat=3 \
    --gtest_brief=1 >"$name.tsan.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!binaries[@]}"; do
  wait "${pids[$i]}" && continue
  cat "${binaries[$i]}.tsan.log"
  echo "tsan: ${binaries[$i]} failed" >&2
  failed=1
done
[ "$failed" = 0 ]

# The device changes once more on a pool of 8 slots with the detector on, so
# that the order of the pool and slot locks stays checked.
changes='SoundPool.DeviceChange*'
export VX_TEST_SOUND_SLOTS=8 TSAN_OPTIONS="$tsan detect_deadlocks=1"
./test_sound --gtest_list_tests --gtest_filter="$changes" | grep -q '^  '
in_run_home env XDG_DATA_HOME="$data_home" timeout 600 ./test_sound --gtest_filter="$changes" --gtest_brief=1
