# A home of the test run's own under the build tree, sourced by test.sh and
# tsan.sh. The tests see it as HOME, with its data folder as XDG_DATA_HOME;
# every test that writes player data has a user folder of its own elsewhere,
# so the home comes out of the run as empty as it went in, and the
# developer's own home (where desktop programs write all the time) is never
# looked at. Library caches (Mesa's shader cache, fontconfig's) go beside it.
# The builds keep the developer's home: ccache has its cache and settings there.
#   run_home_enter FOLDER  an empty FOLDER/home, and FOLDER/cache
#   in_run_home CMD...     CMD with the run's home (as it is without one)
#   run_home_check         fails, naming what the tests wrote into the home

run_home_enter() {
  VX_RUN_HOME="$1/home"
  VX_RUN_CACHE="$1/cache"
  rm -rf "$VX_RUN_HOME"
  mkdir -p "$VX_RUN_HOME" "$VX_RUN_CACHE"
  export VX_RUN_HOME VX_RUN_CACHE
}

in_run_home() {
  if [ -z "${VX_RUN_HOME:-}" ]; then
    "$@"
    return
  fi
  HOME="$VX_RUN_HOME" XDG_DATA_HOME="$VX_RUN_HOME/.local/share" XDG_CONFIG_HOME="$VX_RUN_HOME/.config" \
    XDG_STATE_HOME="$VX_RUN_HOME/.local/state" XDG_CACHE_HOME="$VX_RUN_CACHE" "$@"
}

run_home_check() {
  local written
  written=$(cd "$VX_RUN_HOME" && find . -mindepth 1 -print | sed 's|^\./||' | head -n 20)
  if [ -n "$written" ]; then
    echo "the tests wrote into the run's home $VX_RUN_HOME, outside any user folder of their own:" >&2
    echo "$written" >&2
    return 1
  fi
}
