# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, for std::thread
# and friends). Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MARKVIEW_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MARKVIEW_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARKVIEW_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MARKVIEW_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MARKVIEW_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in, the compiler's own runtime and the thread library included, so that the
# programs need no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs built here run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
