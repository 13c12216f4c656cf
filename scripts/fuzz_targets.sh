#!/usr/bin/env bash
# Runs libFuzzer on every fuzz target of a build:
#   scripts/fuzz_targets.sh <build folder> <seconds per target> <targets at once> [short]
# "short" (the test command's budgeted step) adds the flags of
# fuzz/short_run_options/<target>, where a target has one.
# The targets are the folders of fuzz/corpus. Each runs on a copy of its seed
# corpus, which it replays in full before mutating, so a run never changes the
# tree. A target that finds a crash fails the run; its inputs are kept in
# <build>/fuzz-findings/<target>/ and its log's tail is printed.
set -euo pipefail
build_dir=$1
seconds=$2
parallel=$3
short=${4:-}
root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

mapfile -t targets < <(find "$root_dir/fuzz/corpus" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
# The targets' files (the store targets write and read theirs for every
# input) go to a memory file system where the machine has one.
scratch=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
work=$(mktemp -d "$scratch/quorvane-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
export TMPDIR=$work/tmp
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
# Leaks inside third-party libraries (fontconfig's caches, Qt's offscreen
# screen) are named there; any other leak still fails the target.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root_dir/cmake/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Leaves the target's exit status in $work/<target>/status.
fuzz_one() {
  local target=$1
  local dir=$work/$target
  mkdir -p "$dir/corpus" "$dir/findings"
  cp -r "$root_dir/fuzz/corpus/$target/." "$dir/corpus/"
  local rc=0
  local extra=()
  if [ "$short" = short ] && [ -f "$root_dir/fuzz/short_run_options/$target" ]; then
    mapfile -t extra < <(grep -v '^#' "$root_dir/fuzz/short_run_options/$target" | grep -v '^$')
  fi
  # The transport targets open sockets: a private network namespace keeps them off the machine's network.
  "$root_dir/scripts/netns_run.sh" "$build_dir/fuzz/$target" "$dir/corpus" -max_total_time="$seconds" \
    -timeout=25 -rss_limit_mb=4096 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
    "${extra[@]}" >"$dir/log" 2>&1 || rc=$?
  echo "$rc" >"$dir/status"
}

for target in "${targets[@]}"; do
  if [ ! -x "$build_dir/fuzz/$target" ]; then
    echo "fuzz: $target was not built" >&2
    exit 1
  fi
done

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  fuzz_one "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  log=$work/$target/log
  if [ "$(cat "$work/$target/status")" = 0 ]; then
    inputs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz: $target ran clean for $seconds s ($inputs inputs)"
  else
    failed+=("$target")
    kept=$build_dir/fuzz-findings/$target
    mkdir -p "$kept"
    cp -r "$work/$target/findings/." "$kept/"
    echo "fuzz: $target FOUND A CRASH (inputs kept in $kept)" >&2
    grep -v '^#' "$log" | tail -n 60 >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: crashes in ${failed[*]}" >&2
  exit 1
fi
