#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent, non-interactive and quiet: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  zlib1g-dev libjpeg62-turbo-dev libopenjp2-7-dev liblcms2-dev
  libcairo2-dev libfontconfig-dev libxml2-dev nettle-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # Fonts for the faces that documents name without embedding them
  # (platform/fonts and its tests): the standard-14 faces with their metrics,
  fonts-urw-base35
  # metric-compatible fallbacks for Arial, Times New Roman and Courier New,
  # and the last-resort Latin faces,
  fonts-liberation fonts-liberation2 fonts-dejavu-core
  # the Japanese faces (MS Gothic, MS Mincho and their P variants),
  fonts-ipafont-gothic fonts-ipafont-mincho
  # the Chinese and Korean faces (SimSun, MingLiU, Dotum, Batang, ...).
  fonts-wqy-microhei
  qpdf mupdf-tools poppler-utils python3
  # /usr/bin/time, whose -v report gives the peak memory of each run in
  # bench/corpus_bench.py.
  time
  libjpeg-turbo-progs python3-numpy
  # JBIG2 images (the decoder library and its command-line tool, an oracle
  # for the tests), and libtiff's tools, which make the CCITT fixtures.
  libjbig2dec0-dev jbig2dec libtiff-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "installing: ${missing[*]}" >&2
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
