# SPDX-License-Identifier: MIT
# Cross-builds the native 64-bit Windows program with Debian's mingw-w64:
#   cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-w64.cmake
# The POSIX thread model is the one whose libstdc++ has std::thread and std::mutex. Everything is linked
# statically, so the executable runs on a clean Windows with the system's own DLLs only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLRUN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLRUN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLRUN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLRUN_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLRUN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine on the build machine.
find_program(QUILLRUN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUILLRUN_WINE64 NAMES wine64)
if(QUILLRUN_WINE64 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLRUN_WINE64})
endif()
