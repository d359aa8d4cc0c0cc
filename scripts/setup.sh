#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
#   scripts/setup.sh              the build, the game and its tests
#   scripts/setup.sh --balance    also what scripts/balance.sh draws its report with
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev
  librecast-dev libbullet-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libstb-dev fonts-dejavu-core
  libegl-mesa0 libgl1-mesa-dri libglx-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev
)
if [ "${1:-}" = --balance ]; then
  packages+=(python3 python3-matplotlib)
elif [ $# -gt 0 ]; then
  echo "setup: unknown option $1 (known: --balance)" >&2
  exit 2
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
