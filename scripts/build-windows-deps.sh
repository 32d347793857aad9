#!/usr/bin/env bash
# Cross-builds the libraries of the Windows (i686) build as static
# libraries from Debian's own source packages, into a cache outside the
# checkout. The cache folder is keyed by the compiler, the flags and the
# recipe number below, and each library in it by its source version, so a
# second run with the same versions builds nothing.
# Prints the install prefix (include/, lib/, lib/pkgconfig/) on stdout.
#
#   build-windows-deps.sh [CACHE_ROOT]
#
# CACHE_ROOT defaults to $QUARVEL_WINDOWS_DEPS, else ~/.cache/quarvel-windows-deps.
# Needs scripts/install-windows-deps.sh first (deb-src, mingw-w64, m4).
# zlib comes from Debian's libz-mingw-w64-dev and is not built here.
set -euo pipefail

HOST=i686-w64-mingw32
# The i686 build uses SSE2 arithmetic, as the x86-64 build does, so that
# floating point gives the same results on both.
ARCH_FLAGS="-O2 -msse2 -mfpmath=sse"
LIBRARIES=(lcms2 libjpeg-turbo openjpeg2 jbig2dec nettle libxml2 freetype pixman cairo googletest)

root=${1:-${QUARVEL_WINDOWS_DEPS:-$HOME/.cache/quarvel-windows-deps}}
script_dir=$(cd "$(dirname "$0")" && pwd)

# The version apt would fetch for a source package.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}

# How the libraries are built: raise it when a change to this script changes
# what an already built library would be; a library added to the list only
# builds itself.
recipe=1

# The prefix is keyed by the compiler, the flags and the recipe; each
# library in it by its source version.
key=$( ($HOST-gcc --version | head -1; echo "$ARCH_FLAGS $recipe") | sha256sum | cut -c1-16)
prefix="$root/$key"
stamp() { echo "$prefix/.built-$1-$(source_version "$1")"; }
missing=()
for lib in "${LIBRARIES[@]}"; do
  [ -f "$(stamp "$lib")" ] || missing+=("$lib")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix"
log="$prefix/build.log"
: > "$log"

