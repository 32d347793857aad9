#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh             release build
#   scripts/test.sh --sanitize  the sanitizer build
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir=$(bash "$root/scripts/build.sh" "$@" | tail -n 1)
cd "$root/$dir"
export QUARVEL_REGISTRY="$root/$dir/test-registry.reg"
ctest --output-on-failure -j"$(nproc)"
