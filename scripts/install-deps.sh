#!/usr/bin/env bash
# Installs the Debian packages the tree builds and runs against; with --test
# also what only the tests need (the test command's peers). Idempotent: when
# every package is already present it only runs dpkg queries and returns.
set -euo pipefail

test_peers=0
case "${1:-}" in
  "") ;;
  --test) test_peers=1 ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

packages=(
  build-essential cmake ninja-build ccache lld pkg-config git clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcaf-dev libzmq3-dev cppzmq-dev libjsoncpp-dev libmsgpack-cxx-dev
  libconcurrentqueue-dev libspdlog-dev libfmt-dev libasio-dev libssl-dev libtbb-dev
  libopencv-dev libeigen3-dev libboost-math-dev libboost-system-dev
  liblua5.4-dev libmodbus-dev libsfml-dev zlib1g-dev
  qtbase5-dev qttools5-dev qttools5-dev-tools libvtk9-qt-dev libpcl-dev libimgui-dev libtiff-dev libfreetype-dev
  libpoco-dev libflatbuffers-dev libglew-dev libpugixml-dev libexpat1-dev
  libsingleapplication-dev default-jdk-headless libgl1-mesa-dri libssl-dev
  fonts-wqy-microhei fonts-font-awesome
)

if [ $test_peers -eq 1 ]; then
  # The private X server and network of the tests, the capture dissectors
  # and the PROFINET controller made with scapy.
  packages+=(xvfb iproute2 util-linux tshark python3-scapy)
  # The test peers from the npm registry need node and npm; a machine that
  # has them from elsewhere keeps its own.
  if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

install_debian_packages() {
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
  else
    SUDO=
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another package manager (an unattended upgrade, a second install) may hold
  # the package locks: wait for it instead of failing at once.
  lock_wait=${QUORVANE_APT_LOCK_WAIT:-900}
  apt_opts=(-o "DPkg::Lock::Timeout=$lock_wait")
  deadline=$((SECONDS + lock_wait))
  until $SUDO apt-get "${apt_opts[@]}" update -qq; do
    if [ $SECONDS -ge $deadline ]; then
      echo "apt-get update kept failing for ${lock_wait} s" >&2
      exit 1
    fi
    echo "apt-get update failed (package lock held?), retrying in 10 s" >&2
    sleep 10
  done
  $SUDO apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

if [ ${#missing[@]} -gt 0 ]; then
  install_debian_packages
fi

if [ $test_peers -eq 0 ]; then
  exit 0
fi

# Test peers, exact versions from their lock files; installed again only when
# a lock file changed.
root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for peer in "$root_dir/backend/src/Vek/EthernetIpScanner"; do
  if ! cmp -s "$peer/package-lock.json" "$peer/node_modules/.installed-lock.json"; then
    echo "Installing the test peer in $peer"
    (cd "$peer" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$peer/package-lock.json" "$peer/node_modules/.installed-lock.json"
  fi
done
