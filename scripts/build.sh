#!/usr/bin/env bash
# Installs what the build needs, configures and builds.
#   scripts/build.sh            release build in build/
#   scripts/build.sh --sanitize AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build
flags=(-DQUARVEL_SANITIZE=OFF)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags=(-DQUARVEL_SANITIZE=ON -DQUARVEL_BENCH=OFF)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
ninja -C "$dir" -j"$(nproc)" >&2
echo "$dir"
