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

# Hardened as Debian builds its packages, where MinGW-w64 has the same: a
# stack protector and fortified string and memory calls (both from libssp,
# linked in) and format checks. For a PE file PIE is an image the loader
# may place anywhere (a base relocation table, dynamic base, 64-bit
# high-entropy addresses) and no-execute data (NX). Left out:
# -fstack-clash-protection, on which Debian's MinGW GCC 12 fails with an
# internal error, and which Windows does without, since the compiler
# probes every frame larger than a page (___chkstk_ms) for its stack guard
# page; RELRO and BIND_NOW, which are ELF's; -fcf-protection, whose branch
# markers serve Intel's IBT, which Windows does not use (its own is Control
# Flow Guard, which GCC does not make).
set(KESTAVO_MINGW_HARDENING "-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security")
set(CMAKE_C_FLAGS_INIT "${KESTAVO_MINGW_HARDENING}")
set(CMAKE_CXX_FLAGS_INIT "${KESTAVO_MINGW_HARDENING}")

# Every program links the C and C++ runtimes statically, so it runs with
# nothing but Windows' own DLLs (and under Wine without MinGW's).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--dynamicbase,--high-entropy-va,--nxcompat,--enable-reloc-section")
