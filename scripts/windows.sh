#!/usr/bin/env bash
# Builds the Windows deliverables and tests them under 32-bit Wine.
#   scripts/windows.sh [LINUX_BUILD]
# Installs what is missing, cross-builds the libraries (cached outside the
# checkout), builds QuarvelM.32.dll in build-win/, and runs
# scripts/windows-test.sh against the Linux build (default build/, which
# scripts/test.sh makes). Prints the time of each stage.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux_build=${1:-$root/build}
cd "$root"

stage() {
  local name=$1 start
  shift
  start=$(date +%s)
  "$@"
  echo "windows: $name took $(( $(date +%s) - start )) s" >&2
}

stage "installing" bash scripts/install-windows-deps.sh
deps=""
find_deps() { deps=$(bash scripts/build-windows-deps.sh | tail -n 1); }
stage "the libraries" find_deps
build_dll() {
  mkdir -p build-win
  cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/windows-i686.cmake -DQUARVEL_WINDOWS_DEPS="$deps" > build-win/configure.log 2>&1 ||
    { cat build-win/configure.log; return 1; }
  ninja -C build-win QuarvelM32 vennick test_foxpro > build-win/build.log 2>&1 || { tail -n 50 build-win/build.log; return 1; }
}
stage "building the DLL" build_dll
stage "the test machine" bash scripts/windows-test-vm.sh prepare > /dev/null
stage "the Wine tests" bash scripts/windows-test.sh build-win "$linux_build"
