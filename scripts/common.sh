# Shared by the entry scripts: where the tree is, where it builds, and how.
ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${QUORVANE_BUILD_DIR:-$ROOT_DIR/build}
JOBS=${JOBS:-$(nproc)}

# Lets a clean clone in another folder reuse objects compiled from this one.
export CCACHE_BASEDIR=$ROOT_DIR
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}

# Every timed step is also listed in a summary printed when the script ends,
# whether it succeeded or a step failed.
QUORVANE_TIMINGS=()
timed() {
  local label=$1; shift
  local start=$SECONDS
  local rc=0
  "$@" || rc=$?
  local line="$label took $((SECONDS - start)) s"
  if [ $rc -ne 0 ]; then
    line="$line (failed with status $rc)"
  fi
  echo "== $line"
  QUORVANE_TIMINGS+=("$line")
  return $rc
}

print_timings() {
  [ ${#QUORVANE_TIMINGS[@]} -eq 0 ] && return
  echo "== summary"
  local line
  for line in "${QUORVANE_TIMINGS[@]}"; do
    echo "   $line"
  done
}
trap print_timings EXIT

configure() {
  cmake -S "$ROOT_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_BENCH=ON "$@"
}
