#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
#   scripts/setup.sh              the build and the game
#   scripts/setup.sh --tests      also the tests' compiler (clang, whose libFuzzer the
#                                 same build's fuzz targets link), its linker, and
#                                 what the balancing script's own test draws with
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
case "${1:-}" in
  "") ;;
  --balance) packages+=(python3 python3-matplotlib) ;;
  --tests) packages+=(clang-14 libclang-rt-14-dev lld-14 python3 python3-matplotlib) ;;
  *)
    echo "setup: unknown option $1 (known: --tests, --balance)" >&2
    exit 2
    ;;
esac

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
