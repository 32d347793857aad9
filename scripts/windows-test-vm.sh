#!/usr/bin/env bash
# A Debian virtual machine with 32-bit Wine, for the tests of the Windows
# build. Machines whose kernel cannot run 32-bit code (no IA-32 emulation)
# cannot run 32-bit Wine directly, so the tests run in qemu's system
# emulator with Debian's own kernel, which can.
#
#   windows-test-vm.sh prepare          builds the machine (cached)
#   windows-test-vm.sh run PAYLOAD OUT  runs PAYLOAD/run.sh in it
#
# prepare makes a root file system with Debian's wine and wine32 and a
# 32-bit Wine prefix already set up, in $QUARVEL_WINE_VM (default
# ~/.cache/quarvel-wine-vm/<key>), keyed by the package versions and this
# script. run boots it with the folder PAYLOAD as a second disk, mounted at
# /payload, runs /payload/run.sh as root with the prefix's environment, and
# copies what the script wrote to /payload/out back into OUT. Changes to the
# root file system are discarded, so every run starts from the same prefix.
set -euo pipefail

script_dir=$(cd "$(dirname "$0")" && pwd)
root=${QUARVEL_WINE_VM:-$HOME/.cache/quarvel-wine-vm}
suite=bookworm
mirror=${QUARVEL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
# Installed fonts: the standard faces that the Linux build draws documents
# without embedded fonts with (fonts-urw-base35), so that such pages can
# be compared byte for byte; Liberation; and a collection (WenQuanYi Micro
# Hei).
packages="linux-image-amd64 wine wine32:i386 e2fsprogs procps fonts-urw-base35 fonts-liberation fonts-wqy-microhei"
# The emulated machine: TCG on both cores; memory enough for Wine and
# rendering a page.
qemu_args=(-accel tcg,thread=multi -smp 2 -m 3072 -nographic -no-reboot -nic none)

# How the machine is made: raise it when prepare changes what the machine
# holds (its init script counts by itself).
recipe=1

# The machine's key: the versions of what it is made of, and how it is made.
key() {
  {
    for p in linux-image-amd64 wine wine32:i386 libwine:i386; do
      echo "$p $(apt-cache policy "$p" 2>/dev/null | awk '/Candidate:/ {print $2}')"
    done
    echo "$suite $packages $recipe"
    declare -f write_init
  } | sha256sum | cut -c1-16
}

# The guest's init: mounts what it needs, runs the job, powers off.
write_init() {
  cat > "$1" <<'EOF'
#!/bin/sh
mount -t proc proc /proc
mount -t sysfs sys /sys 2>/dev/null
mount -t devtmpfs dev /dev 2>/dev/null
mount -t tmpfs tmp /tmp
export HOME=/root PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin
export WINEARCH=win32 WINEDEBUG=-all XDG_RUNTIME_DIR=/tmp
# No Mono or Gecko: the tests use neither, and their installers only wait.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ -e /dev/vdb ]; then
  mkdir -p /payload
  mount /dev/vdb /payload
  mkdir -p /payload/out
  cd /payload
  sh ./run.sh > /payload/out/run.log 2>&1
  echo "exit $?" >> /payload/out/run.log
  cd /
  # Wine's server outlives the programs and holds the folder open.
  for server in /usr/lib/wine/wineserver32 /usr/lib/wine/wineserver; do
    if [ -x "$server" ]; then "$server" -k; "$server" -w; break; fi
  done
  sync
  umount /payload || { sleep 2; umount /payload; } || mount -o remount,ro /payload
else
  # Preparing: the prefix, set up once.
  wineboot -i > /root/wineboot.log 2>&1
  for server in /usr/lib/wine/wineserver32 /usr/lib/wine/wineserver; do
    if [ -x "$server" ]; then "$server" -w; break; fi
  done
fi
sync
echo "quarvel-vm: done"
echo o > /proc/sysrq-trigger
sleep 60
EOF
  chmod +x "$1"
}

prepare() {
  local dir
  dir="$root/$(key)"
  # One preparation at a time: a second caller waits and finds it done.
  mkdir -p "$root"
  exec 9> "$root/.lock"
  flock 9
  if [ -f "$dir/.complete" ]; then
    echo "$dir"
    return 0
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  local fs="$dir/rootfs"
  echo "windows-test-vm: installing Debian with Wine into $fs" >&2
  debootstrap --variant=minbase "$suite" "$fs" "$mirror" > "$dir/debootstrap.log" 2>&1
  cp /etc/resolv.conf "$fs/etc/resolv.conf"
  mount -t proc proc "$fs/proc"
  trap 'umount "'"$fs"'/proc" 2>/dev/null || true' RETURN
  chroot "$fs" sh -c "dpkg --add-architecture i386 && apt-get update -q &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $packages &&
    apt-get clean" > "$dir/install.log" 2>&1
  umount "$fs/proc"
  rm -rf "$fs/usr/share/doc" "$fs/usr/share/man" "$fs/var/lib/apt/lists"/*
  write_init "$fs/sbin/quarvel-init"
  cp "$fs"/boot/vmlinuz-* "$dir/vmlinuz"
  cp "$fs"/boot/initrd.img-* "$dir/initrd"
  echo "windows-test-vm: making the disk image" >&2
  mke2fs -q -t ext4 -d "$fs" "$dir/root.img" 4G > /dev/null
  rm -rf "$fs"
  echo "windows-test-vm: setting up the Wine prefix (emulated, several minutes)" >&2
  boot "$dir" "" > "$dir/prepare.log" 2>&1
  grep -q "quarvel-vm: done" "$dir/prepare.log" || { echo "windows-test-vm: preparing failed; see $dir/prepare.log" >&2; exit 1; }
  # The machine powers off without unmounting: the journal is replayed here,
  # once, so that every run starts from a clean file system.
  e2fsck -fy "$dir/root.img" > "$dir/fsck.log" 2>&1 || [ $? -le 1 ]
  touch "$dir/.complete"
  # Machines for other versions are of no more use.
  find "$root" -mindepth 1 -maxdepth 1 -type d ! -name "$(key)" -exec rm -rf {} +
  echo "$dir"
}

# Boots the machine; with a payload image, the root disk is not changed.
boot() {
  local dir=$1 payload=$2
  local disks=(-drive "file=$dir/root.img,format=raw,if=virtio")
  if [ -n "$payload" ]; then
    disks=(-drive "file=$dir/root.img,format=raw,if=virtio,snapshot=on" -drive "file=$payload,format=raw,if=virtio")
  fi
  timeout 3600 qemu-system-x86_64 "${qemu_args[@]}" -kernel "$dir/vmlinuz" -initrd "$dir/initrd" \
    -append "root=/dev/vda rw console=ttyS0 init=/sbin/quarvel-init panic=-1 quiet" "${disks[@]}"
}

run() {
  local payload_dir=$1 out=$2 dir
  dir=$(prepare)
  local image
  image=$(mktemp --suffix=.img)
  trap 'rm -f "'"$image"'"' RETURN
  local size_mb
  size_mb=$(( $(du -sm "$payload_dir" | cut -f1) * 3 + 256 ))
  mke2fs -q -t ext4 -d "$payload_dir" "$image" "${size_mb}M" > /dev/null
  boot "$dir" "$image" > "$image.console" 2>&1 || true
  rm -rf "$out"
  mkdir -p "$out"
  debugfs -R "rdump /out $out" "$image" > /dev/null 2>&1 || true
  if [ -d "$out/out" ]; then
    mv "$out/out"/* "$out/" 2>/dev/null || true
    rmdir "$out/out"
  fi
  mv "$image.console" "$out/console.log"
  [ -f "$out/run.log" ] || { echo "windows-test-vm: the job did not run; see $out/console.log" >&2; return 1; }
}

case ${1:-} in
  prepare) prepare ;;
  run) run "$2" "$3" ;;
  *) echo "usage: $0 prepare | run PAYLOAD OUT" >&2; exit 2 ;;
esac
