# Shared by the entry scripts: where the tree is, where it builds, and how.
ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${QUORVANE_BUILD_DIR:-$ROOT_DIR/build}
JOBS=${JOBS:-$(nproc)}

# Lets a clean clone in another folder reuse objects compiled from this one.
export CCACHE_BASEDIR=$ROOT_DIR
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
# Precompiled headers stay cacheable: ccache hashes the header itself rather
# than trusting its time stamps and the macros it defines.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}

# Every timed step is also listed in a summary printed when the script ends,
# whether it succeeded or a step failed.
QUORVANE_TIMINGS=()

# Milliseconds of CPU (user + sys) that the shell's finished children, and so
# every process of a timed step, have used so far; left in CHILD_CPU_MS.
# "times" runs in this shell: in a subshell it would count nothing.
child_cpu_ms() {
  local file line field total=0
  file=$(mktemp)
  times >"$file"
  { read -r line; read -r line; } <"$file"
  rm -f "$file"
  for field in $line; do
    [[ $field =~ ^([0-9]+)m([0-9]+)\.([0-9]+)s$ ]] || continue
    total=$((total + (10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}) * 1000 + 10#${BASH_REMATCH[3]}))
  done
  CHILD_CPU_MS=$total
}

timed() {
  local label=$1; shift
  local start=$SECONDS
  local rc=0
  child_cpu_ms
  local cpu_start=$CHILD_CPU_MS
  "$@" || rc=$?
  child_cpu_ms
  local line="$label took $((SECONDS - start)) s, CPU $(((CHILD_CPU_MS - cpu_start + 500) / 1000)) s (user + sys)"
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
