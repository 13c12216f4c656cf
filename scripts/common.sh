# Shared by the entry scripts: where the tree is, where it builds, and how.
ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${QUORVANE_BUILD_DIR:-$ROOT_DIR/build}
JOBS=${JOBS:-$(nproc)}

# Lets a clean clone in another folder reuse objects compiled from this one.
export CCACHE_BASEDIR=$ROOT_DIR
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}

timed() {
  local label=$1; shift
  local start=$SECONDS
  "$@"
  local rc=$?
  echo "== $label took $((SECONDS - start)) s"
  return $rc
}

configure() {
  cmake -S "$ROOT_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_BENCH=ON "$@"
}
