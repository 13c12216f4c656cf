#!/usr/bin/env bash
# Runs a command in a private network namespace with only loopback, multicast
# enabled on it and 239.0.0.0/8 routed to it. Runs the command directly where
# namespaces are not allowed (not root, no capability). A namespace refused
# for want of memory or at the kernel's limit (a loaded machine) is asked for
# again and, failing that, the command does not run: in the host's network its
# ports would meet those of the other tests.
set -u
if [ "${QUORVANE_IN_NETNS:-}" != "1" ] && command -v unshare >/dev/null 2>&1; then
  wait_seconds=${QUORVANE_NETNS_WAIT_SECONDS:-120}
  start=$SECONDS
  while true; do
    if refusal=$(LC_ALL=C unshare -n true 2>&1); then
      exec unshare -n -- env QUORVANE_IN_NETNS=1 "$0" "$@"
    fi
    case "$refusal" in
      *"Cannot allocate memory"* | *"No space left on device"* | *"Resource temporarily unavailable"* | \
        *"Too many users"*) ;;
      *) break ;;  # not allowed here: the host's network it is
    esac
    if [ $((SECONDS - start)) -ge "$wait_seconds" ]; then
      echo "netns_run: no private network namespace after ${wait_seconds} s: $refusal" >&2
      exit 125
    fi
    sleep 1
  done
fi
if [ "${QUORVANE_IN_NETNS:-}" = "1" ]; then
  ip link set lo up 2>/dev/null
  ip link set lo multicast on 2>/dev/null
  ip route add 239.0.0.0/8 dev lo 2>/dev/null
  ip route add 255.255.255.255/32 dev lo 2>/dev/null
  export TRANSPORT_IP=127.0.0.1
fi
exec "$@"
