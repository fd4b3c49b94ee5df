#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and demos with.
# Does nothing when they are all present already.
set -euo pipefail
PACKAGES=(
  build-essential cmake clang libclang-rt-dev clang-format clang-tidy python3
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  iproute2 tcpdump nftables xvfb xdotool x11-utils fonts-wqy-microhei
  at-spi2-core python3-pyatspi dbus weston qt6-wayland
  dpkg-dev lintian desktop-file-utils appstream
  ansible-core python3-jsonschema
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
