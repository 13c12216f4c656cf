#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz, through ccache) and runs
# each one for the given number of seconds (default 30) on a copy of its seed
# corpus fuzz/corpus/<target>/, so a run never changes the tree. Fails when a
# target finds a crash; its input is kept in <build>/fuzz-findings/<target>/.
# QUORVANE_FUZZ_BUILD_DIR names the build folder.
set -euo pipefail
seconds=${1:-30}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BUILD_DIR=${QUORVANE_FUZZ_BUILD_DIR:-$ROOT_DIR/build-fuzz}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT_DIR/$BUILD_DIR ;; esac

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed" >&2
  exit 1
fi

mapfile -t targets < <(find "$ROOT_DIR/fuzz/corpus" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)

CC=clang CXX=clang++ configure -DQUORVANE_FUZZ=ON -DQUORVANE_BUILD_BENCH=OFF >/dev/null
# Only the targets and the libraries they link, not the whole tree.
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
  corpus=$work/$target/corpus
  findings=$work/$target/findings
  mkdir -p "$corpus" "$findings"
  cp -r "$ROOT_DIR/fuzz/corpus/$target/." "$corpus/"
  binary=$BUILD_DIR/fuzz/$target
  if [ ! -x "$binary" ]; then
    echo "fuzz: $target was not built" >&2
    failed+=("$target")
    continue
  fi
  # The transport targets open sockets: a private network namespace keeps them off the machine's network.
  if "$ROOT_DIR/scripts/netns_run.sh" "$binary" "$corpus" -max_total_time="$seconds" -timeout=25 \
      -rss_limit_mb=4096 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" \
      >"$work/$target/log" 2>&1; then
    echo "fuzz: $target ran clean for $seconds s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
      "$work/$target/log" | grep -o '[0-9]*$' || echo '?') inputs)"
  else
    failed+=("$target")
    kept=$BUILD_DIR/fuzz-findings/$target
    mkdir -p "$kept"
    cp -r "$findings/." "$kept/"
    echo "fuzz: $target FOUND A CRASH (inputs kept in $kept)" >&2
    grep -v '^#' "$work/$target/log" | tail -n 60 >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: crashes in ${failed[*]}" >&2
  exit 1
fi
