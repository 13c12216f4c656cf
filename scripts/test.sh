#!/usr/bin/env bash
# Installs what is missing, builds the whole tree and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

timed "install" "$ROOT_DIR/scripts/install-deps.sh"
timed "configure" configure
timed "build" cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
timed "test" ctest -j"$JOBS" --output-on-failure
if command -v clang++ >/dev/null 2>&1; then timed "fuzz" "$ROOT_DIR/scripts/fuzz.sh" 30; fi
