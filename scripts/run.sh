#!/usr/bin/env bash
# Installs what is missing, builds, prepares the data folder run/ and starts
# the backend on it in the foreground (Ctrl-C ends it).
set -euo pipefail
# A build folder of its own (QUORVANE_RUN_BUILD_DIR): the test command's build
# in build/ carries libFuzzer's coverage, the backend that runs does not.
QUORVANE_BUILD_DIR=${QUORVANE_RUN_BUILD_DIR:-build-run}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT_DIR/$BUILD_DIR ;; esac

RUN_DIR=${QUORVANE_RUN_DIR:-$ROOT_DIR/run}

"$ROOT_DIR/scripts/install-deps.sh"
configure -DQUORVANE_FUZZ_COVERAGE=OFF -DQUORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target Vek stripcam stripcam_write_exparam

mkdir -p "$RUN_DIR/data/logs" "$RUN_DIR/Data/Vek" "$RUN_DIR/Data/Localization"
# Default settings files are written only when missing, so edits survive.
if [ -d "$ROOT_DIR/backend/data" ]; then
  cp -rn "$ROOT_DIR/backend/data/." "$RUN_DIR/"
fi

# The reconstruction's factory calibration: on a PC it describes the simulated
# head, and a calibration written on a real head is never overwritten.
if [ ! -f "$RUN_DIR/Data/Vek/exparam.txt" ]; then
  "$BUILD_DIR/stripcam/stripcam_write_exparam" "$RUN_DIR/Data/Vek/exparam.txt"
fi

echo "Starting Vek on $RUN_DIR (log: $RUN_DIR/data/logs/rotating.txt)"
cd "$BUILD_DIR/backend/src/Vek"
exec ./Vek --root_dir "$RUN_DIR" --camera_lib_dir "$BUILD_DIR/stripcam"
