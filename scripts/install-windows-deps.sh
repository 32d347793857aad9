#!/usr/bin/env bash
# Installs what the Windows build and its tests need on Debian: the i686
# mingw-w64 cross compilers and tools (widl, with Wine's IDL files and
# stdole2.tlb from libwine-dev), zlib for mingw, m4 (Nettle's assembly) and
# the autotools, the source repositories that build-windows-deps.sh fetches
# the libraries' Debian sources from, and what windows-test-vm.sh makes its
# test machine with (debootstrap, qemu's system emulator, e2fsprogs).
# Idempotent and non-interactive.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

changed=0
# Source packages: a deb-src twin of each Debian source entry.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee /etc/apt/sources.list.d/quarvel-src.list >/dev/null
  fi
  changed=1
fi

PACKAGES=(
  gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  mingw-w64-i686-dev mingw-w64-tools libz-mingw-w64-dev
  libwine-dev m4 autoconf automake libtool dpkg-dev python3
  debootstrap qemu-system-x86 e2fsprogs
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ] || [ $changed -eq 1 ]; then
  echo "installing: ${missing[*]}" >&2
  $SUDO apt-get update -qq >/dev/null
  if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi
