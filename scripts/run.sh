#!/usr/bin/env bash
# Installs what is missing, builds, prepares the data folder run/ and starts
# the backend on it. With a display (DISPLAY or WAYLAND_DISPLAY set) the
# desktop program starts too and connects to it by itself; without one, or
# with QUORVANE_RUN_DESKTOP=0, the backend runs alone in the foreground.
# Ctrl-C stops the desktop program, then the backend.
#
# QUORVANE_RUN_PREBUILT=<build folder> runs what that folder holds as it is:
# nothing is installed, configured or built (the run command's own test).
set -euo pipefail
# A build folder of its own (QUORVANE_RUN_BUILD_DIR): the test command's build
# in build/ carries libFuzzer's coverage, the backend that runs does not.
QUORVANE_BUILD_DIR=${QUORVANE_RUN_PREBUILT:-${QUORVANE_RUN_BUILD_DIR:-build-run}}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
if [ -n "${QUORVANE_RUN_PREBUILT:-}" ]; then
  BUILD_DIR=$(cd "$QUORVANE_RUN_PREBUILT" && pwd)
fi
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT_DIR/$BUILD_DIR ;; esac

RUN_DIR=${QUORVANE_RUN_DIR:-$ROOT_DIR/run}

desktop=0
if [ "${QUORVANE_RUN_DESKTOP:-1}" != 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  desktop=1
fi
FRONTEND=$BUILD_DIR/frontend/src/quorvane_frontend

if [ -z "${QUORVANE_RUN_PREBUILT:-}" ]; then
  "$ROOT_DIR/scripts/install-deps.sh"
  configure -DQUORVANE_FUZZ_COVERAGE=OFF -DQUORVANE_BUILD_BENCH=OFF >/dev/null
  targets=(Vek stripcam stripcam_write_exparam)
  if [ $desktop -eq 1 ]; then
    targets+=(quorvane_frontend)
  fi
  cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"
elif [ $desktop -eq 1 ] && [ ! -x "$FRONTEND" ]; then
  echo "run.sh: $FRONTEND is not built" >&2
  exit 1
fi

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

vek_command=(./Vek --root_dir "$RUN_DIR" --camera_lib_dir "$BUILD_DIR/stripcam")
echo "Starting Vek on $RUN_DIR (log: $RUN_DIR/data/logs/rotating.txt)"
cd "$BUILD_DIR/backend/src/Vek"
if [ $desktop -eq 0 ]; then
  exec "${vek_command[@]}"
fi

# The address the backend announces and the desktop program connects to: the
# transport's own when it is set, else the first global IPv4 address of an
# interface that is up. Both programs' transports then take that address.
host_address() {
  local address
  address=$(ip -4 -o addr show up scope global 2>/dev/null | awk '{ sub("/.*", "", $4); print $4; exit }')
  echo "${address:-127.0.0.1}"
}
export TRANSPORT_IP=${TRANSPORT_IP:-$(host_address)}

# Each program in a process group of its own: Ctrl-C reaches this script
# alone, which stops the desktop program first (it would start itself again
# at the start page when it lost the backend) and then the backend.
set -m
"${vek_command[@]}" &
vek=$!
DESKTOP_LOG=$RUN_DIR/data/logs/desktop.txt
echo "Starting the desktop program for the sensor at $TRANSPORT_IP (log: $DESKTOP_LOG)"
"$FRONTEND" "$TRANSPORT_IP" >"$DESKTOP_LOG" 2>&1 &
desktop_pid=$!
set +m

# Waits up to $2 seconds for process $1 to end, then kills it; its status.
end_of() {
  local pid=$1 seconds=$2 status=0
  for _ in $(seq 1 $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "run.sh: process $pid did not end within $seconds s; killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || status=$?
  return $status
}

# The desktop program closes on SIGTERM as its window's close does, with status 0.
stop_desktop() {
  if [ -n "$desktop_pid" ]; then
    local status=0
    kill -TERM "$desktop_pid" 2>/dev/null || true
    end_of "$desktop_pid" 10 || status=$?
    echo "The desktop program ended (status $status)"
    desktop_pid=
  fi
}

stop_all() {
  trap '' INT TERM
  echo "Stopping the desktop program, then Vek"
  stop_desktop
  local status=0
  kill -INT "$vek" 2>/dev/null || true
  end_of "$vek" 60 || status=$?
  echo "Vek ended (status $status)"
  exit $status
}
trap stop_all INT TERM

while kill -0 "$vek" 2>/dev/null; do
  wait -n || true
  if [ -n "$desktop_pid" ] && ! kill -0 "$desktop_pid" 2>/dev/null; then
    desktop_status=0
    wait "$desktop_pid" 2>/dev/null || desktop_status=$?
    desktop_pid=
    echo "The desktop program ended (status $desktop_status); Vek goes on (Ctrl-C stops it)"
  fi
done
status=0
wait "$vek" || status=$?
echo "Vek ended (status $status); stopping the desktop program"
stop_desktop
exit $status
