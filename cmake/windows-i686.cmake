# Cross-compiles the component for 32-bit Windows with mingw-w64.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/windows-i686.cmake \
#         -DQUARVEL_WINDOWS_DEPS=$(bash scripts/build-windows-deps.sh)
# QUARVEL_WINDOWS_DEPS is the prefix that scripts/build-windows-deps.sh prints.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUARVEL_WINDOWS_HOST i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QUARVEL_WINDOWS_HOST}-gcc)
set(CMAKE_CXX_COMPILER ${QUARVEL_WINDOWS_HOST}-g++)
set(CMAKE_RC_COMPILER ${QUARVEL_WINDOWS_HOST}-windres)

# SSE2 arithmetic, as on x86-64, so that floating point gives the same
# results, hence the same pixels, on both builds.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# -O2, as the Linux build: quicker to build than -O3, and as fast here.
set(CMAKE_C_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
# One self-contained DLL: no runtime libraries of the compiler beside it.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

if(NOT QUARVEL_WINDOWS_DEPS AND DEFINED ENV{QUARVEL_WINDOWS_DEPS})
  set(QUARVEL_WINDOWS_DEPS $ENV{QUARVEL_WINDOWS_DEPS})
endif()
set(QUARVEL_WINDOWS_DEPS "${QUARVEL_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built libraries")
# try_compile projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUARVEL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${QUARVEL_WINDOWS_HOST} ${QUARVEL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads only the cross-built libraries' files, and gives what
# their static archives need besides themselves.
set(PKG_CONFIG_ARGN --static)
set(ENV{PKG_CONFIG_LIBDIR} "${QUARVEL_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
