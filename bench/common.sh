# shellcheck shell=bash disable=SC2034
# (`status` is read by the script that sources this file.)
# Sourced by the benchmark scripts.

# Installs the build's packages, configures a Release tree if there is none yet, and builds the
# targets a benchmark runs, with at most eight jobs.
#   release_build BUILD_DIR [-DOPTION=VALUE ...] -- TARGET...
# The options are for a tree configured here; an existing tree is kept as it is.
release_build() {
  local build_dir=$1
  shift
  local options=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  [ "${1:-}" = -- ] && shift
  bash scripts/deps.sh >/dev/null
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake --preset release -B "$build_dir" "${options[@]}" >/dev/null
  fi
  local jobs
  jobs=$(nproc)
  [ "$jobs" -le 8 ] || jobs=8
  cmake --build "$build_dir" -j"$jobs" --target "$@" >/dev/null
}

# verdict OK_EXPRESSION (Python): prints PASS or FAIL, and remembers a failure in `status`, which
# the script exits with.
status=0
verdict() {
  if python3 -c "import sys; sys.exit(0 if ($1) else 1)"; then
    echo PASS
  else
    status=1
    echo FAIL
  fi
}
