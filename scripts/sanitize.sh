#!/usr/bin/env bash
# Builds the tree with a sanitizer and runs the tests under it:
#   scripts/sanitize.sh address   AddressSanitizer and UndefinedBehaviorSanitizer, every test
#   scripts/sanitize.sh thread    ThreadSanitizer, the tests of the areas whose threads meet (below)
# QUORVANE_BUILD_DIR names the build folder (default build-<sanitizer>).
set -euo pipefail
kind=${1:-}
case "$kind" in
  address) tests=() ;;
  # The areas whose threads meet: the transport, the actors (the backend
  # program, core, runtime, modules, route), the point-cloud generation with its
  # resample thread, the camera access with its capture threads, the SDK
  # servers and the SDK client, the accelerator link, the output protocols'
  # workers, the system services, the desktop logic and the camera
  # library's threads.
  thread) tests=(-L '^(transport|Vek|core|runtime|modules|route|stripcam|desktop_logic|generation|camera|sdk_server|sdk|accelerator|protocol|system)$') ;;
  *) echo "usage: $0 address|thread" >&2; exit 2 ;;
esac
QUORVANE_BUILD_DIR=${QUORVANE_BUILD_DIR:-build-$kind}
# The build runs each test program once to list its tests: the libraries it
# loads and that are not built with the sanitizer (a point-cloud library's
# device drivers, say) must not stop the build with their own reports.
if [ "$kind" = thread ]; then
  export TSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/sanitizers/tsan.supp:second_deadlock_stack=1:ignore_noninstrumented_modules=1"
fi
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT_DIR/$BUILD_DIR ;; esac

timed "install" "$ROOT_DIR/scripts/install-deps.sh" --test
timed "configure" configure -DQUORVANE_SANITIZE="$kind" -DQUORVANE_BUILD_BENCH=OFF
timed "build" cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
timed "test" ctest -j"$JOBS" --output-on-failure "${tests[@]}"
