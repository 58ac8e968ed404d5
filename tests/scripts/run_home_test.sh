#!/usr/bin/env bash
# The home scripts/test.sh gives its run (scripts/run-home.sh): the tests see
# it and nothing else, a desktop program writing into the developer's own data
# folder meanwhile does not fail the run, a test writing into the run's home
# outside a user folder of its own does, and a new run starts empty.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The developer's own home, with a data folder that desktop programs use.
mkdir -p "$work/developer/.local/share"
export HOME="$work/developer"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME VX_RUN_HOME VX_RUN_CACHE
source "$root/scripts/run-home.sh"
in_run_home sh -c '[ "$HOME" = "'"$work"'/developer" ]' || fail "without a run's home a command keeps the caller's"

run_home_enter "$work/run"
in_run_home sh -c '[ "$HOME" = "$VX_RUN_HOME" ] && [ "$XDG_DATA_HOME" = "$VX_RUN_HOME/.local/share" ] &&
  [ "$XDG_CONFIG_HOME" = "$VX_RUN_HOME/.config" ] && [ "${XDG_CACHE_HOME#$VX_RUN_HOME}" = "$XDG_CACHE_HOME" ]' ||
  fail "the tests see the run's home, and library caches go beside it"

# A test with a user folder of its own, a library cache, and a desktop program
# writing into the developer's data folder all the while: the run passes.
in_run_home sh -c 'mkdir -p "$1/Acme/Garden" && echo log >"$1/Acme/Garden/log.vxlog"' _ "$work/own-data"
in_run_home sh -c 'mkdir -p "$XDG_CACHE_HOME/mesa_shader_cache" && echo x >"$XDG_CACHE_HOME/mesa_shader_cache/index"'
echo recent >"$work/developer/.local/share/recently-used.xbel"
run_home_check || fail "a clean run failed"

# A test that falls back on the home's data folder fails the run, named.
in_run_home sh -c 'mkdir -p "$XDG_DATA_HOME/Acme/Garden" && echo log >"$XDG_DATA_HOME/Acme/Garden/log.vxlog"'
if out=$(run_home_check 2>&1); then fail "a test wrote into the run's home and the run passed"; fi
grep -q "^.local/share/Acme/Garden/log.vxlog$" <<<"$out" || fail "the file is not named: $out"

# Any other file in the home, too.
run_home_enter "$work/run"
run_home_check || fail "a new run does not start with an empty home"
in_run_home sh -c 'echo x >"$HOME/.bash_history"'
run_home_check 2>/dev/null && fail "a file in the run's home went unnoticed"
echo "run home: all cases passed"
