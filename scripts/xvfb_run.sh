#!/usr/bin/env bash
# Runs a desktop test program on a private X server: Xvfb with a 1920 x 1080
# screen (QUORVANE_XVFB_SCREEN, e.g. 1600x1000x24, gives another) and Mesa's
# software OpenGL (llvmpipe), so real windows, OpenGL views and screen grabs
# work without a display. Listing the tests needs no server.
# llvmpipe draws with two threads unless LP_NUM_THREADS says otherwise: one
# per core (its default) spends a quarter more processor time per frame, and
# the tests run side by side.
set -u
for argument in "$@"; do
  case "$argument" in
    --gtest_list_tests*) exec env QT_QPA_PLATFORM=offscreen "$@" ;;
  esac
done
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "xvfb_run.sh: Xvfb is not installed (scripts/install-deps.sh --test installs it)" >&2
  exit 1
fi
folder=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-xvfb-XXXXXX")
# Xvfb picks a free display number and writes it to descriptor 3. Servers
# started at the same moment by parallel tests now and then fail to compile
# their keymap and quit: such a start is tried again.
display=
for attempt in 1 2 3; do
  : >"$folder/display"
  Xvfb -displayfd 3 -screen 0 "${QUORVANE_XVFB_SCREEN:-1920x1080x24}" -nolisten tcp +extension GLX -noreset \
    3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
  server=$!
  for _ in $(seq 1 300); do
    [ -s "$folder/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  display=$(head -n1 "$folder/display" 2>/dev/null)
  [ -n "$display" ] && break
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  sleep "0.$((RANDOM % 9 + 1))"
done
if [ -z "$display" ]; then
  echo "xvfb_run.sh: Xvfb did not start" >&2
  cat "$folder/xvfb.log" >&2
  rm -rf "$folder"
  exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
  LP_NUM_THREADS="${LP_NUM_THREADS:-2}" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$folder"
exit $status
