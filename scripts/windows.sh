#!/usr/bin/env bash
# Builds the Windows deliverables and tests them under 32-bit Wine.
#   scripts/windows.sh [--build | --test] [LINUX_BUILD]
# Installs what is missing, cross-builds the libraries (cached outside the
# checkout), builds QuarvelM.32.dll, vennick.dll and the FoxPro tests in
# build-win/, and runs scripts/windows-test.sh against the Linux build
# (default build/, which scripts/test.sh makes). --build stops after the
# build, --test only tests. Prints the time of each stage.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode=all
case ${1:-} in
  --build) mode=build; shift ;;
  --test) mode=test; shift ;;
esac
linux_build=${1:-$root/build}
cd "$root"

stage() {
  local name=$1 start
  shift
  start=$(date +%s)
  "$@"
  echo "windows: $name took $(( $(date +%s) - start )) s" >&2
}

deps=""
find_deps() { deps=$(bash scripts/build-windows-deps.sh | tail -n 1); }
build_dlls() {
  mkdir -p build-win
  cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/windows-i686.cmake -DQUARVEL_WINDOWS_DEPS="$deps" > build-win/configure.log 2>&1 ||
    { cat build-win/configure.log; return 1; }
  ninja -C build-win QuarvelM32 vennick test_foxpro test_dispatch_client test_fonts_gdi > build-win/build.log 2>&1 || { tail -n 50 build-win/build.log; return 1; }
}

if [ "$mode" != test ]; then
  stage "installing" bash scripts/install-windows-deps.sh
  stage "the libraries" find_deps
  stage "building the DLLs" build_dlls
fi
if [ "$mode" != build ]; then
  stage "the test machine" bash scripts/windows-test-vm.sh prepare > /dev/null
  stage "the Wine tests" bash scripts/windows-test.sh build-win "$linux_build"
fi
