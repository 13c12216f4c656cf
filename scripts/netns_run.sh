#!/usr/bin/env bash
# Runs a command in a private network namespace with only loopback, multicast
# enabled on it and 239.0.0.0/8 routed to it. Falls back to running the
# command directly when namespaces are not available (not root).
set -u
if [ "${QUORVANE_IN_NETNS:-}" != "1" ] && command -v unshare >/dev/null 2>&1 \
   && unshare -n true 2>/dev/null; then
  exec unshare -n -- env QUORVANE_IN_NETNS=1 "$0" "$@"
fi
if [ "${QUORVANE_IN_NETNS:-}" = "1" ]; then
  ip link set lo up 2>/dev/null
  ip link set lo multicast on 2>/dev/null
  ip route add 239.0.0.0/8 dev lo 2>/dev/null
  ip route add 255.255.255.255/32 dev lo 2>/dev/null
  export TRANSPORT_IP=127.0.0.1
fi
exec "$@"
