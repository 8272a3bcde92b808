# Cross-compiles a 64-bit Windows build with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KESTAVO_MINGW_PREFIX x86_64-w64-mingw32)
# The posix flavour: GoogleTest's death tests and std::thread need its winpthreads.
set(CMAKE_C_COMPILER ${KESTAVO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTAVO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTAVO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTAVO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run the cross-built programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Every program links the C and C++ runtimes statically, so it runs with
# nothing but Windows' own DLLs (and under Wine without MinGW's).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