# Fetches and unpacks a source package into $work/src-NAME; tries the
# versions apt knows from the newest down, as a mirror may lack one.
fetch() {
  local name=$1 dir="$work/src-$1"
  mkdir -p "$dir"
  local version
  for version in $(apt-cache showsrc "$name" | awk '/^Version:/ {print $2}' | sort -Vr | uniq); do
    if (cd "$dir" && apt-get source -qq --download-only "$name=$version" >>"$log" 2>&1); then
      (cd "$dir" && dpkg-source -x ./*.dsc unpacked >>"$log" 2>&1 ||
         { rm -rf unpacked; mkdir unpacked && tar -xf ./*.orig.tar.* -C unpacked --strip-components=1; })
      echo "$dir/unpacked"
      return 0
    fi
    # A mirror that lacks only the Debian changes still gives the upstream
    # tarball, which builds the same library.
    if ls "$dir"/*.orig.tar.* >/dev/null 2>&1; then
      echo "using the upstream tarball of $name $version alone" >>"$log"
      mkdir "$dir/unpacked" && tar -xf "$dir"/*.orig.tar.* -C "$dir/unpacked" --strip-components=1
      echo "$dir/unpacked"
      return 0
    fi
    rm -f "$dir"/*
  done
  echo "cannot fetch the source of $name" >&2
  return 1
}

cmake_build() {
  local src=$1
  shift
  cmake -S "$src" -B "$src/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=i686 \
    -DCMAKE_C_COMPILER=$HOST-gcc -DCMAKE_CXX_COMPILER=$HOST-g++ -DCMAKE_RC_COMPILER=$HOST-windres \
    -DCMAKE_C_FLAGS="$ARCH_FLAGS" -DCMAKE_FIND_ROOT_PATH="/usr/$HOST;$prefix" \
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
  ninja -C "$src/build-win" install >>"$log" 2>&1
}

configure_build() {
  local src=$1 extra_cflags=$2
  shift 2
  # Debian's patches may touch configure.ac, and make would then run the
  # installed automake on the package's older output: regenerate first.
  if [ ! -x "$src/configure" ] || [ "$src/configure.ac" -nt "$src/configure" ]; then
    if [ -x "$src/autogen.sh" ]; then
      (cd "$src" && NOCONFIGURE=1 ./autogen.sh >>"$log" 2>&1)
    else
      (cd "$src" && autoreconf -fi >>"$log" 2>&1)
    fi
  fi
  (cd "$src" && CFLAGS="$ARCH_FLAGS $extra_cflags" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
     PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" \
     ./configure --host=$HOST --prefix="$prefix" --enable-static --disable-shared "$@" >>"$log" 2>&1 &&
     make -j"$(nproc)" >>"$log" 2>&1 && make install >>"$log" 2>&1)
}

build_one() {
  local src
  src=$(fetch "$1")
  case $1 in
    lcms2) configure_build "$src" "" --without-jpeg --without-tiff --without-zlib ;;
    # The SIMD paths need nasm; the C paths give the same bytes for the
    # integer DCT that the component uses.
    libjpeg-turbo) cmake_build "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF ;;
    openjpeg2) cmake_build "$src" -DBUILD_CODEC=OFF -DBUILD_JPIP=OFF -DBUILD_TESTING=OFF ;;
    # jbig2.h defines inline away when it is not a macro, which turns the
    # inline functions of mingw's C headers into duplicate definitions;
    # inline as a macro of itself keeps the keyword. Code that includes
    # jbig2.h for Windows does the same.
    jbig2dec) configure_build "$src" "-Dinline=inline" --without-libpng ;;
    # Only the hashes and ciphers: the public-key part needs GMP.
    nettle) configure_build "$src" "" --disable-public-key --disable-documentation --disable-openssl ;;
    # No iconv on Windows: UTF-8, UTF-16 and Latin-1 only, enough for XMP.
    # Its Debian patches touch the automake input: it is regenerated first.
    libxml2) (cd "$src" && autoreconf -fi >>"$log" 2>&1)
             configure_build "$src" "" --without-python --without-iconv --without-lzma --without-zlib \
               --without-http --without-ftp --without-threads ;;
    # FreeType uses mingw's zlib: its own copy would clash with it in the DLL.
    freetype) configure_build "$src" "" --without-harfbuzz --without-png --without-bzip2 --without-brotli \
                --with-zlib=yes ZLIB_CFLAGS=" " ZLIB_LIBS="-lz" ;;
    # The test framework, for the tests that run under Wine.
    googletest) cmake_build "$src" -DCMAKE_CXX_FLAGS="$ARCH_FLAGS" ;;
    pixman) configure_build "$src" "" --disable-gtk --disable-libpng --disable-openmp ;;
    # Only image surfaces are used. Cairo 1.16 leaves its UTF-16 helper out
    # of Windows builds that have no Windows surface, yet calls it to open
    # files; the static build must not define its own DllMain.
    # Debian's changes to its build system (maintainer mode, a second
    # export list) break a static Windows build; the upstream configure and
    # Makefile.in are kept, newer than their inputs, with Debian's source fixes.
    cairo) find "$src" \( -name Makefile.in -o -name configure -o -name aclocal.m4 -o -name config.h.in \
             -o -name Makefile.am.features \) -exec touch {} +
           configure_build "$src" "-DCAIRO_HAS_UTF8_TO_UTF16=1 -DCAIRO_WIN32_STATIC_BUILD" \
             --enable-win32=no --enable-win32-font=no --enable-ft=no --enable-fc=no --enable-png=no \
             --enable-xlib=no --enable-xcb=no --enable-script=no --enable-ps=no --enable-pdf=no \
             --enable-svg=no --enable-gobject=no --enable-interpreter=no --enable-trace=no \
             --enable-full-testing=no --enable-test-surfaces=no --enable-xlib-xrender=no ;;
  esac
}

for lib in "${missing[@]}"; do
  echo "building $lib" >&2
  if ! build_one "$lib"; then
    echo "building $lib failed; see $log" >&2
    exit 1
  fi
  touch "$(stamp "$lib")"
done
# Builds with other compilers, flags or recipes are of no more use.
find "$root" -mindepth 1 -maxdepth 1 -type d ! -name "$key" -exec rm -rf {} +
echo "$prefix"
