#!/usr/bin/env bash
# The deep fuzz run: builds the fuzz targets with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer (build-fuzz, through ccache) and
# runs each one for the given number of seconds (default 30), $JOBS at once,
# on a copy of its seed corpus fuzz/corpus/<target>/. Fails when a target
# finds a crash; its input is kept in <build>/fuzz-findings/<target>/.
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

configure -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_FUZZ=ON -DQUORVANE_BUILD_BENCH=OFF >/dev/null
# Only the targets and the libraries they link, not the whole tree.
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"
"$ROOT_DIR/scripts/fuzz_targets.sh" "$BUILD_DIR" "$seconds" "$JOBS"
