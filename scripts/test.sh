#!/usr/bin/env bash
# Installs what is missing, the tests' own peers with it, builds the whole
# tree once and runs every test, the replay of each fuzz target's corpus
# among them; then, in a build with libFuzzer, fuzzes every target within
# one fixed total time.
#
# With clang (installed by install-deps) the libraries carry libFuzzer's
# coverage, so the tests and the fuzz targets run the same objects; without it
# the build is GCC's and the fuzz targets only replay their corpus.
# QUORVANE_FUZZ_BUDGET is the fuzz step's total wall-clock time in seconds
# (default 240): the targets run $JOBS at once and share it equally, at least
# 5 s each.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
budget=${QUORVANE_FUZZ_BUDGET:-240}

timed "install" "$ROOT_DIR/scripts/install-deps.sh" --test
compilers=()
if command -v clang++ >/dev/null 2>&1; then
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
timed "configure" configure "${compilers[@]}" -DQUORVANE_WERROR=ON
timed "build" cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
# Most of the suite's long tests wait on a backend at 100 frames a second, on
# a protocol's timers or on an X server rather than compute: on two cores
# four times as many run at once, on up to four twice as many
# (QUORVANE_TEST_JOBS sets the number).
test_jobs=${QUORVANE_TEST_JOBS:-$((JOBS <= 2 ? JOBS * 4 : (JOBS <= 4 ? JOBS * 2 : JOBS)))}
timed "test" ctest -j"$test_jobs" --output-on-failure

# The configure step found libFuzzer (clang with its runtime) and linked the targets with it.
if grep -q '^QUORVANE_HAVE_LIBFUZZER:INTERNAL=1$' "$BUILD_DIR/CMakeCache.txt"; then
  targets=$(find "$ROOT_DIR/fuzz/corpus" -mindepth 1 -maxdepth 1 -type d | wc -l)
  seconds=$((budget * JOBS / targets))
  if [ "$seconds" -lt 5 ]; then seconds=5; fi
  timed "fuzz" "$ROOT_DIR/scripts/fuzz_targets.sh" "$BUILD_DIR" "$seconds" "$JOBS" short
fi
