# Windows programs built on Debian with the MinGW-w64 cross compilers: TOVRENIC_MINGW_TRIPLE names
# the target (i686-w64-mingw32, x86_64-w64-mingw32). The POSIX-threads variant of the compilers
# gives std::thread. Everything is linked statically (libstdc++, libgcc and winpthread inside the
# .exe), so a program needs no DLL that Windows itself does not have.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TOVRENIC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVRENIC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVRENIC_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOVRENIC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The tests run under Wine.
find_program(TOVRENIC_WINE wine)
if(TOVRENIC_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVRENIC_WINE})
endif()
